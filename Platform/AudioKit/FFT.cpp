/*
 * Turns a block of real samples into bin magnitudes. MagnitudeSpectrum weights the samples with
 * SpectrumWindow, runs FFTInPlace over them and scales the lower half of the bins by the window's
 * sum. The transform reorders its input first and then combines it in place, so it needs no second
 * buffer, and nothing is kept between calls.
 */
#include "Platform/AudioKit/FFT.h"
#include <cmath>

namespace AudioKit
{
void FFTInPlace(std::vector<std::complex<float> >& data)
{
  const std::size_t n = data.size();
  // j follows i with its bits reversed: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6. The i < j test
  // swaps a pair once; a second swap would undo it.
  for (std::size_t i = 1, j = 0; i < n; ++i)
  {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1)
      j ^= bit;
    j ^= bit;
    if (i < j)
      std::swap(data[i], data[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1)
  {
    double angle = -2 * 3.14159265358979323846 / double(length);
    std::complex<float> step(float(std::cos(angle)), float(std::sin(angle)));
    for (std::size_t start = 0; start < n; start += length)
    {
      std::complex<float> w(1, 0);
      for (std::size_t k = 0; k < length / 2; ++k)
      {
        std::complex<float> a = data[start + k], b = data[start + k + length / 2] * w;
        data[start + k] = a + b;
        data[start + k + length / 2] = a - b;
        w *= step;
      }
    }
  }
}

float SpectrumWindow(int window, int index, int size)
{
  const double x = double(index) / double(size - 1), pi = 3.14159265358979323846;
  switch (window)
  {
    case 1: return float(1 - std::fabs(2 * x - 1));
    case 2: return float(0.54 - 0.46 * std::cos(2 * pi * x));
    case 3: return float(0.5 - 0.5 * std::cos(2 * pi * x));
    case 4: return float(0.42 - 0.5 * std::cos(2 * pi * x) + 0.08 * std::cos(4 * pi * x));
    case 5: return float(0.35875 - 0.48829 * std::cos(2 * pi * x) + 0.14128 * std::cos(4 * pi * x) - 0.01168 * std::cos(6 * pi * x));
    default: return 1.0f;
  }
}

void MagnitudeSpectrum(const float* samples, int count, int window, float* out)
{
  const int size = count * 2;
  std::vector<std::complex<float> > data(static_cast<std::size_t>(size));
  float windowSum = 0;
  for (int i = 0; i < size; ++i)
  {
    float w = SpectrumWindow(window, i, size);
    windowSum += w;
    data[std::size_t(i)] = std::complex<float>(samples[i] * w, 0);
  }
  FFTInPlace(data);
  // A sine of amplitude 1 shares its energy with a mirrored bin in the upper half, so its peak is
  // windowSum / 2. With 1024 samples and no window that is 512, and 512 * 2 / 1024 = 1.
  float scale = windowSum > 0 ? 2.0f / windowSum : 0.0f;
  for (int i = 0; i < count; ++i)
    out[i] = std::abs(data[std::size_t(i)]) * scale;
}
}

#pragma once
// A radix-2 complex FFT in place (ours) and the magnitude spectrum a channel
// reports: windowed, normalised so a full-scale sine gives about 1 in its bin.
#include <complex>
#include <vector>

namespace AudioKit
{
// size must be a power of two.
void FFTInPlace(std::vector<std::complex<float> >& data);
// Windows as the kit numbers them: 0 rectangle, 1 triangle, 2 Hamming,
// 3 Hann, 4 Blackman, 5 Blackman-Harris.
float SpectrumWindow(int window, int index, int size);
// count magnitudes from 2 x count samples (count a power of two).
void MagnitudeSpectrum(const float* samples, int count, int window, float* out);
}

/*
 * Keeps the latest mixed frames in an interleaved ring and hands back one channel of them as a
 * waveform or a spectrum. Recording does nothing until the first valid Read turns it on, so early
 * reads give silence. ReadSpectrum takes its samples through Read and so turns it on too.
 */
#include "Platform/AudioKit/WaveCapture.h"
#include <algorithm>
#include <cstring>
#include "Platform/AudioKit/FFT.h"

namespace AudioKit
{
void WaveCapture::Record(const float* mix, std::uint32_t frames, int channels)
{
  if (!m_On || mix == nullptr || channels <= 0)
    return;
  // Frames stored under another channel count would be misread, so a change starts an empty ring.
  if (m_Channels != channels)
  {
    m_Channels = channels;
    m_Ring.assign(std::size_t(kFrames) * std::size_t(channels), 0.0f);
    m_Pos = 0;
  }
  // A block longer than the ring leaves only its tail.
  if (frames > kFrames)
  {
    mix += std::size_t(frames - kFrames) * std::size_t(channels);
    frames = kFrames;
  }
  while (frames > 0)
  {
    // Stops at the ring's end; the next pass continues at frame 0.
    std::uint32_t run = std::min(frames, kFrames - m_Pos);
    std::memcpy(&m_Ring[std::size_t(m_Pos) * std::size_t(channels)], mix, sizeof(float) * std::size_t(run) * std::size_t(channels));
    mix += std::size_t(run) * std::size_t(channels);
    frames -= run;
    m_Pos = (m_Pos + run) % kFrames;
  }
}

Result WaveCapture::Read(float* data, int count, int channelOffset)
{
  if (data == nullptr || count <= 0 || channelOffset < 0)
    return kErrInvalidParam;
  m_On = true;
  // More than the ring holds: the older part is silence, not someone else's memory.
  if (count > int(kFrames))
  {
    std::fill(data, data + (count - int(kFrames)), 0.0f);
    data += count - int(kFrames);
    count = int(kFrames);
  }
  if (m_Channels == 0 || channelOffset >= m_Channels)
  {
    std::fill(data, data + count, 0.0f);
    return m_Channels == 0 ? kOK : kErrInvalidParam;
  }
  // m_Pos is the next frame to write, so the newest count frames end just before it. With m_Pos 10
  // and count 30, start is kFrames - 20; adding kFrames first avoids unsigned wrap.
  std::uint32_t start = (m_Pos + kFrames - std::uint32_t(count)) % kFrames;
  for (int i = 0; i < count; ++i)
    data[i] = m_Ring[std::size_t((start + std::uint32_t(i)) % kFrames) * std::size_t(m_Channels) + std::size_t(channelOffset)];
  return kOK;
}

Result WaveCapture::ReadSpectrum(float* data, int count, int channelOffset, int window)
{
  // The mask test admits only powers of two: 96 & 95 is 64, so 96 is refused.
  if (data == nullptr || count < 64 || count > 8192 || (count & (count - 1)) != 0)
    return kErrInvalidParam;
  std::vector<float> wave(std::size_t(count) * 2);
  Result result = Read(wave.data(), count * 2, channelOffset);
  if (result != kOK)
  {
    std::fill(data, data + count, 0.0f);
    return result;
  }
  MagnitudeSpectrum(wave.data(), count, window, data);
  return kOK;
}
}

#pragma once
// The last frames a mix produced, kept once someone asks for them: the newest 16384
// frames of every output channel. Recording starts at the first request, so a mix
// nobody reads costs nothing. Callers hold the system's DSP lock.
#include <cstdint>
#include <vector>
#include "Platform/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
class WaveCapture
{
public:
  static const std::uint32_t kFrames = 16384;

  bool IsOn() const { return m_On; }
  void Record(const float* mix, std::uint32_t frames, int channels);
  // The newest count frames of one channel, oldest first. Silence while nothing is
  // recorded yet or for a channel the mix lacks (kErrInvalidParam for the latter);
  // a request longer than the ring gets silence before the newest kFrames.
  Result Read(float* data, int count, int channelOffset);
  // count magnitudes (a power of two, 64 to 8192) from the newest 2 x count frames.
  Result ReadSpectrum(float* data, int count, int channelOffset, int window);

private:
  std::vector<float> m_Ring;   // kFrames x m_Channels
  std::uint32_t m_Pos = 0;
  int m_Channels = 0;
  bool m_On = false;
};
}

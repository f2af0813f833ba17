// The output capture: the newest frames, oldest first, across ring wraps and blocks
// longer than the ring.
#include <gtest/gtest.h>
#include <vector>
#include "Platform/AudioKit/WaveCapture.h"

using namespace AudioKit;

namespace
{
// Stereo frames whose right sample is the frame's number and left its negative.
std::vector<float> Frames(std::uint32_t first, std::uint32_t count)
{
  std::vector<float> mix;
  for (std::uint32_t i = 0; i < count; ++i)
  {
    mix.push_back(-float(first + i));
    mix.push_back(float(first + i));
  }
  return mix;
}
}

TEST(WaveCapture, KeepsTheNewestFramesWhateverTheBlockSizes)
{
  // Writing goes on until 40000 frames are reached, so blocks of 3000 end at 42000 and blocks of
  // 20000 after just two.
  const std::uint32_t blocks[] = {3000, 700, 20000, 1};
  for (std::uint32_t block : blocks)
  {
    WaveCapture capture;
    // The 7.0 fill makes the zero checked below prove that Read wrote the buffer.
    std::vector<float> out(WaveCapture::kFrames, 7.0f);
    ASSERT_EQ(capture.Read(out.data(), 4, 0), kOK);   // the first request starts recording
    EXPECT_EQ(out[0], 0.0f);
    std::uint32_t written = 0;
    while (written < 40000)
    {
      std::vector<float> mix = Frames(written, block);
      capture.Record(mix.data(), block, 2);
      written += block;
    }
    ASSERT_EQ(capture.Read(out.data(), int(WaveCapture::kFrames), 1), kOK);
    // Index i holds frame written - kFrames + i. The stride of 997 samples the buffer sparsely, so
    // the newest frame gets its own check afterwards.
    for (std::uint32_t i = 0; i < WaveCapture::kFrames; i += 997)
      EXPECT_EQ(out[i], float(written - WaveCapture::kFrames + i)) << "block " << block << " frame " << i;
    EXPECT_EQ(out.back(), float(written - 1)) << block;
    // Channel 0 carries the negated numbers, so a mix-up of channels would show in the sign.
    ASSERT_EQ(capture.Read(out.data(), 3, 0), kOK);
    EXPECT_EQ(out[2], -float(written - 1));
  }
}

TEST(WaveCapture, NothingIsKeptBeforeTheFirstRequestAndMissingChannelsAreSilence)
{
  WaveCapture capture;
  // Numbering from 1 keeps every sample nonzero, so a zero read back can only be silence.
  std::vector<float> mix = Frames(1, 64);
  capture.Record(mix.data(), 64, 2);
  float out[4] = {5, 5, 5, 5};
  EXPECT_EQ(capture.Read(out, 4, 0), kOK);
  EXPECT_EQ(out[3], 0.0f) << "recorded before anyone asked";
  capture.Record(mix.data(), 64, 2);
  EXPECT_EQ(capture.Read(out, 4, 1), kOK);
  EXPECT_EQ(out[3], 64.0f);
  // Stereo has channels 0 and 1 only. The refused read still clears the buffer, which held frame
  // 61 from the read before.
  EXPECT_EQ(capture.Read(out, 4, 2), kErrInvalidParam);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(capture.Read(out, 0, 0), kErrInvalidParam);
  EXPECT_EQ(capture.ReadSpectrum(out, 4, 0, 0), kErrInvalidParam) << "fewer than 64 bins";
}

#pragma once
// Uncompressed PCM in a stretch of a file: the body of a WAV file and raw PCM.
#include <vector>
#include "Platform/AudioKit/AudioDecoder.h"

namespace AudioKit
{
class PCMFileDecoder : public Decoder
{
public:
  PCMFileDecoder(std::unique_ptr<KitFile> file, const DecodedInfo& info, std::uint64_t dataOffset, std::uint64_t dataBytes);
  Result Read(float* out, std::uint32_t frames, std::uint32_t* framesRead) override;
  Result Seek(std::uint64_t frame) override;
  bool ReadNative(void* out, std::uint32_t frames, std::uint32_t* framesRead) override;

private:
  Result ReadFrames(void* out, std::uint32_t frames, std::uint32_t* framesRead);

  std::unique_ptr<KitFile> m_File;
  std::uint64_t m_DataOffset;
  std::uint64_t m_FrameBytes;
  std::uint64_t m_Frame = 0;
  bool m_Unsigned8 = false;   // WAV's 8-bit samples are unsigned
  std::vector<std::uint8_t> m_Scratch;
  friend Result OpenWavDecoder(std::unique_ptr<KitFile> file, std::unique_ptr<Decoder>& out);
};
}

#pragma once
// Decoders turn a sound file into interleaved float frames: WAV and raw PCM are
// read here, Ogg Vorbis through vorbisfile, MPEG audio through libmpg123,
// tracker modules (IT, XM, S3M, MOD) through libopenmpt. Every header field
// and count read from the file is checked; a file that cannot be read gives
// kErrFormat (or the file's own error) and no decoder.

#include <cstdint>
#include <memory>
#include "Platform/AudioKit/KitFile.h"

namespace AudioKit
{
struct DecodedInfo
{
  int type = kSoundTypeUnknown;
  int format = kFormatNone;      // the file's own sample format where it has one
  int channels = 0;
  int frequency = 0;
  int bits = 0;
  std::uint64_t lengthFrames = 0;   // 0 when unknown
};

class Decoder
{
public:
  virtual ~Decoder() = default;
  const DecodedInfo& GetInfo() const { return m_Info; }
  // Up to frames frames; fewer only at the end (or while the bytes are not there yet).
  virtual Result Read(float* out, std::uint32_t frames, std::uint32_t* framesRead) = 0;
  virtual Result Seek(std::uint64_t frame) = 0;
  // Frames in the file's own format (WAV and raw only); false for the others.
  virtual bool ReadNative(void* out, std::uint32_t frames, std::uint32_t* framesRead) { return false; }

protected:
  DecodedInfo m_Info;
};

// Raw PCM needs its layout from the caller.
struct RawLayout
{
  int format = kFormatPCM16;
  int channels = 1;
  int frequency = 44100;
};

// type 0 sniffs the bytes; a named type is opened as that type only. The file
// is owned by the decoder afterwards (also on failure it is released).
Result OpenDecoder(std::unique_ptr<KitFile> file, int type, const RawLayout& raw, std::unique_ptr<Decoder>& out);
// What the first bytes look like (0 when nothing known).
int SniffSoundType(const std::uint8_t* bytes, std::size_t size);

Result OpenWavDecoder(std::unique_ptr<KitFile> file, std::unique_ptr<Decoder>& out);
Result OpenRawDecoder(std::unique_ptr<KitFile> file, const RawLayout& raw, std::unique_ptr<Decoder>& out);
Result OpenVorbisDecoder(std::unique_ptr<KitFile> file, std::unique_ptr<Decoder>& out);
Result OpenMpegDecoder(std::unique_ptr<KitFile> file, std::unique_ptr<Decoder>& out);
Result OpenModuleDecoder(std::unique_ptr<KitFile> file, int type, std::unique_ptr<Decoder>& out);

// PCM of a format to floats and back. To PCM clamps to the format's range
// (1.0 gives the largest value, NaN gives 0). PCM24 is 3 bytes little-endian.
void PCMToFloats(const void* pcm, int format, std::size_t samples, float* out);
void FloatsToPCM(const float* in, std::size_t samples, int format, void* pcm);
}

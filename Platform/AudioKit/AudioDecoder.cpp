/*
 * Picks a decoder for a sound file and converts samples between PCM formats and floats. Opening
 * with an unknown type reads the head of the file, matches it against known signatures, rewinds
 * and hands the file to the opener for that type. The two conversion routines use the same scale
 * for a format, so values inside its range survive a round trip up to rounding. No state is kept
 * between calls.
 */
#include "Platform/AudioKit/AudioDecoder.h"
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
  template<class T> T ToInt(float x, double scale, double lo, double hi)
  {
    // NaN fails both comparisons below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(x))
      return 0;
    // Worked in double because a float cannot hold 2147483647 exactly. For 16 bits, 1.0 scales to
    // 32768 and is clamped to 32767, while -1.0 gives -32768 unclamped.
    double v = double(x) * scale;
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return T(v);   // truncates toward zero
  }

  bool HasModuleSignature(const std::uint8_t* b, std::size_t size)
  {
    if (size >= 4 && std::memcmp(b, "IMPM", 4) == 0)
      return true;
    if (size >= 17 && std::memcmp(b, "Extended Module: ", 17) == 0)
      return true;
    if (size >= 48 && std::memcmp(b + 44, "SCRM", 4) == 0)
      return true;
    // The tag occupies bytes 1080 to 1083, so a shorter head cannot hold it.
    if (size >= 1084)
    {
      const char* tag = reinterpret_cast<const char*>(b + 1080);
      static const char* const kTags[] = {"M.K.", "M!K!", "FLT4", "FLT8", "4CHN", "6CHN", "8CHN"};
      for (const char* t : kTags)
        if (std::memcmp(tag, t, 4) == 0)
          return true;
    }
    return false;
  }
}

int SniffSoundType(const std::uint8_t* b, std::size_t size)
{
  // RIFF is a container for several kinds of data, so the form name at byte 8 must match as well.
  if (size >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WAVE", 4) == 0)
    return kSoundTypeWAV;
  if (size >= 4 && std::memcmp(b, "OggS", 4) == 0)
    return kSoundTypeOggVorbis;
  if (size >= 4 && std::memcmp(b, "IMPM", 4) == 0)
    return kSoundTypeIT;
  if (size >= 17 && std::memcmp(b, "Extended Module: ", 17) == 0)
    return kSoundTypeXM;
  if (size >= 48 && std::memcmp(b + 44, "SCRM", 4) == 0)
    return kSoundTypeS3M;
  if (HasModuleSignature(b, size))
    return kSoundTypeMOD;
  if (size >= 3 && std::memcmp(b, "ID3", 3) == 0)
    return kSoundTypeMPEG;
  // Eleven set bits are an MPEG frame sync. So short a pattern can turn up by chance, so it is
  // tried after the longer signatures.
  if (size >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0)
    return kSoundTypeMPEG;
  return kSoundTypeUnknown;
}

Result OpenDecoder(std::unique_ptr<KitFile> file, int type, const RawLayout& raw, std::unique_ptr<Decoder>& out)
{
  out.reset();
  if (file == nullptr)
    return kErrInvalidParam;
  if (type == kSoundTypeUnknown)
  {
    // Just large enough for the farthest signature, the four bytes at 1080.
    std::uint8_t head[1084];
    std::size_t got = 0;
    Result result = file->Read(head, sizeof(head), &got);
    // End of file is no failure here: a short file is sniffed by the bytes it did give, counted in
    // got.
    if (result != kOK && result != kErrFileEOF)
      return result;
    // The sniffing moved the read position, and the opener has to see the file from its first
    // byte.
    if (file->Seek(0) != kOK)
      return kErrFileCouldNotSeek;
    type = SniffSoundType(head, got);
  }
  switch (type)
  {
    case kSoundTypeWAV: return OpenWavDecoder(std::move(file), out);
    case kSoundTypeRaw: return OpenRawDecoder(std::move(file), raw, out);
    case kSoundTypeOggVorbis: return OpenVorbisDecoder(std::move(file), out);
    case kSoundTypeMPEG: return OpenMpegDecoder(std::move(file), out);
    case kSoundTypeIT:
    case kSoundTypeXM:
    case kSoundTypeS3M:
    case kSoundTypeMOD: return OpenModuleDecoder(std::move(file), type, out);
    default: return kErrFormat;
  }
}

void PCMToFloats(const void* pcm, int format, std::size_t samples, float* out)
{
  const std::uint8_t* b = static_cast<const std::uint8_t*>(pcm);
  switch (format)
  {
    case kFormatPCM8:
      // Bytes are taken as signed: 0x80 is -128 and gives -1.0, 0x40 gives 0.5.
      for (std::size_t i = 0; i < samples; ++i)
        out[i] = float(std::int8_t(b[i])) * (1.0f / 128.0f);
      break;
    case kFormatPCM16:
      for (std::size_t i = 0; i < samples; ++i)
      {
        std::int16_t v;
        // Copied rather than read through a cast pointer, since the PCM bytes need not be aligned.
        std::memcpy(&v, b + i * 2, 2);
        out[i] = float(v) * (1.0f / 32768.0f);
      }
      break;
    case kFormatPCM24:
      for (std::size_t i = 0; i < samples; ++i)
      {
        const std::uint8_t* s = b + i * 3;
        // The three bytes fill the top of a 32-bit word, so that shifting down by 8 carries the
        // sign along: FF FF FF becomes FFFFFF00 and then -1.
        std::int32_t v = std::int32_t(std::uint32_t(s[0]) << 8 | std::uint32_t(s[1]) << 16 | std::uint32_t(s[2]) << 24) >> 8;
        out[i] = float(v) * (1.0f / 8388608.0f);
      }
      break;
    case kFormatPCM32:
      for (std::size_t i = 0; i < samples; ++i)
      {
        std::int32_t v;
        std::memcpy(&v, b + i * 4, 4);
        // Scaled in double, so rounding to a float's 24 bits happens once, at the end.
        out[i] = float(double(v) * (1.0 / 2147483648.0));
      }
      break;
    case kFormatPCMFloat:
      std::memcpy(out, b, samples * 4);
      break;
    default:
      // An unknown format gives silence, so out is filled in every case.
      std::memset(out, 0, samples * sizeof(float));
      break;
  }
}

void FloatsToPCM(const float* in, std::size_t samples, int format, void* pcm)
{
  std::uint8_t* b = static_cast<std::uint8_t*>(pcm);
  switch (format)
  {
    case kFormatPCM8:
      for (std::size_t i = 0; i < samples; ++i)
        b[i] = std::uint8_t(ToInt<std::int8_t>(in[i], 128.0, -128.0, 127.0));
      break;
    case kFormatPCM16:
      for (std::size_t i = 0; i < samples; ++i)
      {
        std::int16_t v = ToInt<std::int16_t>(in[i], 32768.0, -32768.0, 32767.0);
        std::memcpy(b + i * 2, &v, 2);
      }
      break;
    case kFormatPCM24:
      for (std::size_t i = 0; i < samples; ++i)
      {
        std::int32_t v = ToInt<std::int32_t>(in[i], 8388608.0, -8388608.0, 8388607.0);
        b[i * 3] = std::uint8_t(v);
        b[i * 3 + 1] = std::uint8_t(v >> 8);
        b[i * 3 + 2] = std::uint8_t(v >> 16);
      }
      break;
    case kFormatPCM32:
      for (std::size_t i = 0; i < samples; ++i)
      {
        std::int32_t v = ToInt<std::int32_t>(in[i], 2147483648.0, -2147483648.0, 2147483647.0);
        std::memcpy(b + i * 4, &v, 4);
      }
      break;
    case kFormatPCMFloat:
      std::memcpy(b, in, samples * 4);
      break;
    // Here an unknown format leaves pcm untouched, unlike the other direction, which writes zeros.
    default:
      break;
  }
}

int BytesPerSample(int format)
{
  switch (format)
  {
    case kFormatPCM8: return 1;
    case kFormatPCM16: return 2;
    case kFormatPCM24: return 3;
    case kFormatPCM32: return 4;
    case kFormatPCMFloat: return 4;
    default: return 0;
  }
}
}

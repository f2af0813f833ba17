/*
 * Reads uncompressed PCM frames out of a KitFile, either in their stored form or converted to
 * floats. OpenWavDecoder walks the chunks of a WAV file up to its sample data, while
 * OpenRawDecoder takes the layout from its caller; each then hands the file, the offset of the
 * first data byte and the byte count to a PCMFileDecoder. Read and ReadNative both go through
 * ReadFrames, which keeps m_Frame in step with the file's own position. The decoder owns the file
 * from then on, and moving it from elsewhere would break that match.
 */
#include "Platform/AudioKit/PCMFileDecoder.h"
#include <algorithm>
#include <cstring>

namespace AudioKit
{
namespace
{
  std::uint32_t Le32(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24; }
  std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

  // A short read counts as a format error, because a header cut off in the middle cannot be
  // parsed. Other read errors are passed on as they came.
  Result ReadExactly(KitFile& file, void* buffer, std::size_t size)
  {
    std::size_t got = 0;
    Result result = file.Read(buffer, size, &got);
    if (got == size)
      return kOK;
    return result == kErrFileEOF || result == kOK ? kErrFormat : result;
  }
}

PCMFileDecoder::PCMFileDecoder(std::unique_ptr<KitFile> file, const DecodedInfo& info, std::uint64_t dataOffset, std::uint64_t dataBytes)
  : m_File(std::move(file)), m_DataOffset(dataOffset)
{
  m_Info = info;
  // Must not be 0, since it is a divisor here and in ReadFrames; both openers check format and
  // channels first. A trailing piece of a frame is dropped: 1001 bytes of 16-bit stereo (4 bytes a
  // frame) give 250 frames.
  m_FrameBytes = std::uint64_t(BytesPerSample(info.format)) * std::uint64_t(info.channels);
  m_Info.lengthFrames = dataBytes / m_FrameBytes;
}

Result PCMFileDecoder::ReadFrames(void* out, std::uint32_t frames, std::uint32_t* framesRead)
{
  *framesRead = 0;
  // Requests stop at the last frame of the sound, so a WAV file's later chunks are not read as
  // samples.
  std::uint64_t left = m_Info.lengthFrames - std::min(m_Frame, m_Info.lengthFrames);
  std::uint32_t want = std::uint32_t(std::min<std::uint64_t>(frames, left));
  if (want == 0)
    return kOK;
  std::size_t bytes = std::size_t(want * m_FrameBytes);
  std::size_t got = 0;
  Result result = m_File->Read(out, bytes, &got);
  std::uint32_t whole = std::uint32_t(got / m_FrameBytes);
  // A partial frame is read again next time.
  if (got % m_FrameBytes != 0)
    m_File->Seek(m_DataOffset + (m_Frame + whole) * m_FrameBytes);
  m_Frame += whole;
  *framesRead = whole;
  if (result == kErrFileEOF)
  {
    // The file ended before its header said: the sound ends here.
    m_Info.lengthFrames = m_Frame;
    return kOK;
  }
  return result;
}

bool PCMFileDecoder::ReadNative(void* out, std::uint32_t frames, std::uint32_t* framesRead)
{
  if (ReadFrames(out, frames, framesRead) != kOK)
    return false;
  if (m_Unsigned8)
  {
    std::uint8_t* b = static_cast<std::uint8_t*>(out);
    // Flipping the top bit turns unsigned samples into signed ones: 0x80, the unsigned midpoint,
    // becomes 0, and 0x00 becomes -128.
    for (std::size_t i = 0, n = std::size_t(*framesRead) * m_Info.channels; i < n; ++i)
      b[i] ^= 0x80;
  }
  return true;
}

Result PCMFileDecoder::Read(float* out, std::uint32_t frames, std::uint32_t* framesRead)
{
  m_Scratch.resize(std::size_t(frames * m_FrameBytes));
  Result result = ReadFrames(m_Scratch.data(), frames, framesRead);
  std::size_t samples = std::size_t(*framesRead) * m_Info.channels;
  if (m_Unsigned8)
    for (std::size_t i = 0; i < samples; ++i)
      m_Scratch[i] ^= 0x80;
  PCMToFloats(m_Scratch.data(), m_Info.format, samples, out);
  return result;
}

Result PCMFileDecoder::Seek(std::uint64_t frame)
{
  // Seeking past the end lands on the end, where the next read returns 0 frames. m_Frame changes
  // only if the file really moved.
  frame = std::min(frame, m_Info.lengthFrames);
  Result result = m_File->Seek(m_DataOffset + frame * m_FrameBytes);
  if (result == kOK)
    m_Frame = frame;
  return result;
}

Result OpenRawDecoder(std::unique_ptr<KitFile> file, const RawLayout& raw, std::unique_ptr<Decoder>& out)
{
  if (BytesPerSample(raw.format) == 0 || raw.channels < 1 || raw.channels > 16 || raw.frequency <= 0)
    return kErrFormat;
  DecodedInfo info;
  info.type = kSoundTypeRaw;
  info.format = raw.format;
  info.channels = raw.channels;
  info.frequency = raw.frequency;
  info.bits = BytesPerSample(raw.format) * 8;
  // The samples begin where the file stands now, not at byte 0. If nothing is left after that
  // point, the sound has 0 frames.
  std::uint64_t start = file->Tell();
  std::uint64_t size = file->Size();
  std::uint64_t bytes = size > start ? size - start : 0;
  out.reset(new PCMFileDecoder(std::move(file), info, start, bytes));
  return kOK;
}

Result OpenWavDecoder(std::unique_ptr<KitFile> file, std::unique_ptr<Decoder>& out)
{
  std::uint8_t riff[12];
  if (Result r = ReadExactly(*file, riff, 12); r != kOK)
    return r;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return kErrFormat;
  std::uint64_t fileSize = file->Size();
  std::uint64_t position = 12;
  bool haveFormat = false;
  DecodedInfo info;
  info.type = kSoundTypeWAV;
  bool unsigned8 = false;
  for (;;)
  {
    std::uint8_t chunk[8];
    if (Result r = ReadExactly(*file, chunk, 8); r != kOK)
      return r;
    position += 8;
    std::uint64_t chunkSize = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0)
    {
      if (chunkSize < 16 || chunkSize > 256)
        return kErrFormat;
      std::uint8_t fmt[256];
      if (Result r = ReadExactly(*file, fmt, std::size_t(chunkSize)); r != kOK)
        return r;
      int tag = Le16(fmt);
      int channels = Le16(fmt + 2);
      std::uint32_t rate = Le32(fmt + 4);
      int bits = Le16(fmt + 14);
      // The GUID starts at byte 24 and is 16 bytes long, hence the minimum of 40.
      if (tag == 0xFFFE && chunkSize >= 40)
        tag = Le16(fmt + 24);   // the sub-format GUID's first two bytes
      if (channels < 1 || channels > 16 || rate == 0 || rate > 768000)
        return kErrFormat;
      int format = kFormatNone;
      if (tag == 1)
        format = bits == 8 ? kFormatPCM8 : bits == 16 ? kFormatPCM16 : bits == 24 ? kFormatPCM24 : bits == 32 ? kFormatPCM32 : kFormatNone;
      else if (tag == 3 && bits == 32)
        format = kFormatPCMFloat;
      if (format == kFormatNone)
        return kErrFormat;
      info.format = format;
      info.channels = channels;
      info.frequency = int(rate);
      info.bits = bits;
      unsigned8 = format == kFormatPCM8;
      haveFormat = true;
      position += chunkSize;
      // Chunks are padded to an even length and the size field leaves the pad out: after a 17-byte
      // body the next chunk starts 18 bytes on.
      if (chunkSize & 1)
      {
        ++position;
        if (file->Seek(position) != kOK)
          return kErrFormat;
      }
    }
    else if (std::memcmp(chunk, "data", 4) == 0)
    {
      if (!haveFormat)
        return kErrFormat;
      // A size past the end (streams written before their length was known) is cut to what is there.
      if (fileSize != 0 && (chunkSize > fileSize - std::min(fileSize, position) || chunkSize == 0xFFFFFFFFu))
        chunkSize = fileSize - std::min(fileSize, position);
      // The file already stands at the first data byte, which matches the decoder's starting
      // m_Frame of 0, so no seek is needed.
      auto decoder = new PCMFileDecoder(std::move(file), info, position, chunkSize);
      decoder->m_Unsigned8 = unsigned8;
      out.reset(decoder);
      return kOK;
    }
    else
    {
      position += chunkSize + (chunkSize & 1);
      if (fileSize != 0 && position > fileSize)
        return kErrFormat;
      if (file->Seek(position) != kOK)
        return kErrFormat;
    }
  }
}
}

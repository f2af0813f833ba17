// Ogg Vorbis through vorbisfile, reading the sound's bytes through its KitFile.
#include <vorbis/vorbisfile.h>
#include <algorithm>
#include <cerrno>
#include "Platform/AudioKit/AudioDecoder.h"

namespace AudioKit
{
namespace
{
// The object itself is vorbisfile's data source, so it must keep its address once Open has run;
// the factory builds it on the heap first.
class VorbisDecoder : public Decoder
{
public:
  explicit VorbisDecoder(std::unique_ptr<KitFile> file) : m_File(std::move(file)) {}
  ~VorbisDecoder() override
  {
    if (m_Open)
      ov_clear(&m_Vorbis);
  }

  Result Open()
  {
    // No close callback, because m_File owns the file and outlives the ov_clear call in the
    // destructor body.
    ov_callbacks callbacks = {&ReadBytes, &SeekBytes, nullptr, &TellBytes};
    if (ov_open_callbacks(this, &m_Vorbis, nullptr, 0, callbacks) != 0)
      return kErrFormat;
    // A failed open leaves vorbisfile nothing to clear, but a layout rejected below still needs
    // ov_clear, so the flag is set between the two.
    m_Open = true;
    vorbis_info* vi = ov_info(&m_Vorbis, -1);
    if (vi == nullptr || vi->channels < 1 || vi->channels > 16 || vi->rate <= 0 || vi->rate > 768000)
      return kErrFormat;
    m_Info.type = kSoundTypeOggVorbis;
    m_Info.format = kFormatPCM16;
    m_Info.bits = 16;
    m_Info.channels = vi->channels;
    m_Info.frequency = int(vi->rate);
    ogg_int64_t total = ov_pcm_total(&m_Vorbis, -1);
    // ov_pcm_total gives a negative code for an unseekable stream, which becomes a length of 0.
    m_Info.lengthFrames = total > 0 ? std::uint64_t(total) : 0;
    return kOK;
  }

  Result Read(float* out, std::uint32_t frames, std::uint32_t* framesRead) override
  {
    std::uint32_t done = 0;
    int channels = m_Info.channels;
    while (done < frames)
    {
      float** pcm = nullptr;
      int section = 0;
      // A call may return fewer frames than asked, hence the loop. pcm points into vorbisfile's
      // own buffers, so the samples are copied out before the next call.
      long got = ov_read_float(&m_Vorbis, &pcm, int(std::min<std::uint32_t>(frames - done, 4096)), &section);
      if (got == OV_HOLE)
        continue;
      // Zero is the end of the stream; negative codes other than OV_HOLE stop here too, and the
      // frames already decoded are still reported.
      if (got <= 0)
        break;
      // A chained file may change its layout; channels beyond the first section's are dropped.
      if (section != m_Section)
      {
        vorbis_info* vi = ov_info(&m_Vorbis, section);
        // If the first section is stereo and this one mono, min(1, 2) keeps one channel and the
        // other is filled with silence.
        m_Have = vi != nullptr ? std::min(vi->channels, channels) : channels;
        m_Section = section;
      }
      float* dst = out + std::size_t(done) * channels;
      for (int c = 0; c < channels; ++c)
      {
        if (c >= m_Have)
        {
          for (long f = 0; f < got; ++f)
            dst[f * channels + c] = 0.0f;
          continue;
        }
        const float* src = pcm[c];
        for (long f = 0; f < got; ++f)
          dst[f * channels + c] = src[f];
      }
      done += std::uint32_t(got);
    }
    *framesRead = done;
    return kOK;
  }

  Result Seek(std::uint64_t frame) override
  {
    return ov_pcm_seek(&m_Vorbis, ogg_int64_t(frame)) == 0 ? kOK : kErrInvalidPosition;
  }

private:
  static size_t ReadBytes(void* buffer, size_t size, size_t count, void* self)
  {
    std::size_t got = 0;
    Result result = static_cast<VorbisDecoder*>(self)->m_File->Read(buffer, size * count, &got);
    // vorbisfile takes an empty read as an error only when errno is set, so a plain end of file
    // leaves it alone.
    if (result != kOK && result != kErrFileEOF)
      errno = EIO;
    return size != 0 ? got / size : 0;
  }
  static int SeekBytes(void* self, ogg_int64_t offset, int whence)
  {
    KitFile& file = *static_cast<VorbisDecoder*>(self)->m_File;
    std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? std::int64_t(file.Tell()) : std::int64_t(file.Size());
    if (whence == SEEK_END && file.Size() == 0)
      return -1;
    std::int64_t target = base + offset;
    // Tested while still signed: position 100 with offset -150 gives -50, which would turn into a
    // huge unsigned position.
    if (target < 0)
      return -1;
    return file.Seek(std::uint64_t(target)) == kOK ? 0 : -1;
  }
  static long TellBytes(void* self) { return long(static_cast<VorbisDecoder*>(self)->m_File->Tell()); }

  std::unique_ptr<KitFile> m_File;
  OggVorbis_File m_Vorbis;
  bool m_Open = false;
  // Matches no real section, so the first decoded block sets m_Have.
  int m_Section = -1;
  int m_Have = 0;   // channels of the current section that are kept
};
}

Result OpenVorbisDecoder(std::unique_ptr<KitFile> file, std::unique_ptr<Decoder>& out)
{
  auto decoder = std::make_unique<VorbisDecoder>(std::move(file));
  if (Result result = decoder->Open(); result != kOK)
    return result;
  out = std::move(decoder);
  return kOK;
}
}

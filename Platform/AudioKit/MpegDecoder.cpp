// MPEG audio (layers 1 to 3) through libmpg123, reading through the sound's KitFile.
#include <mpg123.h>
#include <algorithm>
#include <mutex>
#include "Platform/AudioKit/AudioDecoder.h"

namespace AudioKit
{
namespace
{
std::once_flag g_MpegInit;

// Connects libmpg123 to a KitFile: the library pulls its input through ReadBytes and SeekBytes,
// while Read and Seek work on decoded frames.
class MpegDecoder : public Decoder
{
public:
  explicit MpegDecoder(std::unique_ptr<KitFile> file) : m_File(std::move(file)) {}
  ~MpegDecoder() override
  {
    // This body runs before m_File is destroyed, so the reader is still there while libmpg123
    // closes. The handle is null if Open never created one.
    if (m_Handle != nullptr)
    {
      mpg123_close(m_Handle);
      mpg123_delete(m_Handle);
    }
  }

  Result Open()
  {
    std::call_once(g_MpegInit, [] { mpg123_init(); });
    int error = MPG123_OK;
    m_Handle = mpg123_new(nullptr, &error);
    if (m_Handle == nullptr)
      return kErrMemory;
    mpg123_param(m_Handle, MPG123_FLAGS, MPG123_QUIET, 0.0);
    mpg123_param(m_Handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT, 0.0);
    // Clears the default formats so that the loop below allows float output alone, mono or stereo,
    // at the listed rates.
    mpg123_format_none(m_Handle);
    static const long kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    for (long rate : kRates)
      mpg123_format(m_Handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_replace_reader_handle(m_Handle, &ReadBytes, &SeekBytes, nullptr) != MPG123_OK)
      return kErrInternal;
    // The callbacks get this pointer back, so the object must stay at its address; handing over
    // the unique_ptr doesn't move it.
    if (mpg123_open_handle(m_Handle, this) != MPG123_OK)
      return kErrFormat;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(m_Handle, &rate, &channels, &encoding) != MPG123_OK || channels < 1 || channels > 2 || rate <= 0)
      return kErrFormat;
    // Pins the output to the layout just found, so that the channels and frequency in m_Info hold
    // for all later reads.
    mpg123_format_none(m_Handle);
    mpg123_format(m_Handle, rate, channels, MPG123_ENC_FLOAT_32);
    m_Info.type = kSoundTypeMPEG;
    m_Info.format = kFormatPCM16;
    m_Info.bits = 16;
    m_Info.channels = channels;
    m_Info.frequency = int(rate);
    off_t length = mpg123_length(m_Handle);
    m_Info.lengthFrames = length > 0 ? std::uint64_t(length) : 0;
    return kOK;
  }

  Result Read(float* out, std::uint32_t frames, std::uint32_t* framesRead) override
  {
    // libmpg123 counts bytes: 1024 stereo frames are 1024 * 2 * 4 = 8192.
    std::size_t want = std::size_t(frames) * m_Info.channels * sizeof(float);
    std::size_t doneBytes = 0;
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    while (doneBytes < want)
    {
      std::size_t got = 0;
      int status = mpg123_read(m_Handle, dst + doneBytes, want - doneBytes, &got);
      doneBytes += got;
      // Tested before the zero-byte check, since a format notice can come without data and would
      // otherwise end the read early.
      if (status == MPG123_NEW_FORMAT)
        continue;   // the layout was fixed at open
      if (status != MPG123_OK || got == 0)
        break;
    }
    *framesRead = std::uint32_t(doneBytes / (m_Info.channels * sizeof(float)));
    return kOK;
  }

  Result Seek(std::uint64_t frame) override
  {
    return mpg123_seek(m_Handle, off_t(frame), SEEK_SET) >= 0 ? kOK : kErrInvalidPosition;
  }

private:
  static ssize_t ReadBytes(void* self, void* buffer, size_t size)
  {
    std::size_t got = 0;
    Result result = static_cast<MpegDecoder*>(self)->m_File->Read(buffer, size, &got);
    // A failure counts as an error when it brought no bytes; otherwise the bytes are handed on
    // first. At the end of the file this returns 0, which libmpg123 takes as end of input.
    if (result != kOK && result != kErrFileEOF && got == 0)
      return -1;
    return ssize_t(got);
  }
  static off_t SeekBytes(void* self, off_t offset, int whence)
  {
    KitFile& file = *static_cast<MpegDecoder*>(self)->m_File;
    // From the end, the offset is normally negative: size 1000 and offset -128 give 872.
    std::int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? std::int64_t(file.Tell()) : std::int64_t(file.Size());
    std::int64_t target = base + offset;
    // Size 0 means unknown, so there is no end to count from and the seek is refused.
    if (target < 0 || (whence == SEEK_END && file.Size() == 0))
      return -1;
    return file.Seek(std::uint64_t(target)) == kOK ? off_t(target) : off_t(-1);
  }

  std::unique_ptr<KitFile> m_File;
  mpg123_handle* m_Handle = nullptr;
};
}

Result OpenMpegDecoder(std::unique_ptr<KitFile> file, std::unique_ptr<Decoder>& out)
{
  auto decoder = std::make_unique<MpegDecoder>(std::move(file));
  // The decoder already owns the file, so a failed open releases both and leaves out untouched.
  if (Result result = decoder->Open(); result != kOK)
    return result;
  out = std::move(decoder);
  return kOK;
}
}

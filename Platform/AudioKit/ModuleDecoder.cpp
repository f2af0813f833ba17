// Tracker modules (IT, XM, S3M, MOD) through libopenmpt, rendered as stereo
// floats at 44100 Hz, played once (the sound's loop mode repeats it).
#include <libopenmpt/libopenmpt.h>
#include <vector>
#include "Platform/AudioKit/AudioDecoder.h"

namespace AudioKit
{
namespace
{
const int kModuleRate = 44100;

// Holds a whole module in libopenmpt and renders it on demand; Open must succeed before Read or
// Seek is called.
class ModuleDecoder : public Decoder
{
public:
  ~ModuleDecoder() override
  {
    if (m_Module != nullptr)
      openmpt_module_destroy(m_Module);
  }

  Result Open(std::unique_ptr<KitFile> file, int type)
  {
    std::vector<std::uint8_t> bytes;
    if (Result result = file->ReadAll(bytes); result != kOK)
      return result;
    if (bytes.empty())
      return kErrFormat;
    // libopenmpt keeps what it needs from the bytes, so the local vector and the file may go once
    // this returns.
    m_Module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), &openmpt_log_func_silent, nullptr,
                                                  &openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    if (m_Module == nullptr)
      return kErrFormat;
    m_Info.type = type;
    // Describes the sound to its users; Read delivers floats regardless.
    m_Info.format = kFormatPCM16;
    m_Info.bits = 16;
    m_Info.channels = 2;
    m_Info.frequency = kModuleRate;
    double seconds = openmpt_module_get_duration_seconds(m_Module);
    // 2.5 seconds become 110250 frames. A duration of zero, or of a day or more, is stored as 0.
    m_Info.lengthFrames = seconds > 0 && seconds < 86400.0 ? std::uint64_t(seconds * kModuleRate) : 0;
    return kOK;
  }

  // Past the end libopenmpt renders zero frames, so the end shows in framesRead while the result
  // stays kOK.
  Result Read(float* out, std::uint32_t frames, std::uint32_t* framesRead) override
  {
    *framesRead = std::uint32_t(openmpt_module_read_interleaved_float_stereo(m_Module, kModuleRate, frames, out));
    return kOK;
  }

  Result Seek(std::uint64_t frame) override
  {
    // Frames become seconds at the fixed rate: frame 88200 is 2.0 s.
    openmpt_module_set_position_seconds(m_Module, double(frame) / kModuleRate);
    return kOK;
  }

private:
  openmpt_module* m_Module = nullptr;
};
}

Result OpenModuleDecoder(std::unique_ptr<KitFile> file, int type, std::unique_ptr<Decoder>& out)
{
  auto decoder = std::make_unique<ModuleDecoder>();
  // On failure the decoder is destroyed here and out keeps its old value.
  if (Result result = decoder->Open(std::move(file), type); result != kOK)
    return result;
  out = std::move(decoder);
  return kOK;
}
}

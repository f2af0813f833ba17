/*
 * Plays and records 32-bit float sound through SDL2. Create silences ALSA, starts SDL's audio and
 * hands out the back end, whose device objects open an SDL device by index and start it at once.
 * From then on SDL calls back on its own thread: playback has the owner's pull function write
 * straight into SDL's buffer, while capture appends to a pending list that Read drains under a
 * lock. Closing a device ends its callbacks, so it comes before the object's fields go away.
 */
#include "Platform/SDL2/SDLAudioBackend.h"
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <algorithm>
#include <mutex>
#include <vector>
#include "Platform/AudioKit/AudioKitTypes.h"

namespace
{
  // ALSA prints every failed probe (no card, no mixer) on standard error; the open's
  // own failure is what the sound kit reports.
  void DropAlsaError(const char*, int, const char*, int, const char*, ...) {}

  // Must run before SDL's audio starts, so that the handler is in place when SDL probes cards. The
  // returned handle keeps the library loaded and is the caller's to close; null means there is no
  // ALSA, which is no error, as SDL may use another driver.
  void* QuietAlsa()
  {
    // SDL loads the same library itself and gets this instance.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (alsa == nullptr)
      return nullptr;
    typedef void (*ErrorHandler)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler")))
      set(&DropAlsaError);
    return alsa;
  }

  // SDL gives 0 or a negative count when it cannot list devices; both become 1, so index 0 stays
  // usable.
  int CountDevices(bool capture)
  {
    int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
    return count > 0 ? count : 1;   // the driver's default device
  }

  // Null asks SDL for its default device, which matches the single entry CountDevices reports when
  // nothing is listed.
  const char* DeviceName(int index, bool capture)
  {
    if (SDL_GetNumAudioDevices(capture ? 1 : 0) <= 0)
      return nullptr;
    return SDL_GetAudioDeviceName(index, capture ? 1 : 0);
  }

  // Opens a float device of the given shape and starts it; 0 and the reason when it cannot.
  SDL_AudioDeviceID OpenDevice(int index, bool capture, int rate, int channels, std::uint32_t blockFrames, SDL_AudioCallback callback,
                               void* userdata, std::string& error)
  {
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(channels);
    // Clamped before the narrowing to 16 bits: 65536 becomes 8192 instead of wrapping to 0.
    want.samples = Uint16(std::clamp<std::uint32_t>(blockFrames, 64, 8192));
    want.callback = callback;
    want.userdata = userdata;
    // The last 0 allows no changes, so SDL converts to the hardware's format itself and the
    // callbacks can rely on the rate, channels and float samples asked for.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(DeviceName(index, capture), capture ? 1 : 0, &want, &have, 0);
    if (device == 0)
    {
      error = SDL_GetError();
      return 0;
    }
    // SDL opens devices paused; no callback comes until this call.
    SDL_PauseAudioDevice(device, 0);
    return device;
  }

  class SDLOutputDevice : public AudioKit::OutputDevice
  {
  public:
    explicit SDLOutputDevice(int index) : m_Index(index) {}
    ~SDLOutputDevice() override { Close(); }

    bool Open(int rate, int channels, std::uint32_t blockFrames, AudioKit::OutputPullFunction pull, void* owner, std::string& error) override
    {
      Close();
      // Set before the open, because the callback may run on SDL's thread before OpenDevice
      // returns.
      m_Pull = pull;
      m_Owner = owner;
      m_Channels = channels;
      m_Device = OpenDevice(m_Index, false, rate, channels, blockFrames, &Callback, this, error);
      return m_Device != 0;
    }

    void Close() override
    {
      if (m_Device != 0)
        SDL_CloseAudioDevice(m_Device);
      m_Device = 0;
    }

  private:
    static void Callback(void* self, Uint8* stream, int length)
    {
      SDLOutputDevice& device = *static_cast<SDLOutputDevice*>(self);
      // The length is in bytes: 4096 bytes in stereo are 4096 / (4 * 2) = 512 frames.
      std::uint32_t frames = std::uint32_t(length) / (sizeof(float) * std::uint32_t(device.m_Channels));
      device.m_Pull(device.m_Owner, reinterpret_cast<float*>(stream), frames);
    }

    int m_Index;
    SDL_AudioDeviceID m_Device = 0;
    AudioKit::OutputPullFunction m_Pull = nullptr;
    void* m_Owner = nullptr;
    int m_Channels = 2;
  };

  class SDLCaptureDevice : public AudioKit::CaptureDevice
  {
  public:
    explicit SDLCaptureDevice(int index) : m_Index(index) {}
    ~SDLCaptureDevice() override { Close(); }

    bool Open(int rate, int channels, std::uint32_t blockFrames, std::string& error) override
    {
      Close();
      m_Channels = channels;
      m_Device = OpenDevice(m_Index, true, rate, channels, blockFrames, &Callback, this, error);
      return m_Device != 0;
    }

    // Never waits for sound: it hands over what is pending, in whole frames, and returns 0 when
    // there is none. With 10 stereo samples pending and room for 4 frames, 8 samples are copied
    // and 2 stay for the next call.
    std::uint32_t Read(float* out, std::uint32_t maxFrames) override
    {
      std::lock_guard<std::mutex> hold(m_Lock);
      std::size_t frames = std::min<std::size_t>(maxFrames, m_Pending.size() / std::size_t(m_Channels));
      std::copy(m_Pending.begin(), m_Pending.begin() + frames * m_Channels, out);
      m_Pending.erase(m_Pending.begin(), m_Pending.begin() + frames * m_Channels);
      return std::uint32_t(frames);
    }

    void Close() override
    {
      if (m_Device != 0)
        SDL_CloseAudioDevice(m_Device);
      m_Device = 0;
    }

  private:
    static void Callback(void* self, Uint8* stream, int length)
    {
      SDLCaptureDevice& device = *static_cast<SDLCaptureDevice*>(self);
      const float* samples = reinterpret_cast<const float*>(stream);
      std::lock_guard<std::mutex> hold(device.m_Lock);
      // Keep at most ten seconds a reader has not taken.
      const std::size_t limit = std::size_t(480000) * std::size_t(device.m_Channels);
      // Appended first, trimmed after, so the oldest samples are the ones dropped: in mono, 480000
      // pending plus 1024 new lose the first 1024.
      device.m_Pending.insert(device.m_Pending.end(), samples, samples + std::size_t(length) / sizeof(float));
      if (device.m_Pending.size() > limit)
        device.m_Pending.erase(device.m_Pending.begin(), device.m_Pending.end() - std::ptrdiff_t(limit));
    }

    int m_Index;
    SDL_AudioDeviceID m_Device = 0;
    int m_Channels = 1;
    std::mutex m_Lock;
    std::vector<float> m_Pending;
  };
}

std::unique_ptr<SDLAudioBackend> SDLAudioBackend::Create()
{
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  void* alsa = QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
  {
    // No back end exists yet to own the handle, so it is released here.
    if (alsa != nullptr)
      dlclose(alsa);
    return nullptr;
  }
  std::unique_ptr<SDLAudioBackend> backend(new SDLAudioBackend());
  backend->m_Alsa = alsa;
  return backend;
}

SDLAudioBackend::~SDLAudioBackend()
{
  // SDL's driver may still use ALSA while it shuts down, so the library is let go only afterwards.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (m_Alsa != nullptr)
    dlclose(m_Alsa);
}

bool SDLAudioBackend::GetInfo(int index, bool capture, AudioKit::DriverInfo& info)
{
  if (index < 0 || index >= CountDevices(capture))
    return false;
  const char* name = DeviceName(index, capture);
  const char* driver = SDL_GetCurrentAudioDriver();
  // An unnamed device is called after the driver, such as "dummy output".
  info.name = name != nullptr ? name : std::string(driver != nullptr ? driver : "default") + (capture ? " capture" : " output");
  // The capabilities, speaker mode and frequency range are fixed values, the same for each device;
  // SDL is not asked.
  info.caps = AudioKit::kCapsOutputFormatPCM16 | AudioKit::kCapsOutputFormatPCMFloat;
  info.speakerMode = AudioKit::kSpeakerModeStereo;
  info.minFrequency = 8000;
  info.maxFrequency = 96000;
  return true;
}

int SDLAudioBackend::GetNumOutputDrivers() { return CountDevices(false); }
bool SDLAudioBackend::GetOutputDriverInfo(int index, AudioKit::DriverInfo& info) { return GetInfo(index, false, info); }
std::unique_ptr<AudioKit::OutputDevice> SDLAudioBackend::CreateOutput(int index) { return std::make_unique<SDLOutputDevice>(index); }
int SDLAudioBackend::GetNumRecordDrivers() { return CountDevices(true); }
bool SDLAudioBackend::GetRecordDriverInfo(int index, AudioKit::DriverInfo& info) { return GetInfo(index, true, info); }
std::unique_ptr<AudioKit::CaptureDevice> SDLAudioBackend::CreateCapture(int index) { return std::make_unique<SDLCaptureDevice>(index); }

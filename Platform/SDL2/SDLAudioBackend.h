#pragma once
// Sound output and capture through SDL2's audio devices (32-bit float), as the
// sound kit's back end. SDL picks its driver as usual (SDL_AUDIODRIVER): with
// "dummy" the mixer runs at real-time pace without a sound server; with "disk"
// the output goes to SDL_DISKAUDIOFILE and capture reads SDL_DISKAUDIOFILEIN.
// A driver that names no devices still offers its default one.
#include <memory>
#include "Platform/AudioKit/AudioOutput.h"

class SDLAudioBackend : public AudioKit::AudioBackend
{
public:
  // Null when SDL's audio cannot start.
  static std::unique_ptr<SDLAudioBackend> Create();
  ~SDLAudioBackend() override;

  int GetNumOutputDrivers() override;
  bool GetOutputDriverInfo(int index, AudioKit::DriverInfo& info) override;
  std::unique_ptr<AudioKit::OutputDevice> CreateOutput(int index) override;
  int GetNumRecordDrivers() override;
  bool GetRecordDriverInfo(int index, AudioKit::DriverInfo& info) override;
  std::unique_ptr<AudioKit::CaptureDevice> CreateCapture(int index) override;

private:
  SDLAudioBackend() = default;
  // ALSA's library, held while SDL may use it, its error lines kept off the terminal.
  void* m_Alsa = nullptr;
  bool GetInfo(int index, bool capture, AudioKit::DriverInfo& info);
};

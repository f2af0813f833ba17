// Script access to the listener: the master volume and pause (static), its velocity
// mode, and the mix it hears.
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Serves two kinds of script calls. The static ones (volume, pause, output and spectrum) go to
  // the audio manager and need no listener object, while the velocity mode belongs to one
  // listener, resolved through Self. The output and spectrum readers write into the array the
  // script passes in, taking their data from the manager's master channel group.
  AudioListener& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<AudioListener>(self); }

  float GetVolume() { return GetAudioManager().GetVolume(); }
  void SetVolume(float volume) { GetAudioManager().SetVolume(volume); }
  bool GetPause() { return GetAudioManager().GetPause(); }
  void SetPause(bool pause) { GetAudioManager().SetPause(pause); }
  int GetVelocityUpdateMode(MonoObject* self) { return Self(self).GetVelocityUpdateMode(); }
  void SetVelocityUpdateMode(MonoObject* self, int mode) { Self(self).SetVelocityUpdateMode(mode); }

  // What the output heard last, from the master group's capture; nothing without a
  // sound system.
  void GetOutputDataHelper(MonoArray* samples, int channel)
  {
    // The script picks the amount by sizing its array: 256 elements ask for 256 values.
    int count = GetMonoArrayLengthOrZero(samples);
    AudioKit::ChannelGroup* master = GetAudioManager().GetMasterGroup();
    // On either condition the array keeps its old contents; it is not zeroed.
    if (master == nullptr || count == 0)
      return;
    // Reads one channel per call, so a script wanting two channels calls twice.
    master->getWaveData(GetMonoArrayElements<float>(samples), count, channel);
  }
  // Same guards and in-place filling as GetOutputDataHelper; window is handed on as the number the
  // script gave.
  void GetSpectrumDataHelper(MonoArray* samples, int channel, int window)
  {
    int count = GetMonoArrayLengthOrZero(samples);
    AudioKit::ChannelGroup* master = GetAudioManager().GetMasterGroup();
    if (master == nullptr || count == 0)
      return;
    master->getSpectrum(GetMonoArrayElements<float>(samples), count, channel, window);
  }
}

// Whether a function takes self has to agree with the managed declaration: static members have
// none, the velocity mode pair does.
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::get_volume", &GetVolume);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::set_volume", &SetVolume);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::get_pause", &GetPause);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::set_pause", &SetPause);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::get_velocityUpdateMode", &GetVelocityUpdateMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::set_velocityUpdateMode", &SetVelocityUpdateMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::GetOutputDataHelper", &GetOutputDataHelper);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::GetSpectrumDataHelper", &GetSpectrumDataHelper);

// Script access to the listener: the master volume and pause (static), its velocity
// mode, and the mix it hears.
#include <algorithm>
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  AudioListener& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<AudioListener>(self); }

  float GetVolume() { return GetAudioManager().GetVolume(); }
  void SetVolume(float volume) { GetAudioManager().SetVolume(volume); }
  bool GetPause() { return GetAudioManager().GetPause(); }
  void SetPause(bool pause) { GetAudioManager().SetPause(pause); }
  int GetVelocityUpdateMode(MonoObject* self) { return Self(self).GetVelocityUpdateMode(); }
  void SetVelocityUpdateMode(MonoObject* self, int mode) { Self(self).SetVelocityUpdateMode(mode); }

  // The master group keeps no wave or spectrum capture in this kit: the script
  // gets silence rather than whatever its array held.
  void Silence(MonoArray* samples)
  {
    int count = GetMonoArrayLengthOrZero(samples);
    if (count > 0)
      std::fill_n(GetMonoArrayElements<float>(samples), count, 0.0f);
  }
  void GetOutputDataHelper(MonoArray* samples, int) { Silence(samples); }
  void GetSpectrumDataHelper(MonoArray* samples, int, int) { Silence(samples); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::get_volume", &GetVolume);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::set_volume", &SetVolume);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::get_pause", &GetPause);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::set_pause", &SetPause);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::get_velocityUpdateMode", &GetVelocityUpdateMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::set_velocityUpdateMode", &SetVelocityUpdateMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::GetOutputDataHelper", &GetOutputDataHelper);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioListener::GetSpectrumDataHelper", &GetSpectrumDataHelper);

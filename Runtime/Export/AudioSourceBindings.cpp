// Script access to AudioSource: playing, one-shots, its settings, its output.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Used by LogGone, the one place in this group that logs.
  constexpr LogSite kSourceSite = {"Runtime/ExportGenerated/StandalonePlayer/BaseClass", 2310};

  // Dereferences at once, so a wrapper without a live source has to raise inside the resolver.
  // Calls that go through Self therefore need no null test of their own.
  AudioSource& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<AudioSource>(self); }

  float GetVolume(MonoObject* self) { return Self(self).GetVolume(); }
  // Setters hand the value to a method of the source and never write a field here, so any handling
  // of the value belongs in AudioSource.
  void SetVolume(MonoObject* self, float v) { Self(self).SetVolume(v); }
  float GetPitch(MonoObject* self) { return Self(self).GetPitch(); }
  void SetPitch(MonoObject* self, float v) { Self(self).SetPitch(v); }
  float GetTime(MonoObject* self) { return Self(self).GetTime(); }
  void SetTime(MonoObject* self, float v) { Self(self).SetTime(v); }
  // Converted to int for the script, so a position above 2147483647 would not fit the result.
  int GetTimeSamples(MonoObject* self) { return int(Self(self).GetTimeSamples()); }
  // The unsigned conversion wraps negative input: -1 reaches the source as 4294967295.
  void SetTimeSamples(MonoObject* self, int v) { Self(self).SetTimeSamples(UInt32(v)); }

  MonoObject* GetClip(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetAudioClip()); }
  void SetClip(MonoObject* self, MonoObject* clip)
  {
    // Resolved before the clip, so a bad source raises before anything is changed.
    AudioSource& source = Self(self);
    // Uses the resolver that can return null, so a clip that does not resolve reaches SetAudioClip
    // as null instead of raising. The source itself is held to the stricter rule in Self.
    source.SetAudioClip(ResolveScriptObject<AudioClip>(clip));
  }

  // The delay counts samples at 44100 Hz; the source takes samples at the output rate.
  void Play(MonoObject* self, UInt64 delay)
  {
    // Zero means start without delay, and in that case the audio manager is not asked for its
    // rate.
    UInt64 samples = 0;
    // Dividing as doubles keeps the fraction that an integer division would drop. At an output
    // rate of 22050 the factor is 0.5, so a delay of 44100 becomes 22050 samples. The conversion
    // back cuts off the remainder, so a delay of 1 at that rate becomes 0.
    if (delay != 0)
      samples = UInt64(double(GetAudioManager().GetOutputSampleRate()) / 44100.0 * double(delay));
    // The rate was read during this call, so the delay is fixed in samples of the output rate
    // current at that moment.
    Self(self).Play(samples);
  }
  void Stop(MonoObject* self) { Self(self).Stop(); }
  void Pause(MonoObject* self) { Self(self).Pause(); }
  bool GetIsPlaying(MonoObject* self) { return Self(self).IsPlaying(); }

  // No clip, no sound: checked before the source, so a destroyed source stays quiet too.
  void PlayOneShot(MonoObject* self, MonoObject* clipWrapper, float volumeScale)
  {
    // This has to be the resolver that does not raise, since a missing clip is an accepted input
    // here.
    AudioClip* clip = ResolveScriptObject<AudioClip>(clipWrapper);
    if (clip == nullptr)
      return;
    // Only now is the source resolved. With a valid clip, a destroyed source raises as it does in
    // the other playing calls.
    Self(self).PlayOneShot(clip, volumeScale);
  }

  // Some getters read a field of the source directly and others call a getter method. The matching
  // setters go through methods either way.
  bool GetLoop(MonoObject* self) { return Self(self).Loop; }
  void SetLoop(MonoObject* self, bool v) { Self(self).SetLoop(v); }
  bool GetIgnoreListenerVolume(MonoObject* self) { return Self(self).m_IgnoreListenerVolume; }
  void SetIgnoreListenerVolume(MonoObject* self, bool v) { Self(self).SetIgnoreListenerVolume(v); }
  bool GetPlayOnAwake(MonoObject* self) { return Self(self).m_PlayOnAwake; }
  void SetPlayOnAwake(MonoObject* self, bool v) { Self(self).SetPlayOnAwake(v); }
  int GetVelocityUpdateMode(MonoObject* self) { return Self(self).GetVelocityUpdateMode(); }
  // Enumerated settings such as this one and the rolloff mode cross as plain ints, with no range
  // test on this side.
  void SetVelocityUpdateMode(MonoObject* self, int v) { Self(self).SetVelocityUpdateMode(v); }
  float GetPanLevel(MonoObject* self) { return Self(self).GetPanLevel(); }
  void SetPanLevel(MonoObject* self, float v) { Self(self).SetPanLevel(v); }
  bool GetBypassEffects(MonoObject* self) { return Self(self).BypassEffects; }
  void SetBypassEffects(MonoObject* self, bool v) { Self(self).SetBypassEffects(v); }
  float GetDopplerLevel(MonoObject* self) { return Self(self).DopplerLevel; }
  void SetDopplerLevel(MonoObject* self, float v) { Self(self).SetDopplerLevel(v); }
  float GetSpread(MonoObject* self) { return Self(self).GetSpread(); }
  void SetSpread(MonoObject* self, float v) { Self(self).SetSpread(v); }
  int GetPriority(MonoObject* self) { return Self(self).Priority; }
  void SetPriority(MonoObject* self, int v) { Self(self).SetPriority(v); }
  bool GetMute(MonoObject* self) { return Self(self).Mute; }
  void SetMute(MonoObject* self, bool v) { Self(self).SetMute(v); }
  float GetMinDistance(MonoObject* self) { return Self(self).GetMinDistance(); }
  void SetMinDistance(MonoObject* self, float v) { Self(self).SetMinDistance(v); }
  float GetMaxDistance(MonoObject* self) { return Self(self).GetMaxDistance(); }
  void SetMaxDistance(MonoObject* self, float v) { Self(self).SetMaxDistance(v); }
  // The script property pan is stored in the field Pan2D. It is separate from panLevel, which has
  // its own accessors above.
  float GetPan(MonoObject* self) { return Self(self).Pan2D; }
  void SetPan(MonoObject* self, float v) { Self(self).SetPan(v); }
  int GetRolloffMode(MonoObject* self) { return Self(self).GetRolloffMode(); }
  void SetRolloffMode(MonoObject* self, int v) { Self(self).SetRolloffMode(v); }

  void GetOutputDataHelper(MonoObject* self, MonoArray* samples, int channel)
  {
    // Taken first because the length decides whether the element pointer may be asked for at all.
    int count = GetMonoArrayLengthOrZero(samples);
    // The source gets a pointer straight into the managed array, so no copy is made here and the
    // array must hold floats. With length 0 the pointer is null and the count is 0, so no element
    // address is taken from an array that has none.
    Self(self).GetOutputData(count != 0 ? GetMonoArrayElements<float>(samples) : nullptr, count, channel);
  }
  // Handles the array as GetOutputDataHelper does. The window is passed on as a plain int without
  // a check.
  void GetSpectrumDataHelper(MonoObject* self, MonoArray* samples, int channel, int window)
  {
    int count = GetMonoArrayLengthOrZero(samples);
    Self(self).GetSpectrumData(count != 0 ? GetMonoArrayElements<float>(samples) : nullptr, count, channel, window);
  }

  // Each retired accessor passes its own property name, which fills the start of the message, so a
  // script author can see which property to replace.
  void LogGone(const char* property)
  {
    ENGINE_LOG_AT(kSourceSite, FormatToString("%s is not supported anymore. Use min-, maxDistance and rolloffMode instead.", property), kLogModeError, 0);
  }
  // The retired accessors leave the wrapper parameter unnamed and never resolve it, so they log
  // even for a destroyed source instead of raising. Getters return 0 and setters drop the value.
  float GetMinVolume(MonoObject*) { LogGone("minVolume"); return 0.0f; }
  void SetMinVolume(MonoObject*, float) { LogGone("minVolume"); }
  float GetMaxVolume(MonoObject*) { LogGone("maxVolume"); return 0.0f; }
  void SetMaxVolume(MonoObject*, float) { LogGone("maxVolume"); }
  float GetRolloffFactor(MonoObject*) { LogGone("rolloffFactor"); return 0.0f; }
  void SetRolloffFactor(MonoObject*, float) { LogGone("rolloffFactor"); }
}

// These strings are what the script declarations bind to, so renaming a C++ function is harmless
// but changing a string breaks the binding.
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_volume", &GetVolume);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_volume", &SetVolume);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_pitch", &GetPitch);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_pitch", &SetPitch);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_time", &GetTime);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_time", &SetTime);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_timeSamples", &GetTimeSamples);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_timeSamples", &SetTimeSamples);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_clip", &GetClip);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_clip", &SetClip);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::Play", &Play);
// Stop and Pause are registered with the INTERNAL_CALL_ prefix while Play is not. The prefix is
// part of the name and cannot be dropped on one side alone.
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::INTERNAL_CALL_Stop", &Stop);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::INTERNAL_CALL_Pause", &Pause);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_isPlaying", &GetIsPlaying);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::PlayOneShot", &PlayOneShot);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_loop", &GetLoop);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_loop", &SetLoop);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_ignoreListenerVolume", &GetIgnoreListenerVolume);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_ignoreListenerVolume", &SetIgnoreListenerVolume);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_playOnAwake", &GetPlayOnAwake);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_playOnAwake", &SetPlayOnAwake);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_velocityUpdateMode", &GetVelocityUpdateMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_velocityUpdateMode", &SetVelocityUpdateMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_panLevel", &GetPanLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_panLevel", &SetPanLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_bypassEffects", &GetBypassEffects);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_bypassEffects", &SetBypassEffects);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_dopplerLevel", &GetDopplerLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_dopplerLevel", &SetDopplerLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_spread", &GetSpread);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_spread", &SetSpread);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_priority", &GetPriority);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_priority", &SetPriority);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_mute", &GetMute);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_mute", &SetMute);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_minDistance", &GetMinDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_minDistance", &SetMinDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_maxDistance", &GetMaxDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_maxDistance", &SetMaxDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_pan", &GetPan);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_pan", &SetPan);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_rolloffMode", &GetRolloffMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_rolloffMode", &SetRolloffMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::GetOutputDataHelper", &GetOutputDataHelper);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::GetSpectrumDataHelper", &GetSpectrumDataHelper);
// The retired properties stay registered so that scripts using them still bind and get the logged
// error. They count towards the 51 calls in the AudioSource row of BindingModules.cpp.
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_minVolume", &GetMinVolume);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_minVolume", &SetMinVolume);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_maxVolume", &GetMaxVolume);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_maxVolume", &SetMaxVolume);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::get_rolloffFactor", &GetRolloffFactor);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioSource::set_rolloffFactor", &SetRolloffFactor);

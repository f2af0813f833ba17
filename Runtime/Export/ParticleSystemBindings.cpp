// Script access to ParticleSystem: properties, the play controls and the copy of live
// particles to and from script arrays of ParticleSystem.Particle.
#include <algorithm>
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
  // Forwards script property reads, writes and play controls to the native ParticleSystem behind a
  // managed wrapper. Each call starts by resolving the wrapper through Self, which raises a
  // managed exception on failure, so the code after it can use the reference without a null check.
  // Most properties go through the system's own methods, while several start values are read and
  // written straight in its m_Initial module. Particles are exchanged in bulk: SetParticles and
  // GetParticles hand the storage of the script array to the system, after limiting the count to
  // what that array can hold.
  ParticleSystem& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<ParticleSystem>(self); }

  float GetStartDelay(MonoObject* self) { return Self(self).GetStartDelay(); }
  void SetStartDelay(MonoObject* self, float v) { Self(self).SetStartDelay(v); }
  bool GetIsPlaying(MonoObject* self) { return Self(self).IsPlaying(); }
  bool GetLoop(MonoObject* self) { return Self(self).GetLoop(); }
  void SetLoop(MonoObject* self, bool v) { Self(self).SetLoop(v); }
  bool GetPlayOnAwake(MonoObject* self) { return Self(self).GetPlayOnAwake(); }
  void SetPlayOnAwake(MonoObject* self, bool v) { Self(self).SetPlayOnAwake(v); }
  float GetTime(MonoObject* self) { return Self(self).GetTime(); }
  void SetTime(MonoObject* self, float v) { Self(self).SetTime(v); }
  // The script's duration is the system's length in seconds. It is read-only here, like isPlaying
  // and particleCount: no setter is registered for them.
  float GetDuration(MonoObject* self) { return Self(self).GetLengthInSec(); }
  float GetPlaybackSpeed(MonoObject* self) { return Self(self).GetPlaybackSpeed(); }
  void SetPlaybackSpeed(MonoObject* self, float v) { Self(self).SetPlaybackSpeed(v); }
  int GetParticleCount(MonoObject* self) { return Self(self).GetParticleCount(); }
  bool GetEnableEmission(MonoObject* self) { return Self(self).GetEnableEmission(); }
  void SetEnableEmission(MonoObject* self, bool v) { Self(self).SetEnableEmission(v); }
  float GetEmissionRate(MonoObject* self) { return Self(self).GetEmissionRate(); }
  void SetEmissionRate(MonoObject* self, float v) { Self(self).SetEmissionRate(v); }
  // Start speed, size, rotation and lifetime share one pattern: the getter reads the scalar member
  // of the value in m_Initial, and the setter goes through SetScalar instead of assigning that
  // member. Keep writes on SetScalar, so that whatever it does beyond storing the number is not
  // bypassed.
  float GetStartSpeed(MonoObject* self) { return Self(self).m_Initial.startSpeed.scalar; }
  void SetStartSpeed(MonoObject* self, float v) { Self(self).m_Initial.startSpeed.SetScalar(v); }
  float GetStartSize(MonoObject* self) { return Self(self).m_Initial.startSize.scalar; }
  void SetStartSize(MonoObject* self, float v) { Self(self).m_Initial.startSize.SetScalar(v); }
  // Colours cross by pointer, and unlike the scalar start values this one goes through the
  // system's own accessor pair, not through m_Initial.
  void GetStartColor(MonoObject* self, ColorRGBAf* out) { *out = Self(self).GetStartColor(); }
  void SetStartColor(MonoObject* self, const ColorRGBAf* v) { Self(self).SetStartColor(*v); }
  float GetStartRotation(MonoObject* self) { return Self(self).m_Initial.startRotation.scalar; }
  void SetStartRotation(MonoObject* self, float v) { Self(self).m_Initial.startRotation.SetScalar(v); }
  float GetStartLifetime(MonoObject* self) { return Self(self).m_Initial.startLifetime.scalar; }
  void SetStartLifetime(MonoObject* self, float v) { Self(self).m_Initial.startLifetime.SetScalar(v); }
  // The gravity modifier is a plain float in m_Initial, so it is assigned directly, with no
  // SetScalar step and no range check.
  float GetGravityModifier(MonoObject* self) { return Self(self).m_Initial.gravityModifier; }
  void SetGravityModifier(MonoObject* self, float v) { Self(self).m_Initial.gravityModifier = v; }

  // Hands the first size particles of the script array to the system. A size that is negative or
  // larger than the array means the whole array: with 10 elements, 4 passes 4, while -1 and 50
  // both pass 10. A null array counts as length 0, so any size ends up as 0.
  void SetParticles(MonoObject* self, MonoArray* particles, int size)
  {
    const int length = GetMonoArrayLengthOrZero(particles);
    // The clamp has to come before the cast to size_t below, where a negative size would turn into
    // a huge count.
    if (size < 0 || size > length)
      size = length;
    ParticleSystem& system = Self(self);
    // The elements are used in place as ParticleSystemParticle, so that struct must keep the same
    // layout as the managed ParticleSystem.Particle. A null array has no elements to address and
    // gives a null pointer, paired with a count of 0.
    const ParticleSystemParticle* in = particles != nullptr ? GetMonoArrayElements<ParticleSystemParticle>(particles) : nullptr;
    system.SetParticles(in, size_t(size));
  }
  // Copies live particles into the caller's array and returns how many were asked for, which
  // scripts need because the array is not resized. With 100 slots and 30 live particles the result
  // is 30; with 20 slots it is 20 and the other particles are left out.
  int GetParticles(MonoObject* self, MonoArray* particles)
  {
    const int length = GetMonoArrayLengthOrZero(particles);
    ParticleSystem& system = Self(self);
    const int n = std::min(length, system.GetParticleCount());
    // A null array has length 0, so this test also keeps GetMonoArrayElements from being called on
    // null.
    if (n > 0)
      system.GetParticles(GetMonoArrayElements<ParticleSystemParticle>(particles), size_t(n));
    return n;
  }
  void Simulate(MonoObject* self, float t) { Self(self).Simulate(t); }
  // The argument to Play is fixed to true: the managed side has no say in it through this call.
  void Play(MonoObject* self) { Self(self).Play(true); }
  void Stop(MonoObject* self) { Self(self).Stop(); }
  void Pause(MonoObject* self) { Self(self).Pause(); }
  void Clear(MonoObject* self) { Self(self).Clear(); }
  bool IsAlive(MonoObject* self) { return Self(self).IsAlive(); }
  void Emit(MonoObject* self, int count) { Self(self).Emit(count); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_startDelay", &GetStartDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::set_startDelay", &SetStartDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_isPlaying", &GetIsPlaying);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_loop", &GetLoop);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::set_loop", &SetLoop);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_playOnAwake", &GetPlayOnAwake);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::set_playOnAwake", &SetPlayOnAwake);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_time", &GetTime);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::set_time", &SetTime);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_duration", &GetDuration);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_playbackSpeed", &GetPlaybackSpeed);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::set_playbackSpeed", &SetPlaybackSpeed);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_particleCount", &GetParticleCount);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_enableEmission", &GetEnableEmission);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::set_enableEmission", &SetEnableEmission);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_emissionRate", &GetEmissionRate);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::set_emissionRate", &SetEmissionRate);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_startSpeed", &GetStartSpeed);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::set_startSpeed", &SetStartSpeed);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_startSize", &GetStartSize);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::set_startSize", &SetStartSize);
// The two colour accessors are registered under INTERNAL_ names because they pass the colour by
// pointer; the float and bool properties use the plain get_ and set_ names.
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::INTERNAL_get_startColor", &GetStartColor);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::INTERNAL_set_startColor", &SetStartColor);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_startRotation", &GetStartRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::set_startRotation", &SetStartRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_startLifetime", &GetStartLifetime);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::set_startLifetime", &SetStartLifetime);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::get_gravityModifier", &GetGravityModifier);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::set_gravityModifier", &SetGravityModifier);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::SetParticles", &SetParticles);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::GetParticles", &GetParticles);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::Internal_Simulate", &Simulate);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::Internal_Play", &Play);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::Internal_Stop", &Stop);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::Internal_Pause", &Pause);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::Internal_Clear", &Clear);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::Internal_IsAlive", &IsAlive);
// Mono looks an internal call up by this string and calls the pointer with the managed method's
// signature, so the class, the method name and the parameter types must all match the script
// declaration.
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystem::INTERNAL_CALL_Emit", &Emit);

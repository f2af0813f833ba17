// Script access to AudioEchoFilter: each setter stores the value and pushes the filter's
// parameters to its DSP when there is one; no range check here.
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include <cmath>
#include <cstdint>

namespace
{
  AudioEchoFilter& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<AudioEchoFilter>(self); }

  // Whole milliseconds in 32 bits: a negative or NaN delay is 0, a huge one saturates
  // (the plain conversion is undefined outside the range).
  UInt32 WholeMilliseconds(float value)
  {
    if (!(value > 0.0f))
      return 0;
    if (value >= 4294967295.0f)
      return UINT32_MAX;
    return UInt32(value);
  }
  float GetDelay(MonoObject* self) { return float(Self(self).m_Delay); }
  void SetDelay(MonoObject* self, float value)
  {
    AudioEchoFilter& filter = Self(self);
    filter.m_Delay = WholeMilliseconds(value);
    filter.Update();
  }
  float GetDecayRatio(MonoObject* self) { return Self(self).m_DecayRatio; }
  void SetDecayRatio(MonoObject* self, float value)
  {
    AudioEchoFilter& filter = Self(self);
    filter.m_DecayRatio = value;
    filter.Update();
  }
  float GetDryMix(MonoObject* self) { return Self(self).m_DryMix; }
  void SetDryMix(MonoObject* self, float value)
  {
    AudioEchoFilter& filter = Self(self);
    filter.m_DryMix = value;
    filter.Update();
  }
  float GetWetMix(MonoObject* self) { return Self(self).m_WetMix; }
  void SetWetMix(MonoObject* self, float value)
  {
    AudioEchoFilter& filter = Self(self);
    filter.m_WetMix = value;
    filter.Update();
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AudioEchoFilter::get_delay", &GetDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioEchoFilter::set_delay", &SetDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioEchoFilter::get_decayRatio", &GetDecayRatio);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioEchoFilter::set_decayRatio", &SetDecayRatio);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioEchoFilter::get_dryMix", &GetDryMix);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioEchoFilter::set_dryMix", &SetDryMix);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioEchoFilter::get_wetMix", &GetWetMix);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioEchoFilter::set_wetMix", &SetWetMix);

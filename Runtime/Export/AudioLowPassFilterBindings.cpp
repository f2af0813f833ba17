// Script access to AudioLowPassFilter: each setter stores the value and pushes the filter's
// parameters to its DSP when there is one; no range check here.
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  AudioLowPassFilter& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<AudioLowPassFilter>(self); }
  float GetCutoffFrequency(MonoObject* self) { return Self(self).m_CutoffFrequency; }
  void SetCutoffFrequency(MonoObject* self, float value)
  {
    AudioLowPassFilter& filter = Self(self);
    filter.m_CutoffFrequency = value;
    filter.Update();
  }
  float GetLowpassResonaceQ(MonoObject* self) { return Self(self).m_LowpassResonanceQ; }
  void SetLowpassResonaceQ(MonoObject* self, float value)
  {
    AudioLowPassFilter& filter = Self(self);
    filter.m_LowpassResonanceQ = value;
    filter.Update();
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AudioLowPassFilter::get_cutoffFrequency", &GetCutoffFrequency);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioLowPassFilter::set_cutoffFrequency", &SetCutoffFrequency);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioLowPassFilter::get_lowpassResonaceQ", &GetLowpassResonaceQ);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioLowPassFilter::set_lowpassResonaceQ", &SetLowpassResonaceQ);

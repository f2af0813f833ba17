// Script access to AudioHighPassFilter: each setter stores the value and pushes the filter's
// parameters to its DSP when there is one; no range check here.
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  AudioHighPassFilter& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<AudioHighPassFilter>(self); }
  float GetCutoffFrequency(MonoObject* self) { return Self(self).m_CutoffFrequency; }
  void SetCutoffFrequency(MonoObject* self, float value)
  {
    AudioHighPassFilter& filter = Self(self);
    filter.m_CutoffFrequency = value;
    filter.Update();
  }
  float GetHighpassResonaceQ(MonoObject* self) { return Self(self).m_HighpassResonanceQ; }
  void SetHighpassResonaceQ(MonoObject* self, float value)
  {
    AudioHighPassFilter& filter = Self(self);
    filter.m_HighpassResonanceQ = value;
    filter.Update();
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AudioHighPassFilter::get_cutoffFrequency", &GetCutoffFrequency);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioHighPassFilter::set_cutoffFrequency", &SetCutoffFrequency);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioHighPassFilter::get_highpassResonaceQ", &GetHighpassResonaceQ);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioHighPassFilter::set_highpassResonaceQ", &SetHighpassResonaceQ);

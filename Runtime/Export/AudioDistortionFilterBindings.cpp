// Script access to AudioDistortionFilter: each setter stores the value and pushes the filter's
// parameters to its DSP when there is one; no range check here.
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  AudioDistortionFilter& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<AudioDistortionFilter>(self); }
  float GetDistortionLevel(MonoObject* self) { return Self(self).m_DistortionLevel; }
  void SetDistortionLevel(MonoObject* self, float value)
  {
    AudioDistortionFilter& filter = Self(self);
    filter.m_DistortionLevel = value;
    filter.Update();
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AudioDistortionFilter::get_distortionLevel", &GetDistortionLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioDistortionFilter::set_distortionLevel", &SetDistortionLevel);

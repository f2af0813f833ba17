// Script access to AudioChorusFilter: each setter stores the value and pushes the filter's
// parameters to its DSP when there is one; no range check here.
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Backs the managed chorus properties with plain reads and writes of the native component's
  // fields. Every accessor first turns the managed wrapper into the native filter through Self,
  // which dereferences the resolved pointer at once and so relies on the resolver raising instead
  // of returning null. A getter returns the field as last stored and does not ask the DSP. A
  // setter writes a single field and then calls Update, and the registrations at the end tie each
  // function to the name scripts reach it by.
  AudioChorusFilter& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<AudioChorusFilter>(self); }
  float GetDryMix(MonoObject* self) { return Self(self).m_DryMix; }
  void SetDryMix(MonoObject* self, float value)
  {
    // Resolved once, so the store and the Update act on the same component; a failed lookup raises
    // before anything is written.
    AudioChorusFilter& filter = Self(self);
    filter.m_DryMix = value;
    // Has to follow the store: Update is given no value and works from the filter's own fields, so
    // calling it first would push the previous mix.
    filter.Update();
  }
  float GetWetMix1(MonoObject* self) { return Self(self).m_WetMix1; }
  // The three wet mixes are separate fields: setting one leaves the other two as they were.
  void SetWetMix1(MonoObject* self, float value)
  {
    AudioChorusFilter& filter = Self(self);
    filter.m_WetMix1 = value;
    filter.Update();
  }
  float GetWetMix2(MonoObject* self) { return Self(self).m_WetMix2; }
  void SetWetMix2(MonoObject* self, float value)
  {
    AudioChorusFilter& filter = Self(self);
    filter.m_WetMix2 = value;
    filter.Update();
  }
  float GetWetMix3(MonoObject* self) { return Self(self).m_WetMix3; }
  void SetWetMix3(MonoObject* self, float value)
  {
    AudioChorusFilter& filter = Self(self);
    filter.m_WetMix3 = value;
    filter.Update();
  }
  float GetDelay(MonoObject* self) { return Self(self).m_Delay; }
  void SetDelay(MonoObject* self, float value)
  {
    AudioChorusFilter& filter = Self(self);
    filter.m_Delay = value;
    filter.Update();
  }
  float GetRate(MonoObject* self) { return Self(self).m_Rate; }
  void SetRate(MonoObject* self, float value)
  {
    AudioChorusFilter& filter = Self(self);
    filter.m_Rate = value;
    filter.Update();
  }
  float GetDepth(MonoObject* self) { return Self(self).m_Depth; }
  void SetDepth(MonoObject* self, float value)
  {
    AudioChorusFilter& filter = Self(self);
    filter.m_Depth = value;
    filter.Update();
  }
  // The field is spelled m_FeedBack, unlike the property and the function names.
  float GetFeedback(MonoObject* self) { return Self(self).m_FeedBack; }
  void SetFeedback(MonoObject* self, float value)
  {
    AudioChorusFilter& filter = Self(self);
    filter.m_FeedBack = value;
    filter.Update();
  }
}

// Binding is by text: the string has to match the managed class and method, with property
// accessors under their get_ and set_ names, and the compiler cannot notice a mismatch.
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::get_dryMix", &GetDryMix);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::set_dryMix", &SetDryMix);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::get_wetMix1", &GetWetMix1);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::set_wetMix1", &SetWetMix1);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::get_wetMix2", &GetWetMix2);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::set_wetMix2", &SetWetMix2);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::get_wetMix3", &GetWetMix3);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::set_wetMix3", &SetWetMix3);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::get_delay", &GetDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::set_delay", &SetDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::get_rate", &GetRate);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::set_rate", &SetRate);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::get_depth", &GetDepth);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::set_depth", &SetDepth);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::get_feedback", &GetFeedback);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioChorusFilter::set_feedback", &SetFeedback);

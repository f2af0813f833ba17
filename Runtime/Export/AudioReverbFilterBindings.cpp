// Script access to AudioReverbFilter: each setter stores the value and pushes the filter's
// parameters to its DSP when there is one; no range check here.
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Exposes the native reverb filter's preset and its individual levels, times and frequencies as
  // managed properties. Each call resolves the wrapper through Self, which dereferences the result
  // directly and so depends on the resolver raising when there is no native filter. Getters return
  // what the component stores, without consulting the DSP. The float setters share one pattern,
  // storing a field and then calling Update, while the preset is handed to the filter's own
  // method. No state is kept here between calls: everything lives in the component.
  AudioReverbFilter& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<AudioReverbFilter>(self); }
  int GetReverbPreset(MonoObject* self) { return Self(self).m_ReverbPreset; }
  // The one setter here that neither writes its field nor calls Update itself. The filter's own
  // SetReverbPreset does the work, so replacing this with a plain store to m_ReverbPreset would
  // skip whatever that method does besides storing.
  void SetReverbPreset(MonoObject* self, int preset) { Self(self).SetReverbPreset(preset); }
  float GetDryLevel(MonoObject* self) { return Self(self).m_DryLevel; }
  void SetDryLevel(MonoObject* self, float value)
  {
    // Binding a reference first means one lookup serves both the store and the Update, and a
    // wrapper that cannot be resolved raises before any field changes.
    AudioReverbFilter& filter = Self(self);
    filter.m_DryLevel = value;
    // Must stay after the store, because Update receives no value and picks up the fields as they
    // are at that moment.
    filter.Update();
  }
  float GetRoom(MonoObject* self) { return Self(self).m_Room; }
  // Each setter updates on its own; there is no way here to batch changes. A script that sets
  // room, roomHF and decayTime causes three Updates, and the first two run with a mix of new and
  // old values.
  void SetRoom(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_Room = value;
    filter.Update();
  }
  float GetRoomHF(MonoObject* self) { return Self(self).m_RoomHF; }
  void SetRoomHF(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_RoomHF = value;
    filter.Update();
  }
  // Returns the last value stored, even one outside the range the DSP accepts, since the setter
  // does not clamp it.
  float GetRoomRolloff(MonoObject* self) { return Self(self).m_RoomRolloff; }
  void SetRoomRolloff(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_RoomRolloff = value;
    filter.Update();
  }
  float GetDecayTime(MonoObject* self) { return Self(self).m_DecayTime; }
  void SetDecayTime(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_DecayTime = value;
    filter.Update();
  }
  float GetDecayHFRatio(MonoObject* self) { return Self(self).m_DecayHFRatio; }
  // Stored independently of m_DecayTime: changing the decay time does not rescale this ratio, nor
  // the other way round.
  void SetDecayHFRatio(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_DecayHFRatio = value;
    filter.Update();
  }
  float GetReflectionsLevel(MonoObject* self) { return Self(self).m_ReflectionsLevel; }
  // Level and delay of the reflections are separate fields with separate setters, so a script
  // changing both goes through Update twice.
  void SetReflectionsLevel(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_ReflectionsLevel = value;
    filter.Update();
  }
  float GetReflectionsDelay(MonoObject* self) { return Self(self).m_ReflectionsDelay; }
  void SetReflectionsDelay(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_ReflectionsDelay = value;
    filter.Update();
  }
  float GetReverbLevel(MonoObject* self) { return Self(self).m_ReverbLevel; }
  // Not to be confused with the reflections level above: it has its own field, and neither setter
  // touches the other's.
  void SetReverbLevel(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_ReverbLevel = value;
    filter.Update();
  }
  float GetReverbDelay(MonoObject* self) { return Self(self).m_ReverbDelay; }
  void SetReverbDelay(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_ReverbDelay = value;
    filter.Update();
  }
  float GetDiffusion(MonoObject* self) { return Self(self).m_Diffusion; }
  // Like the other float setters it passes NaN and infinities through to the field, as nothing
  // here tests the value.
  void SetDiffusion(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_Diffusion = value;
    filter.Update();
  }
  float GetDensity(MonoObject* self) { return Self(self).m_Density; }
  void SetDensity(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_Density = value;
    filter.Update();
  }
  // The spelling differs in three places: Hf in the function, HF in the field and hf in the
  // managed property. Only the registered string matters to scripts.
  float GetHfReference(MonoObject* self) { return Self(self).m_HFReference; }
  void SetHfReference(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_HFReference = value;
    filter.Update();
  }
  // The low-frequency pair, m_RoomLF and m_LFReference, follows the same store-then-Update pattern
  // as its high-frequency counterparts.
  float GetRoomLF(MonoObject* self) { return Self(self).m_RoomLF; }
  void SetRoomLF(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_RoomLF = value;
    filter.Update();
  }
  float GetLFReference(MonoObject* self) { return Self(self).m_LFReference; }
  void SetLFReference(MonoObject* self, float value)
  {
    AudioReverbFilter& filter = Self(self);
    filter.m_LFReference = value;
    filter.Update();
  }
}

// The preset crosses to managed code as an int, unlike the float properties below, so the managed
// declaration needs a type of matching size.
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_reverbPreset", &GetReverbPreset);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_reverbPreset", &SetReverbPreset);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_dryLevel", &GetDryLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_dryLevel", &SetDryLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_room", &GetRoom);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_room", &SetRoom);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_roomHF", &GetRoomHF);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_roomHF", &SetRoomHF);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_roomRolloff", &GetRoomRolloff);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_roomRolloff", &SetRoomRolloff);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_decayTime", &GetDecayTime);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_decayTime", &SetDecayTime);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_decayHFRatio", &GetDecayHFRatio);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_decayHFRatio", &SetDecayHFRatio);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_reflectionsLevel", &GetReflectionsLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_reflectionsLevel", &SetReflectionsLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_reflectionsDelay", &GetReflectionsDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_reflectionsDelay", &SetReflectionsDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_reverbLevel", &GetReverbLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_reverbLevel", &SetReverbLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_reverbDelay", &GetReverbDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_reverbDelay", &SetReverbDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_diffusion", &GetDiffusion);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_diffusion", &SetDiffusion);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_density", &GetDensity);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_density", &SetDensity);
// Getter and setter are registered separately, so renaming a property means changing both strings
// together.
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_hfReference", &GetHfReference);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_hfReference", &SetHfReference);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_roomLF", &GetRoomLF);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_roomLF", &SetRoomLF);
// The casing is lFReference, unlike hfReference above. The string has to equal the managed
// accessor's name exactly, so tidying it here alone would break the binding.
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::get_lFReference", &GetLFReference);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbFilter::set_lFReference", &SetLFReference);

// Script access to AudioReverbZone: each reverb setter stores the value, clamps the
// zone's properties to their ranges and applies them to the kit's reverb.
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // The resolver's result is dereferenced without a null test, so this relies on
  // ResolveScriptObjectOrRaise raising instead of returning null. Every call in this group
  // resolves its zone here first. The unnamed namespace keeps this Self and the accessor names
  // local, so AudioSource can have its own GetMinDistance without a link clash.
  AudioReverbZone& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<AudioReverbZone>(self); }

  float GetMinDistance(MonoObject* self) { return Self(self).m_MinDistance; }
  // Both distances and the preset go through the zone's own setters, so no clamp or update is
  // called here, unlike the setters from SetRoom down.
  void SetMinDistance(MonoObject* self, float value) { Self(self).SetMinDistance(value); }
  float GetMaxDistance(MonoObject* self) { return Self(self).m_MaxDistance; }
  void SetMaxDistance(MonoObject* self, float value) { Self(self).SetMaxDistance(value); }
  int GetReverbPreset(MonoObject* self) { return Self(self).m_ReverbPreset; }
  // The preset crosses as a plain int in both directions, and no range test is made here before
  // the zone gets it.
  void SetReverbPreset(MonoObject* self, int value) { Self(self).SetReverbPreset(value); }
  // Reads the stored field, which ClampProperties may have changed, so a script can read back a
  // different room value from the one it set.
  int GetRoom(MonoObject* self) { return Self(self).m_Room; }
  // Pattern for the reverb setters below: resolve the zone once, write one field, clamp, then
  // update. A new property needs all of these steps in the same order.
  void SetRoom(MonoObject* self, int value)
  {
    // Bound as a reference so that the write, the clamp and the update act on the same native
    // zone. A copy would lose the change.
    AudioReverbZone& zone = Self(self);
    zone.m_Room = value;
    // Takes no argument because it works on the fields themselves, so it has to run after the
    // store. Called earlier, it would leave the new value unclamped.
    zone.ClampProperties();
    // Comes last so that the reverb receives clamped values. Without it the field would change but
    // this call would not apply it to the reverb.
    zone.UpdateReverb();
  }
  int GetRoomHF(MonoObject* self) { return Self(self).m_RoomHF; }
  // Room, RoomHF and RoomLF are separate int fields. Writing this one leaves the other two as they
  // are, apart from what the clamp does.
  void SetRoomHF(MonoObject* self, int value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_RoomHF = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
  int GetRoomLF(MonoObject* self) { return Self(self).m_RoomLF; }
  void SetRoomLF(MonoObject* self, int value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_RoomLF = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
  float GetDecayTime(MonoObject* self) { return Self(self).m_DecayTime; }
  // The decay time is a float and is handed to the zone without rounding, while the room,
  // reflections and reverb levels are ints.
  void SetDecayTime(MonoObject* self, float value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_DecayTime = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
  float GetDecayHFRatio(MonoObject* self) { return Self(self).m_DecayHFRatio; }
  void SetDecayHFRatio(MonoObject* self, float value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_DecayHFRatio = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
  int GetReflections(MonoObject* self) { return Self(self).m_Reflections; }
  // Sets the int m_Reflections. The matching delay is a separate float with its own setter, so
  // changing both from a script clamps and updates twice.
  void SetReflections(MonoObject* self, int value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_Reflections = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
  float GetReflectionsDelay(MonoObject* self) { return Self(self).m_ReflectionsDelay; }
  void SetReflectionsDelay(MonoObject* self, float value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_ReflectionsDelay = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
  int GetReverb(MonoObject* self) { return Self(self).m_Reverb; }
  // m_Reverb is one int property among the others. The reverb as a whole is what UpdateReverb
  // applies.
  void SetReverb(MonoObject* self, int value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_Reverb = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
  float GetReverbDelay(MonoObject* self) { return Self(self).m_ReverbDelay; }
  void SetReverbDelay(MonoObject* self, float value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_ReverbDelay = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
  float GetHFReference(MonoObject* self) { return Self(self).m_HFReference; }
  // The high and low references are independent fields. No ordering between the two is enforced in
  // these setters.
  void SetHFReference(MonoObject* self, float value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_HFReference = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
  float GetLFReference(MonoObject* self) { return Self(self).m_LFReference; }
  void SetLFReference(MonoObject* self, float value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_LFReference = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
  float GetRoomRolloffFactor(MonoObject* self) { return Self(self).m_RoomRolloffFactor; }
  // A single factor still goes through the full clamp and update, so setting several properties in
  // a row repeats that work for each one.
  void SetRoomRolloffFactor(MonoObject* self, float value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_RoomRolloffFactor = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
  float GetDiffusion(MonoObject* self) { return Self(self).m_Diffusion; }
  void SetDiffusion(MonoObject* self, float value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_Diffusion = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
  float GetDensity(MonoObject* self) { return Self(self).m_Density; }
  void SetDensity(MonoObject* self, float value)
  {
    AudioReverbZone& zone = Self(self);
    zone.m_Density = value;
    zone.ClampProperties();
    zone.UpdateReverb();
  }
}

// The string is the full script name, namespace, class and method, that the managed declaration is
// bound by. It must match that declaration exactly, and the parameter types of the function must
// stay in step with it.
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_minDistance", &GetMinDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_minDistance", &SetMinDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_maxDistance", &GetMaxDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_maxDistance", &SetMaxDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_reverbPreset", &GetReverbPreset);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_reverbPreset", &SetReverbPreset);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_room", &GetRoom);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_room", &SetRoom);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_roomHF", &GetRoomHF);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_roomHF", &SetRoomHF);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_roomLF", &GetRoomLF);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_roomLF", &SetRoomLF);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_decayTime", &GetDecayTime);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_decayTime", &SetDecayTime);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_decayHFRatio", &GetDecayHFRatio);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_decayHFRatio", &SetDecayHFRatio);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_reflections", &GetReflections);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_reflections", &SetReflections);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_reflectionsDelay", &GetReflectionsDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_reflectionsDelay", &SetReflectionsDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_reverb", &GetReverb);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_reverb", &SetReverb);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_reverbDelay", &GetReverbDelay);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_reverbDelay", &SetReverbDelay);
// HFReference and LFReference keep their capitals after get_ and set_, while the other names start
// in lower case. The case is part of the name.
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_HFReference", &GetHFReference);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_HFReference", &SetHFReference);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_LFReference", &GetLFReference);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_LFReference", &SetLFReference);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_roomRolloffFactor", &GetRoomRolloffFactor);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_roomRolloffFactor", &SetRoomRolloffFactor);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_diffusion", &GetDiffusion);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_diffusion", &SetDiffusion);
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::get_density", &GetDensity);
// Closes 17 get and set pairs, 34 calls, the same number that the AudioReverbZone row in
// BindingModules.cpp holds.
REGISTER_INTERNAL_CALL("ZentuEngine.AudioReverbZone::set_density", &SetDensity);

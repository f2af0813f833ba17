// Script access to wind zones (ZentuEngine.WindZone): the stored fields, unchecked;
// the next wind query sees a change at once.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Terrain/Wind.h"

namespace
{
  // Finds the native zone or raises. The accessors below dereference the result directly and so
  // rely on never getting null.
  WindZone& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<WindZone>(self); }

  // The mode crosses as a bare integer, so a number outside the managed enum is stored and read
  // back like any other.
  int GetMode(MonoObject* self) { return Self(self).m_Mode; }
  void SetMode(MonoObject* self, int v) { Self(self).m_Mode = v; }
  float GetRadius(MonoObject* self) { return Self(self).m_Radius; }
  // Writes the member directly and calls nothing else, so a negative radius is kept too. A limit
  // or a change notice would have to be added in each setter.
  void SetRadius(MonoObject* self, float v) { Self(self).m_Radius = v; }
  float GetWindMain(MonoObject* self) { return Self(self).m_WindMain; }
  void SetWindMain(MonoObject* self, float v) { Self(self).m_WindMain = v; }
  float GetWindTurbulence(MonoObject* self) { return Self(self).m_WindTurbulence; }
  void SetWindTurbulence(MonoObject* self, float v) { Self(self).m_WindTurbulence = v; }
  float GetPulseMagnitude(MonoObject* self) { return Self(self).m_WindPulseMagnitude; }
  // The pulse handlers drop "Wind" from their names; the registrations below tie them to
  // windPulseMagnitude and windPulseFrequency.
  void SetPulseMagnitude(MonoObject* self, float v) { Self(self).m_WindPulseMagnitude = v; }
  float GetPulseFrequency(MonoObject* self) { return Self(self).m_WindPulseFrequency; }
  void SetPulseFrequency(MonoObject* self, float v) { Self(self).m_WindPulseFrequency = v; }
}

// Each property needs both its get_ and its set_ entry, spelled as in the managed class.
REGISTER_INTERNAL_CALL("ZentuEngine.WindZone::get_mode", &GetMode);
REGISTER_INTERNAL_CALL("ZentuEngine.WindZone::set_mode", &SetMode);
REGISTER_INTERNAL_CALL("ZentuEngine.WindZone::get_radius", &GetRadius);
REGISTER_INTERNAL_CALL("ZentuEngine.WindZone::set_radius", &SetRadius);
REGISTER_INTERNAL_CALL("ZentuEngine.WindZone::get_windMain", &GetWindMain);
REGISTER_INTERNAL_CALL("ZentuEngine.WindZone::set_windMain", &SetWindMain);
REGISTER_INTERNAL_CALL("ZentuEngine.WindZone::get_windTurbulence", &GetWindTurbulence);
REGISTER_INTERNAL_CALL("ZentuEngine.WindZone::set_windTurbulence", &SetWindTurbulence);
REGISTER_INTERNAL_CALL("ZentuEngine.WindZone::get_windPulseMagnitude", &GetPulseMagnitude);
REGISTER_INTERNAL_CALL("ZentuEngine.WindZone::set_windPulseMagnitude", &SetPulseMagnitude);
REGISTER_INTERNAL_CALL("ZentuEngine.WindZone::get_windPulseFrequency", &GetPulseFrequency);
REGISTER_INTERNAL_CALL("ZentuEngine.WindZone::set_windPulseFrequency", &SetPulseFrequency);

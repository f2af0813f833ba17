// Script access to spring joints (ZentuEngine.SpringJoint).
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Passes four float settings of a spring joint between script and native code. Each getter and
  // setter resolves the joint anew through Self, so a call on a missing joint raises before any
  // value is read or stored.
  SpringJoint& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<SpringJoint>(self); }

  float GetSpring(MonoObject* self) { return Self(self).GetSpring(); }
  void SetSpring(MonoObject* self, float v) { Self(self).SetSpring(v); }
  float GetDamper(MonoObject* self) { return Self(self).GetDamper(); }
  void SetDamper(MonoObject* self, float v) { Self(self).SetDamper(v); }
  float GetMinDistance(MonoObject* self) { return Self(self).GetMinDistance(); }
  // Not compared with the maximum here, so a script moving the range from 1..2 to 5..6 may send
  // either end first.
  void SetMinDistance(MonoObject* self, float v) { Self(self).SetMinDistance(v); }
  float GetMaxDistance(MonoObject* self) { return Self(self).GetMaxDistance(); }
  void SetMaxDistance(MonoObject* self, float v) { Self(self).SetMaxDistance(v); }
}

// The string has to match the script method's full name, since it is what ties the two together.
REGISTER_INTERNAL_CALL("ZentuEngine.SpringJoint::get_spring", &GetSpring);
REGISTER_INTERNAL_CALL("ZentuEngine.SpringJoint::set_spring", &SetSpring);
REGISTER_INTERNAL_CALL("ZentuEngine.SpringJoint::get_damper", &GetDamper);
REGISTER_INTERNAL_CALL("ZentuEngine.SpringJoint::set_damper", &SetDamper);
REGISTER_INTERNAL_CALL("ZentuEngine.SpringJoint::get_minDistance", &GetMinDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.SpringJoint::set_minDistance", &SetMinDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.SpringJoint::get_maxDistance", &GetMaxDistance);
REGISTER_INTERNAL_CALL("ZentuEngine.SpringJoint::set_maxDistance", &SetMaxDistance);

// Script access to animation states (ZentuEngine.AnimationState): the wrapper's first
// field is the state's handle slot, which is the state's address; a destroyed state
// cleared it.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // Lets scripts read and steer a native animation state through a managed object that holds just
  // its address. Every binding goes through Self, which reads that address and raises the same
  // exception for a null object and for a cleared field. Nothing here creates or frees a state, so
  // its lifetime is decided elsewhere. Plain numbers and flags are forwarded unchanged, while the
  // clip, the mixing transforms and the name are converted between managed and native form.
  AnimationState& Self(MonoObject* self)
  {
    AnimationState* state = self != nullptr ? *static_cast<AnimationState**>(BoxedValueAddress(self)) : nullptr;
    if (state == nullptr)
      RaiseNullReferenceException();
    return *state;
  }

  // Self runs anew on each call because the state can be destroyed between two script calls; a
  // reference it returns should not be kept past the call.
  bool GetEnabled(MonoObject* self) { return Self(self).GetEnabled(); }
  void SetEnabled(MonoObject* self, bool b) { Self(self).SetEnabled(b); }
  float GetWeight(MonoObject* self) { return Self(self).GetWeight(); }
  // The weight is forwarded without clamping, so any limit on it has to come from AnimationState.
  void SetWeight(MonoObject* self, float w) { Self(self).SetWeight(w); }
  int GetWrapMode(MonoObject* self) { return Self(self).GetWrapMode(); }
  // The mode crosses as a plain int with no check or mapping, so the numbers scripts use must be
  // the ones AnimationState expects. The same holds for SetBlendMode.
  void SetWrapMode(MonoObject* self, int mode) { Self(self).SetWrapMode(mode); }
  float GetTime(MonoObject* self) { return Self(self).GetTime(); }
  void SetTime(MonoObject* self, float t) { Self(self).SetTime(t); }
  float GetNormalizedTime(MonoObject* self) { return Self(self).GetNormalizedTime(); }
  // Time and normalized time are separate calls on the state; any conversion between them is
  // AnimationState's work, and the same goes for speed and normalized speed.
  void SetNormalizedTime(MonoObject* self, float t) { Self(self).SetNormalizedTime(t); }
  float GetSpeed(MonoObject* self) { return Self(self).GetSpeed(); }
  void SetSpeed(MonoObject* self, float s) { Self(self).SetSpeed(s); }
  float GetNormalizedSpeed(MonoObject* self) { return Self(self).GetNormalizedSpeed(); }
  void SetNormalizedSpeed(MonoObject* self, float s) { Self(self).SetNormalizedSpeed(s); }
  float GetLength(MonoObject* self) { return Self(self).GetLength(); }
  int GetLayer(MonoObject* self) { return Self(self).GetLayer(); }
  void SetLayer(MonoObject* self, int layer) { Self(self).SetLayer(layer); }
  // The script receives the clip's managed object, made now if the clip has none yet, and can use
  // it with the AnimationClip bindings.
  MonoObject* GetClip(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetClip()); }
  void AddMixingTransform(MonoObject* self, MonoObject* mix, bool recursive)
  {
    // The transform is resolved before the state. If both are gone, the script therefore sees the
    // error for the transform, and the state is not touched.
    Transform* transform = ResolveScriptObjectOrRaise<Transform>(mix);
    Self(self).AddMixingTransform(*transform, recursive);
  }
  void RemoveMixingTransform(MonoObject* self, MonoObject* mix)
  {
    // Same order as in AddMixingTransform: a missing transform raises here, so the dereference
    // below has a valid pointer. Removal has no recursive flag and passes just the one transform.
    Transform* transform = ResolveScriptObjectOrRaise<Transform>(mix);
    Self(self).RemoveMixingTransform(*transform);
  }
  // A managed string is created on each call, so a script that reads the name every frame produces
  // garbage each time.
  MonoString* GetName(MonoObject* self) { return CreateMonoStringFromEngineString(Self(self).GetName()); }
  void SetName(MonoObject* self, MonoString* name)
  {
    // The state is fetched first, so a destroyed one raises before the name is converted to an
    // EngineString.
    AnimationState& state = Self(self);
    state.SetName(MonoStringToEngineString(name));
  }
  int GetBlendMode(MonoObject* self) { return Self(self).GetBlendMode(); }
  void SetBlendMode(MonoObject* self, int mode) { Self(self).SetBlendMode(mode); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::get_enabled", &GetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::set_enabled", &SetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::get_weight", &GetWeight);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::set_weight", &SetWeight);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::get_wrapMode", &GetWrapMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::set_wrapMode", &SetWrapMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::get_time", &GetTime);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::set_time", &SetTime);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::get_normalizedTime", &GetNormalizedTime);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::set_normalizedTime", &SetNormalizedTime);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::get_speed", &GetSpeed);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::set_speed", &SetSpeed);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::get_normalizedSpeed", &GetNormalizedSpeed);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::set_normalizedSpeed", &SetNormalizedSpeed);
// Length and clip have a getter only; the other properties registered here come in get and set
// pairs.
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::get_length", &GetLength);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::get_layer", &GetLayer);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::set_layer", &SetLayer);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::get_clip", &GetClip);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::AddMixingTransform", &AddMixingTransform);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::RemoveMixingTransform", &RemoveMixingTransform);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::get_name", &GetName);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::set_name", &SetName);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::get_blendMode", &GetBlendMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationState::set_blendMode", &SetBlendMode);

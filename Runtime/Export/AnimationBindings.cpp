// Script access to the Animation component (ZentuEngine.Animation), the component
// shortcuts `animation` and GameObject.SampleAnimation. Self is resolved before any
// string is converted: a raise runs no destructors.
#include <climits>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/GameObjectBindingSupport.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // Gives a reference, never null, since an object that can't be resolved raises. Because a raise
  // skips destructors, call it while no converted string or other owning local is alive.
  Animation& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Animation>(self); }

  // An AnimationState gets its wrapper through a handle slot it carries itself, instead of the
  // instance ID route used for clips and components. Asking again for the same state therefore
  // finds the wrapper made before. A null state becomes a null script reference.
  MonoObject* StateWrapper(AnimationState* state)
  {
    if (state == nullptr)
      return nullptr;
    return GetOrCreateHandleWrapper(state->GetScriptHandleSlot(), GetCommonScriptingClasses().animationState);
  }

  MonoObject* GetClip(MonoObject* self)
  {
    // The component names its clip by instance ID, with 0 for none. A clip already in memory is
    // found directly; otherwise it is loaded here, so reading this property can trigger a load.
    const int id = Self(self).GetClipInstanceID();
    if (id == 0)
      return nullptr;
    Object* clip = FindObjectByInstanceID(id);
    if (clip == nullptr)
      clip = LoadObjectByInstanceID(id);
    return GetOrCreateScriptWrapper(clip);
  }
  // Passes on only the ID from the wrapper and never resolves the clip, so setting the property
  // does not load it. AddClip and RemoveClip, by contrast, need the real object.
  void SetClip(MonoObject* self, MonoObject* clip) { Self(self).SetClip(GetWrapperInstanceID(clip)); }
  bool GetPlayAutomatically(MonoObject* self) { return Self(self).GetPlayAutomatically(); }
  void SetPlayAutomatically(MonoObject* self, bool b) { Self(self).SetPlayAutomatically(b); }
  int GetWrapMode(MonoObject* self) { return Self(self).GetWrapMode(); }
  void SetWrapMode(MonoObject* self, int mode) { Self(self).SetWrapMode(mode); }
  void Stop(MonoObject* self) { Self(self).Stop(); }
  void StopByName(MonoObject* self, MonoString* name)
  {
    // Resolving on a line of its own guarantees that it happens before the name is converted. In a
    // single expression the order would depend on the language version, and a raise could leak the
    // converted string. The other calls that take a name follow the same pattern.
    Animation& a = Self(self);
    a.StopByName(MonoStringToEngineString(name));
  }
  void RewindByName(MonoObject* self, MonoString* name)
  {
    Animation& a = Self(self);
    a.RewindByName(MonoStringToEngineString(name));
  }
  void Rewind(MonoObject* self) { Self(self).Rewind(); }
  void Sample(MonoObject* self) { Self(self).Sample(); }
  bool GetIsPlaying(MonoObject* self) { return Self(self).GetIsPlaying(); }
  bool IsPlaying(MonoObject* self, MonoString* name)
  {
    Animation& a = Self(self);
    return a.IsPlaying(MonoStringToEngineString(name));
  }
  bool Play(MonoObject* self, MonoString* name, int mode)
  {
    Animation& a = Self(self);
    return a.Play(MonoStringToEngineString(name), mode);
  }
  void CrossFade(MonoObject* self, MonoString* name, float fadeLength, int mode)
  {
    Animation& a = Self(self);
    a.CrossFade(MonoStringToEngineString(name), fadeLength, mode);
  }
  void Blend(MonoObject* self, MonoString* name, float targetWeight, float fadeLength)
  {
    Animation& a = Self(self);
    a.Blend(MonoStringToEngineString(name), targetWeight, fadeLength);
  }
  MonoObject* CrossFadeQueued(MonoObject* self, MonoString* name, float fadeLength, int queue, int mode)
  {
    Animation& a = Self(self);
    return StateWrapper(a.CrossFadeQueued(MonoStringToEngineString(name), fadeLength, queue, mode));
  }
  MonoObject* PlayQueued(MonoObject* self, MonoString* name, int queue, int mode)
  {
    Animation& a = Self(self);
    // Queued play is a queued cross-fade with a fade length of 0, so both share one path and both
    // return the wrapper of the state they get.
    return StateWrapper(a.CrossFadeQueued(MonoStringToEngineString(name), 0, queue, mode));
  }
  void AddClip(MonoObject* self, MonoObject* clipObject, MonoString* newName, int firstFrame, int lastFrame, bool addLoopFrame)
  {
    // Both objects can raise, so both are resolved before newName is converted. The clip comes
    // first, so when both are bad the error is about the clip.
    AnimationClip* clip = ResolveScriptObjectOrRaise<AnimationClip>(clipObject);
    Animation& a = Self(self);
    a.AddClip(*clip, MonoStringToEngineString(newName), firstFrame, lastFrame, addLoopFrame);
  }
  void RemoveClip(MonoObject* self, MonoObject* clipObject)
  {
    AnimationClip* clip = ResolveScriptObjectOrRaise<AnimationClip>(clipObject);
    Self(self).RemoveClip(*clip);
  }
  int GetClipCount(MonoObject* self) { return Self(self).GetClipCount(); }
  void RemoveClipByName(MonoObject* self, MonoString* name)
  {
    Animation& a = Self(self);
    a.RemoveClipByName(MonoStringToEngineString(name));
  }
  bool PlayDefaultAnimation(MonoObject* self, int mode) { return Self(self).PlayDefaultAnimation(mode); }
  void SyncLayer(MonoObject* self, int layer) { Self(self).SyncLayer(layer); }
  MonoObject* GetState(MonoObject* self, MonoString* name)
  {
    Animation& a = Self(self);
    return StateWrapper(a.GetState(MonoStringToEngineString(name)));
  }
  MonoObject* GetStateAtIndex(MonoObject* self, int index)
  {
    Animation& a = Self(self);
    // The states are built first so that the size checked below, and the list indexed after it,
    // are up to date. Without this an index could be tested against an old or empty list.
    a.BuildAnimationStates();
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // index. With 3 states, 0 to 2 pass and 3 raises.
    if (index < 0 || index >= int(a.GetStates().size()))
      RaiseZentuException("Animation State out of bounds!");
    // Reached only with a valid index, as the raise above does not return.
    return StateWrapper(a.GetStates()[size_t(index)]);
  }
  int GetStateCount(MonoObject* self) { return Self(self).GetStateCount(); }
  bool GetAnimatePhysics(MonoObject* self) { return Self(self).GetAnimatePhysics(); }
  void SetAnimatePhysics(MonoObject* self, bool b) { Self(self).SetAnimatePhysics(b); }
  // A yes/no view of the culling type: only kCullBasedOnRenderers reads as true, any other type as
  // false.
  bool GetAnimateOnlyIfVisible(MonoObject* self) { return Self(self).GetCullingType() == kCullBasedOnRenderers; }
  // Writing false always selects kCullAlwaysAnimate, so reading false and writing it back replaces
  // any other type that was set.
  void SetAnimateOnlyIfVisible(MonoObject* self, bool b) { Self(self).SetCullingType(b ? kCullBasedOnRenderers : kCullAlwaysAnimate); }
  int GetCullingType(MonoObject* self) { return Self(self).GetCullingType(); }
  void SetCullingType(MonoObject* self, int type) { Self(self).SetCullingType(type); }
  // The box crosses the script boundary by address: the caller supplies the storage and the result
  // is copied into it.
  void GetLocalBounds(MonoObject* self, AABB* out) { *out = Self(self).GetLocalBounds(); }
  void SetLocalBounds(MonoObject* self, const AABB* box) { Self(self).SetLocalBounds(*box); }

  // Two things can raise here: a component that can't be resolved, and one that belongs to no
  // GameObject. Callers can use the reference without a check.
  GameObject& AttachedGameObject(MonoObject* self)
  {
    GameObject* gameObject = ResolveScriptObjectOrRaise<Component>(self)->GetGameObjectPtr();
    if (gameObject == nullptr)
      RaiseZentuException("The component is not attached to any game object!");
    return *gameObject;
  }
  // Starts from any component and goes through its GameObject, so a script can reach the Animation
  // beside it. The version below starts from the GameObject itself.
  MonoObject* ComponentGetAnimation(MonoObject* self) { return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(Animation::kClassID)); }
  MonoObject* GameObjectGetAnimation(MonoObject* self) { return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(Animation::kClassID)); }
  void GameObjectSampleAnimation(MonoObject* self, MonoObject* clipObject, float time)
  {
    // Works on the GameObject and clip alone; no Animation component is looked up. Both are
    // resolved before sampling starts, so a bad clip raises before anything is posed.
    GameObject* go = GameObjectOrRaise(self);
    AnimationClip* clip = ResolveScriptObjectOrRaise<AnimationClip>(clipObject);
    // The clip's own wrap mode is used, not that of an Animation component on the object.
    SampleAnimation(*go, *clip, time, clip->GetWrapMode());
  }
}

// Each string must match the class and method name declared on the script side, since the runtime
// finds the function by it. The parameters must match too: the function is registered by address,
// so a changed parameter list has to be changed on both sides together.
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::get_clip", &GetClip);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::set_clip", &SetClip);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::get_playAutomatically", &GetPlayAutomatically);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::set_playAutomatically", &SetPlayAutomatically);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::get_wrapMode", &GetWrapMode);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::set_wrapMode", &SetWrapMode);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::INTERNAL_CALL_Stop", &Stop);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::Internal_StopByName", &StopByName);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::Internal_RewindByName", &RewindByName);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::INTERNAL_CALL_Rewind", &Rewind);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::INTERNAL_CALL_Sample", &Sample);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::get_isPlaying", &GetIsPlaying);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::IsPlaying", &IsPlaying);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::Play", &Play);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::CrossFade", &CrossFade);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::Blend", &Blend);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::CrossFadeQueued", &CrossFadeQueued);
// Has a function of its own because its parameter list lacks the fade length that CrossFadeQueued
// takes.
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::PlayQueued", &PlayQueued);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::AddClip", &AddClip);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::RemoveClip", &RemoveClip);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::GetClipCount", &GetClipCount);
// The variant that takes a name is registered under a separate method name, because RemoveClip is
// already bound to the one that takes a clip object.
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::RemoveClip2", &RemoveClipByName);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::PlayDefaultAnimation", &PlayDefaultAnimation);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::INTERNAL_CALL_SyncLayer", &SyncLayer);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::GetState", &GetState);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::GetStateAtIndex", &GetStateAtIndex);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::GetStateCount", &GetStateCount);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::get_animatePhysics", &GetAnimatePhysics);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::set_animatePhysics", &SetAnimatePhysics);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::get_animateOnlyIfVisible", &GetAnimateOnlyIfVisible);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::set_animateOnlyIfVisible", &SetAnimateOnlyIfVisible);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::get_cullingType", &GetCullingType);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::set_cullingType", &SetCullingType);
// Bound to the functions that take the box by address, so the script side must pass a reference
// and not a value.
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::INTERNAL_get_localBounds", &GetLocalBounds);
REGISTER_INTERNAL_CALL("ZentuEngine.Animation::INTERNAL_set_localBounds", &SetLocalBounds);
// The last three are registered on Component and GameObject, so self is not an Animation here and
// must not go through Self.
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_animation", &ComponentGetAnimation);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_animation", &GameObjectGetAnimation);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::SampleAnimation", &GameObjectSampleAnimation);

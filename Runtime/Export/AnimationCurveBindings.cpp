// Script access to float curves (ZentuEngine.AnimationCurve): the managed object owns a
// native curve from Init to Cleanup. Keys from scripts are sorted by time (stably, so
// keys at equal times keep the script's order).
#include <algorithm>
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // Lets scripts create, edit and sample a native curve whose pointer lies in the first field of
  // the managed object. Slot gives that field as a writable reference without testing the object,
  // and Self adds the checks and raises when the object is null or the field empty. Init fills the
  // field and Cleanup empties it, so the other calls work only between the two. Whole key arrays
  // pass through AssignSorted, while single keys are handed to the curve's own methods, after
  // CheckIndex where an index is given.
  AnimationCurve*& Slot(MonoObject* self) { return *static_cast<AnimationCurve**>(BoxedValueAddress(self)); }
  AnimationCurve& Self(MonoObject* self)
  {
    // The object is tested first because Slot would otherwise read through a null pointer.
    if (self == nullptr || Slot(self) == nullptr)
      RaiseNullReferenceException();
    return *Slot(self);
  }
  void CheckIndex(const AnimationCurve& curve, int index)
  {
    // With 3 keys, 0 to 2 pass while -1 and 3 raise; an empty curve refuses every index.
    if (index < 0 || index >= curve.GetKeyCount())
      RaiseIndexOutOfRangeException("%s", "");
  }
  void AssignSorted(AnimationCurve& curve, MonoArray* keys)
  {
    const int n = GetMonoArrayLengthOrZero(keys);
    // A null or empty array leaves n at 0, so the curve is assigned the empty range from null to
    // null and the element address is never asked for.
    const Keyframe* first = n > 0 ? GetMonoArrayElements<Keyframe>(keys) : nullptr;
    curve.Assign(first, first + n);
    std::vector<Keyframe>& stored = curve.GetKeysForWriting();
    // Keys at times 2, 1, 1 become 1, 1, 2, with the two at time 1 in the order the script gave
    // them.
    std::stable_sort(stored.begin(), stored.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // The sort changes the keys directly in the curve's storage, so anything cached must be
    // dropped after it, not before.
    curve.InvalidateCache();
  }

  void Init(MonoObject* self, MonoArray* keys)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    AnimationCurve* curve = new AnimationCurve();
    AssignSorted(*curve, keys);
    // The new curve is complete before the old one goes. On a first Init the field is null and the
    // delete does nothing; on a repeated Init it frees the curve being replaced.
    delete Slot(self);
    Slot(self) = curve;
  }
  void Cleanup(MonoObject* self)
  {
    if (self == nullptr)
      return;
    delete Slot(self);
    // Clearing the field lets Cleanup run twice without a double delete, and makes later calls
    // raise in Self.
    Slot(self) = nullptr;
  }
  float Evaluate(MonoObject* self, float time) { return Self(self).Evaluate(time); }
  // Takes only a time and a value and uses the curve's smoothed insertion, whereas AddKeyInternal
  // passes a complete key from the script.
  int AddKey(MonoObject* self, float time, float value) { return Self(self).AddKeySmoothed(time, value); }
  int AddKeyInternal(MonoObject* self, const Keyframe* key) { return Self(self).AddKey(*key); }
  int MoveKey(MonoObject* self, int index, const Keyframe* key)
  {
    AnimationCurve& curve = Self(self);
    CheckIndex(curve, index);
    return curve.MoveKey(index, *key);
  }
  void RemoveKey(MonoObject* self, int index)
  {
    AnimationCurve& curve = Self(self);
    CheckIndex(curve, index);
    // The end of the range is exclusive: index 2 removes the range 2 to 3, which is one key.
    curve.RemoveKeys(index, index + 1);
  }
  int GetLength(MonoObject* self) { return Self(self).GetKeyCount(); }
  // Refills the existing native curve, so its address stays the same, unlike after a repeated
  // Init.
  void SetKeys(MonoObject* self, MonoArray* keys) { AssignSorted(Self(self), keys); }
  Keyframe GetKeyInternal(MonoObject* self, int index)
  {
    AnimationCurve& curve = Self(self);
    CheckIndex(curve, index);
    return curve.GetKey(index);
  }
  MonoArray* GetKeys(MonoObject* self)
  {
    const AnimationCurve& curve = Self(self);
    // The script gets a new array, so editing it leaves the curve alone until it is passed to
    // SetKeys. An empty curve gives an array of length 0, not null.
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().keyframe, std::uintptr_t(curve.GetKeyCount()));
    if (array != nullptr && curve.GetKeyCount() > 0)
      std::copy(curve.GetKeys().begin(), curve.GetKeys().end(), GetMonoArrayElements<Keyframe>(array));
    return array;
  }
  void SmoothTangents(MonoObject* self, int index, float weight)
  {
    AnimationCurve& curve = Self(self);
    CheckIndex(curve, index);
    curve.SmoothTangents(index, weight);
  }
  int GetPreWrapMode(MonoObject* self) { return Self(self).GetPreWrapMode(); }
  void SetPreWrapMode(MonoObject* self, int mode) { Self(self).SetPreWrapMode(mode); }
  int GetPostWrapMode(MonoObject* self) { return Self(self).GetPostWrapMode(); }
  void SetPostWrapMode(MonoObject* self, int mode) { Self(self).SetPostWrapMode(mode); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::Init", &Init);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::Cleanup", &Cleanup);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::Evaluate", &Evaluate);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::AddKey", &AddKey);
// The key comes by pointer here and in MoveKey, so both functions read it from the caller's
// storage.
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal", &AddKeyInternal);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::INTERNAL_CALL_MoveKey", &MoveKey);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::RemoveKey", &RemoveKey);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::get_length", &GetLength);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::SetKeys", &SetKeys);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::GetKey_Internal", &GetKeyInternal);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::GetKeys", &GetKeys);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::SmoothTangents", &SmoothTangents);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::get_preWrapMode", &GetPreWrapMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::set_preWrapMode", &SetPreWrapMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::get_postWrapMode", &GetPostWrapMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationCurve::set_postWrapMode", &SetPostWrapMode);

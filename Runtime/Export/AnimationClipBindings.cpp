// Script access to clips (ZentuEngine.AnimationClip): made by code, curves set by
// relative path, type and property, events added, bounds and wrap mode.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEventScripting.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Lets scripts build and edit native animation clips. Construct creates the native clip and
  // binds it to the managed object; the later calls get back to that clip through Self, which
  // raises into the script if the object has none. Most bindings then forward straight to the
  // clip, while SetCurve and AddEvent first unpack managed arguments: a type into a class ID and
  // script, a curve or event object into its native pointer. The registrations at the end tie
  // these functions to the managed method names.
  constexpr LogSite kNoScriptSite = {"Runtime/ExportGenerated/StandalonePlayer/Animations", 210};

  AnimationClip& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<AnimationClip>(self); }

  // The manager's script object of the class, else the first (by instance ID) a loaded
  // level holds: the script components a level placed name that one.
  MonoScript* FindScriptOfClass(MonoClass* klass)
  {
    // The manager may be missing or may not know the class; both cases give null here and lead on
    // to the scan.
    MonoManager* manager = GetMonoManager();
    if (MonoScript* listed = manager != nullptr ? manager->FindScriptForClass(klass) : nullptr)
      return listed;
    InstanceIDList loaded;
    Object::FindAllDerivedObjects(MonoScript::kClassID, &loaded, true);
    // The first match wins, so the order of the list decides which script is used when several
    // report the same class.
    for (int id : loaded)
      if (MonoScript* script = dynamic_instanceID_cast<MonoScript>(id))
        if (script->GetClass() == klass)
          return script;
    return nullptr;
  }

  void Construct(MonoObject* self)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Reset runs on the new clip before it is bound, and Awake comes last, when the clip has both
    // its reset values and its managed object.
    clip->Reset();
    BindScriptWrapper(self, clip);
    clip->Awake(kAwakeInstantiateOrCreate);
  }
  float GetLength(MonoObject* self) { return Self(self).GetLength(); }
  float GetFrameRate(MonoObject* self) { return Self(self).GetFrameRate(); }
  void SetCurve(MonoObject* self, MonoString* relativePath, MonoObject* type, MonoString* propertyName, MonoObject* curveObject)
  {
    if (type == nullptr)
      RaiseNullReferenceExceptionFormat("%s", "(null)");
    MonoClass* klass = GetMonoClassOfTypeObject(type);
    // A type object without a class gives -1, which is handed to the clip like any other ID; only
    // a null type raises here.
    const int classID = klass != nullptr ? GetEngineClassIDOfMonoClass(klass) : -1;
    int script = 0;
    // For class ID 114 the ID alone does not say which script class is meant, so the instance ID
    // of its MonoScript goes along. For every other class script stays 0.
    if (classID == 114)
    {
      MonoScript* found = FindScriptOfClass(klass);
      if (found == nullptr)
      {
        // An unknown script class is logged and the call ends with no curve set; the calling
        // script gets no exception.
        ENGINE_LOG_AT(kNoScriptSite, "The script class couldn't be found", kLogModeError, 0);
        return;
      }
      script = found->GetInstanceID();
    }
    // The first field of the managed curve is its native pointer, the one AnimationCurve's Init
    // fills and Cleanup clears. A null curve object and a cleaned-up one therefore both reach the
    // clip as a null curve.
    const AnimationCurve* curve = curveObject != nullptr ? *static_cast<AnimationCurve**>(BoxedValueAddress(curveObject)) : nullptr;
    AnimationClip& clip = Self(self);
    clip.SetCurve(MonoStringToEngineString(relativePath), classID, script, MonoStringToEngineString(propertyName), curve);
  }
  void EnsureQuaternionContinuity(MonoObject* self) { Self(self).EnsureQuaternionContinuity(); }
  void ClearCurves(MonoObject* self) { Self(self).ClearCurves(); }
  int GetWrapMode(MonoObject* self) { return Self(self).GetWrapMode(); }
  void SetWrapMode(MonoObject* self, int mode) { Self(self).SetWrapMode(mode); }
  void AddEvent(MonoObject* self, MonoObject* event)
  {
    // A null event and an event whose record is gone end in the same exception, so the dereference
    // below always has a record.
    AnimationEvent* record = event != nullptr ? GetScriptAnimationEventFields(event).record : nullptr;
    if (record == nullptr)
      RaiseNullReferenceExceptionFormat("%s", "Animation Event is out of scope");
    Self(self).AddEvent(*record);
  }
  // The box is written to storage the caller supplies instead of being returned by value.
  void GetLocalBounds(MonoObject* self, AABB* out) { *out = Self(self).GetLocalBounds(); }
  void SetLocalBounds(MonoObject* self, const AABB* box) { Self(self).SetLocalBounds(*box); }
}

// Mono calls these pointers with the arguments of the managed declaration, so a changed parameter
// list here needs the same change on the managed side.
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationClip::.ctor", &Construct);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationClip::get_length", &GetLength);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationClip::get_frameRate", &GetFrameRate);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationClip::SetCurve", &SetCurve);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationClip::INTERNAL_CALL_EnsureQuaternionContinuity", &EnsureQuaternionContinuity);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationClip::INTERNAL_CALL_ClearCurves", &ClearCurves);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationClip::get_wrapMode", &GetWrapMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationClip::set_wrapMode", &SetWrapMode);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationClip::AddEvent", &AddEvent);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationClip::INTERNAL_get_localBounds", &GetLocalBounds);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationClip::INTERNAL_set_localBounds", &SetLocalBounds);

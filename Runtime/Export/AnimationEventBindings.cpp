// Script access to animation events (ZentuEngine.AnimationEvent): a script's own event
// (source 1) owns its record; an event handed to an event function reads the clip's
// record during that call only, and refuses every change.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEventScripting.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // Gives scripts access to an event record through two fields of the managed object: the record
  // pointer and a source number. Getters go through Read, which raises when the record is missing;
  // setters go through Write, which first demands source 1 and then leaves the remaining check to
  // Read. Construct sets both fields, and Destroy frees the record and clears the pointer, after
  // which any getter or setter raises.
  const char* const kOutOfScope = "Animation Event is out of scope";

  AnimationEvent& Read(MonoObject* self)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    AnimationEvent* record = GetScriptAnimationEventFields(self).record;
    // An event ends up here after Destroy, which leaves the managed object alive but without a
    // record.
    if (record == nullptr)
      RaiseNullReferenceExceptionFormat("%s", kOutOfScope);
    return *record;
  }
  AnimationEvent& Write(MonoObject* self)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    // The source is tested before the record, so an event from a callback gets this message even
    // when its record is already gone.
    if (GetScriptAnimationEventFields(self).source != 1)
      RaiseZentuException("AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data");
    return Read(self);
  }

  void Construct(MonoObject* self)
  {
    if (self == nullptr)
      RaiseNullReferenceException();
    ScriptAnimationEventFields& fields = GetScriptAnimationEventFields(self);
    fields.record = new AnimationEvent();
    // This is the number Write looks for; without it a script could not fill in the event it has
    // just made.
    fields.source = 1;
  }
  void Destroy(MonoObject* self)
  {
    if (self == nullptr)
      return;
    ScriptAnimationEventFields& fields = GetScriptAnimationEventFields(self);
    delete fields.record;
    // With the pointer cleared, a second Destroy deletes null, which does nothing, and Read raises
    // instead of touching freed memory.
    fields.record = nullptr;
  }
  MonoString* GetData(MonoObject* self) { return CreateMonoStringFromEngineString(Read(self).data); }
  void SetData(MonoObject* self, MonoString* value)
  {
    // The record is fetched before the text is converted, so a refused event raises while no
    // EngineString exists yet. SetFunctionName keeps the same order.
    AnimationEvent& e = Write(self);
    e.data = MonoStringToEngineString(value);
  }
  float GetFloat(MonoObject* self) { return Read(self).floatParameter; }
  void SetFloat(MonoObject* self, float v) { Write(self).floatParameter = v; }
  int GetInt(MonoObject* self) { return Read(self).intParameter; }
  void SetInt(MonoObject* self, int v) { Write(self).intParameter = v; }
  MonoObject* GetObjectReference(MonoObject* self)
  {
    const int id = Read(self).objectReferenceParameter.GetInstanceID();
    // ID 0 stands for no reference and gives null without any lookup.
    if (id == 0)
      return nullptr;
    Object* object = FindObjectByInstanceID(id);
    // An object already in memory is used as it is; only when none is found by ID is it loaded, so
    // this getter can cost a load.
    if (object == nullptr)
      object = LoadObjectByInstanceID(id);
    return GetOrCreateScriptWrapper(object);
  }
  void SetObjectReference(MonoObject* self, MonoObject* value)
  {
    // Repeats the test in Write so that a callback's event is refused before the value is
    // resolved. A null self passes this line and raises in Write.
    if (self != nullptr && GetScriptAnimationEventFields(self).source != 1)
      RaiseZentuException("AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data");
    Object* object = ResolveScriptObject<Object>(value);
    // A value without a native object is stored as ID 0, which GetObjectReference reads back as
    // null.
    Write(self).objectReferenceParameter.SetInstanceID(object != nullptr ? object->GetInstanceID() : 0);
  }
  MonoString* GetFunctionName(MonoObject* self) { return CreateMonoStringFromEngineString(Read(self).functionName); }
  void SetFunctionName(MonoObject* self, MonoString* value)
  {
    AnimationEvent& e = Write(self);
    e.functionName = MonoStringToEngineString(value);
  }
  float GetTime(MonoObject* self) { return Read(self).time; }
  void SetTime(MonoObject* self, float v) { Write(self).time = v; }
  int GetMessageOptions(MonoObject* self) { return Read(self).messageOptions; }
  // The number is stored as given, without a range check or mapping, so get_messageOptions returns
  // exactly what was set.
  void SetMessageOptions(MonoObject* self, int v) { Write(self).messageOptions = v; }
  MonoObject* GetAnimationState(MonoObject* self)
  {
    AnimationState* state = Read(self).stateSender;
    // An event without a sending state answers null instead of raising; only a missing record is
    // an error.
    if (state == nullptr)
      return nullptr;
    // The state's own handle slot is passed along, tying the managed object to the state that the
    // AnimationState bindings later unpack.
    return GetOrCreateHandleWrapper(state->GetScriptHandleSlot(), GetCommonScriptingClasses().animationState);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::.ctor", &Construct);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::Destroy", &Destroy);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::get_data", &GetData);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::set_data", &SetData);
// The stringParameter and data properties share one pair of functions, so a write through either
// name is seen through both.
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::get_stringParameter", &GetData);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::set_stringParameter", &SetData);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::get_floatParameter", &GetFloat);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::set_floatParameter", &SetFloat);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::get_intParameter", &GetInt);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::set_intParameter", &SetInt);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::get_objectReferenceParameter", &GetObjectReference);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::set_objectReferenceParameter", &SetObjectReference);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::get_functionName", &GetFunctionName);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::set_functionName", &SetFunctionName);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::get_time", &GetTime);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::set_time", &SetTime);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::get_messageOptions", &GetMessageOptions);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::set_messageOptions", &SetMessageOptions);
REGISTER_INTERNAL_CALL("ZentuEngine.AnimationEvent::get_animationState", &GetAnimationState);

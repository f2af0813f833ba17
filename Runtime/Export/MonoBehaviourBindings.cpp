// Script access to behaviours' coroutines, delayed invokes and GUI layout flag
// (ZentuEngine.MonoBehaviour).
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // Connects script behaviours to the native MonoBehaviour that runs their coroutines and delayed
  // invokes. Each working call first finds the behaviour of the script instance and raises a null
  // reference exception if there is none, then converts any method name to an engine string and
  // forwards it. That order matters, because raising skips destructors and a string already built
  // would not be released. The coroutine calls make the null check themselves, and the later ones
  // share BehaviourOrRaise.
  MonoBehaviour* BehaviourOrNull(MonoObject* self)
  {
    return GetBehaviourOfInstance(self);
  }

  // Starts a coroutine from an enumerator the script has already created. The managed object comes
  // ready made from StartCoroutineManaged, whereas the by-name call below builds its own.
  MonoObject* StartCoroutineAutoCall(MonoObject* self, MonoObject* enumerator)
  {
    // Tested before self, so a null enumerator raises with the "(null)" text even when the
    // behaviour is missing too.
    if (enumerator == nullptr)
      RaiseNullReferenceExceptionFormat("(null)");
    MonoBehaviour* behaviour = BehaviourOrNull(self);
    if (behaviour == nullptr)
      RaiseNullReferenceException();
    return behaviour->StartCoroutineManaged(enumerator);
  }

  // Starts a coroutine by method name, with value passed along as its argument, and returns a
  // managed object that points at the native coroutine.
  MonoObject* StartCoroutineByNameCall(MonoObject* self, MonoString* name, MonoObject* value)
  {
    MonoBehaviour* behaviour = BehaviourOrNull(self);
    if (behaviour == nullptr)
      RaiseNullReferenceException();
    Coroutine* coroutine;
    {
      // The inner block destroys text before the managed object is allocated, so nothing with a
      // destructor is held from there on. The coroutine pointer is declared outside because it is
      // needed afterwards.
      EngineString text = MonoStringToEngineString(name);
      coroutine = behaviour->StartCoroutineByName(text.c_str(), value);
    }
    MonoClass* klass = GetCommonScriptingClasses().coroutine;
    // Without a native coroutine there is nothing to wrap, and without the managed class there is
    // no type to wrap it in. The script gets null in both cases.
    if (coroutine == nullptr || klass == nullptr)
      return nullptr;
    MonoObject* managed = gMono.mono_object_new(gMono.mono_domain_get(), klass);
    // Records that a script object now refers to this coroutine. The next line stores the raw
    // pointer inside that object, so the managed class must have room for a native pointer at that
    // address.
    coroutine->referencedByScript = 1;
    *static_cast<Coroutine**>(BoxedValueAddress(managed)) = coroutine;
    return managed;
  }

  void StopCoroutineCall(MonoObject* self, MonoString* name)
  {
    MonoBehaviour* behaviour = BehaviourOrNull(self);
    if (behaviour == nullptr)
      RaiseNullReferenceException();
    EngineString text = MonoStringToEngineString(name);
    behaviour->StopCoroutine(text.c_str());
  }

  void StopAllCoroutinesCall(MonoObject* self)
  {
    MonoBehaviour* behaviour = BehaviourOrNull(self);
    if (behaviour == nullptr)
      RaiseNullReferenceException();
    behaviour->StopAllCoroutines();
  }

  // Never returns null, so callers may use the result at once, as CancelInvokeAllCall does.
  MonoBehaviour* BehaviourOrRaise(MonoObject* self)
  {
    MonoBehaviour* behaviour = BehaviourOrNull(self);
    if (behaviour == nullptr)
      RaiseNullReferenceException();
    return behaviour;
  }

  void InvokeCall(MonoObject* self, MonoString* name, float time)
  {
    MonoBehaviour* behaviour = BehaviourOrRaise(self);
    EngineString text = MonoStringToEngineString(name);
    // InvokeRepeating uses the same native function. A repeat rate of 0 makes this a single call
    // after time seconds.
    behaviour->InvokeDelayed(text.c_str(), time, 0.0f);
  }

  // With time 2 and repeatRate 0.5, the first call is due after 2 seconds and later ones every 0.5
  // seconds. The behaviour is resolved before the rate is checked, so a missing behaviour is
  // reported first.
  void InvokeRepeatingCall(MonoObject* self, MonoString* name, float time, float repeatRate)
  {
    MonoBehaviour* behaviour = BehaviourOrRaise(self);
    // Checked before anything is held: raising skips destructors.
    if (!IsValidInvokeRepeatRate(repeatRate))
      RaiseZentuException("Invoke repeat rate has to be larger than 0.00001F)");
    EngineString text = MonoStringToEngineString(name);
    behaviour->InvokeDelayed(text.c_str(), time, repeatRate);
  }

  void CancelInvokeCall(MonoObject* self, MonoString* name)
  {
    MonoBehaviour* behaviour = BehaviourOrRaise(self);
    EngineString text = MonoStringToEngineString(name);
    behaviour->CancelInvoke(text.c_str());
  }

  void CancelInvokeAllCall(MonoObject* self)
  {
    BehaviourOrRaise(self)->CancelAllInvokes();
  }

  bool IsInvokingCall(MonoObject* self, MonoString* name)
  {
    MonoBehaviour* behaviour = BehaviourOrRaise(self);
    EngineString text = MonoStringToEngineString(name);
    return behaviour->IsInvoking(text.c_str());
  }

  bool IsInvokingAllCall(MonoObject* self)
  {
    return BehaviourOrRaise(self)->IsInvokingAny();
  }

  bool GetUseGUILayoutCall(MonoObject* self)
  {
    return BehaviourOrRaise(self)->GetUseGUILayout();
  }

  void SetUseGUILayoutCall(MonoObject* self, bool use)
  {
    BehaviourOrRaise(self)->SetUseGUILayout(use);
  }

  // Does nothing, but gives the script constructor registered below a native function to call.
  void CheckConstructionCall(MonoObject*) {}
}

REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::StartCoroutine_Auto", &StartCoroutineAutoCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::StartCoroutine", &StartCoroutineByNameCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::StopCoroutine", &StopCoroutineCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::StopAllCoroutines", &StopAllCoroutinesCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::.ctor", &CheckConstructionCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::Invoke", &InvokeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::InvokeRepeating", &InvokeRepeatingCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::CancelInvoke", &CancelInvokeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::Internal_CancelInvokeAll", &CancelInvokeAllCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::IsInvoking", &IsInvokingCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::Internal_IsInvokingAll", &IsInvokingAllCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::get_useGUILayout", &GetUseGUILayoutCall);
REGISTER_INTERNAL_CALL("ZentuEngine.MonoBehaviour::set_useGUILayout", &SetUseGUILayoutCall);

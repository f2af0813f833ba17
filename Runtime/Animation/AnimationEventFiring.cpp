// Calling a clip event's script function on every script of the Animation's game object.
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEventScripting.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr LogSite kBadSignatureSite = {"Runtime/Animation/AnimationEvent", 139};

  // The argument for the method's one parameter (none for no parameter); false when the
  // signature is not one an event can call.
  bool PrepareArgument(MonoMethod* method, AnimationState& state, AnimationEvent& event, void*& argument, MonoObject*& eventObject,
                       int& intValue, float& floatValue, bool& hasArgument)
  {
    // eventObject stays null unless the parameter is an AnimationEvent; the caller uses that to
    // decide whether it has a lent record to take back after the call.
    argument = nullptr;
    eventObject = nullptr;
    MonoMethodSignature* signature = gMono.mono_method_signature(method);
    const std::uint32_t count = gMono.mono_signature_get_param_count(signature);
    // A function without parameters is accepted with hasArgument false, and the caller then passes
    // no argument array at all. Two or more parameters are refused before a type is looked at.
    hasArgument = count == 1;
    if (count == 0)
      return true;
    if (count > 1)
      return false;
    void* iterator = nullptr;
    MonoType* type = gMono.mono_signature_get_params(signature, &iterator);
    const int kind = gMono.mono_type_get_type(type);
    switch (kind)
    {
      case MONO_TYPE_R4:
        // mono_runtime_invoke takes value types by address, so the number goes into the caller's
        // variable; a local of this function would be gone by the time of the call.
        floatValue = event.floatParameter;
        argument = &floatValue;
        return true;
      case MONO_TYPE_I4:
        intValue = event.intParameter;
        argument = &intValue;
        return true;
      case MONO_TYPE_VALUETYPE:
        // Of the value types only enums pass: with intParameter 2 the function receives the enum
        // value 2, while a struct parameter is refused.
        if (!gMono.mono_class_is_enum(gMono.mono_class_from_mono_type(type)))
          return false;
        intValue = event.intParameter;
        argument = &intValue;
        return true;
      case MONO_TYPE_STRING:
        // References are passed as the object pointer itself, not as the address of a variable
        // holding it, unlike the numbers above.
        argument = CreateMonoString(event.data.c_str());
        return true;
      case MONO_TYPE_CLASS:
      {
        MonoClass* klass = gMono.mono_class_from_mono_type(type);
        const CommonScriptingClasses& classes = GetCommonScriptingClasses();
        if (klass != nullptr && klass == classes.animationEvent)
        {
          eventObject = gMono.mono_object_new(gMono.mono_domain_get(), klass);
          if (eventObject == nullptr)
            return false;
          ScriptAnimationEventFields& fields = GetScriptAnimationEventFields(eventObject);
          // The script object gets the address of the caller's copy, which lives on the stack for
          // this one firing. Source 0 marks it as lent, so the caller has to cut the link once the
          // function returns.
          fields.record = &event;
          fields.source = 0;
          event.stateSender = &state;
          argument = eventObject;
          return true;
        }
        if (klass != nullptr && classes.engineObject != nullptr &&
            (klass == classes.engineObject || gMono.mono_class_is_subclass_of(klass, classes.engineObject, false)))
        {
          argument = GetScriptWrapperForInstanceID(event.objectReferenceParameter.GetInstanceID());
          return true;
        }
        return false;
      }
      default:
        return false;
    }
  }
}

namespace
{
  // The copies being handed to functions right now (calls nest when a function makes
  // another Animation fire); a state destroyed meanwhile is cleared from them.
  std::vector<AnimationEvent*> g_EventsBeingFired;

  struct FiringScope
  {
    // Keeps the address, so the event must outlive the scope. Scopes end in the reverse order of
    // their start, which is why pop_back removes this scope's own entry.
    explicit FiringScope(AnimationEvent& event) { g_EventsBeingFired.push_back(&event); }
    ~FiringScope() { g_EventsBeingFired.pop_back(); }
  };
}

// Goes through the outer firings as well as the innermost one, so a script that is still inside
// its call finds no sender instead of a pointer to a destroyed state.
void ForgetFiringState(const AnimationState& state)
{
  for (AnimationEvent* event : g_EventsBeingFired)
    if (event->stateSender == &state)
      event->stateSender = nullptr;
}

// False means only that there was no active game object to call. Once the walk has begun the
// result is true, even if no script has the function, a signature was refused or the walk ended
// early.
bool FireAnimationEvent(const AnimationEvent& clipEvent, AnimationState& state, Animation& animation)
{
  GameObject* go = animation.GetGameObjectPtr();
  if (go == nullptr || !go->IsActive())
    return false;
  // A function may add events to the clip (moving its records) or destroy the state,
  // the component or its game object: the calls work on a copy and look the rest up again.
  AnimationEvent event = clipEvent;
  event.stateSender = nullptr;
  FiringScope firing(event);
  // Taken before any script runs: afterwards the two references may name destroyed objects, and
  // only the handle can tell.
  const AnimationStateHandle handle(animation, state);
  const int gameObjectID = go->GetInstanceID();
  // The count is read again on every turn because a called function may add or remove components.
  for (int i = 0; i < go->GetComponentCount(); ++i)
  {
    if (go->GetComponentClassIDAtIndex(i) != MonoBehaviour::kClassID)
      continue;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(go->GetComponentAtIndex(i));
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
      continue;
    MonoMethod* method = behaviour->FindMethod(event.functionName.c_str());
    if (method == nullptr)
      continue;
    void* argument = nullptr;
    MonoObject* eventObject = nullptr;
    int intValue = 0;
    float floatValue = 0;
    bool hasArgument = false;
    if (!PrepareArgument(method, state, event, argument, eventObject, intValue, floatValue, hasArgument))
    {
      // A refused signature is reported against this script only; the scripts after it still get
      // their call.
      ENGINE_LOG_AT(kBadSignatureSite,
                    FormatToString("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.",
                                   gMono.mono_method_get_name(method), behaviour->GetScriptClassName().c_str())
                        .c_str(),
                    kLogModeError, behaviour->GetInstanceID());
      continue;
    }
    // The function may destroy its own script, so the ID is copied first. Exception logging needs
    // just the ID, and the coroutine start checks the pointer against it.
    const int behaviourID = behaviour->GetInstanceID();
    MonoObject* exception = nullptr;
    void* arguments[1] = {argument};
    MonoObject* result = gMono.mono_runtime_invoke(method, behaviour->GetInstance(), hasArgument ? arguments : nullptr, &exception);
    if (exception != nullptr)
      LogManagedException(exception, behaviourID, "");
    else if (result != nullptr && IsStillAlive(behaviourID, behaviour))
      behaviour->StartCoroutineIfEnumerator(method, result);
    // A script may keep the event object in a field beyond this call. Its record is therefore
    // cleared straight away, after an exception too, before the stack copy goes out of scope.
    if (eventObject != nullptr)
    {
      event.stateSender = nullptr;
      GetScriptAnimationEventFields(eventObject).record = nullptr;
    }
    // The state, the component and its game object are found again before the next script.
    if (handle.GetState() != &state || !IsStillAlive(gameObjectID, go) || animation.GetGameObjectPtr() != go)
      return true;
  }
  return true;
}

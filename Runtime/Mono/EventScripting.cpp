#include "Runtime/Mono/EventScripting.h"

#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
  InputEvent*& NativeOf(MonoObject* self)
  {
    return *static_cast<InputEvent**>(BoxedValueAddress(self));
  }

  InputEvent& EventOrRaise(MonoObject* self)
  {
    InputEvent* event = self != nullptr ? NativeOf(self) : nullptr;
    if (event == nullptr)
      RaiseNullReferenceException();
    return *event;
  }

  // The finaliser: a copy the dispatcher did not take back belongs to this object alone.
  void CleanupCall(MonoObject* self)
  {
    InputEvent* event = NativeOf(self);
    NativeOf(self) = nullptr;
    delete event;
  }

  int GetTypeCall(MonoObject* self) { return EventOrRaise(self).type; }
  void SetTypeCall(MonoObject* self, int type) { EventOrRaise(self).type = type; }
  int GetButtonCall(MonoObject* self) { return EventOrRaise(self).button; }
  int GetClickCountCall(MonoObject* self) { return EventOrRaise(self).clickCount; }
}

MonoObject* PrepareScriptEventObject(const InputEvent& event)
{
  MonoManager* manager = GetMonoManager();
  MonoClass* klass = GetCommonScriptingClasses().event;
  MonoObject* object = manager != nullptr && klass != nullptr ? manager->NewMonoObject(klass) : nullptr;
  if (object != nullptr)
    NativeOf(object) = new InputEvent(event);
  return object;
}

int TakeBackScriptEvent(MonoObject* eventObject)
{
  InputEvent* event = eventObject != nullptr ? NativeOf(eventObject) : nullptr;
  if (event == nullptr)
    return -1;
  NativeOf(eventObject) = nullptr;
  int type = event->type;
  delete event;
  return type;
}

REGISTER_INTERNAL_CALL("ZentuEngine.Event::Cleanup", &CleanupCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Event::get_type", &GetTypeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Event::set_type", &SetTypeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Event::get_button", &GetButtonCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Event::get_clickCount", &GetClickCountCall);

// Script access to GUI events (ZentuEngine.Event): the fields of the native copy a
// managed Event holds, and its release by the finaliser.
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/EventScripting.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"

namespace
{
  InputEvent& EventOrRaise(MonoObject* self)
  {
    InputEvent* event = self != nullptr ? ScriptEventNative(self) : nullptr;
    if (event == nullptr)
      RaiseNullReferenceException();
    return *event;
  }

  // The finaliser: a copy the dispatcher did not take back belongs to this object alone.
  void CleanupCall(MonoObject* self)
  {
    InputEvent* event = ScriptEventNative(self);
    ScriptEventNative(self) = nullptr;
    delete event;
  }

  int GetTypeCall(MonoObject* self) { return EventOrRaise(self).type; }
  void SetTypeCall(MonoObject* self, int type) { EventOrRaise(self).type = type; }
  int GetButtonCall(MonoObject* self) { return EventOrRaise(self).button; }
  int GetClickCountCall(MonoObject* self) { return EventOrRaise(self).clickCount; }
  void GetMousePositionCall(MonoObject* self, Vector2f* out) { *out = EventOrRaise(self).mousePosition; }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Event::Cleanup", &CleanupCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Event::get_type", &GetTypeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Event::set_type", &SetTypeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Event::get_button", &GetButtonCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Event::get_clickCount", &GetClickCountCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Event::INTERNAL_get_mousePosition", &GetMousePositionCall);

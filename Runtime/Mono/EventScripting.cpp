#include "Runtime/Mono/EventScripting.h"

#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/MonoManager.h"

InputEvent*& ScriptEventNative(MonoObject* eventObject)
{
  return *static_cast<InputEvent**>(BoxedValueAddress(eventObject));
}

MonoObject* PrepareScriptEventObject(const InputEvent& event)
{
  MonoManager* manager = GetMonoManager();
  MonoClass* klass = GetCommonScriptingClasses().event;
  MonoObject* object = manager != nullptr && klass != nullptr ? manager->NewMonoObject(klass) : nullptr;
  if (object != nullptr)
    ScriptEventNative(object) = new InputEvent(event);
  return object;
}

int TakeBackScriptEvent(MonoObject* eventObject)
{
  InputEvent* event = eventObject != nullptr ? ScriptEventNative(eventObject) : nullptr;
  if (event == nullptr)
    return -1;
  ScriptEventNative(eventObject) = nullptr;
  int type = event->type;
  delete event;
  return type;
}

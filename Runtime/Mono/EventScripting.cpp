#include "Runtime/Mono/EventScripting.h"

#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/GUIScriptLayouts.h"
#include "Runtime/Mono/MonoManager.h"

MonoObject* PrepareScriptEventObject(const InputEvent& event)
{
  MonoManager* manager = GetMonoManager();
  MonoClass* klass = GetCommonScriptingClasses().event;
  MonoObject* object = manager != nullptr && klass != nullptr ? manager->NewMonoObject(klass) : nullptr;
  if (object != nullptr)
    EventToScriptData(event, ScriptEventFields(object));
  return object;
}

int TakeBackScriptEvent(MonoObject* eventObject, InputEvent* into)
{
  if (eventObject == nullptr)
    return -1;
  ScriptEventData& data = ScriptEventFields(eventObject);
  if (into != nullptr)
    ScriptDataToEvent(data, *into);
  ClearScriptEventCommandName(data);
  return data.type;
}

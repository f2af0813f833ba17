#pragma once
// The script side of GUI events: a managed Event holds its own copy of the native
// event, freed by its finaliser.

#include "Runtime/Mono/Binding/MonoTypes.h"

struct InputEvent;

// A new managed Event with the event copied into it; null without the class.
MonoObject* PrepareScriptEventObject(const InputEvent& event);
// The managed event's type (12 when a script used it); -1 without a native copy.
int GetScriptEventType(MonoObject* eventObject);

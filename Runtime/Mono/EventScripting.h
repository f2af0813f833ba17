#pragma once
// The script side of GUI events: a managed Event holds its own copy of the native
// event while the GUI code that got it runs; the dispatcher takes it back after.

#include "Runtime/Mono/Binding/MonoTypes.h"

struct InputEvent;

// A new managed Event with the event copied into it; null without the class.
MonoObject* PrepareScriptEventObject(const InputEvent& event);
// Frees the managed event's copy and returns its type (12 when a script used it);
// -1 without a copy. A script that kept the Event finds it empty afterwards.
int TakeBackScriptEvent(MonoObject* eventObject);
// The native copy a managed Event holds (null: none).
InputEvent*& ScriptEventNative(MonoObject* eventObject);

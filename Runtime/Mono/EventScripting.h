#pragma once
// The script side of GUI events: a managed Event holds the event inline (the layout
// of GUIScriptLayouts.h) while the GUI code that got it runs.

#include "Runtime/Mono/Binding/MonoTypes.h"

struct InputEvent;

// A new managed Event with the event copied into it; null without the class.
MonoObject* PrepareScriptEventObject(const InputEvent& event);
// The event's type after the GUI code ran (12 when a script used it), its data copied
// into `into` when given; the command name copy is freed. -1 without an object.
int TakeBackScriptEvent(MonoObject* eventObject, InputEvent* into = nullptr);

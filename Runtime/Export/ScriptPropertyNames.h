#pragma once
// A shader property name from a script, as its int ID. Names of up to 26 units are
// first looked for in a small per-thread cache of recent names, by their units;
// short ASCII names are copied onto the stack for the table's lookup; others go through
// the runtime's UTF-8 copy, freed before anything can raise. A null name raises the
// empty NullReferenceException (nothing is owned then).

#include "Runtime/Mono/Binding/MonoTypes.h"

int ScriptPropertyID(MonoString* name);

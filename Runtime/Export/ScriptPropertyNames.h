#pragma once
// A shader property name from a script, as its int ID. Short ASCII names are copied
// onto the stack (and looked up in a small cache of recent names); others go through
// the runtime's UTF-8 copy, freed before anything can raise. A null name raises the
// empty NullReferenceException (nothing is owned then).

#include "Runtime/Mono/Binding/MonoTypes.h"

int ScriptPropertyID(MonoString* name);

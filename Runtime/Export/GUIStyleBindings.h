#pragma once
// A managed GUIStyle's fields into its native record: null states and offsets read as
// the defaults a new record has, a null font as 0 (the default font).
#include "Runtime/Mono/Binding/MonoTypes.h"

class GUIStyle;
void ApplyScriptStyleToRecord(MonoObject* managedStyle, GUIStyle& record);

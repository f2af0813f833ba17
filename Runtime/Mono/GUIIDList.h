#pragma once
// The immediate-mode GUI's own managed ID list (the GUI state's, beside the one each
// behaviour keeps): made anew each time the script assemblies are loaded, once the
// class table knows IDList, and held by a strong handle.
#include "Runtime/Mono/Binding/MonoTypes.h"

class MonoManager;

void CreateGUIStateIDList(MonoManager& manager);
// Null before the first load and when IDList is missing.
MonoObject* GetGUIStateIDList();

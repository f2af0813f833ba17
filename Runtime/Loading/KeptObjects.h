#pragma once
// The objects kept over level loads: those the scripts mark and those the engine
// makes for them (asset bundles). Level loads and bundles share the set. Main
// thread only.

#include <set>

class Object;

// Objects the engine makes for scripts (only while playing), and the binding
// Object.DontDestroyOnLoad; nothing for null.
void MarkDontDestroyOnLoad(Object* object);
void DontDestroyOnLoad(Object* object);
// Instance IDs in ascending order; IDs of destroyed objects stay until the first level load.
const std::set<int>& GetDontDestroyOnLoadIDs();
void ClearDontDestroyOnLoad();


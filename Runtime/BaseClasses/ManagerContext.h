#pragma once
// Process-wide access to the singleton managers by slot, and the game-running
// flag. Written on the main thread only; read without a lock.

#include "Runtime/BaseClasses/GlobalManagerTable.h"

extern GlobalManagerTable g_GlobalManagerTable;

// Not range-checked: callers pass slot constants or loop over 0..kManagerCount-1.
inline Object* GetManagerBySlot(ManagerSlot slot) { return g_GlobalManagerTable.managers[slot]; }
inline Object* GetManagerBySlotIfPresent(ManagerSlot slot) { return g_GlobalManagerTable.managers[slot]; }
inline void SetManagerInSlot(ManagerSlot slot, Object* manager) { g_GlobalManagerTable.managers[slot] = manager; }
inline GlobalManagerTable& GetGlobalManagerTable() { return g_GlobalManagerTable; }

// The class name of each slot's manager.
const char* GetManagerSlotClassName(ManagerSlot slot);
// Fills the expected class IDs from the class registry; after it is built.
void InitializeManagerSlotClassIDs();

bool IsApplicationPlaying();

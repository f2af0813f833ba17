#pragma once

#include <mutex>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"

// All benchmarks share one process: whichever runs first sets up the class
// registry, the rest find it ready.
inline void EnsureBenchClassesRegistered()
{
  static std::once_flag once;
  std::call_once(once, [] {
    if (!GetClassRegistry().IsInitialized())
    {
      RegisterAllClasses();
      InitializeClassRegistry();
    }
    InitializeManagerSlotClassIDs();
  });
}

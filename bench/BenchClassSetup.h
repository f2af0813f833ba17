#pragma once

#include <mutex>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"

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

// The classes' start-up callbacks and the message tables, once per process (game
// objects activating and sending messages need them).
inline void EnsureBenchMessageSystem()
{
  static std::once_flag once;
  std::call_once(once, [] {
    EnsureBenchClassesRegistered();
    GetMessageHandler().InitializeMessageIdentifiers();
    RunClassInitCallbacks();
    BuildMessageHandlerTables();
  });
}

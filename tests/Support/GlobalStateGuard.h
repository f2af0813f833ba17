#pragma once
// How a test leaves the engine's globals: as it found them. The whole test binary
// also runs as one process in shuffled order (.ci/run), so a test that leaves an
// object alive, a manager in its slot, a hook installed or a log listener added
// breaks tests that run after it, in an order nobody chose.
//
// - Objects a test makes are destroyed by it (DeleteObject, or the destruction
//   routines); managers it puts in a slot are taken out again (ScopedManagerSlot).
// - Hooks are installed for the test's length: keep what Install/Set returned and
//   put it back (ScopedServiceSlot, or the Scoped* helpers beside each fixture).
// - A test that needs process-wide tables built once (the class registry, the
//   message tables, the scripting runtime) builds them idempotently
//   (EnsureEngineClassesRegistered) and never tears them down.
//
// The guard (GlobalStateGuard.cpp) checks this after every test: it snapshots
// the globals below before the test and compares after it, and fails the run
// naming each test that changed them. Another area adds its own globals with
// RegisterGlobalStateCheck from a static object in its test support file.

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

// Describes the state of one global as text; equal texts mean equal state.
typedef std::string (*GlobalStateSnapshot)();
void RegisterGlobalStateCheck(const char* name, GlobalStateSnapshot snapshot);

struct GlobalStateCheckRegistration
{
  GlobalStateCheckRegistration(const char* name, GlobalStateSnapshot snapshot) { RegisterGlobalStateCheck(name, snapshot); }
};

// Puts a manager into its slot for one scope and the previous one back after it.
class ScopedManagerSlot
{
public:
  ScopedManagerSlot(ManagerSlot slot, Object* manager) : m_Slot(slot), m_Previous(GetManagerBySlot(slot))
  {
    SetManagerInSlot(slot, manager);
  }
  ~ScopedManagerSlot() { SetManagerInSlot(m_Slot, m_Previous); }
  ScopedManagerSlot(const ScopedManagerSlot&) = delete;
  ScopedManagerSlot& operator=(const ScopedManagerSlot&) = delete;

private:
  ManagerSlot m_Slot;
  Object* m_Previous;
};

// Installs a hook through its Set/Get pair for one scope and puts back what was
// installed before.
template<class Service>
class ScopedHook
{
public:
  typedef void (*Setter)(Service*);
  typedef Service* (*Getter)();
  ScopedHook(Setter set, Getter get, Service* service) : m_Set(set), m_Previous(get())
  {
    set(service);
  }
  ~ScopedHook() { m_Set(m_Previous); }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;

private:
  Setter m_Set;
  Service* m_Previous;
};

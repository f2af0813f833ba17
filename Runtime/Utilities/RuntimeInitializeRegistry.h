#pragma once
// Start-up initialisers of engine globals and their exit-time releases.
//
// Each subsystem registers its globals' setup and release from its own .cpp with
// REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP. Registration only records the entry; the
// driver (RuntimeInitializeRegistry.cpp) runs every entry before any ordinary static
// constructor, so before main, in ascending order (ties in registration order), and
// queues each release with the C runtime's exit list right after its initialiser.
// The releases therefore run at exit in exactly the reverse order, interleaved
// correctly with the destructors of statics made by the initialisers. An entry
// registered after the driver ran (a function-local static's first call) is set
// up at once and released before the earlier ones. A fatal exit (FatalExit) skips
// every release.

#include <mutex>

// False when the global could not be given its resource (a slot, a handle).
typedef bool (*RuntimeInitializeFunction)();
typedef void (*RuntimeCleanupFunction)();

// Order numbers: the start-up order of the engine's globals, by subsystem. Only the
// static initialisers that must run before main have one (docs/ARCHITECTURE.md,
// "Globals and hooks"); a number without an entry is not kept.
enum RuntimeInitializeOrder
{
  kRuntimeInitializeMemoryManager = 100,
  kRuntimeInitializeJobScheduler = 110,
  kRuntimeInitializeMainThread = 120,
  kRuntimeInitializeCurrentDirectory = 130,
  kRuntimeInitializeLog = 140,
  kRuntimeInitializeThreadIDSlot = 160,
  kRuntimeInitializeMathConstants = 170,

  kRuntimeInitializeClassRegistry = 200,
  kRuntimeInitializeObjectLock = 210,
  kRuntimeInitializeMessageHandlers = 220,
  kRuntimeInitializeTagManager = 250,

  kRuntimeInitializeSafeRead = 300,

  kRuntimeInitializeVertexStreamStrides = 800,
  kRuntimeInitializeDefaultVertexStreams = 801,

  kRuntimeInitializeShaderNameTables = 1000,
  kRuntimeInitializeRendererShaderNames = 1300,
  kRuntimeInitializeIntermediateRendererPool = 1310,

  kRuntimeInitializeScriptMatrixStacks = 1700,
  kRuntimeInitializeScriptRandom = 1701,
  kRuntimeInitializeParticleLists = 1800,
  kRuntimeInitializeTerrainPatchStrips = 1900,
};

class RuntimeInitializeRegistry
{
public:
  enum { kCapacity = 256 };

  struct Entry
  {
    const char* name;
    int order;
    RuntimeInitializeFunction initialize;
    RuntimeCleanupFunction cleanup;
    int sequence;      // registration number, breaks ties of order
    bool executed;
    bool succeeded;
    bool released;
  };

  // Called once after each initialiser ran (the driver queues a release with it).
  typedef void (*AfterInitializeCallback)();

  constexpr RuntimeInitializeRegistry() {}
  RuntimeInitializeRegistry(const RuntimeInitializeRegistry&) = delete;
  RuntimeInitializeRegistry& operator=(const RuntimeInitializeRegistry&) = delete;

  void SetAfterInitializeCallback(AfterInitializeCallback callback) { m_AfterInitialize = callback; }

  // Records an entry; once Execute has run, the entry is initialised at once.
  // False (and nothing recorded) when the registry is full or initialize and
  // cleanup are both null.
  bool Add(const char* name, int order, RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup);
  // Runs the initialisers of every entry not yet run, in order; returns the number
  // that failed. Each failure is logged as an error naming the entry.
  int Execute();
  // Releases the most recently initialised entry not yet released; false when none is left.
  bool ReleaseLast();
  void ReleaseAll();

  bool HasExecuted() const;
  int GetFailureCount() const;
  // The entries in the order they were initialised.
  int GetInitializedCount() const;
  Entry GetInitialized(int index) const;

private:
  int RunPendingLocked(std::unique_lock<std::mutex>& lock);

  int TakeNextPendingLocked() const;

  Entry m_Entries[kCapacity] = {};
  int m_EntryCount = 0;
  int m_Initialized[kCapacity] = {};   // entry indices in initialisation order
  int m_InitializedCount = 0;
  int m_ReleaseStack[kCapacity] = {};  // initialised entries not yet released, last on top
  int m_ReleaseStackSize = 0;
  int m_FailureCount = 0;
  bool m_Executed = false;
  bool m_Running = false;
  AfterInitializeCallback m_AfterInitialize = nullptr;
  mutable std::mutex m_Lock;
};

// The engine's registry, driven before main.
RuntimeInitializeRegistry& GetRuntimeInitializeRegistry();
// True once the start-up initialisers have run (set before any ordinary static constructor).
bool HasRuntimeInitializationRun();
// Number of start-up initialisers that could not get their resource.
int GetRuntimeInitializeFailureCount();

// Registration object; place it at namespace scope through the macro below.
class RegisterRuntimeInitializeAndCleanup
{
public:
  RegisterRuntimeInitializeAndCleanup(const char* name, int order, RuntimeInitializeFunction initialize, RuntimeCleanupFunction cleanup);
};

// Registrations are made ahead of the driver (priority 200 before 300, both ahead of
// every ordinary static constructor), whatever the link order of their units.
#define REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(id, order, initialize, cleanup) \
  static RegisterRuntimeInitializeAndCleanup s_RuntimeInitialize_##id __attribute__((init_priority(200))) \
    (#id, (order), (initialize), (cleanup))

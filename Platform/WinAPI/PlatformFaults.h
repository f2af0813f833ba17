#pragma once
// Fault injection for the stand-in. Tests run as root, where permissions do not make
// file operations fail, and a healthy machine never refuses a thread, a slot or memory;
// a hook makes a chosen call fail with a chosen error instead.

#include <cstdint>

enum PlatformOperation
{
  kPlatformOpOpen,
  kPlatformOpRead,
  kPlatformOpWrite,
  kPlatformOpClose,
  kPlatformOpDelete,
  kPlatformOpCreateDirectory,
  kPlatformOpRemoveDirectory,
  kPlatformOpMove,
  kPlatformOpFindNext,
  kPlatformOpSetAttributes,
  // Not file calls: the path is null for these.
  kPlatformOpCreateThread,            // PlatformCreateThread gives false
  kPlatformOpAllocateThreadLocalSlot, // AllocateThreadLocalSlot gives no slot
  kPlatformOpSetThreadLocalValue,     // SetThreadLocalValue stores nothing and gives false
  kPlatformOpSemaphoreWait,           // a semaphore's kernel sleep returns as interrupted
  kPlatformOpAllocateMemory           // the C runtime heap gives null (malloc, calloc, realloc, aligned)
};

// Called before the operation with its native (UTF-8, '/') path, or null for calls on
// a handle and for the operations that are not file calls. Return true and set *error
// to make the call fail. The hook runs inside the memory calls of every thread: it must
// not allocate, and should check which thread it is on.
typedef bool (*PlatformFaultHook)(PlatformOperation operation, const char* nativePath, std::uint32_t* error, void* userData);

void SetPlatformFaultHook(PlatformFaultHook hook, void* userData);
PlatformFaultHook GetPlatformFaultHook();

// Used by the stand-in itself.
bool PlatformInjectedFault(PlatformOperation operation, const char* nativePath);

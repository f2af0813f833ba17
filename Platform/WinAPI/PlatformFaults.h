#pragma once
// The stand-in's faults: its error codes, the calling thread's last error, and fault
// injection. Tests run as root, where permissions do not make
// file operations fail, and a healthy machine never refuses a thread, a slot or memory;
// a hook makes a chosen call fail with a chosen error instead.

#include <cstdint>

// The error codes the stand-in reports, as Windows numbers them.
enum : std::uint32_t
{
  kPlatformErrorSuccess = 0,
  kPlatformErrorFileNotFound = 2,
  kPlatformErrorPathNotFound = 3,
  kPlatformErrorAccessDenied = 5,
  kPlatformErrorInvalidHandle = 6,
  kPlatformErrorNoMoreFiles = 18,
  kPlatformErrorWriteFault = 29,
  kPlatformErrorReadFault = 30,
  kPlatformErrorSharingViolation = 32,
  kPlatformErrorFileExists = 80,
  kPlatformErrorInvalidParameter = 87,
  kPlatformErrorDiskFull = 112,
  kPlatformErrorInvalidName = 123,
  kPlatformErrorDirNotEmpty = 145,
  kPlatformErrorAlreadyExists = 183,
  kPlatformErrorFilenameTooLong = 206
};

// The calling thread's last error, as GetLastError.
std::uint32_t PlatformGetLastError();
void PlatformSetLastError(std::uint32_t error);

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

// Faults made on purpose (tests).
void SetPlatformFaultHook(PlatformFaultHook hook, void* userData);
PlatformFaultHook GetPlatformFaultHook();

// Used by the stand-in itself.
bool PlatformInjectedFault(PlatformOperation operation, const char* nativePath);

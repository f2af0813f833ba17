#pragma once
// Fault injection for the file stand-in. Tests run as root, where permissions do not
// make operations fail; a hook makes a chosen call fail with a chosen error instead.

#include <cstdint>

enum PlatformFileOperation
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
  kPlatformOpSetAttributes
};

// Called before the operation with its native (UTF-8, '/') path, or null for calls on
// a handle. Return true and set *error to make the call fail.
typedef bool (*PlatformFaultHook)(PlatformFileOperation operation, const char* nativePath, std::uint32_t* error, void* userData);

void SetPlatformFaultHook(PlatformFaultHook hook, void* userData);
PlatformFaultHook GetPlatformFaultHook();

// Used by the stand-in itself.
bool PlatformInjectedFault(PlatformFileOperation operation, const char* nativePath);

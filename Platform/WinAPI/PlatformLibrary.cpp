/*
 * Loads a library through dlopen, looks up its exports and unloads it, with a null pointer marking
 * an invalid handle throughout.
 */
#include "Platform/WinAPI/PlatformLibrary.h"
#include <dlfcn.h>
#include "Platform/WinAPI/PlatformPathText.h"

PlatformLibraryHandle PlatformLoadLibrary(const char16_t* widePath)
{
  PlatformLibraryHandle handle;
  if (widePath == nullptr || widePath[0] == 0)
    return handle;
  char native[kPlatformNativePathSize];
  if (!PlatformWideToNativePath(widePath, native, sizeof(native)) || native[0] == 0)
    return handle;
  // RTLD_NOW makes unresolved functions fail the load instead of a later call; RTLD_LOCAL keeps
  // the library's symbols from resolving those of others.
  handle.library = dlopen(native, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

void* PlatformGetProcAddress(PlatformLibraryHandle handle, const char* exportName)
{
  if (!handle.IsValid() || exportName == nullptr)
    return nullptr;
  return dlsym(handle.library, exportName);
}

void PlatformFreeLibrary(PlatformLibraryHandle& handle)
{
  if (handle.IsValid())
    dlclose(handle.library);
  handle.library = nullptr;
}

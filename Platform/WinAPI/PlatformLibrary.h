#pragma once
// Loading native libraries and finding their exports (LoadLibraryW/GetProcAddress),
// over the dynamic linker.

struct PlatformLibraryHandle
{
  void* library = nullptr;
  bool IsValid() const { return library != nullptr; }
  bool operator==(const PlatformLibraryHandle& other) const { return library == other.library; }
};

// An empty path loads nothing: it never hands the process's own image out as a library.
PlatformLibraryHandle PlatformLoadLibrary(const char16_t* widePath);
void* PlatformGetProcAddress(PlatformLibraryHandle handle, const char* exportName);
// FreeLibrary: the handle is invalid afterwards; an invalid one is ignored.
void PlatformFreeLibrary(PlatformLibraryHandle& handle);

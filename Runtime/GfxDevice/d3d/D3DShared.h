#pragma once
// What the Direct3D 9 and 11 back ends share: releasing COM-shaped objects and
// loading their run-time library from the player's folder (or one a test names).

#include <string>
#include "Platform/WinAPI/PlatformLibrary.h"

template <class T>
void SafeRelease(T*& object)
{
  if (object != nullptr)
    object->Release();
  object = nullptr;
}

// Where a back end's library is looked for: a folder set by the owner, else the
// executable's folder.
struct D3DLibraryLocation
{
  std::string folder;
  bool folderSet = false;
  void SetFolder(const char* path)
  {
    folderSet = path != nullptr;
    folder = path != nullptr ? path : "";
  }
  std::string PathOf(const char* file) const;
  PlatformLibraryHandle Load(const char* file) const;
};

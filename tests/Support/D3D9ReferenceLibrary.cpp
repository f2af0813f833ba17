/*
 * Loads the Direct3D 9 library that lies beside the running binary and hands out its two entry
 * points, both taken from one handle that is opened once.
 */
#include "Support/D3D9ReferenceLibrary.h"
#include <dlfcn.h>
#include <climits>
#include <unistd.h>

namespace
{
void* OpenLibrary()
{
  // Opened once and kept: the back end under test opens the same file and gets
  // the same instance.
  static void* library = dlopen(GetD3D9ReferenceLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  return library;
}
}

std::string GetD3D9ReferenceLibraryPath()
{
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0)
    return "libd3d9.so";
  path[length] = 0;
  std::string folder(path);
  // Keeps the slash: "/a/b/tests" becomes "/a/b/".
  folder.resize(folder.rfind('/') + 1);
  return folder + "d3d9/libd3d9.so";
}

PFN_Direct3DCreate9 GetD3D9ReferenceCreate()
{
  void* library = OpenLibrary();
  return library != nullptr ? reinterpret_cast<PFN_Direct3DCreate9>(dlsym(library, "Direct3DCreate9")) : nullptr;
}

D3D9ReferenceControl* GetD3D9ReferenceControl()
{
  void* library = OpenLibrary();
  if (library == nullptr)
    return nullptr;
  // The library is opened with RTLD_LOCAL, so its symbols are reached through this handle.
  auto get = reinterpret_cast<PFN_D3D9ReferenceGetControl>(dlsym(library, "D3D9ReferenceGetControl"));
  return get != nullptr ? get() : nullptr;
}

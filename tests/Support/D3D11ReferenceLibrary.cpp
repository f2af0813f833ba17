/*
 * Finds the Direct3D 11 library from the folder of the running binary, loads it on first use and
 * looks up its exports by name. Both getters share one cached handle.
 */
#include "Support/D3D11ReferenceLibrary.h"
#include <dlfcn.h>
#include <climits>
#include <unistd.h>

namespace
{
void* OpenLibrary()
{
  // Opened once and kept: the back end under test opens the same file and gets
  // the same instance.
  static void* library = dlopen(GetD3D11ReferenceLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  // A failed load is kept as well: later calls get the same null without another try.
  return library;
}
}

std::string GetD3D11ReferenceLibraryPath()
{
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  // readlink adds no terminator, hence the byte held back above.
  if (length <= 0)
    return "libd3d11.so";
  path[length] = 0;
  std::string folder(path);
  folder.resize(folder.rfind('/') + 1);
  return folder + "d3d11/libd3d11.so";
}

PFN_D3D11CreateDevice GetD3D11ReferenceCreate()
{
  void* library = OpenLibrary();
  return library != nullptr ? reinterpret_cast<PFN_D3D11CreateDevice>(dlsym(library, "D3D11CreateDevice")) : nullptr;
}

D3D11ReferenceControl* GetD3D11ReferenceControl()
{
  void* library = OpenLibrary();
  if (library == nullptr)
    return nullptr;
  auto get = reinterpret_cast<PFN_D3D11ReferenceGetControl>(dlsym(library, "D3D11ReferenceGetControl"));
  return get != nullptr ? get() : nullptr;
}

/*
 * Loads the ES and EGL libraries with dlopen and fills the gGLES table by expanding the header's
 * name lists. Lookups try the libraries first and eglGetProcAddress second. LoadGLESLibrary comes
 * first; the other two functions do nothing useful until it has succeeded.
 */
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include <dlfcn.h>
#include "Runtime/Utilities/LogAssert.h"

GLESEntryPoints gGLES;

namespace
{
// The library names the original shell asks for, and the libraries that stand for them here.
struct LibraryAlias
{
  const char* name;
  const char* files[2];
};
const LibraryAlias kESLibrary = {"libGLES_CM.dll", {"libGLESv1_CM.so.1", "libEGL.so.1"}};

void* s_Libraries[2] = {};
bool s_Tried = false;
bool s_Loaded = false;

void* FindInLibraries(const char* name)
{
  for (void* library : s_Libraries)
    if (library != nullptr)
      if (void* symbol = dlsym(library, name))
        return symbol;
  return nullptr;
}

void* Find(const char* name)
{
  if (void* symbol = FindInLibraries(name))
    return symbol;
  return gGLES.eglGetProcAddress != nullptr ? reinterpret_cast<void*>(gGLES.eglGetProcAddress(name)) : nullptr;
}

// A name the libraries export is reported as loaded; the others (the OES functions)
// come from eglGetProcAddress without a line.
void* FindAndReport(const char* name)
{
  if (void* symbol = FindInLibraries(name))
  {
    ConsolePrintf("  loaded GLES: %s\n", name);
    return symbol;
  }
  return Find(name);
}
}

bool LoadGLESLibrary()
{
  // A failure is remembered too: later calls return false without trying the libraries again.
  if (s_Tried)
    return s_Loaded;
  s_Tried = true;
  // RTLD_LOCAL keeps these symbols out of global lookup, where names such as glGetString would
  // collide with desktop GL.
  for (int i = 0; i < 2; ++i)
    s_Libraries[i] = dlopen(kESLibrary.files[i], RTLD_NOW | RTLD_LOCAL);
  if (s_Libraries[0] == nullptr || s_Libraries[1] == nullptr)
  {
    // Both libraries are required, so a half-loaded pair is closed again.
    for (void*& library : s_Libraries)
      if (library != nullptr)
      {
        dlclose(library);
        library = nullptr;
      }
    ConsolePrintf("Can't find %s\n", kESLibrary.name);
    return false;
  }
#define GLES_LOAD(name) gGLES.name = reinterpret_cast<decltype(gGLES.name)>(FindAndReport(#name));
  // The EGL list goes first and begins with eglGetProcAddress, which Find needs as its fallback
  // for the names after it.
  GLES_EGL_ENTRY_POINTS(GLES_LOAD)
  GLES_CORE_ENTRY_POINTS(GLES_LOAD)
  GLES_OES_ENTRY_POINTS(GLES_LOAD)
#undef GLES_LOAD
  s_Loaded = true;
  return true;
}

void LoadGLESExtensionEntryPoints()
{
  if (!s_Loaded)
    return;
#define GLES_LOAD_MISSING(name) \
  if (gGLES.name == nullptr) \
    gGLES.name = reinterpret_cast<decltype(gGLES.name)>(Find(#name));
  GLES_CORE_ENTRY_POINTS(GLES_LOAD_MISSING)
  GLES_OES_ENTRY_POINTS(GLES_LOAD_MISSING)
#undef GLES_LOAD_MISSING
}

bool HasGLESEntryPoints()
{
  if (!s_Loaded)
    return false;
  // The OES names are left out of this test, so their users have to check them for null.
  bool all = true;
#define GLES_CHECK(name) all = all && gGLES.name != nullptr;
  GLES_EGL_ENTRY_POINTS(GLES_CHECK)
  GLES_CORE_ENTRY_POINTS(GLES_CHECK)
#undef GLES_CHECK
  return all;
}

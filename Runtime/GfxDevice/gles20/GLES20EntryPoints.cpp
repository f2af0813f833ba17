/*
 * Fills the gGLES20 table by name and answers lookups by index or name. The header's macro lists
 * expand into kSlots, which pairs each name with the address of its member, and loading and
 * lookups both walk that array. File names set through SetGLES20LibraryFiles affect only later
 * loads.
 */
#include "Runtime/GfxDevice/gles20/GLES20EntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"
#include <cstring>
#include <dlfcn.h>

GLES20EntryPoints gGLES20;

namespace
{
// slot is the address of the table member, not of the function; oes marks names that may fall back
// to eglGetProcAddress.
struct EntrySlot
{
  const char* name;
  void* slot;
  bool oes;
};

#define GLES20_SLOT(name) {#name, &gGLES20.name, false},
#define GLES20_OES_SLOT(name) {#name, &gGLES20.name, true},
const EntrySlot kSlots[] = {GLES20_EGL_ENTRY_POINTS(GLES20_SLOT) GLES20_COMMON_ENTRY_POINTS(GLES20_SLOT)
                              GLES20_ES1_FLOAT_ENTRY_POINTS(GLES20_SLOT) GLES20_ES1_FIXED_ENTRY_POINTS(GLES20_SLOT)
                                GLES20_ES2_ENTRY_POINTS(GLES20_SLOT) GLES20_OES_FRAMEBUFFER_ENTRY_POINTS(GLES20_OES_SLOT)
                                  GLES20_OES_BUFFER_ENTRY_POINTS(GLES20_OES_SLOT)};
#undef GLES20_SLOT
#undef GLES20_OES_SLOT
// Adding a name to a list without raising the count stops the build here.
static_assert(sizeof(kSlots) / sizeof(kSlots[0]) == kGLES20EntryPointCount);

const char* s_EglFile = "libEGL.so.1";
const char* s_GlesFile = "libGLESv2.so.2";

void Store(const EntrySlot& entry, void* address)
{
  // Every slot is one function pointer wide, whatever its type.
  std::memcpy(entry.slot, &address, sizeof(address));
}
} // namespace

const char* GetGLES20EntryPointName(int index)
{
  return index >= 0 && index < kGLES20EntryPointCount ? kSlots[index].name : "";
}

GLES20UntypedProc GetGLES20EntryPoint(const char* name)
{
  for (const EntrySlot& entry : kSlots)
    if (std::strcmp(entry.name, name) == 0)
    {
      GLES20UntypedProc proc = nullptr;
      std::memcpy(&proc, entry.slot, sizeof(proc));
      return proc;
    }
  return nullptr;
}

void SetGLES20LibraryFiles(const char* eglFile, const char* glesFile)
{
  s_EglFile = eglFile != nullptr ? eglFile : "libEGL.so.1";
  s_GlesFile = glesFile != nullptr ? glesFile : "libGLESv2.so.2";
}

bool LoadGLES20Libraries()
{
  void* gles = dlopen(s_GlesFile, RTLD_NOW | RTLD_GLOBAL);
  if (gles == nullptr)
  {
    ConsolePrintf("Can't find libGLESv2.dll\n");
    return false;
  }
  // RTLD_GLOBAL lets a dlsym search with RTLD_DEFAULT find EGL functions outside the table.
  void* egl = dlopen(s_EglFile, RTLD_NOW | RTLD_GLOBAL);
  if (egl == nullptr)
  {
    ConsolePrintf("Can't find libEGL.dll\n");
    return false;
  }
  for (const EntrySlot& entry : kSlots)
    if (void* address = dlsym(egl, entry.name))
    {
      ConsolePrintf("  loaded EGL: %s\n", entry.name);
      Store(entry, address);
    }
  // Runs second so that the ES library's address wins where both export a name.
  for (const EntrySlot& entry : kSlots)
    if (void* address = dlsym(gles, entry.name))
    {
      ConsolePrintf("  loaded GLES2: %s\n", entry.name);
      Store(entry, address);
    }
  // The dispatching ES library exports no extension function: those come from EGL.
  typedef void* (*GetProc)(const char*);
  // Only OES slots still null are filled. An address obtained here does not prove support, since
  // eglGetProcAddress may return one for an unsupported function.
  GetProc getProc = reinterpret_cast<GetProc>(dlsym(egl, "eglGetProcAddress"));
  if (getProc != nullptr)
    for (const EntrySlot& entry : kSlots)
    {
      void* current = nullptr;
      std::memcpy(&current, entry.slot, sizeof(current));
      if (entry.oes && current == nullptr)
        if (void* address = getProc(entry.name))
          Store(entry, address);
    }
  return true;
}

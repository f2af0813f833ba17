/*
 * Fills one process-wide table with the driver's function pointers, expanding the same name list
 * for the table, the names and the lookups so that their order can't drift apart.
 */
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Platform/GLContext/GLContextSystem.h"

GLExtensionEntryPoints gGL;

const char* const kGLEntryPointNames[kGLEntryPointCount] = {
#define GL_ENTRY_POINT_NAME(name) #name,
  GL_ALL_ENTRY_POINTS(GL_ENTRY_POINT_NAME)
#undef GL_ENTRY_POINT_NAME
};

void LoadGLExtensionEntryPoints()
{
  GLContextSystem* system = GetGLContextSystem();
  if (system == nullptr)
    return;
// Each lookup overwrites its slot, so a second call replaces the earlier pointers.
#define GL_ENTRY_POINT_LOAD(name) gGL.name = reinterpret_cast<decltype(gGL.name)>(system->GetProcAddress(#name));
  GL_ALL_ENTRY_POINTS(GL_ENTRY_POINT_LOAD)
#undef GL_ENTRY_POINT_LOAD
  if (gGL.glBlendColor == nullptr)
    gGL.glBlendColor = reinterpret_cast<decltype(gGL.glBlendColor)>(system->GetProcAddress("glBlendColorEXT"));
  if (gGL.glTexImage3D == nullptr)
    gGL.glTexImage3D = reinterpret_cast<decltype(gGL.glTexImage3D)>(system->GetProcAddress("glTexImage3DEXT"));
}

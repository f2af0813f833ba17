#pragma once
// Render surfaces of the OpenGL ES 1.x device: colour surfaces are textures, depth
// surfaces renderbuffers (or textures), all attached when bound to the one shared
// framebuffer object of the device.

#include <cstdint>
#include "Runtime/GfxDevice/opengles/GLESIncludes.h"

class GfxDeviceGLES;

struct RenderSurfaceGLES
{
  uint32_t textureID = 0;
  int width = 0, height = 0;
  bool color = true;
  GLuint renderbuffer = 0;
  int format = 0;           // colour: render texture format; depth: 0 none, 1 16-bit, else 24
  uint32_t createFlags = 0; // bit 0 cube map, bit 1 mip maps after rendering
};

// The bound colour surface's format, else the default framebuffer's.
int GetCurrentRenderFormatGLES(GfxDeviceGLES& device);
void GrabIntoTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, int x, int y, int width, int height);

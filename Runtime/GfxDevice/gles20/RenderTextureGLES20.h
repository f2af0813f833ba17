#pragma once
// Render surfaces of the ES 2.0 device: a colour or depth surface backed by a texture
// (when the render texture gave one) or a renderbuffer, attached when active to the
// one framebuffer the device shares; switching back to the window; grabs.

#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

enum RenderSurfaceFlagsGLES20 : uint32_t { kRenderSurfaceCubeGLES20 = 1, kRenderSurfaceMipmappedGLES20 = 2 };

struct RenderSurfaceGLES20
{
  TextureID texture = 0;
  int width = 0, height = 0;
  bool color = true;
  unsigned renderbuffer = 0;
  int format = 0;   // render texture format (colour) or depth format (0 none, 1 16-bit, 2 24-bit with stencil)
  uint32_t flags = 0;
};

RenderSurfaceGLES20* CreateRenderColorSurfaceGLES20(GfxDevice& device, TextureID texture, int width, int height, uint32_t flags, int format);
RenderSurfaceGLES20* CreateRenderDepthSurfaceGLES20(GfxDevice& device, TextureID texture, int width, int height, int depthFormat);
void DestroyRenderSurfaceGLES20(GfxDevice& device, RenderSurfaceGLES20* surface);
// True when the binding changed.
bool BindRenderSurfacesGLES20(GfxDevice& device, RenderSurfaceGLES20* color, RenderSurfaceGLES20* depth, int face, unsigned framebuffer);
RenderSurfaceGLES20* GetActiveColorSurfaceGLES20();
RenderSurfaceGLES20* GetActiveDepthSurfaceGLES20();
// Render texture format of what is being drawn into: the active colour surface's, else
// the bound renderbuffer's or the window's as GL reports them.
int GetRenderTargetFormatGLES20();
// False when the active colour surface has a depth format.
bool ActiveColorSurfaceTakesColor();
void GrabIntoRenderTextureGLES20(GfxDevice& device, RenderSurfaceGLES20* color, int x, int y, int width, int height);
// No surfaces active and the window's framebuffer unknown (a device going away).
void ResetRenderSurfacesGLES20();

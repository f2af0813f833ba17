#pragma once
// Render surfaces of the OpenGL device: colour surfaces are textures (2D or cube) or,
// for depth-only formats, colour renderbuffers; depth surfaces are depth textures or
// depth (depth-stencil) renderbuffers. Every render texture is drawn through the
// device's one framebuffer object by attaching its surfaces to it.

#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"

class GfxDeviceGL;

enum RenderSurfaceFlagsGL : uint32_t { kRenderSurfaceCube = 1, kRenderSurfaceMipmapped = 2, kRenderSurfaceSRGB = 4 };

struct RenderSurfaceGL
{
  TextureID texture = 0;
  int width = 0, height = 0;
  bool color = true;
  GLuint renderbuffer = 0;
  int format = 0;        // colour: render texture format; depth: 0 none, 1 16-bit, 2 24-bit
  uint32_t flags = 0;    // colour only
  int64_t bytes = 0;     // counted against the video memory
};

struct ActiveRenderTargetsGL
{
  RenderSurfaceGL* colors[4] = {};
  int count = 0;
  RenderSurfaceGL* depth = nullptr;
  int face = -1;
  GLuint defaultFramebuffer = 0;   // stands for the back buffer
};
ActiveRenderTargetsGL& GetActiveRenderTargetsGL();
// The back buffer and no surfaces (a new or departing device).
void ResetActiveRenderTargetsGL();

RenderSurfaceGL* CreateRenderColorSurfaceGL(GfxDeviceGL& device, TextureID texture, int width, int height, int format, uint32_t flags);
RenderSurfaceGL* CreateRenderDepthSurfaceGL(GfxDeviceGL& device, TextureID texture, int width, int height, int depthFormat);
void DestroyRenderSurfaceGL(GfxDeviceGL& device, RenderSurfaceGL*& surface);
// False when nothing changed (and then no GL call was made).
bool SetRenderTargetsGL(GfxDeviceGL& device, int count, RenderSurfaceGL** colors, RenderSurfaceGL* depth, int face, GLuint framebuffer);
bool ActiveRenderTargetHasColor();
void GrabIntoRenderTextureGL(GfxDeviceGL& device, RenderSurfaceGL* surface, int x, int y, int width, int height);

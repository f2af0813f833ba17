/*
 * Allocates storage for colour and depth surfaces, attaches them to a framebuffer object as render
 * targets, and frees them. The targets in use are recorded in s_Active: SetRenderTargetsGL
 * compares against it to skip a switch that changes nothing, rebuilds the mips of the first colour
 * surface it leaves, and then stores the new set. DestroyRenderSurfaceGL looks there too, and
 * moves rendering to the default framebuffer before it deletes a surface in use. Creation and mip
 * rebuilding go through texture unit 0 and replace its binding.
 */
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Holds plain pointers and owns none of the surfaces, so a surface must leave this record before
// it is deleted.
ActiveRenderTargetsGL s_Active;

// Surfaces of these formats are created as colour surfaces but never attached with their texture
// as a colour target.
bool IsDepthFormat(int format) { return format == 1 || format == 3; }

struct ColorFormatGL
{
  GLenum internal, pixelFormat, pixelType;
  int bytesPerPixel;
};

bool ColorFormat(int format, bool srgb, ColorFormatGL& out)
{
  switch (format)
  {
  // Only this format has an sRGB variant; the others ignore the flag.
  case 0: out = {srgb ? GLenum(GL_SRGB8_ALPHA8) : GLenum(GL_RGBA), GL_BGRA, GL_UNSIGNED_BYTE, 4}; return true;
  case 2: out = {GL_RGBA16F_ARB, GL_BGRA, GL_HALF_FLOAT_ARB, 8}; return true;
  case 4: out = {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2}; return true;
  case 5: out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4, 2}; return true;
  case 6: out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1, 2}; return true;
  default: return false;
  }
}

// A mipmapped surface's chain, rebuilt once rendering has left it; a cube map
// rebuilds through its own target.
void RebuildMips(GfxDeviceGL& device, const RenderSurfaceGL* surface)
{
  if (surface == nullptr || !(surface->flags & kRenderSurfaceMipmapped) || surface->texture == 0)
    return;
  const bool cube = (surface->flags & kRenderSurfaceCube) != 0;
  // GL generates mips for the texture bound to the target, so the surface's texture has to be
  // bound first.
  device.SetTexture(0, surface->texture, cube ? kTexDimCUBE : kTexDim2D);
  gGL.glGenerateMipmapEXT(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
}
}

ActiveRenderTargetsGL& GetActiveRenderTargetsGL() { return s_Active; }

// Forgets the targets without touching GL; the stored default framebuffer returns to its initial
// value as well.
void ResetActiveRenderTargetsGL() { s_Active = ActiveRenderTargetsGL(); }

RenderSurfaceGL* CreateRenderColorSurfaceGL(GfxDeviceGL& device, TextureID texture, int width, int height, int format, uint32_t flags)
{
  // The range test on format comes before the table lookup it guards.
  if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= GraphicsCaps::kRenderTextureFormatFlags ||
      !gGraphicsCaps.supportsRenderTextureFormat[format] || width <= 0 || height <= 0)
    return nullptr;
  RenderSurfaceGL* surface = new RenderSurfaceGL();
  surface->texture = texture;
  surface->width = width;
  surface->height = height;
  surface->color = true;
  surface->format = format;
  surface->flags = flags;
  // No colour storage is allocated for the texture here. Where a framebuffer needs a colour
  // attachment even for depth rendering, an RGBA8 renderbuffer of the same size fills that place.
  if (IsDepthFormat(format))
  {
    if (gGraphicsCaps.gl.forceColorBufferWithDepthFBO)
    {
      gGL.glGenRenderbuffersEXT(1, &surface->renderbuffer);
      gGL.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, surface->renderbuffer);
      gGL.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
      surface->bytes = int64_t(width) * height * 4;
    }
    return surface;
  }
  ColorFormatGL gl;
  // Without an entry in the format table nothing has been allocated in GL yet, so deleting the
  // record is enough.
  if (!ColorFormat(format, (flags & kRenderSurfaceSRGB) != 0, gl))
  {
    delete surface;
    return nullptr;
  }
  const bool cube = (flags & kRenderSurfaceCube) != 0;
  device.SetTexture(0, texture, cube ? kTexDimCUBE : kTexDim2D);
  if (cube)
  {
    for (int face = 0; face < 6; ++face)
      gGL.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(gl.internal), width, height, 0, gl.pixelFormat, gl.pixelType, nullptr);
    if (flags & kRenderSurfaceMipmapped)
      gGL.glGenerateMipmapEXT(GL_TEXTURE_CUBE_MAP);
  }
  else
  {
    gGL.glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl.internal), width, height, 0, gl.pixelFormat, gl.pixelType, nullptr);
    if (flags & kRenderSurfaceMipmapped)
      gGL.glGenerateMipmapEXT(GL_TEXTURE_2D);
  }
  // A full mip chain adds about a third, hence 4/3 against 3/3. A 256 by 256 surface of format 0
  // takes 262144 bytes, or 349525 with mips. The widening to 64 bits comes first so that the
  // product does not overflow.
  surface->bytes = int64_t(width) * height * gl.bytesPerPixel * (cube ? 6 : 1) * ((flags & kRenderSurfaceMipmapped) ? 4 : 3) / 3;
  return surface;
}

RenderSurfaceGL* CreateRenderDepthSurfaceGL(GfxDeviceGL& device, TextureID texture, int width, int height, int depthFormat)
{
  if (!gGraphicsCaps.hasRenderToTexture || width <= 0 || height <= 0)
    return nullptr;
  RenderSurfaceGL* surface = new RenderSurfaceGL();
  surface->texture = texture;
  surface->width = width;
  surface->height = height;
  surface->color = false;
  surface->format = depthFormat;
  GLenum internal = GL_DEPTH_COMPONENT24, pixelFormat = GL_DEPTH_COMPONENT, pixelType = GL_UNSIGNED_BYTE;
  // Format 1 asks for 16 bits and format 2 for depth with stencil. Without stencil support format
  // 2 stays at plain 24 bits, and SetRenderTargetsGL makes the same test before it attaches a
  // stencil.
  if (depthFormat == 1)
    internal = GL_DEPTH_COMPONENT16;
  else if (depthFormat == 2 && gGraphicsCaps.hasRenderTargetStencil)
  {
    internal = GL_DEPTH24_STENCIL8_EXT;
    pixelFormat = GL_DEPTH_STENCIL_EXT;
    pixelType = GL_UNSIGNED_INT_24_8_EXT;
  }
  const int bytes = depthFormat == 1 ? 2 : 4;
  if (texture != 0)
  {
    device.SetTexture(0, texture, kTexDim2D);
    gGL.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), width, height, 0, pixelFormat, pixelType, nullptr);
    surface->bytes = int64_t(width) * height * bytes;
  }
  else if (depthFormat != 0)
  {
    gGL.glGenRenderbuffersEXT(1, &surface->renderbuffer);
    gGL.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, surface->renderbuffer);
    gGL.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, internal, width, height);
    surface->bytes = int64_t(width) * height * bytes;
  }
  return surface;
}

// Returns true if the targets changed and false if they were already set. Both a first colour
// surface and a depth surface are needed to leave the default framebuffer.
bool SetRenderTargetsGL(GfxDeviceGL& device, int count, RenderSurfaceGL** colors, RenderSurfaceGL* depth, int face, GLuint framebuffer)
{
  count = std::clamp(count, 0, 4);
  GraphicsContextGL current = GraphicsContextGL::FromCurrent();
  GraphicsContextGL* master = GetMasterGraphicsContext();
  GraphicsContextGL* main = GetMainGraphicsContext();
  // Framebuffer objects belong to a single context, so the switch is made in the main one. This
  // precedes the comparison, so the context can change even when the result is false.
  if (master != nullptr && main != nullptr && main != master && current.rc == master->rc)
    MakeGraphicsContextCurrent(main, 0);
  // The face is compared as well, because all six faces of a cube map share one surface.
  bool same = count == s_Active.count && depth == s_Active.depth && face == s_Active.face;
  for (int i = 0; same && i < count; ++i)
    same = colors[i] == s_Active.colors[i];
  if (same)
    return false;
  GfxFrameStats& stats = device.GetFrameStats();
  if (stats.collecting)
    ++stats.renderTextureSwitches;
  RenderSurfaceGL* first = count > 0 ? colors[0] : nullptr;
  if (first == nullptr || depth == nullptr)
    gGL.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, s_Active.defaultFramebuffer);
  else
  {
    gGL.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    GLenum drawBuffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    bool hasColor = true;
    for (int i = 0; i < count; ++i)
    {
      const GLenum attachment = GL_COLOR_ATTACHMENT0_EXT + i;
      RenderSurfaceGL* c = colors[i];
      if (c != nullptr && c->texture != 0 && !IsDepthFormat(c->format))
      {
        // A face of -1 is treated as face 0.
        const GLenum target = (c->flags & kRenderSurfaceCube) ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::max(face, 0)) : GLenum(GL_TEXTURE_2D);
        gGL.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, target, c->texture, 0);
        drawBuffers[i] = attachment;
      }
      else if (c != nullptr && c->renderbuffer != 0)
      {
        gGL.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, c->renderbuffer);
        drawBuffers[i] = attachment;
      }
      else
      {
        // The framebuffer object keeps its attachments between uses, so an empty slot has to be
        // detached or the previous surface would stay in it.
        gGL.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, 0);
        if (i == 0)
          hasColor = false;
      }
    }
    if (count < 2 || gGraphicsCaps.maxMRTs < 2)
      gGL.glDrawBuffer(drawBuffers[0]);
    else
      gGL.glDrawBuffersARB(count, drawBuffers);
    // Reading from an attachment that is not there would make the framebuffer incomplete, so
    // reading is turned off when slot 0 has no colour.
    gGL.glReadBuffer(hasColor ? GL_COLOR_ATTACHMENT0_EXT : GL_NONE);
    const bool stencil = gGraphicsCaps.hasRenderTargetStencil && depth->format == 2;
    if (depth->texture != 0)
    {
      gGL.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depth->texture, 0);
      if (stencil)
        gGL.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, depth->texture, 0);
      else
        gGL.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
    }
    else
    {
      gGL.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth->renderbuffer);
      gGL.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, stencil ? depth->renderbuffer : 0);
    }
  }
  // Placed after the framebuffer switch, when the old surface is no longer drawn to, and before
  // s_Active is overwritten, which still names it. Moving to another face of a mipmapped cube map
  // also rebuilds its chain.
  RebuildMips(device, s_Active.colors[0]);
  for (int i = 0; i < 4; ++i)
    s_Active.colors[i] = i < count ? colors[i] : nullptr;
  s_Active.count = count;
  s_Active.depth = depth;
  s_Active.face = face;
  return true;
}

void DestroyRenderSurfaceGL(GfxDeviceGL& device, RenderSurfaceGL*& surface)
{
  if (surface == nullptr)
    return;
  // Off the target before the texture goes, so that leaving it (the mip rebuild)
  // never binds a deleted name.
  int positions = s_Active.depth == surface ? 1 : 0;
  // One surface can fill several slots, and each of them counts.
  for (int i = 0; i < s_Active.count; ++i)
    positions += s_Active.colors[i] == surface ? 1 : 0;
  if (positions > 0)
  {
    for (int i = 0; i < positions; ++i)
      ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    RenderSurfaceGL* none = nullptr;
    // A single null colour without depth selects the default framebuffer, so the other surfaces of
    // the set are dropped as targets too.
    SetRenderTargetsGL(device, 1, &none, nullptr, -1, s_Active.defaultFramebuffer);
  }
  if (surface->texture != 0)
    device.DeleteTexture(surface->texture);
  if (surface->renderbuffer != 0)
    gGL.glDeleteRenderbuffersEXT(1, &surface->renderbuffer);
  delete surface;
  // Clears the caller's own pointer; copies held elsewhere are left dangling.
  surface = nullptr;
}

// No first surface means the default framebuffer, which counts as having colour. A depth format
// gives false even if a colour renderbuffer was attached to stand beside it.
bool ActiveRenderTargetHasColor()
{
  const RenderSurfaceGL* first = s_Active.colors[0];
  return first == nullptr || !IsDepthFormat(first->format);
}

void GrabIntoRenderTextureGL(GfxDeviceGL& device, RenderSurfaceGL* surface, int x, int y, int width, int height)
{
  if (surface == nullptr || surface->texture == 0)
    return;
  device.SetTexture(0, surface->texture, kTexDim2D);
  gGL.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Copies from the current read buffer, with x and y as the lower left corner, to the origin of
  // level 0. The storage is not resized, so width and height must fit the texture, and smaller mip
  // levels keep their old content.
  gGL.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

/*
 * Creates, binds, copies into and destroys the color and depth surfaces behind render textures. A
 * surface holds either a texture that can be sampled or a renderbuffer, and
 * BindRenderSurfacesGLES20 attaches a color and depth pair to the caller's framebuffer or returns
 * to the window's. The active pair and face are kept in file-level variables, which the bind call
 * uses to skip repeated switches and the query functions read. They are plain pointers, so a
 * surface has to be destroyed through DestroyRenderSurfaceGLES20, which unbinds it first.
 */
#include "Runtime/GfxDevice/gles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/gles20/GLES20EntryPoints.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include <vector>

namespace
{
// Both null means the window is the target. The surfaces are not owned here.
RenderSurfaceGLES20* s_ActiveColor = nullptr;
RenderSurfaceGLES20* s_ActiveDepth = nullptr;
int s_ActiveFace = -1;
// -1 means not read yet; GL framebuffer names are never negative.
GLint s_WindowFramebuffer = -1;

void ColorStorage(int format, GLenum& glFormat, GLenum& type)
{
  // The numbers are the engine's render texture formats; GetRenderTargetFormatGLES20 maps 4, 5 and
  // 6 back the same way. A format not listed leaves both values 0.
  switch (format)
  {
  case 0: glFormat = GL_RGBA, type = GL_UNSIGNED_BYTE; break;
  case 4: glFormat = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5; break;
  case 5: glFormat = GL_RGBA, type = GL_UNSIGNED_SHORT_4_4_4_4; break;
  case 6: glFormat = GL_RGBA, type = GL_UNSIGNED_SHORT_5_5_5_1; break;
  default: glFormat = 0, type = 0; break;
  }
}

// A power of two shares no bits with the number below it: 64 & 63 is 0, while 96 & 95 is 64. Zero
// and negative sizes are refused first.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
} // namespace

RenderSurfaceGLES20* CreateRenderColorSurfaceGLES20(GfxDevice& device, TextureID texture, int width, int height, uint32_t flags, int format)
{
  // The range is tested before the format is used as an index into the support table.
  if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= int(sizeof(gGraphicsCaps.supportsRenderTextureFormat)) ||
      !gGraphicsCaps.supportsRenderTextureFormat[format])
    return nullptr;
  RenderSurfaceGLES20* surface = new RenderSurfaceGLES20();
  surface->texture = texture;
  surface->width = width;
  surface->height = height;
  surface->color = true;
  surface->format = format;
  surface->flags = flags;
  // A depth format is rendered for its depth, so its color side is just a small RGBA4 renderbuffer
  // that serves as the framebuffer's color attachment. The texture is recorded but gets no storage
  // here.
  if (IsDepthRenderTextureFormat(format))
  {
    gGLES20.glGenRenderbuffers(1, &surface->renderbuffer);
    gGLES20.glBindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
    gGLES20.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, width, height);
    return surface;
  }
  GLenum glFormat = 0, type = 0;
  ColorStorage(format, glFormat, type);
  const bool cube = (flags & kRenderSurfaceCubeGLES20) != 0;
  // The GL calls below work on the texture bound to the active unit, so it has to be bound first.
  device.SetTexture(0, texture, cube ? kTexDimCUBE : kTexDim2D);
  if (cube)
  {
    // The six face targets have consecutive values starting at positive X. All faces need storage
    // of the same size, and the null data leaves their content undefined.
    for (int face = 0; face < 6; ++face)
      gGLES20.glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GLint(glFormat), width, height, 0, glFormat, type, nullptr);
    return surface;
  }
  // ES 2.0 can sample a texture whose size is not a power of two only with clamped edges and a
  // filter without mipmaps; GL's defaults are repeat and a mipmapped filter.
  gGLES20.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gGLES20.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gGLES20.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gGLES20.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gGLES20.glTexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat), width, height, 0, glFormat, type, nullptr);
  if (flags & kRenderSurfaceMipmappedGLES20)
  {
    ConsolePrintf("WARNING: Render target created with mip-map chain - potential performance penalty!\n");
    // Allocates the smaller levels. BindRenderSurfacesGLES20 fills them again each time the target
    // is switched away from.
    gGLES20.glGenerateMipmap(GL_TEXTURE_2D);
  }
  return surface;
}

RenderSurfaceGLES20* CreateRenderDepthSurfaceGLES20(GfxDevice& device, TextureID texture, int width, int height, int depthFormat)
{
  if (!gGraphicsCaps.hasRenderToTexture)
    return nullptr;
  // Textures and renderbuffers name their storage differently, so both variants are chosen
  // together and only one is used below. Without a better match the renderbuffer gets 16 bits.
  GLenum textureFormat = GL_DEPTH_COMPONENT, type = GL_UNSIGNED_INT, renderbufferFormat = GL_DEPTH_COMPONENT16;
  if (depthFormat == 2 && gGraphicsCaps.hasRenderTargetStencil)
  {
    textureFormat = GL_DEPTH_STENCIL_OES;
    type = GL_UNSIGNED_INT_24_8_OES;
    renderbufferFormat = GL_DEPTH24_STENCIL8_OES;
  }
  else if (depthFormat == 2 && gGraphicsCaps.gles20.hasDepth24)
  {
    // Never taken on Mesa (packed depth-stencil is there); kept as the drivers without it need.
    type = GL_UNSIGNED_BYTE;
    renderbufferFormat = GL_DEPTH_COMPONENT24_OES;
  }
  RenderSurfaceGLES20* surface = new RenderSurfaceGLES20();
  surface->texture = texture;
  surface->width = width;
  surface->height = height;
  surface->color = false;
  surface->format = depthFormat;
  // A texture is given when the depth is to be sampled later; otherwise a renderbuffer is enough.
  if (texture != 0)
  {
    device.SetTexture(0, texture, kTexDim2D);
    gGLES20.glTexImage2D(GL_TEXTURE_2D, 0, GLint(textureFormat), width, height, 0, textureFormat, type, nullptr);
    gGLES20.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gGLES20.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gGLES20.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGLES20.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  else
  {
    gGLES20.glGenRenderbuffers(1, &surface->renderbuffer);
    gGLES20.glBindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
    gGLES20.glRenderbufferStorage(GL_RENDERBUFFER, renderbufferFormat, width, height);
  }
  return surface;
}

void DestroyRenderSurfaceGLES20(GfxDevice& device, RenderSurfaceGLES20* surface)
{
  if (surface == nullptr)
    return;
  if (surface->texture != 0)
    device.DeleteTexture(surface->texture);
  // Has to happen before the delete, or the file-level pointers would refer to freed memory.
  if (surface == s_ActiveColor || surface == s_ActiveDepth)
  {
    ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    BindRenderSurfacesGLES20(device, nullptr, nullptr, -1, 0);
  }
  if (surface->renderbuffer != 0)
    gGLES20.glDeleteRenderbuffers(1, &surface->renderbuffer);
  delete surface;
}

bool BindRenderSurfacesGLES20(GfxDevice& device, RenderSurfaceGLES20* color, RenderSurfaceGLES20* depth, int face, unsigned framebuffer)
{
  // Switching to the same pair and face does nothing and returns false. The framebuffer argument
  // is not part of the test.
  if (color == s_ActiveColor && depth == s_ActiveDepth && face == s_ActiveFace)
    return false;
  // Read before the first switch made here, while the window's framebuffer is still bound. Its
  // name need not be 0 on every platform.
  if (s_WindowFramebuffer == -1)
    gGLES20.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s_WindowFramebuffer);
  GfxFrameStats& stats = device.GetFrameStats();
  if (stats.collecting)
    ++stats.renderTextureSwitches;
  // Both surfaces are needed to draw off screen; if either is null the window becomes the target.
  if (color != nullptr && depth != nullptr)
  {
    gGLES20.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (!IsDepthRenderTextureFormat(color->format) && color->texture != 0)
    {
      // A face of -1 or 0 selects positive X; face 3 selects the target three after it.
      const GLenum target = (color->flags & kRenderSurfaceCubeGLES20) ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + (face > 0 ? face : 0))
                                                                      : GL_TEXTURE_2D;
      gGLES20.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, color->texture, 0);
    }
    else if (color->renderbuffer != 0)
      gGLES20.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color->renderbuffer);
    if (depth->texture != 0)
      gGLES20.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth->texture, 0);
    else
      gGLES20.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
  }
  else
  {
    GLint current = 0;
    gGLES20.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
    // Detaches the surfaces so the framebuffer object does not hold on to them after the switch.
    // The test keeps these calls away from the window's own framebuffer.
    if (current != s_WindowFramebuffer)
    {
      gGLES20.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
      gGLES20.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    gGLES20.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(s_WindowFramebuffer));
  }
  // s_ActiveColor still names the previous target here, whose drawing is now finished, so its
  // smaller levels are rebuilt from level 0. The variables may only be updated after this step.
  if (s_ActiveColor != nullptr && (s_ActiveColor->flags & kRenderSurfaceMipmappedGLES20) && s_ActiveColor->texture != 0)
  {
    device.SetTexture(0, s_ActiveColor->texture, kTexDim2D);
    gGLES20.glGenerateMipmap(GL_TEXTURE_2D);
  }
  s_ActiveColor = color;
  s_ActiveDepth = depth;
  s_ActiveFace = face;
  return true;
}

RenderSurfaceGLES20* GetActiveColorSurfaceGLES20() { return s_ActiveColor; }
RenderSurfaceGLES20* GetActiveDepthSurfaceGLES20() { return s_ActiveDepth; }

bool ActiveColorSurfaceTakesColor()
{
  // The window takes color; a surface with a depth format does not, although it has a color
  // renderbuffer.
  return s_ActiveColor == nullptr || !IsDepthRenderTextureFormat(s_ActiveColor->format);
}

void GrabIntoRenderTextureGLES20(GfxDevice& device, RenderSurfaceGLES20* color, int x, int y, int width, int height)
{
  if (color == nullptr)
    return;
  device.SetTexture(0, color->texture, kTexDim2D);
  gGLES20.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Power-of-two textures are filled directly from the bound framebuffer, starting at texel 0,0
  // and keeping their storage. Other sizes go through memory below.
  if (IsPowerOfTwo(color->width) && IsPowerOfTwo(color->height))
  {
    gGLES20.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    return;
  }
  // The readback is RGBA with 8 bits per channel, which matches only format 0.
  if (color->format != 0)
  {
    ErrorString(FormatToString("Unsupported render texture format :%d", color->format).c_str());
    return;
  }
  // Converting the width first makes the whole product size_t, so it does not overflow an int. A
  // 100 x 50 area takes 20000 bytes.
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  gGLES20.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // Replaces the whole level, so the texture takes on the size of the copied area.
  gGLES20.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

int GetRenderTargetFormatGLES20()
{
  // Tries the known surface first, then the bound renderbuffer, and last the channel sizes of the
  // current framebuffer.
  if (s_ActiveColor != nullptr)
    return s_ActiveColor->format;
  GLint renderbuffer = 0;
  gGLES20.glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
  if (renderbuffer != 0)
  {
    GLint internal = 0;
    gGLES20.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &internal);
    // Internal formats other than these three are reported as 0.
    return internal == GL_RGBA4 ? 5 : internal == GL_RGB5_A1 ? 6 : internal == GL_RGB565 ? 4 : 0;
  }
  GLint r = 0, g = 0, b = 0, a = 0;
  gGLES20.glGetIntegerv(GL_RED_BITS, &r);
  gGLES20.glGetIntegerv(GL_GREEN_BITS, &g);
  gGLES20.glGetIntegerv(GL_BLUE_BITS, &b);
  gGLES20.glGetIntegerv(GL_ALPHA_BITS, &a);
  return RenderTextureFormatFromColorBits(r, g, b, a);
}

void ResetRenderSurfacesGLES20()
{
  // Only forgets the state: no GL call is made and no surface is freed. The next switch reads the
  // window's framebuffer again.
  s_ActiveColor = s_ActiveDepth = nullptr;
  s_ActiveFace = -1;
  s_WindowFramebuffer = -1;
}

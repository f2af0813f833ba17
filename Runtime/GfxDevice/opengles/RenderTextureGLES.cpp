/*
 * Creates, binds and destroys the colour and depth surfaces that the ES 1.x device renders into,
 * and copies framebuffer pixels back into textures. One framebuffer object, made on first use,
 * serves every offscreen target: BindRenderSurfaces attaches the chosen pair to it, or binds
 * framebuffer 0 when either is absent. Surfaces are heap objects handed out as opaque handles and
 * must come back through DestroyRenderSurface. The bound pair lives in m_State, where the format
 * query, the colour test and the getters read it. Texture work goes through SetTexture on unit 0,
 * so that unit's binding changes as a side effect.
 */
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Gives the upload format and type for a render texture format; for example 4 yields GL_RGB with
// 5_6_5 shorts, two bytes a texel. Other numbers return false with both outputs zeroed.
bool FormatOf(int format, GLenum& glFormat, GLenum& glType)
{
  switch (format)
  {
  case 0: glFormat = GL_RGBA; glType = GL_UNSIGNED_BYTE; return true;
  case 4: glFormat = GL_RGB; glType = GL_UNSIGNED_SHORT_5_6_5; return true;
  case 5: glFormat = GL_RGBA; glType = GL_UNSIGNED_SHORT_4_4_4_4; return true;
  case 6: glFormat = GL_RGBA; glType = GL_UNSIGNED_SHORT_5_5_5_1; return true;
  default: glFormat = 0; glType = 0; return false;
  }
}

// A power of two shares no bits with its predecessor: 64 & 63 is 0, while 96 & 95 is 64. The v > 0
// test is needed because 0 would pass the bit test.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Works on the framebuffer bound at the time. A texture takes precedence over a renderbuffer, and
// a surface with neither leaves the attachment point as it was.
void Attach(GLenum attachment, const RenderSurfaceGLES* surface)
{
  if (surface->textureID != 0)
    gGLES.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, attachment, GL_TEXTURE_2D, surface->textureID, 0);
  else if (surface->renderbuffer != 0)
    gGLES.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, attachment, GL_RENDERBUFFER_OES, surface->renderbuffer);
}

bool HasFramebufferFunctions() { return gGLES.glGenFramebuffersOES != nullptr && gGLES.glBindFramebufferOES != nullptr; }
}

void GfxDeviceGLES::EnsureFramebuffer()
{
  // While any condition fails the name stays 0, so later calls try again, and BindRenderSurfaces
  // keeps to framebuffer 0.
  if (m_State.framebuffer == 0 && gGraphicsCaps.hasRenderToTexture && HasFramebufferFunctions())
    gGLES.glGenFramebuffersOES(1, &m_State.framebuffer);
}

bool GfxDeviceGLES::CurrentTargetHasColor() const
{
  const RenderSurfaceGLES* color = m_State.boundColor;
  // No bound surface means the main framebuffer, which counts as having colour; a surface in the
  // colour slot with a depth format does not.
  return color == nullptr || !IsDepthRenderTextureFormat(color->format);
}

RenderSurfaceHandle GfxDeviceGLES::CreateRenderColorSurface(TextureID texture, int width, int height, int colorFormat, uint32_t createFlags)
{
  EnsureFramebuffer();
  // The range checks come before the table lookup, so an out-of-range format never indexes
  // supportsRenderTextureFormat.
  if (!gGraphicsCaps.hasRenderToTexture || colorFormat < 0 || colorFormat >= GraphicsCaps::kRenderTextureFormatFlags ||
      !gGraphicsCaps.supportsRenderTextureFormat[colorFormat] || !HasFramebufferFunctions())
    return nullptr;
  RenderSurfaceGLES* surface = new RenderSurfaceGLES();
  surface->textureID = texture;
  surface->width = width;
  surface->height = height;
  surface->color = true;
  surface->format = colorFormat;
  surface->createFlags = createFlags;
  // Bit 1 of createFlags marks a cube map, for which no storage is allocated here; bit 2 asks for
  // mipmaps.
  const bool cube = (createFlags & 1) != 0;
  if (!cube && !IsDepthRenderTextureFormat(colorFormat) && texture != 0)
  {
    SetTexture(0, texture, kTexDim2D);
    // The default minifying filter expects a full mip chain; GL_NEAREST lets the texture be
    // complete with level 0 alone.
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLenum format = 0, type = 0;
    FormatOf(colorFormat, format, type);
    // ES 1.1 wants the internal format equal to the upload format, hence the same value twice. The
    // null pointer reserves storage with undefined contents.
    gGLES.glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, type, nullptr);
    if ((createFlags & 2) != 0 && gGLES.glGenerateMipmapOES != nullptr)
      gGLES.glGenerateMipmapOES(GL_TEXTURE_2D);
  }
  return reinterpret_cast<RenderSurfaceHandle>(surface);
}

RenderSurfaceHandle GfxDeviceGLES::CreateRenderDepthSurface(TextureID texture, int width, int height, int depthFormat, uint32_t)
{
  EnsureFramebuffer();
  if (!gGraphicsCaps.hasRenderToTexture || !HasFramebufferFunctions())
    return nullptr;
  RenderSurfaceGLES* surface = new RenderSurfaceGLES();
  surface->textureID = texture;
  surface->width = width;
  surface->height = height;
  surface->color = false;
  surface->format = depthFormat;
  // With no texture and depthFormat 0, neither branch runs: the caller still gets a surface, but
  // one without depth storage. BindRenderSurfaces accepts it as the depth half of a pair.
  if (texture != 0)
  {
    SetTexture(0, texture, kTexDim2D);
    gGLES.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16_OES, width, height, 0, GL_DEPTH_COMPONENT16_OES, GL_UNSIGNED_BYTE, nullptr);
  }
  else if (depthFormat != 0)
  {
    // Format 1 is 16 bits even where 24 is available; format 2, say, gets 24 bits only if
    // hasDepth24 is set.
    const GLenum internal = depthFormat == 1 || !gGraphicsCaps.gles.hasDepth24 ? GL_DEPTH_COMPONENT16_OES : GL_DEPTH_COMPONENT24_OES;
    gGLES.glGenRenderbuffersOES(1, &surface->renderbuffer);
    gGLES.glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface->renderbuffer);
    gGLES.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, internal, width, height);
  }
  return reinterpret_cast<RenderSurfaceHandle>(surface);
}

void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
  RenderSurfaceGLES* surface = reinterpret_cast<RenderSurfaceGLES*>(handle);
  if (surface == nullptr)
    return;
  if (surface->textureID != 0)
    DeleteTexture(surface->textureID);
  // The state would keep a dangling pointer after the delete below, so the main framebuffer is
  // bound first. At least one bound pointer is non-null here, so the call cannot leave early as
  // unchanged.
  if (surface == m_State.boundColor || surface == m_State.boundDepth)
  {
    ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    BindRenderSurfaces(nullptr, nullptr, -1, 0);
  }
  if (surface->renderbuffer != 0)
    gGLES.glDeleteRenderbuffersOES(1, &surface->renderbuffer);
  delete surface;
  handle = nullptr;
  // The shared framebuffer name is forgotten with the rest of the state: drop it now
  // so it is not leaked.
  if (m_State.framebuffer != 0 && m_State.boundColor == nullptr && gGLES.glDeleteFramebuffersOES != nullptr)
    gGLES.glDeleteFramebuffersOES(1, &m_State.framebuffer);
  InvalidateState();
}

bool GfxDeviceGLES::BindRenderSurfaces(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int level, GLint framebuffer)
{
  DeviceStateGLES& s = m_State;
  if (color == s.boundColor && depth == s.boundDepth && level == s.boundLevel)
    return false;
  if (framebuffer < 0)
    framebuffer = 0;
  if (m_Stats.collecting)
    ++m_Stats.renderTextureSwitches;
  if (color != nullptr && depth != nullptr && s.framebuffer != 0)
  {
    gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, s.framebuffer);
    Attach(GL_COLOR_ATTACHMENT0_OES, color);
    Attach(GL_DEPTH_ATTACHMENT_OES, depth);
    // The framebuffer object is shared, so the depth buffer of the previous target would still be
    // attached; a depth surface without storage must detach it explicitly.
    if (depth->textureID == 0 && depth->renderbuffer == 0)
      gGLES.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
  }
  else
    gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
  // Mipmaps of the outgoing target are rebuilt only once it is no longer being drawn to, so they
  // reflect its finished level 0. This must read boundColor before it is overwritten below.
  RenderSurfaceGLES* previous = s.boundColor;
  if (previous != nullptr && (previous->createFlags & 2) != 0 && previous->textureID != 0 && gGLES.glGenerateMipmapOES != nullptr)
  {
    SetTexture(0, previous->textureID, kTexDim2D);
    gGLES.glGenerateMipmapOES(GL_TEXTURE_2D);
  }
  s.boundColor = color;
  s.boundDepth = depth;
  s.boundLevel = level;
  return true;
}

bool GfxDeviceGLES::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int faceAndMip)
{
  EnsureFramebuffer();
  RenderSurfaceGLES* color = count > 0 && colors != nullptr ? reinterpret_cast<RenderSurfaceGLES*>(colors[0]) : nullptr;
  const bool changed = BindRenderSurfaces(color, reinterpret_cast<RenderSurfaceGLES*>(depth), faceAndMip, 0);
  // A new target drops the cached blend pointer, so a blend state chosen under the former target
  // no longer counts as current.
  if (changed)
    m_State.currentBlend = nullptr;
  m_ActiveRenderSurface = reinterpret_cast<RenderSurfaceHandle>(color);
  return changed;
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int) { return reinterpret_cast<RenderSurfaceHandle>(m_State.boundColor); }
RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() { return reinterpret_cast<RenderSurfaceHandle>(m_State.boundDepth); }

// Answers from the most direct source: the bound surface, then the bound renderbuffer's internal
// format, then the channel depths of the framebuffer. The numbers match those in FormatOf, and an
// unlisted internal format reports 0.
int GetCurrentRenderFormatGLES(GfxDeviceGLES& device)
{
  if (const RenderSurfaceGLES* color = device.GetState().boundColor)
    return color->format;
  GLint renderbuffer = 0;
  gGLES.glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &renderbuffer);
  if (renderbuffer != 0 && gGLES.glGetRenderbufferParameterivOES != nullptr)
  {
    GLint internal = 0;
    gGLES.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_INTERNAL_FORMAT_OES, &internal);
    return internal == GL_RGBA4_OES ? 5 : internal == GL_RGB5_A1_OES ? 6 : internal == GL_RGB565_OES ? 4 : 0;
  }
  GLint r = 0, g = 0, b = 0, a = 0;
  gGLES.glGetIntegerv(GL_RED_BITS, &r);
  gGLES.glGetIntegerv(GL_GREEN_BITS, &g);
  gGLES.glGetIntegerv(GL_BLUE_BITS, &b);
  gGLES.glGetIntegerv(GL_ALPHA_BITS, &a);
  return RenderTextureFormatFromColorBits(r, g, b, a);
}

// Copies a rectangle of the currently bound framebuffer to the texture's origin, so the source
// must be bound before the call.
void GrabIntoTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, int x, int y, int width, int height)
{
  if (surface == nullptr || surface->textureID == 0 || width <= 0 || height <= 0)
    return;
  device.SetTexture(0, surface->textureID, kTexDim2D);
  gGLES.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (IsPowerOfTwo(surface->width) && IsPowerOfTwo(surface->height))
  {
    // Copies on the GL side into existing storage, so the rectangle must fit the texture and the
    // surface keeps its size.
    gGLES.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    return;
  }
  // The fallback reads and uploads RGBA bytes, which only matches format 0.
  if (surface->format != 0)
  {
    ErrorString(FormatToString("Unsupported render texture format :%d", surface->format));
    return;
  }
  // Four bytes a pixel, so 100 by 50 takes 20000. Widening before multiplying keeps large sizes
  // from overflowing int.
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  gGLES.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  gGLES.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // The upload replaced level 0 at the grabbed size, so the record must follow: the next grab
  // chooses its path from these values.
  surface->width = width;
  surface->height = height;
}

/*
 * Turns the answers of an OpenGL ES 2.0 driver into capability fields, in two steps joined only by
 * a GLES20DriverFacts value. ReadGLES20DriverFacts fetches GL functions through the caller's
 * lookup, queries strings and limits, and tries out three 16-bit colour formats on a small
 * framebuffer. ApplyGLES20Caps makes no GL call: it derives the record from those facts, largely
 * by searching the extension list. Reading therefore needs a current context, while applying also
 * works on facts filled in by hand.
 */
#include "Runtime/GfxDevice/gles20/CapsGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
bool Contains(const std::string& text, const char* piece) { return text.find(piece) != std::string::npos; }
}

// Some fields are derived from others set earlier in the same pass, so the order of the
// assignments matters. The anisotropy and size limits also read the record's previous values,
// which must be meaningful before the call.
void ApplyGLES20Caps(GraphicsCaps& caps, const GLES20DriverFacts& facts)
{
  const char* extensions = facts.extensions.c_str();
  auto has = [extensions](const char* name) { return FindExtensionInList(extensions, name); };

  caps.rendererString = MakeEngineString(facts.renderer);
  caps.shaderLevel = 30;
  caps.hasVertexPrograms = caps.hasFragmentPrograms = true;
  caps.maxLights = 4;
  caps.hasAnisoFilter = has("GL_EXT_texture_filter_anisotropic");
  // A query the driver left unanswered keeps what the record held.
  auto answered = [](int fact, int previous) { return fact >= 0 ? fact : previous; };
  // Without the extension the level is 1 whatever the fact says. With it, a fact of 16 gives 16
  // and an unanswered -1 keeps the earlier level.
  caps.maxAnisoLevel = caps.hasAnisoFilter ? answered(facts.maxAnisotropy, caps.maxAnisoLevel) : 1;
  caps.hasMultiTexture = true;

  int units = facts.combinedTextureUnits;
  // Clamps to 1..8, so 32 units become 8, 0 becomes 1 and 5 stays 5. The three unit fields below
  // share the result.
  units = units > 8 ? 8 : units < 1 ? 1 : units;
  caps.maxTexImageUnits = caps.maxTexUnits = caps.maxTexCoords = units;
  // Textures go up as stored, lightmaps RGBM-encoded.
  caps.supportsRGBMLightmaps = true;
  caps.maxTextureSize = answered(facts.maxTextureSize, caps.maxTextureSize);
  caps.maxCubeMapSize = answered(facts.maxCubeMapSize, caps.maxCubeMapSize);
  caps.maxRenderTextureSize = answered(facts.maxRenderbufferSize, caps.maxRenderTextureSize);

  caps.hasMipLevelBias = has("GL_EXT_texture_lod_bias");
  caps.hasMipMaxLevel = has("GL_APPLE_texture_max_level");
  caps.hasMultiSample = has("GL_APPLE_framebuffer_multisample");
  caps.hasColorBlendFactors = caps.hasSeparateAlphaBlend = caps.hasClampAddressing = caps.hasProjectedTextures = true;
  caps.hasBlendOps = has("GL_EXT_blend_minmax");
  caps.hasS3TCCompression = caps.hasAutoMipMapGeneration = caps.hasVolumeTextures = false;
  caps.usesBGRAVertexColors = false;
  caps.hasCubeMaps = caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
  caps.hasUsage2Decoding = false;
  // The conditional binds more loosely than ||, so either extension gives 2 and having neither
  // gives 1.
  caps.npotSupport = has("GL_OES_texture_npot") || has("GL_ARB_texture_non_power_of_two") ? 2 : 1;
  caps.hasRenderTargetStencil = caps.hasTwoSidedStencil = has("GL_OES_packed_depth_stencil");

  bool* formats = caps.supportsTextureFormat;
  formats[5] = formats[8] = formats[9] = false;
  // The S3TC extension switches on entries 10, 11 and 12 together, while the narrower extensions
  // switch on one each. A driver listing only GL_EXT_texture_compression_dxt1 gets entry 10 alone.
  const bool s3tc = has("GL_EXT_texture_compression_s3tc");
  formats[37] = has("GL_APPLE_texture_format_BGRA8888");
  formats[10] = s3tc || has("GL_EXT_texture_compression_dxt1");
  formats[11] = s3tc || has("GL_CHROMIUM_texture_compression_dxt3");
  formats[12] = s3tc || has("GL_CHROMIUM_texture_compression_dxt5");
  const bool pvrtc = has("GL_IMG_texture_compression_pvrtc");
  for (int f = 30; f <= 33; ++f)
    formats[f] = pvrtc;
  formats[34] = has("GL_OES_compressed_ETC1_RGB8_texture");
  formats[35] = formats[36] = has("GL_AMD_compressed_ATC_texture") || has("GL_ATI_texture_compression_atitc");

  caps.hasNativeDepthTexture = has("GL_OES_depth_texture") || has("GL_GOOGLE_depth_texture");
  // Needs both fields as set above in this call; computed any earlier, it would combine values
  // left from before.
  caps.hasStencilInDepthTexture = caps.hasRenderTargetStencil && caps.hasNativeDepthTexture;
  bool* targets = caps.supportsRenderTextureFormat;
  targets[0] = true;
  // These three come from framebuffer probes, because the extension list does not settle whether
  // the driver accepts a given attachment combination.
  targets[4] = facts.renderTexture565;
  targets[5] = facts.renderTexture4444;
  targets[6] = facts.renderTexture5551;
  targets[1] = caps.hasNativeDepthTexture;
  targets[2] = targets[8] = targets[10] = false;

  // The Direct3D 9 quirk (texgenNeedsSoftwareVertexProcessing) keeps its value.
  caps.noFullscreen = caps.brokenOpenGL = false;
  caps.noProjectiveTextureMatrices = caps.slowINTZ = caps.noSoftShadows = false;

  caps.gles20.hasDepth24 = has("GL_OES_depth24");
  caps.gles20.hasShaders = true;
  caps.gles20.hasMapBuffer = has("GL_OES_mapbuffer");
  caps.gles20.isPowerVR = Contains(facts.renderer, "PowerVR");
  caps.gles20.isAdreno = Contains(facts.renderer, "Adreno");
  caps.gles20.alphaTestWorkaround = caps.gles20.isPowerVR || caps.gles20.isAdreno;
  caps.gles20.maxAttributes = facts.maxVertexAttributes;
}

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

namespace
{
// Filled through the caller's lookup, not from gGLES20, so reading the facts does not depend on
// that table. The pointers are called untested, so the lookup has to know every name requested
// below.
struct ProbeFunctions
{
  PFNGLGETSTRINGPROC getString;
  PFNGLGETINTEGERVPROC getIntegerv;
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
  PFNGLGENTEXTURESPROC genTextures;
  PFNGLBINDTEXTUREPROC bindTexture;
  PFNGLDELETETEXTURESPROC deleteTextures;
  PFNGLTEXPARAMETERIPROC texParameteri;
  PFNGLTEXIMAGE2DPROC texImage2D;
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
};

// Gives the shared texture new 8x8 storage in the wanted format, attaches it beside the depth
// buffer and asks whether the framebuffer is complete. The caller must have its framebuffer bound
// and the renderbuffer's storage allocated. The texture is still attached on return.
bool ProbeFramebufferFormat(const ProbeFunctions& gl, GLuint texture, GLuint renderbuffer, GLenum internalFormat, GLenum format, GLenum type)
{
  gl.bindTexture(GL_TEXTURE_2D, texture);
  // The default minification filter expects mipmaps, and this texture has only level 0; nearest
  // filtering makes it complete without them.
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The size equals that of the depth renderbuffer, since ES 2.0 wants attachments of equal
  // dimensions. The null pointer allocates storage without uploading pixels.
  gl.texImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), 8, 8, 0, format, type, nullptr);
  gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
  const GLenum status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
  gl.bindTexture(GL_TEXTURE_2D, 0);
  return status == GL_FRAMEBUFFER_COMPLETE;
}

// T is deduced from the member passed in, so the cast from the generic pointer is written once for
// all the function types.
template <typename T>
void Look(GLES20Proc (*lookup)(const char*), T& slot, const char* name)
{
  slot = reinterpret_cast<T>(lookup(name));
}

// glGetString returns null on an error, and a std::string must not be built from null, hence the
// substitute literal.
std::string StringOf(const ProbeFunctions& gl, GLenum name)
{
  const GLubyte* text = gl.getString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}
} // namespace

// Leaves the framebuffer, renderbuffer and 2D texture bindings at 0 instead of restoring them, so
// a caller with objects bound must bind them again afterwards.
GLES20DriverFacts ReadGLES20DriverFacts(GLES20Proc (*lookup)(const char* name))
{
  ProbeFunctions gl;
  Look(lookup, gl.getString, "glGetString");
  Look(lookup, gl.getIntegerv, "glGetIntegerv");
  Look(lookup, gl.genFramebuffers, "glGenFramebuffers");
  Look(lookup, gl.bindFramebuffer, "glBindFramebuffer");
  Look(lookup, gl.deleteFramebuffers, "glDeleteFramebuffers");
  Look(lookup, gl.genRenderbuffers, "glGenRenderbuffers");
  Look(lookup, gl.bindRenderbuffer, "glBindRenderbuffer");
  Look(lookup, gl.renderbufferStorage, "glRenderbufferStorage");
  Look(lookup, gl.deleteRenderbuffers, "glDeleteRenderbuffers");
  Look(lookup, gl.genTextures, "glGenTextures");
  Look(lookup, gl.bindTexture, "glBindTexture");
  Look(lookup, gl.deleteTextures, "glDeleteTextures");
  Look(lookup, gl.texParameteri, "glTexParameteri");
  Look(lookup, gl.texImage2D, "glTexImage2D");
  Look(lookup, gl.framebufferTexture2D, "glFramebufferTexture2D");
  Look(lookup, gl.framebufferRenderbuffer, "glFramebufferRenderbuffer");
  Look(lookup, gl.checkFramebufferStatus, "glCheckFramebufferStatus");

  GLES20DriverFacts facts;
  facts.renderer = StringOf(gl, GL_RENDERER);
  facts.extensions = StringOf(gl, GL_EXTENSIONS);
  gl.getIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &facts.combinedTextureUnits);
  gl.getIntegerv(GL_MAX_TEXTURE_SIZE, &facts.maxTextureSize);
  gl.getIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &facts.maxCubeMapSize);
  gl.getIntegerv(GL_MAX_RENDERBUFFER_SIZE, &facts.maxRenderbufferSize);
  // The enum exists only with the extension; asking without it would raise a GL error. Skipping
  // the query leaves maxAnisotropy at -1.
  if (FindExtensionInList(facts.extensions.c_str(), "GL_EXT_texture_filter_anisotropic"))
    gl.getIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &facts.maxAnisotropy);
  gl.getIntegerv(GL_MAX_VERTEX_ATTRIBS, &facts.maxVertexAttributes);

  GLuint framebuffer = 0, renderbuffer = 0, texture = 0;
  gl.genFramebuffers(1, &framebuffer);
  gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl.genRenderbuffers(1, &renderbuffer);
  gl.bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  // One 16-bit depth buffer serves all three probes; it is the depth renderbuffer format that core
  // ES 2.0 provides.
  gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
  gl.genTextures(1, &texture);
  facts.renderTexture565 = ProbeFramebufferFormat(gl, texture, renderbuffer, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
  // This probe and the next differ only in the pixel type, which is what selects 4444 or 5551
  // storage for GL_RGBA.
  facts.renderTexture4444 = ProbeFramebufferFormat(gl, texture, renderbuffer, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
  facts.renderTexture5551 = ProbeFramebufferFormat(gl, texture, renderbuffer, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
  // The last probe leaves its texture and the depth buffer attached. They are detached while the
  // framebuffer is still bound, because after binding 0 these calls would address the default
  // framebuffer.
  gl.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
  gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.deleteFramebuffers(1, &framebuffer);
  gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
  gl.deleteRenderbuffers(1, &renderbuffer);
  gl.deleteTextures(1, &texture);
  return facts;
}

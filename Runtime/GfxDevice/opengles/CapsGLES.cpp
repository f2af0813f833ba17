/*
 * Turns a live ES 1.x context into the engine's capability record in two stages.
 * ReadGLESDriverFacts queries the driver through the gGLES table and tries out small textures, so
 * it needs a loaded table and a current context. ApplyGLESCaps then maps those facts onto
 * GraphicsCaps without a GL call, which lets it run on made-up facts. A compressed or render
 * texture format that was probed is reported from the probe result, not from the extension list
 * alone. The probes bind their own objects and leave the bindings they used at zero.
 */
#include "Runtime/GfxDevice/opengles/CapsGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"

#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif
#ifndef GL_COMPRESSED_RGB_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGB_S3TC_DXT1_EXT 0x83F0
#endif

namespace
{
bool Contains(const std::string& text, const char* piece) { return text.find(piece) != std::string::npos; }

std::string StringOf(GLenum name)
{
  // A table entry that was not loaded and a driver that answers null both end as the same
  // placeholder, so the result can be printed or searched without a null test.
  const GLubyte* text = gGLES.glGetString != nullptr ? gGLES.glGetString(name) : nullptr;
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string("<unknown>");
}

// Whether a colour texture of this format completes the probe framebuffer.
bool ProbeFramebufferFormat(GLuint texture, GLuint depth, GLenum internalFormat, GLenum format, GLenum type)
{
  gGLES.glEnable(GL_TEXTURE_2D);
  gGLES.glBindTexture(GL_TEXTURE_2D, texture);
  // The GL default minifying filter expects mipmaps, and a texture with just level 0 is incomplete
  // under it. Nearest filtering makes the single level enough.
  gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gGLES.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Null data allocates storage without an upload. The 8x8 size matches the depth renderbuffer
  // made by the caller, because the OES framebuffer rules want attachments of equal size. Calling
  // again with another format respecifies the same texture.
  gGLES.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), 8, 8, 0, format, type, nullptr);
  // Both attach calls act on whichever framebuffer is bound, so the caller has to bind its probe
  // framebuffer first.
  gGLES.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
  gGLES.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depth);
  const GLenum status = gGLES.glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES);
  gGLES.glBindTexture(GL_TEXTURE_2D, 0);
  return status == GL_FRAMEBUFFER_COMPLETE_OES;
}

// The framebuffer probe calls all ten of these functions. If one is null the whole probe is
// skipped and the three render texture facts keep their default of false.
bool HasFramebufferFunctions()
{
  return gGLES.glGenFramebuffersOES != nullptr && gGLES.glBindFramebufferOES != nullptr && gGLES.glGenRenderbuffersOES != nullptr &&
         gGLES.glBindRenderbufferOES != nullptr && gGLES.glRenderbufferStorageOES != nullptr &&
         gGLES.glFramebufferTexture2DOES != nullptr && gGLES.glFramebufferRenderbufferOES != nullptr &&
         gGLES.glCheckFramebufferStatusOES != nullptr && gGLES.glDeleteFramebuffersOES != nullptr &&
         gGLES.glDeleteRenderbuffersOES != nullptr;
}
}

int HighestMipLevelForSize(int size)
{
  // Counts the halvings, rounding down, until the size is 1: 1024 gives 10, and 1000 passes
  // through 500, 250, 125, 62, 31, 15, 7, 3 and 1, giving 9. Sizes of 1 or less give 0.
  int level = 0;
  while (size > 1)
  {
    size >>= 1;
    ++level;
  }
  return level;
}

GLESDriverFacts ReadGLESDriverFacts()
{
  GLESDriverFacts facts;
  facts.renderer = StringOf(GL_RENDERER);
  facts.vendor = StringOf(GL_VENDOR);
  facts.version = StringOf(GL_VERSION);
  // Asked directly and not through StringOf, since a null answer must stay distinct from text: it
  // clears hasExtensionString, which ApplyGLESCaps tests.
  const GLubyte* extensions = gGLES.glGetString(GL_EXTENSIONS);
  facts.hasExtensionString = extensions != nullptr;
  facts.extensions = extensions != nullptr ? reinterpret_cast<const char*>(extensions) : "";
  ConsolePrintf("Renderer: %s\n", facts.renderer.c_str());
  ConsolePrintf("Vendor:   %s\n", facts.vendor.c_str());
  ConsolePrintf("Version:  %s\n", facts.version.c_str());
  ConsolePrintf("%s\n", extensions != nullptr ? facts.extensions.c_str() : "glGetString(GL_EXTENSIONS) - failure");

  // One variable serves the queries in turn, so it is reseeded with the field's default before
  // each call. Without that, a query the driver rejects would pass on the previous answer, such as
  // a unit count as the texture size.
  GLint value = facts.maxTexUnits;
  gGLES.glGetIntegerv(GL_MAX_TEXTURE_UNITS, &value);
  facts.maxTexUnits = value;
  value = facts.maxTextureSize;
  gGLES.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
  facts.maxTextureSize = value;
  value = facts.maxRenderbufferSize;
  gGLES.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_OES, &value);
  facts.maxRenderbufferSize = value;
  // The anisotropy limit is an enum that exists with this extension; asking without it would raise
  // a GL error.
  if (FindExtensionInList(facts.extensions.c_str(), "GL_EXT_texture_filter_anisotropic"))
  {
    value = 1;
    gGLES.glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &value);
    facts.maxAnisotropy = value;
  }
  // Some drivers list the DXT formats and then refuse every upload of them: one small
  // upload decides.
  if (FindExtensionInList(facts.extensions.c_str(), "GL_EXT_texture_compression_s3tc") ||
      FindExtensionInList(facts.extensions.c_str(), "GL_EXT_texture_compression_dxt1"))
  {
    // Errors left over from earlier calls are drained first, because glGetError would otherwise
    // return one of them below and a working upload would count as refused.
    while (gGLES.glGetError() != GL_NO_ERROR) {}
    GLuint probe = 0;
    gGLES.glGenTextures(1, &probe);
    gGLES.glBindTexture(GL_TEXTURE_2D, probe);
    static const unsigned char kBlock[8] = {0, 0xF8, 0, 0xF8, 0, 0, 0, 0};
    // DXT1 stores a 4x4 tile in one block of 8 bytes, so this is the smallest full image and 8 is
    // its exact byte size.
    gGLES.glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 4, 4, 0, 8, kBlock);
    facts.dxtUploadWorks = gGLES.glGetError() == GL_NO_ERROR;
    gGLES.glBindTexture(GL_TEXTURE_2D, 0);
    gGLES.glDeleteTextures(1, &probe);
  }
  if (HasFramebufferFunctions())
  {
    // The framebuffer and the depth storage are bound before the three probes, which attach to the
    // current binding. One texture name is reused and respecified for 565, 4444 and 5551 in turn.
    GLuint framebuffer = 0, depth = 0, texture = 0;
    gGLES.glGenFramebuffersOES(1, &framebuffer);
    gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, framebuffer);
    gGLES.glGenRenderbuffersOES(1, &depth);
    gGLES.glBindRenderbufferOES(GL_RENDERBUFFER_OES, depth);
    gGLES.glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 8, 8);
    gGLES.glGenTextures(1, &texture);
    facts.renderTexture565 = ProbeFramebufferFormat(texture, depth, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    facts.renderTexture4444 = ProbeFramebufferFormat(texture, depth, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    facts.renderTexture5551 = ProbeFramebufferFormat(texture, depth, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    // Detaching works on the bound framebuffer, so it comes before binding zero and deleting the
    // objects.
    gGLES.glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
    gGLES.glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
    gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    gGLES.glDeleteFramebuffersOES(1, &framebuffer);
    gGLES.glBindRenderbufferOES(GL_RENDERBUFFER_OES, 0);
    gGLES.glDeleteRenderbuffersOES(1, &depth);
    gGLES.glDeleteTextures(1, &texture);
  }
  // Texturing was switched on by the probes; this returns it to the GL default of off.
  gGLES.glDisable(GL_TEXTURE_2D);
  return facts;
}

void ApplyGLESCaps(GraphicsCaps& caps, const GLESDriverFacts& facts)
{
  // Without an extension string every extension flag is off.
  const char* extensions = facts.hasExtensionString ? facts.extensions.c_str() : nullptr;
  // Keeps a pointer into facts.extensions, so it must not outlive the facts.
  auto has = [extensions](const char* name) { return FindExtensionInList(extensions, name); };

  caps.vendorID = caps.rendererID = 0;
  caps.rendererString = MakeEngineString(facts.renderer);
  caps.vendorString = MakeEngineString(facts.vendor);
  caps.driverVersionString = MakeEngineString(facts.version);
  caps.fixedVersionString = caps.driverVersionString;
  caps.videoMemoryMB = 256.0f;
  caps.shaderLevel = 6;
  // Eight is the least number of lights the ES 1.x standard lets a driver offer, so no query is
  // needed.
  caps.maxLights = 8;
  caps.hasAnisoFilter = has("GL_EXT_texture_filter_anisotropic");
  caps.maxAnisoLevel = caps.hasAnisoFilter ? facts.maxAnisotropy : 1;
  caps.maxTexCoords = 2;
  caps.hasMultiTexture = true;
  caps.maxTexImageUnits = 0;
  // Clamped to 1 through 8: a driver reporting 16 gives 8, one reporting 0 gives 1. The vertex
  // array code walks its texture units within the same range.
  caps.maxTexUnits = facts.maxTexUnits > 8 ? 8 : facts.maxTexUnits < 1 ? 1 : facts.maxTexUnits;
  // Textures go up as stored, lightmaps RGBM-encoded.
  caps.supportsRGBMLightmaps = true;
  caps.maxTextureSize = facts.maxTextureSize;
  caps.maxCubeMapSize = 0;
  // Render textures follow the renderbuffer limit and not the texture limit: with 4096 for
  // textures and 2048 for renderbuffers, the answer is 2048.
  caps.maxRenderTextureSize = facts.maxRenderbufferSize;
  caps.hasMipLevelBias = has("GL_EXT_texture_lod_bias");
  caps.hasMipMaxLevel = has("GL_APPLE_texture_max_level");
  caps.hasUsage2Decoding = false;

  caps.hasMultiSample = caps.hasSeparateAlphaBlend = caps.hasS3TCCompression = caps.hasAutoMipMapGeneration = false;
  caps.hasVertexPrograms = caps.hasFragmentPrograms = caps.hasCubeMaps = caps.hasVolumeTextures = false;
  caps.hasRenderToCubemap = caps.hasRenderTargetStencil = caps.hasNativeDepthTexture = false;
  caps.hasStencilInDepthTexture = caps.hasNativeShadowMaps = caps.hasTwoSidedStencil = false;
  caps.usesBGRAVertexColors = false;
  caps.hasColorBlendFactors = caps.hasClampAddressing = caps.hasProjectedTextures = caps.hasRenderToTexture = true;
  caps.hasBlendOps = false;
  caps.hasFixedFunction = true;

  // Later tests overwrite earlier ones, so the order runs from weaker to stronger. A driver
  // listing both GL_IMG_texture_npot and GL_OES_texture_npot ends at 2.
  caps.npotSupport = 0;
  if (has("GL_APPLE_texture_2D_limited_npot") || has("GL_IMG_texture_npot"))
    caps.npotSupport = 1;
  if (Contains(facts.renderer, "Host GL:"))
    caps.npotSupport = 1;
  if (has("GL_OES_texture_npot") || has("GL_ARB_texture_non_power_of_two"))
    caps.npotSupport = 2;

  // Slots not assigned below keep what the record held before the call.
  bool* formats = caps.supportsTextureFormat;
  formats[5] = formats[8] = formats[9] = false;
  formats[37] = true;
  // Both the extension name and the trial upload must agree. With GL_EXT_texture_compression_dxt1
  // alone and a good upload, slot 10 turns on while 11 and 12 stay off, as those need the full
  // S3TC extension.
  const bool s3tc = has("GL_EXT_texture_compression_s3tc") && facts.dxtUploadWorks;
  formats[10] = (s3tc || has("GL_EXT_texture_compression_dxt1")) && facts.dxtUploadWorks;
  formats[11] = formats[12] = s3tc;
  const bool pvrtc = has("GL_IMG_texture_compression_pvrtc");
  for (int f = 30; f <= 33; ++f)
    formats[f] = pvrtc;
  formats[34] = has("GL_OES_compressed_ETC1_RGB8_texture");
  formats[35] = formats[36] = has("GL_AMD_compressed_ATC_texture") || has("GL_ATI_texture_compression_atitc");

  bool* targets = caps.supportsRenderTextureFormat;
  targets[0] = true;
  targets[1] = targets[2] = targets[3] = targets[8] = targets[10] = false;
  // These three come from the framebuffer probes, so they are false on a driver without the OES
  // framebuffer functions.
  targets[4] = facts.renderTexture565;
  targets[5] = facts.renderTexture4444;
  targets[6] = facts.renderTexture5551;

  caps.gles.hasVertexArrayObject = has("GL_OES_vertex_array_object");
  caps.gles.hasDepth24 = has("GL_OES_depth24");
  caps.gles.isPowerVR = Contains(facts.renderer, "PowerVR");
}

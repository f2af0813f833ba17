#pragma once
// What the graphics device can do: one process-wide record, filled by the back end
// when the device is made and read everywhere after. Until then it holds the
// conservative defaults below, so code running before any device sees a small one.

#include "Runtime/Utilities/EngineString.h"
#include "Platform/Direct3D9/D3D9Types.h"

struct GraphicsCaps
{
  EngineString rendererString, vendorString, driverVersionString, fixedVersionString, apiVersionString;
  int vendorID = 0, rendererID = 0;
  int shaderLevel = 5;        // 5, 6, 7, 10, 20, 30
  float videoMemoryMB = 16.0f;
  bool usesBGRAVertexColors = false;

  int maxLights = 8, maxAnisoLevel = 1, maxTexImageUnits = 1, maxTexCoords = 1, maxTexUnits = 1;
  int maxTextureSize = 256, maxCubeMapSize = 64, maxRenderTextureSize = 128, maxMRTs = 1;
  int npotSupport = 0;        // 0 none, 1 restricted, 2 full

  bool hasFixedFunction = true;   // false on devices that need programs for every pass
  bool hasAnisoFilter = false, hasMipLevelBias = false, hasVertexPrograms = false, hasFragmentPrograms = false;
  bool hasMipMaxLevel = false;    // the highest mip level to sample can be set (ES back ends)
  bool hasMultiSample = false, hasColorBlendFactors = false, hasSeparateAlphaBlend = false, hasBlendOps = false;
  bool hasClampAddressing = false, hasS3TCCompression = false, hasProjectedTextures = false, hasVertexTextures = false;
  bool hasAutoMipMapGeneration = false, hasMultiTexture = false, hasCubeMaps = false, hasVolumeTextures = false;
  bool hasSRGBReadWrite = false, hasRenderToTexture = false, hasRenderToCubemap = false, hasRenderTargetStencil = false;
  bool hasNativeDepthTexture = false, hasDepthBufferTexture = false, hasNativeShadowMaps = false;
  bool hasTwoSidedStencil = false, hasTimerQuery = false;
  // Usage-2 (lightmap) texels may go up as stored when more than two texture units
  // can decode them while drawing; no back end sets it true yet (the ES back ends
  // clear it).
  bool hasUsage2Decoding = false;
  // Lightmaps (usage 2) stay RGBM-encoded on the device, so the lit loops draw their
  // VertexLMRGBM passes (given three texture units).
  bool supportsRGBMLightmaps = false;

  // By texture format 0..40 (formats 0..12 assumed until the device says otherwise)
  // and by render texture format 0..10 (7 and 9 assumed).
  enum { kTextureFormatFlags = 41, kAssumedTextureFormats = 13, kRenderTextureFormatFlags = 11 };
  bool supportsTextureFormat[kTextureFormatFlags] = {true, true, true, true, true, true, true, true, true, true, true, true, true};
  bool supportsRenderTextureFormat[kRenderTextureFormatFlags] = {false, false, false, false, false, false, false, true, false, true, false};

  // Driver workarounds.
  bool noProjectiveTextureMatrices = false, slowINTZ = false, noFullscreen = false;
  bool texgenNeedsSoftwareVertexProcessing = false, noSoftShadows = false, noRenderToCubemap = false;
  bool noFullscreenAA = false, brokenOpenGL = false, noTangentBatching = false;

  // The OpenGL back end's part: the display driver's file ("n/a" when unknown), the
  // stencil a depth texture carries, whether any driver rule was applied.
  EngineString driverLibraryString;
  bool hasStencilInDepthTexture = false, usesDriverWorkarounds = false;
  struct GLCaps
  {
    int vertexProgramMaxNativeInstructions = 0, vertexProgramMaxAttribs = 0;
    int fragmentProgramMaxNativeInstructions = 0, fragmentProgramMaxNativeTexInstructions = 0;
    int fragmentProgramMaxNativeAluInstructions = 0, fragmentProgramMaxNativeTemporaries = 0;
    bool hasGLSL = false, hasTextureEnvCombine3ATI = false, hasTextureEnvCombine4NV = false, hasTextureEnvDot3 = false;
    bool hasSeparateSpecular = false, hasWglPixelFormat = false, hasWglSwapControl = false, hasVBO = false;
    bool hasPackedPixels = false, hasRescaleNormal = false, hasFramebufferBlit = false;
    bool noFullscreenToggle = false, forceColorBufferWithDepthFBO = false;
  } gl;
  // The Direct3D 9 back end's part: the device caps as read, and what the format
  // probes found.
  struct D3D9Caps
  {
    D3DCAPS9 d3dCaps;
    bool hasPixelShader11 = false;
    // Fixed-function work through generated vertex shaders.
    bool shadersForFixedFunction = false;
    bool hasDF16 = false, hasDF24 = false, hasINTZ = false, hasRAWZ = false;
    bool hasNULLRenderTarget = false, hasRESZ = false, hasNativeINTZ = false;
  } d3d;
  // The OpenGL ES 1.x back end's part.
  struct GLESCaps
  {
    bool hasVertexArrayObject = false, hasDepth24 = false, isPowerVR = false;
  } gles;
  // The OpenGL ES 2.0 back end's part: programs, vertex attributes, extensions the
  // back end steers by, and the renderer families with their workarounds.
  struct GLES20Caps
  {
    bool hasShaders = false;
    int maxAttributes = 0;
    bool hasDepth24 = false, hasMapBuffer = false;
    bool isPowerVR = false, isAdreno = false, alphaTestWorkaround = false;
  } gles20;
};

// The one record; tests that change it put it back.
extern GraphicsCaps gGraphicsCaps;

// Whether name is a whole word of a blank-separated extension list. A null or empty
// name, a name with a blank, or a null list is never found.
bool FindExtensionInList(const char* list, const char* name);

// The vertex channel tables (vertex, normal, colour, uv0, uv1, tangent): bytes per
// channel in the default layout, components per channel, and bytes per component
// of a vertex channel format (format 0, 32-bit float, is the only one asked for).
int GetDefaultVertexChannelSize(int channel);
int GetVertexChannelComponentCount(int channel);
int GetVertexFormatComponentSize(int format);
// The sum of the default sizes of the channels whose pointer is not null.
int SumDefaultChannelSizes(const void* const channels[6]);

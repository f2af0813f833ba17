#pragma once
// What the graphics device can do: one process-wide record, filled by the back end
// when the device is made and read everywhere after.

#include "Runtime/Utilities/EngineString.h"

struct GraphicsCaps
{
  EngineString rendererString, vendorString, driverVersionString, fixedVersionString, apiVersionString;
  int vendorID = 0, rendererID = 0;
  int shaderLevel = 0;        // 5, 6, 7, 10, 20, 30
  float videoMemoryMB = 0.0f;
  bool usesBGRAVertexColors = false;

  int maxLights = 0, maxAnisoLevel = 1, maxTexImageUnits = 0, maxTexCoords = 0, maxTexUnits = 0;
  int maxTextureSize = 0, maxCubeMapSize = 0, maxRenderTextureSize = 0, maxMRTs = 1;
  int npotSupport = 0;        // 0 none, 1 restricted, 2 full

  bool hasAnisoFilter = false, hasMipLevelBias = false, hasVertexPrograms = false, hasFragmentPrograms = false;
  bool hasMultiSample = false, hasColorBlendFactors = false, hasSeparateAlphaBlend = false, hasBlendOps = false;
  bool hasClampAddressing = false, hasS3TCCompression = false, hasProjectedTextures = false, hasVertexTextures = false;
  bool hasAutoMipMapGeneration = false, hasMultiTexture = false, hasCubeMaps = false, hasVolumeTextures = false;
  bool hasSRGBReadWrite = false, hasRenderToTexture = false, hasRenderToCubemap = false, hasRenderTargetStencil = false;
  bool hasNativeDepthTexture = false, hasNativeShadowMaps = false, hasTwoSidedStencil = false, hasTimerQuery = false;

  enum { kTextureFormatFlags = 13, kRenderTextureFormatFlags = 11 };
  bool supportsTextureFormat[kTextureFormatFlags] = {};
  bool supportsRenderTextureFormat[kRenderTextureFormatFlags] = {};

  // Driver workarounds.
  bool noProjectiveTextureMatrices = false, slowINTZ = false, noFullscreen = false;
  bool texgenNeedsSoftwareVertexProcessing = false, noSoftShadows = false, noRenderToCubemap = false;
  bool noFullscreenAA = false, brokenOpenGL = false, noTangentBatching = false;
};

// The one record; tests that change it put it back.
extern GraphicsCaps gGraphicsCaps;

/*
 * Turns two fixed tables of shader property and keyword texts into global arrays of indices, so
 * the strings need resolving just once. A function registered as a runtime initializer fills both
 * arrays slot by slot, and code that reads them must run after it.
 */
#include "Runtime/Camera/RenderLoops/RendererShaderNames.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"
#include "Runtime/Shaders/ShaderKeywords.h"

// Position is the key: text i fills slot i of g_RendererPropertyNames, so order matters and
// repeats must stay. "_MainTex", for example, fills slots 0 and 12 among others.
const char* const kRendererPropertyNameTexts[kRendererPropertyNameCount] = {
  "_MainTex", "_ShadowMapTexture", "_LightPos", "_LightDir", "_LightColor", "_LightTexture0", "_LightBuffer",
  "_ShadowMapTexture", "_CameraDepthTexture", "_CameraDepthNormalsTexture", "_Reflection", "_FlareTexture",
  "_MainTex", "_LightTexture0", "_LightTextureB0", "_HaloFalloff", "_ShadowProjectionParams", "_MainTex",
  "_Cutoff", "_MainTex", "_maxDistanceSqr", "_CameraPosition", "_WaveAndDistance", "_WavingTint", "_CameraRight",
  "_CameraUp", "_MainTex", "_Control", "_Wind",
  "_TerrainTreeLightDirections0", "_TerrainTreeLightDirections1", "_TerrainTreeLightDirections2", "_TerrainTreeLightDirections3",
  "_TerrainTreeLightColors0", "_TerrainTreeLightColors1", "_TerrainTreeLightColors2", "_TerrainTreeLightColors3",
  "_GrabTexture"};

FastPropertyName g_RendererPropertyNames[kRendererPropertyNameCount];

const char* const kRendererKeywordTexts[kRendererKeywordCount] = {
  "HDR_LIGHT_PREPASS_ON", "ENABLE_LOD_FADE", "SOFTPARTICLES_ON", "VERTEXLIGHT_ON", "LIGHTMAP_OFF", "LIGHTMAP_ON",
  "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON", "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE",
  "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};

// One -1 per keyword marks it unresolved; a slot left out of this list would start at 0 instead.
int g_RendererKeywords[kRendererKeywordCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace
{
bool ResolveRendererShaderNames()
{
  for (int i = 0; i < kRendererPropertyNameCount; ++i)
  {
    // Reset before Init, so a repeated run does not start from an old index.
    g_RendererPropertyNames[i].index = -1;
    g_RendererPropertyNames[i].Init(kRendererPropertyNameTexts[i]);
  }
  for (int i = 0; i < kRendererKeywordCount; ++i)
    g_RendererKeywords[i] = GetShaderKeywordIndex(EngineString(kRendererKeywordTexts[i]));
  return true;
}
// The null cleanup leaves the resolved indices in place at shutdown.
REGISTER_RUNTIME_INITIALIZE_AND_CLEANUP(RendererShaderNames, kRuntimeInitializeRendererShaderNames, ResolveRendererShaderNames, nullptr);
}

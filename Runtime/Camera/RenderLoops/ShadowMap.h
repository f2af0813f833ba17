#pragma once
// One light's shadow map for the camera being drawn: the size within a video-memory
// budget, a temporary render texture, the casters culled around the light and drawn with
// their shadow caster passes (six cube faces, one cone or a grid of cascades); the shadow
// keywords, the cascade constants and the blur of screen-space shadows. Main thread only.

#include <cstdint>
#include <vector>
#include "Runtime/Camera/RenderLoops/Shadows.h"

class Light;
class Material;
class RenderTexture;
struct SceneNode;

struct ShadowCaster
{
  SceneNode* node;
  const AABB* worldBounds;
  int firstPart;
  int endPart;
  int cascadeMask;
};

struct ShadowCasterPart
{
  int subsetIndex;
  Material* material;
};

// Where the budget reads the bytes in use; tests put fakes here. Null fields read 0.
struct ShadowMemoryCounters
{
  uint64_t (*textureBytes)() = nullptr;
  uint64_t (*renderTextureBytes)() = nullptr;
};
// Answers the counters in place before.
ShadowMemoryCounters SetShadowMemoryCounters(const ShadowMemoryCounters& counters);

// 30% of the video memory not yet used by textures and render textures, in KB.
int CalculateShadowMapBudgetKB();
// Halves the map until its estimate fits the budget; false once a side is 4 or less.
bool FitShadowMapToBudget(int& width, int& height, int colorFormat, bool cube, int budgetKB);

// Null when there is no shadow for the light this frame; the caller gives the texture back.
RenderTexture* RenderShadowMap(ShadowCullData& data, const MinMaxBox& receiverBounds, bool excludeLightmapped, const Light& light,
                               Matrix4x4f outMatrices[4]);
void CullShadowCasters(const Light& light, MinMaxBox& casterBounds, std::vector<ShadowCaster>& casters, std::vector<ShadowCasterPart>& parts,
                       ShadowCullData& data, bool excludeLightmapped);
void CullCascadeCasters(std::vector<ShadowCaster>& casters, const ShadowCascadeInfo cascades[], int cascadeCount, const Matrix4x4f& lightMatrix,
                        const ShadowCullData& data);
void RenderShadowCasters(int cascade, const std::vector<ShadowCaster>& casters, const std::vector<ShadowCasterPart>& parts);

void SetShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed);
void SetNoShadowKeywords();
bool DeviceSupportsShadows();
void SetCascadeShaderConstants(const Matrix4x4f matrices[4], const float splitDistances[5], const Vector4f splitSpheres[4]);
// Blurs the collected screen-space shadows into a new temporary texture and gives the
// collected one back; without the blur shader the collected texture is answered as it is.
RenderTexture* BlurScreenSpaceShadows(RenderTexture* collected, int ignored, float cameraFar, float softness, float softnessFade);
// The blur's two materials, made on first use; gone once their shaders are (tests).
void CleanupShadowBlurMaterials();
// How far the blur's taps reach on a window of that size, against 640 x 480: 1 to 2.
float ShadowBlurScreenFactor(float windowWidth, float windowHeight);

// The device's built-in vector of that name (nothing for a name the table lacks).
void SetBuiltinShadowVector(const char* name, const Vector4f& value);
void SetBuiltinShadowMatrix(const char* name, const Matrix4x4f& value);
// "_ShadowProjectionParams" = (0, near, far, 0).
void SetShadowProjectionParams(float zNear, float zFar);
// Back to the camera's own target, viewport and matrices after the maps.
void RestoreCameraRenderState(const Camera& camera);

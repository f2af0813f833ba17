#pragma once
// The deferred-lighting (light pre-pass) loop of a camera's opaque list: a base pass
// writes each pre-pass object's normal into a camera-sized normals buffer and tags
// its pixels in the target's stencil buffer; every visible light is then drawn as a
// stencilled sphere, cube or screen quad that accumulates into a light buffer; a final
// pass draws the objects again reading that buffer. Objects whose shader has no
// pre-pass subshader are handed back for the forward loop. Main thread only.

#include <cstdint>
#include <vector>
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Shadows.h"
#include "Runtime/Math/Rect.h"

class RenderTexture;
class Material;
class Light;

// The layer stencil table: for every layer excluded by some light's culling mask, in
// ascending layer order, the stencil bit 3, 4, 5, 6 (only the first four such layers
// get one); -1 for the others. excludedMask is ~(AND of the non-zero masks).
struct LayerStencilTable
{
  int32_t bit[32];
  uint32_t excludedMask;
};
LayerStencilTable BuildLayerStencilTable(const std::vector<Light*>& lights);

// The base pass's stencil value of an object: bit 0 always, bit 1 when neither
// lightmapped nor lit by probes, bit 2 beyond the shadow distance, the layer's bit.
int PrePassStencilValue(bool lightmappedOrProbeLit, bool beyondShadowDistance, int layer, const LayerStencilTable& table);
// Wholly beyond the shadow distance: the box's nearest point along the view axis.
bool IsBeyondShadowDistance(const Matrix4x4f& worldToCamera, const AABB& worldBounds, float viewDepth, float shadowDistance);

// How a light is drawn: one or two stencilled passes, each with a reference and mask.
struct PrePassLightPasses
{
  int count;
  int reference[2];
  int readMask[2];
};
PrePassLightPasses GetPrePassLightPasses(int effectiveLightmapping, int lightmapsMode);
// The read mask of one pass grown by the bits of the layers the light excludes.
int AddExcludedLayerBits(int readMask, uint32_t lightCullingMask, const LayerStencilTable& table);

enum PrePassLightShape { kPrePassShapeQuad = 0, kPrePassShapeSphere, kPrePassShapeCube };
// Spheres and cubes only while the camera is well outside the light's reach.
PrePassLightShape ChoosePrePassLightShape(int lightType, float range, float cameraNear, float lightViewDepth);

class LightPrePassLoop
{
public:
  LightPrePassLoop();
  ~LightPrePassLoop();
  LightPrePassLoop(const LightPrePassLoop&) = delete;
  LightPrePassLoop& operator=(const LightPrePassLoop&) = delete;

  // Sorts the list in place; the entries without a pre-pass subshader go to leftovers.
  void Run(CameraRenderLoop& loop, std::vector<RenderQueueEntry>& list, std::vector<RenderQueueEntry>& leftovers, bool linear);

  // What the last run drew, for tests and the frame statistics.
  struct Stats
  {
    int lightsDrawn = 0;
    int spheres = 0, cubes = 0, quads = 0;
    int basePassDraws = 0, finalPassDraws = 0;
    bool madeNeutralLightBuffer = false;
    int shadowMaps = 0;          // lights drawn with their shadow map
    bool collectedShadows = false;
  };
  const Stats& GetStats() const { return m_Stats; }
  // The main directional light's screen-space shadows of the last run (kept by the loop
  // until the camera ends), or null.
  RenderTexture* GetScreenSpaceShadows() const { return m_ScreenShadows; }
  // The packed depth and normals of the last run ("_CameraDepthNormalsTexture", kept by
  // the loop until the camera ends) when the camera's depth texture mode asks, or null.
  RenderTexture* GetDepthNormals() const { return m_DepthNormals; }
  // The depth texture of the last run: the separate one (holding every pre-pass object),
  // else the normals buffer.
  RenderTexture* GetDepthTexture() const { return m_Depth; }
  // Draws the objects of a list that the pre-pass did not draw (its leftovers, drawn
  // forward after it, or the transparent list) into the last run's depth textures.
  void AddToDepthTextures(Camera& camera, const std::vector<RenderQueueEntry>& list, bool afterOpaque) const;

private:
  RenderTexture* m_DepthNormals = nullptr;
  RenderTexture* m_Depth = nullptr;
  bool m_DepthComplete = false;
  // What every light of one lighting pass shares.
  struct LightingPass
  {
    RenderTexture* target;
    int width, height;
    const LayerStencilTable* table;
    bool hdr;
    int lightmapsMode;
    int qualityShadows;
    bool softShadows;
    ShadowCullData work;
    MinMaxBox receiverBounds;
    DeviceMatrixState saved;
    Vector4f fade;
  };

  RenderTexture* RenderBasePass(RenderTexture* target, const LayerStencilTable& table, std::vector<RenderQueueEntry>& leftovers, MinMaxBox& receivers);
  RenderTexture* RenderSeparateDepthTexture(const std::vector<RenderQueueEntry>& leftovers);
  void RenderLeftoverShadowReceivers(const std::vector<RenderQueueEntry>& leftovers);
  void RenderLighting(RenderTexture* target, RenderTexture* depth, RenderTexture* normals, const LayerStencilTable& table, bool hdr,
                      const Vector4f& fade, const MinMaxBox& receivers);
  // The main light's screen-space shadows, else null.
  RenderTexture* RenderLight(LightingPass& pass, const CulledLight& culled, bool isMain);
  RenderTexture* CollectMainLightShadows(RenderTexture* map, const Light& light, bool soft);
  void RenderFinalPass(RenderTexture* target, bool hdr, bool linear);
  // A light buffer cleared to no light, bound with the depth and stencil of depthSource
  // when there is one.
  RenderTexture* TakeLightBuffer(int width, int height, int colorFormat, RenderTexture* depthSource, bool hdr);
  // Draws the entry's passes of that light mode; before(i) comes before pass i is set.
  template <class Before>
  int DrawPasses(const RenderQueueEntry& e, int sub, int lightMode, Before&& before);

  CameraRenderLoop* m_Loop = nullptr;
  std::vector<RenderQueueEntry>* m_List = nullptr;
  std::vector<int> m_SubShaders;
  std::vector<RenderQueueEntry> m_LeftoverReceivers;
  RenderTexture* m_LightBuffer = nullptr;
  RenderTexture* m_ScreenShadows = nullptr;
  Material* m_LightingMaterial = nullptr;
  Material* m_CollectorMaterial = nullptr;
  Stats m_Stats;
};

// Renders a deferred camera that has no target into a temporary target and copies it
// to the screen at the end (image effects give such cameras their first target; this
// stands in while the camera has none).
class DeferredScreenTarget
{
public:
  DeferredScreenTarget() = default;
  ~DeferredScreenTarget();
  DeferredScreenTarget(const DeferredScreenTarget&) = delete;
  DeferredScreenTarget& operator=(const DeferredScreenTarget&) = delete;
  // Takes and clears the temporary target when the camera renders to the screen.
  void Begin(Camera& camera);
  void End(Camera& camera);

private:
  RenderTexture* m_Target = nullptr;
  Material* m_CopyMaterial = nullptr;
};

#pragma once
// A camera's render loop: every visible renderer becomes one entry per material,
// split at queue 2500 into an opaque and a transparent list, each drawn by the loop
// of the camera's rendering path (vertex lit, forward, or the light pre-pass with its
// leftovers drawn forward), with the custom render objects run at their queues.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/ImageEffects/ImageFilters.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

class BaseRenderer;
class Camera;
class DeferredScreenTarget;
class ForwardShadows;
class LightPrePassLoop;
class Material;
class RenderTexture;
class Shader;

struct RenderQueueEntry
{
  Material* material;
  int16_t queue;
  int16_t subsetIndex;
  int32_t materialIndex;
  int32_t staticBatchIndex;
  float sortDistance;   // larger is nearer
  float viewDepth;
  const VisibleNode* node;
  Shader* shader;
};

struct RenderPassEntry
{
  int32_t entryIndex;
  uint32_t flags;
};

// A forward pass's fields the draws read, copied in draw order before drawing: the draws
// then walk one array in order instead of the entries and nodes the sort scattered,
// whose cache lines each draw's driver work pushes out.
struct ForwardDrawItem
{
  Matrix4x4f worldMatrix;
  const RenderQueueEntry* entry;
  BaseRenderer* renderer;
  Material* material;
  Shader* shader;
  const ForwardLightsBlock* block;
  int32_t entryIndex;
  uint32_t flags;
  int32_t subShader;
  int32_t transformType;
  float invScale;
  float lodFade;
  int32_t staticBatchIndex;
  int16_t queue;
  int16_t subsetIndex;
};

enum
{
  kForwardFirstPass = 0x1000000,
  kForwardMultiPass = 0x2000000,
  kVertexLitFirstPass = 0x10000,
  kVertexLitMultiPass = 0x20000
};

// The 16-bit queue of an entry: queues beyond its range are clamped, not wrapped.
int16_t ClampRenderQueue(int queue);
// Unstable sorts made total by their last keys; a NaN distance sorts as +infinity.
void SortForwardPasses(std::vector<RenderPassEntry>& passes, const std::vector<RenderQueueEntry>& entries, bool opaque);
void SortVertexLitPasses(std::vector<RenderPassEntry>& passes, const std::vector<RenderQueueEntry>& entries, bool opaque);

void SetObjectScaleAndLODFade(float invScale, float lodFade);

class CameraRenderLoop
{
public:
  explicit CameraRenderLoop(Camera& camera);
  ~CameraRenderLoop();

  // False when a script of the run (an image effect after the opaque queues) destroyed
  // the camera and this loop with it.
  bool Run(int renderingPath, const VisibleNodes& visible, bool skipCustomRenderObjects);
  void ReleaseTemporaryTextures();
  // False (nothing kept) once the 8 slots are used.
  bool AddTemporaryTexture(RenderTexture* texture);
  int GetTemporaryTextureCount() const { return m_TemporaryTextureCount; }

  ImageFilters& GetImageFilters() { return m_ImageFilters; }
  // One image-effect stage (CameraImageEffects.cpp): after the opaque queues, or the
  // final one at the end of the camera's render.
  // False when an effect's script destroyed the camera (and this loop).
  bool RunImageEffects(RenderTexture* target, bool afterOpaque);

  Camera& GetCamera() const { return m_Camera; }
  const Matrix4x4f& GetWorldToCamera() const { return m_WorldToCamera; }
  const ShadowCullData& GetShadowCullData() const { return m_ShadowCullData; }
  int GetFirstQueue() const { return m_FirstQueue; }
  int GetLastQueue() const { return m_LastQueue; }
  const std::vector<RenderQueueEntry>& GetOpaque() const { return m_Opaque; }
  const std::vector<RenderQueueEntry>& GetTransparent() const { return m_Transparent; }
  // The light pre-pass of the last deferred run, or null.
  const LightPrePassLoop* GetLightPrePass() const { return m_LightPrePass.get(); }

  // The custom render objects of the pass: due before an entry of queue q, or at the end.
  void BeginCustomObjects();
  void RunCustomObjectsUpTo(int queue, bool inclusive);

private:
  void Begin(bool skip);
  void BuildEntries(const VisibleNodes& visible);
  // The forward loop in its three phases; the deferred path's leftovers come with the
  // light pre-pass's screen-space shadows of the main light (or none).
  void RunForward(const std::vector<RenderQueueEntry>& list, bool opaque, RenderTexture* givenScreenShadows = nullptr);
  void GatherForwardLights(const std::vector<RenderQueueEntry>& list, bool opaque);
  void BuildForwardPasses(const std::vector<RenderQueueEntry>& list, bool opaque);
  void DrawForwardPasses(const std::vector<RenderQueueEntry>& list, RenderTexture* givenScreenShadows);
  void RunVertexLit(const std::vector<RenderQueueEntry>& list, bool opaque);
  void RunLightPrePass();

  Camera& m_Camera;
  Matrix4x4f m_WorldToCamera;
  Vector3f m_CameraPosition;
  bool m_Orthographic = false;
  bool m_SkipCustom = false;
  int m_FirstQueue = 0;
  int m_LastQueue = 0;
  ShadowCullData m_ShadowCullData;
  std::vector<RenderQueueEntry> m_Opaque;
  std::vector<RenderQueueEntry> m_Transparent;
  ImageFilters m_ImageFilters;
  RenderTexture* m_TemporaryTextures[8] = {};
  int m_TemporaryTextureCount = 0;

  // The loops' per-run storage, kept between runs.
  std::vector<RenderPassEntry> m_Passes;
  std::vector<size_t> m_LightOffsets;
  std::vector<size_t> m_ProbeOffsets;   // the vertex-lit loop's probe lighting in m_LightBlocks
  std::vector<int> m_SubShaders;
  std::vector<char> m_VertexOnly;       // the forward loop's entries drawn with vertex-lit passes
  std::vector<ForwardDrawItem> m_ForwardDraws;
  MemoryBlock m_LightBlocks;
  MemoryBlock m_Scratch;
  // Runs of equal state in the lit loops, joined into static or dynamic batches.
  DrawBatcher m_Batcher;
  // The deferred path's loop, its leftovers and its stand-in screen target.
  std::unique_ptr<LightPrePassLoop> m_LightPrePass;
  std::unique_ptr<DeferredScreenTarget> m_ScreenTarget;
  std::vector<RenderQueueEntry> m_Leftovers;
  // Custom render object walk.
  int m_CustomCursor = 0;   // objects of the map walked so far in this pass
  std::unique_ptr<ForwardShadows> m_ForwardShadows;
};

ColorRGBAf GammaToLinearSpaceColorForLoops(const ColorRGBAf& color);

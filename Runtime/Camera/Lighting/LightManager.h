#pragma once
// The scene's light list (in registration order) with the elected main directional
// light, the lights culled for the camera being drawn, and the per-object light sets
// the render loops read: the vertex-lit list and the forward lights block.
// Main thread only, but for the deferred path's culling job, which reads the list and
// the lights while the main thread changes neither.

#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Light;
class LightProbes;
class Renderer;
struct VisibleNode;
struct TransformInfo;
class Camera;

struct CulledLight
{
  Light* light;
  bool shadowsInRange;
  bool visible;
  float viewDepth;
  AABB bounds;
};

// What light culling needs of the camera (the shadow code adds its spheres later).
struct ShadowCullData
{
  const Camera* camera = nullptr;
  Vector3f eyePosition = Vector3f(0, 0, 0);
  Vector3f viewDirection = Vector3f(0, 0, 1);
  Plane planes[6];
  float farDistance = 0.0f;
  float shadowDistance = 0.0f;
  // Filled by SetupShadowCullData (Shadows.h); light culling reads only the fields above.
  Matrix4x4f worldToClip = Matrix4x4f::Identity();
  Matrix4x4f clipToWorld = Matrix4x4f::Identity();
  float viewWidth = 0.0f, viewHeight = 0.0f;
  float layerCullDistances[32] = {};
  bool layerCullSpherical = false;
  float farPlaneOffset = 0.0f;
  Plane shadowPlanes[6];
  Vector3f shadowSphereCenter = Vector3f(0, 0, 0);
  float shadowSphereRadius = 1e15f;
  float shadowSphereRadiusSq = 1e30f;
  bool useShadowSphere = false;
  float projectionNear = 0.0f, projectionFar = 0.0f;
  float shadowDistanceFraction = 0.0f;
  // The cascade state of the light whose map is being drawn (a working copy's).
  int cascadeCount = 1;
  float splitDistances[5] = {};
  float splitFractions[5] = {};
  Vector4f splitSpheres[4];
  int resolutionShift = 0;
};

// A bump-allocated byte buffer: callers keep the used size and put it back.
class MemoryBlock
{
public:
  explicit MemoryBlock(size_t capacity = 8192);
  ~MemoryBlock();
  MemoryBlock(const MemoryBlock&) = delete;
  MemoryBlock& operator=(const MemoryBlock&) = delete;
  // Offset of n new bytes (8-byte aligned start); the buffer may move.
  size_t Allocate(size_t n);
  void Release(size_t usedSize) { m_Used = usedSize; }
  size_t GetUsed() const { return m_Used; }
  size_t GetCapacity() const { return m_Capacity; }
  uint8_t* At(size_t offset) { return m_Data + offset; }
  const uint8_t* At(size_t offset) const { return m_Data + offset; }

private:
  uint8_t* m_Data;
  size_t m_Capacity;
  size_t m_Used;
};

// One object's lights for the forward loop. The references follow the header:
// the pixel lights, then the vertex lights. The pointers start 8-aligned.
struct ForwardLightsBlock
{
  float sh[27];
  int pixelLightCount;
  int vertexLightCount;
  float pixelFade;
  float vertexFade;
  Light* mainLight;

  Light* const* GetLights() const { return reinterpret_cast<Light* const*>(this + 1); }
  Light** GetLights() { return reinterpret_cast<Light**>(this + 1); }
};
static_assert(sizeof(ForwardLightsBlock) % alignof(Light*) == 0);

// The vertex-lit list: a count, padding, then the references (kept 8-aligned).
struct VertexLitLightList
{
  uint32_t count;
  uint32_t padding;
  Light* const* GetLights() const { return reinterpret_cast<Light* const*>(this + 1); }
  Light** GetLights() { return reinterpret_cast<Light**>(this + 1); }
};

struct ObjectLightEntry
{
  Light* light;
  float key;
  bool visible;
};

class LightManager
{
public:
  LightManager() = default;
  ~LightManager();
  LightManager(const LightManager&) = delete;
  LightManager& operator=(const LightManager&) = delete;

  void AddLight(Light& light);
  void RemoveLight(Light& light);
  void UpdateMainLight(Light& light);
  Light* GetMainLight() const { return m_MainLight; }
  float GetMainLightBrightness() const { return m_MainBrightness; }
  // The lights in list order.
  std::vector<Light*> GetLights() const;
  Light* GetFirstLight() const { return m_Head; }

  // Threaded: culled by a job on a worker (inline when there is no scheduler); the
  // results are read only after WaitForLightCulling.
  void StartLightCulling(const ShadowCullData& data, bool threaded);
  void WaitForLightCulling();
  void ClearCulledLights();
  const std::vector<CulledLight>& GetCulledLights() const { return m_CulledLights; }
  bool IsCullingStarted() const { return m_Started; }
  bool IsCullingThreaded() const { return m_Threaded; }

  // The lights touching one object, most important first; count in the scratch block
  // at the offset returned through entriesOffset.
  int GatherObjectLights(const TransformInfo& info, int layerMask, bool skipAutoLights, MemoryBlock& scratch, size_t& entriesOffset) const;
  // Returns the list's offset in out.
  size_t GetVertexLitObjectLights(const VisibleNode& node, bool skipAutoLights, MemoryBlock& out, MemoryBlock& scratch) const;
  // Returns the block's offset in out. probes: the level's light probes (the loop
  // looks them up once a run), null when it has none.
  size_t GetForwardObjectLights(const VisibleNode& node, bool lightmapped, bool lightmapsMode1, bool vertexOnly, int pixelCount, bool noPixel,
                                const ColorRGBAf& ambient, MemoryBlock& out, MemoryBlock& scratch, const LightProbes* probes = nullptr) const;

private:
  void FindMainLight();
  void Unlink(Light& light);

  Light* m_Head = nullptr;
  Light* m_Tail = nullptr;
  Light* m_MainLight = nullptr;
  float m_MainBrightness = 0.0f;
  std::vector<CulledLight> m_CulledLights;
  bool m_Started = false;
  bool m_Threaded = false;
  bool m_Done = false;
};

// Sorts entries by key, largest first; a NaN key sorts as +infinity.
void SortObjectLights(ObjectLightEntry* entries, int count);
// The forward fades of the sorted keys (pixel fade at L, vertex fade at V).
float ComputeLightFade(const ObjectLightEntry* entries, int count, int index);

// The renderer to light from the probes: a component renderer that asks for them, when
// probes has cells; else null. One-frame renderers never use probes.
Renderer* GetLightProbeUser(const VisibleNode& node, const LightProbes* probes);
// Adds the probes' blend at the renderer's probe position into sh (27 floats); the
// renderer keeps the cell it was found in as the next search's start.
void AddLightProbesToSH(const LightProbes& probes, Renderer& renderer, const TransformInfo& info, float sh[27]);

// The scene's light list (of the RenderSettings in slot 19), or null.
LightManager* GetLightManagerPtr();

#pragma once
// What every drawable shares: lightmap data, shadow flags, the cached world
// placement and bounds, an optional per-renderer property block. Component
// renderers (Renderer) and one-frame renderers (IntermediateRenderer) derive.

#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Material;
class MaterialPropertyBlock;
struct ChannelAssignments;

enum RendererType : uint8_t
{
  kRendererMesh = 1,
  kRendererSkinnedMesh = 2,
  kRendererCloth = 3,
  kRendererParticle = 4,
  kRendererTrail = 5,
  kRendererLine = 6,
  kRendererIntermediate = 7
};

// Copied whole into each visible-renderer record.
struct TransformInfo
{
  Matrix4x4f worldMatrix;
  AABB worldAABB;
  AABB localAABB;
  float invScale;
  int transformType;
};
static_assert(sizeof(TransformInfo) == 120);

class BaseRenderer
{
public:
  explicit BaseRenderer(RendererType type);
  virtual ~BaseRenderer();
  BaseRenderer(const BaseRenderer&) = delete;
  BaseRenderer& operator=(const BaseRenderer&) = delete;

  virtual void Render(int subsetIndex, const ChannelAssignments& channels) = 0;
  virtual void UpdateTransformInfo() {}
  virtual void BecameVisible() { m_IsVisibleInScene = true; }
  virtual void BecameInvisible() { m_IsVisibleInScene = false; }
  // The culling scene calls this once BecameVisible returned (that call may run scripts).
  virtual void AfterBecameVisible() {}
  virtual int GetLayer() const = 0;
  virtual float GetSortingFudge() const { return 0.0f; }
  virtual int GetMaterialCount() const = 0;
  virtual PPtr<Material> GetMaterial(int index) const = 0;
  virtual int GetSubsetIndex(int index) const { return index; }
  virtual int GetStaticBatchIndex() const { return 0; }
  // The combined mesh a statically batched renderer draws from; 0 for the others.
  virtual int GetStaticBatchMeshID() const { return 0; }
  // The culling scene moved this renderer's node to another handle, or dropped it
  // (-1): renderers that keep their handle take the new one.
  virtual void SetSceneHandle(int) {}

  // Refreshes a stale cache first.
  void GetWorldAABB(AABB& out);
  const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
  bool IsTransformOrBoundsDirty() const { return m_TransformDirty || m_BoundsDirty; }
  // The culler's and bounds functions' refresh: both flags cleared afterwards.
  void RefreshTransformInfo();

  // 255 (none) reads -1; 254 (lightmapped without a table entry) stays.
  int GetLightmapIndex() const { return m_LightmapIndex == 255 ? -1 : int(m_LightmapIndex); }
  void SetLightmapIndex(int index);
  int GetLightmapIndexByte() const { return m_LightmapIndex; }
  bool IsLightmapped() const { return m_LightmapIndex < 254; }
  bool HasLightmapIndex() const { return m_LightmapIndex != 255; }
  const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
  void SetLightmapTilingOffset(const Vector4f& value) { m_LightmapTilingOffset = value; }

  RendererType GetRendererType() const { return RendererType(m_RendererType); }
  bool GetCastShadows() const { return m_CastShadows; }
  void SetCastShadows(bool v) { m_CastShadows = v; }
  bool GetReceiveShadows() const { return m_ReceiveShadows; }
  void SetReceiveShadows(bool v) { m_ReceiveShadows = v; }
  bool IsVisibleInScene() const { return m_IsVisibleInScene; }
  MaterialPropertyBlock* GetCustomPropertiesPtr() const { return m_CustomProperties; }

protected:
  Vector4f m_LightmapTilingOffset;
  uint8_t m_RendererType;
  uint8_t m_LightmapIndex;
  bool m_CastShadows;
  bool m_ReceiveShadows;
  bool m_IsVisibleInScene;
  bool m_TransformDirty;
  bool m_BoundsDirty;
  TransformInfo m_TransformInfo;
  MaterialPropertyBlock* m_CustomProperties;
};

bool IsFiniteVector3(const Vector3f& v);

#pragma once
// Draws the particles of the ParticleSystem on its GameObject, with those of its
// sub-emitter systems that have no renderer of their own (class 199). The system hands
// it its bounds after every update; the camera loop draws it with its material.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Particles/ParticleVertexGeneration.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
class ParticleSystem;

class ParticleSystemRenderer : public Renderer
{
  DECLARE_ENGINE_CLASS(ParticleSystemRenderer, Renderer, 199)
  DECLARE_OBJECT_SERIALIZE()
public:
  ParticleSystemRenderer(MemoryLabel label, CreationKind kind);
  ~ParticleSystemRenderer() override;

  void Reset() override;
  void Awake(AwakeReason reason) override;
  void CheckConsistency() override;
  void UpdateTransformInfo() override;
  void UpdateSceneRegistration() override;
  void Render(int subsetIndex, const ChannelAssignments& channels) override;
  float GetSortingFudge() const override { return m_SortingFudge; }

  void SetWorldAABB(const AABB& box);
  const AABB& GetWorldAABBStored() const { return m_StoredBounds; }
  void UpdateCachedMesh();
  Mesh* GetCachedMesh() const { return m_CachedMesh; }

  int m_RenderMode;
  int m_SortMode;
  float m_MaxParticleSize;
  float m_CameraVelocityScale;
  float m_VelocityScale;
  float m_LengthScale;
  float m_SortingFudge;
  PPtr<Mesh> m_Mesh;

private:
  // A draw that cannot be made logs once per renderer.
  void LogOnce(const char* text);

  Mesh* m_CachedMesh;
  dynamic_array<uint16_t> m_TriangleIndices{kMemParticles};
  AABB m_StoredBounds;
  bool m_Logged;
};

// Keys: 1 camera depth through m (farthest first), 2 most remaining lifetime first,
// 3 least first. The storage is reordered in place.
void SortParticles(ParticleSystemParticles& ps, int mode, const Matrix4x4f& m);
// The system and, recursively, its distinct sub-emitter systems without a renderer of
// their own, each once (a cycle of references stops at a system already visited).
void CollectParticleSystemTree(ParticleSystem& root, std::vector<ParticleSystem*>& out);
void PrepareParticleSystemTreeForMeshes(ParticleSystem& root);

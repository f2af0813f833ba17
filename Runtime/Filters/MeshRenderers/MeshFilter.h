#pragma once
// Says which mesh its GameObject shows and hands it to the GameObject's exact
// MeshRenderer (a skinned renderer keeps its own mesh).

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;

class MeshFilter : public Component
{
  DECLARE_ENGINE_CLASS(MeshFilter, Component, 33)
  DECLARE_OBJECT_SERIALIZE()
public:
  MeshFilter(MemoryLabel label, CreationKind kind);

  static void InitializeClass();
  static void CleanupClass();

  void Awake(AwakeReason reason) override;

  void SetSharedMesh(PPtr<Mesh> mesh);
  PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
  // The filter's own copy, made at the first call (" Instance" after the source's name).
  Mesh* GetOwnedMesh();
  // Brings the receivers in line with the filter's mesh where they differ.
  void AssignMeshToRenderers();
  // The mesh particle emitter beside the filter gets its mesh.
  void AssignMeshToParticleEmitter();

private:
  PPtr<Mesh> m_Mesh;
};

#pragma once
// A renderer that lives for one frame or one camera render (Graphics.DrawMesh,
// terrain patches): no GameObject, its placement fixed when made, culled like any
// other through its own scene node, freed when its list is cleared.

#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class Camera;
class Mesh;

class IntermediateRenderer : public BaseRenderer
{
public:
  IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, int materialInstanceID, int layer, bool castShadows,
                       bool receiveShadows, int submeshIndex);
  IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, int materialInstanceID, int layer,
                       bool castShadows, bool receiveShadows, int submeshIndex);
  ~IntermediateRenderer() override;

  // From the process-wide pool of these records.
  static void* operator new(size_t size);
  static void operator delete(void* p);

  void Render(int subsetIndex, const ChannelAssignments& channels) override;
  int GetLayer() const override { return m_Layer; }
  int GetMaterialCount() const override { return 1; }
  PPtr<Material> GetMaterial(int) const override { return PPtr<Material>::FromInstanceID(m_Material); }
  int GetLayerMask() const { return 1 << m_Layer; }

  SceneNode& GetSceneNode() { return m_Node; }
  // Null once the mesh was destroyed: culled by the stored bounds, draws nothing.
  Mesh* GetMesh() const { return m_MeshLink.GetData<Mesh>(); }
  int GetSubmeshIndex() const { return m_SubmeshIndex; }
  // The caller's properties, drawn over the material.
  void SetPropertyBlock(const MaterialPropertyBlock& block);
  const MaterialPropertyBlock& GetPropertyBlock() const { return m_Properties; }

private:
  void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& bounds, int materialInstanceID, int layer, bool castShadows,
                  bool receiveShadows, int submeshIndex);

  SceneNode m_Node;
  IntrusiveListNode m_MeshLink;
  int m_Material;
  MaterialPropertyBlock m_Properties;
  int m_Layer;
  int m_SubmeshIndex;
};

// Appends to the camera's list, or to the scene's list for all cameras; answers the index.
int AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera);

namespace IntermediateRenderers
{
  // Frees the renderers from index on and cuts the list there.
  void Clear(IntermediateRendererList& list, size_t firstIndex);
}

// How a one-frame renderer draws its submesh (the mesh renderers' draw routine,
// installed at their class start-up); empty, nothing is drawn.
using IntermediateMeshDrawFunction = void(const ChannelAssignments& channels, Mesh& mesh, int submeshIndex);
void SetIntermediateMeshDrawFunction(IntermediateMeshDrawFunction* function);

void CreateIntermediateRendererPool();
void DestroyIntermediateRendererPool();

/*
 * Keeps the mesh reference of a GameObject and pushes it to the MeshRenderer and the mesh particle
 * emitter beside it. The push happens on Awake, when a component is added and when the mesh is
 * set, so a renderer added after the filter still gets it. InitializeClass also installs a mesh
 * lookup and the primitive services as hooks, through which other code can reach a filter's mesh
 * or set meshes and materials; CleanupClass withdraws both.
 */
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/GameObjects/PrimitiveServices.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

namespace
{
  void OnDidAddComponent(Object* receiver, int, MessageArgument&)
  {
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderers();
  }

  Mesh* MeshOf(Component& filter) { return static_cast<MeshFilter&>(filter).GetSharedMesh().Get(); }

  // GameObject.CreatePrimitive's built-in mesh and material.
  class BuiltinPrimitiveServices : public PrimitiveServices
  {
  public:
    Object* GetBuiltinResource(int classID, const EngineString& name) override { return GetBuiltinResourceManager().GetResource(classID, name); }
    void SetSharedMesh(Component& meshFilter, Object* mesh) override
    {
      // Null or an object of another class leaves the filter's mesh as it is; the class test is
      // what makes the cast valid.
      if (mesh != nullptr && mesh->GetClassID() == Mesh::kClassID)
        static_cast<MeshFilter&>(meshFilter).SetSharedMesh(PPtr<Mesh>(static_cast<Mesh*>(mesh)));
    }
    void SetMaterial(Component& renderer, Object* material, int index) override
    {
      if (material == nullptr || material->GetClassID() != Material::kClassID || index < 0)
        return;
      Renderer& target = static_cast<Renderer&>(renderer);
      // Slots are only added here, up to the index: index 2 on a renderer with one material gives
      // three slots.
      if (target.GetMaterialCount() <= index)
        target.SetMaterialCount(index + 1);
      target.SetMaterial(PPtr<Material>(static_cast<Material*>(material)), index);
    }
  };
  BuiltinPrimitiveServices s_PrimitiveServices;

  // Returns null without a GameObject, so the callers need no test of their own for a filter that
  // is not attached.
  MeshRenderer* ExactMeshRenderer(GameObject* go)
  {
    return go != nullptr ? static_cast<MeshRenderer*>(go->FindComponentByExactClass(MeshRenderer::kClassID)) : nullptr;
  }
}

IMPLEMENT_ENGINE_CLASS(MeshFilter, &MeshFilter::InitializeClass, &MeshFilter::CleanupClass)

MeshFilter::MeshFilter(MemoryLabel label, CreationKind kind) : Component(label, kind) {}

void MeshFilter::InitializeClass()
{
  RegisterMessageHandler(kClassID, kDidAddComponent, &OnDidAddComponent, 0);
  // Old files type the mesh reference after the mesh class's old name.
  RegisterTypeAlias("PPtr<LodMesh>", "PPtr<Mesh>");
  SetMeshFilterMeshQuery(&MeshOf);
  SetPrimitiveServices(&s_PrimitiveServices);
}

void MeshFilter::CleanupClass()
{
  // Another implementation may have been installed since; only the own one is removed.
  if (GetPrimitiveServices() == &s_PrimitiveServices)
    SetPrimitiveServices(nullptr);
  SetMeshFilterMeshQuery(nullptr);
}

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER_WITH_FLAGS(m_Mesh, kEditorDisplaysCharacterMap);
}

IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

void MeshFilter::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  AssignMeshToRenderers();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
  m_Mesh = mesh;
  // Passed on without comparing IDs, unlike in AssignMeshToRenderers; the renderer itself returns
  // early when the mesh pointer is unchanged.
  if (MeshRenderer* renderer = ExactMeshRenderer(GetGameObjectPtr()))
    renderer->SetSharedMesh(mesh);
  AssignMeshToParticleEmitter();
}

// A mesh particle emitter beside the filter emits from the filter's mesh.
void MeshFilter::AssignMeshToParticleEmitter()
{
  GameObject* go = GetGameObjectPtr();
  if (MeshParticleEmitter* emitter = go != nullptr ? go->QueryComponent<MeshParticleEmitter>() : nullptr)
    emitter->SetMesh(m_Mesh);
}

Mesh* MeshFilter::GetOwnedMesh()
{
  Mesh* mesh = m_Mesh.Get();
  Mesh* owned = GetInstantiatedMesh(mesh, this);
  // A different ID means that the filter does not yet refer to this mesh: storing it through
  // SetSharedMesh moves the renderer and the emitter to it as well, so changes made to it show.
  if (owned != nullptr && owned->GetInstanceID() != m_Mesh.GetInstanceID())
    SetSharedMesh(PPtr<Mesh>(owned));
  return owned;
}

void MeshFilter::AssignMeshToRenderers()
{
  MeshRenderer* renderer = ExactMeshRenderer(GetGameObjectPtr());
  if (renderer != nullptr && renderer->GetSharedMesh().GetInstanceID() != m_Mesh.GetInstanceID())
    renderer->SetSharedMesh(m_Mesh);
  AssignMeshToParticleEmitter();
}

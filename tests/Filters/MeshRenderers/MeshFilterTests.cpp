// The filter's mesh reaching the exact MeshRenderer of its GameObject, the owned
// copy, and old data naming the field differently.
#include "MeshRendererTestSupport.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Support/SafeRead.h"
#include "Serialize/SerializeTestUtilities.h"

namespace
{
// Checks how a MeshFilter hands its mesh to the MeshRenderer beside it, whichever of the two gets
// its data first. The tests set the shared mesh or ask for an owned one, then compare what the
// filter and the renderer point to. Further tests read a filter from bytes with an older layout
// and take bounds from a GameObject that has no renderer. Meshes made along the way go into the
// fixture's list, which deletes them at teardown.
class MeshFilterTest : public MeshRendererFixture
{
};
}

TEST_F(MeshFilterTest, SettingTheFilterMeshChangesWhatTheRendererDrawsAtOnce)
{
  Mesh* first = MakeRowMesh(4);
  Mesh* second = MakeRowMesh(6);
  MeshRenderer* renderer = MakeMeshObject("Shown", first);
  EXPECT_EQ(renderer->GetCachedMesh(), first);
  MeshFilter* filter = renderer->GetGameObjectPtr()->QueryComponent<MeshFilter>();
  // The filter is the sole object told of the change, so the renderer's new mesh can come from
  // nowhere else.
  filter->SetSharedMesh(PPtr<Mesh>(second));
  EXPECT_EQ(renderer->GetCachedMesh(), second);
  EXPECT_EQ(renderer->GetMeshForRendering(), second);
}

TEST_F(MeshFilterTest, ARendererAddedAfterTheFilterReceivesItsMesh)
{
  Mesh* mesh = MakeRowMesh(4);
  GameObject* go = MakeObject("Late", Vector3f(0, 0, 0));
  // The mesh is set while there is no renderer to receive it, so the renderer has to pick it up
  // when it is added.
  AddTestComponent<MeshFilter>(*go)->SetSharedMesh(PPtr<Mesh>(mesh));
  go->Activate();
  EngineString error;
  Component* added = AddComponentToGameObject(*go, ClassID::MeshRenderer, nullptr, &error);
  ASSERT_NE(added, nullptr) << error.c_str();
  EXPECT_EQ(static_cast<MeshRenderer*>(added)->GetCachedMesh(), mesh);
}

TEST_F(MeshFilterTest, ASkinnedRendererIsNotFed)
{
  Mesh* mesh = MakeRowMesh(4);
  GameObject* go = MakeObject("Skinned", Vector3f(0, 0, 0));
  Component* skinned = AddTestComponent<Renderer>(*go, ClassID::SkinnedMeshRenderer);
  MeshFilter* filter = AddTestComponent<MeshFilter>(*go);
  filter->SetSharedMesh(PPtr<Mesh>(mesh));
  // The lookup is by exact class, so the skinned renderer on the same GameObject does not count as
  // a MeshRenderer.
  EXPECT_EQ(go->FindComponentByExactClass(ClassID::MeshRenderer), nullptr);
  EXPECT_EQ(skinned->GetClassID(), ClassID::SkinnedMeshRenderer);
}

TEST_F(MeshFilterTest, TheOwnedMeshIsOneCopyNamedAfterTheSource)
{
  Mesh* source = MakeRowMesh(4);
  source->SetName("Row");
  MeshRenderer* renderer = MakeMeshObject("Owner", source);
  MeshFilter* filter = renderer->GetGameObjectPtr()->QueryComponent<MeshFilter>();
  // The copy is handed to the fixture for deletion before the checks, so a failed assertion does
  // not leak it. Teardown skips a null entry.
  Mesh* owned = KeepMesh(filter->GetOwnedMesh());
  ASSERT_NE(owned, nullptr);
  EXPECT_NE(owned, source);
  EXPECT_STREQ(owned->GetName(), "Row Instance");
  EXPECT_EQ(owned->GetVertexCount(), 4u);
  EXPECT_EQ(filter->GetOwnedMesh(), owned) << "the second read finds the filter as owner";
  // Asking for the owned mesh also replaces the shared one, so both getters lead to the copy from
  // now on.
  EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), owned->GetInstanceID());
  EXPECT_EQ(renderer->GetCachedMesh(), owned) << "the renderer follows the copy";
}

TEST_F(MeshFilterTest, AFilterWithoutMeshMakesAnEmptyOneNamedLikeItself)
{
  GameObject* go = MakeObject("Empty", Vector3f(0, 0, 0));
  MeshFilter* filter = AddTestComponent<MeshFilter>(*go);
  // With no source to copy, the filter makes a mesh of zero vertices and keeps it as its shared
  // mesh.
  Mesh* made = KeepMesh(filter->GetOwnedMesh());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetVertexCount(), 0u);
  EXPECT_STREQ(made->GetName(), filter->GetName());
  EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), made->GetInstanceID());
}

namespace
{
// A filter as old files store it: the mesh under its old field name and old type.
struct OldMeshFilter
{
  static const char* GetTypeString() { return "MeshFilter"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(gameObject, "m_GameObject");
    transfer.Transfer(mesh, "m_LodMesh");
  }
  PPtr<Object> gameObject;
  PPtr<Object> mesh;
};
}

TEST_F(MeshFilterTest, OldDataTypedAsALodMeshReferenceLoadsTheMesh)
{
  Mesh* mesh = MakeRowMesh(4);
  OldMeshFilter old;
  old.mesh = PPtr<Object>(mesh);
  TypeTree tree = GenerateTree(old);
  // The struct writes two references, so every child that is not m_LodMesh is m_GameObject.
  // Changing the type names leaves the byte layout alone, and the bytes written below still fit
  // the tree.
  for (TypeTree& child : tree.m_Children)
    if (child.m_Name == "m_LodMesh")
      child.m_Type = "PPtr<LodMesh>";
    else
      child.m_Type = "PPtr<GameObject>";
  MemoryStreamBuffer bytes = WriteDirect(old);
  MeshFilter* filter = AddTestComponent<MeshFilter>(*MakeObject("Old", Vector3f(0, 0, 0)));
  // The reader has to match both the old field name and the old reference type to the filter's
  // mesh.
  ReadObjectSafely(*filter, tree, bytes);
  EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
}

TEST_F(MeshFilterTest, AGameObjectWithOnlyAFilterHasItsMeshsBounds)
{
  Mesh* mesh = MakeRowMesh(4);
  GameObject* go = MakeObject("Bare", Vector3f(5, 1, 0));
  AddTestComponent<MeshFilter>(*go)->SetSharedMesh(PPtr<Mesh>(mesh));
  go->Activate();
  AABB world, local;
  ASSERT_TRUE(GetGameObjectWorldAABB(*go, world));
  ASSERT_TRUE(GetGameObjectLocalAABB(*go, local));
  // The four-vertex row spans 0 to 1 in x and y, so its centre (0.5, 0.5) lands at (5.5, 1.5) in
  // the world.
  EXPECT_FLOAT_EQ(world.center.x, mesh->GetBounds().center.x + 5.0f);
  EXPECT_FLOAT_EQ(world.center.y, mesh->GetBounds().center.y + 1.0f);
  EXPECT_FLOAT_EQ(world.extent.x, mesh->GetBounds().extent.x);
  EXPECT_FLOAT_EQ(local.center.x, mesh->GetBounds().center.x) << "in mesh space";
}

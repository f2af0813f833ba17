// A mesh's object data as a level or bundle holds it, read by the streamed readers
// and awoken, then used as a game uses it: drawn by a mesh renderer (every submesh,
// and one past them), skinned by a skinned mesh renderer on bones from the input
// (at its first draw and in the frame's pass), combined with itself (merged and
// not, with matrices) and edited the way scripts do (normals, bounds, triangles):
// [mode][bones][data]. Mode bit 0: the byte-swapping reader; bit 1: the bones
// move. Seeds: a cube with every channel, skin and bind poses over two submeshes,
// and a strip.
#include <vector>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/Filters/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace
{
constexpr int kMostBones = 8;

// The device, the message tables components need and a scene renderers join.
void EnsureWorld()
{
  static bool ready = [] {
    EnsureFuzzNullDeviceAndMessages();
    SetManagerInSlot(kSceneManager, MakeFuzzObject(ClassID::Scene));
    return true;
  }();
  (void)ready;
}

// The renderers and bones, made once: each input gives them its mesh.
struct World
{
  MeshFilter* filter = nullptr;
  MeshRenderer* drawn = nullptr;
  SkinnedMeshRenderer* skinned = nullptr;
  std::vector<Transform*> bones;
  std::vector<int> boneIDs;
};

World& TheWorld()
{
  static World* world = [] {
    World* made = new World();
    GameObject* drawn = CreateGameObjectWithComponents("Drawn", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    made->filter = static_cast<MeshFilter*>(drawn->FindComponentByExactClass(ClassID::MeshFilter));
    made->drawn = static_cast<MeshRenderer*>(drawn->FindComponentByExactClass(ClassID::MeshRenderer));
    GameObject* skinned = CreateGameObjectWithComponents("Skinned", "Transform", "SkinnedMeshRenderer", nullptr);
    made->skinned = static_cast<SkinnedMeshRenderer*>(skinned->FindComponentByExactClass(ClassID::SkinnedMeshRenderer));
    for (int b = 0; b < kMostBones; ++b)
    {
      GameObject* bone = CreateGameObjectWithComponents("Bone", "Transform", nullptr);
      made->bones.push_back(static_cast<Transform*>(bone->FindComponentByExactClass(ClassID::Transform)));
      made->boneIDs.push_back(made->bones.back()->GetInstanceID());
    }
    return made;
  }();
  return *world;
}

Mesh* NewMesh()
{
  Mesh* mesh = static_cast<Mesh*>(MakeFuzzObject(Mesh::kClassID));
  if (mesh != nullptr)
    mesh->Reset();
  return mesh;
}

void AddSeed(FuzzSeeds& seeds, Mesh& mesh, uint8_t bones)
{
  const FuzzBytes data = WriteFuzzObjectData(mesh);
  for (uint8_t mode : {0, 2})
  {
    FuzzBytes seed = {mode, bones};
    seed.insert(seed.end(), data.begin(), data.end());
    seeds.Add(seed);
  }
}

void WriteSeeds(FuzzSeeds& seeds)
{
  EnsureWorld();
  Mesh* mesh = NewMesh();
  if (mesh == nullptr)
    return;
  FillFuzzSeedCube(*mesh, true);
  mesh->SetSubMeshCount(2);
  const uint32_t first[] = {0, 2, 1, 1, 2, 3};
  const uint32_t second[] = {4, 5, 6, 5, 7, 6};
  mesh->SetTrianglesOrStrip(first, 6, 0, false);
  mesh->SetTrianglesOrStrip(second, 6, 1, false);
  AddSeed(seeds, *mesh, 3);
  mesh->Clear();
  FillFuzzSeedCube(*mesh, false);
  const uint32_t strip[] = {0, 1, 2, 3, 4, 5};
  mesh->SetTrianglesOrStrip(strip, 6, 0, true);
  AddSeed(seeds, *mesh, 0);
  DeleteFuzzObject(mesh);
}

ChannelAssignments AllChannels()
{
  ChannelAssignments channels;
  channels.channelMask = (1u << kShaderChannelCount) - 1;
  channels.texCoordSources[0] = 3;
  channels.texCoordSources[1] = 4;
  return channels;
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  EnsureWorld();
  FuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const int boneCount = input.Byte() % (kMostBones + 1);
  FuzzBytes rest = input.Rest();
  Mesh* mesh = NewMesh();
  if (mesh == nullptr)
    return 0;
  ReadFuzzObjectData(*mesh, rest, (mode & 1) != 0);
  mesh->Awake(kAwakeDidLoad);
  const ChannelAssignments channels = AllChannels();
  World& world = TheWorld();

  // Drawn.
  world.filter->SetSharedMesh(PPtr<Mesh>(mesh));
  for (int subset = 0; subset <= int(mesh->GetSubMeshCount()) && subset < 8; ++subset)
    world.drawn->Render(subset, channels);
  world.filter->SetSharedMesh(PPtr<Mesh>());

  // Skinned.
  world.skinned->SetBones(std::vector<int>(world.boneIDs.begin(), world.boneIDs.begin() + boneCount));
  world.skinned->SetMesh(mesh);
  world.skinned->SetQuality(1 + (mode >> 2) % 4);
  world.skinned->BecameVisible();
  world.skinned->Render(0, channels);
  for (size_t b = 0; b < world.bones.size(); ++b)
    world.bones[b]->SetPosition((mode & 2) != 0 ? Vector3f(float(b), 2.0f, -1.0f) : Vector3f(0, 0, 0));
  SkinnedMeshRenderer::SkinAll(true);
  world.skinned->Render(1, channels);
  world.skinned->BecameInvisible();
  world.skinned->SetMesh(nullptr);

  // Combined with itself, and edited as scripts do.
  Mesh* combined = NewMesh();
  if (combined != nullptr)
  {
    Matrix4x4f moved;
    moved.MakeTranslation(Vector3f(1.0f, 2.0f, 3.0f));
    const MeshCombineEntry entries[3] = {{mesh, 0, Matrix4x4f::Identity()}, {mesh, 1, moved}, {mesh, int(mode >> 4), moved}};
    CombineMeshes(entries, 3, *combined, (mode & 4) != 0, true);
    CombineMeshes(entries, 2, *combined, (mode & 4) == 0, false);
    combined->RecalculateNormals();
    combined->RecalculateBounds();
    MeshIndexList triangles;
    combined->GetTriangles(triangles);
  }
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  for (uint32_t submesh = 0; submesh < mesh->GetSubMeshCount() && submesh < 8; ++submesh)
  {
    MeshIndexList triangles;
    mesh->GetTriangleStrip(triangles, submesh);
    mesh->GetSubMeshTriangles(triangles, submesh);
  }

  DeleteFuzzObject(combined);
  DeleteFuzzObject(mesh);
  return 0;
}

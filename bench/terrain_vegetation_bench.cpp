// Terrain vegetation: one camera's tree culling, choice and batching over 10k trees
// (the drawing walk of the spatial index and the mesh-tree sort), and a detail patch
// build against a plain loop writing the same vertices.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "bench/BenchClassSetup.h"

namespace
{
TerrainData* MakeVegetationTerrain()
{
  EnsureBenchClassesRegistered();
  EnsureBenchMessageSystem();
  TerrainData* data = TerrainData::CreateFromScript();
  data->GetHeightmap().SetResolution(129);
  data->GetHeightmap().SetSize(Vector3f(2000, 100, 2000));
  return data;
}

std::vector<TreeInstance> TenThousandTrees()
{
  std::vector<TreeInstance> trees(10000);
  uint32_t s = 777;
  for (TreeInstance& t : trees)
  {
    s = s * 1664525u + 1013904223u;
    t.position.x = float(s >> 8) / float(1 << 24);
    s = s * 1664525u + 1013904223u;
    t.position.z = float(s >> 8) / float(1 << 24);
    t.index = -1;
  }
  return trees;
}

// A tree renderer over 10k trees of one prototype (a cube with one material): the
// drawing walk of the index and the mesh-tree choice for one camera, what Render does
// before it queues anything. Billboard leaves batch only where imposters can be made.
void BM_terrain_CullAndChooseTrees10k(benchmark::State& state)
{
  TerrainData* data = MakeVegetationTerrain();
  Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
  mesh->Reset();
  mesh->Awake(kAwakeInstantiateOrCreate);
  mesh->SetBounds(AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1)));
  Material* material = Material::CreateWithShader(nullptr, 0);
  GameObject* prefab = CreateGameObjectWithHideFlags(EngineString("Tree"), false, 0, "MeshFilter", "MeshRenderer", nullptr);
  prefab->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
  MeshRenderer* renderer = prefab->QueryComponent<MeshRenderer>();
  renderer->SetMaterialCount(1);
  renderer->SetMaterial(PPtr<Material>(material), 0);
  TreeDatabase& trees = data->GetTreeDatabase();
  TreePrototype kind;
  kind.prefab = PPtr<GameObject>(prefab);
  trees.SetTreePrototypes({kind});
  trees.GetInstances() = TenThousandTrees();
  for (TreeInstance& t : trees.GetInstances())
    t.index = 0;
  {
    TreeRenderer trees3d(trees, Vector3f(0, 0, 0), -1);
    trees3d.SetupDistances(50, 2000, 20);
    Matrix4x4f projection, view, clip;
    projection.SetPerspectiveCotan(1.0f, 0.3f, 3000.0f);
    view = Matrix4x4f::Identity();
    view.SetPosition(Vector3f(-1000, -20, -300));
    clip = projection * view;
    Plane planes[6];
    ExtractPlanesFromMatrix(clip, planes);
    for (auto _ : state)
    {
      trees3d.ChooseTrees(planes, Vector3f(1000, 20, 300), 50);
      benchmark::DoNotOptimize(trees3d.GetMeshTrees().data());
    }
    state.counters["meshTrees"] = double(trees3d.GetMeshTrees().size());
    state.counters["nearBillboards"] = double(trees3d.GetNearBillboards().size());
  }
  DestroyGameObjectHierarchy(*prefab);
  DeleteObject(material);
  DeleteObject(mesh);
  DeleteObject(data);
}
BENCHMARK(BM_terrain_CullAndChooseTrees10k)->Unit(benchmark::kMicrosecond);

TerrainData* MakeGrassTerrain(Texture2D*& texture)
{
  TerrainData* data = MakeVegetationTerrain();
  texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
  texture->Reset();
  texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
  DetailDatabase& details = data->GetDetailDatabase();
  DetailPrototype grass;
  grass.prototypeTexture = PPtr<Texture2D>(texture);
  grass.renderMode = 2;
  details.SetDetailPrototypes({grass});
  details.SetDetailResolution(256, 16);
  std::vector<int> counts(256 * 256, 3);
  details.SetLayers(0, 0, 256, 256, 0, counts.data());
  return data;
}

void BM_terrain_DetailPatchBuild_Engine(benchmark::State& state)
{
  Texture2D* texture = nullptr;
  TerrainData* data = MakeGrassTerrain(texture);
  DetailDatabase& details = data->GetDetailDatabase();
  for (auto _ : state)
  {
    Mesh* mesh = details.BuildMesh(3, 3, Vector3f(2000, 100, 2000), 2, 1.0f);
    benchmark::DoNotOptimize(mesh);
    DeleteObject(mesh);
  }
  DeleteObject(data);
  DeleteObject(texture);
}
BENCHMARK(BM_terrain_DetailPatchBuild_Engine)->Unit(benchmark::kMicrosecond);

// The peer: the same 768 quads' vertices (a position, normal, colour and two uvs each)
// written by a plain loop into arrays, with a rotation and scale per quad.
void BM_terrain_DetailPatchBuild_PlainLoop(benchmark::State& state)
{
  const Vector3f quad[4] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
  std::vector<Vector3f> positions(768 * 4), normals(768 * 4);
  std::vector<ColorRGBA32> colors(768 * 4);
  std::vector<Vector2f> uv0(768 * 4), uv1(768 * 4);
  std::vector<UInt16> indices(768 * 6);
  for (auto _ : state)
  {
    for (int i = 0; i < 768; ++i)
    {
      Matrix4x4f m;
      m.MakeTRS(Vector3f(float(i), 1, float(i)), Quaternionf(0, 0.38f, 0, 0.92f), Vector3f(1.5f, 1.5f, 1.5f));
      for (int v = 0; v < 4; ++v)
      {
        const size_t k = size_t(i * 4 + v);
        positions[k] = m.MultiplyPoint3(quad[v]);
        normals[k] = Vector3f(0, 1, 0);
        colors[k] = ColorRGBA32(200, 230, 120, 255);
        uv0[k] = Vector2f(float(v & 1), float(v >> 1));
        uv1[k] = Vector2f(0.1f, 0.2f);
      }
      const UInt16 b = UInt16(i * 4);
      const UInt16 q[6] = {b, UInt16(b + 1), UInt16(b + 2), UInt16(b + 2), UInt16(b + 3), b};
      std::copy(q, q + 6, indices.begin() + i * 6);
    }
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(indices.data());
  }
}
BENCHMARK(BM_terrain_DetailPatchBuild_PlainLoop)->Unit(benchmark::kMicrosecond);
}

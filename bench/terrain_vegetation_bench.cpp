// Terrain vegetation: one camera's tree culling, choice and batching over 10k trees
// (the drawing walk of the spatial index and the mesh-tree sort), and a detail patch
// build against a plain loop doing the same sampling and writing the same vertices.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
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
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "bench/BenchClassSetup.h"

namespace
{
// The base for both vegetation scenes: 129 x 129 samples over 2000 x 2000 units, with no heights
// set. The caller deletes it.
TerrainData* MakeVegetationTerrain()
{
  EnsureBenchClassesRegistered();
  EnsureBenchMessageSystem();
  TerrainData* data = TerrainData::CreateFromScript();
  data->GetHeightmap().SetResolution(129);
  data->GetHeightmap().SetSize(Vector3f(2000, 100, 2000));
  return data;
}

// Scatters the trees with a fixed seed, two draws for each tree, so every run culls the same set.
// Positions are fractions of the terrain from 0 up to but not including 1.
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
    // No prototype is named yet. The benchmark sets the index to 0 once its single prototype is in
    // the database.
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
  // No geometry is put into this mesh, so its bounds are given by hand.
  mesh->SetBounds(AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1)));
  Material* material = Material::CreateWithShader(nullptr, 0);
  // The nullptr ends the list of component names. The two QueryComponent calls below rely on both
  // components having been added here.
  GameObject* prefab = CreateGameObjectWithHideFlags(EngineString("Tree"), false, 0, "MeshFilter", "MeshRenderer", nullptr);
  prefab->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
  MeshRenderer* renderer = prefab->QueryComponent<MeshRenderer>();
  renderer->SetMaterialCount(1);
  renderer->SetMaterial(PPtr<Material>(material), 0);
  TreeDatabase& trees = data->GetTreeDatabase();
  TreePrototype kind;
  kind.prefab = PPtr<GameObject>(prefab);
  // The prototype list has one entry, so 0 is the only index that the loop below can give the
  // trees. Prototypes and instances are both in place before the TreeRenderer is made from the
  // database.
  trees.SetTreePrototypes({kind});
  trees.GetInstances() = TenThousandTrees();
  for (TreeInstance& t : trees.GetInstances())
    t.index = 0;
  {
    // The inner scope destroys the tree renderer before the prefab, mesh and terrain data it was
    // set up from are deleted.
    TreeRenderer trees3d(trees, Vector3f(0, 0, 0), -1);
    trees3d.SetupDistances(50, 2000, 20);
    Matrix4x4f projection, view, clip;
    projection.SetPerspectiveCotan(1.0f, 0.3f, 3000.0f);
    view = Matrix4x4f::Identity();
    // The view matrix moves the world by the negated camera position. It must stay in step with
    // the position (1000, 20, 300) passed to ChooseTrees, or the planes and the distances would
    // belong to different cameras.
    view.SetPosition(Vector3f(-1000, -20, -300));
    // The view is applied first and the projection second, so the planes taken from the product
    // are in world space, where the trees are.
    clip = projection * view;
    Plane planes[6];
    ExtractPlanesFromMatrix(clip, planes);
    for (auto _ : state)
    {
      trees3d.ChooseTrees(planes, Vector3f(1000, 20, 300), 50);
      benchmark::DoNotOptimize(trees3d.GetMeshTrees().data());
    }
    // Read after the loop, so the counters show the last pass. The camera does not move, so they
    // tell how much work one pass chose.
    state.counters["meshTrees"] = double(trees3d.GetMeshTrees().size());
    state.counters["nearBillboards"] = double(trees3d.GetNearBillboards().size());
  }
  // The prefab goes first because its components refer to the mesh and the material.
  DestroyGameObjectHierarchy(*prefab);
  DeleteObject(material);
  DeleteObject(mesh);
  DeleteObject(data);
}
BENCHMARK(BM_terrain_CullAndChooseTrees10k)->Unit(benchmark::kMicrosecond);

// Adds hills, one grass prototype and a full detail layer to the vegetation terrain. The texture
// comes back through the reference because the prototype only points at it: the caller deletes the
// data first and the texture after it.
TerrainData* MakeGrassTerrain(Texture2D*& texture)
{
  TerrainData* data = MakeVegetationTerrain();
  // Rolling ground, so the heights and normals are not all one value.
  std::vector<float> heights(129 * 129);
  // The amplitude of 0.25 keeps the values between 0.25 and 0.75. The bounds of 129 must match the
  // resolution set in MakeVegetationTerrain.
  for (int y = 0; y < 129; ++y)
    for (int x = 0; x < 129; ++x)
      heights[size_t(y * 129 + x)] = 0.5f + 0.25f * std::sin(float(x) * 0.31f) * std::cos(float(y) * 0.17f);
  data->GetHeightmap().SetHeights(0, 0, 129, 129, heights.data(), false);
  texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
  texture->Reset();
  texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
  DetailDatabase& details = data->GetDetailDatabase();
  DetailPrototype grass;
  grass.prototypeTexture = PPtr<Texture2D>(texture);
  grass.renderMode = 2;
  details.SetDetailPrototypes({grass});
  // 256 cells a side in patches of 16 give 16 x 16 patches. The plain loop repeats these numbers
  // as its cells and patches constants, so they have to change together.
  details.SetDetailResolution(256, 16);
  // Three details in every cell: a patch has 16 * 16 * 3 = 768 quads, the count by which the plain
  // loop sizes its arrays.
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
    // Each BuildMesh result belongs to the caller. It is deleted inside the loop so that meshes do
    // not pile up, which makes the deletion part of the measured time.
    DeleteObject(mesh);
  }
  DeleteObject(data);
  DeleteObject(texture);
}
BENCHMARK(BM_terrain_DetailPatchBuild_Engine)->Unit(benchmark::kMicrosecond);

// The peer: a plain loop doing the same arithmetic for the same 768 waving-grass quads
// into arrays: an xorshift draw for u, v and the angle, the height on the cell's
// diagonal split, the four Sobel corner normals blended (one 4 x 4 read of the 16-bit
// samples), the noise at the spread, the colour, size and rotation, 4 vertices each.
struct PlainGrid
{
  // Borrowed samples, x major: sample (x, y) is at x * n + y. The vector behind the pointer has to
  // outlive the grid.
  const SInt16* h;
  int w, n;
  float scale;
  // Clamping lets the 4 x 4 read run over the border: x = -1 reads column 0 again. With the scale
  // of 100 / 32766 used below, a sample of 16383 becomes a height of 50.
  float At(int x, int y) const { return float(h[size_t(std::clamp(x, 0, w - 1)) * size_t(n) + size_t(std::clamp(y, 0, n - 1))]) * scale; }
};

struct PlainRand
{
  // The fields have no starting values, so Seed must run before the first Unit.
  uint32_t x, y, z, w;
  void Seed(uint32_t s)
  {
    x = s;
    // Each word is made from the one before. The + 1 keeps the state from being all zero, which an
    // xorshift could never leave: even seed 0 gives y = 1.
    y = x * 1812433253u + 1;
    z = y * 1812433253u + 1;
    w = z * 1812433253u + 1;
  }
  float Unit()
  {
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    // The low 23 bits are scaled by about 2 to the power -23, so the result runs from 0 to about
    // 1. For example 0x400000 gives 0.5.
    return float(w & 0x7FFFFFu) * 1.192093e-7f;
  }
};

void BM_terrain_DetailPatchBuild_PlainLoop(benchmark::State& state)
{
  Texture2D* texture = nullptr;
  TerrainData* data = MakeGrassTerrain(texture);
  const Heightmap& map = data->GetHeightmap();
  // The 16-bit samples are copied out before timing, in the x-major order that PlainGrid reads.
  std::vector<SInt16> samples(size_t(map.GetWidth()) * size_t(map.GetHeightSamples()));
  for (int x = 0; x < map.GetWidth(); ++x)
    for (int y = 0; y < map.GetHeightSamples(); ++y)
      samples[size_t(x) * size_t(map.GetHeightSamples()) + size_t(y)] = SInt16(map.GetRawSample(x, y));
  const Vector3f size(2000, 100, 2000);
  const PlainGrid grid = {samples.data(), map.GetWidth(), map.GetHeightSamples(), size.y / 32766.0f};
  const DetailPrototype& p = data->GetDetailDatabase().m_DetailPrototypes[0];
  const int cells = 16, patches = 16;
  const float cell = 1.0f / float(cells * patches);
  std::vector<Vector3f> positions(768 * 4), normals(768 * 4);
  std::vector<ColorRGBA32> colors(768 * 4);
  std::vector<Vector2f> uv0(768 * 4), uv1(768 * 4);
  std::vector<UInt16> indices(768 * 6);
  PlainRand random;
  for (auto _ : state)
  {
    int e = 0;
    for (int sy = 0; sy < cells; ++sy)
      for (int sx = 0; sx < cells; ++sx)
      {
        // Every cell seeds the generator from its patch and its place in the patch, so its grass
        // does not depend on the cells before it. Patch (3, 3) starts at 51 * 1013 = 51663 and its
        // last cell uses 51918.
        random.Seed(uint32_t((3 * patches + 3) * 1013 + sy * cells + sx));
        for (int i = 0; i < 3; ++i, ++e)
        {
          // The draws are taken in the order u, v, angle, and swapping them would move and turn
          // the grass differently. Patch 3 begins at 3 / 16 = 0.1875, and the random part stays
          // within one cell, 1 / 256.
          const float u = 3.0f / patches + float(sx) / float(cells * patches) + random.Unit() * cell;
          const float v = 3.0f / patches + float(sy) / float(cells * patches) + random.Unit() * cell;
          const float fx = u * float(grid.w - 1), fy = v * float(grid.n - 1);
          const int ix = int(fx), iy = int(fy);
          const float dx = fx - float(ix), dy = fy - float(iy);
          float b[4][4];
          // Reads from one sample before the cell to one after it, so the cell's own corners are
          // b[1][1] to b[2][2]. The Sobel filter at each corner then finds all its neighbours in
          // b.
          for (int a = 0; a < 4; ++a)
            for (int c = 0; c < 4; ++c)
              b[a][c] = grid.At(ix - 1 + a, iy - 1 + c);
          // The cell is two triangles split along dx = dy, and the height comes from the one the
          // point is in. With dx = 0.75 and dy = 0.25 it goes along x to b[2][1], then along y
          // towards b[2][2]. On the diagonal both formulas give the same height, so there is no
          // step.
          const float height = dx > dy ? b[1][1] + (b[2][1] - b[1][1]) * dx + (b[2][2] - b[2][1]) * dy : b[1][1] + (b[1][2] - b[1][1]) * dy + (b[2][2] - b[1][2]) * dx;
          // Weighted differences (1, 2, 1) across the corner, once along x and once along z. On
          // level ground both are 0 and the normal points straight up.
          auto sobel = [&](int x, int y) {
            const float gx = b[x + 1][y - 1] + 2 * b[x + 1][y] + b[x + 1][y + 1] - b[x - 1][y - 1] - 2 * b[x - 1][y] - b[x - 1][y + 1];
            const float gz = b[x - 1][y + 1] + 2 * b[x][y + 1] + b[x + 1][y + 1] - b[x - 1][y - 1] - 2 * b[x][y - 1] - b[x + 1][y - 1];
            return Normalize(Vector3f(-gx / size.x, 5, -gz / size.z));
          };
          Vector3f normal = (sobel(2, 2) * dx + sobel(1, 2) * (1 - dx)) * dy + (sobel(2, 1) * dx + sobel(1, 1) * (1 - dx)) * (1 - dy);
          // A blend of unit vectors is shorter than 1, so it has to be normalised again.
          normal = normal / Magnitude(normal);
          // Maps noise of -0.69 to 0 and 0.793 to 1. This one weight drives colour, width and
          // height together: 0 gives the dry colour and the smallest size, 1 the healthy colour
          // and the largest.
          const float w = (PerlinNoise2D(u * size.x * p.noiseSpread, v * size.z * p.noiseSpread) + 0.69f) / 1.483f;
          const ColorRGBA32 tint(UInt8((p.dryColor.r * (1 - w) + p.healthyColor.r * w) * 255), UInt8((p.dryColor.g * (1 - w) + p.healthyColor.g * w) * 255),
                                 UInt8((p.dryColor.b * (1 - w) + p.healthyColor.b * w) * 255), 255);
          const float angle = random.Unit() * 6.283185f;
          const float width = p.minWidth * (1 - w) + p.maxWidth * w, tall = p.minHeight * (1 - w) + p.maxHeight * w;
          Matrix4x4f m;
          // A quaternion for a turn about the y axis takes the sine and cosine of half the angle.
          // Width scales both x and z, so turning does not change the quad's proportions.
          m.MakeTRS(Vector3f(u * size.x, height, v * size.z), Quaternionf(0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f)), Vector3f(width, tall, width));
          for (int k = 0; k < 4; ++k)
          {
            const size_t at = size_t(e * 4 + k);
            positions[at] = m.MultiplyPoint3(p.vertices[size_t(k)]);
            normals[at] = normal;
            const ColorRGBA32 q = p.colors[size_t(k)];
            // Multiplies two 0 to 255 channels and scales back: 200 * 128 / 255 gives 100. The
            // product is computed as int, so it does not overflow a byte before the division.
            colors[at] = ColorRGBA32(UInt8(q.r * tint.r / 255), UInt8(q.g * tint.g / 255), UInt8(q.b * tint.b / 255), UInt8(q.a * tint.a / 255));
            uv0[at] = p.uvs[size_t(k)];
            // All four corners get the same (u, v), the place where the grass stands on the
            // terrain.
            uv1[at] = Vector2f(u, v);
          }
          const UInt16 base = UInt16(e * 4);
          // Two triangles over corners 0, 1, 2 and 2, 3, 0. Quad 1 gets 4, 5, 6, 6, 7, 4. The
          // largest base is 767 * 4 = 3068, well inside 16 bits.
          const UInt16 q[6] = {base, UInt16(base + 1), UInt16(base + 2), UInt16(base + 2), UInt16(base + 3), base};
          std::copy(q, q + 6, indices.begin() + e * 6);
        }
      }
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(normals.data());
    benchmark::DoNotOptimize(colors.data());
    benchmark::DoNotOptimize(indices.data());
  }
  // The prototype reference p points into this data, so the data is deleted only after the loop
  // has finished with it.
  DeleteObject(data);
  DeleteObject(texture);
}
BENCHMARK(BM_terrain_DetailPatchBuild_PlainLoop)->Unit(benchmark::kMicrosecond);
}

// A query over visibility data of 2000 static objects in 300 view cells from 20
// cameras (cell location, the row, the planes on the listed objects) beside the
// query's frustum-only fallback over the same objects in the same run.
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>
#include "Runtime/Occlusion/PVSData.h"
#include "Runtime/Occlusion/PVSDataWriter.h"
#include "Runtime/Occlusion/PVSQuery.h"
#include "Runtime/Occlusion/PVSKernelOps.h"
#include "tests/Occlusion/OcclusionTestScenes.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "bench/BenchClassSetup.h"
#include "bench/LitSceneBench.h"
#include <cstring>

namespace
{
// Times visibility queries on three fixtures: a tree of view cells with stored rows, a row of
// rooms walked through portals, and a scene of real renderers culled by cameras. The first two
// write a scene description to bytes, load these as a blob and run a PVSQuery that fills a list
// over a reused buffer; the third hands the bytes to the Scene and counts accepted nodes through a
// callback. Query mode 0, or occlusion switched off, gives the frustum-only baseline on an equal
// level. Fixtures are static in the functions that use them, so building them stays outside the
// timed loops.
struct Level
{
  Level()
  {
    Occlusion::PVSWriterScene scene;
    for (int k = 0; k < 3; ++k)
    {
      scene.minimum[k] = -50.0f;
      scene.maximum[k] = 50.0f;
    }
    Occlusion::PVSWriterTile tile;
    for (int k = 0; k < 3; ++k)
    {
      tile.minimum[k] = scene.minimum[k];
      tile.maximum[k] = scene.maximum[k];
    }
    // 300 leaves: the first 299 nodes split, the rest are leaves.
    const int cells = 300;
    // A binary tree with 300 leaves has 299 inner nodes, 599 in all. Every node starts as a leaf,
    // code 3, and the loop below overwrites the first 299 with the split codes 0, 1, 2 in turn.
    tile.codes.assign(size_t(2 * cells - 1), 3);
    for (int i = 0; i < cells - 1; ++i)
      tile.codes[size_t(i)] = uint8_t(i % 3);
    // One generator feeds the rows, then the boxes, then the camera positions, so an extra draw in
    // an earlier step changes everything after it.
    std::mt19937 random(7);
    const int objects = 2000;
    for (int v = 0; v < cells; ++v)
    {
      // Leaf v maps to cell v, and the rows are pushed in the same order, so row v belongs to cell
      // v.
      tile.viewCellOfLeaf.push_back(uint32_t(v));
      std::vector<int> row;
      // Each object has a one in ten chance of being listed, about 200 of the 2000 per cell, and
      // the indices in a row ascend.
      for (int i = 0; i < objects; ++i)
        if (random() % 10 == 0)
          row.push_back(i);
      tile.rows.push_back(row);
    }
    scene.tiles.push_back(tile);
    std::uniform_real_distribution<float> place(-48.0f, 48.0f);
    for (int i = 0; i < objects; ++i)
    {
      Occlusion::PVSWriterObject object;
      for (int k = 0; k < 3; ++k)
      {
        // Minimums stay within -48 to 48 and boxes are one unit wide, so they end by 49, inside
        // the scene's limit of 50.
        object.minimum[k] = place(random);
        object.maximum[k] = object.minimum[k] + 1.0f;
      }
      object.sourceIndex = uint32_t(i);
      scene.objects.push_back(object);
    }
    const std::vector<uint8_t> bytes = Occlusion::WritePVSData(scene);
    blob = Occlusion::LoadPVSData(bytes.data(), bytes.size());
    for (int c = 0; c < 20; ++c)
    {
      Occlusion::PVSCameraSetup setup;
      // A view volume of half the level around the origin.
      const float matrix[16] = {1 / 25.0f, 0, 0, 0, 0, 1 / 25.0f, 0, 0, 0, 0, 1 / 25.0f, 0, 0, 0, 0, 1};
      // The 20 cameras share the matrix above, in which x = 25 lands on the edge at 25/25 = 1.
      // Only the position differs, so it changes the cell that is looked up while the view volume
      // stays the same.
      const float position[3] = {place(random), place(random), place(random)};
      setup.SetMatrix(matrix, position);
      cameras.push_back(setup);
    }
    // One slot per object, so a query that lists all of them still fits.
    items.resize(size_t(objects));
  }
  ~Level() { Occlusion::FreePVSData(blob); }
  uint8_t* blob = nullptr;
  std::vector<Occlusion::PVSCameraSetup> cameras;
  std::vector<int> items;
};

void RunQueries(benchmark::State& state, uint32_t mode)
{
  static Level level;
  Occlusion::PVSQuery query(level.blob);
  size_t listed = 0;
  for (auto _ : state)
    for (const Occlusion::PVSCameraSetup& camera : level.cameras)
    {
      // A new list for each camera over the same storage: a query overwrites the previous result,
      // and only its count is carried on in the total.
      Occlusion::PVSVisibleList list(level.items.data(), int(level.items.size()));
      query.Run(camera, mode, &list);
      listed += size_t(list.count);
      benchmark::DoNotOptimize(level.items.data());
    }
  // The total covers all iterations and cameras: 10 iterations make 200 queries, so 30,000 listed
  // objects would be reported as 150.
  state.counters["listed per query"] = benchmark::Counter(double(listed) / double(state.iterations() * level.cameras.size()));
  state.counters["queries"] = benchmark::Counter(double(state.iterations() * level.cameras.size()), benchmark::Counter::kIsRate);
}

void BM_Occlusion_RowsQuery20Cameras(benchmark::State& state) { RunQueries(state, Occlusion::kQueryRows); }
void BM_Occlusion_FrustumOnly20Cameras(benchmark::State& state) { RunQueries(state, 0); }
BENCHMARK(BM_Occlusion_RowsQuery20Cameras);
BENCHMARK(BM_Occlusion_FrustumOnly20Cameras);
}

namespace
{
// 300 rooms in a row joined by windows, 2000 static objects among them, 20 cameras
// looking along the row: the portal walk on the coverage and depth buffers.
struct RoomLevel
{
  RoomLevel()
  {
    // The fixed seed gives each instance of this level the same rooms and cameras. The 2000
    // objects average between six and seven per room.
    std::mt19937 random(3);
    std::vector<int> rooms(2000);
    for (int& room : rooms)
      room = int(random() % 300);
    Occlusion::PVSWriterScene scene = OcclusionTestScenes::RoomRow(300, rooms, {}, 2.0f);
    bytes = Occlusion::WritePVSData(scene);
    blob = Occlusion::LoadPVSData(bytes.data(), bytes.size());
    for (int c = 0; c < 20; ++c)
    {
      // Looking along +x (90 degrees, near 0.1, far 500) from a room of the row.
      const float px = float(random() % 2900) + 0.5f, py = float(int(random() % 6) - 3), n = 0.1f, f = 500.0f, a = f / (f - n);
      // For a point, w is its distance ahead, x - px, and the side coordinates are y - py and z,
      // so the view is 45 degrees to each side. Depth is a * (w - n): 0 at w = 0.1, and at w = 500
      // it is 500 / 499.9 * 499.9 = 500, which divided by w gives 1.
      const float rows[4][4] = {{0, 1, 0, -py}, {0, 0, 1, 0}, {a, 0, 0, -a * px - a * n}, {1, 0, 0, -px}};
      float m[16];
      // The matrix is written above by rows but passed by columns, so rows[2][3] goes to m[14].
      for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
          m[col * 4 + r] = rows[r][col];
      Occlusion::PVSCameraSetup setup;
      const float position[3] = {px, py, 0};
      setup.SetMatrix(m, position);
      cameras.push_back(setup);
    }
    items.resize(rooms.size());
  }
  ~RoomLevel() { Occlusion::FreePVSData(blob); }
  std::vector<uint8_t> bytes;
  uint8_t* blob = nullptr;
  std::vector<Occlusion::PVSCameraSetup> cameras;
  std::vector<int> items;
};

// K picks the kernels and mode picks the walk or the planes alone. The statics exist once per K:
// the scalar run builds a level of its own with equal contents, while the packed walk and the
// frustum-only run share one.
template<class K>
void RunWalks(benchmark::State& state, uint32_t mode)
{
  static RoomLevel level;
  Occlusion::PVSQuery query(level.blob);
  alignas(16) static uint8_t scratch[Occlusion::kQueryScratchSize];
  // Init runs once per call, before the query is given the buffer; the queries in the loop then
  // reuse it without another Init.
  Occlusion::PVSQueryScratch::Init(scratch);
  query.SetScratch(scratch);
  size_t listed = 0;
  for (auto _ : state)
    for (const Occlusion::PVSCameraSetup& camera : level.cameras)
    {
      Occlusion::PVSVisibleList list(level.items.data(), int(level.items.size()));
      query.RunWith<K>(camera, mode, &list);
      listed += size_t(list.count);
      benchmark::DoNotOptimize(level.items.data());
    }
  state.counters["listed per query"] = benchmark::Counter(double(listed) / double(state.iterations() * level.cameras.size()));
  // Objects minus the average listed: with 2000 objects and 150 listed per query this reports
  // 1850.
  state.counters["culled per query"] =
    benchmark::Counter(double(level.items.size()) - double(listed) / double(state.iterations() * level.cameras.size()));
  state.counters["queries"] = benchmark::Counter(double(state.iterations() * level.cameras.size()), benchmark::Counter::kIsRate);
}

void BM_Occlusion_PortalWalk20Cameras_Packed(benchmark::State& state) { RunWalks<Occlusion::PackedKernels>(state, Occlusion::kQueryPortalTraversal); }
void BM_Occlusion_PortalWalk20Cameras_Scalar(benchmark::State& state) { RunWalks<Occlusion::ScalarKernels>(state, Occlusion::kQueryPortalTraversal); }
void BM_Occlusion_FrustumOnlyRooms20Cameras(benchmark::State& state) { RunWalks<Occlusion::PackedKernels>(state, 0); }
BENCHMARK(BM_Occlusion_PortalWalk20Cameras_Packed);
BENCHMARK(BM_Occlusion_PortalWalk20Cameras_Scalar);
BENCHMARK(BM_Occlusion_FrustumOnlyRooms20Cameras);

// The box kernels alone: 4096 boxes projected to screen rectangles and tested on a
// half-open coverage buffer.
template<class K>
void BoxKernels(benchmark::State& state)
{
  static RoomLevel level;
  Occlusion::PVSBuiltSetup camera;
  // The setup is built once outside the loop, so the timing covers projection and coverage test
  // only.
  camera.Build(level.cameras[0]);
  std::mt19937 random(9);
  std::vector<float> boxes;
  for (int i = 0; i < 4096; ++i)
  {
    // Boxes start 1 to 400 units ahead of the camera along its view, past the near plane at 0.1
    // and short of the far plane at 500. Sideways they spread from -20 to 19.9, so near ones can
    // fall outside the 45 degree edges.
    const float x = level.cameras[0].position[0] + float(random() % 400) + 1.0f, y = float(int(random() % 400) - 200) / 10.0f;
    const float z = float(int(random() % 400) - 200) / 10.0f;
    // Eight floats per box: the minimum corner and then the maximum, each with w = 1. The timed
    // loop relies on this layout when it steps by 8 and passes &boxes[i] and &boxes[i + 4].
    const float box[8] = {x, y, z, 1, x + 1, y + 1, z + 1, 1};
    boxes.insert(boxes.end(), box, box + 8);
  }
  alignas(16) static uint8_t coverage[Occlusion::kCoverageBytes];
  std::memset(coverage, 0, sizeof(coverage));
  coverage[Occlusion::PixelIndex(64, 64)] = 1;
  size_t open = 0;
  for (auto _ : state)
    for (size_t i = 0; i < boxes.size(); i += 8)
    {
      Occlusion::ScreenRect rect;
      // A box whose projection returns false skips the coverage test but still counts in the boxes
      // rate. Summing the results keeps the kernels' work in use.
      if (Occlusion::ProjectBoxToScreenRect<K>(camera, rect, &boxes[i], &boxes[i + 4]))
        open += Occlusion::CoverageTestRect<K>(coverage, rect);
    }
  benchmark::DoNotOptimize(open);
  state.counters["boxes"] = benchmark::Counter(double(state.iterations() * 4096), benchmark::Counter::kIsRate);
}
void BM_Occlusion_BoxKernels4096_Packed(benchmark::State& state) { BoxKernels<Occlusion::PackedKernels>(state); }
void BM_Occlusion_BoxKernels4096_Scalar(benchmark::State& state) { BoxKernels<Occlusion::ScalarKernels>(state); }
BENCHMARK(BM_Occlusion_BoxKernels4096_Packed);
BENCHMARK(BM_Occlusion_BoxKernels4096_Scalar);
}

// The culling pass a camera makes over a level: 300 rooms in a row joined by windows,
// 2000 static mesh renderers bound to the level's visibility data and 200 dynamic ones,
// 20 cameras looking along the row; each pass computes the camera's culling parameters
// and runs the scene's culling with the portal walk, beside the same passes on the
// planes alone.
namespace
{
struct CullingPassLevel
{
  CullingPassLevel()
  {
    EnsureBenchClassesRegistered();
    EnsureBenchMessageSystem();
    scene = static_cast<Scene*>(CreateObjectOfClass(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
    renderManager = static_cast<RenderManager*>(CreateObjectOfClass(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault));
    // The current managers are remembered before the slots are overwritten, so that the destructor
    // can put them back.
    previousScene = GetManagerBySlot(kSceneManager);
    previousRenderManager = GetManagerBySlot(kRenderManager);
    SetManagerInSlot(kSceneManager, scene);
    SetManagerInSlot(kRenderManager, renderManager);
    renderManager->SetWindowRect(Rectf(0, 0, 640, 480));

    cube = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    cube->Reset();
    const Vector3f corners[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                 {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f}};
    cube->SetVertices(corners, 8);
    // Only the two faces at z = -0.5 and z = 0.5 get triangles, but these use all eight corners,
    // so the bounds still span the full unit cube.
    const uint32_t triangles[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6};
    cube->SetTrianglesOrStrip(triangles, 12, 0, false);
    cube->RecalculateBounds();

    std::mt19937 random(5);
    std::vector<int> rooms(2000);
    for (int& room : rooms)
      room = int(random() % 300);
    Occlusion::PVSWriterScene level = OcclusionTestScenes::RoomRow(300, rooms, {}, 2.0f);
    std::vector<PPtr<Renderer> > statics;
    // Renderers are collected in the order of level.objects, so entry i of statics stands for
    // object i of the visibility data. Skipping or reordering one would pair renderers with the
    // wrong visibility.
    for (const Occlusion::PVSWriterObject& object : level.objects)
    {
      // The cube is one unit wide, so centre and size reproduce the box: 2 to 3 on an axis becomes
      // position 2.5 and scale 1.
      Vector3f lo(object.minimum[0], object.minimum[1], object.minimum[2]), hi(object.maximum[0], object.maximum[1], object.maximum[2]);
      statics.push_back(PPtr<Renderer>(MakeBox((lo + hi) * 0.5f, hi - lo)));
    }
    std::uniform_real_distribution<float> along(0.0f, 3000.0f), across(-4.0f, 4.0f);
    // The returned renderers are deliberately left out of statics: these 200 are in the scene but
    // have no entry in the visibility data.
    for (int i = 0; i < 200; ++i)
      MakeBox(Vector3f(along(random), across(random), across(random)), Vector3f(0.5f, 0.5f, 0.5f));
    // Runs once all 2200 boxes are active, so their pending updates are handled before the scene
    // is given its static list.
    UpdateAllRenderersOnUpdateList();
    scene->SetPVSObjects(statics);
    // Kept in a member, so the bytes handed to the scene stay in place until after the
    // destructor's ReleaseVisibilityData.
    bytes = Occlusion::WritePVSData(level);
    scene->LoadVisibilityData(bytes.data(), bytes.size());
    scene->SetQueryMode(Occlusion::kQueryPortalTraversal);
    scene->Awake(kAwakeDidLoad);
    scene->BeginCameraRender();
    for (int c = 0; c < 20; ++c)
    {
      GameObject* eye = MakeBenchObject(Vector3f(float(random() % 2900) + 0.5f, float(int(random() % 6) - 3), 0));
      Camera* camera = AddBenchComponent<Camera>(*eye);
      camera->SetFar(500.0f);
      // Cameras look down +z: a quarter turn about y looks along the row.
      eye->QueryComponent<Transform>()->SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
      eye->Activate();
      // The eye joins the boxes in objects, which the destructor destroys; cameras holds plain
      // pointers into the same objects and frees nothing.
      objects.push_back(eye);
      cameras.push_back(camera);
    }
  }
  // Objects go first, while this scene and render manager still fill their slots. The old managers
  // return to the slots before the two here are deleted, so no slot is left pointing at a deleted
  // object, and the cube goes after the mesh filters that refer to it.
  ~CullingPassLevel()
  {
    for (GameObject* go : objects)
      DestroyObjectImmediate(go, true);
    UpdateAllRenderersOnUpdateList();
    scene->ReleaseVisibilityData();
    SetManagerInSlot(kSceneManager, previousScene);
    SetManagerInSlot(kRenderManager, previousRenderManager);
    DeleteObject(renderManager);
    DeleteObject(scene);
    DeleteObject(cube);
  }
  Renderer* MakeBox(const Vector3f& centre, const Vector3f& size)
  {
    GameObject* go = MakeBenchObject(centre);
    go->QueryComponent<Transform>()->SetLocalScale(size);
    AddBenchComponent<MeshFilter>(*go)->SetSharedMesh(PPtr<Mesh>(cube));
    MeshRenderer* renderer = AddBenchComponent<MeshRenderer>(*go);
    // Activated only after scale, mesh and renderer are in place, so the object enters the scene
    // complete.
    go->Activate();
    objects.push_back(go);
    return renderer;
  }

  Scene* scene = nullptr;
  RenderManager* renderManager = nullptr;
  Object* previousScene = nullptr;
  Object* previousRenderManager = nullptr;
  Mesh* cube = nullptr;
  std::vector<uint8_t> bytes;
  std::vector<GameObject*> objects;
  std::vector<Camera*> cameras;
};

// Callback for CullScene. The untyped pointer is the address of accepted in RunCullingPasses, so
// that variable has to remain a size_t.
bool CountAccepted(void* count, SceneNode&, const AABB&)
{
  ++*static_cast<size_t*>(count);
  return true;
}

void RunCullingPasses(benchmark::State& state, bool useOcclusion)
{
  // Lives to exit: torn down by the exit handlers, after other statics were gone, the
  // scene's removal of its renderers crashed now and then.
  static CullingPassLevel* const level = new CullingPassLevel();
  size_t accepted = 0;
  for (auto _ : state)
    for (Camera* camera : level->cameras)
    {
      CullingParameters p;
      camera->CalculateCullingParameters(p, useOcclusion);
      // Set outright after the parameters are computed, so the pass runs in the requested mode
      // whatever the calculation left in this flag.
      p.useOcclusionCulling = useOcclusion;
      level->scene->CullScene(p, &CountAccepted, &accepted, nullptr);
    }
  const double passes = double(state.iterations() * level->cameras.size());
  state.counters["drawn per pass"] = benchmark::Counter(double(accepted) / passes);
  // The node count includes the dynamic boxes: with 2200 nodes and 300 drawn per pass it reports
  // 1900.
  state.counters["culled per pass"] = benchmark::Counter(double(level->scene->GetNodeCount()) - double(accepted) / passes);
  state.counters["passes"] = benchmark::Counter(passes, benchmark::Counter::kIsRate);
}

void BM_Occlusion_CullingPass20Cameras_WithOcclusion(benchmark::State& state) { RunCullingPasses(state, true); }
void BM_Occlusion_CullingPass20Cameras_FrustumOnly(benchmark::State& state) { RunCullingPasses(state, false); }
BENCHMARK(BM_Occlusion_CullingPass20Cameras_WithOcclusion);
BENCHMARK(BM_Occlusion_CullingPass20Cameras_FrustumOnly);
}

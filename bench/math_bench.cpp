// Math and geometry throughput beside Eigen and meshoptimizer in the same run.
#include <benchmark/benchmark.h>
#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <meshoptimizer.h>
#include <random>
#include <vector>
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Each array holds 1024 matrices of 16 floats, 64 KiB, so a pass over two inputs and one output
// touches 192 KiB.
const int kMatrixCount = 1024;
const int kPointCount = 16384;

// The seed alone decides the contents, so the engine and Eigen benchmarks multiply the same pairs
// when they pass the same seeds. All 16 elements are random, which makes these general matrices
// and not valid transforms: nothing here may rely on a 0, 0, 0, 1 row.
std::vector<Matrix4x4f> RandomMatrices(unsigned seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<Matrix4x4f> out(kMatrixCount);
  for (Matrix4x4f& m : out)
    for (float& f : m.m_Data)
      f = u(rng);
  return out;
}

Matrix4x4f SomeTRS()
{
  Matrix4x4f m;
  // The squared length is 0.01 + 0.49 + 0.04 + 0.36 = 0.90, so this is no unit quaternion. It has
  // to be normalised before MakeTRS, or the rotation part would carry an extra scale.
  Quaternionf q(0.1f, 0.7f, -0.2f, 0.6f);
  NormalizeQuaternionOrIdentity(q, q);
  m.MakeTRS(Vector3f(1, 2, 3), q, Vector3f(1.5f, 0.5f, 2));
  return m;
}
}

static void BM_Math_Matrix4x4Product_Engine(benchmark::State& state)
{
  std::vector<Matrix4x4f> a = RandomMatrices(1), b = RandomMatrices(2), out(kMatrixCount);
  for (auto _ : state)
  {
    for (int i = 0; i < kMatrixCount; ++i)
      Matrix4x4fProduct(a[i], b[i], out[i]);
    // The results are never read, so these two calls make the compiler treat the buffer as
    // observed and keep the stores of every pass.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // One item is one matrix product, in both this benchmark and the Eigen one.
  state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_Math_Matrix4x4Product_Engine);

static void BM_Math_Matrix4x4Product_Eigen(benchmark::State& state)
{
  std::vector<Matrix4x4f> ea = RandomMatrices(1), eb = RandomMatrices(2);
  std::vector<Eigen::Matrix4f> a(kMatrixCount), b(kMatrixCount), out(kMatrixCount);
  for (int i = 0; i < kMatrixCount; ++i)
  {
    // Map reads the 16 floats in Eigen's default column-major order without assuming alignment,
    // and the assignment copies them into Eigen's own storage. The conversion stays ahead of the
    // loop so that only products are timed.
    a[i] = Eigen::Map<const Eigen::Matrix4f>(ea[i].m_Data);
    b[i] = Eigen::Map<const Eigen::Matrix4f>(eb[i].m_Data);
  }
  for (auto _ : state)
  {
    // Eigen evaluates a matrix product into a temporary unless told that the target overlaps no
    // operand. That holds here because out is separate from a and b.
    for (int i = 0; i < kMatrixCount; ++i)
      out[i].noalias() = a[i] * b[i];
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_Math_Matrix4x4Product_Eigen);

static void BM_Math_TransformPoints_Engine(benchmark::State& state)
{
  // The seed and range must stay equal to those of the Eigen version below, so that both transform
  // the same kind of points.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-10, 10);
  std::vector<Vector3f> in(kPointCount), out(kPointCount);
  for (Vector3f& v : in)
    v = Vector3f(u(rng), u(rng), u(rng));
  Matrix4x4f m = SomeTRS();
  for (auto _ : state)
  {
    m.TransformPoints(in.data(), out.data(), kPointCount);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_Math_TransformPoints_Engine);

static void BM_Math_TransformPoints_Eigen(benchmark::State& state)
{
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-10, 10);
  // One column per point keeps x, y and z adjacent, as in an array of three-float vectors.
  Eigen::Matrix3Xf in(3, kPointCount), out(3, kPointCount);
  for (int i = 0; i < kPointCount; ++i)
    in.col(i) = Eigen::Vector3f(u(rng), u(rng), u(rng));
  Matrix4x4f em = SomeTRS();
  // In Affine mode the product with a three-row matrix applies the linear part and then adds the
  // translation to each column, so no fourth coordinate is stored.
  Eigen::Affine3f m(Eigen::Map<const Eigen::Matrix4f>(em.m_Data));
  for (auto _ : state)
  {
    out.noalias() = m * in;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_Math_TransformPoints_Eigen);

namespace
{
const int kBoxCount = 100000;

// Seed 5 is fixed and the boxes are drawn in sequence, so equal counts give equal scenes, and a
// scene of 4096 boxes starts with the same values as one of 100000.
struct CullingScene
{
  std::vector<AABB> boxes;
  Plane planes[6];
  explicit CullingScene(int count)
  {
    Matrix4x4f proj, view, viewProj;
    proj.MakePerspective(60, 16.0f / 9.0f, 0.3f, 500);
    view.MakeInverseTR(Vector3f(0, 2, -10), Quaternionf(0, 0, 0, 1));
    // Projection times view takes world space to clip space, so the planes extracted from it are
    // in world space, where the boxes are placed.
    Matrix4x4fProduct(proj, view, viewProj);
    ExtractProjectionPlanes(viewProj, planes);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-300, 300), size(0.1f, 4);
    boxes.resize(count);
    // The factor 0.2 flattens the field: the first vector spans -300 to 300 in x and z but only
    // -60 to 60 in y.
    for (AABB& b : boxes)
      b = AABB(Vector3f(pos(rng), pos(rng) * 0.2f, pos(rng)), Vector3f(size(rng), size(rng), size(rng)));
  }
};
}

static void BM_Geometry_FrustumCull100kBoxes_PerBox(benchmark::State& state)
{
  CullingScene scene(kBoxCount);
  std::vector<uint8_t> visible(kBoxCount);
  for (auto _ : state)
  {
    for (int i = 0; i < kBoxCount; ++i)
      visible[i] = TestAABBAgainstFrustum(scene.boxes[i], scene.planes);
    benchmark::DoNotOptimize(visible.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBoxCount);
  // The rate is boxes per second and kInvert turns it into seconds per box: 1000 passes over
  // 100000 boxes in 0.5 s give 5e-9, printed as 5n. The product is formed in double.
  state.counters["ns_per_box"] = benchmark::Counter(double(state.iterations()) * kBoxCount,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Geometry_FrustumCull100kBoxes_PerBox);

static void BM_Geometry_FrustumCull100kBoxes_Batch(benchmark::State& state)
{
  // 100000 boxes, and 4096 that stay in the cache.
  const int count = static_cast<int>(state.range(0));
  CullingScene scene(count);
  std::vector<uint8_t> visible(count);
  for (auto _ : state)
  {
    TestAABBsAgainstFrustum(scene.boxes.data(), count, scene.planes, visible.data());
    benchmark::DoNotOptimize(visible.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns_per_box"] = benchmark::Counter(double(state.iterations()) * count,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Geometry_FrustumCull100kBoxes_Batch)->Arg(100000)->Arg(4096);

namespace
{
// 224 x 224 quads: 100352 triangles, in row order or reordered for the vertex cache.
std::vector<uint32_t> GridMesh(bool cacheOptimized, size_t& vertexCount)
{
  const uint32_t n = 224;
  std::vector<uint32_t> tris;
  for (uint32_t y = 0; y < n; ++y)
    for (uint32_t x = 0; x < n; ++x)
    {
      // A row has n + 1 = 225 vertices. For x = 0, y = 1 this gives a = 225, b = 226, c = 450, d =
      // 451, and the two triangles share the edge b-c.
      uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      tris.insert(tris.end(), {a, b, c, c, b, d});
    }
  vertexCount = (n + 1) * (n + 1);
  if (cacheOptimized)
  {
    // Only the order of the triangles changes, not their number, so both variants have the same
    // index count.
    std::vector<uint32_t> optimized(tris.size());
    meshopt_optimizeVertexCache(optimized.data(), tris.data(), tris.size(), vertexCount);
    tris.swap(optimized);
  }
  return tris;
}
}

static void BM_Geometry_Stripify100k_Engine(benchmark::State& state)
{
  size_t vertexCount;
  std::vector<uint32_t> tris = GridMesh(state.range(0) != 0, vertexCount);
  // Declared outside the loop so that the last strip's length can be reported after the timing.
  UInt32Array strip;
  for (auto _ : state)
  {
    bool ok = GenerateSingleStrip(tris.data(), static_cast<uint32_t>(tris.size()), strip);
    benchmark::DoNotOptimize(ok);
  }
  state.counters["strip_length"] = double(strip.size());
  // A triangle list costs 3 indices per triangle and one long strip approaches 1, so lower is
  // better: 150528 indices for the 100352 triangles would give 1.5.
  state.counters["indices_per_triangle"] = double(strip.size()) / double(tris.size() / 3);
}
BENCHMARK(BM_Geometry_Stripify100k_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_Geometry_Stripify100k_Meshopt(benchmark::State& state)
{
  size_t vertexCount;
  std::vector<uint32_t> tris = GridMesh(state.range(0) != 0, vertexCount);
  // The bound is the worst case for this index count; the real length is what meshopt_stripify
  // returns.
  std::vector<uint32_t> strip(meshopt_stripifyBound(tris.size()));
  size_t length = 0;
  for (auto _ : state)
  {
    // A restart index of 0 makes meshoptimizer join its strips with degenerate triangles, giving
    // one continuous strip to compare with the engine's single strip.
    length = meshopt_stripify(strip.data(), tris.data(), tris.size(), vertexCount, 0u);
    benchmark::DoNotOptimize(length);
  }
  state.counters["strip_length"] = double(length);
  state.counters["indices_per_triangle"] = double(length) / double(tris.size() / 3);
}
BENCHMARK(BM_Geometry_Stripify100k_Meshopt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

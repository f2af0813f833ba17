// Meshes beside plain copies, meshoptimizer and a plain normal loop in the same run.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "bench/BenchClassSetup.h"

namespace
{
  void EnsureRegistry()
  {
    EnsureBenchClassesRegistered();
  }

  // Meshes come from CreateObjectOfClass and must go back through DeleteObjectInternal, so the
  // default delete of unique_ptr can't be used.
  struct MeshDeleter { void operator()(Mesh* m) const { DeleteObjectInternal(m); } };
  typedef std::unique_ptr<Mesh, MeshDeleter> MeshPtr;

  MeshPtr NewMesh()
  {
    // The classes must be registered before an object is created by class number. The static_cast
    // below is unchecked, so that number has to stay the one of Mesh.
    EnsureRegistry();
    return MeshPtr(static_cast<Mesh*>(CreateObjectOfClass(43, 0, kMemBaseObject, kCreateObjectDefault)));
  }

  // A side x side grid of vertices (position, normal, uv), two triangles per cell, row order.
  MeshPtr GridMesh(uint32_t side)
  {
    MeshPtr mesh = NewMesh();
    std::vector<Vector3f> v, n;
    std::vector<Vector2f> uv;
    for (uint32_t y = 0; y < side; ++y)
      for (uint32_t x = 0; x < side; ++x)
      {
        // The waves tilt neighbouring faces differently, so normals recomputed from this surface
        // vary from vertex to vertex, unlike the constant ones stored here.
        v.push_back(Vector3f(float(x), std::sin(float(x) * 0.1f) * std::cos(float(y) * 0.1f), float(y)));
        n.push_back(Vector3f(0, 1, 0));
        // Dividing by side and not side - 1 keeps the coordinates below 1: the last column of 224
        // gets 223 / 224.
        uv.push_back(Vector2f(float(x) / side, float(y) / side));
      }
    mesh->SetVertices(v.data(), uint32_t(v.size()));
    mesh->SetNormals(n.data(), uint32_t(n.size()));
    mesh->SetUv(0, uv.data(), uint32_t(uv.size()));
    std::vector<uint32_t> t;
    // Writing y + 1 < side avoids the unsigned wrap of side - 1, so a side of 0 or 1 yields no
    // triangles.
    for (uint32_t y = 0; y + 1 < side; ++y)
      for (uint32_t x = 0; x + 1 < side; ++x)
      {
        // Here side counts vertices, not cells. With side 224 the first cell has a = 0, b = 1, c =
        // 224, d = 225 and gives (0, 224, 1) and (1, 224, 225). In this winding the cross product
        // of a flat cell points to +y, matching the stored normals.
        const uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
        t.insert(t.end(), {a, c, b, b, c, d});
      }
    mesh->SetTrianglesOrStrip(t.data(), uint32_t(t.size()), 0, false);
    return mesh;
  }

  // Serialises the mesh into memory. The cached writer is opened on the buffer before the transfer
  // and completed before the buffer is returned, so the caller gets the finished bytes.
  MemoryStreamBuffer Written(Mesh& mesh)
  {
    MemoryStreamBuffer buffer;
    VectorCacheWriter cacher(buffer);
    DirectBinaryWrite writer(0);
    writer.GetCachedWriter().InitWrite(cacher);
    mesh.TransferDirectBinaryWrite(writer);
    writer.GetCachedWriter().CompleteWriting();
    return buffer;
  }

  // ---- Reading a 50,000-vertex mesh from memory ----

  void BM_mesh_Read50k_Engine(benchmark::State& state)
  {
    MeshPtr source = GridMesh(224);   // 50,176 vertices
    MemoryStreamBuffer bytes = Written(*source);
    // One target serves all iterations, so passes after the first read into a mesh that was
    // already filled.
    MeshPtr target = NewMesh();
    for (auto _ : state)
    {
      // Both readers are made anew in each pass because every read has to start at offset 0 and
      // cover the whole buffer.
      VectorCacheReader cacher(bytes);
      DirectBinaryRead reader(0);
      reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
      target->TransferDirectBinaryRead(reader);
      reader.GetCachedReader().EndRead();
      benchmark::DoNotOptimize(target->GetVertexData().GetDataPtr());
    }
    // The serialised size is the unit in the memcpy benchmark too, so the two rates can be set
    // side by side.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  }
  BENCHMARK(BM_mesh_Read50k_Engine);

  void BM_mesh_Read50k_Memcpy(benchmark::State& state)
  {
    MeshPtr source = GridMesh(224);
    MemoryStreamBuffer bytes = Written(*source);
    std::vector<uint8_t> out(bytes.size());
    for (auto _ : state)
    {
      std::memcpy(out.data(), bytes.data(), bytes.size());
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  }
  BENCHMARK(BM_mesh_Read50k_Memcpy);

  // ---- Strips ----

  void BM_mesh_Optimize_Engine(benchmark::State& state)
  {
    MeshPtr source = GridMesh(101);   // 20,000 triangles
    MeshPtr mesh = NewMesh();
    size_t length = 0;
    for (auto _ : state)
    {
      // Optimize works on the mesh in place, so each pass needs a fresh copy of the unoptimised
      // source; otherwise the second pass would get the result of the first. The copy is kept out
      // of the timing.
      state.PauseTiming();
      CopyObjectData(*source, *mesh);
      state.ResumeTiming();
      mesh->Optimize();
      // GridMesh puts all its triangles in submesh 0, so this one count covers the mesh.
      length = mesh->GetSubMesh(0).indexCount;
    }
    state.counters["strip"] = double(length);
  }
  BENCHMARK(BM_mesh_Optimize_Engine)->Unit(benchmark::kMillisecond);

  void BM_mesh_Optimize_MeshoptStripify(benchmark::State& state)
  {
    MeshPtr source = GridMesh(101);
    MeshIndexList t;
    source->GetTriangles(t);
    // The indices are widened to unsigned int and the strip gets its worst-case size before the
    // timing starts.
    std::vector<unsigned int> tris(t.begin(), t.end()), strip(meshopt_stripifyBound(tris.size()));
    size_t length = 0;
    for (auto _ : state)
    {
      // With restart index 0 the strips are joined by degenerate triangles, which are included in
      // the length.
      length = meshopt_stripify(strip.data(), tris.data(), tris.size(), source->GetVertexCount(), 0u);
      benchmark::DoNotOptimize(strip.data());
    }
    state.counters["strip"] = double(length);
  }
  BENCHMARK(BM_mesh_Optimize_MeshoptStripify)->Unit(benchmark::kMillisecond);

  // ---- Normals ----

  void BM_mesh_RecalculateNormals_Engine(benchmark::State& state)
  {
    MeshPtr mesh = GridMesh(224);
    for (auto _ : state)
    {
      mesh->RecalculateNormals();
      benchmark::DoNotOptimize(mesh->GetNormalChannel().pointer);
    }
  }
  BENCHMARK(BM_mesh_RecalculateNormals_Engine)->Unit(benchmark::kMillisecond);

  void BM_mesh_RecalculateNormals_PlainLoop(benchmark::State& state)
  {
    MeshPtr mesh = GridMesh(224);
    // Positions are copied out into a packed array first, so the loop doesn't pay for stepping
    // through the mesh's vertex layout.
    std::vector<Vector3f> positions(mesh->GetVertexCount()), normals(mesh->GetVertexCount());
    mesh->CopyVertices(positions.data());
    MeshIndexList t;
    mesh->GetTriangles(t);
    for (auto _ : state)
    {
      // The sums must start from zero in each pass, or the normals of the previous pass would be
      // added in.
      for (Vector3f& n : normals)
        n = Vector3f(0, 0, 0);
      // Testing i + 2 keeps all three corner reads in range and skips an incomplete last triangle,
      // also when the list is empty.
      for (size_t i = 0; i + 2 < t.size(); i += 3)
      {
        const Vector3f& a = positions[t[i]];
        const Vector3f e1 = positions[t[i + 1]] - a, e2 = positions[t[i + 2]] - a;
        // The cross product is left unnormalised: its length is twice the triangle's area, so
        // larger triangles weigh more in the sum.
        const Vector3f f(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
        normals[t[i]] = normals[t[i]] + f;
        normals[t[i + 1]] = normals[t[i + 1]] + f;
        normals[t[i + 2]] = normals[t[i + 2]] + f;
      }
      for (Vector3f& n : normals)
      {
        // A vertex without triangles, or whose face normals cancel out, has length 0. It keeps the
        // zero vector instead of being divided into NaNs.
        const float sq = n.x * n.x + n.y * n.y + n.z * n.z;
        if (sq != 0.0f)
          n = n * (1.0f / std::sqrt(sq));
      }
      benchmark::DoNotOptimize(normals.data());
    }
  }
  BENCHMARK(BM_mesh_RecalculateNormals_PlainLoop)->Unit(benchmark::kMillisecond);

  // ---- Compressed decode ----

  void BM_mesh_CompressedDecode_Engine(benchmark::State& state)
  {
    MeshPtr source = GridMesh(224);
    CompressedMesh packed;
    // Packing happens once, ahead of the loop, so only the decoding is timed.
    packed.Compress(*source, 1);
    MeshPtr mesh = NewMesh();
    for (auto _ : state)
    {
      packed.Decompress(*mesh);
      benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * source->GetVertexCount());
  }
  BENCHMARK(BM_mesh_CompressedDecode_Engine)->Unit(benchmark::kMillisecond);

  void BM_mesh_CompressedDecode_MeshoptDecodeVertexBuffer(benchmark::State& state)
  {
    MeshPtr source = GridMesh(224);
    const size_t count = source->GetVertexCount();
    const size_t size = size_t(source->GetVertexData().GetVertexSize());
    // The buffer is first sized for the worst case, then cut to the byte count the encoder
    // returns. The argument is evaluated before the resize, so the encoder still sees the full
    // buffer. The decoder checks the size it is given, so it needs the real one.
    std::vector<unsigned char> encoded(meshopt_encodeVertexBufferBound(count, size));
    encoded.resize(meshopt_encodeVertexBuffer(encoded.data(), encoded.size(), source->GetVertexData().GetDataPtr(), count, size));
    std::vector<uint8_t> out(count * size);
    for (auto _ : state)
    {
      const int result = meshopt_decodeVertexBuffer(out.data(), count, size, encoded.data(), encoded.size());
      benchmark::DoNotOptimize(result);
      benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
  }
  BENCHMARK(BM_mesh_CompressedDecode_MeshoptDecodeVertexBuffer)->Unit(benchmark::kMillisecond);
}

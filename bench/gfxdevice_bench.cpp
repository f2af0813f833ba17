// Dynamic batching through the device layer onto the null device, beside the same
// geometry transformed and copied into one buffer by hand; and the threaded device's
// command stream beside a plain single-producer single-consumer ring.
#include <benchmark/benchmark.h>
#include <atomic>
#include <thread>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"

namespace
{
constexpr int kMeshes = 10000;
constexpr int kVertices = 24;    // a cube with its own normals and uvs per face
constexpr int kIndices = 36;
constexpr int kMeshesPerBatch = 2000;   // 48000 vertices: within 16-bit indices

struct Vertex
{
  float position[3];
  float normal[3];
  float uv[2];
};

struct Scene
{
  Vertex vertices[kVertices];
  uint16_t indices[kIndices];
  std::vector<Matrix4x4f> worlds;

  Scene()
  {
    const float signs[2] = {-1.0f, 1.0f};
    int v = 0;
    for (int axis = 0; axis < 3; ++axis)
      for (float side : signs)
        for (int corner = 0; corner < 4; ++corner, ++v)
        {
          float p[3];
          p[axis] = side;
          p[(axis + 1) % 3] = (corner & 1) ? 1.0f : -1.0f;
          p[(axis + 2) % 3] = (corner & 2) ? 1.0f : -1.0f;
          for (int k = 0; k < 3; ++k)
          {
            vertices[v].position[k] = p[k] * 0.5f;
            vertices[v].normal[k] = k == axis ? side : 0.0f;
          }
          vertices[v].uv[0] = (corner & 1) ? 1.0f : 0.0f;
          vertices[v].uv[1] = (corner & 2) ? 1.0f : 0.0f;
        }
    for (int face = 0; face < 6; ++face)
    {
      const uint16_t b = uint16_t(face * 4);
      const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 3), b, uint16_t(b + 3), uint16_t(b + 2)};
      std::memcpy(indices + face * 6, quad, sizeof(quad));
    }
    worlds.resize(kMeshes);
    for (int i = 0; i < kMeshes; ++i)
      worlds[i].MakeTranslation(Vector3f(float(i % 100), float(i / 100), 0.0f));
  }
};

void BM_gfxdevice_DynamicBatch10kMeshes_DeviceLayer(benchmark::State& state)
{
  Scene scene;
  NullGfxDevice device;
  VertexUploadData mesh;
  mesh.commonStride = sizeof(Vertex);
  mesh.channelData[kShaderChannelVertex] = scene.vertices[0].position;
  mesh.channelData[kShaderChannelNormal] = scene.vertices[0].normal;
  mesh.channelData[kShaderChannelTexCoord0] = scene.vertices[0].uv;
  mesh.vertexCount = kVertices;
  IndexBufferData indices;
  indices.indices = scene.indices;
  indices.count = kIndices;
  const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
  ChannelAssignments channels;
  channels.channelMask = mask;
  for (auto _ : state)
  {
    for (int first = 0; first < kMeshes; first += kMeshesPerBatch)
    {
      if (!device.BeginBatch(channels, mask, kMeshesPerBatch * kVertices, kMeshesPerBatch * kIndices, false))
        state.SkipWithError("no chunk");
      for (int i = first; i < first + kMeshesPerBatch; ++i)
        device.AppendMeshToBatch(scene.worlds[i], mesh, 0, kVertices, indices, 0, kIndices);
      benchmark::DoNotOptimize(device.EndBatch(0, 0));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMeshes);
}
BENCHMARK(BM_gfxdevice_DynamicBatch10kMeshes_DeviceLayer)->Unit(benchmark::kMicrosecond);

void BM_gfxdevice_DynamicBatch10kMeshes_HandCopy(benchmark::State& state)
{
  Scene scene;
  std::vector<Vertex> vertexBuffer(size_t(kMeshesPerBatch) * kVertices);
  std::vector<uint16_t> indexBuffer(size_t(kMeshesPerBatch) * kIndices);
  for (auto _ : state)
  {
    for (int first = 0; first < kMeshes; first += kMeshesPerBatch)
    {
      Vertex* out = vertexBuffer.data();
      uint16_t* outIndices = indexBuffer.data();
      for (int i = first; i < first + kMeshesPerBatch; ++i)
      {
        const Matrix4x4f& world = scene.worlds[i];
        const uint16_t base = uint16_t((i - first) * kVertices);
        for (int k = 0; k < kIndices; ++k)
          *outIndices++ = uint16_t(scene.indices[k] + base);
        for (int v = 0; v < kVertices; ++v, ++out)
        {
          const Vertex& in = scene.vertices[v];
          Vector3f p = world.MultiplyPoint3(Vector3f(in.position[0], in.position[1], in.position[2]));
          Vector3f n = world.MultiplyVector3(Vector3f(in.normal[0], in.normal[1], in.normal[2]));
          out->position[0] = p.x; out->position[1] = p.y; out->position[2] = p.z;
          out->normal[0] = n.x; out->normal[1] = n.y; out->normal[2] = n.z;
          out->uv[0] = in.uv[0]; out->uv[1] = in.uv[1];
        }
      }
      benchmark::DoNotOptimize(vertexBuffer.data());
      benchmark::DoNotOptimize(indexBuffer.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMeshes);
}
BENCHMARK(BM_gfxdevice_DynamicBatch10kMeshes_HandCopy)->Unit(benchmark::kMicrosecond);
}

// Commands of a fixed payload through the threaded device's command stream (8 MiB ring,
// writer and reader threads), beside a plain single-producer single-consumer ring of the
// same size moving the same bytes.

namespace
{
constexpr int kStreamCommands = 200000;
constexpr int kPublishEvery = 16;

void BM_gfxdevice_CommandStream(benchmark::State& state)
{
  const uint32_t payload = uint32_t(state.range(0)) - 4;   // the id is part of the command
  std::vector<uint8_t> block(payload, 0x5A);
  for (auto _ : state)
  {
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, kGfxCommandRingSize);
    std::thread reader([&] {
      GfxCommandReader r(ring);
      uint64_t sum = 0;
      for (int c = 0; c < kStreamCommands; ++c)
      {
        sum += r.ReadCommand();
        sum += static_cast<const uint8_t*>(r.ReadBlock(payload, 4))[0];
        if (c % kPublishEvery == kPublishEvery - 1)
          r.Commit();
      }
      r.Commit();
      benchmark::DoNotOptimize(sum);
    });
    GfxCommandWriter w(ring);
    for (int c = 0; c < kStreamCommands; ++c)
    {
      w.WriteCommand(kGfxCmd_SetWorldMatrix);
      w.WriteBlock(block.data(), payload, 4);
      if (c % kPublishEvery == kPublishEvery - 1)
        w.Publish();
    }
    w.Publish();
    reader.join();
  }
  state.SetItemsProcessed(state.iterations() * kStreamCommands);
}
BENCHMARK(BM_gfxdevice_CommandStream)->Arg(64)->Arg(264)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: a byte ring with one atomic head and tail, the same publication batching,
// items wrapped to 0 the same way, and a spinning wait with yields.
class PlainSpscRing
{
public:
  explicit PlainSpscRing(uint32_t size) : m_Data(size), m_Size(size) {}
  void* Write(uint32_t n)
  {
    if (m_WritePos + n > m_Size)
    {
      m_WritePos = 0;
      ++m_WriteLap;
    }
    const uint64_t end = uint64_t(m_WriteLap) * m_Size + m_WritePos + n;
    while (end - m_Tail.load(std::memory_order_acquire) > m_Size)
      std::this_thread::yield();
    void* p = &m_Data[m_WritePos];
    m_WritePos += n;
    return p;
  }
  void Publish() { m_Head.store(uint64_t(m_WriteLap) * m_Size + m_WritePos, std::memory_order_release); }
  const void* Read(uint32_t n)
  {
    if (m_ReadPos + n > m_Size)
    {
      m_ReadPos = 0;
      ++m_ReadLap;
    }
    const uint64_t end = uint64_t(m_ReadLap) * m_Size + m_ReadPos + n;
    while (m_Head.load(std::memory_order_acquire) < end)
      std::this_thread::yield();
    const void* p = &m_Data[m_ReadPos];
    m_ReadPos += n;
    return p;
  }
  void Commit() { m_Tail.store(uint64_t(m_ReadLap) * m_Size + m_ReadPos, std::memory_order_release); }

private:
  std::vector<uint8_t> m_Data;
  uint32_t m_Size;
  uint32_t m_WritePos = 0, m_WriteLap = 0, m_ReadPos = 0, m_ReadLap = 0;
  alignas(64) std::atomic<uint64_t> m_Head{0};
  alignas(64) std::atomic<uint64_t> m_Tail{0};
};

// Arguments: command size, and how many commands go between publications (16; 1 for
// the peer of a command the table publishes after each one, as 10054).
void BM_gfxdevice_PlainSpscRing(benchmark::State& state)
{
  const uint32_t size = uint32_t(state.range(0));
  const int publishEvery = int(state.range(1));
  std::vector<uint8_t> block(size, 0x5A);
  for (auto _ : state)
  {
    PlainSpscRing ring(kGfxCommandRingSize);
    std::thread reader([&] {
      uint64_t sum = 0;
      for (int c = 0; c < kStreamCommands; ++c)
      {
        const uint8_t* p = static_cast<const uint8_t*>(ring.Read(size));
        sum += p[0] + p[4];
        if (c % publishEvery == publishEvery - 1)
          ring.Commit();
      }
      ring.Commit();
      benchmark::DoNotOptimize(sum);
    });
    for (int c = 0; c < kStreamCommands; ++c)
    {
      uint8_t* p = static_cast<uint8_t*>(ring.Write(size));
      const uint32_t id = kGfxCmd_SetWorldMatrix;
      std::memcpy(p, &id, 4);
      std::memcpy(p + 4, block.data(), size - 4);
      if (c % publishEvery == publishEvery - 1)
        ring.Publish();
    }
    ring.Publish();
    reader.join();
  }
  state.SetItemsProcessed(state.iterations() * kStreamCommands);
}
BENCHMARK(BM_gfxdevice_PlainSpscRing)->Args({64, 16})->Args({264, 16})->Args({68, 16})->Args({268, 16})->Args({268, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Commands through the threaded client and its worker onto the null device: world
// matrices (id and a 64-byte block) and batched meshes (id and a 264-byte block, no
// batch open, so the worker only reads them). The peer is BM_gfxdevice_PlainSpscRing
// with the same command sizes (68 and 268) in the same run.

namespace
{
void BM_gfxdevice_Client(benchmark::State& state)
{
  GfxDeviceClient* client = CreateGfxDeviceClientWith(new NullGfxDevice(), true);
  Matrix4x4f world = Matrix4x4f::Identity();
  VertexUploadData mesh;
  IndexBufferData indices;
  const bool large = state.range(0) > 100;
  for (auto _ : state)
  {
    for (int c = 0; c < kStreamCommands; ++c)
    {
      world.m_Data[12] = float(c);
      if (large)
        client->AppendMeshToBatch(world, mesh, 0, 0, indices, 0, 0);
      else
        client->SetWorldMatrix(world);
    }
    client->WaitOnCPUFence(client->InsertCPUFence());
  }
  state.SetItemsProcessed(state.iterations() * kStreamCommands);
  delete client;
}
BENCHMARK(BM_gfxdevice_Client)->Arg(68)->Arg(268)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Any bytes decoded as a compressed mesh, and the decoded mesh walked as drawing,
// skinning and the device upload walk it: [mode][data]. Mode bit 0: the
// byte-swapping reader.
#include <cstring>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"

namespace
{
Mesh* NewMesh()
{
  return static_cast<Mesh*>(MakeFuzzObject(43));
}

void AddCompressedSeed(FuzzSeeds& seeds, Mesh& mesh, int level)
{
  CompressedMesh packed;
  packed.Compress(mesh, level);
  MemoryStreamBuffer data;
  {
    VectorCacheWriter cacher(data);
    DirectBinaryWrite writer(0);
    writer.GetCachedWriter().InitWrite(cacher);
    packed.Transfer(writer);
    writer.GetCachedWriter().CompleteWriting();
  }
  FuzzBytes seed = {0};
  seed.insert(seed.end(), data.begin(), data.end());
  seeds.Add(seed);
}

void WriteSeeds(FuzzSeeds& seeds)
{
  Mesh* mesh = NewMesh();
  if (mesh == nullptr)
    return;
  std::vector<Vector3f> v, n;
  std::vector<Vector2f> uv;
  std::vector<Vector4f> t;
  std::vector<ColorRGBA32> c;
  std::vector<BoneInfluence> skin;
  for (int i = 0; i < 8; ++i)
  {
    v.push_back(Vector3f((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f));
    n.push_back(Vector3f(0.0f, 0.6f, (i & 1) ? 0.8f : -0.8f));
    uv.push_back(Vector2f(float(i) / 8.0f, 0.5f));
    t.push_back(Vector4f(1, 0, 0, (i & 2) ? 1.0f : -1.0f));
    c.push_back(ColorRGBA32(uint8_t(i * 30), 100, 200, 255));
    skin.push_back(BoneInfluence{{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}});
  }
  mesh->SetVertices(v.data(), 8);
  const uint32_t triangles[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6};
  mesh->SetTrianglesOrStrip(triangles, 12, 0, false);
  AddCompressedSeed(seeds, *mesh, 1);
  mesh->SetNormals(n.data(), 8);
  mesh->SetUv(0, uv.data(), 8);
  mesh->SetUv(1, uv.data(), 8);
  mesh->SetTangents(t.data(), 8);
  mesh->SetColors32(c.data(), 8);
  mesh->SetBoneWeights(skin.data(), 8);
  AddCompressedSeed(seeds, *mesh, 3);
  DeleteFuzzObject(mesh);
}

// Every element the drawing and skinning paths would read.
void Walk(Mesh& mesh)
{
  MeshIndexList triangles;
  mesh.GetTriangles(triangles);
  const uint32_t count = mesh.GetVertexCount();
  volatile float sink = 0;
  StrideIterator<Vector3f> positions = mesh.GetVertexBegin();
  for (uint32_t index : triangles)
    if (positions.pointer != nullptr && index < count)
      sink = sink + positions[index].x;
  mesh.RecalculateBounds();
  (void)mesh.GetSkinInfluence(2);
  (void)mesh.GetCachedBonesBounds();
  (void)mesh.GetMaxBoneIndex();
  VertexUploadData upload;
  uint32_t missing = 0;
  mesh.GetVertexUploadData(upload, mesh.GetChannelMask(), missing);
  for (int c = 0; c < kShaderChannelCount; ++c)
    if (upload.channelData[c] != nullptr && upload.vertexCount > 0)
    {
      const uint8_t* last = static_cast<const uint8_t*>(upload.channelData[c]) + size_t(upload.vertexCount - 1) * size_t(upload.commonStride);
      uint8_t bytes[16];
      std::memcpy(bytes, last, size_t(GetVertexChannelSize(c)));
      sink = sink + bytes[0];
    }
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  FuzzBytes rest = input.Rest();
  MemoryStreamBuffer buffer(kMemSerialization);
  if (!rest.empty())
    buffer.assign(rest.data(), rest.data() + rest.size());
  CompressedMesh packed;
  {
    VectorCacheReader cacher(buffer);
    if (mode & 1)
    {
      DirectBinaryReadSwapped reader(0);
      reader.GetCachedReader().InitRead(cacher, 0, buffer.size());
      packed.Transfer(reader);
      reader.GetCachedReader().EndRead();
    }
    else
    {
      DirectBinaryRead reader(0);
      reader.GetCachedReader().InitRead(cacher, 0, buffer.size());
      packed.Transfer(reader);
      reader.GetCachedReader().EndRead();
    }
  }
  Mesh* mesh = NewMesh();
  if (mesh == nullptr)
    return 0;
  packed.Decompress(*mesh);
  Walk(*mesh);
  DeleteFuzzObject(mesh);
  return 0;
}

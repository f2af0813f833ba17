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
  FillFuzzSeedCube(*mesh, false);
  AddCompressedSeed(seeds, *mesh, 1);
  FillFuzzSeedCube(*mesh, true);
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

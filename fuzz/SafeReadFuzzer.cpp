// A stored type tree and object data read with the safe reader into the engine's
// classes: [class index][flags][tree length: 4][tree][data].
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

namespace
{
void WriteSeeds(FuzzSeeds& seeds)
{
  const std::vector<int>& ids = FuzzedClassIDs();
  for (size_t i = 0; i < ids.size(); ++i)
  {
    Object* object = MakeFuzzObject(ids[i]);
    if (object == nullptr)
      continue;
    TypeTree tree;
    GenerateTypeTree(*object, tree);
    TypeTreeByteBuffer treeBytes;
    WriteTypeTree(tree, treeBytes, 9, false);
    MemoryStreamBuffer data;
    {
      VectorCacheWriter cacher(data);
      DirectBinaryWrite writer(0);
      writer.GetCachedWriter().InitWrite(cacher);
      object->TransferDirectBinaryWrite(writer);
      writer.GetCachedWriter().CompleteWriting();
    }
    DeleteFuzzObject(object);
    FuzzBytes seed = {uint8_t(i), 0};
    AppendWord(seed, uint32_t(treeBytes.size()));
    seed.insert(seed.end(), treeBytes.begin(), treeBytes.end());
    seed.insert(seed.end(), data.begin(), data.end());
    seeds.Add(seed);
  }
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput input(data, size);
  const std::vector<int>& ids = FuzzedClassIDs();
  const int classID = ids[input.Byte() % ids.size()];
  const uint8_t flags = input.Byte();
  const bool swap = (flags & 1) != 0;
  FuzzBytes treeBytes = input.Take(input.Word());
  TypeTree tree;
  const UInt8* at = treeBytes.data();
  if (!ReadTypeTree(tree, at, treeBytes.data() + treeBytes.size(), 9, swap))
    return 0;
  FuzzBytes rest = input.Rest();
  MemoryStreamBuffer bytes;
  bytes.assign(rest.data(), rest.data() + rest.size());
  Object* object = MakeFuzzObject(classID);
  if (object == nullptr)
    return 0;
  {
    VectorCacheReader cacher(bytes);
    SafeBinaryRead reader(tree, 0, bytes.size(), swap ? TransferFlags(kSwapEndianess) : TransferFlags(0));
    reader.InitRead(cacher);
    object->TransferSafeBinaryRead(reader);
    reader.EndRead();
  }
  DeleteFuzzObject(object);
  return 0;
}

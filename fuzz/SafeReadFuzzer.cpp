// A stored type tree and object data read with the safe reader into the engine's
// classes: [class index][flags][tree length: 4][tree][data]. Classes read with a
// field plan in files are read again with one (filled by a first read, then
// used by a second) and must come out as without it; every read starts from the
// same global tables (a TagManager keeps the current tags where the stored count
// cannot be read).
#include <algorithm>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeReadFieldPlan.h"

namespace
{
void WriteSeeds(FuzzSeeds& seeds)
{
  const std::vector<int>& ids = FuzzedClassIDs();
  for (size_t i = 0; i < ids.size(); ++i)
  {
    Object* object = MakeFuzzSeedObject(ids[i]);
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

namespace
{
// Reads the data into a fresh object of classID with plan (may be null) and
// answers the object as the direct writer writes it.
MemoryStreamBuffer ReadAndWriteBack(int classID, const TypeTree& tree, const MemoryStreamBuffer& bytes, bool swap, SafeReadFieldPlan* plan)
{
  MemoryStreamBuffer written;
  ResetFuzzGlobalState();
  Object* object = MakeFuzzObject(classID);
  if (object == nullptr)
    return written;
  {
    VectorCacheReader cacher(bytes);
    SafeBinaryRead reader(tree, 0, bytes.size(), swap ? TransferFlags(kSwapEndianess) : TransferFlags(0));
    reader.InitRead(cacher);
    reader.SetFieldPlan(plan);
    object->TransferSafeBinaryRead(reader);
    reader.EndRead();
  }
  {
    VectorCacheWriter cacher(written);
    DirectBinaryWrite writer(0);
    writer.GetCachedWriter().InitWrite(cacher);
    object->TransferDirectBinaryWrite(writer);
    writer.GetCachedWriter().CompleteWriting();
  }
  DeleteFuzzObject(object);
  return written;
}
}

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
  const bool planned = !object->HasPerInstanceTypeTree();
  DeleteFuzzObject(object);
  const MemoryStreamBuffer plain = ReadAndWriteBack(classID, tree, bytes, swap, nullptr);
  if (planned)
  {
    SafeReadFieldPlan plan;
    ReadAndWriteBack(classID, tree, bytes, swap, &plan);
    const MemoryStreamBuffer withPlan = ReadAndWriteBack(classID, tree, bytes, swap, &plan);
    if (withPlan.size() != plain.size() || !std::equal(plain.begin(), plain.end(), withPlan.begin()))
      __builtin_trap();
  }
  return 0;
}

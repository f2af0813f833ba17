// The object data of every concrete engine class read by the safe reader and both
// direct readers: [class: 2][reader][flags][tree length: 4][tree][data]. Reader
// 0: the safe reader, with the class's own type tree (flags bit 0) or the stored
// one from the input, of the other byte order with flags bit 1; 1: the direct
// reader; 2: the byte-swapping direct reader.
// Whatever was read, written, read back and written again gives the same bytes.
#include <algorithm>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

namespace
{
MemoryStreamBuffer Write(Object& object)
{
  MemoryStreamBuffer data;
  VectorCacheWriter cacher(data);
  DirectBinaryWrite writer(0);
  writer.GetCachedWriter().InitWrite(cacher);
  object.TransferDirectBinaryWrite(writer);
  writer.GetCachedWriter().CompleteWriting();
  return data;
}

template<class Reader>
void ReadDirect(Object& object, const MemoryStreamBuffer& bytes)
{
  VectorCacheReader cacher(bytes);
  Reader reader(0);
  reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
  if constexpr (std::is_same_v<Reader, DirectBinaryRead>)
    object.TransferDirectBinaryRead(reader);
  else
    object.TransferDirectBinaryReadSwapped(reader);
  reader.GetCachedReader().EndRead();
}

void ReadSafe(Object& object, const TypeTree& tree, const MemoryStreamBuffer& bytes, bool swap)
{
  VectorCacheReader cacher(bytes);
  SafeBinaryRead reader(tree, 0, bytes.size(), swap ? TransferFlags(kSwapEndianess) : TransferFlags(0));
  reader.InitRead(cacher);
  object.TransferSafeBinaryRead(reader);
  reader.EndRead();
}

constexpr int kMeshClassID = 43;

MemoryStreamBuffer ReadAndWrite(int classID, const MemoryStreamBuffer& bytes)
{
  Object* copy = MakeFuzzObject(classID);
  ReadDirect<DirectBinaryRead>(*copy, bytes);
  MemoryStreamBuffer out = Write(*copy);
  DeleteFuzzObject(copy);
  return out;
}

void WriteSeeds(FuzzSeeds& seeds)
{
  const std::vector<int>& ids = AllConcreteClassIDs();
  for (size_t i = 0; i < ids.size(); ++i)
  {
    Object* object = MakeFuzzObject(ids[i]);
    if (object == nullptr)
      continue;
    MemoryStreamBuffer data = Write(*object);
    TypeTree tree;
    GenerateTypeTree(*object, tree);
    TypeTreeByteBuffer treeBytes;
    WriteTypeTree(tree, treeBytes, 9, false);
    DeleteFuzzObject(object);
    const uint8_t low = uint8_t(i), high = uint8_t(i >> 8);
    // The safe reader with the class's tree and with the stored one; the direct reader.
    FuzzBytes own = {low, high, 0, 1};
    AppendWord(own, 0);
    own.insert(own.end(), data.begin(), data.end());
    seeds.Add(own);
    FuzzBytes stored = {low, high, 0, 0};
    AppendWord(stored, uint32_t(treeBytes.size()));
    stored.insert(stored.end(), treeBytes.begin(), treeBytes.end());
    stored.insert(stored.end(), data.begin(), data.end());
    seeds.Add(stored);
    FuzzBytes direct = {low, high, 1, 0};
    AppendWord(direct, 0);
    direct.insert(direct.end(), data.begin(), data.end());
    seeds.Add(direct);
  }
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput input(data, size);
  const std::vector<int>& ids = AllConcreteClassIDs();
  const uint32_t index = uint32_t(input.Byte()) | uint32_t(input.Byte()) << 8;
  const int classID = ids[index % ids.size()];
  const uint8_t readerKind = input.Byte() % 3;
  const uint8_t flags = input.Byte();
  FuzzBytes treeBytes = input.Take(input.Word());
  FuzzBytes rest = input.Rest();
  MemoryStreamBuffer bytes;
  bytes.assign(rest.data(), rest.data() + rest.size());

  Object* object = MakeFuzzObject(classID);
  if (object == nullptr)
    return 0;
  if (readerKind == 0)
  {
    const bool swap = (flags & 2) != 0;
    TypeTree tree;
    if ((flags & 1) != 0)
      GenerateTypeTree(*object, tree);
    else
    {
      const UInt8* at = treeBytes.data();
      if (!ReadTypeTree(tree, at, treeBytes.data() + treeBytes.size(), 9, swap))
      {
        DeleteFuzzObject(object);
        return 0;
      }
    }
    ReadSafe(*object, tree, bytes, swap);
  }
  else if (readerKind == 1)
    ReadDirect<DirectBinaryRead>(*object, bytes);
  else
    ReadDirect<DirectBinaryReadSwapped>(*object, bytes);
  MemoryStreamBuffer first = Write(*object);
  DeleteFuzzObject(object);

  MemoryStreamBuffer second = ReadAndWrite(classID, first);
  // A mesh's first read can leave damaged vertex data dropped in the constructor's
  // stream template, or quantised at an unknown compression level to 0 bits; what it
  // writes then reads back in the settled form, so its bytes are compared one round on.
  if (classID == kMeshClassID && !(first == second))
  {
    first = second;
    second = ReadAndWrite(classID, first);
  }
  if (first.size() != second.size() || !std::equal(first.begin(), first.end(), second.begin()))
    __builtin_trap();
  return 0;
}

// Object data read by the streamed readers through the cached block reader, over
// blocks as small as a few bytes, and bulk arrays placed in a resource image:
// [class index][mode][block size][data]. Mode bit 0: the byte-swapping reader.
#include <filesystem>
#include <string>
#include <unistd.h>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Runtime/Serialize/BlockListCacheReader.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Arrays whose bytes live in the image; only (count, offset) come from the data.
struct ImageArrays
{
  dynamic_array<UInt8> bytes{kMemSerialization};
  dynamic_array<float> reals{kMemSerialization};
  template<class T> void Transfer(T& transfer)
  {
    transfer.SetPendingResourceImage(kResourceImageDefault);
    transfer.TransferSTLStyleArray(bytes);
    transfer.SetPendingResourceImage(kResourceImageDefault);
    transfer.TransferSTLStyleArray(reals);
  }
};

ResourceImage& Image()
{
  static ResourceImage* image = [] {
    std::string path = std::filesystem::temp_directory_path().string() + "/engine-fuzz-image-" + std::to_string(getpid()) + ".res";
    FuzzBytes bytes(256);
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = uint8_t(i * 37);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr)
    {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
    ResourceImage* loaded = new ResourceImage(EngineString(path.c_str()), false);
    std::remove(path.c_str());
    return loaded;
  }();
  return *image;
}

// The input cut into blocks of blockSize bytes, the last one exactly as long as what is left.
struct Blocks
{
  std::vector<FuzzBytes> storage;
  std::vector<UInt8*> pointers;
  Blocks(const FuzzBytes& data, size_t blockSize)
  {
    for (size_t at = 0; at < data.size(); at += blockSize)
      storage.emplace_back(data.begin() + at, data.begin() + std::min(data.size(), at + blockSize));
    for (FuzzBytes& block : storage)
      pointers.push_back(block.data());
    pointers.push_back(nullptr);
  }
};

template<class Reader>
void ReadObject(Object& object, CacheReaderBase& cacher, size_t size)
{
  Reader reader(0);
  reader.GetCachedReader().InitRead(cacher, 0, size);
  if constexpr (std::is_same_v<Reader, DirectBinaryRead>)
    object.TransferDirectBinaryRead(reader);
  else
    object.TransferDirectBinaryReadSwapped(reader);
  reader.GetCachedReader().EndRead();
}

void WriteSeeds(FuzzSeeds& seeds)
{
  const std::vector<int>& ids = FuzzedClassIDs();
  for (size_t i = 0; i < ids.size(); ++i)
  {
    Object* object = MakeFuzzSeedObject(ids[i]);
    if (object == nullptr)
      continue;
    MemoryStreamBuffer data;
    {
      VectorCacheWriter cacher(data);
      DirectBinaryWrite writer(0);
      writer.GetCachedWriter().InitWrite(cacher);
      object->TransferDirectBinaryWrite(writer);
      writer.GetCachedWriter().CompleteWriting();
    }
    DeleteFuzzObject(object);
    FuzzBytes seed = {uint8_t(i), 0, uint8_t(7 + i * 13)};
    seed.insert(seed.end(), data.begin(), data.end());
    seeds.Add(seed);
  }
  // The image arrays: 16 bytes at 8, then 4 floats at 64.
  FuzzBytes image = {uint8_t(ids.size()), 0, 5};
  for (uint32_t word : {16u, 8u, 4u, 64u})
    AppendWord(image, word);
  seeds.Add(image);
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput input(data, size);
  const std::vector<int>& ids = FuzzedClassIDs();
  const size_t which = input.Byte() % (ids.size() + 1);
  const uint8_t mode = input.Byte();
  const size_t blockSize = 1 + input.Byte();
  FuzzBytes rest = input.Rest();
  Blocks blocks(rest, blockSize);
  BlockListCacheReader cacher(blocks.pointers.data(), rest.size(), blockSize);
  if (which == ids.size())
  {
    ImageArrays arrays;
    DirectBinaryRead reader(0);
    ResourceImageSet set;
    set.images[kResourceImageDefault] = &Image();
    reader.SetResourceImageSet(set);
    reader.GetCachedReader().InitRead(cacher, 0, rest.size());
    arrays.Transfer(reader);
    reader.GetCachedReader().EndRead();
    // What the image arrays hold must lie inside the image.
    for (size_t i = 0; i < arrays.bytes.size(); ++i)
      (void)*(volatile UInt8*)&arrays.bytes[i];
    for (size_t i = 0; i < arrays.reals.size(); ++i)
      (void)*(volatile float*)&arrays.reals[i];
    return 0;
  }
  Object* object = MakeFuzzObject(ids[which]);
  if (object == nullptr)
    return 0;
  if ((mode & 1) != 0)
    ReadObject<DirectBinaryReadSwapped>(*object, cacher, rest.size());
  else
    ReadObject<DirectBinaryRead>(*object, cacher, rest.size());
  DeleteFuzzObject(object);
  return 0;
}

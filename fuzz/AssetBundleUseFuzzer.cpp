// Bundles opened from a file and from memory and used as scripts use them: assets
// by name, their preloads, all assets of a class, the main asset, an asynchronous
// load, a second open of the same bundle while the first is open, and the unload
// with or without the objects taken from it: [mode][choices: 8][bytes]. Mode bit
// 0: from memory (a stored web stream) rather than a file. Bit 1: the bytes are
// the whole file or stream; otherwise they are the bundle's first member, packed
// here beside a second one. Bit 4: unload without the objects.
#include <cstdio>
#include <unistd.h>
#include "FuzzBundles.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Resources/AssetBundleCreateOperation.h"
#include "Runtime/Resources/AssetBundleLoading.h"
#include "Runtime/Resources/AssetBundleUtility.h"

namespace
{
const char kFirst[] = "CustomAssetBundle-use";
const char kSecond[] = "CustomAssetBundle-use.2";

const FuzzBytes& SecondMember()
{
  static const FuzzBytes bytes = FuzzPlainMember(2);
  return bytes;
}

void WriteSeeds(FuzzSeeds& seeds)
{
  FuzzEnsurePersistentManager();
  const FuzzBytes first = FuzzBundleMember(4);
  for (uint8_t mode : {0, 1, 16, 17})
  {
    FuzzBytes seed = {mode};
    seed.insert(seed.end(), {0, 1, 2, 3, 4, 5, 6, 7});
    seed.insert(seed.end(), first.begin(), first.end());
    seeds.Add(seed);
  }
  FuzzBytes file = {2, 0, 0, 0, 0, 0, 0, 0, 0};
  FuzzBytes raw = FuzzRawBundleFile({{kFirst, first}, {kSecond, SecondMember()}});
  file.insert(file.end(), raw.begin(), raw.end());
  seeds.Add(file);
  FuzzBytes memory = {3, 1, 1, 1, 1, 1, 1, 1, 1};
  FuzzBytes data = FuzzStreamData({{kFirst, first}, {kSecond, SecondMember()}});
  FuzzBytes stream = FuzzWebStream(data, false, {uint32_t(data.size())});
  memory.insert(memory.end(), stream.begin(), stream.end());
  seeds.Add(memory);
}

const std::string& FilePath()
{
  static const std::string path = FuzzScratchFolder() + "/use.bundle";
  return path;
}

AssetBundle* OpenFromMemory(const FuzzBytes& bytes)
{
  AssetBundleCreateOperation* op = CreateAssetBundleFromMemory(bytes.data(), bytes.size());
  if (op == nullptr)
    return nullptr;
  FuzzRunUntilDone(*op);
  AssetBundle* bundle = dynamic_instanceID_cast<AssetBundle>(op->GetAssetBundleInstanceID());
  op->RemoveReference();
  return bundle;
}

AssetBundle* OpenFromFile(const FuzzBytes& bytes)
{
  FILE* out = std::fopen(FilePath().c_str(), "wb");
  if (out == nullptr)
    return nullptr;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  return LoadAssetBundleFromFile(EngineString(FilePath().c_str()));
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzEnsurePersistentManager();
  FuzzObjectSweep sweep;
  FuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  FuzzBytes choiceBytes = input.Take(8);
  FuzzInput choice(choiceBytes.data(), choiceBytes.size());
  FuzzBytes bytes = input.Rest();
  const bool fromMemory = (mode & 1) != 0;
  if ((mode & 2) == 0)
  {
    std::vector<FuzzMember> members = {{kFirst, bytes}, {kSecond, SecondMember()}};
    if (fromMemory)
    {
      FuzzBytes stream = FuzzStreamData(members);
      bytes = FuzzWebStream(stream, false, {uint32_t(stream.size())});
    }
    else
      bytes = FuzzRawBundleFile(members);
  }
  AssetBundle* bundle = fromMemory ? OpenFromMemory(bytes) : OpenFromFile(bytes);
  if (bundle != nullptr)
  {
    // The same bundle again while it is open: refused, its files are mounted.
    AssetBundle* second = fromMemory ? OpenFromMemory(bytes) : OpenFromFile(bytes);
    if (second == bundle)
      __builtin_trap();
    if (second != nullptr)
      UnloadAssetBundle(second, true);
  }
  FuzzUseBundle(bundle, choice, (mode & 16) == 0);
  std::remove(FilePath().c_str());
  return 0;
}

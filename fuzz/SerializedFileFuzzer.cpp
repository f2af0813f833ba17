// A serialized file loaded as the player loads one: from disk through the
// persistent manager (and once more from memory blocks), then every object it
// lists is loaded and destroyed again.
#include <filesystem>
#include <string>
#include <unistd.h>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

namespace
{
// Created at the first call and kept for the life of the process, so successive inputs share one
// manager. That is why LoadEveryObject has to unload its file and forget its instance IDs.
PersistentManager& Manager()
{
  static PersistentManager* manager = new PersistentManager(2);
  return *manager;
}

// The process id keeps fuzzers running side by side from overwriting each other's file. Within one
// process the same path is reused for each input.
const std::string& FilePath()
{
  static const std::string path = std::filesystem::temp_directory_path().string() + "/engine-fuzz-" + std::to_string(getpid()) + ".asset";
  return path;
}

void LoadEveryObject(const EngineString& path)
{
  PersistentManager& manager = Manager();
  SerializedFile* file = manager.GetSerializedFile(path);
  if (file == nullptr)
    return;
  SerializedFile::LocalIDList localIDs;
  file->ListLoadableObjects(localIDs);
  // Instance IDs are kept instead of pointers. Each is looked up again before deletion, so an
  // object that has already gone is skipped.
  std::vector<int> loaded;
  for (auto localID : localIDs)
  {
    SInt32 id = manager.InstanceIDForPathAndLocalID(path, SInt32(localID));
    if (Object* object = LoadObjectByInstanceID(id))
      loaded.push_back(object->GetInstanceID());
  }
  for (int id : loaded)
    if (Object* object = FindObjectByInstanceID(id))
      DeleteObjectInternal(object);
  manager.UnloadStream(path);
  manager.ForgetFileInstanceIDs(path);
}

void WriteSeeds(FuzzSeeds& seeds)
{
  struct Form { int version; bool bigEndian; bool trees; bool wide; };
  const Form forms[] = {{9, false, true, false}, {9, false, false, false}, {9, true, true, false}, {9, false, true, true},
                        {8, false, true, false}, {6, false, true, false}, {5, true, true, false}, {2, false, true, false}};
  for (const Form& form : forms)
  {
    SerializedFileWriter writer(form.version, form.bigEndian);
    writer.SetWriteTypeTrees(form.trees);
    // Forms below version 7 skip this call, so the 6, 5 and 2 entries leave the wide setting
    // alone.
    if (form.version >= 7)
      writer.SetWideLocalIDs(form.wide);
    writer.AddExternal("library/other.asset");
    std::vector<Object*> objects;
    // Advances only when an object was made, so a class that yields null leaves no gap in the
    // numbering.
    int localID = 1;
    for (int classID : FuzzedClassIDs())
    {
      Object* object = MakeFuzzObject(classID);
      if (object == nullptr)
        continue;
      objects.push_back(object);
      writer.AddObject(localID++, *object);
    }
    // The objects are deleted only after Build has returned, since the writer was handed
    // references to them.
    seeds.Add(writer.Build());
    for (Object* object : objects)
      DeleteFuzzObject(object);
  }
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string& path = FilePath();
  FILE* out = std::fopen(path.c_str(), "wb");
  // Without a disk file the memory pass is skipped as well.
  if (out == nullptr)
    return 0;
  std::fwrite(data, 1, size, out);
  // Closing flushes the buffered bytes, so it must come before the load reads the file.
  std::fclose(out);
  const EngineString diskPath(path.c_str());
  if (Manager().LoadStreamFromPath(diskPath, diskPath))
    LoadEveryObject(diskPath);
  std::remove(path.c_str());

  // Memory files come in blocks; the last one is exactly as long as what is left.
  const size_t kBlock = 102400;
  // Each block has an allocation of its own: 250000 bytes become blocks of 102400, 102400 and
  // 45200. storage must outlive the load, because blocks only points into it.
  std::vector<FuzzBytes> storage;
  std::vector<UInt8*> blocks;
  for (size_t at = 0; at < size; at += kBlock)
    storage.emplace_back(data + at, data + std::min(size, at + kBlock));
  for (FuzzBytes& block : storage)
    blocks.push_back(block.data());
  // A null pointer closes the list. For an empty input it is the only entry.
  blocks.push_back(nullptr);
  const EngineString memoryPath("memory/fuzzed.asset");
  if (Manager().LoadStreamFromMemory(memoryPath, blocks.data(), 0, size))
    LoadEveryObject(memoryPath);
  return 0;
}

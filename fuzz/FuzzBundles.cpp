/*
 * Builds bundle files and web streams in memory, and opens, uses and clears away what they load.
 * Serialized members come from temporary engine objects, are laid out behind a directory of
 * big-endian offsets, and get a header whose size fields are patched once the lengths are known.
 * On the reading side, a bundle is queried by names and classes picked from the input, its queued
 * load is driven by preload manager frames, and it is then unloaded. The scratch folder and the
 * persistent manager are made on first use and kept for the process, while an object sweep
 * brackets a scope and deletes the objects left over from it.
 */
#include "FuzzBundles.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include "tests/WebStream/LzmaTestEncoder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Resources/AssetBundleLoading.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/TimerStart.h"

namespace
{
void PutBE(FuzzBytes& out, uint32_t v)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(uint8_t(v >> shift));
}

// Overwrites four bytes already in the buffer, so at + 4 must not exceed its size. It fills in
// fields that PutBE first wrote as 0.
void SetBE(FuzzBytes& out, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    out[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// The terminating zero is the "+ 1" in the directory size sums below; the two must agree or the
// member offsets shift.
void PutText(FuzzBytes& out, const std::string& text)
{
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

TextAsset* MakeText(int i)
{
  TextAsset* text = static_cast<TextAsset*>(CreateObjectOfClass(TextAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  std::string name = "text" + std::to_string(i);
  text->SetName(name.c_str());
  text->AssignScriptText(EngineString(("fuzz text " + std::to_string(i)).c_str()));
  return text;
}

// Every live object's instance ID.
std::vector<int> LiveObjects()
{
  std::vector<int> ids;
  if (InstanceIDMap* map = GetInstanceIDMap())
    map->ForEach([&](int id, Object* object) {
      if (object != nullptr)
        ids.push_back(id);
    });
  return ids;
}
}

// The objects exist just long enough to be serialized; the returned bytes are independent of them.
// With textCount 0 the member holds the AssetBundle object alone.
FuzzBytes FuzzBundleMember(int textCount)
{
  AssetBundle* bundle = static_cast<AssetBundle*>(CreateObjectOfClass(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  bundle->SetName("fuzz");
  SerializedFileWriter writer(9);
  std::vector<TextAsset*> texts;
  for (int i = 0; i < textCount; ++i)
  {
    texts.push_back(MakeText(i));
    // Every text gets its local ID, 2 onwards, before the bundle is added to the writer, so the
    // bundle's pointers to them can be written as local IDs.
    writer.MapInstanceID(texts.back()->GetInstanceID(), 0, 2 + i);
    bundle->m_PreloadTable.push_back(PPtr<Object>(texts.back()));
  }
  for (int i = 0; i < textCount; ++i)
  {
    std::string name = "text" + std::to_string(i);
    // Each slice runs from the asset's own entry to the end of the preload table, so slices
    // overlap: with three texts they are {0, 3}, {1, 2} and {2, 1}.
    bundle->m_Container.insert({EngineString(name.c_str()), AssetInfo{i, textCount - i, PPtr<Object>(texts[size_t(i)])}});
  }
  if (textCount >= 2)
  {
    bundle->m_Container.insert({EngineString("twice"), AssetInfo{0, 1, PPtr<Object>(texts[0])}});
    bundle->m_Container.insert({EngineString("twice"), AssetInfo{1, 1, PPtr<Object>(texts[1])}});
  }
  if (textCount >= 1)
    bundle->m_MainAsset = AssetInfo{0, 1, PPtr<Object>(texts[0])};
  bundle->m_ClassCompatibility.push_back(AssetBundleClassInfo{TextAsset::kClassID, 0});
  writer.AddObject(1, *bundle);
  for (int i = 0; i < textCount; ++i)
    writer.AddObject(2 + i, *texts[size_t(i)]);
  FuzzBytes bytes = writer.Build();
  DeleteObject(bundle);
  for (TextAsset* text : texts)
    DeleteObject(text);
  return bytes;
}

FuzzBytes FuzzPlainMember(int textCount)
{
  SerializedFileWriter writer(9);
  std::vector<TextAsset*> texts;
  for (int i = 0; i < textCount; ++i)
  {
    // Numbering from 100 keeps these names apart from the "text0", "text1"... of a bundle member
    // when both are used together.
    texts.push_back(MakeText(100 + i));
    writer.AddObject(1 + i, *texts.back());
  }
  FuzzBytes bytes = writer.Build();
  for (TextAsset* text : texts)
    DeleteObject(text);
  return bytes;
}

FuzzBytes FuzzStreamData(const std::vector<FuzzMember>& members)
{
  // The directory stores absolute offsets, so its size has to be known first: 4 bytes for the
  // count, then per member the name, its zero and two words. For members "a" (5 bytes) and "b"
  // that is 4 + 10 + 10 = 24, so "a" starts at 24 and "b" at 29 rounded up to 32.
  size_t directorySize = 4;
  for (const FuzzMember& m : members)
    directorySize += m.name.size() + 1 + 8;
  std::vector<uint32_t> starts;
  uint32_t offset = uint32_t((directorySize + 3) & ~size_t(3));
  for (const FuzzMember& m : members)
  {
    starts.push_back(offset);
    offset = uint32_t((offset + m.bytes.size() + 3) & ~size_t(3));
  }
  FuzzBytes out;
  PutBE(out, uint32_t(members.size()));
  for (size_t i = 0; i < members.size(); ++i)
  {
    PutText(out, members[i].name);
    PutBE(out, starts[i]);
    PutBE(out, uint32_t(members[i].bytes.size()));
  }
  for (size_t i = 0; i < members.size(); ++i)
  {
    // Fills the gap up to the member's start with zeros. Starts were computed from the same sizes
    // and rounded up, so this does not cut off bytes already written.
    out.resize(starts[i], 0);
    out.insert(out.end(), members[i].bytes.begin(), members[i].bytes.end());
  }
  return out;
}

FuzzBytes FuzzCompressLzma(const FuzzBytes& data)
{
  return CompressLzmaAlone(data);
}

FuzzBytes FuzzWebStream(const FuzzBytes& data, bool compressed, const std::vector<uint32_t>& levelEnds, uint32_t levelsBeforeStart, size_t padBytes)
{
  FuzzBytes payload = compressed ? FuzzCompressLzma(data) : data;
  FuzzBytes out;
  PutText(out, compressed ? "ZentuWeb" : "ZentuRaw");
  PutBE(out, 3);
  PutText(out, "3.x");
  PutText(out, "fuzz");
  PutBE(out, 0);
  const size_t headerSizeAt = out.size();
  PutBE(out, 0);
  PutBE(out, levelsBeforeStart);
  PutBE(out, uint32_t(levelEnds.size()));
  for (size_t i = 0; i < levelEnds.size(); ++i)
  {
    // The compressed end of a level: its share of the payload, all of it for the last.
    uint64_t share = data.empty() ? payload.size() : uint64_t(payload.size()) * levelEnds[i] / data.size();
    // With 1000 bytes of data compressed to 400, a level ending at 250 gets 400 * 250 / 1000 = 100
    // as its compressed end. The last level gets the exact payload size, free of rounding.
    PutBE(out, i + 1 == levelEnds.size() ? uint32_t(payload.size()) : uint32_t(share));
    PutBE(out, levelEnds[i]);
  }
  const size_t completeAt = out.size();
  PutBE(out, 0);
  PutBE(out, 0);
  out.insert(out.end(), padBytes, 0);
  // The padding is already in, so it counts as header, and the payload begins exactly at this
  // size. The next line adds the payload's size itself and therefore has to run before the payload
  // is appended.
  SetBE(out, headerSizeAt, uint32_t(out.size()));
  SetBE(out, completeAt, uint32_t(out.size() + payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

FuzzBytes FuzzRawBundleFile(const std::vector<FuzzMember>& members, const std::string& version)
{
  FuzzBytes directory;
  PutBE(directory, uint32_t(members.size()));
  size_t directorySize = 4;
  for (const FuzzMember& m : members)
    directorySize += m.name.size() + 1 + 8;
  uint32_t offset = uint32_t((directorySize + 3) & ~size_t(3));
  std::vector<uint32_t> starts;
  for (const FuzzMember& m : members)
  {
    starts.push_back(offset);
    offset = uint32_t((offset + m.bytes.size() + 3) & ~size_t(3));
  }
  for (size_t i = 0; i < members.size(); ++i)
  {
    PutText(directory, members[i].name);
    PutBE(directory, starts[i]);
    PutBE(directory, uint32_t(members[i].bytes.size()));
  }
  FuzzBytes data = directory;
  for (size_t i = 0; i < members.size(); ++i)
  {
    data.resize(starts[i], 0);
    data.insert(data.end(), members[i].bytes.begin(), members[i].bytes.end());
  }
  FuzzBytes header;
  PutText(header, "ZentuRaw");
  PutBE(header, 3);
  PutText(header, version);
  PutText(header, "fuzz");
  PutBE(header, 0);
  const size_t headerSizeAt = header.size();
  PutBE(header, 0);
  PutBE(header, 1);
  PutBE(header, 1);
  // The single level ends at the full data size in both its compressed and uncompressed fields, as
  // nothing is compressed here.
  PutBE(header, uint32_t(data.size()));
  PutBE(header, uint32_t(data.size()));
  PutBE(header, 0);
  PutBE(header, uint32_t(directorySize));
  // Member starts are multiples of 4 within the data; padding the header to a multiple of 4 keeps
  // them aligned in the whole file too.
  while (header.size() % 4 != 0)
    header.push_back(0);
  SetBE(header, headerSizeAt, uint32_t(header.size()));
  header.insert(header.end(), data.begin(), data.end());
  return header;
}

const std::string& FuzzScratchFolder()
{
  // Kept to process exit: the exit handler below still needs it.
  static const std::string* folder = [] {
    std::error_code ignored;
    std::string base = std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    // The process ID keeps fuzzers running side by side out of each other's folders. A folder left
    // by an earlier process with the same ID is emptied below.
    std::string* path = new std::string(base + "/engine-fuzz-" + std::to_string(getpid()));
    std::filesystem::remove_all(*path, ignored);
    std::filesystem::create_directories(*path, ignored);
    // Gone with the process, however it ends normally.
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(FuzzScratchFolder(), error);
    });
    return path;
  }();
  return *folder;
}

void FuzzEnsurePersistentManager()
{
  static PersistentManager* manager = new PersistentManager(2);
  (void)manager;
}

void FuzzRunUntilDone(AsyncOperation& op)
{
  // The five seconds bound the frame loop alone. The wait for all operations follows in any case,
  // and one more frame gives an operation still not done a last chance to finish.
  const double deadline = GetSecondsSinceTimerStart() + 5.0;
  while (!op.IsDone() && GetSecondsSinceTimerStart() < deadline)
    GetPreloadManager()->FrameUpdate();
  GetPreloadManager()->WaitForAllOperations();
  if (!op.IsDone())
    GetPreloadManager()->FrameUpdate();
}

// Takes from choice, in order, a class, a name length, up to 11 name bytes and the name to queue;
// changing that order changes what stored inputs do. The bundle must not be used after this
// returns.
void FuzzUseBundle(AssetBundle* bundle, FuzzInput& choice, bool unloadObjects)
{
  if (bundle == nullptr)
    return;
  static const int kClasses[] = {0, TextAsset::kClassID, AssetBundle::kClassID, 1, 4, 18, 130};
  const ClassIDFilter filter(kClasses[choice.Byte() % (sizeof(kClasses) / sizeof(kClasses[0]))]);
  std::vector<EngineString> names;
  // The names are copied first so that the loads below do not run while the container is being
  // walked. A key held twice is asked for twice.
  for (const auto& entry : bundle->m_Container)
    names.push_back(entry.first);
  FuzzBytes asked = choice.Take(choice.Byte() % 12);
  names.push_back(EngineString(reinterpret_cast<const char*>(asked.data()), asked.size()));
  // Differs from "text1" in case alone. Being added unconditionally, it also keeps names from
  // being empty, which the modulo for the queued load relies on.
  names.push_back(EngineString("TEXT1"));
  for (const EngineString& name : names)
  {
    LoadAssetFromBundle(*bundle, name, filter);
    LoadAssetPreloads(*bundle, name);
  }
  LoadedAssetList all;
  LoadAllAssetsFromBundle(*bundle, filter, all);
  GetAssetBundleMainAsset(*bundle);
  if (AsyncOperation* op = QueueAssetBundleLoadOperation(*bundle, names[choice.Byte() % names.size()]))
  {
    FuzzRunUntilDone(*op);
    // The reference is held until the operation has been run, and dropped before the bundle is
    // unloaded.
    op->RemoveReference();
  }
  UnloadAssetBundle(bundle, unloadObjects);
}

FuzzObjectSweep::FuzzObjectSweep() : m_Before(LiveObjects())
{
  // The destructor's binary search needs this order.
  std::sort(m_Before.begin(), m_Before.end());
}

FuzzObjectSweep::~FuzzObjectSweep()
{
  // Walks a copied list of IDs, since deleting changes the live set. Each ID is looked up again
  // because an earlier deletion may have taken that object with it.
  for (int id : LiveObjects())
    if (!std::binary_search(m_Before.begin(), m_Before.end(), id))
      if (Object* object = FindObjectByInstanceID(id))
        DeleteObjectInternal(object);
}

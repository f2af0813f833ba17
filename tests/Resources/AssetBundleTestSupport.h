#pragma once
// Asset bundles made by the tests: member files written with the serialized-file
// writer, packed behind a directory as an uncompressed bundle file ("ZentuRaw",
// the directory size in the header's last word) or as a web stream ("ZentuWeb",
// LZMA-compressed, or "ZentuRaw").

#include <functional>
#include <map>
#include <string>
#include <vector>
#include "../Serialize/SerializedFileTestSupport.h"
#include "../WebStream/WebStreamTestSupport.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Resources/AssetBundleLoading.h"
#include "Runtime/Resources/AssetBundleUtility.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Loading/PreloadManager.h"
#include "../Support/LogCapture.h"

class BundleTestAsset : public NamedObject
{
  DECLARE_ENGINE_CLASS(BundleTestAsset, NamedObject, 1160)
  DECLARE_OBJECT_SERIALIZE()
public:
  BundleTestAsset(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}
  SInt32 m_Value = 0;
  PPtr<Object> m_Ref;
};

// The first layout of AssetBundle: names straight to assets, no preload table.
class OldLayoutAssetBundle : public NamedObject
{
  DECLARE_ENGINE_CLASS(OldLayoutAssetBundle, NamedObject, 1161)
  DECLARE_OBJECT_SERIALIZE()
public:
  OldLayoutAssetBundle(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}
  std::map<EngineString, PPtr<Object> > m_Container;
  PPtr<Object> m_MainAsset;
};

namespace bundletest
{
using webstreamtest::StreamBytes;
using webstreamtest::Member;

struct RawHeaderOptions
{
  std::string signature = "ZentuRaw";
  std::string text1 = "3.x";
  std::string text2 = "test";
  // When set, replace what the header states.
  long long headerSize = -1;
  long long levelCount = -1;
  long long directorySize = -1;
};

// An uncompressed bundle file: header (padded to a multiple of 4), then
// directory and members.
inline StreamBytes MakeRawBundleFile(const std::vector<Member>& members, const RawHeaderOptions& o = RawHeaderOptions())
{
  using webstreamtest::PutBE;
  using webstreamtest::PutText;
  std::vector<std::uint32_t> ends;
  StreamBytes data = webstreamtest::MakeData(members, &ends);
  std::uint32_t directorySize = 4;
  for (const Member& m : members)
    directorySize += std::uint32_t(m.name.size() + 1 + 8);
  StreamBytes header;
  PutText(header, o.signature);
  PutBE(header, 3);
  PutText(header, o.text1);
  PutText(header, o.text2);
  PutBE(header, 0);
  size_t headerSizeAt = header.size();
  PutBE(header, 0);
  PutBE(header, 1);
  PutBE(header, o.levelCount >= 0 ? std::uint32_t(o.levelCount) : 1);
  PutBE(header, std::uint32_t(data.size()));
  PutBE(header, std::uint32_t(data.size()));
  size_t completeAt = header.size();
  PutBE(header, 0);
  PutBE(header, o.directorySize >= 0 ? std::uint32_t(o.directorySize) : directorySize);
  // Members start at multiples of 4 within the file, as serialized files expect.
  while (header.size() % 4 != 0)
    header.push_back(0);
  std::uint32_t size = o.headerSize >= 0 ? std::uint32_t(o.headerSize) : std::uint32_t(header.size());
  for (int i = 0; i < 4; ++i)
    header[headerSizeAt + size_t(i)] = std::uint8_t(size >> (24 - 8 * i));
  std::uint32_t complete = std::uint32_t(header.size() + data.size());
  for (int i = 0; i < 4; ++i)
    header[completeAt + size_t(i)] = std::uint8_t(complete >> (24 - 8 * i));
  header.insert(header.end(), data.begin(), data.end());
  return header;
}

// A web stream of the members with one level.
inline StreamBytes MakeWebBundle(const std::vector<Member>& members, bool compressed)
{
  std::vector<std::uint32_t> ends;
  StreamBytes data = webstreamtest::MakeData(members, &ends);
  StreamBytes payload = compressed ? webstreamtest::CompressLzma(data) : data;
  webstreamtest::HeaderOptions options;
  options.signature = compressed ? "ZentuWeb" : "ZentuRaw";
  StreamBytes file = webstreamtest::MakeHeader(options, {{std::uint32_t(payload.size()), std::uint32_t(data.size())}}, std::uint32_t(payload.size()));
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}
}

// A test folder and persistent manager, with bundle files made from assets.
class AssetBundleTest : public SerializedFileTest
{
protected:
  void TearDown() override
  {
    DestroyPreloadManager();
    DeleteLiveObjectsOf(AssetBundle::kClassID);
    DeleteLiveObjectsOf(BundleTestAsset::kClassID);
    DeleteLiveObjectsOf(StoredTestAsset::kClassID);
    SerializedFileTest::TearDown();
  }
  // By exact class: the test classes lie above the registry's derivation matrix.
  static void DeleteLiveObjectsOf(int classID)
  {
    std::vector<int> ids;
    if (InstanceIDMap* map = GetInstanceIDMap())
      map->ForEach([&](int id, Object* object) {
        if (object != nullptr && object->GetClassID() == classID)
          ids.push_back(id);
      });
    for (int id : ids)
      if (Object* object = FindObjectByInstanceID(id))
        DeleteObjectInternal(object);
  }

  BundleTestAsset* MakeAsset(const char* name, int value)
  {
    BundleTestAsset* asset = Keep(MakeStored<BundleTestAsset>(BundleTestAsset::kClassID));
    asset->SetName(name);
    asset->m_Value = value;
    return asset;
  }

  // A member file: the AssetBundle at local 1, the assets at locals 2, 3, ...
  // fill sets up the bundle with the assets (references within the file).
  bundletest::StreamBytes BuildBundleMember(int assetCount, const std::function<void(AssetBundle&, std::vector<BundleTestAsset*>&)>& fill)
  {
    SerializedFileWriter writer(9);
    AssetBundle* bundle = Keep(MakeStored<AssetBundle>(AssetBundle::kClassID));
    bundle->SetName("bundle");
    std::vector<BundleTestAsset*> assets;
    for (int i = 0; i < assetCount; ++i)
    {
      std::string name = "Asset" + std::to_string(i);
      assets.push_back(MakeAsset(name.c_str(), 100 + i));
      writer.MapInstanceID(assets.back()->GetInstanceID(), 0, 2 + i);
    }
    fill(*bundle, assets);
    writer.AddObject(1, *bundle);
    for (int i = 0; i < assetCount; ++i)
      writer.AddObject(2 + i, *assets[size_t(i)]);
    bundletest::StreamBytes bytes = writer.Build();
    DeleteMade();
    return bytes;
  }
  // One asset whose stored class hash (0xBBBB) differs from the one IncompatibleBuildSettings
  // puts in the build settings (0xAAAA): the bundle is refused as incompatible.
  bundletest::StreamBytes IncompatibleMember()
  {
    return BuildBundleMember(1, [](AssetBundle& b, std::vector<BundleTestAsset*>& a) {
      b.m_Container.insert({EngineString("only"), AssetInfo{0, 0, PPtr<Object>(a[0])}});
      b.m_ClassCompatibility = {AssetBundleClassInfo{BundleTestAsset::kClassID, 0xBBBB}};
    });
  }
  // The usual contents: "crate" (asset 0, preloading assets 0 and 1), "Barrel"
  // stored with a capital, "twice" twice (assets 2 then 3), main asset 1.
  bundletest::StreamBytes StandardMember()
  {
    return BuildBundleMember(4, [](AssetBundle& b, std::vector<BundleTestAsset*>& a) {
      b.m_PreloadTable = {PPtr<Object>(a[0]), PPtr<Object>(a[1]), PPtr<Object>(a[2]), PPtr<Object>(a[3])};
      a[0]->m_Ref = PPtr<Object>(a[1]);
      b.m_Container.insert({EngineString("crate"), AssetInfo{0, 2, PPtr<Object>(a[0])}});
      b.m_Container.insert({EngineString("Barrel"), AssetInfo{1, 1, PPtr<Object>(a[1])}});
      b.m_Container.insert({EngineString("twice"), AssetInfo{2, 1, PPtr<Object>(a[2])}});
      b.m_Container.insert({EngineString("twice"), AssetInfo{3, 1, PPtr<Object>(a[3])}});
      b.m_MainAsset = AssetInfo{1, 1, PPtr<Object>(a[1])};
    });
  }
  void DeleteMade()
  {
    for (int id : made.ids)
      if (Object* object = FindObjectByInstanceID(id))
        DeleteObjectInternal(object);
    made.ids.clear();
  }
  std::string WriteBytes(const std::string& name, const bundletest::StreamBytes& bytes)
  {
    std::string path = Path(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr)
    {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return path;
  }
  std::string WriteStandardBundle(const std::string& name, const std::string& firstMember = "CustomAssetBundle-1")
  {
    return WriteBytes(name, bundletest::MakeRawBundleFile({{firstMember, StandardMember()}}));
  }
  AssetBundle* Open(const std::string& path) { return LoadAssetBundleFromFile(EngineString(path.c_str(), path.size())); }

  // Test classes lie above the class registry's derivation matrix: matched exactly.
  class ExactClassFilter : public AssetTypeFilter
  {
  public:
    explicit ExactClassFilter(int classID) : m_ClassID(classID) {}
    bool Matches(Object& object) const override { return object.GetClassID() == m_ClassID; }

  private:
    int m_ClassID;
  };

  static BundleTestAsset* Asset(Object* object)
  {
    return object != nullptr && object->GetClassID() == BundleTestAsset::kClassID ? static_cast<BundleTestAsset*>(object) : nullptr;
  }
};

// Build settings that know the test asset class by hash 0xAAAA, in the manager slot for the
// guard's life; the previous settings come back afterwards.
struct IncompatibleBuildSettings
{
  IncompatibleBuildSettings()
  {
    settings = static_cast<BuildSettings*>(CreateObjectOfClass(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    BuildSettings::ClassHash hash;
    hash.classID = BundleTestAsset::kClassID;
    hash.hash = 0xAAAA;
    settings->GetClassHashes().push_back(hash);
    previous = GetManagerBySlot(kBuildSettingsManager);
    SetManagerInSlot(kBuildSettingsManager, settings);
  }
  ~IncompatibleBuildSettings()
  {
    SetManagerInSlot(kBuildSettingsManager, previous);
    DeleteObjectInternal(settings);
  }
  BuildSettings* settings = nullptr;
  Object* previous = nullptr;
};

// An uncompressed asset bundle file opened as the player opens one: header,
// directory, every packed file mounted; then every asset and the main asset
// loaded, and the bundle unloaded with its objects. The directory reader also
// runs on the raw input.
#include <filesystem>
#include <string>
#include <unistd.h>
#include "FuzzSupport.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Resources/AssetBundleLoading.h"
#include "Runtime/Resources/AssetBundleUtility.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

namespace
{
PersistentManager& Manager()
{
  // Created on first use and kept until the process exits, so all inputs share one manager.
  static PersistentManager* manager = new PersistentManager(2);
  return *manager;
}

const std::string& FilePath()
{
  // The process ID keeps fuzzers running in parallel from overwriting each other's file. Within
  // one process the same path is reused for each input.
  static const std::string path = std::filesystem::temp_directory_path().string() + "/engine-fuzz-bundle-" + std::to_string(getpid()) + ".bundle";
  return path;
}

void PutBE(FuzzBytes& out, std::uint32_t v)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(std::uint8_t(v >> shift));
}

// Header (padded to 4), directory, members at multiples of 4.
FuzzBytes MakeBundleFile(const std::vector<std::pair<std::string, FuzzBytes> >& members, const std::string& text)
{
  FuzzBytes directory;
  PutBE(directory, std::uint32_t(members.size()));
  // Sizes are added up first because each entry stores its member's offset, which depends on the
  // length of the whole directory. An entry takes its name, a zero byte and two 32-bit numbers.
  size_t directorySize = 4;
  for (const auto& m : members)
    directorySize += m.first.size() + 1 + 8;
  // Rounds up to a multiple of 4. One member with a 22-character name gives 4 + 22 + 1 + 8 = 35,
  // so its data starts at 36.
  std::uint32_t offset = std::uint32_t((directorySize + 3) & ~size_t(3));
  std::vector<std::uint32_t> starts;
  for (const auto& m : members)
  {
    starts.push_back(offset);
    offset = std::uint32_t((offset + m.second.size() + 3) & ~size_t(3));
  }
  for (size_t i = 0; i < members.size(); ++i)
  {
    directory.insert(directory.end(), members[i].first.begin(), members[i].first.end());
    directory.push_back(0);
    PutBE(directory, starts[i]);
    PutBE(directory, std::uint32_t(members[i].second.size()));
  }
  FuzzBytes data = directory;
  for (size_t i = 0; i < members.size(); ++i)
  {
    // Fills the gap before the member with zeros. The starts were computed from the same sizes, so
    // this never cuts off data.
    data.resize(starts[i], 0);
    data.insert(data.end(), members[i].second.begin(), members[i].second.end());
  }
  FuzzBytes header;
  const char signature[] = "ZentuRaw";
  header.insert(header.end(), signature, signature + sizeof(signature));
  PutBE(header, 3);
  header.insert(header.end(), text.begin(), text.end());
  header.push_back(0);
  header.push_back(0);
  PutBE(header, 0);
  // Remembers where the header size belongs; it is filled in once the padding is known.
  size_t headerSizeAt = header.size();
  PutBE(header, 0);
  PutBE(header, 1);
  PutBE(header, 1);
  PutBE(header, std::uint32_t(data.size()));
  PutBE(header, std::uint32_t(data.size()));
  PutBE(header, 0);
  // The directory size goes in without its padding, 35 in the example above.
  PutBE(header, std::uint32_t(directorySize));
  // Padding must come before the patch below, so that the stored header size includes it.
  while (header.size() % 4 != 0)
    header.push_back(0);
  for (int i = 0; i < 4; ++i)
    header[headerSizeAt + size_t(i)] = std::uint8_t(header.size() >> (24 - 8 * i));
  header.insert(header.end(), data.begin(), data.end());
  return header;
}

void WriteSeeds(FuzzSeeds& seeds)
{
  AssetBundle* bundle = static_cast<AssetBundle*>(CreateObjectOfClass(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  TextAsset* text = static_cast<TextAsset*>(CreateObjectOfClass(TextAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  text->AssignScriptText(EngineString("fuzz"));
  SerializedFileWriter writer(9);
  // Ties the text asset to object 2, the number it is added under below, so that the bundle's
  // references lead to it inside the file.
  writer.MapInstanceID(text->GetInstanceID(), 0, 2);
  bundle->m_PreloadTable.push_back(PPtr<Object>(text));
  bundle->m_Container.insert({EngineString("text"), AssetInfo{0, 1, PPtr<Object>(text)}});
  bundle->m_MainAsset = AssetInfo{0, 1, PPtr<Object>(text)};
  writer.AddObject(1, *bundle);
  writer.AddObject(2, *text);
  // Build runs before the objects are deleted, since the writer was given references to them.
  FuzzBytes member = writer.Build();
  DeleteObject(bundle);
  DeleteObject(text);
  // The three seeds vary the layout: one member, two members under different names with a
  // 100-character text in the header, and another name prefix with an empty text.
  seeds.Add(MakeBundleFile({{"CustomAssetBundle-fuzz", member}}, "3.x"));
  seeds.Add(MakeBundleFile({{"CustomAssetBundle-fuzz", member}, {"CustomAssetBundle-fuzz.2", member}}, std::string(100, 'v')));
  seeds.Add(MakeBundleFile({{"BuildPlayer-fuzz", member}}, ""));
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  AssetBundleFileList entries;
  // Run directly on the input, so the directory reader is exercised even when the bytes have no
  // valid bundle header.
  ReadAssetBundleDirectory(data, size, 0, UInt64(size), entries);

  (void)Manager();
  const std::string& path = FilePath();
  // Mode "wb" empties the file, so nothing remains from a longer earlier input.
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr)
    return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  // A null result means that the input was refused, and only the file is left to clean up.
  if (AssetBundle* bundle = LoadAssetBundleFromFile(EngineString(path.c_str())))
  {
    LoadedAssetList assets;
    LoadAllAssetsFromBundle(*bundle, ClassIDFilter(0), assets);
    GetAssetBundleMainAsset(*bundle);
    // The loaded objects go with the bundle, so the entries in assets must not be used after this
    // call.
    UnloadAssetBundle(bundle, true);
  }
  // Removed after the bundle is unloaded, and also when loading failed.
  std::remove(path.c_str());
  return 0;
}

#include "SampleGame/Builder/SampleBundleFile.h"
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/SerializedFileWriter.h"

namespace
{
  typedef std::vector<std::uint8_t> Bytes;

  void PutBE(Bytes& out, std::uint32_t value)
  {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(std::uint8_t(value >> shift));
  }
  void PutText(Bytes& out, const std::string& text)
  {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
  }
  void SetBE(Bytes& out, size_t at, std::uint32_t value)
  {
    for (int i = 0; i < 4; ++i)
      out[at + size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
  }

  // The data part: the directory (count, then name, offset and size of each
  // member), then the member at a multiple of 4.
  Bytes PackMember(const std::string& name, const Bytes& member, std::uint32_t& directorySize)
  {
    Bytes data;
    PutBE(data, 1);
    PutText(data, name);
    size_t offsetAt = data.size();
    PutBE(data, 0);
    PutBE(data, std::uint32_t(member.size()));
    directorySize = std::uint32_t(data.size());
    data.resize((data.size() + 3) & ~size_t(3), 0);
    SetBE(data, offsetAt, std::uint32_t(data.size()));
    data.insert(data.end(), member.begin(), member.end());
    return data;
  }

  // A stored web stream of one level: signature, version 3, the two version
  // texts, the header size, the level table (at byte 43, where a bundle file's
  // reader takes it), the complete file size and the directory's size.
  Bytes WrapAsWebStream(const Bytes& data, std::uint32_t directorySize)
  {
    Bytes file;
    PutText(file, "ZentuRaw");
    PutBE(file, 3);
    PutText(file, "3.x.x");
    PutText(file, "3.5.1f2");
    PutBE(file, 0);
    size_t headerSizeAt = file.size();
    PutBE(file, 0);
    PutBE(file, 1);   // levels before the stream counts as ready
    PutBE(file, 1);   // levels
    PutBE(file, std::uint32_t(data.size()));
    PutBE(file, std::uint32_t(data.size()));
    size_t completeAt = file.size();
    PutBE(file, 0);
    PutBE(file, directorySize);
    // The member must start at a multiple of 4 within the file, as serialized files expect.
    while (file.size() % 4 != 0)
      file.push_back(0);
    std::uint32_t headerSize = std::uint32_t(file.size());
    SetBE(file, headerSizeAt, headerSize);
    SetBE(file, completeAt, headerSize + std::uint32_t(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
  }
}

bool WriteSampleBundleFile(const std::string& path, std::string& error)
{
  TextAsset* text = static_cast<TextAsset*>(CreateObjectOfClass(TextAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  AssetBundle* bundle = static_cast<AssetBundle*>(CreateObjectOfClass(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  if (text == nullptr || bundle == nullptr)
  {
    error = "cannot make the sample bundle's objects";
    return false;
  }
  text->SetName("Postcard");
  text->AssignScriptText(EngineString("Greetings from a bundle kept in the download cache"));
  bundle->SetName("SampleBundle");
  bundle->m_PreloadTable.push_back(PPtr<Object>(text));
  bundle->m_Container.insert({EngineString("postcard"), AssetInfo{0, 1, PPtr<Object>(text)}});
  bundle->m_MainAsset = AssetInfo{0, 1, PPtr<Object>(text)};

  SerializedFileWriter writer;
  writer.MapInstanceID(text->GetInstanceID(), 0, 2);
  writer.AddObject(1, *bundle);
  writer.AddObject(2, *text);
  Bytes member = writer.Build();
  DeleteObject(bundle);
  DeleteObject(text);

  std::uint32_t directorySize = 0;
  Bytes data = PackMember("CustomAssetBundle-SampleBundle", member, directorySize);
  Bytes file = WrapAsWebStream(data, directorySize);
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  if (!out)
  {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// The preferences file of a game read and written through the store behind
// PlayerPrefs: [flags][key length][key][file]. The file bytes become the game's
// product file; then its values are read, written back unchanged (they must read
// the same again), looked up through the store under the key and the names found,
// and the key is set, read back and deleted.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include "FuzzBundles.h"
#include "Platform/WinAPI/ConsoleStreams.h"
#include "Platform/WinAPI/PlatformPreferenceStore.h"
#include "PlatformDependent/WinPlayer/PlayerPrefsFileStore.h"

namespace
{
const char kCompany[] = "Fuzz Company";
const char kProduct[] = "Fuzz Game";

bool Identity(EngineString& company, EngineString& product)
{
  company = kCompany;
  product = kProduct;
  return true;
}

void PutU32(FuzzBytes& out, uint32_t value)
{
  AppendWord(out, value);
}

void WriteSeeds(FuzzSeeds& seeds)
{
  // Files as the store writes them, made by the store itself.
  std::string folder = FuzzScratchFolder() + "/seed-config";
  SetEnvironmentValue("XDG_CONFIG_HOME", folder.c_str());
  PlayerPrefsFileStore store(&Identity);
  std::string path;
  PlatformPreferenceFilePath(kCompany, kProduct, path);
  const char* keys[] = {"score", "name", "volume"};
  for (int stage = 0; stage < 3; ++stage)
  {
    if (stage == 0)
      store.TrySetInt("score", 42);
    if (stage == 1)
      store.TrySetString("name", "Zo\xC3\xAB");
    if (stage == 2)
      store.TrySetFloat("volume", 0.5f);
    FILE* in = std::fopen(path.c_str(), "rb");
    FuzzBytes file;
    if (in != nullptr)
    {
      int c;
      while ((c = std::fgetc(in)) != EOF)
        file.push_back(uint8_t(c));
      std::fclose(in);
    }
    FuzzBytes seed = {uint8_t(stage), uint8_t(std::strlen(keys[stage]))};
    seed.insert(seed.end(), keys[stage], keys[stage] + std::strlen(keys[stage]));
    seed.insert(seed.end(), file.begin(), file.end());
    seeds.Add(seed);
  }
  // A value under its plain name, and a count larger than the file.
  FuzzBytes plain = {0, 5, 'p', 'l', 'a', 'i', 'n', 'Z', 'P', 'R', 'F'};
  PutU32(plain, 1);
  PutU32(plain, 1);
  PutU32(plain, 5);
  plain.insert(plain.end(), {'p', 'l', 'a', 'i', 'n'});
  PutU32(plain, kPreferenceDword);
  PutU32(plain, 4);
  PutU32(plain, 7);
  seeds.Add(plain);
  FuzzBytes hostile = {1, 1, 'k', 'Z', 'P', 'R', 'F'};
  PutU32(hostile, 1);
  PutU32(hostile, 0xFFFFFFFF);
  PutU32(hostile, 0xFFFFFFF0);
  seeds.Add(hostile);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

const std::string& ProductFile()
{
  static const std::string path = [] {
    SetEnvironmentValue("XDG_CONFIG_HOME", (FuzzScratchFolder() + "/config").c_str());
    std::string file;
    PlatformPreferenceFilePath(kCompany, kProduct, file);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    return file;
  }();
  return path;
}

// The name the store keeps a value of key under, or the plain key.
EngineString KeyOf(const std::string& name)
{
  size_t mark = name.rfind("_h");
  return EngineString(name.c_str(), mark == std::string::npos ? name.size() : mark);
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string& path = ProductFile();
  FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  FuzzBytes keyBytes = input.Take(input.Byte() % 64);
  const EngineString key(reinterpret_cast<const char*>(keyBytes.data()), keyBytes.size());
  FuzzBytes file = input.Rest();
  std::remove((path + ".damaged").c_str());
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr)
    return 0;
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);

  PreferenceValues values;
  if (PlatformReadPreferences(kCompany, kProduct, values))
  {
    // Written back unchanged, the values read the same.
    if (!PlatformUpdatePreferences(kCompany, kProduct, [](PreferenceValues&) {}))
      __builtin_trap();
    PreferenceValues again;
    if (!PlatformReadPreferences(kCompany, kProduct, again) || again.size() != values.size())
      __builtin_trap();
    for (const auto& entry : values)
    {
      auto found = again.find(entry.first);
      if (found == again.end() || found->second.type != entry.second.type || found->second.data != entry.second.data)
        __builtin_trap();
    }
  }

  PlayerPrefsFileStore store(&Identity);
  int number = 0;
  float real = 0;
  EngineString text;
  int looked = 0;
  for (const auto& entry : values)
  {
    if (++looked > 8)
      break;
    EngineString name = KeyOf(entry.first);
    store.GetInt(name, number);
    store.GetFloat(name, real);
    store.GetString(name, text);
    store.HasKey(name);
  }
  store.GetInt(key, number);
  store.GetString(key, text);
  if ((flags & 1) != 0 && store.TrySetInt(key, 1234))
  {
    if (!store.GetInt(key, number) || number != 1234)
      __builtin_trap();
  }
  if ((flags & 2) != 0 && store.TrySetString(key, key))
  {
    // A string is kept up to its first zero byte.
    EngineString expected(key.c_str(), std::strlen(key.c_str()));
    if (!store.GetString(key, text) || text != expected)
      __builtin_trap();
  }
  if ((flags & 4) != 0)
  {
    store.DeleteKey(key);
    if (store.HasKey(key))
      __builtin_trap();
  }
  if ((flags & 8) != 0)
    store.DeleteAll();
  return 0;
}

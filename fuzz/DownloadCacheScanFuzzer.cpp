// The download cache's own folder work over a tree made per input in a fresh
// temporary folder: the start-up purge of expired application caches, the clean-up
// of "Temp", the scan that measures every cached download, making space, hits,
// the index, and cleaning. The tree holds folders, files ("__info" texts of any
// content among them) and symbolic links that point out of the cache, at a
// folder and a file beside it. Nothing outside the cache's folder may ever be
// deleted or changed. Input: [clock: 4][maximum bytes: 4][flags], then steps of
// [kind][where][name][length][bytes].
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include "FuzzBundles.h"
#include "Runtime/Download/CachingManager.h"
#include "Runtime/Download/DownloadCacheFiles.h"

namespace
{
namespace fs = std::filesystem;
const char kUrl[] = "http://fuzz.invalid/files/bundle.zentubundle";
const char kKept[] = "kept outside the cache";
std::int64_t g_Now = 1700000000;

std::int64_t FuzzClock()
{
  return g_Now;
}

enum StepKind
{
  kFolder,
  kFile,
  kLinkToOutsideFolder,
  kLinkToOutsideFile,
  kLinkUp,
  kBundleInfo,
  kCacheInfo,
  kStepKinds
};

void AddStep(FuzzBytes& seed, uint8_t kind, uint8_t where, uint8_t name, const std::string& bytes = std::string())
{
  seed.insert(seed.end(), {kind, where, name, uint8_t(bytes.size())});
  seed.insert(seed.end(), bytes.begin(), bytes.end());
}

void WriteSeeds(FuzzSeeds& seeds)
{
  FuzzBytes seed;
  AppendWord(seed, 0);
  AppendWord(seed, 1000);
  seed.push_back(0);
  // A cached download, a link to the outside folder in its place and inside it,
  // an expired application cache, a writer's temp folder, a stray link in Temp.
  AddStep(seed, kFolder, 1, 0);
  AddStep(seed, kBundleInfo, 3, 0, "\x10\x20\x30\x40");
  AddStep(seed, kFile, 3, 5, std::string(200, 'm'));
  AddStep(seed, kLinkToOutsideFile, 3, 6);
  AddStep(seed, kLinkToOutsideFolder, 1, 7);
  AddStep(seed, kLinkToOutsideFolder, 0, 8);
  AddStep(seed, kFolder, 0, 9);
  AddStep(seed, kCacheInfo, 3, 0, "\x01\x00\x00\x00");
  AddStep(seed, kFolder, 2, 10);
  AddStep(seed, kFile, 3, 4, "");
  AddStep(seed, kLinkUp, 2, 11);
  AddStep(seed, kLinkToOutsideFile, 1, 3);
  seeds.Add(seed);
  FuzzBytes clean = seed;
  clean[8] = 0xFF;   // every clean-up step
  seeds.Add(clean);
  FuzzBytes text;
  AppendWord(text, 5000);
  AppendWord(text, 0);
  text.push_back(3);
  AddStep(text, kFolder, 1, 0);
  AddStep(text, kFile, 3, 1, "-1\n1700000000\n2\nCustomAssetBundle-a\n../../escape\nhttp://fuzz.invalid/files/bundle.zentubundle\n1\n");
  AddStep(text, kFile, 1, 1, "1700000000\n1\n0\n");
  seeds.Add(text);
}

struct Tree
{
  std::string top, outside, base, root, app;

  explicit Tree(int serial)
  {
    top = FuzzScratchFolder() + "/scan-" + std::to_string(serial);
    outside = top + "/outside";
    base = top + "/base";
    root = base + "/Zentu/Pellux/Cache";
    fs::create_directories(outside + "/folder/inner");
    fs::create_directories(root + "/Temp");
    std::ofstream(outside + "/file.txt") << kKept;
    std::ofstream(outside + "/folder/inner/file.txt") << kKept;
  }
  ~Tree()
  {
    std::error_code ignored;
    // remove_all removes links, never what they point at.
    fs::remove_all(top, ignored);
  }
  bool OutsideIntact() const
  {
    for (const char* name : {"/file.txt", "/folder/inner/file.txt"})
    {
      std::ifstream in(outside + name);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text != kKept)
        return false;
    }
    return true;
  }
};

// Whether path, or a folder on the way to it below base, is a link: the tree is
// made by plain file calls that would follow it out of the cache.
bool ThroughLink(const std::string& base, const std::string& path)
{
  std::error_code ignored;
  for (fs::path at = path; at.string().size() > base.size(); at = at.parent_path())
    if (fs::is_symlink(at, ignored))
      return true;
  return false;
}

std::string NameFor(uint8_t byte, const std::string& app)
{
  switch (byte % 12)
  {
  case 0: return CacheFolderNameForURL(EngineString(kUrl), 1).c_str();
  case 1: return "__info";
  case 2: return "__lock";
  case 3: return "Temp";
  case 4: return app;
  case 5: return "CustomAssetBundle-a";
  default: return "n" + std::to_string(byte);
  }
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static int serial = 0;
  FuzzInput input(data, size);
  g_Now = 1700000000 + std::int64_t(input.Word() % 40000000u) - 20000000;
  const std::int64_t maximum = std::int64_t(input.Word() % 100000u);
  const uint8_t flags = input.Byte();
  Tree tree(serial++);
  SetCacheClock(&FuzzClock);
  const EngineString savedBase = SetCacheBaseFolder(EngineString(tree.base.c_str()));
  const std::string app = GetCurrentCacheApplicationName().c_str();
  tree.app = tree.root + "/" + app;
  fs::create_directories(tree.app);

  std::string last = tree.app;
  std::error_code ignored;
  for (int step = 0; step < 48 && input.Remaining() >= 4; ++step)
  {
    const uint8_t kind = input.Byte() % kStepKinds;
    const uint8_t where = input.Byte() % 4;
    const std::string name = NameFor(input.Byte(), app);
    FuzzBytes bytes = input.Take(input.Byte());
    const std::string folder = where == 0 ? tree.root : where == 1 ? tree.app : where == 2 ? tree.root + "/Temp" : last;
    const std::string path = folder + "/" + name;
    if (ThroughLink(tree.base, path))
      continue;
    // A folder where an "__info" file belongs makes every write of it wait out the
    // file layer's open retries (about a second): legal, but it would starve the run.
    if (kind == kFolder && name == "__info")
      continue;
    switch (kind)
    {
    case kFolder:
      fs::create_directories(path, ignored);
      last = path;
      break;
    case kFile:
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      break;
    case kLinkToOutsideFolder:
      fs::create_directory_symlink(tree.outside + "/folder", path, ignored);
      break;
    case kLinkToOutsideFile:
      fs::create_symlink(tree.outside + "/file.txt", path, ignored);
      break;
    case kLinkUp:
      fs::create_directory_symlink(bytes.empty() ? tree.outside : "..", path, ignored);
      break;
    case kBundleInfo:
    {
      CachedBundleInfo info;
      FuzzInput fields(bytes.data(), bytes.size());
      info.lastUse = g_Now - std::int64_t(fields.Word() % 30000000u);
      info.names.push_back(EngineString("CustomAssetBundle-a"));
      info.url = kUrl;
      info.version = 1;
      WriteBundleInfo(EngineString(folder.c_str()), info);
      break;
    }
    case kCacheInfo:
    {
      FuzzInput fields(bytes.data(), bytes.size());
      WriteCacheInfo(EngineString(folder.c_str()), g_Now + std::int64_t(fields.Word() % 40000000u) - 20000000, g_Now - 5);
      break;
    }
    }
  }

  ShutdownCachingManager();
  {
    CachingManager& caching = GetCachingManager();
    caching.GetCache().WaitUntilReady();
    caching.SetMaximumAvailableDiskSpace(maximum);
    caching.GetCache().MakeSpace(maximum / 2 + 1);
    caching.IsVersionCached(EngineString(kUrl), 1);
    caching.MarkAsUsed(EngineString(kUrl), 1);
    CacheIndex index;
    GetCacheIndex(index);
    if ((flags & 1) != 0)
      caching.SetExpirationDelay(int(maximum % 1000));
    if ((flags & 2) != 0)
      CleanCacheFolder(EngineString(NameFor(flags >> 4, app).c_str()));
    if ((flags & 4) != 0)
      caching.CleanCache();
    if ((flags & 8) != 0)
      CleanCacheFolder(EngineString());
  }
  ShutdownCachingManager();
  if (!tree.OutsideIntact())
    __builtin_trap();
  SetCacheBaseFolder(savedBase);
  SetCacheClock(nullptr);
  return 0;
}

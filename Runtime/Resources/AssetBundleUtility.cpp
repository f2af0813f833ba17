/*
 * Turns the packed files of an asset bundle into streams of the persistent manager and hands back
 * the AssetBundle object that goes with them. A file on disk and a finished web stream take the
 * same path: obtain a directory of names, check the first name, mount through MountAll, then let
 * AdoptMountedBundle find or make the bundle and check it. The directory source, the mount call
 * and the attach step differ, and the last two are passed in as lambdas. The installed script
 * lookup is the only state kept here between calls.
 */
#include "Runtime/Resources/AssetBundleUtility.h"
#include "Runtime/Utilities/BigEndianReader.h"
#include "Runtime/WebStream/BundleDirectory.h"
#include <cstring>
#include <vector>
#include "PlatformDependent/Win/File.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Resources/AssetBundleLoading.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Loading/KeptObjects.h"
#include "Runtime/WebStream/WWW.h"
#include "Runtime/WebStream/ZentuWebStream.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include "Runtime/Utilities/Word.h"

namespace
{
  constexpr const char* kSource = "AssetBundleUtility";
  constexpr LogSite kScriptHashSite = {kSource, 66};
  constexpr LogSite kClassHashSite = {kSource, 86};
  // The web stream and file paths have separate sites for the same messages, which is why MountAll
  // and PassesCompatibility take their sites as arguments.
  constexpr LogSite kStreamNotValidSite = {kSource, 146};
  constexpr LogSite kStreamAlreadyLoadedSite = {kSource, 158};
  constexpr LogSite kStreamMountSite = {kSource, 170};
  constexpr LogSite kStreamClassesSite = {kSource, 194};
  constexpr LogSite kStreamScriptsSite = {kSource, 197};
  constexpr LogSite kNoStreamSite = {kSource, 224};
  constexpr LogSite kHeaderReadSite = {kSource, 444};
  constexpr LogSite kSignatureSite = {kSource, 457};
  constexpr LogSite kDirectorySite = {kSource, 507};
  constexpr LogSite kFileNotValidSite = {kSource, 514};
  constexpr LogSite kFileAlreadyLoadedSite = {kSource, 527};
  constexpr LogSite kFileMountSite = {kSource, 540};
  constexpr LogSite kFileClassesSite = {kSource, 567};
  constexpr LogSite kFileScriptsSite = {kSource, 569};

  constexpr size_t kHeaderPrefixSize = 43;
  // Enough for any sensible pair of version texts; the header size read from it
  // decides how much more is read.
  constexpr size_t kHeaderProbeSize = 4096;
  const char* const kSignature = "ZentuRaw";

  // Holds null until a lookup is installed, and constinit rules out dynamic initialization, so the
  // order in which static objects are constructed does not matter to it.
  constinit ServiceSlot<const AssetBundleScriptLookup> g_ScriptLookup;

  typedef std::vector<UInt8, STLAllocator<UInt8, kMemFile> > ByteBuffer;

  void LogAt(const LogSite& site, const EngineString& message, int mode = kLogModeError)
  {
    ENGINE_LOG_AT(site, message, mode, 0);
  }

  // The format needs exactly one %s. The path goes in as an argument and not as the format, so
  // percent signs in a path or URL are printed as they stand.
  EngineString WithPath(const char* format, const EngineString& path)
  {
    return FormatToString(format, path.c_str());
  }

  // Mounts every packed file under one hold of the stream lock, so two bundles with
  // the same file names cannot both mount. On a failure the files mounted so far
  // are unmounted again: nothing stays "already loaded".
  template<class MountOne>
  bool MountAll(PersistentManager& persistent, const std::vector<EngineString, STLAllocator<EngineString> >& names, const EngineString& messageName,
                const LogSite& alreadyLoadedSite, const LogSite& mountSite, MountOne mountOne)
  {
    persistent.LockStreams();
    // All names are checked before the first mount, so a refusal here has nothing to undo. The
    // lock is released by hand on every way out, and a new early return has to do the same before
    // it logs.
    for (const EngineString& name : names)
    {
      if (persistent.IsStreamLoaded(name))
      {
        persistent.UnlockStreams();
        LogAt(alreadyLoadedSite, WithPath("The asset bundle '%s' can't be loaded because another asset bundle with the same files are already loaded", messageName));
        return false;
      }
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
      if (!mountOne(i))
      {
        // File i itself did not mount, so only those before it are taken down: if the third file
        // fails (i = 2), names 0 and 1 are unloaded.
        for (size_t j = 0; j < i; ++j)
          persistent.UnloadStream(names[j]);
        persistent.UnlockStreams();
        LogAt(mountSite, WithPath("The asset bundle '%s' can't be loaded because it was not built with the right version or build target.", messageName));
        return false;
      }
    }
    persistent.UnlockStreams();
    return true;
  }

  // The new object is reset but not yet awake. AdoptMountedBundle attaches its files first and
  // calls Awake afterwards.
  AssetBundle* MakeEmptyBundle()
  {
    Object* made = CreateObjectOfClass(AssetBundle::kClassID, 0, kMemResource, kCreateObjectDefault);
    AssetBundle* bundle = static_cast<AssetBundle*>(made);
    if (bundle != nullptr)
      bundle->Reset();
    return bundle;
  }

  // Both checks run; the class message comes before the script message.
  bool PassesCompatibility(AssetBundle& bundle, const EngineString& name, const LogSite& classSite, const LogSite& scriptSite)
  {
    // Kept in two variables because joining the calls with && would skip the script check, and its
    // warnings, whenever a class had already failed.
    bool classesMatch = CheckClassCompatibility(bundle);
    bool scriptsMatch = CheckScriptCompatibility(bundle);
    if (!classesMatch)
      LogAt(classSite, WithPath("The asset bundle '%s' couldn't be loaded because it contains run-time classes of incompatible version. Rebuild the AssetBundle to fix this error.", name));
    if (!scriptsMatch)
      LogAt(scriptSite, WithPath("The asset bundle '%s' couldn't be loaded because it references scripts that are not compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.", name));
    return classesMatch && scriptsMatch;
  }

  // Allocates the full size before reading, so callers must bound size first. A short read counts
  // as failure, and a size of zero succeeds without touching the file.
  bool ReadBytes(File& file, UInt64 position, UInt64 size, ByteBuffer& out)
  {
    out.resize(size_t(size));
    return size == 0 || file.ReadAt(std::int64_t(position), out.data(), size_t(size)) == size_t(size);
  }

  // The header and directory of an uncompressed bundle file. False with a message
  // only where the file is plainly no bundle; other damage answers false quietly.
  bool ReadBundleFile(const EngineString& path, AssetBundleFileList& entries)
  {
    File file;
    if (!file.Open(path, FileOpenMode::Read))
      return false;
    std::int64_t length = GetFileLength(path);
    // A negative length becomes zero, which leaves the probe empty and ends in the header read
    // error below instead of wrapping to a huge unsigned size.
    if (length < 0)
      length = 0;
    const UInt64 fileSize = UInt64(length);

    ByteBuffer probe;
    size_t probeSize = fileSize < kHeaderProbeSize ? size_t(fileSize) : kHeaderProbeSize;
    probe.resize(probeSize);
    size_t got = probeSize != 0 ? file.ReadAt(0, probe.data(), probeSize) : 0;
    // From here on at least kHeaderPrefixSize bytes are present, which the memchr below relies on.
    // A 20 byte file gives a 20 byte probe and stops here.
    if (got < kHeaderPrefixSize)
    {
      LogAt(kHeaderReadSite, EngineString("Error while reading asset bundle header!"));
      return false;
    }
    // Drops the part of the probe that was not filled, so the reader's end marks the last byte
    // really read.
    probe.resize(got);

    // With no zero in the prefix the whole prefix is taken as the signature, which cannot equal
    // the eight characters of kSignature. Past the comparison the length is therefore 8, the zero
    // sits at index 8 and the fields begin at index 9.
    const UInt8* zero = static_cast<const UInt8*>(std::memchr(probe.data(), 0, kHeaderPrefixSize));
    size_t signatureLength = zero != nullptr ? size_t(zero - probe.data()) : kHeaderPrefixSize;
    EngineString signature(reinterpret_cast<const char*>(probe.data()), signatureLength);
    if (signature != kSignature)
    {
      LogAt(kSignatureSite, WithPath("This asset bundle was not created with UncompressedAssetBundle flag, expected id 'ZentuRaw', got '%s'", signature));
      return false;
    }

    // Fields in order, wherever the two version texts end.
    BigEndianReader reader = {probe.data() + signatureLength + 1, probe.data() + probe.size()};
    UInt32 word = 0, headerSize = 0;
    if (!reader.Skip(4) || !reader.SkipCString() || !reader.SkipCString() || !reader.ReadU32(word) || !reader.ReadU32(headerSize))
      return false;
    // The offset depends on the version texts. With texts of 5 and 9 characters it is 9 + 4 + 6 +
    // 10 + 8 = 37, so the stated header size must be at least 45.
    const UInt64 levelFieldsAt = UInt64(reader.cursor - probe.data());
    // The header must hold the two counts and must not run past the file.
    if (UInt64(headerSize) < levelFieldsAt + 8 || UInt64(headerSize) > fileSize || UInt64(headerSize) > kMaximumAssetBundleHeaderSize)
      return false;

    // A header that fits in the probe is copied from it. A longer one is read again from the start
    // of the file, so offsets mean the same in both cases.
    ByteBuffer header;
    if (headerSize <= probe.size())
      header.assign(probe.begin(), probe.begin() + std::ptrdiff_t(headerSize));
    else if (!ReadBytes(file, 0, headerSize, header))
      return false;

    // Moves the reader from the probe to the complete header at the same offset. The old pointers
    // would end at the probe's last byte, which may lie before the end of the level table.
    reader = {header.data() + levelFieldsAt, header.data() + header.size()};
    UInt32 levelCount = 0;
    if (!reader.ReadU32(word) || !reader.ReadU32(levelCount))
      return false;
    // The level table and the two words after it lie inside the header.
    if (UInt64(levelCount) * 8 + 8 > UInt64(reader.end - reader.cursor))
      return false;
    // The check above left room for this jump and for two more words, so the two reads that follow
    // cannot run out. Three levels, for instance, need 3 * 8 + 8 = 32 bytes. The product is taken
    // in 64 bits because a large count would wrap in 32.
    reader.cursor += size_t(levelCount) * 8;
    UInt32 completeFileSize = 0, directorySize = 0;
    reader.ReadU32(completeFileSize);
    reader.ReadU32(directorySize);
    // The subtraction cannot wrap, since headerSize was already held to fileSize. The size limit
    // is tested before ReadBytes allocates.
    if (UInt64(directorySize) > fileSize - headerSize || UInt64(directorySize) > kMaximumAssetBundleDirectorySize)
      return false;

    ByteBuffer directory;
    if (!ReadBytes(file, headerSize, directorySize, directory))
      return false;
    file.Close();

    // The data area starts right behind the header, so the directory is itself part of the data
    // and the offsets in it count from headerSize.
    if (!ReadAssetBundleDirectory(directory.data(), directory.size(), headerSize, fileSize - headerSize, entries))
    {
      LogAt(kDirectorySite, EngineString("Failed to parsed asset bundle header"));
      return false;
    }
    return true;
  }
}

const AssetBundleScriptLookup* SetAssetBundleScriptLookup(const AssetBundleScriptLookup* lookup)
{
  return g_ScriptLookup.Install(lookup);
}

bool IsAssetBundleFirstFileName(const EngineString& name)
{
  // Both loaders test only the first directory entry, so the order of files in a bundle matters. A
  // name such as "BuildPlayer-Level1" passes, while "Level1" does not.
  return TextStartsWith(name.c_str(), "BuildPlayer-") || TextStartsWith(name.c_str(), "CustomAssetBundle");
}

bool ReadAssetBundleDirectory(const UInt8* bytes, size_t length, UInt64 dataStart, UInt64 dataSize, AssetBundleFileList& out)
{
  // Cleared up front and again on a bad entry, so a false answer leaves an empty list and no
  // partial one.
  out.clear();
  std::vector<BundleDirectoryEntry> entries;
  if (!ParseBundleDirectory(bytes, length, entries))
    return false;
  out.reserve(entries.size());
  for (BundleDirectoryEntry& parsed : entries)
  {
    // In 64 bits: a member must lie inside the data.
    if (UInt64(parsed.offset) + UInt64(parsed.size) > dataSize)
    {
      out.clear();
      return false;
    }
    AssetBundleFileEntry entry;
    entry.name = std::move(parsed.name);
    // Stored as a position from the start of the file, ready for mounting: with dataStart 60, a
    // parsed offset of 100 becomes 160.
    entry.offset = dataStart + parsed.offset;
    entry.size = parsed.size;
    out.push_back(entry);
  }
  return true;
}

AssetBundle* FindAssetBundleInFile(const EngineString& streamName)
{
  PersistentManager* persistent = GetPersistentManagerInstance();
  if (persistent == nullptr)
    return nullptr;
  // The stored class is compared before the ID is turned into an object. The first local ID of the
  // right class decides: if its cast gives null, the second is not tried.
  for (SInt32 localID = 1; localID <= 2; ++localID)
    if (persistent->StoredClassIDOf(streamName, localID) == AssetBundle::kClassID)
      return dynamic_instanceID_cast<AssetBundle>(persistent->InstanceIDForPathAndLocalID(streamName, localID));
  return nullptr;
}

bool CheckClassCompatibility(AssetBundle& bundle)
{
  BuildSettings* settings = GetBuildSettings();
  bool ok = true;
  for (const AssetBundleClassInfo& info : bundle.m_ClassCompatibility)
  {
    // Zero stands for no known hash, and such a class passes. Without build settings every class
    // therefore passes. A supported 0x10 against a stored 0x12 fails, and the loop goes on so that
    // each mismatch gets its own warning.
    UInt32 supported = settings != nullptr ? settings->GetClassHash(info.classID) : 0;
    if (supported != 0 && supported != info.hash)
    {
      EngineString message = FormatToString("AssetBundle loading failed because the %s class serialization hash does not match. Supported: %08x, loading: %08x\n",
                                            GetClassNameByID(info.classID).c_str(), supported, info.hash);
      LogAt(kClassHashSite, message, kLogModeWarning);
      ok = false;
    }
  }
  return ok;
}

bool CheckScriptCompatibility(AssetBundle& bundle)
{
  const AssetBundleScriptLookup* lookup = g_ScriptLookup.Get();
  bool ok = true;
  for (const AssetBundleScriptInfo& info : bundle.m_ScriptCompatibility)
  {
    UInt32 hash = 0;
    EngineString fullName;
    // A script the player does not know is skipped and does not count as a mismatch. Only a known
    // script with a different hash fails the bundle.
    if (lookup == nullptr || !lookup->FindScript(info, hash, fullName))
      continue;
    if (hash != info.hash)
    {
      EngineString message = FormatToString("AssetBundle loading failed because the %s script serialization hash does not match. Supported: %08x, loading: %08x\n",
                                            fullName.c_str(), hash, info.hash);
      LogAt(kScriptHashSite, message, kLogModeWarning);
      ok = false;
    }
  }
  return ok;
}

namespace
{
// The bundle of the files just mounted: their AssetBundle object, unloaded again when its
// classes or scripts don't match, or, for streamed scenes that carry none, an empty one.
// attach ties the bundle to where its files came from before anything can unload it.
template <class Attach>
AssetBundle* AdoptMountedBundle(PersistentManager& persistent, const std::vector<EngineString, STLAllocator<EngineString> >& names,
                                const EngineString& messageName, const LogSite& classSite, const LogSite& scriptSite, Attach attach)
{
  // names must not be empty; both callers have refused an empty directory by now.
  AssetBundle* bundle = FindAssetBundleInFile(names[0]);
  if (bundle != nullptr)
  {
    // Has to come before the check, because a mismatch unloads the bundle at once and the unload
    // needs to know which files or stream belong to it.
    attach(*bundle);
    if (!PassesCompatibility(*bundle, messageName, classSite, scriptSite))
    {
      UnloadAssetBundle(bundle, true);
      return nullptr;
    }
    MarkDontDestroyOnLoad(bundle);
    return bundle;
  }
  bundle = MakeEmptyBundle();
  if (bundle == nullptr)
  {
    // There is no bundle object here to unload through, so the streams are taken down directly by
    // name.
    for (const EngineString& name : names)
      persistent.UnloadStream(name);
    return nullptr;
  }
  attach(*bundle);
  // Awake runs here only for the bundle made above, after it has been attached. That bundle also
  // skips the compatibility checks.
  bundle->Awake(kAwakeInstantiateOrCreate);
  MarkDontDestroyOnLoad(bundle);
  return bundle;
}
}

AssetBundle* LoadAssetBundleFromFile(const EngineString& path)
{
  PersistentManager* persistent = GetPersistentManagerInstance();
  AssetBundleFileList entries;
  if (persistent == nullptr || !ReadBundleFile(path, entries))
    return nullptr;
  if (entries.empty() || !IsAssetBundleFirstFileName(entries[0].name))
  {
    LogAt(kFileNotValidSite, EngineString("The zentu3d file is not a valid asset bundle."));
    return nullptr;
  }

  std::vector<EngineString, STLAllocator<EngineString> > names;
  for (const AssetBundleFileEntry& entry : entries)
    names.push_back(entry.name);
  // names is built in the order of entries, so index i means the same file in both. Each packed
  // file is mounted straight from the bundle file at its absolute offset.
  bool mounted = MountAll(*persistent, names, path, kFileAlreadyLoadedSite, kFileMountSite, [&](size_t i) {
    return persistent->LoadStreamFromFileAtOffset(entries[i].name, path, kLoadAndUnloadAssetsDuringBuild, size_t(entries[i].offset));
  });
  if (!mounted)
    return nullptr;

  return AdoptMountedBundle(*persistent, names, path, kFileClassesSite, kFileScriptsSite,
                            [&](AssetBundle& bundle) { bundle.SetMountedFiles(entries); });
}

AssetBundle* ExtractAssetBundle(ZentuWebStream* stream, const EngineString& name)
{
  WebStreamFile* file = stream != nullptr ? stream->GetFileStream() : nullptr;
  PersistentManager* persistent = GetPersistentManagerInstance();
  // A failed or unfinished stream has no complete files to mount.
  if (file == nullptr || persistent == nullptr || stream->IsFailed() || !stream->IsDecompressionFinished() || !file->ReadDirectoryFromBlocks(false))
  {
    LogAt(kNoStreamSite, EngineString("Failed to load asset bundle"));
    return nullptr;
  }
  const WebStreamFile::Directory& directory = file->GetDirectory();
  // A second call for the same stream returns the bundle made by the first. Without this, MountAll
  // would find the names already mounted and refuse. If the stored ID no longer leads to a bundle,
  // the files are mounted anew.
  if (!directory.empty())
    if (AssetBundle* existing = dynamic_instanceID_cast<AssetBundle>(stream->GetAssetBundleInstanceID()))
      return existing;
  if (directory.empty() || !IsAssetBundleFirstFileName(directory[0].name))
  {
    LogAt(kStreamNotValidSite, EngineString("The zentu3d file is not a valid asset bundle."));
    return nullptr;
  }

  std::vector<EngineString, STLAllocator<EngineString> > names;
  for (const WebStreamFileEntry& entry : directory)
    names.push_back(entry.name);
  bool mounted = MountAll(*persistent, names, name, kStreamAlreadyLoadedSite, kStreamMountSite, [&](size_t i) {
    const WebStreamFileEntry& entry = directory[i];
    // An entry without blocks counts as a failed mount, so MountAll rolls back the files before
    // it.
    return entry.blocks != nullptr && persistent->LoadStreamFromMemory(entry.name, entry.blocks, entry.start, size_t(entry.end));
  });
  if (!mounted)
    return nullptr;

  return AdoptMountedBundle(*persistent, names, name, kStreamClassesSite, kStreamScriptsSite, [&](AssetBundle& bundle) {
    bundle.SetWebStream(stream);
    // The link runs both ways: the bundle gets its stream, and the stream keeps the bundle's
    // instance ID, not a pointer, for the lookup in a later call.
    stream->SetAssetBundleInstanceID(bundle.GetInstanceID());
  });
}

AssetBundle* GetAssetBundleOfWWW(WWW& www)
{
  // Answers null without waiting when the data is not ready. Only past this test does the call
  // wait for the download, and the URL then serves as the bundle's name in messages.
  if (!www.CheckDataReady())
    return nullptr;
  www.WaitUntilDone();
  // Cached downloads (kind 2) hand out the bundle their cache opened.
  if (www.GetKind() == 2)
    return www.GetCachedAssetBundle();
  return ExtractAssetBundle(www.GetWebStream(), MakeEngineString(www.GetUrl()));
}

#pragma once
// The table of contents of an asset bundle (class 142), stored in the bundle's
// first serialized file: the names its assets load under, the slice of the
// preload table each asset needs, the main asset, and the class and script
// versions the bundle was built against. Container keys are compared byte by
// byte; lookups lower-case "A" to "Z" of the asked name only.

#include <map>
#include <utility>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/EngineString.h"

class ZentuWebStream;

// One packed file of a bundle opened from an uncompressed file on disk.
struct AssetBundleFileEntry
{
  EngineString name;
  UInt64 offset = 0;   // from the start of the bundle file
  UInt64 size = 0;
};
typedef std::vector<AssetBundleFileEntry, STLAllocator<AssetBundleFileEntry, kMemFile> > AssetBundleFileList;

// The download cache's record of the files a cached bundle was read from.
class AssetBundleCacheRecord
{
public:
  virtual ~AssetBundleCacheRecord() {}
  virtual void GetFileNames(std::vector<EngineString, STLAllocator<EngineString> >& names) const = 0;
};

struct AssetInfo
{
  SInt32 preloadIndex = 0;
  SInt32 preloadSize = 0;
  PPtr<Object> asset;

  static const char* GetTypeString() { return "AssetInfo"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(preloadIndex, "preloadIndex");
    transfer.Transfer(preloadSize, "preloadSize");
    transfer.Transfer(asset, "asset");
  }
};

struct AssetBundleScriptInfo
{
  EngineString className;
  EngineString nameSpace;
  EngineString assemblyName;
  UInt32 hash = 0;

  static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(className, "className");
    transfer.Transfer(nameSpace, "nameSpace");
    transfer.Transfer(assemblyName, "assemblyName");
    transfer.TransferWithTypeString(hash, "hash", "UInt32");
  }
};

struct AssetBundleClassInfo
{
  SInt32 classID = 0;
  UInt32 hash = 0;

  static const char* GetTypeString() { return "pair"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(classID, "first");
    transfer.TransferWithTypeString(hash, "second", "UInt32");
  }
};

// Unsigned byte order, a prefix first (what std::string's compare gives for char
// only when char is unsigned, so spelled out).
struct AssetBundleKeyLess
{
  bool operator()(const EngineString& a, const EngineString& b) const;
};

class AssetBundle : public NamedObject
{
  DECLARE_ENGINE_CLASS(AssetBundle, NamedObject, 142)
  DECLARE_OBJECT_SERIALIZE()
public:
  typedef std::multimap<EngineString, AssetInfo, AssetBundleKeyLess, STLAllocator<std::pair<const EngineString, AssetInfo>, kMemResource> > Container;
  typedef Container::const_iterator iterator;
  typedef std::pair<iterator, iterator> range;
  typedef std::vector<PPtr<Object>, STLAllocator<PPtr<Object>, kMemResource> > PreloadTable;
  typedef std::vector<AssetBundleScriptInfo, STLAllocator<AssetBundleScriptInfo, kMemResource> > ScriptCompatibility;
  typedef std::vector<AssetBundleClassInfo, STLAllocator<AssetBundleClassInfo, kMemResource> > ClassCompatibility;

  AssetBundle(MemoryLabel label, CreationKind kind);
  ~AssetBundle() override;

  // Entries whose key equals name with "A".."Z" lower-cased, in container order.
  range GetPathRange(const EngineString& name) const;
  range GetAll() const { return range(m_Container.begin(), m_Container.end()); }

  // The stream the bundle was read from: one reference, released with the bundle.
  void SetWebStream(ZentuWebStream* stream);
  ZentuWebStream* GetWebStream() const { return m_WebStream; }
  // Owned; destroyed with the bundle.
  void SetCacheRecord(AssetBundleCacheRecord* record);
  AssetBundleCacheRecord* GetCacheRecord() const { return m_CacheRecord; }
  // The packed files of a bundle opened from a file.
  void SetMountedFiles(const AssetBundleFileList& files) { m_MountedFiles = files; m_HasMountedFiles = true; }
  bool HasMountedFiles() const { return m_HasMountedFiles; }
  const AssetBundleFileList& GetMountedFiles() const { return m_MountedFiles; }
  void ClearMountedFiles() { m_MountedFiles.clear(); m_HasMountedFiles = false; }

  ScriptCompatibility m_ScriptCompatibility;
  ClassCompatibility m_ClassCompatibility;
  PreloadTable m_PreloadTable;
  AssetInfo m_MainAsset;
  Container m_Container;

private:
  ZentuWebStream* m_WebStream;
  AssetBundleCacheRecord* m_CacheRecord;
  AssetBundleFileList m_MountedFiles;
  bool m_HasMountedFiles;
};

EngineString ToLowerASCIICopy(const EngineString& text);

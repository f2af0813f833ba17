/*
 * Works in two steps that share the operation's fields. Perform checks the cache folder and leaves
 * either m_Error, or m_Folder and m_Names with m_Found set. IntegrateMainThread must come after
 * it, because it mounts exactly those names and turns them into a bundle ID. Perform's failures
 * are also completed there, so SetDone is called from the main-thread step alone.
 */
#include "Runtime/Resources/LoadCachedAssetBundleOperation.h"

#include <vector>
#include "PlatformDependent/Win/File.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Resources/AssetBundleUtility.h"
#include "Runtime/Download/CachingManager.h"
#include "Runtime/Download/DownloadCacheFiles.h"
#include "Runtime/Loading/KeptObjects.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
  // The files a cached bundle was opened from, for unloading it.
  class CachedFilesRecord : public AssetBundleCacheRecord
  {
  public:
    CachedFilesRecord(int version, const EngineStringList& names) : m_Version(version), m_Names(names) {}
    void GetFileNames(std::vector<EngineString, STLAllocator<EngineString> >& names) const override
    {
      // Appends, so names the caller has already gathered stay in the list.
      names.insert(names.end(), m_Names.begin(), m_Names.end());
    }

  private:
    int m_Version;
    EngineStringList m_Names;
  };
}

LoadCachedAssetBundleOperation::LoadCachedAssetBundleOperation(const EngineString& url, int version)
  : m_ResultInstanceID(0)
  , m_Url(url)
  , m_Version(version)
  , m_NameConflict(false)
  , m_Found(false)
{
}

void LoadCachedAssetBundleOperation::Perform()
{
  CachingManager& manager = GetCachingManager();
  m_Folder = GetCacheFolderPathForURL(manager.GetApplicationName(), m_Url, m_Version);
  if (m_Folder.empty())
  {
    m_Error = "Cannot find cache folder for " + m_Url;
    return;
  }
  CachedBundleInfo info;
  // The folder name keys on the file name alone: the recorded URL and version
  // decide whether this is the download asked for.
  if (!ReadBundleInfo(m_Folder, info) || info.url != m_Url || info.version != m_Version)
  {
    m_Error = "Could not read __info file.";
    return;
  }
  // One time value goes to both the folder's info and the cache's own entry, so the two agree on
  // the last use.
  std::int64_t now = GetCacheTime();
  TouchBundleInfo(m_Folder, now);
  manager.GetCache().Touch(m_Folder, now);
  m_Names = info.names;
  // Set last: once true, m_Folder and m_Names are filled.
  m_Found = true;
}

void LoadCachedAssetBundleOperation::IntegrateMainThread()
{
  // A missing persistent manager sets its error only when the folder was found, so an error from
  // Perform is kept.
  PersistentManager* persistent = GetPersistentManagerInstance();
  if (m_Found && persistent == nullptr)
    m_Error = "Cannot load cached AssetBundle.";
  if (!m_Found || persistent == nullptr)
  {
    SetDone();
    return;
  }

  bool mounted = true;
  // The streams stay locked over both loops, so the name check still holds while the files are
  // mounted.
  persistent->LockStreams();
  for (const EngineString& name : m_Names)
  {
    // All names are checked before the first is opened, so a conflict leaves nothing to close.
    if (persistent->IsStreamLoaded(name))
    {
      m_Error = "Cannot load cached AssetBundle. A file of the same name is already loaded from another AssetBundle.";
      m_NameConflict = true;
      mounted = false;
      break;
    }
  }
  // With three names and a failure at i = 2, streams 0 and 1 are closed and the cleared flag ends
  // the loop.
  for (size_t i = 0; mounted && i < m_Names.size(); ++i)
  {
    if (!persistent->LoadStreamFromPath(m_Names[i], m_Folder + "/" + m_Names[i]))
    {
      // What was opened before the failure is closed again: nothing stays mounted
      // without a bundle that would unload it.
      for (size_t j = 0; j < i; ++j)
        persistent->UnloadStream(m_Names[j]);
      m_Error = "Cannot load cached AssetBundle.";
      mounted = false;
    }
  }
  persistent->UnlockStreams();
  if (!mounted)
  {
    SetDone();
    return;
  }

  AssetBundle* bundle = m_Names.empty() ? nullptr : FindAssetBundleInFile(m_Names[0]);
  if (bundle == nullptr)
  {
    // Streamed scenes carry no AssetBundle object: an empty one stands for them.
    bundle = static_cast<AssetBundle*>(CreateObjectOfClass(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (bundle == nullptr)
    {
      for (const EngineString& name : m_Names)
        persistent->UnloadStream(name);
      m_Error = "Cannot load cached AssetBundle.";
      SetDone();
      return;
    }
    bundle->Reset();
    bundle->Awake(kAwakeInstantiateOrCreate);
  }
  // The record has its own copy of the names, so it does not depend on this operation's lifetime.
  bundle->SetCacheRecord(new CachedFilesRecord(m_Version, m_Names));
  MarkDontDestroyOnLoad(bundle);
  // Stored before SetDone, since callers read the ID once the operation reports done.
  m_ResultInstanceID = bundle->GetInstanceID();
  SetDone();
}

LoadCachedAssetBundleOperation* LoadCachedAssetBundleAsync(const EngineString& url, int version)
{
  LoadCachedAssetBundleOperation* operation = new LoadCachedAssetBundleOperation(url, version);
  GetPreloadManager()->AddOperation(operation);
  return operation;
}

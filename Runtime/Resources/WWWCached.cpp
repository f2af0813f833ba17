/*
 * Runs a request as a small state machine that moves when IsDone is polled. It starts with a cache
 * load or a download, and IsDone swaps one for the other: a cache miss starts a download, and a
 * finished caching download starts a second load. Whichever of m_LoadOperation and m_Download is
 * held at the end supplies the bundle. WaitUntilDone drives the same steps in a loop, and errors
 * that end the request go through Fail.
 */
#include "Runtime/Resources/WWWCached.h"

#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Resources/AssetBundleLoading.h"
#include "Runtime/Resources/AssetBundleUtility.h"
#include "Runtime/Download/CachingManager.h"
#include "Runtime/Resources/LoadCachedAssetBundleOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/WebStream/ZentuWebStream.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Seconds to sleep between polls in the blocking loops.
  const double kWaitStep = 0.05;
  const char* const kBytesRefused = "WWWCached data can only be accessed using the assetBundle property!";
}

WWWCached::WWWCached(const char* url, int version)
  : WWW(false, version)
  , m_Url(url != nullptr ? url : "")
  , m_RefCount(0)
  , m_FromCache(false)
  , m_Done(false)
  , m_Checked(false)
  , m_Download(nullptr)
  , m_DownloadCaches(false)
  , m_LoadOperation(nullptr)
  , m_BundleTaken(false)
{
  // Set before any StartDownload, which passes this priority to the new download.
  m_ThreadPriority = kNormalPriority;
  CachingManager& manager = GetCachingManager();
  // With caching disabled there is no lookup, and the download is kept in memory from the start.
  if (manager.GetEnabled())
    m_LoadOperation = LoadCachedAssetBundleAsync(m_Url, m_CacheVersion);
  if (m_LoadOperation == nullptr)
    StartDownload(false);
}

WWWCached::~WWWCached()
{
  DropLoadOperation();
  ReleaseDownload();
}

// The count starts at 0, so whoever creates the object must take the first reference.
void WWWCached::AddRef()
{
  Mutex::AutoLock lock(m_RefLock);
  ++m_RefCount;
}

void WWWCached::Release()
{
  bool last;
  {
    Mutex::AutoLock lock(m_RefLock);
    last = --m_RefCount <= 0;
  }
  // Deleted only after the lock is released, because the mutex is a member of the object being
  // destroyed.
  if (last)
    delete this;
}

void WWWCached::ReleaseDownload()
{
  if (m_Download != nullptr)
    m_Download->Release();
  m_Download = nullptr;
}

// Gives back the caller's reference from LoadCachedAssetBundleAsync; a bundle it produced stays
// loaded.
void WWWCached::DropLoadOperation()
{
  if (m_LoadOperation != nullptr)
    m_LoadOperation->RemoveReference();
  m_LoadOperation = nullptr;
}

// Replaces any current download. If none can be started, Fail sets m_Done, which is why IsDone
// returns m_Done after calling this.
void WWWCached::StartDownload(bool cacheIt)
{
  ReleaseDownload();
  ConsolePrintf("starting www download: %s\n", m_Url.c_str());
  m_Download = NewWWW(m_Url.c_str(), nullptr, -1, WWWHeaders(), cacheIt, m_CacheVersion);
  if (m_Download == nullptr)
  {
    Fail("Could not start the download");
    return;
  }
  m_DownloadCaches = cacheIt;
  // Paired with the Release in ReleaseDownload.
  m_Download->AddRef();
  m_Download->SetThreadPriority(m_ThreadPriority);
}

bool WWWCached::IsCachingDownload() const
{
  return m_Download != nullptr && m_DownloadCaches;
}

bool WWWCached::LoadEndedWithBundle() const
{
  return m_LoadOperation != nullptr && m_LoadOperation->IsDone() && m_LoadOperation->GetResultInstanceID() != 0;
}

const UInt8* WWWCached::GetData()
{
  ErrorString(kBytesRefused);
  return nullptr;
}

const UInt8* WWWCached::GetDataNoWait()
{
  ErrorString(kBytesRefused);
  return nullptr;
}

UInt64 WWWCached::GetSize()
{
  ErrorString(kBytesRefused);
  return 0;
}

UInt64 WWWCached::GetSizeNoWait()
{
  ErrorString(kBytesRefused);
  return 0;
}

double WWWCached::GetSecondsLeft()
{
  if (m_FromCache || LoadEndedWithBundle())
    return 0.0;
  return m_Download != nullptr ? m_Download->GetSecondsLeft() : 0.0;
}

// Follows the download only: during the first cache lookup there is none, so 0 is reported until a
// bundle is found or a download starts.
float WWWCached::GetProgress()
{
  if (m_FromCache || LoadEndedWithBundle())
    return 1.0f;
  return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
}

// A failed cache lookup does not show here, since the request goes on to a download.
EngineString WWWCached::GetError()
{
  if (!m_Error.empty())
    return m_Error;
  return m_Download != nullptr ? m_Download->GetError() : EngineString();
}

bool WWWCached::CheckDataReady()
{
  EngineString error = GetError();
  if (!error.empty())
  {
    ErrorString(FormatToString("You are trying to load data from a www stream which had the following error when downloading.\n%s", error.c_str()));
    return false;
  }
  return m_Download != nullptr ? m_Download->CheckDataReady() : true;
}

void WWWCached::SetThreadPriority(int priority)
{
  if (m_Download != nullptr)
    m_Download->SetThreadPriority(priority);
}

// The result is always true, so IsDone can return it directly as its answer.
bool WWWCached::Fail(const EngineString& error)
{
  m_Error = error;
  m_Done = true;
  return true;
}

bool WWWCached::IsDone()
{
  // Set only by Fail and Cancel. A successful request is worked out again on each call from the
  // load or download it holds.
  if (m_Done)
    return true;

  if (m_Download == nullptr)
  {
    if (m_LoadOperation == nullptr || !m_LoadOperation->IsDone())
      return false;
    int bundleID = m_LoadOperation->GetResultInstanceID();
    if (bundleID != 0)
    {
      // The compatibility checks run once; later polls accept their outcome.
      if (m_Checked)
        return true;
      AssetBundle* bundle = dynamic_instanceID_cast<AssetBundle>(bundleID);
      if (bundle == nullptr)
        return true;
      m_Checked = true;
      const char* refusal = nullptr;
      if (!CheckScriptCompatibility(*bundle))
        refusal = "The asset bundle '%s' couldn't be loaded because it references scripts that are not compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.";
      else if (!CheckClassCompatibility(*bundle))
        refusal = "The asset bundle '%s' couldn't be loaded because it contains run-time classes of incompatible version. Rebuild the AssetBundle to fix this error.";
      if (refusal == nullptr)
        return true;
      // Nobody will take a refused bundle: its files must not stay mounted.
      UnloadAssetBundle(bundle, true);
      return Fail(FormatToString(refusal, m_Url.c_str()));
    }
    // A name conflict is final and no download is tried.
    if (m_LoadOperation->HasNameConflict())
      return Fail(m_LoadOperation->GetError());
    // Nothing usable in the cache. A copy just written that cannot be opened is
    // not written again; otherwise download into the cache once its start-up scan
    // has ended (until then eviction would not know what is there).
    bool cacheIt = !m_FromCache && GetCachingManager().GetEnabled() && GetCachingManager().GetReady();
    // On a first miss m_FromCache is false, so an enabled and ready cache gives cacheIt true.
    // After a fresh copy fails to open it is true, so cacheIt is false and the loop of writing and
    // reopening ends.
    DropLoadOperation();
    StartDownload(cacheIt);
    return m_Done;
  }

  if (!m_Download->IsDone())
    return false;
  // Copied before ReleaseDownload, which may destroy the download.
  EngineString error = m_Download->GetError();
  if (!m_DownloadCaches)
  {
    // The finished in-memory download stays referenced, because GetAssetBundle takes the bundle
    // from it.
    if (error.empty())
      return true;
    ReleaseDownload();
    return Fail(error);
  }
  if (error.empty())
  {
    ConsolePrintf("loading from cache: %s\n", m_Url.c_str());
    // Set before the load starts, so a failure to open this copy leads to a download kept in
    // memory.
    m_FromCache = true;
    m_LoadOperation = LoadCachedAssetBundleAsync(m_Url, m_CacheVersion);
    if (m_LoadOperation == nullptr)
      StartDownload(false);
    else
      ReleaseDownload();
    return m_Done;
  }
  ZentuWebStream* stream = m_Download->GetWebStream();
  if (stream != nullptr && stream->IsFailed())
  {
    // Writing into the cache failed (room, files): the file is fetched again and
    // kept in memory; the request itself does not fail for it.
    StartDownload(false);
    return m_Done;
  }
  ReleaseDownload();
  return Fail(error);
}

void WWWCached::WaitUntilDone()
{
  while (!IsDone())
  {
    if (m_Download != nullptr)
      m_Download->WaitUntilDone();
    // The load finishes on the main thread, which is blocked here, so the preload manager must be
    // advanced by hand.
    if (m_LoadOperation != nullptr)
      GetPreloadManager()->FrameUpdate();
    // This poll may also switch phase, for instance from a cache miss to a download, which the
    // next round then waits for.
    if (IsDone())
      break;
    Thread::SleepSeconds(kWaitStep);
  }
}

AssetBundle* WWWCached::GetAssetBundle()
{
  WaitUntilDone();
  // Cancel can leave a caching download held; it is not used as a source of the bundle.
  if (m_Download != nullptr && !m_DownloadCaches)
    return GetAssetBundleOfWWW(*m_Download);
  if (m_LoadOperation != nullptr)
  {
    // Tells Cancel that the caller now has the bundle, so it must not be unloaded.
    m_BundleTaken = true;
    int bundleID = m_LoadOperation->GetResultInstanceID();
    return bundleID != 0 ? dynamic_instanceID_cast<AssetBundle>(bundleID) : nullptr;
  }
  return nullptr;
}

void WWWCached::Cancel()
{
  if (m_Download != nullptr)
    m_Download->Cancel();
  if (m_LoadOperation != nullptr && !m_BundleTaken)
  {
    // The load is run to its end because the ID of the bundle to unload is known only then.
    while (!m_LoadOperation->IsDone())
    {
      GetPreloadManager()->FrameUpdate();
      if (!m_LoadOperation->IsDone())
        Thread::SleepSeconds(kWaitStep);
    }
    // A bundle nobody took would stay loaded for ever.
    if (AssetBundle* bundle = dynamic_instanceID_cast<AssetBundle>(m_LoadOperation->GetResultInstanceID()))
      UnloadAssetBundle(bundle, true);
  }
  // From here IsDone answers true at once and starts no further phase.
  m_Done = true;
}

#pragma once
// The download scripts get when they ask for a bundle by URL and version through
// the download cache. A version the cache holds is opened from disk by a load on
// the preload thread; otherwise the file is downloaded with its web stream
// written into the cache and then opened from there. A cache write that fails,
// or a copy that cannot be opened, falls back to a download kept in memory.
// Only the bundle is served: bytes and size are refused. Main thread, except the
// reference count (own lock).
//
// Sound where the bare rules were not: the pass that records a final error
// answers done; a cached bundle refused by the compatibility checks is unloaded
// again rather than left loaded behind the error.

#include "Runtime/WebStream/WWW.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/EngineString.h"

class LoadCachedAssetBundleOperation;

class WWWCached : public WWW
{
public:
  WWWCached(const char* url, int version);
  ~WWWCached() override;

  void AddRef() override;
  void Release() override;
  const UInt8* GetData() override;
  const UInt8* GetDataNoWait() override;
  UInt64 GetSize() override;
  UInt64 GetSizeNoWait() override;
  double GetSecondsLeft() override;
  void LockData() override {}
  void UnlockData() override {}
  void Cancel() override;
  bool IsDone() override;
  float GetProgress() override;
  float GetUploadProgress() override { return 0.0f; }
  EngineString GetError() override;
  const char* GetUrl() override { return m_Url.c_str(); }
  bool CheckDataReady() override;
  void WaitUntilDone() override;
  int GetAccessPolicy() override { return 1; }
  int GetKind() override { return 2; }
  ZentuWebStream* GetWebStream() override { return nullptr; }
  AssetBundle* GetCachedAssetBundle() override { return GetAssetBundle(); }
  // Reaches the current download only: a later download starts at priority 2.
  void SetThreadPriority(int priority) override;

  AssetBundle* GetAssetBundle();
  void StartDownload(bool cacheIt);

  // For tests and diagnostics.
  bool IsLoadingFromCache() const { return m_LoadOperation != nullptr; }
  bool HasDownload() const { return m_Download != nullptr; }
  bool IsCachingDownload() const;

private:
  void ReleaseDownload();
  void DropLoadOperation();
  bool LoadEndedWithBundle() const;
  // Records a final error; the request is done.
  bool Fail(const EngineString& error);

  EngineString m_Url;
  int m_RefCount;
  Mutex m_RefLock;
  bool m_FromCache;
  bool m_Done;
  bool m_Checked;
  WWWTransfer* m_Download;
  bool m_DownloadCaches;
  EngineString m_Error;
  LoadCachedAssetBundleOperation* m_LoadOperation;
  bool m_BundleTaken;
};

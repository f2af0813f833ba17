#pragma once
// Opens a bundle that the download cache holds for a URL and version. The
// loading thread finds the folder, checks its "__info" (complete, and written
// for this very URL and version) and marks it used; the main thread mounts the
// member files as streams of the persistent manager and finds or makes the
// bundle's AssetBundle object, which keeps the list of those files.

#include "Runtime/Loading/PreloadOperation.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/Word.h"

class LoadCachedAssetBundleOperation : public PreloadOperation
{
public:
  LoadCachedAssetBundleOperation(const EngineString& url, int version);

  void Perform() override;
  void IntegrateMainThread() override;

  // Valid once done. 0 when no bundle came out of it.
  int GetResultInstanceID() const { return m_ResultInstanceID; }
  const EngineString& GetError() const { return m_Error; }
  // A member file of that name is loaded already (from another bundle).
  bool HasNameConflict() const { return m_NameConflict; }
  const EngineString& GetUrl() const { return m_Url; }
  int GetVersion() const { return m_Version; }

private:
  int m_ResultInstanceID;
  EngineString m_Url;
  EngineString m_Error;
  EngineString m_Folder;
  EngineStringList m_Names;
  int m_Version;
  bool m_NameConflict;
  bool m_Found;
};

// Queued on the preload manager; the caller holds one reference.
LoadCachedAssetBundleOperation* LoadCachedAssetBundleAsync(const EngineString& url, int version);

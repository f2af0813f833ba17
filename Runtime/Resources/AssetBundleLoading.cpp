/*
 * Finds assets in a bundle by name and type, loads them with the objects they need, and takes the
 * bundle's files out of use again. The synchronous loaders resolve an entry's asset, test it
 * against an AssetTypeFilter and then load its slice of the preload table; the queued path only
 * collects the slice's ids for the PreloadManager. Loading may run code that destroys objects, so
 * instance ids are carried across loads and looked up again. UnloadAssetBundle gathers the file
 * names first, because their sources belong to the bundle it deletes.
 */
#include "Runtime/Resources/AssetBundleLoading.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/WebStream/WebStreamFile.h"
#include "Runtime/WebStream/ZentuWebStream.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr LogSite kAlreadyUnloadedSite = {"SaveAndLoadHelper", 1082};

  // Prefers the object already in memory and loads it only when there is none; null for an empty
  // reference or a failed load.
  Object* ResolveAsset(const AssetInfo& info)
  {
    int id = info.asset.GetInstanceID();
    if (id == 0)
      return nullptr;
    Object* object = FindObjectByInstanceID(id);
    return object != nullptr ? object : LoadObjectByInstanceID(id);
  }

  // The slice inside the table, counted in 64 bits; false (reported) when it is not.
  bool PreloadSliceFits(AssetBundle& bundle, const AssetInfo& info)
  {
    // In 32 bits an index of 2147483647 plus a size of 1 would overflow and could pass the test. A
    // slice may end exactly at the table's end: with 10 entries (8, 2) fits and (9, 2) does not.
    SInt64 first = info.preloadIndex, count = info.preloadSize;
    if (first >= 0 && count >= 0 && first + count <= SInt64(bundle.m_PreloadTable.size()))
      return true;
    EngineString message = FormatToString("The asset bundle '%s' has a preload range (%d, %d) outside its preload table of %d entries.",
                                          bundle.GetName(), int(info.preloadIndex), int(info.preloadSize), int(bundle.m_PreloadTable.size()));
    ErrorStringWithInstanceID(message, bundle.GetInstanceID());
    return false;
  }

  // For requests with nothing to load: the operation is done from the start and is not queued.
  LoadLevelOperation* MakeCompletedOperation()
  {
    LoadLevelOperation* operation = new LoadLevelOperation();
    operation->m_Mode = kLoadAssetBundleObjects;
    operation->SetDone();
    return operation;
  }

  // The entry of a name, or the main asset for an empty name; null when none.
  const AssetInfo* FindEntry(AssetBundle& bundle, const EngineString& name)
  {
    if (name.empty())
      return &bundle.m_MainAsset;
    AssetBundle::range range = bundle.GetPathRange(name);
    // Of several entries with the same name the first one wins. The pointer leads into the
    // bundle's container, so it must not outlive the bundle.
    return range.first != range.second ? &range.first->second : nullptr;
  }

  typedef std::vector<EngineString, STLAllocator<EngineString> > NameList;

  // Asks the sources in turn: a stream held in memory, the cache record, then the mounted files. A
  // stream of another kind falls through to the next source. False means that no source is left,
  // not that the list is empty.
  bool CollectFileNames(AssetBundle& bundle, NameList& names)
  {
    ZentuWebStream* stream = bundle.GetWebStream();
    WebStreamFile* file = stream != nullptr ? stream->GetFileStream() : nullptr;
    if (file != nullptr && (file->GetKind() == WebStreamFile::kCompressedMemory || file->GetKind() == WebStreamFile::kUncompressedMemory))
    {
      for (const WebStreamFileEntry& entry : file->GetDirectory())
        names.push_back(entry.name);
      return true;
    }
    if (AssetBundleCacheRecord* record = bundle.GetCacheRecord())
    {
      record->GetFileNames(names);
      return true;
    }
    if (bundle.HasMountedFiles())
    {
      for (const AssetBundleFileEntry& entry : bundle.GetMountedFiles())
        names.push_back(entry.name);
      return true;
    }
    return false;
  }
}

// Returns the first match in component order and skips empty component slots.
Object* AssetTypeFilter::FindComponent(GameObject& gameObject) const
{
  for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    if (Component* component = gameObject.GetComponentAtIndex(i))
      if (Matches(*component))
        return component;
  return nullptr;
}

// Derived classes match too, so a filter for a base class accepts all its subclasses.
bool ClassIDFilter::Matches(Object& object) const
{
  return ClassDerivesFrom(object.GetClassID(), m_ClassID);
}

void LoadPreloadRange(AssetBundle& bundle, const AssetInfo& info)
{
  // A slice that does not fit is dropped whole; no part of it is loaded.
  if (!PreloadSliceFits(bundle, info))
    return;
  // Index 4 with size 3 visits entries 4, 5 and 6. Null references and objects already in memory
  // are skipped.
  for (SInt32 i = 0; i < info.preloadSize; ++i)
  {
    int id = bundle.m_PreloadTable[size_t(info.preloadIndex + i)].GetInstanceID();
    if (id != 0 && FindObjectByInstanceID(id) == nullptr)
      LoadObjectByInstanceID(id);
  }
}

// Walks the entries of one name in container order, since assets of different types may share it.
// The first entry that matches, itself or through a component of its game object, ends the search.
Object* LoadAssetFromBundle(AssetBundle& bundle, const EngineString& name, const AssetTypeFilter& type)
{
  AssetBundle::range range = bundle.GetPathRange(name);
  for (AssetBundle::iterator it = range.first; it != range.second; ++it)
  {
    // The entry is copied: loading may run code, but the container never changes.
    AssetInfo info = it->second;
    Object* asset = ResolveAsset(info);
    if (asset == nullptr)
      continue;
    if (type.Matches(*asset))
    {
      LoadPreloadRange(bundle, info);
      return asset;
    }
    if (ClassDerivesFrom(asset->GetClassID(), ClassID::GameObject))
    {
      if (Object* component = type.FindComponent(static_cast<GameObject&>(*asset)))
      {
        // Loading the slice may destroy the component, so its id is kept and looked up afterwards;
        // the result is null if it is gone.
        int componentID = component->GetInstanceID();
        LoadPreloadRange(bundle, info);
        return FindObjectByInstanceID(componentID);
      }
    }
  }
  return nullptr;
}

// Appends to out without clearing it. Unlike LoadAssetFromBundle it goes on after a match unless
// firstOnly is set, so a game object that matches the filter can be followed by one of its
// components.
void CollectBundleAssets(AssetBundle& bundle, AssetBundle::range range, const AssetTypeFilter& type, LoadedAssetList& out, bool firstOnly)
{
  for (AssetBundle::iterator it = range.first; it != range.second; ++it)
  {
    AssetInfo info = it->second;
    Object* asset = ResolveAsset(info);
    if (asset == nullptr)
      continue;
    int assetID = asset->GetInstanceID();
    if (type.Matches(*asset))
    {
      LoadPreloadRange(bundle, info);
      out.push_back(asset);
      if (firstOnly)
        return;
    }
    // The preload above may have destroyed the asset, so it is found again by id before its class
    // is read.
    asset = FindObjectByInstanceID(assetID);
    if (asset != nullptr && ClassDerivesFrom(asset->GetClassID(), ClassID::GameObject))
    {
      if (Object* component = type.FindComponent(static_cast<GameObject&>(*asset)))
      {
        int componentID = component->GetInstanceID();
        LoadPreloadRange(bundle, info);
        if (Object* live = FindObjectByInstanceID(componentID))
          out.push_back(live);
        if (firstOnly)
          return;
      }
    }
  }
}

void LoadAllAssetsFromBundle(AssetBundle& bundle, const AssetTypeFilter& type, LoadedAssetList& out)
{
  CollectBundleAssets(bundle, bundle.GetAll(), type, out, false);
}

// Loads only the slice, not the asset itself unless the slice lists it. An asset already in memory
// is taken to have its preloads, and nothing is done.
void LoadAssetPreloads(AssetBundle& bundle, const EngineString& name)
{
  const AssetInfo* entry = FindEntry(bundle, name);
  if (entry == nullptr)
    return;
  // Copied because the loads below may run code.
  AssetInfo info = *entry;
  if (FindObjectByInstanceID(info.asset.GetInstanceID()) != nullptr || info.preloadSize == 0)
    return;
  LoadPreloadRange(bundle, info);
}

Object* GetAssetBundleMainAsset(AssetBundle& bundle)
{
  // The empty name selects the main asset in FindEntry. Its preloads come first, so what it refers
  // to is in memory when it is resolved.
  LoadAssetPreloads(bundle, EngineString());
  return ResolveAsset(bundle.m_MainAsset);
}

AsyncOperation* QueueAssetBundleLoadOperation(AssetBundle& bundle, const EngineString& name)
{
  const AssetInfo* entry = FindEntry(bundle, name);
  // The slice is checked last, so a bad range is reported only when it would really be used.
  // Passing the check also keeps the table indices below in range.
  if (entry == nullptr || FindObjectByInstanceID(entry->asset.GetInstanceID()) != nullptr || entry->preloadSize == 0 || !PreloadSliceFits(bundle, *entry))
    return MakeCompletedOperation();
  LoadLevelOperation* operation = new LoadLevelOperation();
  operation->m_Mode = kLoadAssetBundleObjects;
  for (SInt32 i = 0; i < entry->preloadSize; ++i)
    operation->m_PreloadIDs.push_back(bundle.m_PreloadTable[size_t(entry->preloadIndex + i)].GetInstanceID());
  GetPreloadManager()->AddOperation(operation);
  return operation;
}

// Takes the bundle's files out of use in a fixed order: collect names, destroy or forget the
// files' objects, delete the bundle, unload the streams. A null bundle is ignored.
void UnloadAssetBundle(AssetBundle* bundle, bool unloadAllLoadedObjects)
{
  if (bundle == nullptr)
    return;
  PreloadManager* preload = GetPreloadManager();
  // The loading thread is between operations while the bundle's files go away. When
  // this runs inside an operation's main-thread part (a refused bundle from memory,
  // a script during a level load), the loading thread is parked in the hand-over
  // holding the lock: waiting for it would never end, and is not needed.
  const bool lock = !preload->IsIntegratingOnMainThread();
  // The answer is kept in one constant, so each exit below unlocks exactly when this line locked.
  if (lock)
    preload->LockProcessing();
  // Read now, because the loop below may already destroy the bundle object, which is stored in one
  // of these files. The pointer must not be used after that loop begins.
  int bundleID = bundle->GetInstanceID();
  NameList names;
  if (!CollectFileNames(*bundle, names))
  {
    ENGINE_LOG_AT(kAlreadyUnloadedSite, "Resource file has already been unloaded.", kLogModeError, 0);
    if (lock)
      preload->UnlockProcessing();
    return;
  }
  PersistentManager* persistent = GetPersistentManagerInstance();
  for (const EngineString& name : names)
  {
    // Either the objects go with their files, or they stay alive and only the files' instance ids
    // are forgotten.
    if (unloadAllLoadedObjects)
      DestroyObjectsOfFile(name);
    else if (persistent != nullptr)
      persistent->ForgetFileInstanceIDs(name);
  }
  DeleteObjectByInstanceID(bundleID);
  // The names are copies, so they are still valid after the bundle is deleted.
  if (persistent != nullptr)
    for (const EngineString& name : names)
      persistent->UnloadStream(name);
  if (lock)
    preload->UnlockProcessing();
}

// A checked downcast: null for a null object or one of another class.
AssetBundle* AsAssetBundle(Object* object)
{
  if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), AssetBundle::kClassID))
    return nullptr;
  return static_cast<AssetBundle*>(object);
}

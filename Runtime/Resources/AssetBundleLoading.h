#pragma once
// Taking assets out of an open bundle, by name and type, all at once, on the
// loading thread or as the main asset, and unloading the bundle with or without
// the objects taken from it. Each asset names a slice of the bundle's preload
// table: the objects loaded with it before it is handed out. Main thread.

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Utilities/EngineString.h"

class AsyncOperation;
class GameObject;

// Which objects a caller wants: the scripting binding matches script classes,
// native callers engine classes.
class AssetTypeFilter
{
public:
  virtual ~AssetTypeFilter() {}
  virtual bool Matches(Object& object) const = 0;
  // The first component of the game object that matches, or null.
  virtual Object* FindComponent(GameObject& gameObject) const;
};

// Objects of an engine class or one derived from it.
class ClassIDFilter : public AssetTypeFilter
{
public:
  explicit ClassIDFilter(int classID) : m_ClassID(classID) {}
  bool Matches(Object& object) const override;

private:
  int m_ClassID;
};

typedef std::vector<Object*, STLAllocator<Object*, kMemDefaultTemp> > LoadedAssetList;

// Loads the objects of an asset's slice that are not live yet. A slice that does
// not lie inside the preload table loads nothing and is reported.
void LoadPreloadRange(AssetBundle& bundle, const AssetInfo& info);
Object* LoadAssetFromBundle(AssetBundle& bundle, const EngineString& name, const AssetTypeFilter& type);
void LoadAllAssetsFromBundle(AssetBundle& bundle, const AssetTypeFilter& type, LoadedAssetList& out);
void CollectBundleAssets(AssetBundle& bundle, AssetBundle::range range, const AssetTypeFilter& type, LoadedAssetList& out, bool firstOnly);
void LoadAssetPreloads(AssetBundle& bundle, const EngineString& name);
Object* GetAssetBundleMainAsset(AssetBundle& bundle);
// With the caller's reference; an operation that is done already when nothing
// needs loading.
AsyncOperation* QueueAssetBundleLoadOperation(AssetBundle& bundle, const EngineString& name);
void UnloadAssetBundle(AssetBundle* bundle, bool unloadAllLoadedObjects);
AssetBundle* AsAssetBundle(Object* object);

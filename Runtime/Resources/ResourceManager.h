#pragma once
// The project's index of loadable resources (class 147, manager slot 14): path
// to asset, and per asset the objects it uses, so a load brings them in too.
// Filled by one read with the global managers; read-only afterwards, main thread.

#include <map>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/EngineString.h"

struct ResourceManager_Dependency
{
  typedef std::vector<PPtr<Object>, STLAllocator<PPtr<Object>, kMemResource> > Dependencies;
  PPtr<Object> m_Object;
  Dependencies m_Dependencies;

  static const char* GetTypeString() { return "ResourceManager_Dependency"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
  }
};

class ResourceManager : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(ResourceManager, GlobalGameManager, 147)
  DECLARE_OBJECT_SERIALIZE()
public:
  typedef std::multimap<EngineString, PPtr<Object>, AssetBundleKeyLess, STLAllocator<std::pair<const EngineString, PPtr<Object> >, kMemResource> > Container;
  typedef Container::const_iterator iterator;
  typedef std::pair<iterator, iterator> range;
  typedef std::vector<ResourceManager_Dependency, STLAllocator<ResourceManager_Dependency, kMemResource> > DependentAssets;

  ResourceManager(MemoryLabel label, CreationKind kind) : GlobalGameManager(label, kind) {}

  // Entries whose key equals path with "A".."Z" lower-cased, in container order.
  range GetPathRange(const EngineString& path) const;
  range GetAll() const { return range(m_Container.begin(), m_Container.end()); }
  // Loads, depth first, what the asset depends on directly or through other assets.
  void PreloadDependencies(SInt32 instanceID);

  // For the build and tests; SortDependencies must follow changes.
  Container& GetContainer() { return m_Container; }
  DependentAssets& GetDependentAssets() { return m_DependentAssets; }
  void SortDependencies();

private:
  typedef std::set<SInt32, std::less<SInt32>, STLAllocator<SInt32, kMemDefaultTemp> > VisitedSet;
  void PreloadDependenciesRecursive(SInt32 instanceID, VisitedSet& visited);

  Container m_Container;
  DependentAssets m_DependentAssets;
};

// The manager of slot 14, or null.
ResourceManager* GetResourceManager();

class AssetTypeFilter;
// What loading a resource by path gives: the first entry under the lower-cased
// path whose asset loads and matches the type, or else is a game object with a
// matching component (then that component); its dependencies are loaded first.
// Null when none matches.
Object* LoadResource(ResourceManager& resources, const EngineString& path, const AssetTypeFilter& type);
// Every asset whose path is path itself or lies in the folder path (ASCII case
// ignored; every asset for an empty path) that loads and matches the type, in
// container order, each with its dependencies loaded.
void LoadAllResources(ResourceManager& resources, const EngineString& path, const AssetTypeFilter& type, std::vector<Object*, STLAllocator<Object*, kMemDefaultTemp> >& out);

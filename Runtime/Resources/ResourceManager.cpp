/*
 * Answers loads by path from two tables: a multimap from path to asset, and an array of
 * dependencies searched by instance ID. A load finds its entries in the first, brings the asset
 * into memory, then walks the second to load what that asset uses. The binary search relies on the
 * array being sorted, which Transfer does after filling it.
 */
#include "Runtime/Resources/ResourceManager.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Resources/AssetBundleLoading.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_ENGINE_CLASS(ResourceManager, nullptr, nullptr)

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (TransferFunction::kIsPPtrVisitor)
  {
    // A rewriting walk leaves the container as it is: its references are visited on copies.
    for (const auto& entry : m_Container)
    {
      PPtr<Object> copy = entry.second;
      transfer.Transfer(copy, "second");
    }
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    return;
  }
  transfer.Transfer(m_Container, "m_Container");
  transfer.Transfer(m_DependentAssets, "m_DependentAssets");
  // Writing and type tree generation skip the sort at compile time; a read needs it, because
  // PreloadDependenciesRecursive searches by binary search.
  if constexpr (!std::is_same_v<TransferFunction, DirectBinaryWrite> && !std::is_same_v<TransferFunction, TypeTreeGenerator>)
    SortDependencies();
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

void ResourceManager::SortDependencies()
{
  // Stable: two elements for one asset keep their file order, so the one used is fixed.
  std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                   [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b) {
                     // IDs 30, 10, 30 become 10, 30, 30 with the first 30 still ahead, and
                     // lower_bound lands on that one.
                     return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
                   });
}

// Only the query is folded here: "UI/Icon" is looked up as "ui/icon". With no match both iterators
// are equal, so a loop over the range does nothing.
ResourceManager::range ResourceManager::GetPathRange(const EngineString& path) const
{
  return m_Container.equal_range(ToLowerASCIICopy(path));
}

// Each top-level call starts with an empty visited set, so the walk is repeated in full, but
// objects still in memory are not loaded again.
void ResourceManager::PreloadDependencies(SInt32 instanceID)
{
  VisitedSet visited;
  PreloadDependenciesRecursive(instanceID, visited);
}

void ResourceManager::PreloadDependenciesRecursive(SInt32 instanceID, VisitedSet& visited)
{
  if (visited.count(instanceID) != 0)
    return;
  auto it = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                             [](const ResourceManager_Dependency& d, SInt32 id) { return d.m_Object.GetInstanceID() < id; });
  // An asset without an element is a leaf and ends this branch.
  if (it == m_DependentAssets.end() || it->m_Object.GetInstanceID() != instanceID)
    return;
  // Marked before its dependencies are followed, which ends cycles: for A to B to A, the second
  // visit to A returns at once.
  visited.insert(instanceID);
  // By index: the element stays put (the array never changes at run time), but
  // loading may run code that reads other elements.
  size_t element = size_t(it - m_DependentAssets.begin());
  for (size_t i = 0; i < m_DependentAssets[element].m_Dependencies.size(); ++i)
  {
    SInt32 dependency = m_DependentAssets[element].m_Dependencies[i].GetInstanceID();
    // The recursion below runs even for an object already in memory, since its own dependencies
    // may not be loaded.
    if (FindObjectByInstanceID(dependency) == nullptr)
      LoadObjectByInstanceID(dependency);
    PreloadDependenciesRecursive(dependency, visited);
  }
}

ResourceManager* GetResourceManager()
{
  // The class check is what makes the static_cast valid.
  Object* manager = GetManagerBySlot(kResourceManager);
  if (manager == nullptr || manager->GetClassID() != ResourceManager::kClassID)
    return nullptr;
  return static_cast<ResourceManager*>(manager);
}

Object* LoadResource(ResourceManager& resources, const EngineString& path, const AssetTypeFilter& type)
{
  ResourceManager::range range = resources.GetPathRange(path);
  for (ResourceManager::iterator it = range.first; it != range.second; ++it)
  {
    int assetID = it->second.GetInstanceID();
    if (assetID == 0)
      continue;
    Object* asset = FindObjectByInstanceID(assetID);
    if (asset == nullptr)
      asset = LoadObjectByInstanceID(assetID);
    if (asset == nullptr)
      continue;
    Object* result = nullptr;
    // The asset itself is tried before its components, so a filter that matches game objects gets
    // the game object.
    if (type.Matches(*asset))
      result = asset;
    else if (ClassDerivesFrom(asset->GetClassID(), ClassID::GameObject))
      result = type.FindComponent(static_cast<GameObject&>(*asset));
    if (result == nullptr)
      continue;
    // The ID is kept instead of the pointer because loading dependencies may run other code; the
    // object is looked up again afterwards, and null is returned if it is gone.
    int resultID = result->GetInstanceID();
    // Dependencies are looked up under the asset's ID, even when the result is one of its
    // components.
    resources.PreloadDependencies(assetID);
    return FindObjectByInstanceID(resultID);
  }
  return nullptr;
}

namespace
{
  // Whether key is path or lies below it as a folder, without regard to ASCII case.
  bool IsPathOrBelow(const EngineString& key, const EngineString& path)
  {
    if (path.empty())
      return true;
    if (key.size() < path.size())
      return false;
    for (size_t i = 0; i < path.size(); ++i)
      if (ToLowerASCII(key[i]) != ToLowerASCII(path[i]))
        return false;
    // For path "ui", the keys "ui" and "ui/icon" pass, while "uikit/a" fails because the character
    // at index 2 is 'k'. The index is valid, as the key is longer whenever the sizes differ.
    return key.size() == path.size() || key[path.size()] == '/';
  }
}

// Results are appended to out, which is not cleared, and an asset listed under two matching paths
// appears twice.
void LoadAllResources(ResourceManager& resources, const EngineString& path, const AssetTypeFilter& type, std::vector<Object*, STLAllocator<Object*, kMemDefaultTemp> >& out)
{
  ResourceManager::range all = resources.GetAll();
  for (ResourceManager::iterator it = all.first; it != all.second; ++it)
  {
    if (!IsPathOrBelow(it->first, path))
      continue;
    int assetID = it->second.GetInstanceID();
    if (assetID == 0)
      continue;
    Object* asset = FindObjectByInstanceID(assetID);
    if (asset == nullptr)
      asset = LoadObjectByInstanceID(assetID);
    if (asset == nullptr)
      continue;
    // A prefab counts through its component of the type, as for a single load.
    Object* result = nullptr;
    if (type.Matches(*asset))
      result = asset;
    else if (ClassDerivesFrom(asset->GetClassID(), ClassID::GameObject))
      result = type.FindComponent(static_cast<GameObject&>(*asset));
    if (result == nullptr)
      continue;
    int resultID = result->GetInstanceID();
    resources.PreloadDependencies(assetID);
    // An object that did not survive the loading of its dependencies is left out, and the walk
    // goes on.
    if (Object* live = FindObjectByInstanceID(resultID))
      out.push_back(live);
  }
}

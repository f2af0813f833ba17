/*
 * Keeps a bundle's name table and reads or writes it in the current layout or an older one.
 * Transfer fills the container, whose order comes from AssetBundleKeyLess, and GetPathRange
 * searches it with a lower-cased copy of the name. The bundle also holds one reference to its web
 * stream and owns its cache record, both given up in the destructor.
 */
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/WebStream/ZentuWebStream.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/Word.h"

bool AssetBundleKeyLess::operator()(const EngineString& a, const EngineString& b) const
{
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i)
  {
    // Without the casts a byte such as 0xE9 could be negative and sort before "a"; the container's
    // order would then depend on the platform's char.
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y)
      return x < y;
  }
  // With all shared bytes equal the shorter key comes first: "ab" before "abc". Equal keys give
  // false both ways, as the multimap requires.
  return a.size() < b.size();
}

EngineString ToLowerASCIICopy(const EngineString& text)
{
  EngineString lower(text);
  for (char& c : lower)
    c = ToLowerASCII(c);
  return lower;
}

AssetBundle::AssetBundle(MemoryLabel label, CreationKind kind)
  : NamedObject(label, kind), m_WebStream(nullptr), m_CacheRecord(nullptr), m_HasMountedFiles(false)
{
  SetHideFlags(kDontUnload);
}

AssetBundle::~AssetBundle()
{
  if (m_WebStream != nullptr)
    m_WebStream->Release();
  m_WebStream = nullptr;
  delete m_CacheRecord;
  m_CacheRecord = nullptr;
}

void AssetBundle::SetWebStream(ZentuWebStream* stream)
{
  // The new reference is taken before the old one is dropped, so setting the same stream again
  // cannot destroy it.
  if (stream != nullptr)
    stream->AddRef();
  if (m_WebStream != nullptr)
    m_WebStream->Release();
  m_WebStream = stream;
}

void AssetBundle::SetCacheRecord(AssetBundleCacheRecord* record)
{
  // Setting the record already held must not delete it.
  if (record != m_CacheRecord)
    delete m_CacheRecord;
  m_CacheRecord = record;
}

AssetBundle::range AssetBundle::GetPathRange(const EngineString& name) const
{
  // Several entries may share a name, so the result is a range; it is empty when nothing matches.
  return m_Container.equal_range(ToLowerASCIICopy(name));
}

namespace
{
  // The layout before preload slices: names straight to the asset.
  struct OldAssetBundleLayout
  {
    typedef std::multimap<EngineString, PPtr<Object>, AssetBundleKeyLess, STLAllocator<std::pair<const EngineString, PPtr<Object> >, kMemDefaultTemp> > Container;
    Container container;
    PPtr<Object> mainAsset;
  };
}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(2);
  if constexpr (TransferFunction::kIsPPtrVisitor)
  {
    // A rewriting walk must not change the container: its entries are visited on copies.
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    for (const auto& entry : m_Container)
    {
      AssetInfo copy = entry.second;
      transfer.Transfer(copy, "second");
    }
    // The script and class tables hold no object references, so this walk leaves them out.
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    return;
  }
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    if (transfer.IsStoredVersion(1))
    {
      OldAssetBundleLayout old;
      transfer.Transfer(old.container, "m_Container");
      transfer.Transfer(old.mainAsset, "m_MainAsset");
      // Inserting into a multimap only adds, so entries from before the read have to go first.
      m_Container.clear();
      for (const auto& entry : old.container)
      {
        // The old layout has no slices: preloadIndex and preloadSize stay 0, which later means
        // that nothing is preloaded for the asset.
        AssetInfo info;
        info.asset = entry.second;
        m_Container.insert(std::make_pair(entry.first, info));
      }
      m_MainAsset = AssetInfo();
      m_MainAsset.asset = old.mainAsset;
      return;
    }
  }
  transfer.Transfer(m_PreloadTable, "m_PreloadTable");
  transfer.Transfer(m_Container, "m_Container");
  transfer.Transfer(m_MainAsset, "m_MainAsset");
  transfer.Transfer(m_ScriptCompatibility, "m_ScriptCompatibility");
  transfer.Transfer(m_ClassCompatibility, "m_ClassCompatibility");
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)
IMPLEMENT_ENGINE_CLASS(AssetBundle, nullptr, nullptr)

#pragma once
// The list of assets a shared assets file wants loaded before a level's own
// objects; it is the file's object with local ID 1.

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class PreloadData : public NamedObject
{
  DECLARE_ENGINE_CLASS(PreloadData, NamedObject, 150)
  DECLARE_OBJECT_SERIALIZE()
public:
  typedef std::vector<PPtr<Object>, STLAllocator<PPtr<Object>, kMemResource> > AssetList;

  PreloadData(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}

  AssetList m_Assets;
};

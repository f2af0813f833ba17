#pragma once
// Unused-asset collection: marks every object reachable through references from
// the roots (scene GameObjects, asset bundles, objects kept by hide flag 4, the
// global managers, and with markFromScripts what managed code holds), deletes
// the rest and closes the serialized files left without loaded objects. Stored
// objects keep their instance IDs and load again when referenced later.
// Main thread only.

#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ObjectLists.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitorFunctor.h"

class Object;

// The marking state and the reference functor of the marking walk.
class UnusedAssetMarker : public PPtrVisitorFunctor
{
public:
  UnusedAssetMarker();
  SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags fieldFlags) override;
  void Queue(Object& object);
  // Visits the references of every queued object until none is left.
  void Drain();

private:
  std::vector<Object*, STLAllocator<Object*, kMemGarbageCollector> > m_Stack;
};

// Marks in state bits 4-11 of every object, meaningful during one run only.
enum
{
  kGarbageScanQueued = 0x1,      // 0x10 of the state bits
  kGarbageScanMarked = 0x2,      // 0x20
  kGarbageScanScriptLost = 0x4   // 0x40
};

void CollectGarbageScanRoots(const ObjectList& all, ObjectList& roots, ObjectList& gameObjects, ObjectList& withScriptWrappers);
void MarkFromRoots(UnusedAssetMarker& marker, const ObjectList& roots, bool treatSceneGameObjectsAsOwners);
// Returns the number of objects unloaded.
int GarbageCollectSharedAssets(bool markFromScripts);

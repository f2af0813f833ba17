/*
 * Frees loaded objects that nothing reaches: marks are cleared and roots gathered, references are
 * followed with an explicit stack, script wrappers that outlive a managed collection may add more
 * objects, and the unmarked rest is deleted. The mark bits stored on the objects are the state
 * shared by these steps, so the root collection, which zeroes them, has to run first. Deletion
 * works from lists of instance IDs that are looked up again just before use, because one deletion
 * may take other listed objects with it.
 */
#include "Runtime/GameObjects/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GameCode/ScriptComponentQueries.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Utilities/HighResTimer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr LogSite kMarkedGameObjectSite = {"Runtime/Misc/GarbageCollectSharedAssets", 570};
  const TransferFlags kMarkingTransferFlags = kPerformUnloadDependencyTracking | kUnusedAssetCollectorWalk;

  bool HasMark(const Object& object, UInt32 mark) { return (object.GetCollectionMarks() & mark) != 0; }
  void AddMark(Object& object, UInt32 mark) { object.SetCollectionMarks(object.GetCollectionMarks() | mark); }
  bool IsMarked(const Object& object) { return HasMark(object, kGarbageScanMarked); }
  bool IsScriptBehaviour(const Object& object) { return ClassDerivesFrom(object.GetClassID(), ClassID::MonoBehaviour); }

  // The GameObject a component is attached to, without loading anything.
  bool HasLiveGameObject(Component& component)
  {
    const TaggedObjectPtr& link = component.GetGameObjectLink();
    if (link.IsNull())
      return false;
    // A resolved link counts as live without a lookup. An unresolved one holds only an ID, which
    // may name an object that is not in memory.
    if (link.IsResolved())
      return true;
    return FindObjectByInstanceID(link.GetInstanceID()) != nullptr;
  }
}

UnusedAssetMarker::UnusedAssetMarker()
{
  m_Stack.reserve(1024);
}

void UnusedAssetMarker::Queue(Object& object)
{
  // A leaf gets both marks at once and never enters the stack, so its references are not visited.
  if (object.IsGarbageScanLeaf())
  {
    AddMark(object, kGarbageScanQueued | kGarbageScanMarked);
    return;
  }
  // Set before the push, so an object is pushed once even in a cycle: with A -> B -> A, the visit
  // of B finds A already queued.
  AddMark(object, kGarbageScanQueued);
  m_Stack.push_back(&object);
}

SInt32 UnusedAssetMarker::GenerateInstanceID(SInt32 instanceID, TransferMetaFlags)
{
  if (instanceID == 0)
    return instanceID;
  // Only what is in memory: a reference to a stored object loads nothing.
  Object* object = FindObjectByInstanceID(instanceID);
  if (object != nullptr && !HasMark(*object, kGarbageScanQueued))
    Queue(*object);
  // The ID goes back unchanged: the walk uses this remapping hook only to see each reference.
  return instanceID;
}

void UnusedAssetMarker::Drain()
{
  PPtrVisitor visitor(*this, kMarkingTransferFlags, false);
  while (!m_Stack.empty())
  {
    Object* object = m_Stack.back();
    // Popped before the visit, because the visit pushes newly found objects onto this same stack
    // through GenerateInstanceID. Long reference chains therefore grow the vector and not the call
    // stack.
    m_Stack.pop_back();
    object->TransferPPtrVisit(visitor);
    AddMark(*object, kGarbageScanQueued | kGarbageScanMarked);
  }
}

void CollectGarbageScanRoots(const ObjectList& all, ObjectList& roots, ObjectList& gameObjects, ObjectList& withScriptWrappers)
{
  for (Object* object : all)
  {
    object->SetCollectionMarks(0);
    if (object->GetCachedScriptWrapper() != nullptr)
      withScriptWrappers.push_back(object);
    int classID = object->GetClassID();
    if (classID == ClassID::GameObject)
    {
      gameObjects.push_back(object);
      // A scene GameObject is a root whatever its flags, and the continue keeps it from being
      // added twice. A persistent one falls through to the hide flag test and is otherwise only a
      // candidate.
      if (!object->IsPersistent())
      {
        roots.push_back(object);
        continue;
      }
    }
    else if (classID == ClassID::AssetBundle)
    {
      roots.push_back(object);
      continue;
    }
    if ((object->GetHideFlags() & kDontUnload) != 0)
      roots.push_back(object);
  }
  for (int slot = 0; slot < kManagerCount; ++slot)
  {
    // A manager may already be in the list through its hide flag. The duplicate is harmless, since
    // MarkFromRoots skips roots that are already queued.
    if (Object* manager = GetManagerBySlot(ManagerSlot(slot)))
      roots.push_back(manager);
  }
}

void MarkFromRoots(UnusedAssetMarker& marker, const ObjectList& roots, bool treatSceneGameObjectsAsOwners)
{
  for (Object* root : roots)
  {
    GameObject* gameObject = treatSceneGameObjectsAsOwners ? dynamic_pptr_cast<GameObject>(root) : nullptr;
    // A scene GameObject is marked without visiting its own references; its loaded components are
    // queued directly instead. Persistent GameObjects take the ordinary path below.
    if (gameObject != nullptr && !gameObject->IsPersistent())
    {
      AddMark(*gameObject, kGarbageScanQueued | kGarbageScanMarked);
      for (const ComponentPair& pair : gameObject->GetComponentContainer())
      {
        int id = pair.component.GetInstanceID();
        Object* component = id != 0 ? FindObjectByInstanceID(id) : nullptr;
        if (component == nullptr || HasMark(*component, kGarbageScanQueued))
          continue;
        // Scene hierarchies are all roots: their links need no walk.
        if (pair.classID == ClassID::Transform)
          AddMark(*component, kGarbageScanQueued | kGarbageScanMarked);
        else
          marker.Queue(*component);
      }
    }
    else if (!HasMark(*root, kGarbageScanQueued))
      marker.Queue(*root);
    marker.Drain();
  }
}

int GarbageCollectSharedAssets(bool markFromScripts)
{
  std::uint64_t start = ReadHighResTicks();
  int liveBefore = FindObjectsOfClass(ClassID::Object, nullptr, false);

  ObjectList all, roots, gameObjects, withWrappers;
  FindObjectsOfClass(ClassID::Object, &all, false);
  CollectGarbageScanRoots(all, roots, gameObjects, withWrappers);
  all.clear();

  UnusedAssetMarker marker;
  MarkFromRoots(marker, roots, true);

  // What managed code still holds: weaken every wrapper, collect, and see which
  // survived.
  ScriptComponentQueries* scripts = GetScriptComponentQueries();
  for (Object* object : withWrappers)
  {
    // A marked behaviour keeps its strong wrapper, since it stays loaded anyway. The loop after
    // the collection repeats this test to skip the same objects; that works because Drain waits
    // until that loop has ended.
    if (!(IsScriptBehaviour(*object) && IsMarked(*object)))
      object->WeakenScriptWrapper();
  }
  if (scripts != nullptr)
    scripts->CollectGarbage();
  for (Object* object : withWrappers)
  {
    bool behaviour = IsScriptBehaviour(*object);
    if (behaviour && IsMarked(*object))
      continue;
    bool survived = object->RestoreScriptWrapper();
    // With markFromScripts a surviving wrapper makes its object one more root, followed by the
    // Drain below.
    if (survived && markFromScripts && !HasMark(*object, kGarbageScanQueued))
      marker.Queue(*object);
    // An unmarked behaviour whose wrapper was collected is noted here. The Drain below may still
    // mark it through another survivor; AddMark only adds bits, so both marks then stand together
    // and the sorting below sees the lost script.
    if (behaviour && !IsMarked(*object) && object->GetCachedScriptWrapper() == nullptr)
      AddMark(*object, kGarbageScanScriptLost);
  }
  marker.Drain();

  EnterObjectLock();
  // IDs, not pointers: deleting one GameObject's components may take objects
  // that a later entry names.
  InstanceIDList unmarkedGameObjects;
  for (Object* object : gameObjects)
  {
    // Scene GameObjects were all marked as roots, so what is collected here is persistent.
    if (!IsMarked(*object))
      unmarkedGameObjects.push_back(object->GetInstanceID());
  }
  for (int id : unmarkedGameObjects)
  {
    if (GameObject* gameObject = dynamic_pptr_cast<GameObject>(FindObjectByInstanceID(id)))
      DeleteGameObjectAndComponents(*gameObject);
  }

  InstanceIDList behavioursWithoutOwner, lostScriptObjects, unused;
  // The list is taken afresh, since the deletions above may have left the earlier pointers
  // dangling.
  FindObjectsOfClass(ClassID::Object, &all, false);
  for (Object* object : all)
  {
    bool marked = IsMarked(*object);
    if (IsScriptBehaviour(*object))
    {
      Component& behaviour = *static_cast<Component*>(object);
      bool hasGameObject = HasLiveGameObject(behaviour);
      // A behaviour is up for deletion only if it has neither a GameObject nor a mark. An unmarked
      // one on a live GameObject stays, and its script instance is rebuilt if the wrapper was
      // lost.
      if (!hasGameObject && !marked)
        behavioursWithoutOwner.push_back(object->GetInstanceID());
      else if (HasMark(*object, kGarbageScanScriptLost))
      {
        lostScriptObjects.push_back(object->GetInstanceID());
        if (hasGameObject && scripts != nullptr)
          scripts->RebuildScriptInstance(behaviour);
      }
    }
    else if (!marked)
    {
      // Unmarked GameObjects were deleted above, so one found here is reported and kept.
      if (object->GetClassID() == ClassID::GameObject)
        ENGINE_LOG_AT(kMarkedGameObjectSite, "Marking game object for unloading BUG", kLogModeError, object->GetInstanceID());
      else
        unused.push_back(object->GetInstanceID());
    }
  }
  all.clear();

  for (int id : behavioursWithoutOwner)
  {
    Object* object = FindObjectByInstanceID(id);
    // With script services present, MayUnloadBehaviour can veto the deletion.
    if (object != nullptr && (scripts == nullptr || scripts->MayUnloadBehaviour(*static_cast<Component*>(object))))
      DeleteObjectInternal(object);
  }
  PersistentManager* persistent = GetPersistentManagerInstance();
  for (int id : lostScriptObjects)
  {
    Object* object = FindObjectByInstanceID(id);
    // An earlier deletion may have removed the object, so it is loaded again by ID before its
    // owner is checked.
    if (object == nullptr)
      object = LoadObjectByInstanceID(id);
    if (object == nullptr)
      continue;
    if (HasLiveGameObject(*static_cast<Component*>(object)))
    {
      if (persistent != nullptr)
        persistent->RereadObjectFromFile(*object);
    }
    else
      DeleteObjectInternal(object);
  }
  for (int id : unused)
  {
    Object* object = FindObjectByInstanceID(id);
    // Mark and hide flag are read again at the last moment, as the entry was listed before the
    // deletions and rereads above.
    if (object != nullptr && !IsMarked(*object) && (object->GetHideFlags() & kDontUnload) == 0)
      DeleteObjectInternal(object);
  }

  int liveAfter = FindObjectsOfClass(ClassID::Object, nullptr, false);
  // A net figure: 500 objects before and 420 after give 80, and objects loaded during the run
  // lower it.
  int unloaded = liveBefore - liveAfter;
  LeaveObjectLock();
  // The stream lock ranks below the object lock: never taken while that is held.
  if (persistent != nullptr)
    persistent->UnloadUnusedStreams();

  // Nanoseconds to seconds here, then to milliseconds in the message: 25,000,000 ns become 0.025 s
  // and print as 25 ms.
  double seconds = double(HighResTicksToNanoseconds(ReadHighResTicks() - start)) * 0.000000001;
  ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d. Operation took %f ms.\n",
                unloaded, liveAfter, double(float(seconds) * 1000.0f));
  return unloaded;
}

/*
 * Copies objects in phases that share one RemapTable. First empty clones are produced and each
 * source and clone ID is recorded, then each source's data is passed through memory into its clone
 * and the references in it are redirected by the table, and last the clones are awoken. All clones
 * must exist before the first redirect, or references to later ones would stay on their sources.
 * The table must stay sorted by source ID, because lookups are binary searches.
 */
#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GameCode/ScriptComponentQueries.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/BlockListCacheReader.h"
#include "Runtime/Serialize/BlockListCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"

namespace
{
  // Keeps the table sorted while it grows: 15 goes between 10 and 20. The first pair for a source
  // wins; a second one is ignored.
  void InsertPair(RemapTable& table, int sourceID, int cloneID)
  {
    RemapTable::iterator at = std::lower_bound(table.begin(), table.end(), sourceID,
                                               [](const std::pair<int, int>& p, int id) { return p.first < id; });
    if (at == table.end() || at->first != sourceID)
      table.insert(at, std::make_pair(sourceID, cloneID));
  }

  // Returns 0 when the source has no clone, so callers treat 0 as "not copied".
  int FindClone(const RemapTable& table, int sourceID)
  {
    RemapTable::const_iterator at = std::lower_bound(table.begin(), table.end(), sourceID,
                                                     [](const std::pair<int, int>& p, int id) { return p.first < id; });
    return at != table.end() && at->first == sourceID ? at->second : 0;
  }

  class RemapFunctor : public PPtrVisitorFunctor
  {
  public:
    explicit RemapFunctor(const RemapTable& table) : m_Table(table) {}
    SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags) override
    {
      int clone = FindClone(m_Table, instanceID);
      return clone != 0 ? clone : instanceID;
    }
  private:
    // Held by reference, so the table must outlive the functor.
    const RemapTable& m_Table;
  };

  Object* Resolve(int instanceID)
  {
    // An object that is not in memory is loaded, so this may do more than a lookup.
    Object* object = FindObjectByInstanceID(instanceID);
    return object != nullptr ? object : LoadObjectByInstanceID(instanceID);
  }

  // Writing, reading and the reference visit share these flags, so that the read expects the same
  // layout the write produced.
  const TransferFlags kCloneTransferFlags = kSerializeCopyPasteTransfer;

  void CopyThroughMemory(Object& source, Object& clone, BlockListCacheWriter& writer)
  {
    DirectBinaryWrite write(kCloneTransferFlags);
    write.GetCachedWriter().InitWrite(writer);
    source.TransferDirectBinaryWrite(write);
    // Must come before the reader is made, which takes the writer's blocks and final length.
    write.GetCachedWriter().CompleteWriting();

    BlockListCacheReader blocks(writer.GetBlocks(), writer.GetLength(), BlockListCacheWriter::kBlockSize);
    DirectBinaryRead read(kCloneTransferFlags);
    read.GetCachedReader().InitRead(blocks, 0, writer.GetLength());
    clone.TransferDirectBinaryRead(read);
    read.GetCachedReader().EndRead();
  }

  Transform* TransformOf(GameObject& gameObject)
  {
    return static_cast<Transform*>(gameObject.FindComponentByExactClass(ClassID::Transform));
  }
}

GameObject* GetGameObjectOfObject(Object* object)
{
  if (object == nullptr)
    return nullptr;
  if (GameObject* gameObject = dynamic_pptr_cast<GameObject>(object))
    return gameObject;
  // A component stands for the GameObject it sits on; the result is null if it has none.
  if (Component* component = dynamic_pptr_cast<Component>(object))
    return component->GetGameObjectPtr();
  return nullptr;
}

Object* ProduceClone(Object& source)
{
  int classID = source.GetClassID();
  Object* clone = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
  if (clone == nullptr)
    return nullptr;
  // The class ID alone does not say which script a MonoBehaviour runs, so the script is assigned
  // here, before CloneObjectImpl reads any data into the clone.
  if (ClassDerivesFrom(classID, ClassID::MonoBehaviour))
  {
    if (ScriptComponentQueries* scripts = GetScriptComponentQueries())
      scripts->SetBehaviourScript(*static_cast<Component*>(clone), scripts->GetBehaviourScriptInstanceID(*static_cast<Component*>(&source)));
  }
  return clone;
}

Transform* CloneGameObjectHierarchy(GameObject& source, Transform* sourceTransform, RemapTable& table)
{
  // Iterative, parents before children and each GameObject before its
  // components, so deep hierarchies cannot exhaust the stack.
  struct Pending { GameObject* source; Transform* sourceTransform; Transform* cloneFather; int childIndex; };
  std::vector<Pending, STLAllocator<Pending, kMemSerializationTemp> > stack;
  // The root has no cloned father, so its child index of -1 is never used.
  stack.push_back({&source, sourceTransform, nullptr, -1});
  Transform* result = nullptr;
  while (!stack.empty())
  {
    // Taken by value, since the pushes below may reallocate the stack.
    Pending pending = stack.back();
    stack.pop_back();
    GameObject* clone = static_cast<GameObject*>(ProduceClone(*pending.source));
    // The whole subtree is dropped with it, as its children are never pushed. Its slot in the
    // father's child list stays null until the final loop.
    if (clone == nullptr)
      continue;
    InsertPair(table, pending.source->GetInstanceID(), clone->GetInstanceID());

    GameObject::Container& components = clone->GetComponentContainerInternal();
    const GameObject::Container& sourceComponents = pending.source->GetComponentContainer();
    components.reserve(sourceComponents.size());
    for (std::size_t i = 0; i < sourceComponents.size(); ++i)
    {
      Component* sourceComponent = pending.source->GetComponentAtIndex(int(i));
      // A component that cannot be produced is left out: nothing may link to it.
      Component* componentClone = sourceComponent != nullptr ? dynamic_pptr_cast<Component>(ProduceClone(*sourceComponent)) : nullptr;
      if (componentClone == nullptr)
        continue;
      ComponentPair pair;
      pair.classID = sourceComponents[i].classID;
      pair.component.SetObject(componentClone);
      components.push_back(pair);
      // The owner is linked in both directions by hand: the pair above leads from the GameObject
      // to the component, this call leads back.
      componentClone->SetGameObjectInternal(clone);
      InsertPair(table, sourceComponent->GetInstanceID(), componentClone->GetInstanceID());
    }

    if (pending.sourceTransform == nullptr)
      continue;
    // Found through the container filled above, so the components have to be cloned first.
    Transform* cloneTransform = TransformOf(*clone);
    if (cloneTransform == nullptr)
      continue;
    // Only the root comes without a cloned father, and its Transform becomes the result.
    if (pending.cloneFather != nullptr)
    {
      cloneTransform->SetParentLinkInternal(pending.cloneFather);
      pending.cloneFather->GetChildrenInternal()[std::size_t(pending.childIndex)].SetObject(cloneTransform);
    }
    else
      result = cloneTransform;

    int childCount = pending.sourceTransform->GetChildrenCount();
    // All slots are made up front, and each child later fills the one with its own index. Sibling
    // order thus holds even when a child fails: of three children with the middle one lost, slots
    // 0 and 2 are filled and then close up to 0 and 1.
    cloneTransform->GetChildrenInternal().resize(std::size_t(childCount));
    // Pushed backwards, so that child 0 is popped and cloned first.
    for (int i = childCount - 1; i >= 0; --i)
    {
      Transform* child = pending.sourceTransform->GetChild(i);
      GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
      if (childObject != nullptr)
        stack.push_back({childObject, child, cloneTransform, i});
    }
  }
  // Children that could not be copied leave no empty slots behind.
  for (const std::pair<int, int>& pair : table)
  {
    // The table also lists GameObjects and other components; the cast passes over them.
    Transform* transform = dynamic_pptr_cast<Transform>(FindObjectByInstanceID(pair.second));
    if (transform == nullptr)
      continue;
    Transform::TransformComList& children = transform->GetChildrenInternal();
    children.erase(std::remove_if(children.begin(), children.end(), [](const ImmediatePtr<Transform>& c) { return c.IsNull(); }), children.end());
  }
  return result;
}

void CollectAndProduceClones(Object& source, RemapTable& table)
{
  table.reserve(64);
  // A component as source also brings in its whole GameObject and the subtree below. Only an
  // object outside any GameObject is cloned alone.
  if (GameObject* gameObject = GetGameObjectOfObject(&source))
    CloneGameObjectHierarchy(*gameObject, TransformOf(*gameObject), table);
  else if (Object* clone = ProduceClone(source))
    InsertPair(table, source.GetInstanceID(), clone->GetInstanceID());
  std::sort(table.begin(), table.end());
}

Object* CloneObjectImpl(Object& source, RemapTable& table)
{
  CollectAndProduceClones(source, table);

  BlockListCacheWriter writer;
  RemapFunctor remap(table);
  PPtrVisitor visitor(remap, kCloneTransferFlags, true);
  for (const std::pair<int, int>& pair : table)
  {
    // Looked up by ID for each pair, so that an object gone in the meantime is skipped.
    Object* original = Resolve(pair.first);
    Object* clone = Resolve(pair.second);
    if (original == nullptr || clone == nullptr)
      continue;
    CopyThroughMemory(*original, *clone, writer);
    // Set after the copy, so that the source's own flag does not win: a GameObject in the copy
    // ends up active even if its source was not.
    if (GameObject* gameObject = dynamic_pptr_cast<GameObject>(clone))
      gameObject->SetActiveFlagInternal(true);
    // Comes after the copy, which has just filled the clone with the source's references; done
    // earlier, the redirected ones would be overwritten.
    clone->TransferPPtrVisit(visitor);
  }
  // The counterpart of the object passed in, not the root of the copy: for a component this is the
  // cloned component.
  int cloneID = FindClone(table, source.GetInstanceID());
  return cloneID != 0 ? FindObjectByInstanceID(cloneID) : nullptr;
}

namespace
{
  void AppendCloneSuffix(Object& clone)
  {
    EngineString name = MakeEngineString(clone.GetName());
    // Cloning a clone adds the suffix again: "Cube(Clone)" becomes "Cube(Clone)(Clone)".
    name += "(Clone)";
    clone.SetName(name.c_str());
  }

  Object* InstantiateWithoutAwake(Object& source, const Vector3f& position, const Quaternionf& rotation, RemapTable& table)
  {
    Object* clone = CloneObjectImpl(source, table);
    if (clone == nullptr)
      return nullptr;
    GameObject* gameObject = GetGameObjectOfObject(clone);
    Transform* transform = gameObject != nullptr ? TransformOf(*gameObject) : nullptr;
    AppendCloneSuffix(*clone);
    // Placed after the data copy, which would otherwise bring back the source's placement, and
    // before the awake phase, so that awake code sees the new one. Without a Transform the
    // position and rotation are ignored.
    if (transform != nullptr)
    {
      transform->SetPosition(position);
      transform->SetRotation(rotation);
    }
    return clone;
  }
}

Object* CloneObject(Object& source)
{
  RemapTable table;
  Object* clone = CloneObjectImpl(source, table);
  if (clone != nullptr)
    AppendCloneSuffix(*clone);
  // Runs even when clone is null, as the table may still hold others: a component that could not
  // be produced can have a GameObject that was.
  AwakeClonedObjects(table);
  // Awake code may destroy the clone, so the old pointer is only compared with a fresh lookup by
  // ID and not followed. A destroyed clone gives null.
  return clone != nullptr && FindObjectByInstanceID(FindClone(table, source.GetInstanceID())) == clone ? clone : nullptr;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
  RemapTable table;
  Object* clone = InstantiateWithoutAwake(source, position, rotation, table);
  AwakeClonedObjects(table);
  return clone != nullptr && FindObjectByInstanceID(FindClone(table, source.GetInstanceID())) == clone ? clone : nullptr;
}

// The table should come in empty: pairs already in it would be copied again, and an old pair for
// the same source would win over the new clone.
Object* InstantiateObjectWithoutAwake(Object& source, const Vector3f& position, const Quaternionf& rotation, RemapTable& table)
{
  return InstantiateWithoutAwake(source, position, rotation, table);
}

void AwakeClonedObjects(const RemapTable& table)
{
  AwakeQueue queue;
  queue.Reserve(table.size());
  for (const std::pair<int, int>& pair : table)
  {
    Object* clone = Resolve(pair.second);
    if (clone == nullptr)
      continue;
    // Cleared so that a copy of a hidden source is not hidden itself; this happens before the
    // clone is queued and awoken.
    clone->SetHideFlags(kHideNone);
    queue.Add(*clone);
  }
  // In copy order; an earlier awake may have destroyed a later clone, which is then skipped.
  queue.AwakeAllUnsorted(kAwakeInstantiateOrCreate);
}

/*
 * Checks whether a component may be removed and destroys objects according to their kind:
 * components are deactivated and unlinked first, GameObjects go with their whole hierarchy, asset
 * bundles are refused and other objects are deleted directly. Callbacks run in between and may
 * destroy objects themselves, so instance IDs are kept across them and checked before a pointer is
 * used again. Delayed destruction ends in the same immediate path. The functions for asset
 * collection and file unloading skip these rules and delete under the object lock.
 */
#include "Runtime/GameObjects/ObjectDestruction.h"

#include <algorithm>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/Transform/GameObjectHierarchy.h"
#include "Runtime/GameObjects/ComponentRequirements.h"
#include "Runtime/GameObjects/GameObjectQueries.h"
#include "Runtime/GameObjects/GameObjectUtilitySupport.h"
#include "Runtime/GameCode/ScriptComponentQueries.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/FormatToString.h"

using namespace GameObjectUtilityDetail;

namespace
{
  constexpr LogSite kImmediateDestroyDisabledSite = {kUtilitySource, 940};
  constexpr LogSite kScriptDestroyedTwiceSite = {kUtilitySource, 955};
  constexpr LogSite kComponentOfDyingGameObjectSite = {kUtilitySource, 965};
  constexpr LogSite kComponentDependencySite = {kUtilitySource, 972};
  constexpr LogSite kComponentRemovalFailureSite = {kUtilitySource, 1010};
  constexpr LogSite kGameObjectDestroyedTwiceSite = {kUtilitySource, 1029};
  constexpr LogSite kAssetBundleDestroySite = {kUtilitySource, 1041};
  constexpr LogSite kUnloadBundleFailedSite = {"Runtime/Misc/SaveAndLoadHelper", 991};

  Transform* TransformOf(GameObject& gameObject)
  {
    return static_cast<Transform*>(gameObject.FindComponentByExactClass(ClassID::Transform));
  }

  typedef std::vector<int, STLAllocator<int, kMemBaseObject> > IDList;

  // The GameObjects of a hierarchy, parents before children, in child order.
  void CollectHierarchyTopDown(GameObject& root, IDList& out)
  {
    // The first callback runs before a GameObject's children and the second after them. For A with
    // children B and C this gives A, B, C, while the deletion order below gives B, C, A, each
    // preceded by its components.
    WalkGameObjectHierarchy(root, [&](GameObject& gameObject) { out.push_back(gameObject.GetInstanceID()); }, [](GameObject&) {});
  }

  // Deletion order: children's subtrees in child order, then the components in
  // list order, then the GameObject.
  void CollectDeletionOrder(GameObject& root, IDList& out)
  {
    WalkGameObjectHierarchy(root, [](GameObject&) {}, [&](GameObject& gameObject) {
      for (int i = 0; i < gameObject.GetComponentCount(); ++i)
      {
        if (Component* component = gameObject.GetComponentAtIndex(i))
          out.push_back(component->GetInstanceID());
      }
      out.push_back(gameObject.GetInstanceID());
    });
  }

  void DestroyObjectImmediateCallback(Object* object, void*)
  {
    // Passing false applies the dependency rules at the time the call runs, not when it was
    // scheduled.
    DestroyObjectImmediate(object, false);
  }
}

// A script shows as its script name plus " (Script)". Without script services, or with an empty
// name, the engine class name is used; null gives an empty string.
EngineString GetComponentDisplayName(Component* component)
{
  if (component == nullptr)
    return EngineString();
  if (IsScriptBehaviourClass(component->GetClassID()))
  {
    if (ScriptComponentQueries* scripts = GetScriptComponentQueries())
    {
      EngineString name = scripts->GetBehaviourScriptName(*component);
      if (!name.empty())
        return name + " (Script)";
    }
  }
  return GetClassNameByID(component->GetClassID());
}

// Removal is refused if another component depends on this one and no second component of the same
// kind could take its place. The message is left untouched for a null or unattached component and
// emptied on success, so callers should go by the return value.
bool CanRemoveComponent(Component* component, EngineString* message)
{
  if (component == nullptr)
    return false;
  GameObject* gameObject = component->GetGameObjectPtr();
  if (gameObject == nullptr || gameObject->FindComponentIndex(component) < 0)
    return false;
  int classID = component->GetClassID();
  if (classID == ClassID::Transform)
  {
    SetError(message, MakeEngineString("Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' on the game object instead. Destroying the transform component is not allowed."));
    return false;
  }

  ScriptComponentQueries* scripts = GetScriptComponentQueries();
  bool isScript = IsScriptBehaviourClass(classID);
  MonoClass* ownClass = isScript && scripts != nullptr ? scripts->GetBehaviourClass(*component) : nullptr;
  EngineString dependents;
  bool hasDependent = false;
  // Counts the component itself too, so 1 means it is the last of its kind.
  int sameKind = 0;
  auto appendDependent = [&](const EngineString& name) {
    if (hasDependent)
      dependents += ", ";
    dependents += name;
    hasDependent = true;
  };
  for (int i = 0; i < gameObject->GetComponentCount(); ++i)
  {
    int entryClassID = gameObject->GetComponentClassIDAtIndex(i);
    const RequiredClassList& required = GetRequiredComponentClasses(entryClassID);
    // The binary search needs the required class list in ascending order.
    if (std::binary_search(required.begin(), required.end(), classID))
      appendDependent(GetClassNameByID(entryClassID));
    Component* entry = nullptr;
    // The entry is fetched here only for scripts with services present; otherwise it stays null,
    // which the fallback further down allows for.
    if (scripts != nullptr && IsScriptBehaviourClass(entryClassID) && (entry = gameObject->GetComponentAtIndex(i)) != nullptr)
    {
      if (MonoClass* klass = scripts->GetBehaviourClass(*entry))
      {
        RequiredScriptTypeList types;
        scripts->GetRequiredComponents(klass, types);
        for (const RequiredScriptType& type : types)
        {
          if (type.klass != nullptr && IsComponentOfManagedClass(component, type.klass))
          {
            appendDependent(scripts->GetClassName(klass) + " (Script)");
            // One matching requirement is enough; going on could add the same script's name again.
            break;
          }
        }
      }
    }
    // Native components are of one kind when their class IDs are equal. Scripts can share a class
    // ID, so their managed classes are compared instead.
    if (!isScript)
      sameKind += entryClassID == classID ? 1 : 0;
    else if (IsScriptBehaviourClass(entryClassID) && scripts != nullptr)
    {
      Component* other = entry != nullptr ? entry : gameObject->GetComponentAtIndex(i);
      if (other != nullptr && scripts->GetBehaviourClass(*other) == ownClass)
        ++sameKind;
    }
    else if (IsScriptBehaviourClass(entryClassID) && gameObject->GetComponentAtIndex(i) == component)
      ++sameKind;
  }
  // With two components of the required kind the count is 2 and the first may go. The second then
  // counts 1 and is refused while the dependent is there.
  if (hasDependent && sameKind <= 1)
  {
    SetError(message, FormatToString("Can't remove %s because %s depends on it", GetComponentDisplayName(component).c_str(), dependents.c_str()));
    return false;
  }
  SetError(message, EngineString());
  return true;
}

void DestroyObjectImmediate(Object* object, bool skipDependencyCheck)
{
  // Tested before the null check, so even a null object logs the message here, with instance ID 0.
  if (GetDisableImmediateDestroy())
  {
    LogUtilityError(MakeEngineString("Destroying object immediately is not permitted during physics trigger and contact callbacks. You must use Destroy instead."),
                    kImmediateDestroyDisabledSite, object != nullptr ? object->GetInstanceID() : 0);
    return;
  }
  if (object == nullptr)
    return;
  int instanceID = object->GetInstanceID();
  const EngineString multipleTimes = MakeEngineString("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.");

  if (Component* component = dynamic_pptr_cast<Component>(object))
  {
    if (IsScriptBehaviourClass(component->GetClassID()))
    {
      ScriptComponentQueries* scripts = GetScriptComponentQueries();
      // Catches a behaviour that is destroyed again from within its own destruction.
      if (scripts != nullptr && scripts->IsBehaviourBeingDestroyed(*component))
      {
        LogUtilityError(multipleTimes, kScriptDestroyedTwiceSite, instanceID);
        return;
      }
    }
    GameObject* gameObject = component->GetGameObjectPtr();
    // An unattached component has no list to leave and no siblings to depend on it, so only the
    // callback and the deletion remain.
    if (gameObject == nullptr)
    {
      component->OnBeforeDestroy();
      if (IsStillAlive(instanceID, component))
        DeleteObject(component);
      return;
    }
    // The destruction of the GameObject has already listed its components for deletion, so a
    // separate request is refused.
    if (gameObject->IsBeingDestroyed())
    {
      LogUtilityError(multipleTimes, kComponentOfDyingGameObjectSite, instanceID);
      return;
    }
    if (!skipDependencyCheck)
    {
      EngineString message;
      if (!CanRemoveComponent(component, &message))
      {
        LogUtilityError(message, kComponentDependencySite, instanceID);
        return;
      }
    }
    if (gameObject->IsActive())
    {
      component->Deactivate(kWillDestroySingleComponentDeactivate);
      // The callbacks may have destroyed the component. The ID taken at the start is checked
      // before the pointer is used again, here and after OnBeforeDestroy.
      if (!IsStillAlive(instanceID, component))
        return;
    }
    component->OnBeforeDestroy();
    if (!IsStillAlive(instanceID, component))
      return;
    // The GameObject may have gone with the callbacks.
    gameObject = component->GetGameObjectPtr();
    int index = gameObject != nullptr ? gameObject->FindComponentIndex(component) : -1;
    // A component missing from the list is reported but still deleted below.
    if (index == -1)
      LogUtilityError(MakeEngineString("Component Removing internal failure"), kComponentRemovalFailureSite, instanceID);
    else
      gameObject->RemoveComponentAtIndex(index);
    // Comes after the removal from the list, so the GameObject keeps no entry for a deleted
    // component.
    DeleteObject(component);
    return;
  }

  if (GameObject* gameObject = dynamic_pptr_cast<GameObject>(object))
  {
    if (gameObject->IsBeingDestroyed())
    {
      LogUtilityError(multipleTimes, kGameObjectDestroyedTwiceSite, instanceID);
      return;
    }
    DestroyGameObjectHierarchy(*gameObject);
    return;
  }

  if (ClassDerivesFrom(object->GetClassID(), ClassID::AssetBundle))
  {
    LogUtilityError(MakeEngineString("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle."), kAssetBundleDestroySite, instanceID);
    return;
  }
  DeleteObject(object);
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
  int rootID = gameObject.GetInstanceID();
  // Both orders are taken by ID before any callback runs, so that objects a
  // callback destroys are skipped instead of touched again.
  IDList topDown;
  CollectHierarchyTopDown(gameObject, topDown);
  IDList deletion;
  CollectDeletionOrder(gameObject, deletion);

  for (int id : topDown)
  {
    GameObject* member = dynamic_pptr_cast<GameObject>(FindObjectByInstanceID(id));
    // Every member is told before anything is deleted, parents first. Members already being
    // destroyed are not told twice.
    if (member != nullptr && !member->IsBeingDestroyed())
      member->BeginDestruction();
  }
  // The root is looked up again because the callbacks may have destroyed it. Only the root needs
  // detaching from a parent, since the parents of the other members go with the hierarchy.
  if (GameObject* root = dynamic_pptr_cast<GameObject>(FindObjectByInstanceID(rootID)))
  {
    if (Transform* transform = TransformOf(*root))
      transform->RemoveFromParent();
  }
  for (int id : deletion)
  {
    // Members that a callback or an earlier deletion removed are no longer found and are skipped.
    if (Object* member = FindObjectByInstanceID(id))
      DeleteObject(member);
  }
}

void ScheduleObjectDestroy(Object* object, float delaySeconds)
{
  // The object is passed as a PPtr instead of a raw pointer, as it may be gone when the delay
  // ends. The call may run in fixed or dynamic frames.
  CallDelayed(&DestroyObjectImmediateCallback, PPtr<Object>(object), delaySeconds, nullptr, 0.0f, nullptr,
              kRunFixedFrameRate | kRunDynamicFrameRate);
}

void DeleteGameObjectAndComponents(GameObject& gameObject)
{
  // The unused-asset collection calls this with the lock already held, so the lock has to nest.
  EnterObjectLock();
  const GameObject::Container& components = gameObject.GetComponentContainer();
  for (const ComponentPair& pair : components)
  {
    // Only what is in memory; an unresolved ID is not loaded for this.
    int id = pair.component.GetInstanceID();
    if (id == 0)
      continue;
    if (Object* component = FindObjectByInstanceID(id))
      DeleteObjectInternal(component);
  }
  // Deleted last, because the loop above still reads the component container that belongs to it.
  DeleteObjectInternal(&gameObject);
  LeaveObjectLock();
}

void DestroyObjectsOfFile(const EngineString& path)
{
  PersistentManager* persistent = GetPersistentManagerInstance();
  if (persistent == nullptr)
    return;
  InstanceIDSet ids;
  persistent->CollectLoadedInstanceIDsAtPath(path, ids);
  EnterObjectLock();
  // The lock is held here, hence the Locked form of the lookup. IDs without a loaded object are
  // skipped.
  for (int id : ids)
    if (Object* object = FindObjectByInstanceIDLocked(id))
      DeleteObjectInternal(object);
  LeaveObjectLock();
  InstanceIDSet left;
  // A second collection shows whether anything survived. Survivors are only logged, and the file's
  // IDs are forgotten either way.
  persistent->CollectLoadedInstanceIDsAtPath(path, left);
  if (!left.empty())
    ENGINE_LOG_AT(kUnloadBundleFailedSite, "UnloadAssetBundle failed", kLogModeError, 0);
  persistent->ForgetFileInstanceIDs(path);
}

/*
 * Adds, removes and destroys components and GameObjects, builds the five built-in primitives and
 * searches active objects by tag. Adding runs from a name or class ID through
 * AddComponentToGameObject, which applies the refusals and adds missing requirements, to
 * ProduceAndAddComponent, which creates the object. The requirement table, built on first use,
 * serves CanRemoveComponent as well. Callbacks may destroy objects in the middle of this work, so
 * the adding and destroying code keeps instance IDs and looks them up again before using a
 * pointer. Script classes are reached through ScriptComponentQueries, which may be absent.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <map>
#include <set>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/PrimitiveServices.h"
#include "Runtime/Misc/ScriptComponentQueries.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
  const char* kUtilitySource = "Runtime/Misc/GameObjectUtility";

  void LogUtilityError(const EngineString& text, int line, int instanceID = 0)
  {
    WriteLogEntry(text.c_str(), 0, kUtilitySource, line, kLogModeError, instanceID);
  }

  void SetError(EngineString* error, const EngineString& text)
  {
    if (error != nullptr)
      *error = text;
  }

  // Maps a class ID to the IDs it directly requires, sorted and without duplicates.
  // AddComponentRequirement keeps that order, and the binary search in CanRemoveComponent depends
  // on it.
  typedef std::map<int, RequiredClassList, std::less<int>, STLAllocator<std::pair<const int, RequiredClassList>, kMemBaseObject> > RequirementMap;
  typedef std::map<int, bool, std::less<int>, STLAllocator<std::pair<const int, bool>, kMemBaseObject> > AllowMultipleMap;

  // The map is reached through a pointer that is not deleted here, so no destructor takes it away
  // at exit while other code may still look classes up.
  RequirementMap& Requirements()
  {
    static RequirementMap* map = ENGINE_NEW(RequirementMap, kMemBaseObject);
    return *map;
  }
  AllowMultipleMap& AllowMultiple()
  {
    static AllowMultipleMap* map = ENGINE_NEW(AllowMultipleMap, kMemBaseObject);
    return *map;
  }
  bool g_TablesBuilt = false;

  // Spreads one rule over the classes FindDerivedClassIDs returns for the dependent class, so a
  // later lookup needs just the class's own ID and no walk through base classes.
  void AddComponentRequirement(const char* dependent, const char* required)
  {
    int dependentID = GetClassIDByName(dependent);
    int requiredID = GetClassIDByName(required);
    // A name the class registry doesn't know drops the rule silently, so the table may name
    // classes that aren't registered.
    if (dependentID < 0 || requiredID < 0)
      return;
    ClassIDList derived;
    FindDerivedClassIDs(dependentID, derived, false);
    for (int classID : derived)
    {
      RequiredClassList& list = Requirements()[classID];
      // Finds the sorted position: 20 goes between 4 and 54, and a second 20 finds itself there
      // and isn't inserted again.
      RequiredClassList::iterator at = std::lower_bound(list.begin(), list.end(), requiredID);
      if (at == list.end() || *at != requiredID)
        list.insert(at, requiredID);
    }
  }

  bool IsClassAbstract(int classID)
  {
    const ClassInfo* info = GetClassInfo(classID);
    return info != nullptr && info->isAbstract;
  }

  bool IsScriptBehaviourClass(int classID)
  {
    return ClassDerivesFrom(classID, ClassID::MonoBehaviour);
  }

  const char* ClassNameOf(int classID)
  {
    return GetClassNameByID(classID).c_str();
  }

  // Adds one script requirement; false with the error text when it fails.
  bool AddRequiredScriptType(GameObject& gameObject, const RequiredScriptType& type, ScriptComponentQueries& scripts, EngineString& message)
  {
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
      Component* existing = gameObject.GetComponentAtIndex(i);
      if (existing != nullptr && IsComponentOfManagedClass(existing, type.klass))
        return true;
    }
    if (CompareIgnoringCase(type.nameSpace, "ZentuEngine") == 0)
    {
      // An engine type is added by its class ID. A name that isn't a registered Component class
      // falls through to the script search below.
      int classID = GetClassIDByNameString(type.name);
      if (classID >= 0 && ClassDerivesFrom(classID, ClassID::Component))
      {
        if (!CheckRequiredComponentClass(gameObject, classID, message))
          return false;
        return AddComponentToGameObject(gameObject, classID, nullptr, &message) != nullptr;
      }
    }
    MonoScript* script = scripts.FindScriptForClass(type.klass);
    // No script for the class counts as met, so the caller carries on without an error.
    if (script == nullptr)
      return true;
    return AddComponentToGameObject(gameObject, ClassID::MonoBehaviour, script, &message) != nullptr;
  }

  // Refusals of a script that cannot become a behaviour; empty when it can.
  EngineString CheckScriptForBehaviour(MonoScript* script, ScriptComponentQueries* scripts, MonoClass*& klass)
  {
    // Cleared at once, so the refusals made before the class is fetched leave the caller with
    // null. The class is meant for use when the returned text is empty.
    klass = nullptr;
    if (script == nullptr || scripts == nullptr)
      return MakeEngineString("Can't add script behaviour because the script couldn't be found.");
    EngineString scriptName = scripts->GetScriptName(*script);
    const char* name = scriptName.c_str();
    int state = scripts->GetCompileState(*script);
    if (state == 4)
      return FormatToString("Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!", name);
    // Fetched before the other states are examined, because state 5 needs the class to tell an
    // interface from an abstract class.
    klass = scripts->GetScriptClass(*script);
    if (state != 0)
    {
      // Comes ahead of the state tests below, so an editor script still compiling is reported for
      // its folder, not for the compilation.
      if (scripts->IsEditorScript(*script))
        return FormatToString("Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.", name);
      if (state == -1)
        return FormatToString("Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.", name);
      if (state == 5)
      {
        if (klass != nullptr && scripts->IsInterface(klass))
          return FormatToString("Can't add script behaviour %s. The script can't be an interface!", name);
        return FormatToString("Can't add script behaviour %s. The script class can't be abstract!", name);
      }
      return FormatToString("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    }
    // Even with state 0 the class must exist, since the caller passes klass on to
    // GetRequiredComponents.
    if (klass == nullptr)
      return FormatToString("Can't add script behaviour '%s'. The script needs to derive from MonoBehaviour!", name);
    if (scripts->IsGeneric(klass))
      return FormatToString("Can't add script behaviour '%s'. Generic MonoBehaviours are not supported.", name);
    return EngineString();
  }

  // Walks the names until a null pointer ends them; a failed name is logged and the rest are still
  // added. The caller runs va_start and va_end.
  void AddComponentsByNamesV(GameObject& gameObject, const char* first, va_list names)
  {
    if (first == nullptr)
      return;
    EngineString message;
    // An empty message: the refusal was logged where it happened.
    if (AddComponentByName(gameObject, first, &message) == nullptr && !message.empty())
      LogUtilityError(message, 375, gameObject.GetInstanceID());
    for (const char* name = va_arg(names, const char*); name != nullptr; name = va_arg(names, const char*))
    {
      message.clear();
      if (AddComponentByName(gameObject, name, &message) == nullptr && !message.empty())
        LogUtilityError(message, 383, gameObject.GetInstanceID());
    }
  }

  GameObject* NewGameObject(int line)
  {
    GameObject* gameObject = NewObjectWithLabel<GameObject>(kMemBaseObject, kUtilitySource, line, kMemBaseObject, kCreateObjectDefault);
    if (gameObject == nullptr)
      return nullptr;
    AssignRuntimeInstanceID(gameObject);
    return gameObject;
  }

  // Null when the object has no Transform. The lookup by exact class is what makes the static_cast
  // valid.
  Transform* TransformOf(GameObject& gameObject)
  {
    return static_cast<Transform*>(gameObject.FindComponentByExactClass(ClassID::Transform));
  }

  typedef std::vector<int, STLAllocator<int, kMemBaseObject> > IDList;

  // The GameObjects of a hierarchy, parents before children, in child order;
  // iterative so deep hierarchies cannot exhaust the stack.
  void CollectHierarchyTopDown(GameObject& root, IDList& out)
  {
    std::vector<GameObject*, STLAllocator<GameObject*, kMemBaseObject> > stack;
    stack.push_back(&root);
    while (!stack.empty())
    {
      GameObject* gameObject = stack.back();
      stack.pop_back();
      out.push_back(gameObject->GetInstanceID());
      if (Transform* transform = TransformOf(*gameObject))
      {
        // Pushed last to first, because the stack pops the latest entry. For a root with children
        // A and B, where A has child C, the output is root, A, C, B.
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
        {
          Transform* child = transform->GetChild(i);
          GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
          if (childObject != nullptr)
            stack.push_back(childObject);
        }
      }
    }
  }

  // Deletion order: children's subtrees in child order, then the components in
  // list order, then the GameObject.
  void CollectDeletionOrder(GameObject& root, IDList& out)
  {
    struct Frame { GameObject* gameObject; int nextChild; };
    std::vector<Frame, STLAllocator<Frame, kMemBaseObject> > stack;
    stack.push_back({&root, 0});
    while (!stack.empty())
    {
      Frame& frame = stack.back();
      Transform* transform = TransformOf(*frame.gameObject);
      if (transform != nullptr && frame.nextChild < transform->GetChildrenCount())
      {
        // Advanced before the push, because push_back may move the frames and leave the frame
        // reference dangling; the loop then fetches the top again.
        Transform* child = transform->GetChild(frame.nextChild++);
        GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject != nullptr)
          stack.push_back({childObject, 0});
        continue;
      }
      GameObject* gameObject = frame.gameObject;
      stack.pop_back();
      for (int i = 0; i < gameObject->GetComponentCount(); ++i)
      {
        if (Component* component = gameObject->GetComponentAtIndex(i))
          out.push_back(component->GetInstanceID());
      }
      // A root with child A, itself with child C, gives C's components, C, A's components, A, the
      // root's components, root.
      out.push_back(gameObject->GetInstanceID());
    }
  }

  void DestroyObjectImmediateCallback(Object* object, void*)
  {
    DestroyObjectImmediate(object, false);
  }

  struct PrimitiveRow
  {
    const char* name;
    const char* collider;
    const char* mesh;
  };
  // The type passed to CreatePrimitive indexes this table, so 0 is the sphere and 4 the plane;
  // reordering rows changes what callers get.
  const PrimitiveRow kPrimitives[] = {
    { "Sphere", "SphereCollider", "New-Sphere.fbx" },
    { "Capsule", "CapsuleCollider", "New-Capsule.fbx" },
    { "Cylinder", "CapsuleCollider", "New-Cylinder.fbx" },
    { "Cube", "BoxCollider", "Cube.fbx" },
    { "Plane", "MeshCollider", "New-Plane.fbx" },
  };
}

// ---------------------------------------------------------------- tables

void BuildComponentRequirementTables()
{
  if (g_TablesBuilt)
    return;
  // Set once and not cleared, so classes have to be registered before the first call; a name
  // missing then stays missing from both tables.
  g_TablesBuilt = true;
  // Each pair is dependent, then required. Just direct needs are listed: Joint names Rigidbody,
  // Rigidbody names Transform, and the recursion in AddComponentToGameObject follows the chain.
  static const char* const kRequirements[][2] = {
    { "Renderer", "Transform" }, { "MeshFilter", "Transform" }, { "ParticleAnimator", "Transform" },
    { "EllipsoidParticleEmitter", "Transform" }, { "WorldParticleCollider", "Transform" },
    { "ParticleSystem", "Transform" }, { "ParticleSystemRenderer", "Transform" }, { "Camera", "Transform" },
    { "Light", "Transform" }, { "Rigidbody", "Transform" }, { "GUIElement", "Transform" },
    { "AudioSource", "Transform" }, { "AudioListener", "Transform" }, { "AudioReverbZone", "Transform" },
    { "AudioLowPassFilter", "AudioBehaviour" }, { "AudioEchoFilter", "AudioBehaviour" },
    { "AudioDistortionFilter", "AudioBehaviour" }, { "AudioReverbFilter", "AudioBehaviour" },
    { "AudioHighPassFilter", "AudioBehaviour" }, { "AudioChorusFilter", "AudioBehaviour" },
    { "TextMesh", "Transform" }, { "Collider", "Transform" }, { "Joint", "Rigidbody" },
    { "ConstantForce", "Rigidbody" }, { "FlareLayer", "Camera" }, { "GUILayer", "Camera" },
    { "Halo", "Transform" }, { "Cloth", "Transform" }, { "ClothRenderer", "InteractiveCloth" },
    { "SkinnedCloth", "SkinnedMeshRenderer" },
  };
  for (const auto& row : kRequirements)
    AddComponentRequirement(row[0], row[1]);

  // Entries hold for the exact class and are not spread to derived ones, so each joint kind needs
  // its own name here.
  static const char* const kMultiple[] = {
    "HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint", "AudioSource", "Skybox", "MonoBehaviour", "NetworkView"
  };
  for (const char* name : kMultiple)
  {
    int classID = GetClassIDByName(name);
    if (classID >= 0)
      AllowMultiple()[classID] = true;
  }
}

// Returns a reference to a table entry, or to a shared empty list for a class without
// requirements, so callers needn't test for a missing entry.
const RequiredClassList& GetRequiredComponentClasses(int classID)
{
  BuildComponentRequirementTables();
  static const RequiredClassList* empty = ENGINE_NEW(RequiredClassList, kMemBaseObject);
  RequirementMap::const_iterator found = Requirements().find(classID);
  return found != Requirements().end() ? found->second : *empty;
}

bool AllowsMultipleComponents(int classID)
{
  BuildComponentRequirementTables();
  AllowMultipleMap::const_iterator found = AllowMultiple().find(classID);
  return found != AllowMultiple().end() && found->second;
}

// ---------------------------------------------------------------- adding

Component* AddComponentToGameObject(GameObject& gameObject, int classID, MonoScript* script, EngineString* error)
{
  if (!ClassDerivesFrom(classID, ClassID::Component))
  {
    SetError(error, FormatToString("Can't add component because '%s' is not derived from Component.", ClassNameOf(classID)));
    return nullptr;
  }
  // Classes in the multiple table pass, so a second AudioSource is accepted while a second Camera
  // is refused.
  if (gameObject.CountDerivedComponents(classID) > 0 && !AllowsMultipleComponents(classID))
  {
    SetError(error, FormatToString("Can't add component '%s' to %s because such a component is already added to the game object!",
                                   ClassNameOf(classID), gameObject.GetName()));
    return nullptr;
  }
  // Both conditions must hold: an object with this flag that isn't persistent still takes
  // components.
  if ((gameObject.GetHideFlags() & 8) != 0 && gameObject.IsPersistent())
  {
    SetError(error, FormatToString("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
                                   ClassNameOf(classID), gameObject.GetName()));
    return nullptr;
  }

  // A copy: adding a requirement may build the tables' other entries.
  RequiredClassList required = GetRequiredComponentClasses(classID);
  for (int requiredID : required)
  {
    if (gameObject.CountDerivedComponents(requiredID) > 0)
      continue;
    EngineString message;
    // The abstract check goes first because it can name the concrete choices. The recursive call
    // then meets the requirement's own needs: a joint on an empty object brings in Transform, then
    // Rigidbody, then itself.
    if (!CheckRequiredComponentClass(gameObject, requiredID, message) ||
        AddComponentToGameObject(gameObject, requiredID, nullptr, &message) == nullptr)
    {
      // Logged here, not handed back: the caller would log it a second time.
      LogUtilityError(message, 176, gameObject.GetInstanceID());
      return nullptr;
    }
  }

  if (classID != ClassID::MonoBehaviour)
  {
    if (IsClassAbstract(classID))
    {
      SetError(error, FormatToString("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                                     ClassNameOf(classID), ClassNameOf(classID)));
      return nullptr;
    }
    return ProduceAndAddComponent(gameObject, classID, script, error);
  }

  ScriptComponentQueries* scripts = GetScriptComponentQueries();
  MonoClass* klass = nullptr;
  EngineString refusal = CheckScriptForBehaviour(script, scripts, klass);
  // A null script or null services is refused by the check, so from here on scripts and klass can
  // be used without a test.
  if (!refusal.empty())
  {
    SetError(error, refusal);
    return nullptr;
  }
  RequiredScriptTypeList types;
  scripts->GetRequiredComponents(klass, types);
  for (const RequiredScriptType& type : types)
  {
    if (type.klass == nullptr)
      continue;
    EngineString message;
    // Unlike a failed engine requirement above, a failed script requirement is logged and the
    // behaviour is added anyway.
    if (!AddRequiredScriptType(gameObject, type, *scripts, message) && !message.empty())
      LogUtilityError(message, 312, gameObject.GetInstanceID());
  }
  return ProduceAndAddComponent(gameObject, ClassID::MonoBehaviour, script, error);
}

// Creates, attaches, binds the script and awakes, in that order. Callbacks can destroy the
// component on the way, so null may also mean that it was created and then vanished; error stays
// unset in that case.
Component* ProduceAndAddComponent(GameObject& gameObject, int classID, MonoScript* script, EngineString* error)
{
  Object* produced = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
  Component* component = dynamic_pptr_cast<Component>(produced);
  if (component == nullptr)
  {
    // An object that isn't a Component is deleted here, because nothing else has taken it over
    // yet.
    if (produced != nullptr)
      DeleteObject(produced);
    SetError(error, FormatToString("Can't add component because the component '%s' can't be produced.", ClassNameOf(classID)));
    return nullptr;
  }
  // Taken while the pointer is certainly valid. The later checks compare what this ID finds with
  // the pointer's value and don't dereference it.
  int componentID = component->GetInstanceID();
  // Gives the component its reset state before AddComponentInternal can awaken it.
  component->Reset();
  gameObject.AddComponentInternal(component);
  // The awake and the add message may have destroyed it.
  if (FindObjectByInstanceID(componentID) != component)
    return nullptr;
  if (IsScriptBehaviourClass(classID))
  {
    if (ScriptComponentQueries* scripts = GetScriptComponentQueries())
      scripts->SetBehaviourScript(*component, script != nullptr ? scripts->GetScriptInstanceID(*script) : 0);
  }
  // Repeated now that the script is bound; the first reset ran before a behaviour had its script.
  component->Reset();
  component->ResetFromContext();
  component->Awake(kAwakeInstantiateOrCreate);
  return FindObjectByInstanceID(componentID) == component ? component : nullptr;
}

// Passes concrete classes and leaves error untouched for them. An abstract class can't be created
// automatically, so the text lists the derived ones the user may add first.
bool CheckRequiredComponentClass(GameObject& gameObject, int classID, EngineString& error)
{
  if (!IsClassAbstract(classID))
    return true;
  ClassIDList concrete;
  FindDerivedClassIDs(classID, concrete, true);
  // Sorted by class ID so the names come in a fixed order, in the form 'A' or 'B' or 'C'.
  std::sort(concrete.begin(), concrete.end());
  EngineString list;
  for (std::size_t i = 0; i < concrete.size(); ++i)
  {
    if (i != 0)
      list += " or ";
    list += "'";
    list += ClassNameOf(concrete[i]);
    list += "'";
  }
  error = FormatToString("Adding component failed. Add required component of type %s to the game object '%s' first.", list.c_str(), gameObject.GetName());
  return false;
}

// Tries an engine class first and a script class second, so an engine component wins over a script
// of the same name.
Component* AddComponentByName(GameObject& gameObject, const char* name, EngineString* error)
{
  if (name == nullptr)
    name = "";
  static const char kPrefix[] = "ZentuEngine.";
  // "ZentuEngine.Light" becomes "Light"; sizeof counts the closing zero, hence the minus one. The
  // comparison is case-sensitive.
  if (std::strncmp(name, kPrefix, sizeof(kPrefix) - 1) == 0)
    name += sizeof(kPrefix) - 1;
  int classID = GetClassIDByName(name);
  // The plain name MonoBehaviour goes this way with a null script, which AddComponentToGameObject
  // refuses.
  if (classID >= 0 && ClassDerivesFrom(classID, ClassID::Component))
    return AddComponentToGameObject(gameObject, classID, nullptr, error);
  if (ScriptComponentQueries* scripts = GetScriptComponentQueries())
  {
    if (MonoScript* script = scripts->FindScriptByClassName(MakeEngineString(name)))
      return AddComponentToGameObject(gameObject, ClassID::MonoBehaviour, script, error);
  }
  // Reached when neither search gave a result; a negative ID separates an unknown name from a
  // class that isn't a Component.
  if (classID < 0)
    SetError(error, FormatToString("Can't add component because class '%s' doesn't exist!", name));
  else
    SetError(error, FormatToString("Can't add component because '%s' is not derived from Component.", name));
  return nullptr;
}

void AddComponentsByNames(GameObject& gameObject, const char* first, ...)
{
  va_list names;
  va_start(names, first);
  AddComponentsByNamesV(gameObject, first, names);
  va_end(names);
}

GameObject* CreateGameObjectWithComponents(const EngineString& name, const char* firstComponent, ...)
{
  GameObject* gameObject = NewGameObject(413);
  if (gameObject == nullptr)
    return nullptr;
  // Components come last, so they join an object that is already named, awake and active.
  gameObject->Reset();
  gameObject->SetName(name.c_str());
  gameObject->Awake(kAwakeInstantiateOrCreate);
  gameObject->Activate();
  va_list names;
  va_start(names, firstComponent);
  AddComponentsByNamesV(*gameObject, firstComponent, names);
  va_end(names);
  return gameObject;
}

GameObject* CreateGameObjectWithHideFlags(const EngineString& name, bool activate, int hideFlags, const char* firstComponent, ...)
{
  GameObject* gameObject = NewGameObject(440);
  if (gameObject == nullptr)
    return nullptr;
  // Set before any component is added, because AddComponentToGameObject reads these flags.
  gameObject->SetHideFlags(hideFlags);
  gameObject->Reset();
  gameObject->SetName(name.c_str());
  gameObject->Awake(kAwakeInstantiateOrCreate);
  if (activate)
    gameObject->Activate();
  va_list names;
  va_start(names, firstComponent);
  AddComponentsByNamesV(*gameObject, firstComponent, names);
  va_end(names);
  return gameObject;
}

// ---------------------------------------------------------------- removing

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

// Refuses when a component on the object needs this one and no second of its kind would remain. A
// null or detached component gives false and leaves message as it was.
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
  // Kept apart from the text, so a dependent with an empty name still counts.
  bool hasDependent = false;
  // Includes the component itself, so 1 means it is the last of its kind.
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
    if (std::binary_search(required.begin(), required.end(), classID))
      appendDependent(GetClassNameByID(entryClassID));
    Component* entry = nullptr;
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
            break;
          }
        }
      }
    }
    // Engine components are of one kind when their class IDs match, scripts when their managed
    // classes match. Without script services a behaviour counts itself alone.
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
  // With one AudioSource and a script that requires it, sameKind is 1 and removal is refused; with
  // two it is 2 and one may go.
  if (hasDependent && sameKind <= 1)
  {
    SetError(message, FormatToString("Can't remove %s because %s depends on it", GetComponentDisplayName(component).c_str(), dependents.c_str()));
    return false;
  }
  SetError(message, EngineString());
  return true;
}

// ---------------------------------------------------------------- destroying

void DestroyObjectImmediate(Object* object, bool skipDependencyCheck)
{
  // Comes before the null test, so a forbidden call is logged even for null.
  if (GetDisableImmediateDestroy())
  {
    LogUtilityError(MakeEngineString("Destroying object immediately is not permitted during physics trigger and contact callbacks. You must use Destroy instead."),
                    940, object != nullptr ? object->GetInstanceID() : 0);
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
      // Catches a call made from the behaviour's own destruction callbacks, which would otherwise
      // start the destruction again.
      if (scripts != nullptr && scripts->IsBehaviourBeingDestroyed(*component))
      {
        LogUtilityError(multipleTimes, 955, instanceID);
        return;
      }
    }
    GameObject* gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
    {
      component->OnBeforeDestroy();
      if (FindObjectByInstanceID(instanceID) == component)
        DeleteObject(component);
      return;
    }
    if (gameObject->IsBeingDestroyed())
    {
      LogUtilityError(multipleTimes, 965, instanceID);
      return;
    }
    if (!skipDependencyCheck)
    {
      EngineString message;
      if (!CanRemoveComponent(component, &message))
      {
        LogUtilityError(message, 972, instanceID);
        return;
      }
    }
    if (gameObject->IsActive())
    {
      component->Deactivate(kWillDestroySingleComponentDeactivate);
      if (FindObjectByInstanceID(instanceID) != component)
        return;
    }
    component->OnBeforeDestroy();
    if (FindObjectByInstanceID(instanceID) != component)
      return;
    // The GameObject may have gone with the callbacks.
    gameObject = component->GetGameObjectPtr();
    // Searched for now, not earlier, because callbacks may have changed the component list and
    // shifted positions.
    int index = gameObject != nullptr ? gameObject->FindComponentIndex(component) : -1;
    if (index == -1)
      LogUtilityError(MakeEngineString("Component Removing internal failure"), 1010, instanceID);
    else
      gameObject->RemoveComponentAtIndex(index);
    // The list entry is removed before the object is deleted, so the GameObject isn't left
    // pointing at a dead component.
    DeleteObject(component);
    return;
  }

  if (GameObject* gameObject = dynamic_pptr_cast<GameObject>(object))
  {
    if (gameObject->IsBeingDestroyed())
    {
      LogUtilityError(multipleTimes, 1029, instanceID);
      return;
    }
    DestroyGameObjectHierarchy(*gameObject);
    return;
  }

  if (ClassDerivesFrom(object->GetClassID(), ClassID::AssetBundle))
  {
    LogUtilityError(MakeEngineString("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle."), 1041, instanceID);
    return;
  }
  DeleteObject(object);
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
  // Kept because a callback may delete the root, which would leave the gameObject reference
  // dangling.
  int rootID = gameObject.GetInstanceID();
  // Both orders are taken by ID before any callback runs, so that objects a
  // callback destroys are skipped instead of touched again.
  IDList topDown;
  CollectHierarchyTopDown(gameObject, topDown);
  IDList deletion;
  CollectDeletionOrder(gameObject, deletion);

  // BeginDestruction runs on parents before children and on the whole hierarchy before the first
  // deletion; members already in destruction are passed over.
  for (int id : topDown)
  {
    GameObject* member = dynamic_pptr_cast<GameObject>(FindObjectByInstanceID(id));
    if (member != nullptr && !member->IsBeingDestroyed())
      member->BeginDestruction();
  }
  // Just the root is unlinked, since the other parents are deleted too; its own parent survives
  // and must not keep the child.
  if (GameObject* root = dynamic_pptr_cast<GameObject>(FindObjectByInstanceID(rootID)))
  {
    if (Transform* transform = TransformOf(*root))
      transform->RemoveFromParent();
  }
  for (int id : deletion)
  {
    if (Object* member = FindObjectByInstanceID(id))
      DeleteObject(member);
  }
}

void ScheduleObjectDestroy(Object* object, float delaySeconds)
{
  // The object travels as a PPtr, not a raw pointer. The callback keeps the dependency check, so a
  // component can still be refused when its time comes.
  CallDelayed(&DestroyObjectImmediateCallback, PPtr<Object>(object), delaySeconds, nullptr, 0.0f, nullptr, 3);
}

void DeleteGameObjectAndComponents(GameObject& gameObject)
{
  // One lock spans the whole batch. Components go first, because the list being walked belongs to
  // the GameObject; DeleteObjectInternal must leave that list unchanged during the loop.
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
  DeleteObjectInternal(&gameObject);
  LeaveObjectLock();
}

// ---------------------------------------------------------------- primitives

void ResetAndAwakeObject(Object* object)
{
  if (object == nullptr)
    return;
  object->Reset();
  object->ResetFromContext();
  object->Awake(kAwakeNoReason);
}

GameObject* CreatePrimitive(int type)
{
  // Valid types are 0 to 4, the rows of kPrimitives.
  if (type < 0 || type >= int(sizeof(kPrimitives) / sizeof(kPrimitives[0])))
    return nullptr;
  const PrimitiveRow& row = kPrimitives[type];
  // The cast gives the end marker exactly the type that va_arg reads.
  GameObject* gameObject = CreateGameObjectWithComponents(MakeEngineString(row.name), "MeshFilter", row.collider, "MeshRenderer", static_cast<const char*>(nullptr));
  if (gameObject == nullptr)
    return nullptr;
  PrimitiveServices* services = GetPrimitiveServices();
  Component* filter = gameObject->FindComponentByClass(ClassID::MeshFilter);
  if (filter != nullptr && services != nullptr)
    services->SetSharedMesh(*filter, services->GetBuiltinResource(ClassID::Mesh, MakeEngineString(row.mesh)));
  // Done after the mesh is assigned, because the collider's first reset, while it was being added,
  // ran before there was one.
  ResetAndAwakeObject(gameObject->FindComponentByClass(ClassID::Collider));
  Component* renderer = gameObject->FindComponentByClass(ClassID::Renderer);
  if (renderer != nullptr && services != nullptr)
    services->SetMaterial(*renderer, services->GetBuiltinResource(ClassID::Material, MakeEngineString("Default-Diffuse.mat")), 0);
  return gameObject;
}

// ---------------------------------------------------------------- queries

bool IsComponentOfManagedClass(Component* component, MonoClass* klass)
{
  ScriptComponentQueries* scripts = GetScriptComponentQueries();
  return component != nullptr && klass != nullptr && scripts != nullptr && scripts->IsComponentOfManagedClass(*component, klass);
}

Component* FindComponentByClassOrScript(GameObject& gameObject, int classID, MonoScript* script)
{
  // Engine classes go straight to the GameObject; a behaviour needs its script, because different
  // scripts share the MonoBehaviour class ID.
  if (classID != ClassID::MonoBehaviour)
    return gameObject.FindComponentByClass(classID);
  ScriptComponentQueries* scripts = GetScriptComponentQueries();
  if (script == nullptr || scripts == nullptr)
    return nullptr;
  MonoClass* klass = scripts->GetScriptClass(*script);
  if (klass == nullptr)
    return nullptr;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i)
  {
    if (!IsScriptBehaviourClass(gameObject.GetComponentClassIDAtIndex(i)))
      continue;
    Component* component = gameObject.GetComponentAtIndex(i);
    if (component != nullptr && scripts->IsComponentOfManagedClass(*component, klass))
      return component;
  }
  return nullptr;
}

GameObject* FindGameObjectWithTag(int tag)
{
  // The walk covers the list of active tagged objects and stops at the first match in list order;
  // null means none.
  IntrusiveList& tagged = GetActiveGameObjectLists().tagged;
  for (IntrusiveListNode* node = tagged.First(); node != tagged.End(); node = node->GetNext())
  {
    if (node->GetData<GameObject>()->GetTag() == tag)
      return node->GetData<GameObject>();
  }
  return nullptr;
}

void FindGameObjectsWithTag(int tag, GameObjectPtrList& out)
{
  // Matches are appended and out isn't cleared, so a reused list keeps its earlier entries.
  IntrusiveList& tagged = GetActiveGameObjectLists().tagged;
  for (IntrusiveListNode* node = tagged.First(); node != tagged.End(); node = node->GetNext())
  {
    if (node->GetData<GameObject>()->GetTag() == tag)
      out.push_back(node->GetData<GameObject>());
  }
}

Component* FindMainCamera()
{
  const int kMainCameraTag = 5;
  IntrusiveList& tagged = GetActiveGameObjectLists().tagged;
  for (IntrusiveListNode* node = tagged.First(); node != tagged.End(); node = node->GetNext())
  {
    GameObject* gameObject = node->GetData<GameObject>();
    if (gameObject->GetTag() != kMainCameraTag)
      continue;
    // The cast to Behaviour gives access to GetEnabled. A disabled or missing camera doesn't end
    // the search: if the first tagged object has its camera off, the next one is tried.
    Behaviour* camera = dynamic_pptr_cast<Behaviour>(gameObject->FindComponentByClass(ClassID::Camera));
    if (camera != nullptr && camera->GetEnabled())
      return camera;
  }
  return nullptr;
}

void SendEngineMessageToAllGameObjects(const MessageIdentifier& message, MessageArgument& argument)
{
  ObjectList all;
  FindObjectsOfClass(ClassID::GameObject, &all, false);
  // A snapshot of IDs, since a handler may destroy or deactivate objects during the send; that is
  // why each one is looked up and tested again below. The set also makes delivery run in ascending
  // ID order, and objects created meanwhile are not in it.
  std::set<int, std::less<int>, STLAllocator<int, kMemBaseObject> > active;
  for (Object* object : all)
  {
    if (static_cast<GameObject*>(object)->IsActive())
      active.insert(object->GetInstanceID());
  }
  for (int id : active)
  {
    GameObject* gameObject = dynamic_pptr_cast<GameObject>(FindObjectByInstanceID(id));
    if (gameObject != nullptr && gameObject->IsActive())
      gameObject->SendEngineMessage(message, argument);
  }
}

EngineString FormatObjectDescription(Object* object)
{
  if (object == nullptr)
    return MakeEngineString("null");
  EngineString typeName;
  // Scripts show their full class name; others take the form "Lamp (ZentuEngine.Light)". An empty
  // script name falls back to the engine form.
  if (object->GetClassID() == ClassID::MonoBehaviour)
  {
    if (ScriptComponentQueries* scripts = GetScriptComponentQueries())
      typeName = scripts->GetBehaviourScriptFullClassName(*static_cast<Component*>(object));
  }
  if (typeName.empty())
    typeName = MakeEngineString("ZentuEngine.") + GetClassNameByID(object->GetClassID());
  return FormatToString("%s (%s)", object->GetName(), typeName.c_str());
}

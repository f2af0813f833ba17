/*
 * Implements the engine side of script requests: creating ScriptableObjects, destroying with a
 * delay, finding objects and components by managed type, sending messages and looking up tags. A
 * managed type is first mapped to an engine class ID or kept as a script class, the native search
 * runs, and WrapperOf or CreateScriptWrapperArray turns the result into managed objects. Code that
 * calls into scripts keeps instance IDs and not pointers, because a script may destroy or move
 * objects while it runs. Failures to create or find are logged and give null, whereas an unknown
 * tag raises a managed exception.
 */
#include "Runtime/Mono/ScriptingUtility.h"

#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  const char* const kSourceFile = "Runtime/Scripting/ScriptingUtility";
  const int kCubemapClassID = 89;
  const int kNewScriptableObjectWarningMode = 0x200;

  void LogError(const EngineString& message)
  {
    WriteLogEntryString(message, 0, kSourceFile, 0, kLogModeError);
  }

  Object* ResolveComponent(const ComponentPair& pair)
  {
    return pair.component.Get();
  }

  // The script instance's class is the wanted class or derives from it.
  bool BehaviourIsOfScriptClass(Object& component, MonoClass* scriptClass)
  {
    if (!ClassDerivesFrom(component.GetClassID(), MonoBehaviour::kClassID))
      return false;
    MonoObject* instance = static_cast<MonoBehaviour&>(component).GetInstance();
    if (instance == nullptr)
      return false;
    // The last argument makes the runtime count interfaces too, so a search for an interface type
    // finds the behaviours that implement it.
    return gMono.mono_class_is_subclass_of(gMono.mono_object_get_class(instance), scriptClass, true);
  }

  MonoObject* WrapperOf(Object* object)
  {
    if (object == nullptr)
      return nullptr;
    // The managed side of a behaviour is its script instance, which may be null.
    // GetOrCreateScriptWrapper is kept for the other classes, as it makes nothing for a
    // MonoBehaviour.
    if (ClassDerivesFrom(object->GetClassID(), MonoBehaviour::kClassID))
      return static_cast<MonoBehaviour*>(object)->GetInstance();
    return GetOrCreateScriptWrapper(object);
  }

  // Visits the direct children only; callers that want the whole tree recurse from their visitor.
  // The result is true when at least one visit returned true, and a true does not end the walk.
  template<class Visit>
  bool ForEachChildGameObject(GameObject& gameObject, Visit visit)
  {
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr)
      return false;
    bool any = false;
    // Instance IDs first: a receiver may change the hierarchy while it runs.
    std::vector<int> children;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
      if (Transform* child = transform->GetChild(i))
        children.push_back(child->GetInstanceID());
    for (int id : children)
    {
      // A child destroyed by an earlier visit is no longer found and is skipped. One that was
      // merely moved to another parent is still visited, since its ID was already collected.
      Transform* child = static_cast<Transform*>(FindObjectByInstanceID(id));
      GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
      if (childObject != nullptr && visit(*childObject))
        any = true;
    }
    return any;
  }

  // The native part of a ScriptableObject: a behaviour without GameObject.
  MonoBehaviour* MakeScriptableObjectNative(MonoScript& script, MonoObject* instance)
  {
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (behaviour == nullptr)
      return nullptr;
    // The script is set before the reset and awake steps, so these already run on a behaviour that
    // knows its class. A null instance is passed when no managed object exists yet, and the
    // creators read the resulting one with GetInstance afterwards.
    behaviour->SetScript(PPtr<MonoScript>(&script), instance);
    behaviour->Reset();
    behaviour->ResetFromContext();
    behaviour->Awake(kAwakeInstantiateOrCreate);
    return behaviour;
  }
}

// Returns a script that is ready to be instantiated, or logs the first reason why there is none
// and returns null. Callers can therefore return without a message of their own.
MonoScript* FindScriptableObjectScript(MonoClass* klass)
{
  if (klass == nullptr)
  {
    LogError("Instance couldn't be created because type was null.");
    return nullptr;
  }
  EngineString name = GetMonoClassName(klass);
  MonoManager* manager = GetMonoManager();
  MonoScript* script = manager != nullptr ? manager->FindScriptForClass(klass) : nullptr;
  // A class of the game's assemblies that no stored script names gets one now.
  if (script == nullptr && manager != nullptr && manager->GetAssemblyIndexOfImage(gMono.mono_class_get_image(klass)) >= 2)
    script = CreateMonoScriptForClass(klass);
  // Still null when the class belongs to an assembly with index 0 or 1, when there is no manager,
  // or when making the script failed.
  if (script == nullptr)
  {
    LogError(FormatToString("Instance of %s couldn't be created because there is no script with that name.", name.c_str()));
    return nullptr;
  }
  // The kind is tested before the class, so a script of the wrong kind gets the message about
  // deriving from ScriptableObject even if its class is missing too.
  if (script->GetScriptKind() != kScriptKindScriptableObject)
  {
    LogError(FormatToString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name.c_str()));
    return nullptr;
  }
  if (script->GetClass() == nullptr)
  {
    LogError(FormatToString("Instance of %s couldn't be created. All script needs to successfully compile first!", name.c_str()));
    return nullptr;
  }
  return script;
}

MonoObject* CreateScriptableObjectFromType(MonoObject* systemType)
{
  MonoScript* script = FindScriptableObjectScript(systemType != nullptr ? GetMonoClassOfTypeObject(systemType) : nullptr);
  if (script == nullptr)
    return nullptr;
  // No instance is passed, so the managed object is the one the behaviour ends up with, null if
  // none came about.
  MonoBehaviour* behaviour = MakeScriptableObjectNative(*script, nullptr);
  return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}

// The look-up goes by name and can make a script on demand. The same three checks as in
// FindScriptableObjectScript follow, with the requested name in the messages.
MonoObject* CreateScriptableObjectFromName(const EngineString& className)
{
  MonoManager* manager = GetMonoManager();
  MonoScript* script = manager != nullptr ? manager->FindOrMakeScriptByName(className) : nullptr;
  if (script == nullptr)
  {
    LogError(FormatToString("Instance of %s couldn't be created because there is no script with that name.", className.c_str()));
    return nullptr;
  }
  if (script->GetScriptKind() != kScriptKindScriptableObject)
  {
    LogError(FormatToString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", className.c_str()));
    return nullptr;
  }
  if (script->GetClass() == nullptr)
  {
    LogError(FormatToString("Instance of %s couldn't be created. All script needs to successfully compile first!", className.c_str()));
    return nullptr;
  }
  MonoBehaviour* behaviour = MakeScriptableObjectNative(*script, nullptr);
  return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}

// Handles a ScriptableObject whose constructor was called directly. A nonzero instance ID means
// that the native part is already bound, so the normal creation path leaves here without a warning
// or a second native object.
void CreateNativeForScriptableObject(MonoObject* object)
{
  // The creators bind the instance before its constructor runs.
  if (object == nullptr || GetWrapperInstanceID(object) != 0)
    return;
  MonoClass* klass = gMono.mono_object_get_class(object);
  EngineString nameSpace = GetMonoClassNamespace(klass);
  EngineString name = GetMonoClassName(klass);
  // The dot is written only if there is a namespace: Game and Weapon give "Game.Weapon must be ...
  // new Weapon", while an empty namespace gives just "Weapon must be ...".
  WriteLogEntryString(FormatToString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                                     nameSpace.c_str(), nameSpace.empty() ? "" : ".", name.c_str(), name.c_str()),
                      0, kSourceFile, 0, kNewScriptableObjectWarningMode);
  // After the warning the object is still made usable: the existing managed instance is attached
  // to a new native part instead of a second instance being created.
  if (MonoScript* script = FindScriptableObjectScript(klass))
    MakeScriptableObjectNative(*script, object);
}

void DisableBehavioursOfGameObject(GameObject& gameObject)
{
  // The count is read again on each pass, so the loop stays within the list if disabling a
  // behaviour changes it.
  for (int i = 0; i < gameObject.GetComponentCount(); ++i)
  {
    Component* component = gameObject.GetComponentAtIndex(i);
    if (component != nullptr && ClassDerivesFrom(component->GetClassID(), Behaviour::kClassID))
      static_cast<Behaviour*>(component)->SetEnabled(false);
  }
}

// Without a delay, behaviours are disabled at once, so they are already switched off if the
// destruction itself happens later. With a delay such as 2.0 nothing changes until the scheduled
// time. An object that is already gone is ignored.
void DestroyObjectDelayed(PPtr<Object> reference, float delaySeconds)
{
  Object* object = reference;
  if (object == nullptr)
    return;
  // NaN counts as a delay: nothing is disabled now.
  if (delaySeconds <= 0.0f)
  {
    if (ClassDerivesFrom(object->GetClassID(), Behaviour::kClassID))
      static_cast<Behaviour*>(object)->SetEnabled(false);
    else if (object->GetClassID() == GameObject::kClassID)
    {
      GameObject& gameObject = *static_cast<GameObject*>(object);
      DisableBehavioursOfGameObject(gameObject);
      // The visitor's false only satisfies the walk's signature; the combined result is not used
      // here.
      ForEachChildGameObject(gameObject, [](GameObject& child) {
        DisableBehavioursOfGameObject(child);
        return false;
      });
    }
  }
  // The delay is passed on unchanged, so a negative value reaches the scheduler as it is.
  ScheduleObjectDestroy(object, delaySeconds);
}

bool IsFindableSceneObject(Object& object)
{
  if (object.IsPersistent())
    return false;
  if (object.GetClassID() == GameObject::kClassID)
    return static_cast<GameObject&>(object).IsActive();
  // Neither a GameObject nor a component, so there is no active state to ask for and being
  // non-persistent is enough.
  if (!ClassDerivesFrom(object.GetClassID(), Component::kClassID))
    return true;
  if (ClassDerivesFrom(object.GetClassID(), MonoBehaviour::kClassID))
  {
    MonoScript* script = static_cast<MonoBehaviour&>(object).GetScript();
    // A ScriptableObject is natively a behaviour without a GameObject, so the activity test below
    // does not suit it and it is accepted first.
    if (script != nullptr && script->GetScriptKind() == kScriptKindScriptableObject)
      return true;
  }
  return static_cast<Component&>(object).IsActive();
}

MonoArray* FindAllObjectsOfType(MonoObject* systemType, int mode)
{
  MonoClass* klass = systemType != nullptr ? GetMonoClassOfTypeObject(systemType) : nullptr;
  if (klass == nullptr)
  {
    LogError("FindAllObjectsOfType: Invalid Type");
    return nullptr;
  }
  int classID = GetEngineClassIDOfMonoClass(klass);
  // -1 marks a managed class with no engine class behind it, for example a plain C# class. The
  // native search below needs a valid ID.
  if (classID == -1)
  {
    LogError("FindAllObjectsOfType: The type has to be derived from ZentuEngine.Object. Type is " + GetMonoClassName(klass) + ".");
    return nullptr;
  }
  InstanceIDList ids;
  Object::FindAllDerivedObjects(classID, &ids, true);
  std::vector<MonoObject*> included;
  for (int id : ids)
  {
    Object* object = FindObjectByInstanceID(id);
    // An ID from the search may belong to an object that is not in memory, so a load is tried
    // before it is given up.
    if (object == nullptr)
      object = LoadObjectByInstanceID(id);
    if (object == nullptr)
      continue;
    // Objects flagged kDontUnload are left out in the other modes, even if their type matches.
    if ((object->GetHideFlags() & kDontUnload) != 0 && mode != kFindEverything)
      continue;
    if (mode == kFindSceneObjects && !IsFindableSceneObject(*object))
      continue;
    MonoObject* wrapper = WrapperOf(object);
    if (wrapper == nullptr)
      continue;
    int objectClass = object->GetClassID();
    // The native search knows engine classes only, so asking for one script class can bring back
    // behaviours of other scripts. The managed class of the wrapper settles it for behaviours and
    // for class 89; for the rest the class ID was enough.
    if ((ClassDerivesFrom(objectClass, MonoBehaviour::kClassID) || ClassDerivesFrom(objectClass, kCubemapClassID)) &&
        !gMono.mono_class_is_subclass_of(gMono.mono_object_get_class(wrapper), klass, true))
      continue;
    included.push_back(wrapper);
  }
  // Created only now that the number of accepted objects is known, so the array has no empty
  // slots. Its element type is the requested class.
  MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, included.size());
  if (array == nullptr)
    return nullptr;
  std::copy(included.begin(), included.end(), GetMonoArrayElements<MonoObject*>(array));
  return array;
}

// Appends matches to out, parent before children, and leaves earlier entries in place. A non-null
// scriptClass decides the match alone and classID is then ignored; without one, a classID of -1
// matches nothing.
bool GetComponentsImplementation(GameObject& gameObject, int classID, MonoClass* scriptClass, ObjectPointerList& out,
                                 bool firstOnly, bool recursive, bool includeInactive)
{
  bool appended = false;
  // An inactive object adds none of its own components unless includeInactive is set, but the
  // recursion below still visits its children.
  if (gameObject.IsActive() || includeInactive)
  {
    for (const ComponentPair& pair : gameObject.GetComponentContainer())
    {
      Object* component = ResolveComponent(pair);
      if (component == nullptr)
        continue;
      bool match = scriptClass != nullptr ? BehaviourIsOfScriptClass(*component, scriptClass)
                                          : classID != -1 && ClassDerivesFrom(component->GetClassID(), classID);
      if (!match)
        continue;
      out.push_back(component);
      appended = true;
      // Ends the loop for this object only. With firstOnly and recursive both set, a parent and
      // two children that each match give three entries, not one.
      if (firstOnly)
        break;
    }
  }
  if (recursive)
  {
    if (ForEachChildGameObject(gameObject, [&](GameObject& child) {
          return GetComponentsImplementation(child, classID, scriptClass, out, firstOnly, recursive, includeInactive);
        }))
      appended = true;
  }
  return appended;
}

MonoArray* GetComponentsOfType(GameObject& gameObject, MonoObject* systemType, bool typedArray, bool recursive, bool includeInactive)
{
  MonoClass* componentClass = GetMonoClassForClassIDFromManager(Component::kClassID);
  MonoClass* klass = systemType != nullptr ? GetMonoClassOfTypeObject(systemType) : nullptr;
  ObjectPointerList found;
  if (klass != nullptr)
  {
    // Built-in engine classes are matched by native class ID, found through the class name. Other
    // types go by managed class, with -1 in place of the ID.
    if (IsBuiltinEngineMonoClass(klass))
      GetComponentsImplementation(gameObject, GetClassIDByNameString(GetMonoClassName(klass)), nullptr, found, false, recursive, includeInactive);
    else
      GetComponentsImplementation(gameObject, -1, klass, found, false, recursive, includeInactive);
  }
  // An untyped request, or one with a null type, gets an array of Component. A null type thus
  // yields an empty array and not null, provided the Component class is known.
  MonoClass* elementClass = typedArray && klass != nullptr ? klass : componentClass;
  if (elementClass == nullptr)
    return nullptr;
  return CreateScriptWrapperArray(found, elementClass);
}

MonoObject* GetComponentWrapperOfType(GameObject& gameObject, MonoObject* systemType)
{
  MonoClass* klass = systemType != nullptr ? GetMonoClassOfTypeObject(systemType) : nullptr;
  if (klass == nullptr)
    return nullptr;
  MonoManager* manager = GetMonoManager();
  int classID = manager != nullptr ? manager->GetBuiltinClassID(klass) : int(MonoManager::kNotBuiltinClass);
  // Two special values are kept apart here: kNotBuiltinClass sends the type to the script search
  // below, while -1 ends the look-up with null.
  if (classID != MonoManager::kNotBuiltinClass)
  {
    if (classID == -1)
      return nullptr;
    for (const ComponentPair& pair : gameObject.GetComponentContainer())
    {
      // The class ID stored in the pair is compared first, so components of other classes are not
      // resolved at all.
      if (!ClassDerivesFrom(pair.classID, classID))
        continue;
      if (Object* component = ResolveComponent(pair))
        return WrapperOf(component);
    }
    return nullptr;
  }
  ObjectPointerList found;
  // Only the first match on this object is wanted, hence firstOnly without recursion.
  // includeInactive is true so that the look-up also works on an inactive object, like the
  // built-in branch above.
  GetComponentsImplementation(gameObject, -1, klass, found, true, false, true);
  return found.empty() ? nullptr : WrapperOf(found.front());
}

MonoObject* GetComponentWrapperByName(GameObject& gameObject, const EngineString& name)
{
  int classID = GetClassIDByNameString(name);
  // Engine component names take precedence: once the name is a component class, the result is
  // final, even if null, and a script of the same name is not tried.
  if (classID != -1 && ClassDerivesFrom(classID, Component::kClassID))
    return WrapperOf(gameObject.FindComponentByClass(classID));
  MonoManager* manager = GetMonoManager();
  MonoScript* script = manager != nullptr ? manager->FindScriptByName(name) : nullptr;
  if (script == nullptr || script->GetClass() == nullptr)
    return nullptr;
  ObjectPointerList found;
  GetComponentsImplementation(gameObject, -1, script->GetClass(), found, true, false, true);
  return found.empty() ? nullptr : WrapperOf(found.front());
}

// True means that at least one behaviour had the method, whatever the method did. An inactive
// object receives nothing and gives false.
bool SendMessageToGameObject(GameObject& gameObject, const char* methodName, MonoObject* value)
{
  if (!gameObject.IsActive())
    return false;
  // By instance ID: a receiver may add or destroy components.
  std::vector<int> receivers;
  for (const ComponentPair& pair : gameObject.GetComponentContainer())
    if (pair.classID == MonoBehaviour::kClassID)
      receivers.push_back(pair.component.GetInstanceID());
  bool found = false;
  for (int id : receivers)
  {
    Object* object = FindObjectByInstanceID(id);
    // Each receiver is looked up again just before its call, so one destroyed by an earlier
    // receiver is skipped. A behaviour added meanwhile is not in the list and misses this message.
    if (object == nullptr || object->GetClassID() != MonoBehaviour::kClassID)
      continue;
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
    MonoMethod* method = behaviour.FindMethod(methodName);
    if (method == nullptr)
      continue;
    behaviour.CallMethodOrCoroutine(method, value);
    found = true;
  }
  return found;
}

// Delivers to the object first and then to each child's subtree. An inactive object does not
// receive the message itself, but its children are still visited.
bool BroadcastMessageToHierarchy(GameObject& gameObject, const char* methodName, MonoObject* value)
{
  int id = gameObject.GetInstanceID();
  bool found = SendMessageToGameObject(gameObject, methodName, value);
  // The receivers may have destroyed the object, which would leave the reference dangling. It is
  // not touched after the send; the walk continues only if the ID still finds the object.
  GameObject* self = static_cast<GameObject*>(FindObjectByInstanceID(id));
  if (self == nullptr)
    return found;
  if (ForEachChildGameObject(*self, [&](GameObject& child) { return BroadcastMessageToHierarchy(child, methodName, value); }))
    found = true;
  return found;
}

bool SendMessageUpwardsToParents(GameObject& gameObject, const char* methodName, MonoObject* value)
{
  // Up the chain by instance ID, taken before any receiver runs.
  std::vector<int> chain;
  chain.push_back(gameObject.GetInstanceID());
  // Each round adds the parent of the current transform. For A under B under C, starting at A, the
  // chain becomes A, B, C, and the round for C adds nothing because it has no parent.
  for (Transform* transform = gameObject.QueryComponent<Transform>(); transform != nullptr; transform = transform->GetParent())
    if (Transform* parent = transform->GetParent())
      if (GameObject* parentObject = parent->GetGameObjectPtr())
        chain.push_back(parentObject->GetInstanceID());
  bool found = false;
  for (int id : chain)
  {
    Object* object = FindObjectByInstanceID(id);
    // A destroyed or inactive link is passed over without ending the walk, so objects further up
    // still get the message. Moving an object during the calls does not change who is asked.
    if (object != nullptr && object->GetClassID() == GameObject::kClassID &&
        SendMessageToGameObject(*static_cast<GameObject*>(object), methodName, value))
      found = true;
  }
  return found;
}

namespace
{
  // Everything owned ends here, before the caller raises.
  int LookUpTag(MonoString* name, MonoException** exception)
  {
    EngineString text = MonoStringToEngineString(name);
    int tag = StringToTagID(text);
    // The exception is only built here, while the text it quotes still exists; raising it is left
    // to GetTagFromMonoString.
    if (tag == -1)
      *exception = MakeZentuException("Tag: %s is not defined!", text.c_str());
    return tag;
  }
}

int GetTagFromMonoString(MonoString* name)
{
  MonoException* exception = nullptr;
  int tag = LookUpTag(name, &exception);
  // A raise leaves without running destructors. At this point only an int and raw pointers are
  // held, as the engine string ended with LookUpTag, so nothing leaks.
  if (exception != nullptr)
    RaiseManagedException(exception);
  return tag;
}

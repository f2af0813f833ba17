#include "Runtime/GameObjects/AddComponent.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/GameObjects/ComponentRequirements.h"
#include "Runtime/GameObjects/GameObjectQueries.h"
#include "Runtime/GameObjects/GameObjectUtilitySupport.h"
#include "Runtime/GameCode/ScriptComponentQueries.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/Word.h"

using namespace GameObjectUtilityDetail;

namespace
{
  constexpr LogSite kFirstNamedComponentSite = {kUtilitySource, 375};
  constexpr LogSite kNextNamedComponentSite = {kUtilitySource, 383};
  constexpr LogSite kRequiredComponentSite = {kUtilitySource, 176};
  constexpr LogSite kScriptRequirementSite = {kUtilitySource, 312};
  // Allocation sites of the GameObjects made from component names.
  constexpr LogSite kCreateGameObjectSite = {kUtilitySource, 413};
  constexpr LogSite kCreateHiddenGameObjectSite = {kUtilitySource, 440};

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
      int classID = GetClassIDByNameString(type.name);
      if (classID >= 0 && ClassDerivesFrom(classID, ClassID::Component))
      {
        if (!CheckRequiredComponentClass(gameObject, classID, message))
          return false;
        return AddComponentToGameObject(gameObject, classID, nullptr, &message) != nullptr;
      }
    }
    MonoScript* script = scripts.FindScriptForClass(type.klass);
    if (script == nullptr)
      return true;
    return AddComponentToGameObject(gameObject, ClassID::MonoBehaviour, script, &message) != nullptr;
  }

  // Refusals of a script that cannot become a behaviour; empty when it can.
  EngineString CheckScriptForBehaviour(MonoScript* script, ScriptComponentQueries* scripts, MonoClass*& klass)
  {
    klass = nullptr;
    if (script == nullptr || scripts == nullptr)
      return MakeEngineString("Can't add script behaviour because the script couldn't be found.");
    EngineString scriptName = scripts->GetScriptName(*script);
    const char* name = scriptName.c_str();
    int state = scripts->GetCompileState(*script);
    if (state == kScriptClassNameDiffersFromFile)
      return FormatToString("Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!", name);
    klass = scripts->GetScriptClass(*script);
    if (state != kScriptUsable)
    {
      if (scripts->IsEditorScript(*script))
        return FormatToString("Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.", name);
      if (state == kScriptNotCompiledYet)
        return FormatToString("Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.", name);
      if (state == kScriptAbstractOrInterface)
      {
        if (klass != nullptr && scripts->IsInterface(klass))
          return FormatToString("Can't add script behaviour %s. The script can't be an interface!", name);
        return FormatToString("Can't add script behaviour %s. The script class can't be abstract!", name);
      }
      return FormatToString("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
    }
    if (klass == nullptr)
      return FormatToString("Can't add script behaviour '%s'. The script needs to derive from MonoBehaviour!", name);
    if (scripts->IsGeneric(klass))
      return FormatToString("Can't add script behaviour '%s'. Generic MonoBehaviours are not supported.", name);
    return EngineString();
  }

  void AddComponentsByNamesV(GameObject& gameObject, const char* first, va_list names)
  {
    if (first == nullptr)
      return;
    EngineString message;
    // An empty message: the refusal was logged where it happened.
    if (AddComponentByName(gameObject, first, &message) == nullptr && !message.empty())
      LogUtilityError(message, kFirstNamedComponentSite, gameObject.GetInstanceID());
    for (const char* name = va_arg(names, const char*); name != nullptr; name = va_arg(names, const char*))
    {
      message.clear();
      if (AddComponentByName(gameObject, name, &message) == nullptr && !message.empty())
        LogUtilityError(message, kNextNamedComponentSite, gameObject.GetInstanceID());
    }
  }

  GameObject* NewGameObject(const LogSite& site)
  {
    GameObject* gameObject = NewObjectWithLabel<GameObject>(kMemBaseObject, site.file, site.line, kMemBaseObject, kCreateObjectDefault);
    if (gameObject == nullptr)
      return nullptr;
    AssignRuntimeInstanceID(gameObject);
    return gameObject;
  }
}

Component* AddComponentToGameObject(GameObject& gameObject, int classID, MonoScript* script, EngineString* error)
{
  if (!ClassDerivesFrom(classID, ClassID::Component))
  {
    SetError(error, FormatToString("Can't add component because '%s' is not derived from Component.", ClassNameOf(classID)));
    return nullptr;
  }
  if (gameObject.CountDerivedComponents(classID) > 0 && !AllowsMultipleComponents(classID))
  {
    SetError(error, FormatToString("Can't add component '%s' to %s because such a component is already added to the game object!",
                                   ClassNameOf(classID), gameObject.GetName()));
    return nullptr;
  }
  if ((gameObject.GetHideFlags() & kNotEditable) != 0 && gameObject.IsPersistent())
  {
    SetError(error, FormatToString("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
                                   ClassNameOf(classID), gameObject.GetName()));
    return nullptr;
  }

  // A requirement's scripts may destroy the GameObject: it is looked up again after each.
  const int gameObjectID = gameObject.GetInstanceID();
  // A copy: adding a requirement may build the tables' other entries.
  RequiredClassList required = GetRequiredComponentClasses(classID);
  for (int requiredID : required)
  {
    if (gameObject.CountDerivedComponents(requiredID) > 0)
      continue;
    EngineString message;
    if (!CheckRequiredComponentClass(gameObject, requiredID, message) ||
        AddComponentToGameObject(gameObject, requiredID, nullptr, &message) == nullptr)
    {
      // Logged here, not handed back: the caller would log it a second time.
      if (!message.empty())
        LogUtilityError(message, kRequiredComponentSite, gameObjectID);
      return nullptr;
    }
    if (!IsStillAlive(gameObjectID, &gameObject))
      return nullptr;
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
    if (!AddRequiredScriptType(gameObject, type, *scripts, message) && !message.empty())
      LogUtilityError(message, kScriptRequirementSite, gameObjectID);
    if (!IsStillAlive(gameObjectID, &gameObject))
      return nullptr;
  }
  return ProduceAndAddComponent(gameObject, ClassID::MonoBehaviour, script, error);
}

Component* ProduceAndAddComponent(GameObject& gameObject, int classID, MonoScript* script, EngineString* error)
{
  struct ScriptLink { MonoScript* script; bool isBehaviour; };
  ScriptLink link = {script, IsScriptBehaviourClass(classID)};
  return ProduceAndAddComponentOfClass(gameObject, classID, [](Component& component, void* data) {
    const ScriptLink& link = *static_cast<const ScriptLink*>(data);
    if (!link.isBehaviour)
      return;
    if (ScriptComponentQueries* scripts = GetScriptComponentQueries())
      scripts->SetBehaviourScript(component, link.script != nullptr ? scripts->GetScriptInstanceID(*link.script) : 0);
  }, &link, error);
}

bool CheckRequiredComponentClass(GameObject& gameObject, int classID, EngineString& error)
{
  if (!IsClassAbstract(classID))
    return true;
  ClassIDList concrete;
  FindDerivedClassIDs(classID, concrete, true);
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

Component* AddComponentByName(GameObject& gameObject, const char* name, EngineString* error)
{
  if (name == nullptr)
    name = "";
  static const char kPrefix[] = "ZentuEngine.";
  if (std::strncmp(name, kPrefix, sizeof(kPrefix) - 1) == 0)
    name += sizeof(kPrefix) - 1;
  int classID = GetClassIDByName(name);
  if (classID >= 0 && ClassDerivesFrom(classID, ClassID::Component))
    return AddComponentToGameObject(gameObject, classID, nullptr, error);
  if (ScriptComponentQueries* scripts = GetScriptComponentQueries())
  {
    if (MonoScript* script = scripts->FindScriptByClassName(MakeEngineString(name)))
      return AddComponentToGameObject(gameObject, ClassID::MonoBehaviour, script, error);
  }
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
  GameObject* gameObject = NewGameObject(kCreateGameObjectSite);
  if (gameObject == nullptr)
    return nullptr;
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
  GameObject* gameObject = NewGameObject(kCreateHiddenGameObjectSite);
  if (gameObject == nullptr)
    return nullptr;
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

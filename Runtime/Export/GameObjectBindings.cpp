// Script access to game objects (ZentuEngine.GameObject): construction, component
// shortcuts and additions, GetComponent(s), layer, active, tags, searches and the
// SendMessage family.
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Export/GameObjectBindingSupport.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/GameObjectQueries.h"
#include "Runtime/GameObjects/Primitives.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  MonoObject* GameObjectGetTransform(MonoObject* self)
  {
    GameObject& gameObject = *ResolveScriptObjectOrRaise<GameObject>(self);
    // Looks for exactly the Transform class, unlike the component shortcuts further down, which
    // use FindComponentByClass.
    return GetOrCreateScriptWrapper(gameObject.FindComponentByExactClass(Transform::kClassID));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_transform", &GameObjectGetTransform);

namespace
{
  MonoObject* GameObjectGetComponentCall(MonoObject* self, MonoObject* type)
  {
    // The raise for a dead or foreign wrapper comes first, so the lookup always has a real
    // GameObject to work on.
    return GetComponentWrapperOfType(*GameObjectOrRaise(self), type);
  }

  MonoObject* GameObjectGetComponentByNameCall(MonoObject* self, MonoString* name)
  {
    // The game object is resolved before the name is converted, so a raise happens while there is
    // no string to release. The other calls that take both keep this order.
    GameObject* gameObject = GameObjectOrRaise(self);
    EngineString text = MonoStringToEngineString(name);
    return GetComponentWrapperByName(*gameObject, text);
  }

  MonoArray* GameObjectGetComponentsInternalCall(MonoObject* self, MonoObject* type, bool typed, bool recursive, bool includeInactive)
  {
    // The three flags are passed on untouched; GetComponentsOfType decides what they mean for the
    // array's element type and contents.
    return GetComponentsOfType(*GameObjectOrRaise(self), type, typed, recursive, includeInactive);
  }

  bool GameObjectGetActiveCall(MonoObject* self)
  {
    return GameObjectOrRaise(self)->IsActive();
  }

  bool GameObjectCompareTagCall(MonoObject* self, MonoString* tag)
  {
    GameObject* gameObject = GameObjectOrRaise(self);
    // Tags are compared as numbers: the text is turned into its tag number and set against the one
    // the object holds, so no tag name is built for the object.
    return gameObject->GetTag() == GetTagFromMonoString(tag);
  }

  // A function type, not a pointer type, which is why the template parameter below adds the star.
  typedef bool MessageRoutine(GameObject&, const char*, MonoObject*);

  // The routine is a template argument, so each message kind gets a function of its own with its
  // own address to register. Adding another kind takes one more registration and no new body. The
  // trailing int is part of the managed signature and is not read.
  template<MessageRoutine* Routine>
  bool GameObjectMessageCall(MonoObject* self, MonoString* name, MonoObject* value, int)
  {
    GameObject* gameObject = GameObjectOrRaise(self);
    EngineString text = MonoStringToEngineString(name);
    // The routine gets a pointer into text, which is valid only until this function returns, so it
    // must not keep the pointer.
    return Routine(*gameObject, text.c_str(), value);
  }

}

REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::GetComponent", &GameObjectGetComponentCall);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::GetComponentByName", &GameObjectGetComponentByNameCall);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::GetComponentsInternal", &GameObjectGetComponentsInternalCall);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_active", &GameObjectGetActiveCall);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::CompareTag", &GameObjectCompareTagCall);
// These three managed methods share one body and differ only in the routine given as template
// argument.
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::SendMessage", &GameObjectMessageCall<&SendMessageToGameObject>);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::BroadcastMessage", &GameObjectMessageCall<&BroadcastMessageToHierarchy>);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::SendMessageUpwards", &GameObjectMessageCall<&SendMessageUpwardsToParents>);

namespace
{
  // The file and line that log entries from the calls below report. They are fixed values and do
  // not follow the position of the code in this file.
  constexpr LogSite kAddComponentByNameSite = {"Runtime/Export/GameObjectExport", 29};
  constexpr LogSite kAddComponentByTypeSite = {"Runtime/Export/GameObjectExport", 69};
  constexpr LogSite kPlayAnimationSite = {"Runtime/ExportGenerated/StandalonePlayer/ZentuEngineGameObject", 389};
  constexpr LogSite kStopAnimationSite = {"Runtime/ExportGenerated/StandalonePlayer/ZentuEngineGameObject", 396};

  MonoObject* GameObjectCreatePrimitive(int type)
  {
    return GetOrCreateScriptWrapper(CreatePrimitive(type));
  }

  // Static batching is decided when a player is built; at run time nothing is static.
  bool GameObjectGetIsStatic(MonoObject* self)
  {
    // Called only for its check: a destroyed game object raises here instead of quietly reading as
    // false.
    GameObjectOrRaise(self);
    return false;
  }

  void GameObjectSetIsStatic(MonoObject* self, bool)
  {
    // The new value is ignored, so setting true still reads back as false, but a dead wrapper
    // raises as it does in the getter.
    GameObjectOrRaise(self);
  }

  MonoObject* GameObjectGetCamera(MonoObject* self)
  {
    // The shortcuts from here to guiElement follow one pattern: resolve the game object or raise,
    // find a component by class number, and hand the result to the wrapper call. Nothing is
    // cached, so each read searches again.
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(ClassID::Camera));
  }

  MonoObject* GameObjectGetLight(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(ClassID::Light));
  }

  MonoObject* GameObjectGetRigidbody(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(ClassID::Rigidbody));
  }

  MonoObject* GameObjectGetNetworkView(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(NetworkView::kClassID));
  }

  MonoObject* GameObjectGetCollider(MonoObject* self)
  {
    // Asks by class and not by exact class, so this getter depends on FindComponentByClass
    // accepting the concrete kinds of collider.
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(ClassID::Collider));
  }

  MonoObject* GameObjectGetConstantForce(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(ClassID::ConstantForce));
  }

  MonoObject* GameObjectGetHingeJoint(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(ClassID::HingeJoint));
  }

  MonoObject* GameObjectGetParticleEmitter(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(ClassID::ParticleEmitter));
  }

  MonoObject* GameObjectGetRenderer(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(ClassID::Renderer));
  }

  MonoObject* GameObjectGetAudio(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(ClassID::AudioSource));
  }

  MonoObject* GameObjectGetGuiText(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(ClassID::GUIText));
  }

  MonoObject* GameObjectGetGuiTexture(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(ClassID::GUITexture));
  }

  MonoObject* GameObjectGetGuiElement(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(GameObjectOrRaise(self)->FindComponentByClass(ClassID::GUIElement));
  }

  int GameObjectGetLayer(MonoObject* self) { return GameObjectOrRaise(self)->GetLayer(); }
  void GameObjectSetLayer(MonoObject* self, int layer) { GameObjectOrRaise(self)->SetLayer(layer); }
  // Affects this object alone through the helper shared with Component; false becomes a normal
  // deactivation. SetActiveRecursively is a separate call on the object.
  void GameObjectSetActive(MonoObject* self, bool active) { SetGameObjectActive(*GameObjectOrRaise(self), active); }
  void GameObjectSetActiveRecursively(MonoObject* self, bool state) { GameObjectOrRaise(self)->SetActiveRecursively(state); }
  // The helper looks the name up by the low 16 bits of the tag, so a tag of -1 is looked up as
  // 65535. A number without a name raises instead of giving an empty string.
  MonoString* GameObjectGetTag(MonoObject* self) { return TagNameOfGameObjectOrRaise(*GameObjectOrRaise(self)); }

  void GameObjectSetTag(MonoObject* self, MonoString* tag)
  {
    GameObject* gameObject = GameObjectOrRaise(self);
    // The text becomes a tag number before SetTag runs, so the game object stores the number and
    // not the string.
    gameObject->SetTag(GetTagFromMonoString(tag));
  }

  MonoObject* GameObjectFindWithTag(MonoString* tag)
  {
    return GetOrCreateScriptWrapper(FindGameObjectWithTag(GetTagFromMonoString(tag)));
  }

  MonoArray* GameObjectFindGameObjectsWithTag(MonoString* tag)
  {
    // The name is converted once, before the search, so the objects are matched by number.
    int number = GetTagFromMonoString(tag);
    GameObjectPtrList found;
    FindGameObjectsWithTag(number, found);
    // Copied because the array builder takes a list of Object pointers and not the search's own
    // list type.
    ObjectPointerList objects(found.begin(), found.end());
    // The element class comes from the Mono manager; without a manager the builder is given a null
    // class.
    return CreateScriptWrapperArray(objects, GetMonoManager() != nullptr ? GetMonoManager()->GetMonoClassForClassID(ClassID::GameObject) : nullptr);
  }

  // "Rigidbody" and "ZentuEngine.Rigidbody" name the same class; a refusal is logged
  // against the GameObject and gives null.
  MonoObject* GameObjectAddComponent(MonoObject* self, MonoString* className)
  {
    GameObject* gameObject = GameObjectOrRaise(self);
    EngineString name = MonoStringToEngineString(className);
    EngineString error;
    // Read before the add, because adding a component can run script code. The log entry below
    // then needs nothing from the game object.
    const int gameObjectID = gameObject->GetInstanceID();
    // An unsuccessful add gives null and may leave the reason in error, which is logged only when
    // it holds text.
    Component* component = AddComponentByName(*gameObject, name.c_str(), &error);
    if (component == nullptr)
    {
      // No text: logged where it happened, or the new component destroyed itself.
      if (!error.empty())
        WriteLogEntryString(error, 0, kAddComponentByNameSite.file, kAddComponentByNameSite.line, kLogModeLog, gameObjectID);
      return nullptr;
    }
    return GetOrCreateScriptWrapper(component);
  }

  MonoObject* GameObjectAddComponentWithType(MonoObject* self, MonoObject* type)
  {
    GameObject* gameObject = GameObjectOrRaise(self);
    MonoClass* klass = GetMonoClassOfTypeObject(type);
    // A type object with no class behind it gives null without a log entry, unlike the refusals
    // further down.
    if (klass == nullptr)
      return nullptr;
    int classID;
    MonoScript* script = nullptr;
    // Engine classes and script classes take different routes to a class number. For Rigidbody the
    // name is looked up and script stays null. For a script class Mover the number is always
    // MonoBehaviour, and the MonoScript says which class to create.
    if (IsBuiltinEngineMonoClass(klass))
      classID = GetClassIDByNameString(GetMonoClassName(klass));
    else
    {
      MonoManager* manager = GetMonoManager();
      script = manager != nullptr ? manager->FindScriptForClass(klass) : nullptr;
      // Reached when the manager knows no script for the class and also when there is no manager.
      // A MonoScript is made on the spot, so a class without a script asset can still be added.
      if (script == nullptr)
        script = CreateMonoScriptForClass(klass);
      // All script classes share this number, so it cannot tell them apart; that is the job of
      // script.
      classID = ClassID::MonoBehaviour;
    }
    EngineString error;
    const int gameObjectID = gameObject->GetInstanceID();
    // A negative number means that the name lookup found no such engine class. The add is skipped
    // and component stays null, which leads into the error branch.
    Component* component = classID >= 0 ? AddComponentToGameObject(*gameObject, classID, script, &error) : nullptr;
    if (component == nullptr)
    {
      // Only the unknown class needs its message written here, since AddComponentToGameObject was
      // not called and error is still empty. In the other failures error already holds whatever
      // the add put there.
      if (classID < 0)
        error = FormatToString("Can't add component because class '%s' doesn't exist!", GetMonoClassName(klass).c_str());
      // No text: logged where it happened, or the new component destroyed itself.
      if (!error.empty())
        WriteLogEntryString(error, 0, kAddComponentByTypeSite.file, kAddComponentByTypeSite.line, kLogModeLog, gameObjectID);
      return nullptr;
    }
    return GetOrCreateScriptWrapper(component);
  }

  // The managed constructor's side: a null name is the default one, an empty name stays empty.
  void GameObjectInternalCreate(MonoObject* self, MonoString* name)
  {
    GameObject* gameObject;
    {
      // Null and empty differ: null gives "New Game Object", while "" creates an object with an
      // empty name. The inner block releases the string before the wrapper is bound.
      EngineString text = name != nullptr ? MonoStringToEngineString(name) : EngineString("New Game Object");
      // The component names form a variable-length list that the nullptr ends, so a further name
      // must go before it. The new object starts with a Transform.
      gameObject = CreateGameObjectWithComponents(text, "Transform", nullptr);
    }
    // The managed object already exists, since its constructor is what called here. It is tied to
    // the new native object instead of a second wrapper being made.
    if (gameObject != nullptr)
      BindScriptWrapper(self, gameObject);
  }

  void GameObjectPlayAnimation(MonoObject*, MonoObject*)
  {
    // Only logs. The wrapper is not resolved, so this does not raise even for a destroyed game
    // object.
    ENGINE_LOG_AT(kPlayAnimationSite, "gameObject.PlayAnimation(); is not supported anymore. Use animation.Stop();", kLogModeError, 0);
  }

  void GameObjectStopAnimation(MonoObject*)
  {
    ENGINE_LOG_AT(kStopAnimationSite, "gameObject.StopAnimation(); is not supported anymore. Use animation.Stop();", kLogModeError, 0);
  }

  MonoObject* GameObjectFind(MonoString* name)
  {
    // Declared outside the block so that the result outlives the path string, which is released
    // before any wrapper is made.
    Transform* found;
    {
      EngineString path = MonoStringToEngineString(name);
      found = FindRootObjectByPath(path.c_str());
    }
    // The search gives a Transform, but the script asked for a GameObject, so the owner is
    // wrapped. No match gives null.
    return found != nullptr ? GetOrCreateScriptWrapper(found->GetGameObjectPtr()) : nullptr;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::CreatePrimitive", &GameObjectCreatePrimitive);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_isStatic", &GameObjectGetIsStatic);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::set_isStatic", &GameObjectSetIsStatic);
// Shares the isStatic getter, so both properties read false at run time, and changing that
// function changes both.
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_isStaticBatchable", &GameObjectGetIsStatic);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_camera", &GameObjectGetCamera);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_light", &GameObjectGetLight);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_rigidbody", &GameObjectGetRigidbody);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_networkView", &GameObjectGetNetworkView);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_collider", &GameObjectGetCollider);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_constantForce", &GameObjectGetConstantForce);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_hingeJoint", &GameObjectGetHingeJoint);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_particleEmitter", &GameObjectGetParticleEmitter);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_audio", &GameObjectGetAudio);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_renderer", &GameObjectGetRenderer);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_guiText", &GameObjectGetGuiText);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_guiTexture", &GameObjectGetGuiTexture);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_guiElement", &GameObjectGetGuiElement);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_layer", &GameObjectGetLayer);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::set_layer", &GameObjectSetLayer);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::set_active", &GameObjectSetActive);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::SetActiveRecursively", &GameObjectSetActiveRecursively);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::get_tag", &GameObjectGetTag);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::set_tag", &GameObjectSetTag);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::FindGameObjectWithTag", &GameObjectFindWithTag);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::FindGameObjectsWithTag", &GameObjectFindGameObjectsWithTag);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::AddComponent", &GameObjectAddComponent);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::Internal_AddComponentWithType", &GameObjectAddComponentWithType);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::Internal_CreateGameObject", &GameObjectInternalCreate);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::PlayAnimation", &GameObjectPlayAnimation);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::StopAnimation", &GameObjectStopAnimation);
REGISTER_INTERNAL_CALL("ZentuEngine.GameObject::Find", &GameObjectFind);

// Script access to components (ZentuEngine.Component): the shortcuts to its game object
// and Transform, GetComponent(s) and the SendMessage family on its game object.
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Export/GameObjectBindingSupport.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Network/NetworkView.h"

namespace
{
  // The component's game object; a component attached to none raises.
  GameObject& AttachedGameObject(MonoObject* self)
  {
    // Two failures are kept apart: an unresolvable self raises inside the resolver, while a live
    // component without a game object raises the message below. The final dereference depends on
    // that raise not returning.
    GameObject* gameObject = ResolveScriptObjectOrRaise<Component>(self)->GetGameObjectPtr();
    if (gameObject == nullptr)
      RaiseZentuException("The component is not attached to any game object!");
    return *gameObject;
  }

  // Searches by exact class, unlike the camera, light and similar shortcuts further down, which
  // use FindComponentByClass. A detached component raises before the search starts.
  MonoObject* ComponentGetTransform(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByExactClass(Transform::kClassID));
  }

  // Bypasses AttachedGameObject on purpose of result: a detached component passes null to the
  // wrapper helper here, where get_transform would raise.
  MonoObject* ComponentGetGameObject(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(ResolveScriptObjectOrRaise<Component>(self)->GetGameObjectPtr());
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_transform", &ComponentGetTransform);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_gameObject", &ComponentGetGameObject);

namespace
{
  // The managed type object is passed on untouched; matching it against the attached components is
  // left to the shared helper.
  MonoObject* ComponentGetComponentCall(MonoObject* self, MonoObject* type)
  {
    return GetComponentWrapperOfType(*GameObjectOfComponentOrRaise(self), type);
  }

  // Differs from the typed variant below only in the third argument, false here and true there.
  // Keep the other two flags the same in both, or the two script calls will start to select
  // different components.
  MonoArray* ComponentGetComponentsCall(MonoObject* self, MonoObject* type)
  {
    return GetComponentsOfType(*GameObjectOfComponentOrRaise(self), type, false, false, true);
  }

  MonoArray* ComponentGetComponentsTypedCall(MonoObject* self, MonoObject* type)
  {
    return GetComponentsOfType(*GameObjectOfComponentOrRaise(self), type, true, false, true);
  }

  // One body serves the three message calls. The routine is a template argument because the
  // registered signature has no parameter to carry it, so each instantiation is a separate
  // function with its own address. The returned bool is whatever the routine reports.
  template<MessageRoutine* Routine>
  bool ComponentMessageCall(MonoObject* self, MonoString* name, MonoObject* value, int)
  {
    GameObject* gameObject = GameObjectOfComponentOrRaise(self);
    // Held in a local so that the pointer from c_str() stays valid for the whole routine, which
    // may run for as long as the message takes to deliver.
    EngineString text = MonoStringToEngineString(name);
    return Routine(*gameObject, text.c_str(), value);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Component::GetComponent", &ComponentGetComponentCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::GetComponents", &ComponentGetComponentsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::GetComponentsWithCorrectReturnType", &ComponentGetComponentsTypedCall);
// The three registrations differ only in the routine they instantiate: this one targets the game
// object, the next its hierarchy and the last its parents.
REGISTER_INTERNAL_CALL("ZentuEngine.Component::SendMessage", &ComponentMessageCall<&SendMessageToGameObject>);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::BroadcastMessage", &ComponentMessageCall<&BroadcastMessageToHierarchy>);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::SendMessageUpwards", &ComponentMessageCall<&SendMessageUpwardsToParents>);

namespace
{
  // The pattern for the component shortcuts that follow: a detached component raises, and
  // otherwise the search result goes straight to the wrapper helper. Finding no such component is
  // not treated as an error here.
  MonoObject* ComponentGetCamera(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::Camera));
  }

  MonoObject* ComponentGetLight(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::Light));
  }

  MonoObject* ComponentGetRigidbody(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::Rigidbody));
  }

  // Takes its class ID from the NetworkView type itself, while the neighbouring shortcuts use the
  // ClassID list; the search is the same.
  MonoObject* ComponentGetNetworkView(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(NetworkView::kClassID));
  }

  // Uses FindComponentByClass and not the exact-class search that get_transform uses. Keep that
  // difference when changing either one, as the two searches need not accept the same components.
  MonoObject* ComponentGetCollider(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::Collider));
  }

  MonoObject* ComponentGetConstantForce(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::ConstantForce));
  }

  MonoObject* ComponentGetHingeJoint(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::HingeJoint));
  }

  MonoObject* ComponentGetParticleEmitter(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::ParticleEmitter));
  }

  MonoObject* ComponentGetParticleSystem(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::ParticleSystem));
  }

  // Like the collider shortcut, this asks for a Renderer through the search that is not limited to
  // an exact class.
  MonoObject* ComponentGetRenderer(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::Renderer));
  }

  MonoObject* ComponentGetAudio(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::AudioSource));
  }

  MonoObject* ComponentGetGuiText(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::GUIText));
  }

  MonoObject* ComponentGetGuiTexture(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::GUITexture));
  }

  MonoObject* ComponentGetGuiElement(MonoObject* self)
  {
    return GetOrCreateScriptWrapper(AttachedGameObject(self).FindComponentByClass(ClassID::GUIElement));
  }

  // A component attached to nothing is inactive rather than an error.
  bool ComponentGetActive(MonoObject* self)
  {
    // Reads the game object directly because AttachedGameObject would raise when there is none. A
    // self that cannot be resolved still raises.
    GameObject* gameObject = ResolveScriptObjectOrRaise<Component>(self)->GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
  }

  // Stricter than the getter: for a detached component, get_active returns false but set_active
  // raises, whichever value is passed.
  void ComponentSetActive(MonoObject* self, bool active)
  {
    SetGameObjectActive(AttachedGameObject(self), active);
  }

  // The name comes from a shared helper that can raise as well, so a read may fail even when the
  // component is attached.
  MonoString* ComponentGetTag(MonoObject* self)
  {
    return TagNameOfGameObjectOrRaise(AttachedGameObject(self));
  }

  void ComponentSetTag(MonoObject* self, MonoString* tag)
  {
    // Resolved before the tag text is converted, so a detached component is reported ahead of any
    // problem with the tag.
    GameObject& gameObject = AttachedGameObject(self);
    gameObject.SetTag(GetTagFromMonoString(tag));
  }

  bool ComponentCompareTag(MonoObject* self, MonoString* tag)
  {
    GameObject& gameObject = AttachedGameObject(self);
    // Compares tag values, not text. The string goes through the same conversion that set_tag
    // uses, so a tag just set with a given name compares equal to that name.
    return gameObject.GetTag() == GetTagFromMonoString(tag);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_camera", &ComponentGetCamera);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_light", &ComponentGetLight);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_rigidbody", &ComponentGetRigidbody);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_networkView", &ComponentGetNetworkView);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_collider", &ComponentGetCollider);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_constantForce", &ComponentGetConstantForce);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_hingeJoint", &ComponentGetHingeJoint);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_particleEmitter", &ComponentGetParticleEmitter);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_particleSystem", &ComponentGetParticleSystem);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_audio", &ComponentGetAudio);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_renderer", &ComponentGetRenderer);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_guiText", &ComponentGetGuiText);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_guiTexture", &ComponentGetGuiTexture);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_guiElement", &ComponentGetGuiElement);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_active", &ComponentGetActive);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::set_active", &ComponentSetActive);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::get_tag", &ComponentGetTag);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::set_tag", &ComponentSetTag);
REGISTER_INTERNAL_CALL("ZentuEngine.Component::CompareTag", &ComponentCompareTag);

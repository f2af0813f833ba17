/*
 * Ties a component to its GameObject through one link, m_GameObject, and forwards name, active
 * state and messages to the owner; each forwarder copes with having none. That link is half of the
 * relation, the other half being the owner's component list. The two are set separately, and
 * CheckConsistency repairs the list when it lacks this component.
 */
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Reported as the GameObject's repair, which it is.
  constexpr LogSite kUnreferencedComponentSite = {"Runtime/BaseClasses/GameObject", 912};
}

Component::Component(MemoryLabel label, CreationKind kind) : EditorExtension(label, kind)
{
}

Component::~Component()
{
  // Holders of references to this component drop them now.
  if (NotificationManager* notifications = GetNotificationManagerPtr())
    notifications->PostNotification(kDestroyedComponent, this);
}

GameObject* Component::GetGameObjectPtr() const
{
  return m_GameObject.Get();
}

bool Component::IsActive() const
{
  GameObject* gameObject = GetGameObjectPtr();
  return gameObject != nullptr && gameObject->IsActive();
}

const char* Component::GetName() const
{
  if (GameObject* gameObject = GetGameObjectPtr())
    return gameObject->GetName();
  // An unattached component answers with its class name.
  return GetClassName().c_str();
}

void Component::SetName(const char* name)
{
  // This renames the whole GameObject; without an owner the name is dropped.
  if (GameObject* gameObject = GetGameObjectPtr())
    gameObject->SetName(name);
}

void Component::ClearCopiedLinks()
{
  Object::ClearCopiedLinks();
  m_GameObject.SetObject(nullptr);
}

void Component::SetGameObjectInternal(GameObject* gameObject)
{
  // Sets this side only: the caller must also add or remove the GameObject's entry, as
  // AddComponentInternal and RemoveComponentAtIndex do.
  m_GameObject.SetObject(gameObject);
}

void Component::SendEngineMessage(const MessageIdentifier& message, MessageArgument& argument)
{
  if (GameObject* gameObject = GetGameObjectPtr())
    gameObject->SendEngineMessage(message, argument);
}

void Component::CheckConsistency()
{
  GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr)
    return;
  for (int i = 0; i < gameObject->GetComponentCount(); ++i)
  {
    if (gameObject->GetComponentAtIndex(i) == this)
      return;
  }
  EngineString text = MakeEngineString("CheckConsistency: GameObject does not reference component ") + GetClassName() + ". Fixing.";
  ENGINE_LOG_AT(kUnreferencedComponentSite, text, kLogModeError, gameObject->GetInstanceID());
  // Adding also wakes the component and sends the add message, so callbacks may destroy it;
  // nothing here touches it afterwards.
  gameObject->AddComponentInternal(this);
}

IMPLEMENT_OBJECT_SERIALIZE(Component)
IMPLEMENT_ENGINE_CLASS(Component, nullptr, nullptr)

/*
 * Keeps a GameObject's ordered component list and drives activation, messages and repair through
 * it. Each entry stores a class ID beside the component link, so class queries need not load
 * components that do not match. Callbacks can run scripts that destroy the GameObject or a
 * component, so methods take instance IDs before calling out and check IsStillAlive before going
 * on. Two pieces of state are derived: the message mask, refreshed by SupportedMessagesChanged,
 * and membership in one of two process-wide active lists, kept by RelinkActiveList from the active
 * flag and tag.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Transform/GameObjectHierarchy.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Where the GameObject's messages are reported from.
  constexpr const char* kGameObjectSource = "Runtime/BaseClasses/GameObject";
  constexpr LogSite kActivatePrefabSite = {kGameObjectSource, 370};
  constexpr LogSite kActivateAssetSite = {kGameObjectSource, 376};
  constexpr LogSite kActivatePrefabRecursivelySite = {kGameObjectSource, 196};
  constexpr LogSite kLayerOutOfRangeSite = {kGameObjectSource, 528};
  constexpr LogSite kComponentNotLoadedSite = {kGameObjectSource, 450};
  constexpr LogSite kFailedComponentSite = {kGameObjectSource, 495};
  constexpr LogSite kBrokenGameObjectReferenceSite = {kGameObjectSource, 484};
  constexpr LogSite kFailedComponentReferenceSite = {kGameObjectSource, 489};
  constexpr LogSite kMissingTransformSite = {kGameObjectSource, 512};

  void LogGameObjectError(const EngineString& text, const LogSite& site, int instanceID)
  {
    ENGINE_LOG_AT(site, text, kLogModeError, instanceID);
  }
}

// ---------------------------------------------------------------- active lists

ActiveGameObjectLists& GetActiveGameObjectLists()
{
  // Held by pointer, so no destructor runs at exit while nodes may still be linked.
  static ActiveGameObjectLists* s_Lists = ENGINE_NEW(ActiveGameObjectLists, kMemBaseObject);   // lives to process exit
  return *s_Lists;
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(MemoryLabel label, CreationKind kind)
  : EditorExtension(label, kind), m_Component(STLAllocator<ComponentPair, kMemBaseObject>(kMemBaseObject)),
    m_Tag(0), m_IsActive(false), m_IsDestroying(false), m_SupportedMessages(0),
    m_Name(STLAllocator<char>(kMemSTL)), m_ActiveListNode(this)
{
  // m_Layer is set by Reset or by the transfer that follows construction.
}

GameObject::~GameObject()
{
  // The node is a member, so it must leave its list before its memory goes. This also covers an
  // object that never went through Deactivate.
  m_ActiveListNode.RemoveFromList();
}

void GameObject::Reset()
{
  Super::Reset();
  // The constructor leaves m_Layer unset, so a new object needs this or a transfer before the
  // layer is read. Name and components are kept.
  m_Layer = 0;
  m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
  // A string cannot be assigned from a null pointer, so null becomes the empty name.
  m_Name = name != nullptr ? name : "";
}

void GameObject::ClearCopiedLinks()
{
  Object::ClearCopiedLinks();
  // Empties the list without destroying the components it named; a cloner then fills it by hand.
  m_Component.clear();
}

void GameObject::SetHideFlags(int flags)
{
  Object::SetHideFlags(flags);
  // Components mirror the owner's flags; AddComponentInternal gives later arrivals the same ones.
  for (std::size_t i = 0; i < m_Component.size(); ++i)
  {
    if (Component* component = m_Component[i].component.Get())
      component->SetHideFlags(flags);
  }
}

void GameObject::RelinkActiveList()
{
  // Unlinking first makes repeated calls harmless and lets an object change lists. When the tag of
  // an active object goes from 0 to 5, it leaves `untagged` and joins the back of `tagged`; an
  // inactive one ends up in neither.
  m_ActiveListNode.RemoveFromList();
  if (m_IsActive && !m_IsDestroying)
  {
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    (m_Tag != 0 ? lists.tagged : lists.untagged).PushBack(m_ActiveListNode);
  }
}

Component* GameObject::FindComponentByExactClass(int classID)
{
  // The first entry in list order decides: if its link gives null, later entries of the same class
  // are not tried.
  for (std::size_t i = 0; i < m_Component.size(); ++i)
  {
    if (m_Component[i].classID == classID)
      return m_Component[i].component.Get();
  }
  return nullptr;
}

Component* GameObject::FindComponentByClass(int classID)
{
  for (std::size_t i = 0; i < m_Component.size(); ++i)
  {
    // Accepts derived classes, so asking for Joint can find a HingeJoint entry.
    if (ClassDerivesFrom(m_Component[i].classID, classID))
      return m_Component[i].component.Get();
  }
  return nullptr;
}

int GameObject::CountDerivedComponents(int classID) const
{
  int count = 0;
  // Works from stored IDs alone, so entries whose component is not loaded count too.
  for (const ComponentPair& pair : m_Component)
    count += ClassDerivesFrom(pair.classID, classID) ? 1 : 0;
  return count;
}

int GameObject::FindComponentIndex(Component* component)
{
  for (std::size_t i = 0; i < m_Component.size(); ++i)
  {
    if (m_Component[i].component.Get() == component)
      return int(i);
  }
  return -1;
}

int GameObject::GetSupportedMessages()
{
  // -1 marks a stale mask. SupportedMessagesChanged leaves it so on an inactive object, and the
  // first reader pays for the recount.
  if (m_SupportedMessages == -1)
    RecomputeSupportedMessages();
  return m_SupportedMessages;
}

bool GameObject::WillHandleEngineMessage(const MessageIdentifier& message)
{
  MessageHandler& handler = GetMessageHandler();
  for (std::size_t i = 0; i < m_Component.size(); ++i)
  {
    int classID = m_Component[i].classID;
    // The class is tested first, so components without a callback for this message are not
    // resolved. The instance then has its own say below.
    if (!handler.HasMessageCallback(message.messageID, classID))
      continue;
    Component* component = m_Component[i].component.Get();
    if (component != nullptr && handler.ClassHandlesMessage(component, classID, message.messageID))
      return true;
  }
  return false;
}

void GameObject::AddComponentInternal(Component* component)
{
  ComponentPair pair;
  pair.classID = component->GetClassID();
  pair.component.SetObject(component);
  // The entry and the back link are both in place before the awake, so callbacks already see the
  // component as attached.
  m_Component.push_back(pair);
  component->SetHideFlags(GetHideFlags());
  component->SetGameObjectInternal(this);
  // The awake may run scripts that destroy the component or this GameObject.
  const int selfID = GetInstanceID();
  // Both IDs are read now because neither object may exist after the awake.
  const int componentID = component->GetInstanceID();
  component->Awake(m_IsActive ? kAwakeActivation : kAwakeNoReason);
  if (!IsStillAlive(selfID, this))
    return;
  // If only the component died, its add message is skipped but the mask is still refreshed.
  if (IsStillAlive(componentID, component))
  {
    MessageArgument argument = MessageArgument::FromPointer(ClassID::Component, component);
    SendEngineMessage(kDidAddComponent, argument);
    if (!IsStillAlive(selfID, this))
      return;
  }
  SupportedMessagesChanged();
}

void GameObject::RemoveComponentAtIndex(int index)
{
  if (index < 0 || std::size_t(index) >= m_Component.size())
    return;
  // Fetched before the erase, which shifts later entries into this index. The component is
  // detached, not destroyed.
  Component* component = m_Component[std::size_t(index)].component.Get();
  RemoveEntry(std::size_t(index));
  if (component != nullptr)
    component->SetGameObjectInternal(nullptr);
  SupportedMessagesChanged();
}

template<class Visit> bool GameObject::ForEachComponentWhileAlive(Visit visit)
{
  const int selfID = GetInstanceID();
  for (std::size_t i = 0; i < m_Component.size();)
  {
    Component* component = m_Component[i].component.Get();
    // An entry that does not resolve is skipped but stays in the list; CheckConsistency is what
    // removes it.
    if (component == nullptr)
    {
      ++i;
      continue;
    }
    const int componentID = component->GetInstanceID();
    visit(*component);
    if (!IsStillAlive(selfID, this))
      return false;
    // A callback may have removed components: carry on after the visited one, or at
    // its old place when it went (the next one moved there).
    std::size_t next = i;
    // Suppose the list is A, B, C and B is visited at i = 1. If B removes A, index 1 now holds C,
    // the search finds B at 0, and next is 1, which is C. If B removes itself, the search finds
    // nothing and next stays 1, again C. IDs are compared because the visited component may be
    // gone.
    if (i < m_Component.size() && m_Component[i].component.GetInstanceID() == componentID)
      next = i + 1;
    else
      for (std::size_t j = 0; j < m_Component.size(); ++j)
        if (m_Component[j].component.GetInstanceID() == componentID)
        {
          next = j + 1;
          break;
        }
    i = next;
  }
  return true;
}

void GameObject::Activate()
{
  if (m_IsActive)
    return;
  if (IsPrefabAsset())
  {
    LogGameObjectError(MakeEngineString("Prefab GameObject's can not be made active! (") + m_Name + ")", kActivatePrefabSite, 0);
    return;
  }
  if (IsPersistent())
  {
    LogGameObjectError(MakeEngineString("GameObjects stored in assets can not be made active! (") + m_Name + ")", kActivateAssetSite, 0);
    return;
  }
  // Set before the awakes, so components asking IsActive get true and one added meanwhile is woken
  // for activation.
  m_IsActive = true;
  // The length is re-read: an awake may add components.
  if (!ForEachComponentWhileAlive([this](Component& component) {
        component.SetGameObjectInternal(this);
        component.Awake(kAwakeActivation);
      }))
    return;
  // Linked only after the awakes. The flag is read again here, so an object that a callback
  // deactivated is not listed.
  RelinkActiveList();
}

void GameObject::Deactivate(DeactivationKind kind)
{
  if (!m_IsActive)
    return;
  // Cleared first, so a nested Deactivate from a callback returns at once and IsActive already
  // answers false.
  m_IsActive = false;
  if (!ForEachComponentWhileAlive([kind](Component& component) { component.Deactivate(kind); }))
    return;
  // The object stays in its active list while the callbacks run. If one destroyed it, the
  // destructor has already unlinked the node.
  m_ActiveListNode.RemoveFromList();
}

// Runs in three passes: collect the hierarchy, set every flag, then call the components. A
// callback that looks at a relative therefore sees its new state. Unlike Activate, objects already
// in the requested state are visited too.
void GameObject::SetActiveRecursively(bool state)
{
  if (IsPrefabAsset())
  {
    LogGameObjectError(MakeEngineString("Prefab GameObject's can not be made active! (") + m_Name + ")", kActivatePrefabRecursivelySite, 0);
    return;
  }
  // Children before their parent, in child order. Held by ID: the components' callbacks
  // run scripts that may destroy any of them.
  std::vector<int, STLAllocator<int, kMemBaseObject> > order;
  // The first visitor does nothing and the second records an object after its children. For P with
  // children A and B, where A has child C, the order is C, A, B, P.
  WalkGameObjectHierarchy(*this, [](GameObject&) {}, [&](GameObject& gameObject) { order.push_back(gameObject.GetInstanceID()); });
  for (int id : order)
    if (GameObject* gameObject = dynamic_pptr_cast<GameObject>(FindObjectByInstanceID(id)))
      gameObject->m_IsActive = state;
  for (int id : order)
  {
    // Looked up again for each object, since callbacks of an earlier one may have destroyed it.
    GameObject* gameObject = dynamic_pptr_cast<GameObject>(FindObjectByInstanceID(id));
    if (gameObject == nullptr)
      continue;
    const bool alive = gameObject->ForEachComponentWhileAlive([gameObject, state](Component& component) {
      if (state)
      {
        component.SetGameObjectInternal(gameObject);
        component.Awake(kAwakeActivation);
      }
      else
        component.Deactivate(kNormalDeactivate);
    });
    // The loss of one object does not end the walk; the others still need their callbacks.
    if (!alive)
      continue;
    gameObject->m_ActiveListNode.RemoveFromList();
    if (state)
      gameObject->RelinkActiveList();
  }
}

void GameObject::BeginDestruction()
{
  // Set first: from here RelinkActiveList links nothing and SupportedMessagesChanged notifies no
  // component.
  m_IsDestroying = true;
  Deactivate(kWillDestroyGameObjectDeactivate);
  // Runs for inactive objects as well, for which Deactivate returned early.
  for (std::size_t i = 0; i < m_Component.size(); ++i)
  {
    if (Component* component = m_Component[i].component.Get())
      component->OnBeforeDestroy();
  }
}

void GameObject::Awake(AwakeReason)
{
  // A transfer writes the active flag, tag and components directly, so the mask and list
  // membership are brought into line here. Components are not woken by this.
  SupportedMessagesChanged();
  RelinkActiveList();
}

void GameObject::SetLayer(int layer)
{
  // One unsigned comparison covers both ends: -1 becomes 4294967295 and is refused just as 32 is.
  // The old layer is then kept.
  if (unsigned(layer) > 31u)
  {
    LogGameObjectError(MakeEngineString("A game object can only be in one layer. The layer needs to be in the range [0...31]"), kLayerOutOfRangeSite, 0);
    return;
  }
  m_Layer = UInt32(layer);
  MessageArgument none;
  SendEngineMessage(kLayersChanged, none);
}

void GameObject::SetTag(int tag)
{
  m_Tag = UInt16(tag);
  // Tag 0 and other tags live in different lists, so the object moves before handlers hear of the
  // change. The message is the one SetLayer sends.
  RelinkActiveList();
  MessageArgument none;
  SendEngineMessage(kLayersChanged, none);
}

// Delivers in list order and passes the same argument object to each handler. There is no active
// check, so inactive GameObjects get messages too.
void GameObject::SendEngineMessage(const MessageIdentifier& message, MessageArgument& argument)
{
  MessageHandler& handler = GetMessageHandler();
  int messageID = message.messageID;
  // A handler may run a script that destroys this object: its components are not walked
  // any further then.
  const int selfID = GetInstanceID();
  for (std::size_t i = 0; i < m_Component.size(); ++i)
  {
    int classID = m_Component[i].classID;
    if (!handler.HasMessageCallback(messageID, classID))
      continue;
    Object* component = m_Component[i].component.Resolve();
    // A stored class that disagrees with the object would run the wrong handler.
    if (component != nullptr && component->GetClassID() == classID)
    {
      handler.HandleMessage(component, classID, messageID, argument);
      if (!IsStillAlive(selfID, this))
        return;
    }
  }
}

int GameObject::RecomputeSupportedMessages()
{
  int mask = 0;
  for (std::size_t i = 0; i < m_Component.size(); ++i)
  {
    // Masks are ORed: a component returning kSupportsTransformChanged (8) beside one returning 0
    // gives 8. An empty list gives 0.
    if (Component* component = m_Component[i].component.Get())
      mask |= component->GetHandledMessages();
  }
  m_SupportedMessages = mask;
  return mask;
}

void GameObject::SupportedMessagesChanged()
{
  // This may still be -1 from a change made while inactive. An ordinary new mask then differs from
  // it, so the components are notified.
  int oldMask = m_SupportedMessages;
  m_SupportedMessages = -1;
  if (m_IsDestroying || !m_IsActive)
    return;
  int newMask = RecomputeSupportedMessages();
  if (newMask == oldMask)
    return;
  for (std::size_t i = 0; i < m_Component.size(); ++i)
  {
    if (Component* component = m_Component[i].component.Get())
      component->OnHandledMessagesChanged(newMask);
  }
}

// Repairs the list in steps that build on each other: drop entries that cannot be loaded, resolve
// the rest, fix owners and stored classes, then look for a Transform. Entries are edited directly,
// so the mask is refreshed once at the end.
void GameObject::CheckConsistency()
{
  Super::CheckConsistency();
  int selfID = GetInstanceID();
  // 1. Entries whose component cannot be loaded.
  for (std::size_t i = 0; i < m_Component.size();)
  {
    int componentID = m_Component[i].component.GetInstanceID();
    if (!IsObjectAvailable(componentID))
    {
      LogGameObjectError(MakeEngineString("Component ") + GetClassNameByID(m_Component[i].classID) +
                         " could not be loaded when loading game object. Cleaning up!", kComponentNotLoadedSite, selfID);
      // The next entry moves into index i, so i is not advanced.
      RemoveEntry(i);
      continue;
    }
    ++i;
  }
  // 2. Resolve what remains.
  for (ComponentPair& pair : m_Component)
    pair.component.Resolve();
  // 3. Each component must name this GameObject.
  for (std::size_t i = 0; i < m_Component.size();)
  {
    Component* component = m_Component[i].component.Get();
    if (component == nullptr)
    {
      LogGameObjectError(MakeEngineString("Failed to load component (") + GetClassNameByID(m_Component[i].classID) + ")! Removing it!", kFailedComponentSite, selfID);
      RemoveEntry(i);
      continue;
    }
    GameObject* owner = component->GetGameObjectPtr();
    if (owner == this)
    {
      // Queries trust the stored class: keep it equal to the component's.
      m_Component[i].classID = component->GetClassID();
      ++i;
      continue;
    }
    if (owner == nullptr)
    {
      // No reference, or one to a GameObject that does not exist.
      component->SetGameObjectInternal(this);
      LogGameObjectError(MakeEngineString("Component (") + component->GetClassName() + ") has a broken GameObject reference. Fixing!", kBrokenGameObjectReferenceSite, selfID);
      // The same entry is examined again: its owner is now this GameObject, so the branch above
      // syncs its class ID and moves on.
      continue;
    }
    // The component names another GameObject. Its link is left alone and only the entry here goes,
    // so it does not end up with two owners.
    LogGameObjectError(MakeEngineString("Failed to load component (") + component->GetClassName() + ")! Removing it!", kFailedComponentReferenceSite, selfID);
    component->SetHideFlags(kHideRemovedComponent);
    RemoveEntry(i);
  }
  // 4. Every GameObject has a Transform.
  int transforms = 0;
  // Counts exact stored IDs, which step 3 has just made equal to the components' real classes.
  for (const ComponentPair& pair : m_Component)
    transforms += pair.classID == ClassID::Transform ? 1 : 0;
  if (transforms == 0)
  {
    LogGameObjectError(MakeEngineString("Transform component could not be found on game object. Adding one!"), kMissingTransformSite, selfID);
    ProduceAndAddComponentOfClass(*this, ClassID::Transform, nullptr, nullptr, nullptr);
    // The added Transform's callbacks may have destroyed this GameObject.
    if (!IsStillAlive(selfID, this))
      return;
  }
  SupportedMessagesChanged();
}

Component* ProduceAndAddComponentOfClass(GameObject& gameObject, int classID, ProducedComponentPreparer prepare, void* data,
                                         EngineString* error)
{
  Object* produced = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
  // A class can be creatable and still not be a component; such an object is deleted, since
  // nothing else owns it. The GameObject is unchanged on this path.
  if (produced == nullptr || !ClassDerivesFrom(produced->GetClassID(), ClassID::Component))
  {
    if (produced != nullptr)
      DeleteObject(produced);
    if (error != nullptr)
      *error = FormatToString("Can't add component because the component '%s' can't be produced.", GetClassNameByID(classID).c_str());
    return nullptr;
  }
  Component* component = static_cast<Component*>(produced);
  int componentID = component->GetInstanceID();
  // AddComponentInternal wakes the component at once, so its fields need their defaults before
  // that.
  component->Reset();
  gameObject.AddComponentInternal(component);
  // The awake and the add message may have destroyed it.
  if (!IsStillAlive(componentID, component))
    return nullptr;
  if (prepare != nullptr)
  {
    // A behaviour's script runs here (its constructor, Awake and OnEnable).
    prepare(*component, data);
    if (!IsStillAlive(componentID, component))
      return nullptr;
  }
  // `prepare` may have changed what the defaults depend on, such as the script link, so they are
  // applied again before the final awake.
  component->Reset();
  component->ResetFromContext();
  component->Awake(kAwakeInstantiateOrCreate);
  // The last awake can destroy the component too; the caller then gets null, not a dangling
  // pointer.
  return IsStillAlive(componentID, component) ? component : nullptr;
}

IMPLEMENT_OBJECT_SERIALIZE(GameObject)
IMPLEMENT_ENGINE_CLASS(GameObject, nullptr, nullptr)

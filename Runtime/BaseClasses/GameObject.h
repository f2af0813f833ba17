#pragma once
// The thing that exists in a scene: a name, a layer, a tag, an active flag and
// an ordered list of components.

#include <vector>
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Utilities/IntrusiveList.h"

class GameObject;

// Nodes carry their GameObject as data (IntrusiveListNode::GetData<GameObject>).
struct ActiveGameObjectLists
{
  IntrusiveList tagged;     // active GameObjects whose tag is not 0
  IntrusiveList untagged;   // active GameObjects with tag 0
};
ActiveGameObjectLists& GetActiveGameObjectLists();

// One entry of the component list: the class when added, and the component.
struct ComponentPair
{
  SInt32 classID = 0;
  ImmediatePtr<Component> component;

  static const char* GetTypeString() { return "pair"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.TransferWithTypeString(classID, "first", "SInt32");
    transfer.Transfer(component, "second");
  }
};

template<>
struct SerializeTraits<ComponentPair>
{
  static const char* GetTypeString(const ComponentPair*) { return "pair"; }
  template<class TransferFunction>
  static void Transfer(ComponentPair& data, TransferFunction& transfer) { data.Transfer(transfer); }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 12;
  static constexpr size_t kSwapUnit = 0;
};

class GameObject : public EditorExtension
{
  DECLARE_ENGINE_CLASS(GameObject, EditorExtension, 1)
  DECLARE_OBJECT_SERIALIZE()
public:
  typedef std::vector<ComponentPair, STLAllocator<ComponentPair, kMemBaseObject> > Container;

  GameObject(MemoryLabel label, CreationKind kind);
  ~GameObject() override;

  void Awake(AwakeReason reason) override;
  void CheckConsistency() override;
  void Reset() override;
  const char* GetName() const override { return m_Name.c_str(); }
  void SetName(const char* name) override;
  void ClearCopiedLinks() override;
  void SetHideFlags(int flags) override;
  bool IsPrefabAsset() const override { return false; }

  // Queries by the stored class ID; components are resolved only on a match.
  Component* FindComponentByExactClass(int classID);
  Component* FindComponentByClass(int classID);
  int CountDerivedComponents(int classID) const;
  int FindComponentIndex(Component* component);
  int GetComponentCount() const { return int(m_Component.size()); }
  int GetComponentClassIDAtIndex(int index) const { return m_Component[std::size_t(index)].classID; }
  Component* GetComponentAtIndex(int index) { return m_Component[std::size_t(index)].component.Get(); }
  template<class T> T* QueryComponent() { return static_cast<T*>(FindComponentByClass(T::GetClassIDStatic())); }

  bool IsActive() const { return m_IsActive; }
  bool IsBeingDestroyed() const { return m_IsDestroying; }
  int GetLayer() const { return int(m_Layer); }
  int GetTag() const { return m_Tag; }
  int GetSupportedMessages();
  bool WillHandleEngineMessage(const MessageIdentifier& message);

  void AddComponentInternal(Component* component);
  void RemoveComponentAtIndex(int index);
  void Activate();
  void Deactivate(DeactivationKind kind);
  void SetActiveRecursively(bool state);
  void BeginDestruction();
  void SetLayer(int layer);
  void SetTag(int tag);
  void SendEngineMessage(const MessageIdentifier& message, MessageArgument& argument);
  void SupportedMessagesChanged();
  int RecomputeSupportedMessages();

  const Container& GetComponentContainer() const { return m_Component; }
  // For cloning: the list is built by hand and the flag set without activating.
  Container& GetComponentContainerInternal() { return m_Component; }
  void SetActiveFlagInternal(bool active) { m_IsActive = active; }

private:
  void RelinkActiveList();
  // Each component by index, the list re-read after each call (a callback may add or
  // remove components); false when a callback destroyed this GameObject.
  template<class Visit> bool ForEachComponentWhileAlive(Visit visit);
  void RemoveEntry(std::size_t index) { m_Component.erase(m_Component.begin() + std::ptrdiff_t(index)); }

  Container m_Component;
  UInt32 m_Layer;
  UInt16 m_Tag;
  bool m_IsActive;
  bool m_IsDestroying;
  SInt32 m_SupportedMessages;
  EngineString m_Name;
  IntrusiveListNode m_ActiveListNode;
};

// Called on a produced component after it joined its GameObject, before its resets
// and awake (the script link of a behaviour).
typedef void (*ProducedComponentPreparer)(Component& component, void* data);

// Makes a component of the class and adds it as every added component is: reset,
// added (its awake and the add message), prepared, reset again, reset from context
// and awoken for instantiation. Null when the class makes no component (with the
// error text, when asked for) or when a callback destroyed it. Main thread only.
Component* ProduceAndAddComponentOfClass(GameObject& gameObject, int classID, ProducedComponentPreparer prepare, void* data,
                                         EngineString* error);

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(3);
  if (!transfer.SkipsHierarchyLinks())
    transfer.Transfer(m_Component, "m_Component", 0x10041);
  transfer.TransferWithTypeString(m_Layer, "m_Layer", "UInt32");
  transfer.Transfer(m_Name, "m_Name");
  transfer.Transfer(m_Tag, "m_Tag");
  UInt8 active = m_IsActive ? 1 : 0;
  transfer.Transfer(active, "m_IsActive");
  if constexpr (TransferFunction::kIsReading)
    m_IsActive = active != 0;
}

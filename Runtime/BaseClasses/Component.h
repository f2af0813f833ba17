#pragma once
// A piece of behaviour or data attached to exactly one GameObject.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ImmediatePtr.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/SerializeMacros.h"

class GameObject;

// Why a GameObject's components are deactivated.
enum DeactivationKind
{
  kNormalDeactivate = 0,
  kLevelUnloadDeactivate = 1,
  kWillDestroySingleComponentDeactivate = 2,
  kWillDestroyGameObjectDeactivate = 3
};

// Supported-message bits (GetHandledMessages): agreed between the classes that
// set a bit and the code that reads the GameObject's combined mask.
enum SupportedMessageBits
{
  kSupportsTransformChanged = 1 << 3,   // OnTransformChanged through the GameObject
};

class Component : public EditorExtension
{
  DECLARE_ENGINE_CLASS(Component, EditorExtension, 2)
  DECLARE_OBJECT_SERIALIZE()
public:
  Component(MemoryLabel label, CreationKind kind);
  ~Component() override;

  // Supported-message bits this component wants from its GameObject.
  virtual int GetHandledMessages() { return 0; }
  virtual void OnHandledMessagesChanged(int mask) {}
  virtual void OnBeforeDestroy() {}
  virtual void Deactivate(DeactivationKind kind) {}

  const char* GetName() const override;
  void SetName(const char* name) override;
  void ClearCopiedLinks() override;
  void CheckConsistency() override;
  bool IsPrefabAsset() const override { return false; }

  // Null when not attached or the GameObject cannot be found.
  GameObject* GetGameObjectPtr() const;
  GameObject* GetGameObject() const { return GetGameObjectPtr(); }
  bool IsActive() const;
  void SendEngineMessage(const MessageIdentifier& message, MessageArgument& argument);

  // The link alone; for GameObject's list operations and loading.
  void SetGameObjectInternal(GameObject* gameObject);
  const TaggedObjectPtr& GetGameObjectLink() const { return m_GameObject; }

protected:
  mutable ImmediatePtr<GameObject> m_GameObject;
};

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if (!transfer.SkipsHierarchyLinks())
    transfer.Transfer(m_GameObject, "m_GameObject", 0x10041);
}

#pragma once
// A component that can be switched on and off. It is in its update lists
// exactly while it is enabled and its GameObject is active; each concrete
// behaviour chooses the lists and the execution order.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/GameCode/BehaviourUpdateList.h"

class Behaviour : public Component
{
  DECLARE_ENGINE_CLASS(Behaviour, Component, 8)
  DECLARE_OBJECT_SERIALIZE()
public:
  Behaviour(MemoryLabel label, CreationKind kind);
  ~Behaviour() override;

  // The calls of the update lists (the pre-render list calls Update).
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void SetEnabled(bool enabled);
  // Enter or leave the lists this class uses. The defaults join nothing: a
  // stand-in for a class that is not built takes no per-frame calls.
  virtual void AddToUpdateLists() {}
  virtual void RemoveFromUpdateLists() {}

  void Awake(AwakeReason reason) override;
  void Deactivate(DeactivationKind kind) override;

  bool GetEnabled() const { return m_Enabled != 0; }
  bool IsAddedToManager() const { return m_IsAdded; }

  static void InitializeClass();
  static void CleanupClass();

protected:
  // Makes node's data this behaviour, as the update lists expect.
  void InitUpdateListNode(IntrusiveListNode& node) { node.SetData(this); }

private:
  // Moves in or out of the lists when membership and the added flag disagree.
  void UpdateListMembership();

  UInt8 m_Enabled;
  bool m_IsAdded;
};

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask | kTreatIntegerValueAsBoolean);
  transfer.AlignTo4();
}

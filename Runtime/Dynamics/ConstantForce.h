#pragma once
// Pushes the GameObject's Rigidbody with four constant vectors every fixed step,
// before that step's simulation: world and local force, world and local torque.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class ConstantForce : public Behaviour
{
  DECLARE_ENGINE_CLASS(ConstantForce, Behaviour, 75)
  DECLARE_OBJECT_SERIALIZE()
public:
  ConstantForce(MemoryLabel label, CreationKind kind);
  ~ConstantForce() override;

  void Reset() override;
  void FixedUpdate() override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;

  Vector3f m_Force;
  Vector3f m_RelativeForce;
  Vector3f m_Torque;
  Vector3f m_RelativeTorque;

private:
  IntrusiveListNode m_FixedUpdateNode;
};

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Force);
  TRANSFER(m_RelativeForce);
  TRANSFER(m_Torque);
  TRANSFER(m_RelativeTorque);
}

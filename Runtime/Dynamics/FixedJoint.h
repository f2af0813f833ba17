#pragma once
// Two bodies glued together: every motion locked. Anchor and axis are not stored.

#include "Runtime/Dynamics/Joint.h"

class FixedJoint : public Joint
{
  DECLARE_ENGINE_CLASS(FixedJoint, Joint, 138)
  DECLARE_OBJECT_SERIALIZE()
public:
  FixedJoint(MemoryLabel label, CreationKind kind);

protected:
  void WriteKindSettings(PhysicsJointDesc& desc) override;
};

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
  TransferHead(transfer, false, false);
  TransferTail(transfer);
}

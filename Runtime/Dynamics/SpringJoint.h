/*
 * Holds the distance range and spring values that the joint keeps when no physics joint exists.
 * The setters also update a live joint through ApplyToKit; the getters return the stored fields,
 * not the joint's state.
 */
#pragma once
// Keeps the two anchors within a distance range, pulled back by a spring.

#include "Runtime/Dynamics/Joint.h"

class SpringJoint : public Joint
{
  DECLARE_ENGINE_CLASS(SpringJoint, Joint, 145)
  DECLARE_OBJECT_SERIALIZE()
public:
  SpringJoint(MemoryLabel label, CreationKind kind);
  void Reset() override;

  float GetSpring() const { return m_Spring; }
  float GetDamper() const { return m_Damper; }
  float GetMinDistance() const { return m_MinDistance; }
  float GetMaxDistance() const { return m_MaxDistance; }
  void SetSpring(float spring);
  void SetDamper(float damper);
  void SetMinDistance(float distance);
  void SetMaxDistance(float distance);

  // May exceed m_MaxDistance; the two are sorted only when they are written to a desc.
  float m_MinDistance;
  float m_MaxDistance;
  float m_Spring;
  float m_Damper;

protected:
  void WriteKindSettings(PhysicsJointDesc& desc) override;

private:
  void ApplyToKit();
};

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
  // The base joint's data wraps around the spring's own: head first, tail last. Reordering these
  // calls changes the stored layout.
  TransferHead(transfer, true, false);
  transfer.Transfer(m_Spring, "m_Spring", TransferMetaFlags(0x800));
  transfer.Transfer(m_Damper, "m_Damper", TransferMetaFlags(0x800));
  transfer.Transfer(m_MinDistance, "m_MinDistance", TransferMetaFlags(0x800));
  transfer.Transfer(m_MaxDistance, "m_MaxDistance", TransferMetaFlags(0x800));
  TransferTail(transfer);
}

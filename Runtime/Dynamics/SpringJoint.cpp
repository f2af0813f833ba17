/*
 * Maps the spring joint's fields onto a distance joint of the physics layer. WriteKindSettings
 * fills in a whole desc, with kind and flags; each setter stores its value and calls ApplyToKit,
 * which edits the live joint's desc, or does nothing when there is no joint.
 */
#include "Runtime/Dynamics/SpringJoint.h"

#include <algorithm>
#include "Platform/Bullet/PhysicsJoint.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

IMPLEMENT_ENGINE_CLASS(SpringJoint, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)

SpringJoint::SpringJoint(MemoryLabel label, CreationKind kind)
  : Joint(label, kind), m_MinDistance(0), m_MaxDistance(0.5f), m_Spring(2), m_Damper(0.2f)
{
}

void SpringJoint::Reset()
{
  Super::Reset();
  m_MinDistance = 0;
  m_MaxDistance = 0.5f;
  m_Spring = 2;
  m_Damper = 0.2f;
}

void SpringJoint::WriteKindSettings(PhysicsJointDesc& desc)
{
  desc.kind = kJointDistance;
  desc.distance.spring.spring = m_Spring;
  desc.distance.spring.damper = m_Damper;
  // The limits may arrive in either order: a minimum of 3 with a maximum of 1 gives the range 1 to
  // 3, while the fields stay as set.
  desc.distance.minDistance = std::min(m_MinDistance, m_MaxDistance);
  desc.distance.maxDistance = std::max(m_MinDistance, m_MaxDistance);
  desc.distance.flags |= kDistanceMax | kDistanceMin | kDistanceSpring;
}

void SpringJoint::ApplyToKit()
{
  if (m_Joint == nullptr)
    return;
  // Starting from the joint's own desc keeps its other settings, so kind and flags need no
  // rewriting.
  PhysicsJointDesc desc = m_Joint->GetDesc();
  desc.distance.spring.spring = m_Spring;
  desc.distance.spring.damper = m_Damper;
  desc.distance.minDistance = std::min(m_MinDistance, m_MaxDistance);
  desc.distance.maxDistance = std::max(m_MinDistance, m_MaxDistance);
  m_Joint->LoadFromDesc(desc);
}

void SpringJoint::SetSpring(float spring) { m_Spring = spring; ApplyToKit(); }
void SpringJoint::SetDamper(float damper) { m_Damper = damper; ApplyToKit(); }
void SpringJoint::SetMinDistance(float distance) { m_MinDistance = distance; ApplyToKit(); }
void SpringJoint::SetMaxDistance(float distance) { m_MaxDistance = distance; ApplyToKit(); }

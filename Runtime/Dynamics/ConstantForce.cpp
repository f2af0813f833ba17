/*
 * Applies the four stored vectors to the Rigidbody of the same GameObject whenever the fixed
 * update list, which the component joins and leaves through its list node, calls FixedUpdate.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/GameCode/BehaviourUpdateList.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

IMPLEMENT_ENGINE_CLASS(ConstantForce, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)

ConstantForce::ConstantForce(MemoryLabel label, CreationKind kind)
  : Behaviour(label, kind), m_Force(0, 0, 0), m_RelativeForce(0, 0, 0), m_Torque(0, 0, 0), m_RelativeTorque(0, 0, 0)
{
  InitUpdateListNode(m_FixedUpdateNode);
}

ConstantForce::~ConstantForce()
{
  // The node is a member of this object, so it must be unlinked before its memory goes, or the
  // list would keep a pointer to it.
  m_FixedUpdateNode.RemoveFromList();
}

void ConstantForce::Reset()
{
  Super::Reset();
  m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0, 0, 0);
}

void ConstantForce::AddToUpdateLists()
{
  GetFixedUpdateBehaviours().Add(m_FixedUpdateNode, -1);
}

void ConstantForce::RemoveFromUpdateLists()
{
  BehaviourUpdateList::Remove(m_FixedUpdateNode);
}

void ConstantForce::FixedUpdate()
{
  GameObject* go = GetGameObjectPtr();
  // Looked up at each call and not kept, so a Rigidbody added or removed later is noticed at the
  // next step.
  Rigidbody* body = go != nullptr ? go->QueryComponent<Rigidbody>() : nullptr;
  if (body == nullptr)
    return;
  // Zero vectors too: each call still wakes the body.
  body->AddForce(m_Force, 0);
  body->AddRelativeForce(m_RelativeForce, 0);
  body->AddTorque(m_Torque, 0);
  body->AddRelativeTorque(m_RelativeTorque, 0);
}

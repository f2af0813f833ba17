/*
 * Puts a behaviour into its update lists or takes it out when it is enabled, disabled, awoken or
 * deactivated. m_IsAdded records the current membership, so the virtual list hooks run only on a
 * real change.
 */
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

Behaviour::Behaviour(MemoryLabel label, CreationKind kind) : Component(label, kind), m_Enabled(1), m_IsAdded(false)
{
}

Behaviour::~Behaviour()
{
}

void Behaviour::UpdateListMembership()
{
  bool shouldBeAdded = m_Enabled != 0 && IsActive();
  if (shouldBeAdded == m_IsAdded)
    return;
  // The flag changes first, so that a re-entrant call sees the new state.
  m_IsAdded = shouldBeAdded;
  if (shouldBeAdded)
    AddToUpdateLists();
  else
    RemoveFromUpdateLists();
}

void Behaviour::SetEnabled(bool enabled)
{
  if ((m_Enabled != 0) == enabled)
    return;
  m_Enabled = enabled ? 1 : 0;
  UpdateListMembership();
}

void Behaviour::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  UpdateListMembership();
}

void Behaviour::Deactivate(DeactivationKind kind)
{
  Super::Deactivate(kind);
  // Does not go through UpdateListMembership: an enabled behaviour has to leave here whatever
  // IsActive returns at this moment. The flag again changes before the hook runs.
  if (!m_IsAdded)
    return;
  m_IsAdded = false;
  RemoveFromUpdateLists();
}

void Behaviour::InitializeClass()
{
  CreateBehaviourUpdateLists();
}

void Behaviour::CleanupClass()
{
  DeleteBehaviourUpdateLists();
}

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
IMPLEMENT_ABSTRACT_ENGINE_CLASS(Behaviour, &Behaviour::InitializeClass, &Behaviour::CleanupClass)

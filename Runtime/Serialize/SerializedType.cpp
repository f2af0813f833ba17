/*
 * Owns the stored and the running layout of one type and recomputes their equality whenever either
 * is set. Field plans depend on the stored tree and are dropped with it.
 */
#include "Runtime/Serialize/SerializedType.h"
#include "Runtime/Allocator/MemoryManager.h"

SerializedType::~SerializedType()
{
  ENGINE_DELETE(m_OldType, kMemTypeTree);
  ENGINE_DELETE(m_NewType, kMemTypeTree);
}

SerializedType::SerializedType(SerializedType&& other) noexcept
  : m_OldType(other.m_OldType), m_NewType(other.m_NewType), m_Equal(other.m_Equal), m_InstanceLayouts(std::move(other.m_InstanceLayouts)),
    m_FieldPlans(std::move(other.m_FieldPlans))
{
  // Cleared so that the other object's destructor does not delete the trees that now belong here.
  other.m_OldType = nullptr;
  other.m_NewType = nullptr;
  other.m_Equal = false;
}

void SerializedType::SetOldType(TypeTree* tree)
{
  // Setting the same tree again must neither delete it nor drop its plans.
  if (m_OldType != tree)
  {
    ENGINE_DELETE(m_OldType, kMemTypeTree);
    // Their matches point into the old tree.
    m_FieldPlans.clear();
  }
  m_OldType = tree;
  UpdateEqual();
}

void SerializedType::SetNewType(TypeTree* tree)
{
  if (m_NewType != tree)
    ENGINE_DELETE(m_NewType, kMemTypeTree);
  m_NewType = tree;
  UpdateEqual();
}

SafeReadFieldPlan* SerializedType::GetFieldPlan(int classID)
{
  // Plans are held by pointer, so one handed out stays valid when the vector grows, until the
  // stored tree is replaced.
  for (auto& entry : m_FieldPlans)
    if (entry.first == classID)
      return entry.second.get();
  m_FieldPlans.emplace_back(classID, std::unique_ptr<SafeReadFieldPlan>(new SafeReadFieldPlan()));
  return m_FieldPlans.back().second.get();
}

#pragma once
// One stored class of a serialized file: its stored layout, the running class's
// layout (made on first use) and whether the two are the same.

#include <memory>
#include <utility>
#include <vector>
#include "Runtime/Serialize/StoredLayoutMatches.h"
#include "Runtime/Serialize/TransferFunctions/SafeReadFieldPlan.h"
#include "Runtime/Serialize/TypeTree.h"

class SerializedType
{
public:
  SerializedType() : m_OldType(nullptr), m_NewType(nullptr), m_Equal(false), m_InstanceLayouts(new StoredLayoutMatches()) {}
  ~SerializedType();
  SerializedType(SerializedType&& other) noexcept;
  SerializedType(const SerializedType&) = delete;
  SerializedType& operator=(const SerializedType&) = delete;

  // Takes ownership; a previous tree is released. Each recomputes the equal flag.
  void SetOldType(TypeTree* tree);
  void SetNewType(TypeTree* tree);

  const TypeTree* GetOldType() const { return m_OldType; }
  TypeTree* GetOldType() { return m_OldType; }
  const TypeTree* GetNewType() const { return m_NewType; }
  bool IsEqual() const { return m_Equal; }
  // Per-instance layouts (script behaviours) compared with the stored one.
  StoredLayoutMatches* GetInstanceLayoutMatches() const { return m_InstanceLayouts.get(); }
  // The safe reader's plan for reading this stored layout into objects of classID
  // (made on first use; emptied when the stored layout is replaced).
  SafeReadFieldPlan* GetFieldPlan(int classID);

private:
  void UpdateEqual() { m_Equal = m_OldType != nullptr && m_NewType != nullptr && IsTypeTreeEqual(*m_OldType, *m_NewType); }

  TypeTree* m_OldType;
  TypeTree* m_NewType;
  bool m_Equal;
  std::unique_ptr<StoredLayoutMatches> m_InstanceLayouts;
  std::vector<std::pair<int, std::unique_ptr<SafeReadFieldPlan> > > m_FieldPlans;
};

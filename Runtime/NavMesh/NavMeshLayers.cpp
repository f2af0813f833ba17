/*
 * Keeps the table of navigation layers, each with a name, a cost and an edit type, as a global
 * manager. Reset restores the defaults, the cost setter also passes a change on to the crowd
 * manager, and Transfer stores each entry under a fixed field name.
 */
#include "Runtime/NavMesh/NavMeshLayers.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/NavMesh/CrowdManager.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(NavMeshLayers, nullptr, nullptr)

NavMeshLayers* GetNavMeshLayers()
{
  // Can be null when the slot is empty, so callers have to check.
  return dynamic_pptr_cast<NavMeshLayers>(GetManagerBySlotIfPresent(kNavMeshLayersManager));
}

NavMeshLayers::NavMeshLayers(MemoryLabel label, CreationKind kind) : GlobalGameManager(label, kind)
{
  // Gives the table its default costs and edit types before anything is read into it.
  Reset();
}

NavMeshLayers::~NavMeshLayers()
{
}

void NavMeshLayers::Reset()
{
  Super::Reset();
  m_Layers[0] = {EngineString("Default"), 1.0f, 2};
  m_Layers[1] = {EngineString("Not Walkable"), 1.0f, 0};
  m_Layers[2] = {EngineString("Jump"), 2.0f, 2};
  // The user layers keep their names.
  for (int i = 3; i < kNavMeshLayerCount; ++i)
  {
    // A user layer named "Mud" with cost 5 goes back to cost 1 and is still called "Mud".
    m_Layers[i].cost = 1.0f;
    m_Layers[i].editType = 3;
  }
}

void NavMeshLayers::SetLayerCost(unsigned index, float cost)
{
  if (index >= unsigned(kNavMeshLayerCount))
  {
    ErrorString("Index out of bounds");
    return;
  }
  m_Layers[index].cost = cost;
  // The table is updated even without a crowd manager; with one, agents get the new cost too.
  if (CrowdManager* manager = GetCrowdManagerPtr())
    manager->SetLayerCost(int(index), cost);
}

float NavMeshLayers::GetLayerCost(unsigned index) const
{
  if (index >= unsigned(kNavMeshLayerCount))
  {
    ErrorString("Index out of bounds");
    return 0.0f;
  }
  return m_Layers[index].cost;
}

int NavMeshLayers::GetNavMeshLayerFromName(const EngineString& name) const
{
  // The lowest index wins when names repeat, so a user layer called "Jump" is hidden by layer 2.
  for (int i = 0; i < kNavMeshLayerCount; ++i)
    if (m_Layers[i].name == name)
      return i;
  return -1;
}

namespace
{
  // Field names are kept by the archives: fixed texts, not a formatted buffer.
  const char* const kLayerFieldNames[kNavMeshLayerCount] = {
    "Built-in Layer 0", "Built-in Layer 1", "Built-in Layer 2", "User Layer 0",
    "User Layer 1", "User Layer 2", "User Layer 3", "User Layer 4",
    "User Layer 5", "User Layer 6", "User Layer 7", "User Layer 8",
    "User Layer 9", "User Layer 10", "User Layer 11", "User Layer 12",
    "User Layer 13", "User Layer 14", "User Layer 15", "User Layer 16",
    "User Layer 17", "User Layer 18", "User Layer 19", "User Layer 20",
    "User Layer 21", "User Layer 22", "User Layer 23", "User Layer 24",
    "User Layer 25", "User Layer 26", "User Layer 27", "User Layer 28",
  };
}

template<class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // Index and field name are paired by position: entry 3 is "User Layer 0" and entry 31 is "User
  // Layer 28". Reordering the names would load saved costs into the wrong layers.
  for (int i = 0; i < kNavMeshLayerCount; ++i)
    transfer.Transfer(m_Layers[i], kLayerFieldNames[i]);
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshLayers)

/*
 * Ties the crowd's lifetime and the level's mesh together. Class initialization creates the crowd
 * manager and installs the frame step that advances it, and class cleanup undoes both. In between,
 * waking a settings object rebuilds the crowd on its mesh, while link states go straight into that
 * mesh. The mesh is looked up again on each call, so no raw pointer to it is kept here.
 */
#include "Runtime/NavMesh/NavMeshSettings.h"

#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/NavMesh/CrowdManager.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/TileMesh/TileMesh.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ENGINE_CLASS(NavMeshSettings, &NavMeshSettings::InitializeClass, &NavMeshSettings::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)

namespace
{
  // A frame that lacks either manager is skipped, so the step may stay installed while they come
  // and go.
  void CrowdFrameStep()
  {
    CrowdManager* manager = GetCrowdManagerPtr();
    TimeManager* time = GetTimeManagerPtr();
    if (manager != nullptr && time != nullptr)
      manager->Update(time->GetDeltaTime());
  }

  dtTileMesh* SceneMesh(const NavMeshSettings& settings)
  {
    NavMesh* navMesh = settings.GetNavMesh();
    return navMesh != nullptr ? navMesh->GetMesh() : nullptr;
  }
}

NavMeshSettings* GetNavMeshSettings()
{
  return dynamic_pptr_cast<NavMeshSettings>(GetManagerBySlotIfPresent(kNavMeshSettingsManager));
}

// Changes the reference only; the crowd keeps its mesh until an Awake with a reason rebuilds it.
void NavMeshSettings::SetNavMesh(NavMesh* navMesh)
{
  m_NavMesh = navMesh;
}

void NavMeshSettings::InitializeClass()
{
  CreateCrowdManager();
  SetPlayerLoopStep(kStepCrowdUpdate, &CrowdFrameStep);
}

void NavMeshSettings::CleanupClass()
{
  // Clears the step only if it is still this one, so a replacement installed by other code
  // survives. It goes before the manager it drives is destroyed.
  if (GetPlayerLoopHooks().steps[kStepCrowdUpdate] == &CrowdFrameStep)
    SetPlayerLoopStep(kStepCrowdUpdate, nullptr);
  DestroyCrowdManager();
}

NavMeshSettings::~NavMeshSettings()
{
}

NavMesh* NavMeshSettings::GetNavMesh() const
{
  return dynamic_instanceID_cast<NavMesh>(m_NavMesh.GetInstanceID());
}

void NavMeshSettings::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // An awake for no reason (a field changed) leaves the running crowd alone.
  CrowdManager* manager = GetCrowdManagerPtr();
  if (reason == kAwakeNoReason || manager == nullptr)
    return;
  // A level without a NavMesh still calls CreateCrowd, with nulls, so the crowd isn't left on the
  // mesh of an earlier level.
  if (NavMesh* navMesh = GetNavMesh())
    manager->CreateCrowd(navMesh->GetMesh(), &navMesh->GetHeightmaps());
  else
    manager->CreateCrowd(nullptr, nullptr);
}

void NavMeshSettings::SetOffMeshLinkActivated(dtPolyId link, bool activated) const
{
  if (dtTileMesh* mesh = SceneMesh(*this))
    mesh->setOffMeshLinkActivated(link, activated);
}

// The owner is stored as the unsigned bit pattern of the instance ID: -2 becomes 0xFFFFFFFE, and a
// reader must cast it back to int.
void NavMeshSettings::SetOffMeshLinkOwner(dtPolyId link, int ownerInstanceID) const
{
  if (dtTileMesh* mesh = SceneMesh(*this))
    mesh->setOffMeshLinkOwner(link, uint32_t(ownerInstanceID));
}

void NavMeshSettings::SetOffMeshLinkCostOverride(dtPolyId link, float cost) const
{
  if (dtTileMesh* mesh = SceneMesh(*this))
    mesh->setOffMeshCostOverride(link, cost);
}

void NavMeshSettings::SetOffMeshLinkOccupied(dtPolyId link, bool occupied) const
{
  if (dtTileMesh* mesh = SceneMesh(*this))
    mesh->setOffMeshLinkOccupied(link, occupied);
}

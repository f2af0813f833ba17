/*
 * Keeps a link's serialized settings and its polygon in the mesh in step. Awake pushes the whole
 * state, the setters push single changes, and occupancy is read back from the mesh because the
 * component stores no copy.
 */
#include "Runtime/NavMesh/OffMeshLink.h"

#include <cmath>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/NavMesh/CrowdManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/TileMesh/TileMesh.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ENGINE_CLASS(OffMeshLink, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)

OffMeshLink::~OffMeshLink()
{
}

void OffMeshLink::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  if (m_DtPolyRef == kOffMeshLinkNotBaked)
    return;
  if (NavMeshSettings* settings = GetNavMeshSettings())
  {
    settings->SetOffMeshLinkOwner(m_DtPolyRef, GetInstanceID());
    // Occupancy is not serialized, so a waking link starts out free whatever the mesh held before.
    settings->SetOffMeshLinkOccupied(m_DtPolyRef, false);
    settings->SetOffMeshLinkActivated(m_DtPolyRef, m_Activated);
    settings->SetOffMeshLinkCostOverride(m_DtPolyRef, m_CostOverride);
  }
}

void OffMeshLink::SetActivated(bool activated)
{
  if (activated == m_Activated)
    return;
  if (NavMeshSettings* settings = GetNavMeshSettings())
    settings->SetOffMeshLinkActivated(m_DtPolyRef, activated);
  // Stored even when there are no settings to forward to; the next Awake of a baked link then
  // writes it into the mesh.
  m_Activated = activated;
}

void OffMeshLink::SetCostOverride(float cost)
{
  // An unchanged cost is not sent again, but a NaN always is, as it equals nothing.
  if (cost == m_CostOverride && !std::isnan(cost))
    return;
  if (NavMeshSettings* settings = GetNavMeshSettings())
    settings->SetOffMeshLinkCostOverride(m_DtPolyRef, cost);
  m_CostOverride = cost;
}

// Asks the mesh the crowd runs on, not the one the settings name; without a crowd mesh or a valid
// link the answer is false.
bool OffMeshLink::GetOccupied() const
{
  CrowdManager* manager = GetCrowdManagerPtr();
  const dtTileMesh* mesh = manager != nullptr ? manager->GetMesh() : nullptr;
  uint32_t state = 0;
  if (mesh == nullptr || dtFailed(mesh->getOffMeshLinkState(m_DtPolyRef, state)))
    return false;
  return (state & kDtLinkOccupied) != 0;
}

#pragma once
// The level's navigation manager (slot 22): names the level's NavMesh, has the
// crowd rebuilt on it when it wakes, and forwards the OffMeshLink components'
// states into that mesh.
#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/NavMesh/TileMesh/NavMeshStatus.h"
#include "Runtime/Serialize/SerializeMacros.h"

class NavMesh;

class NavMeshSettings : public LevelGameManager
{
  DECLARE_ENGINE_CLASS(NavMeshSettings, LevelGameManager, 196)
  DECLARE_OBJECT_SERIALIZE()
public:
  NavMeshSettings(MemoryLabel label, CreationKind kind) : LevelGameManager(label, kind) {}
  ~NavMeshSettings() override;

  void Awake(AwakeReason reason) override;
  static void InitializeClass();
  static void CleanupClass();

  NavMesh* GetNavMesh() const;
  void SetNavMesh(NavMesh* navMesh);

  // Each does nothing without a NavMesh with a mesh; the mesh refuses ids that are
  // not off-mesh polygons of its own.
  void SetOffMeshLinkActivated(dtPolyId link, bool activated) const;
  void SetOffMeshLinkOwner(dtPolyId link, int ownerInstanceID) const;
  void SetOffMeshLinkCostOverride(dtPolyId link, float cost) const;
  void SetOffMeshLinkOccupied(dtPolyId link, bool occupied) const;

private:
  PPtr<NavMesh> m_NavMesh;
};

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_NavMesh);
}

NavMeshSettings* GetNavMeshSettings();

#pragma once
// The scene object behind a baked off-mesh link (a jump or a gap): it owns the
// link polygon at run time and writes its activated flag and cost override into
// the level's mesh.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/NavMesh/TileMesh/NavMeshStatus.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/TransferFlags.h"

class Transform;

constexpr dtPolyId kOffMeshLinkNotBaked = 0xFFFFFFFFu;

class OffMeshLink : public Component
{
  DECLARE_ENGINE_CLASS(OffMeshLink, Component, 191)
  DECLARE_OBJECT_SERIALIZE()
public:
  OffMeshLink(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
  ~OffMeshLink() override;

  void Awake(AwakeReason reason) override;

  bool GetActivated() const { return m_Activated; }
  void SetActivated(bool activated);
  float GetCostOverride() const { return m_CostOverride; }
  void SetCostOverride(float cost);
  bool GetOccupied() const;

  dtPolyId GetLinkPolygon() const { return m_DtPolyRef; }
  void SetLinkPolygon(dtPolyId id) { m_DtPolyRef = id; }

private:
  PPtr<Transform> m_Start;
  PPtr<Transform> m_End;
  UInt32 m_DtPolyRef = kOffMeshLinkNotBaked;
  float m_CostOverride = -1.0f;
  bool m_BiDirectional = true;
  bool m_Activated = true;
};

template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Start);
  TRANSFER(m_End);
  TRANSFER_WITH_FLAGS(m_DtPolyRef, kHideInEditorMask);
  TRANSFER(m_CostOverride);
  transfer.AlignTo4();
  TRANSFER(m_BiDirectional);
  TRANSFER(m_Activated);
}

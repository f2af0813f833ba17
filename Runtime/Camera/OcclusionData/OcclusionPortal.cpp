/*
 * Stores occlusion portals, which can be open or closed, and occlusion areas, which are boxes with
 * volume flags and a target resolution. A portal with an index forwards its state to the scene on
 * Awake, Deactivate and SetOpen; an area here only keeps and serializes its data.
 */
#include "Runtime/Camera/OcclusionData/OcclusionPortal.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

IMPLEMENT_ENGINE_CLASS(OcclusionPortal, nullptr, nullptr)
IMPLEMENT_ENGINE_CLASS(OcclusionArea, &OcclusionArea::InitializeClass, &OcclusionArea::CleanupClass)

OcclusionPortal::OcclusionPortal(MemoryLabel label, CreationKind kind)
  : Component(label, kind), m_Open(true), m_Center(0, 0, 0), m_Size(1, 1, 1), m_PortalIndex(-1)
{
}

bool OcclusionPortal::GetEffectiveOpen() const
{
  GameObject* go = GetGameObject();
  // A portal counts as closed only while its object is active, so an inactive closed portal does
  // not go on blocking the view.
  return go != nullptr && go->IsActive() ? m_Open : true;
}

void OcclusionPortal::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // An index of -1 means there is no scene portal to update, and a missing scene is skipped as
  // well.
  if (m_PortalIndex != -1)
    if (Scene* scene = GetScenePtr())
      scene->SetPortalOpen(m_PortalIndex, GetEffectiveOpen());
}

void OcclusionPortal::Deactivate(DeactivationKind kind)
{
  Super::Deactivate(kind);
  if (m_PortalIndex != -1)
    if (Scene* scene = GetScenePtr())
      scene->SetPortalOpen(m_PortalIndex, true);
}

void OcclusionPortal::SetOpen(bool open)
{
  // The request is kept even while the object is inactive: SetOpen(false) then still sends true,
  // and false goes out at the next Awake with an active object.
  m_Open = open;
  if (m_PortalIndex != -1)
    if (Scene* scene = GetScenePtr())
      scene->SetPortalOpen(m_PortalIndex, GetEffectiveOpen());
}

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_Open, "m_Open");
    transfer.AlignTo4();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
  }
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)

OcclusionArea::OcclusionArea(MemoryLabel label, CreationKind kind) : Component(label, kind)
{
  // In a constructor this virtual call runs OcclusionArea's own version, so the defaults live in
  // one place.
  Reset();
}

void OcclusionArea::InitializeClass()
{
  // Lets data stored under m_Resolution load into the field that Transfer names
  // m_TargetResolution.
  RegisterFieldRename("OcclusionArea", "m_Resolution", "m_TargetResolution");
}

void OcclusionArea::Reset()
{
  Super::Reset();
  m_Size = Vector3f(1, 1, 1);
  m_Center = Vector3f(0, 0, 0);
  m_IsViewVolume = true;
  m_IsTargetVolume = true;
  m_TargetResolution = 0;
}

template<class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(2);
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.Transfer(m_IsTargetVolume, "m_IsTargetVolume");
    // Pads after the two flags so that the resolution starts on a four-byte boundary.
    transfer.AlignTo4();
    transfer.Transfer(m_TargetResolution, "m_TargetResolution");
  }
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)

/*
 * Mirrors one flare source into the flare manager, which holds its own record of it under a
 * handle. Enabling takes the slot and disabling or destruction returns it; in between, UpdateFlare
 * sends the complete state again after a change. Code outside UpdateFlare checks for a slot first,
 * since UpdateFlare itself does not.
 */
#include "Runtime/Camera/Flares/LensFlare.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

IMPLEMENT_ENGINE_CLASS(LensFlare, &LensFlare::InitializeClass, nullptr)

namespace
{
void OnTransformChangedHandler(Object* receiver, int, MessageArgument&)
{
  LensFlare* flare = static_cast<LensFlare*>(receiver);
  // Transform messages also reach a disabled flare, which has no slot to refresh.
  if (flare->GetHandle() != -1)
    flare->UpdateFlare();
}
}

LensFlare::LensFlare(MemoryLabel label, CreationKind kind)
  : Behaviour(label, kind), m_Color(1, 1, 1, 0), m_Brightness(1.0f), m_IgnoreLayers(6u), m_Handle(-1), m_Directional(false)
{
}

LensFlare::~LensFlare()
{
  // Does nothing when the slot was already given back, so destroying a disabled flare is fine.
  RemoveFromUpdateLists();
}

void LensFlare::InitializeClass()
{
  RegisterMessageHandler(ClassID::LensFlare, kTransformChanged, &OnTransformChangedHandler, kMessageParameterInt);
}

void LensFlare::Reset()
{
  Super::Reset();
  m_Brightness = 1.0f;
  m_Color = ColorRGBAf(1, 1, 1, 0);
  m_Directional = false;
  m_IgnoreLayers.m_Bits = 6u;
}

void LensFlare::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // An awake from loading does not refresh here; AddToUpdateLists sends the values itself when it
  // runs.
  if ((reason & kAwakeDidLoad) == 0 && m_Handle != -1)
    UpdateFlare();
}

void LensFlare::AddToUpdateLists()
{
  // A repeated call keeps the slot it has and only refreshes it, so no second slot is taken.
  if (m_Handle == -1)
    m_Handle = GetFlareManager().AddFlare();
  UpdateFlare();
}

void LensFlare::RemoveFromUpdateLists()
{
  if (m_Handle == -1)
    return;
  GetFlareManager().DeleteFlare(m_Handle);
  // Marks the slot as gone, so later setters and Transform messages stop at their checks and a
  // second removal does nothing.
  m_Handle = -1;
}

void LensFlare::UpdateFlare()
{
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  Vector3f position(0, 0, 0);
  // The same argument carries a world direction for a directional flare and a world position
  // otherwise; the flag passed along tells which. Without a Transform it stays at zero.
  if (t != nullptr)
    position = m_Directional ? t->TransformDirection(Vector3f(0, 0, 1)) : t->GetPosition();
  // The mask keeps the shift within 0 to 31; layer 8 gives 256, and a missing game object counts
  // as layer 0.
  const int layerBit = 1 << ((go != nullptr ? go->GetLayer() : 0) & 31);
  GetFlareManager().UpdateFlare(m_Handle, GetFlare(), position, m_Directional, m_Brightness, m_Color, layerBit, int(m_IgnoreLayers.m_Bits));
}

Flare* LensFlare::GetFlare() const
{
  return m_Flare.Get();
}

void LensFlare::SetFlare(Flare* flare)
{
  m_Flare = flare;
  // Without a slot the value is just kept, and AddToUpdateLists sends it later.
  if (m_Handle != -1)
    UpdateFlare();
}

void LensFlare::SetBrightness(float brightness)
{
  m_Brightness = brightness;
  if (m_Handle != -1)
    UpdateFlare();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
  m_Color = color;
  if (m_Handle != -1)
    UpdateFlare();
}

template<class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.TransferWithTypeString(m_Flare, "m_Flare", GetPPtrFlareTypeName(), TransferMetaFlags(0x800));
  // A visitor that only looks for object references needs m_Flare alone, so the plain values are
  // left out for it.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(0x800));
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
  }
}

IMPLEMENT_OBJECT_SERIALIZE(LensFlare)

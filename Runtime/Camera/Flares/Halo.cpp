/*
 * Mirrors a halo's world position, colour, size and layer into the halo manager while the
 * component is in the update lists. AddToUpdateLists obtains a handle and RemoveFromUpdateLists
 * gives it back, with 0 meaning not registered. In between, a moved transform or an Awake outside
 * loading sends the values again through UpdateHalo.
 */
#include "Runtime/Camera/Flares/Halo.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

IMPLEMENT_ENGINE_CLASS(Halo, &Halo::InitializeClass, nullptr)
IMPLEMENT_ENGINE_CLASS(HaloLayer, nullptr, nullptr)

namespace
{
void OnTransformChangedHandler(Object* receiver, int, MessageArgument&)
{
  Halo* halo = static_cast<Halo*>(receiver);
  // An unregistered halo has no entry to move; AddToUpdateLists reads the current position later.
  if (halo->GetHandle() != 0)
    halo->UpdateHalo();
}
}

Halo::Halo(MemoryLabel label, CreationKind kind) : Behaviour(label, kind), m_Color(128, 128, 128, 255), m_Size(5.0f), m_Handle(0)
{
}

Halo::~Halo()
{
  RemoveFromUpdateLists();
}

void Halo::InitializeClass()
{
  RegisterMessageHandler(ClassID::Halo, kTransformChanged, &OnTransformChangedHandler, kMessageParameterInt);
}

void Halo::Reset()
{
  Super::Reset();
  m_Color = ColorRGBA32(128, 128, 128, 255);
  m_Size = 5.0f;
}

void Halo::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  if ((reason & kAwakeDidLoad) == 0 && m_Handle != 0)
    UpdateHalo();
}

void Halo::AddToUpdateLists()
{
  HaloManager* manager = GetHaloManager();
  if (manager == nullptr)
    return;
  // A repeated call keeps the existing handle and only refreshes the values, so no second entry is
  // made.
  if (m_Handle == 0)
    m_Handle = manager->AddHalo();
  UpdateHalo();
}

void Halo::RemoveFromUpdateLists()
{
  if (m_Handle == 0)
    return;
  if (HaloManager* manager = GetHaloManager())
    manager->DeleteHalo(m_Handle);
  m_Handle = 0;
}

void Halo::UpdateHalo()
{
  HaloManager* manager = GetHaloManager();
  GameObject* go = GetGameObjectPtr();
  Transform* t = go != nullptr ? go->QueryComponent<Transform>() : nullptr;
  if (manager == nullptr || t == nullptr)
    return;
  // The layer becomes a one-bit mask, layer 5 giving 32; & 31 keeps the shift within the width of
  // an int.
  manager->UpdateHalo(m_Handle, t->GetPosition(), m_Color, m_Size, 1 << (go->GetLayer() & 31));
}

template<class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_Color, "m_Color", TransferMetaFlags(0x800));
    transfer.Transfer(m_Size, "m_Size", TransferMetaFlags(0x800));
  }
}

IMPLEMENT_OBJECT_SERIALIZE(Halo)

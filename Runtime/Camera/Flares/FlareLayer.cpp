/*
 * Registers the camera on the same GameObject with the flare manager, and takes that same camera
 * off again on removal or destruction.
 */
#include "Runtime/Camera/Flares/FlareLayer.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flares/FlareManager.h"

IMPLEMENT_ENGINE_CLASS(FlareLayer, nullptr, nullptr)

FlareLayer::~FlareLayer()
{
  RemoveFromUpdateLists();
}

void FlareLayer::AddToUpdateLists()
{
  GameObject* go = GetGameObjectPtr();
  Camera* camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr;
  if (camera == nullptr)
    return;
  // Once m_Registered is overwritten the old camera can no longer be taken off, so its list goes
  // first.
  if (m_Registered != nullptr && m_Registered != camera)
    GetFlareManager().RemoveCamera(*m_Registered);
  m_Registered = camera;
  GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromUpdateLists()
{
  if (m_Registered == nullptr)
    return;
  GetFlareManager().RemoveCamera(*m_Registered);
  m_Registered = nullptr;
}

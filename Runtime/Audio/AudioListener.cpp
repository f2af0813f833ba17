/*
 * Follows the GameObject's Transform and passes its position, velocity and axes to the manager.
 * While enabled the listener is on the manager's list, which calls it in both the frame and the
 * fixed step; the velocity mode decides which of the two runs Update3D. ApplyFilters hangs the
 * GameObject's DSPs on the master group when the listener is enabled, when a component is added
 * and after the system restarts.
 */
#include "Runtime/Audio/AudioListener.h"
#include <cmath>
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(AudioListener, &AudioListener::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

namespace
{
  AudioKit::Vector ToKit(const Vector3f& v)
  {
    AudioKit::Vector k;
    k.x = v.x;
    k.y = v.y;
    k.z = v.z;
    return k;
  }
}

void AudioListener::InitializeClass()
{
  RegisterMessageHandler(kClassID, kDidAddComponent, &AudioListener::HandleDidAddComponent, ClassID::Component);
}

AudioListener::~AudioListener()
{
  m_UpdateNode.RemoveFromList();
}

void AudioListener::HandleDidAddComponent(Object* receiver, int, MessageArgument&)
{
  AudioListener* listener = static_cast<AudioListener*>(receiver);
  // A listener that is not added yet can be skipped, because AddToUpdateLists applies the filters
  // anyway.
  if (listener->IsAddedToManager())
    listener->ApplyFilters();
}

void AudioListener::AddToUpdateLists()
{
  GameObject* gameObject = GetGameObjectPtr();
  // Starting from the current position keeps the first Update3D from measuring a jump from the
  // origin, or from where the listener was last enabled, as a huge velocity.
  if (Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr)
    m_LastPosition = transform->GetPosition();
  AudioManager* manager = GetAudioManagerPtr();
  if (manager == nullptr)
    return;
  manager->AddListener(this);
  ApplyFilters();
}

void AudioListener::RemoveFromUpdateLists()
{
  if (AudioManager* manager = GetAudioManagerPtr())
    manager->RemoveListener(this);
  else
    m_UpdateNode.RemoveFromList();
}

void AudioListener::Update()
{
  // The automatic mode is resolved once and the answer replaces it, so a Rigidbody added later has
  // no effect unless the mode is set to automatic again.
  if (m_VelocityUpdateMode == kVelocityUpdateModeAuto)
    m_VelocityUpdateMode = AudioManager::ResolveVelocityUpdateMode(GetGameObjectPtr());
  if (m_VelocityUpdateMode == kVelocityUpdateModeDynamic)
    Update3D();
}

void AudioListener::FixedUpdate()
{
  if (m_VelocityUpdateMode == kVelocityUpdateModeAuto)
    m_VelocityUpdateMode = AudioManager::ResolveVelocityUpdateMode(GetGameObjectPtr());
  if (m_VelocityUpdateMode == kVelocityUpdateModeFixed)
    Update3D();
}

void AudioListener::Update3D()
{
  AudioManager* manager = GetAudioManagerPtr();
  GameObject* gameObject = GetGameObjectPtr();
  Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
  if (manager == nullptr || transform == nullptr)
    return;
  Vector3f position = transform->GetPosition();
  TimeManager* time = GetTimeManagerPtr();
  // The inverse delta turns a distance into a speed: 0.5 units in a step of 0.02 s is 0.5 x 50 =
  // 25 units per second. Without a time manager the factor, and so the velocity, is 0.
  float invDelta = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
  Vector3f velocity = (position - m_LastPosition) * invDelta;
  // An infinite or NaN component would otherwise reach the kit's Doppler calculation, so the whole
  // vector is dropped.
  if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z))
    velocity = Vector3f(0, 0, 0);
  Vector3f forward = NormalizeSafe(transform->TransformDirection(Vector3f(0, 0, 1)));
  Vector3f up = NormalizeSafe(transform->TransformDirection(Vector3f(0, 1, 0)));
  manager->SetListenerAttributes(ToKit(position), ToKit(velocity), ToKit(up), ToKit(forward));
  m_LastPosition = position;
}

int AudioListener::ApplyFilters()
{
  AudioManager* manager = GetAudioManagerPtr();
  GameObject* gameObject = GetGameObjectPtr();
  if (manager == nullptr || manager->GetMasterGroup() == nullptr || gameObject == nullptr)
    return 0;
  int count = 0;
  for (int i = 0; i < gameObject->GetComponentCount(); ++i)
  {
    Component* component = gameObject->GetComponentAtIndex(i);
    AudioKit::DSP* dsp = nullptr;
    // Both branches create a missing DSP, so this call also rebuilds the chain after CloseSystem
    // has released the old DSPs.
    if (AudioFilter* filter = dynamic_cast<AudioFilter*>(component))
      dsp = filter->GetDSP();
    else if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(component))
      dsp = GetOrCreateAudioCustomFilter(*behaviour);
    if (dsp == nullptr)
      continue;
    // The DSP may still hang in a chain from an earlier call, so it is taken out before it is
    // added; an error here is logged and does not stop the adding.
    AudioKit::Result result = dsp->remove();
    if (result != AudioKit::kOK)
      ErrorString(AudioKit::GetErrorText(result));
    manager->GetMasterGroup()->addDSP(dsp);
    ++count;
  }
  return count;
}

void AudioListener::ReleaseFilterDSPs()
{
  GameObject* gameObject = GetGameObjectPtr();
  if (gameObject == nullptr)
    return;
  // Script filters are not touched here; CloseSystem releases them in a pass of its own.
  for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    if (AudioFilter* filter = dynamic_cast<AudioFilter*>(gameObject->GetComponentAtIndex(i)))
      filter->ReleaseDSP();
}

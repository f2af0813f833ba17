/*
 * Keeps one kit reverb in step with the zone's position, distances and properties.
 * AddToUpdateLists creates or reactivates the reverb and registers the zone, AudioUpdate then
 * follows the Transform, and RemoveFromUpdateLists silences the reverb but keeps it for the next
 * time. The reverb is destroyed only by ReleaseReverb. While there is none, setters change just
 * the fields, and RecreateReverb sends the whole state once it has one.
 */
#include "Runtime/Audio/AudioReverbZone.h"
#include <algorithm>
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbPresets.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(AudioReverbZone, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)

namespace
{
  // Without a GameObject or Transform the result is a default-constructed Vector.
  AudioKit::Vector WorldPosition(Component& component)
  {
    AudioKit::Vector v;
    GameObject* gameObject = component.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform != nullptr)
    {
      Vector3f p = transform->GetPosition();
      v.x = p.x;
      v.y = p.y;
      v.z = p.z;
    }
    return v;
  }
}

AudioReverbZone::AudioReverbZone(MemoryLabel label, CreationKind kind) : Behaviour(label, kind)
{
  // The property fields start at 0 in the class; this fills them from the default preset's record.
  ApplyPreset();
}

AudioReverbZone::~AudioReverbZone()
{
  // Unlinks first, so that no list keeps a node inside a destroyed zone.
  m_UpdateNode.RemoveFromList();
  ReleaseReverb();
}

void AudioReverbZone::Reset()
{
  Super::Reset();
  m_MinDistance = 10;
  m_MaxDistance = 15;
  m_ReverbPreset = 1;
  ApplyPreset();
}

void AudioReverbZone::Awake(AwakeReason reason)
{
  Behaviour::Awake(reason);
  // Loaded property fields give way to the record when the preset is in 0..26.
  ApplyPreset();
  UpdateReverb();
}

void AudioReverbZone::CheckConsistency()
{
  Super::CheckConsistency();
  ClampProperties();
}

void AudioReverbZone::ClampProperties()
{
  // The minimum is settled first because the maximum is held against it: -5 and -8 become 0 and 0,
  // while 20 and 15 become 20 and 20.
  m_MinDistance = std::max(m_MinDistance, 0.0f);
  m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
  m_Room = std::clamp(m_Room, -10000, 0);
  m_RoomHF = std::clamp(m_RoomHF, -10000, 0);
  m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
  m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
  m_Reflections = std::clamp(m_Reflections, -10000, 1000);
  m_ReflectionsDelay = std::clamp(m_ReflectionsDelay, 0.0f, 0.3f);
  m_Reverb = std::clamp(m_Reverb, -10000, 2000);
  m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
  m_HFReference = std::clamp(m_HFReference, 1000.0f, 20000.0f);
  m_RoomRolloffFactor = std::clamp(m_RoomRolloffFactor, 0.0f, 10.0f);
  m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
  m_Density = std::clamp(m_Density, 0.0f, 100.0f);
  m_LFReference = std::clamp(m_LFReference, 20.0f, 1000.0f);
  m_RoomLF = std::clamp(m_RoomLF, -10000, 0);
}

AudioKit::ReverbProperties AudioReverbZone::GetReverbProperties(int preset) const
{
  // A stored record is returned whole, so the zone's own fields count only for an index outside
  // 0..26.
  if (const AudioKit::ReverbProperties* record = GetReverbPreset(preset))
    return *record;
  // Members with no matching field in the zone, such as EnvDiffusion and ModulationTime, get fixed
  // values.
  AudioKit::ReverbProperties p;
  p.Instance = 0;
  p.Environment = -1;
  p.EnvDiffusion = 1.0f;
  p.Room = m_Room;
  p.RoomHF = m_RoomHF;
  p.RoomLF = m_RoomLF;
  p.DecayTime = m_DecayTime;
  p.DecayHFRatio = m_DecayHFRatio;
  p.DecayLFRatio = 1.0f;
  p.Reflections = m_Reflections;
  p.ReflectionsDelay = m_ReflectionsDelay;
  p.Reverb = m_Reverb;
  p.ReverbDelay = m_ReverbDelay;
  p.ModulationTime = 0.25f;
  p.ModulationDepth = 0;
  p.HFReference = m_HFReference;
  p.LFReference = m_LFReference;
  p.Diffusion = m_Diffusion;
  p.Density = m_Density;
  p.Flags = 0x33F;
  return p;
}

void AudioReverbZone::ApplyPreset()
{
  // For the user setting p is built from the zone's own fields, so copying its values back changes
  // nothing.
  AudioKit::ReverbProperties p = GetReverbProperties(m_ReverbPreset);
  m_Room = p.Room;
  m_RoomHF = p.RoomHF;
  m_RoomLF = p.RoomLF;
  m_DecayTime = p.DecayTime;
  m_DecayHFRatio = p.DecayHFRatio;
  m_Reflections = p.Reflections;
  m_ReflectionsDelay = p.ReflectionsDelay;
  m_Reverb = p.Reverb;
  m_ReverbDelay = p.ReverbDelay;
  m_HFReference = p.HFReference;
  m_LFReference = p.LFReference;
  m_Diffusion = p.Diffusion;
  m_Density = p.Density;
  m_RoomRolloffFactor = 0;
}

void AudioReverbZone::UpdateReverb()
{
  if (m_KitReverb == nullptr)
    return;
  AudioKit::Vector position = WorldPosition(*this);
  m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
  AudioKit::ReverbProperties p = GetReverbProperties(m_ReverbPreset);
  m_KitReverb->setProperties(&p);
}

// Sends placement only. A property field written directly reaches the kit no sooner than the next
// UpdateReverb.
void AudioReverbZone::AudioUpdate()
{
  if (m_KitReverb == nullptr)
    return;
  AudioKit::Vector position = WorldPosition(*this);
  m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::RecreateReverb()
{
  AudioManager* manager = GetAudioManagerPtr();
  if (manager == nullptr || manager->GetSystem() == nullptr)
    return;
  // An existing reverb is reused, so after a system restart ReleaseReverb must have cleared the
  // old pointer before this runs.
  if (m_KitReverb == nullptr)
  {
    AudioKit::Result result = manager->GetSystem()->createReverb(&m_KitReverb);
    if (result != AudioKit::kOK)
    {
      ErrorString(AudioKit::GetErrorText(result));
      // Keeps the null checks in the other methods valid after a failed creation.
      m_KitReverb = nullptr;
      return;
    }
  }
  // A reused reverb was left inactive by RemoveFromUpdateLists.
  m_KitReverb->setActive(true);
  UpdateReverb();
}

void AudioReverbZone::AddToUpdateLists()
{
  AudioManager* manager = GetAudioManagerPtr();
  if (manager == nullptr)
    return;
  RecreateReverb();
  // The zone is registered even when no reverb could be made; AudioUpdate skips it until a later
  // RecreateReverb succeeds.
  manager->AddReverbZone(this);
}

void AudioReverbZone::RemoveFromUpdateLists()
{
  if (m_KitReverb != nullptr)
    m_KitReverb->setActive(false);
  // Without a manager the node is unlinked directly, so the zone leaves its list either way.
  if (AudioManager* manager = GetAudioManagerPtr())
    manager->RemoveReverbZone(this);
  else
    m_UpdateNode.RemoveFromList();
}

void AudioReverbZone::ReleaseReverb()
{
  if (m_KitReverb != nullptr)
    m_KitReverb->release();
  // Cleared so that the destructor does not release the reverb again after an earlier call.
  m_KitReverb = nullptr;
}

void AudioReverbZone::SetMinDistance(float distance)
{
  m_MinDistance = distance;
  // Raising the minimum can push the maximum up: with 10 and 15, setting 20 gives 20 and 20.
  ClampProperties();
  UpdateReverb();
}

void AudioReverbZone::SetMaxDistance(float distance)
{
  m_MaxDistance = distance;
  // A maximum below the minimum is lifted to it: with a minimum of 10, setting 5 gives 10.
  ClampProperties();
  UpdateReverb();
}

void AudioReverbZone::SetReverbPreset(int preset)
{
  if (preset == m_ReverbPreset)
    return;
  m_ReverbPreset = preset;
  ApplyPreset();
  UpdateReverb();
}

#pragma once
// A 3D reverb of the kit placed at the GameObject: full strength inside the
// minimum distance, fading out towards the maximum. Its properties come from
// a preset (0..26) or, for any other value (27: user), from its own fields;
// choosing a preset copies the preset into those fields, so switching to the
// user setting afterwards keeps the preset's sound.

#include "Platform/AudioKit/System.h"
#include "Runtime/Audio/AudioSourceLink.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/SerializeMacros.h"

class AudioReverbZone : public Behaviour, public AudioUpdateLink
{
  DECLARE_ENGINE_CLASS(AudioReverbZone, Behaviour, 167)
  DECLARE_OBJECT_SERIALIZE()
public:
  AudioReverbZone(MemoryLabel label, CreationKind kind);
  ~AudioReverbZone() override;

  void Awake(AwakeReason reason) override;
  void CheckConsistency() override;
  void Reset() override;
  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;
  void AudioUpdate() override;

  void ClampProperties();
  void UpdateReverb();
  void ApplyPreset();
  AudioKit::ReverbProperties GetReverbProperties(int preset) const;
  void SetMinDistance(float distance);
  void SetMaxDistance(float distance);
  void SetReverbPreset(int preset);
  // Audio system close and restart.
  void ReleaseReverb();
  void RecreateReverb();
  AudioKit::Reverb* GetReverb() const { return m_KitReverb; }

  float m_MinDistance = 10;
  float m_MaxDistance = 15;
  int m_ReverbPreset = 1;
  int m_Room = 0, m_RoomHF = 0, m_RoomLF = 0;
  float m_DecayTime = 0, m_DecayHFRatio = 0;
  int m_Reflections = 0;
  float m_ReflectionsDelay = 0;
  int m_Reverb = 0;
  float m_ReverbDelay = 0, m_HFReference = 0, m_LFReference = 0;
  float m_RoomRolloffFactor = 0;
  float m_Diffusion = 0, m_Density = 0;

private:
  AudioKit::Reverb* m_KitReverb = nullptr;
};

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_MinDistance);
  TRANSFER(m_MaxDistance);
  TRANSFER(m_ReverbPreset);
  TRANSFER(m_Room);
  TRANSFER(m_RoomHF);
  TRANSFER(m_DecayTime);
  TRANSFER(m_DecayHFRatio);
  TRANSFER(m_Reflections);
  TRANSFER(m_ReflectionsDelay);
  TRANSFER(m_Reverb);
  TRANSFER(m_ReverbDelay);
  TRANSFER(m_HFReference);
  TRANSFER(m_RoomRolloffFactor);
  TRANSFER(m_Diffusion);
  TRANSFER(m_Density);
  TRANSFER(m_LFReference);
  TRANSFER(m_RoomLF);
}

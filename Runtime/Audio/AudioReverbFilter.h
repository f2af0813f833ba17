#pragma once
// The SFX reverb as a filter. With a preset in 0..26 its record overwrites the
// room, decay, reverb and reference fields at every Update (the dry level,
// room roll-off and reflections delay stay); 27 keeps the user's values.
#include "Runtime/Audio/AudioFilter.h"

class AudioReverbFilter : public AudioFilter
{
  DECLARE_ENGINE_CLASS(AudioReverbFilter, AudioFilter, 164)
  DECLARE_OBJECT_SERIALIZE()
public:
  AudioReverbFilter(MemoryLabel label, CreationKind kind);
  void CheckConsistency() override;
  void Reset() override;
  void Update() override;
  void SetReverbPreset(int preset);
  void ApplyPreset();

  float m_DryLevel = 0;
  float m_Room = 0;
  float m_RoomHF = 0;
  float m_RoomRolloff = 10;
  float m_DecayTime = 1;
  float m_DecayHFRatio = 0.5f;
  float m_ReflectionsLevel = -10000;
  float m_ReflectionsDelay = 0;
  float m_ReverbLevel = 0;
  float m_ReverbDelay = 0.04f;
  float m_Diffusion = 100;
  float m_Density = 100;
  float m_HFReference = 5000;
  float m_RoomLF = 0;
  float m_LFReference = 250;
  int m_ReverbPreset = 27;

protected:
  int GetParameters(Parameter* out) override;
};

template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_DryLevel);
  TRANSFER(m_Room);
  TRANSFER(m_RoomHF);
  TRANSFER(m_RoomRolloff);
  TRANSFER(m_DecayTime);
  TRANSFER(m_DecayHFRatio);
  TRANSFER(m_ReflectionsLevel);
  TRANSFER(m_ReverbLevel);
  TRANSFER(m_ReverbDelay);
  TRANSFER(m_Diffusion);
  TRANSFER(m_Density);
  TRANSFER(m_HFReference);
  TRANSFER(m_RoomLF);
  TRANSFER(m_LFReference);
  TRANSFER(m_ReflectionsDelay);
  TRANSFER(m_ReverbPreset);
}

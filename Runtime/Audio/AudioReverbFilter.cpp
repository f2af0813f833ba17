/*
 * Feeds the kit's SFX reverb from a set of fields that either the user or a stored preset fills.
 * Update copies the selected preset's record into the fields and then runs the base filter's
 * update, so a preset wins over values edited in between. GetParameters turns the fields into
 * index and value pairs. Limits are applied in CheckConsistency alone, so preset values go in as
 * stored.
 */
#include "Runtime/Audio/AudioReverbFilter.h"
#include <algorithm>
#include "Runtime/Audio/AudioReverbPresets.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ENGINE_CLASS(AudioReverbFilter, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)

AudioReverbFilter::AudioReverbFilter(MemoryLabel label, CreationKind kind) : AudioFilter(label, kind)
{
  m_DSPType = AudioKit::kDSPTypeSFXReverb;
}

void AudioReverbFilter::CheckConsistency()
{
  Super::CheckConsistency();
  m_DryLevel = std::clamp(m_DryLevel, -10000.0f, 0.0f);
  m_Room = std::clamp(m_Room, -10000.0f, 0.0f);
  m_RoomHF = std::clamp(m_RoomHF, -10000.0f, 0.0f);
  m_RoomRolloff = std::clamp(m_RoomRolloff, 0.0f, 10.0f);
  m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
  m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
  m_ReflectionsLevel = std::clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
  m_ReverbLevel = std::clamp(m_ReverbLevel, -10000.0f, 2000.0f);
  m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
  m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
  m_Density = std::clamp(m_Density, 0.0f, 100.0f);
  m_HFReference = std::clamp(m_HFReference, 20.0f, 20000.0f);
  m_RoomLF = std::clamp(m_RoomLF, -10000.0f, 0.0f);
  m_LFReference = std::clamp(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::Reset()
{
  Super::Reset();
  m_DryLevel = 0;
  m_Room = 0;
  m_RoomHF = 0;
  m_RoomRolloff = 10;
  m_DecayTime = 1;
  m_DecayHFRatio = 0.5f;
  m_ReflectionsLevel = -10000;
  m_ReflectionsDelay = 0;
  m_ReverbLevel = 0;
  m_ReverbDelay = 0.04f;
  m_Diffusion = 100;
  m_Density = 100;
  m_HFReference = 5000;
  m_RoomLF = 0;
  m_LFReference = 250;
  // 27 is one past the last stored record, so ApplyPreset finds nothing and the values set above
  // survive the next Update. An index in 0..26 would overwrite most of them.
  m_ReverbPreset = 27;
}

void AudioReverbFilter::ApplyPreset()
{
  const AudioKit::ReverbProperties* p = GetReverbPreset(m_ReverbPreset);
  // Null means an index outside 0..26: the fields stay as they are.
  if (p == nullptr)
    return;
  m_Room = float(p->Room);
  m_RoomHF = float(p->RoomHF);
  m_RoomLF = float(p->RoomLF);
  m_ReflectionsLevel = float(p->Reflections);
  m_ReverbLevel = float(p->Reverb);
  m_DecayTime = p->DecayTime;
  m_DecayHFRatio = p->DecayHFRatio;
  m_ReverbDelay = p->ReverbDelay;
  m_Diffusion = p->Diffusion;
  m_Density = p->Density;
  m_HFReference = p->HFReference;
  m_LFReference = p->LFReference;
}

void AudioReverbFilter::SetReverbPreset(int preset)
{
  m_ReverbPreset = preset;
  ApplyPreset();
  Update();
}

void AudioReverbFilter::Update()
{
  // Must come before the base update, which would otherwise work with the fields as they were
  // before the preset.
  ApplyPreset();
  AudioFilter::Update();
}

int AudioReverbFilter::GetParameters(Parameter* out)
{
  // A value's position becomes its parameter index, so the order is fixed: m_DecayTime sits at 3
  // and goes out as {3, m_DecayTime}. The caller's array needs room for 14 entries.
  const float values[14] = {m_DryLevel, m_Room, m_RoomHF, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
                            m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference, m_RoomLF, m_LFReference};
  for (int i = 0; i < 14; ++i)
    out[i] = {i, values[i]};
  return 14;
}

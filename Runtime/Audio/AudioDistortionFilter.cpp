/*
 * Wraps the kit's distortion effect: the constructor picks the effect type, from which the base
 * class creates the DSP, and GetParameters reports the one level the base class sends to it.
 */
#include "Runtime/Audio/AudioDistortionFilter.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ENGINE_CLASS(AudioDistortionFilter, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)

AudioDistortionFilter::AudioDistortionFilter(MemoryLabel label, CreationKind kind) : AudioFilter(label, kind)
{
  m_DSPType = AudioKit::kDSPTypeDistortion;
}

void AudioDistortionFilter::CheckConsistency()
{
  Super::CheckConsistency();
  // A level of 1.5 becomes 1.
  m_DistortionLevel = std::clamp(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Reset()
{
  Super::Reset();
  m_DistortionLevel = 0.5f;
}

int AudioDistortionFilter::GetParameters(Parameter* out)
{
  out[0] = {0, m_DistortionLevel};
  return 1;
}

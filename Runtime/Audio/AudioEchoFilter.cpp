/*
 * Wraps the kit's echo effect: the constructor picks the type, and GetParameters pairs each level
 * with the effect's own index for the base class to send.
 */
#include "Runtime/Audio/AudioEchoFilter.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ENGINE_CLASS(AudioEchoFilter, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)

AudioEchoFilter::AudioEchoFilter(MemoryLabel label, CreationKind kind) : AudioFilter(label, kind)
{
  m_DSPType = AudioKit::kDSPTypeEcho;
}

void AudioEchoFilter::CheckConsistency()
{
  Super::CheckConsistency();
  // The type is spelled out because a UInt32 and int bounds would not deduce to one type.
  m_Delay = std::clamp<UInt32>(m_Delay, 10, 5000);
  m_DecayRatio = std::clamp(m_DecayRatio, 0.0f, 1.0f);
  m_DryMix = std::clamp(m_DryMix, 0.0f, 1.0f);
  m_WetMix = std::clamp(m_WetMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Reset()
{
  Super::Reset();
  m_Delay = 500;
  m_DecayRatio = 0.5f;
  m_DryMix = 1.0f;
  m_WetMix = 1.0f;
}

int AudioEchoFilter::GetParameters(Parameter* out)
{
  out[0] = {0, float(m_Delay)};
  out[1] = {1, m_DecayRatio};
  // The index, not the place in the array, selects the parameter: wet is 4, dry is 3, and 2 is not
  // sent.
  out[2] = {4, m_WetMix};
  out[3] = {3, m_DryMix};
  return 4;
}

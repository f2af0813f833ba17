/*
 * Supplies the chorus effect's type, defaults, limits and parameter list to the shared filter
 * base, which does the rest.
 */
#include "Runtime/Audio/AudioChorusFilter.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

IMPLEMENT_ENGINE_CLASS(AudioChorusFilter, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)

AudioChorusFilter::AudioChorusFilter(MemoryLabel label, CreationKind kind) : AudioFilter(label, kind)
{
  m_DSPType = AudioKit::kDSPTypeChorus;
}

void AudioChorusFilter::CheckConsistency()
{
  // The base checks its own fields first; then each value is forced into its range, so a stored
  // delay of 500 becomes 100.
  Super::CheckConsistency();
  m_DryMix = std::clamp(m_DryMix, 0.0f, 1.0f);
  m_WetMix1 = std::clamp(m_WetMix1, 0.0f, 1.0f);
  m_WetMix2 = std::clamp(m_WetMix2, 0.0f, 1.0f);
  m_WetMix3 = std::clamp(m_WetMix3, 0.0f, 1.0f);
  m_Delay = std::clamp(m_Delay, 0.1f, 100.0f);
  m_Rate = std::clamp(m_Rate, 0.0f, 20.0f);
  m_Depth = std::clamp(m_Depth, 0.0f, 1.0f);
  m_FeedBack = std::clamp(m_FeedBack, 0.0f, 1.0f);
}

void AudioChorusFilter::Reset()
{
  Super::Reset();
  m_DryMix = 0.5f;
  m_WetMix1 = 0.5f;
  m_WetMix2 = 0.5f;
  m_WetMix3 = 0.5f;
  m_Delay = 40.0f;
  m_Rate = 0.8f;
  m_Depth = 0.03f;
  m_FeedBack = 0.0f;
}

int AudioChorusFilter::GetParameters(Parameter* out)
{
  // Each entry pairs an effect index with its value. The return value is the number of entries
  // written, so out needs room for eight.
  out[0] = {0, m_DryMix};
  out[1] = {1, m_WetMix1};
  out[2] = {2, m_WetMix2};
  out[3] = {3, m_WetMix3};
  out[4] = {4, m_Delay};
  out[5] = {5, m_Rate};
  out[6] = {6, m_Depth};
  out[7] = {7, m_FeedBack};
  return 8;
}

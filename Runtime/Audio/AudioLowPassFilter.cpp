/*
 * Wraps the kit's low-pass effect and keeps its distance curve usable. Transfer marks curves from
 * older data, Awake rescales a marked curve once a source can supply the maximum distance, and
 * CheckConsistency fills an empty curve from the cutoff.
 */
#include "Runtime/Audio/AudioLowPassFilter.h"
#include <algorithm>
#include <type_traits>
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

IMPLEMENT_ENGINE_CLASS(AudioLowPassFilter, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(3);
  TRANSFER(m_CutoffFrequency);
  TRANSFER(m_LowpassResonanceQ);
  TRANSFER(lowpassLevelCustomCurve);
  // Versions 1 and 2 are marked only; the source that supplies the scale is looked up later, in
  // Awake.
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    if (transfer.IsStoredVersionAtMost(2))
      m_NeedToNormalizeCurve = true;
}

AudioLowPassFilter::AudioLowPassFilter(MemoryLabel label, CreationKind kind) : AudioFilter(label, kind)
{
  m_DSPType = AudioKit::kDSPTypeLowPass;
}

void AudioLowPassFilter::Awake(AwakeReason reason)
{
  // Without a source, or with a maximum distance of 0, the flag stays set and the next awake tries
  // again.
  if (m_NeedToNormalizeCurve)
  {
    GameObject* gameObject = GetGameObjectPtr();
    AudioSource* source = gameObject != nullptr ? gameObject->QueryComponent<AudioSource>() : nullptr;
    // Scaled once: a later awake must not shrink the curve again.
    if (source != nullptr && source->GetMaxDistance() > 0)
    {
      // With a maximum distance of 500 a key at 250 moves to 0.5.
      lowpassLevelCustomCurve.ScaleTime(1.0f / source->GetMaxDistance());
      m_NeedToNormalizeCurve = false;
    }
  }
  AudioFilter::Awake(reason);
}

void AudioLowPassFilter::CheckConsistency()
{
  Super::CheckConsistency();
  m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, 22000.0f);
  m_LowpassResonanceQ = std::clamp(m_LowpassResonanceQ, 1.0f, 10.0f);
  // This must follow the cutoff's clamp, which keeps the result between 0 and 1: a cutoff of 5500
  // gives 1 - 0.25 = 0.75.
  if (lowpassLevelCustomCurve.GetKeyCount() == 0)
    SetCurveToConstant(lowpassLevelCustomCurve, 1.0f - m_CutoffFrequency / 22000.0f);
}

void AudioLowPassFilter::Reset()
{
  Super::Reset();
  m_CutoffFrequency = 5000.0f;
  m_LowpassResonanceQ = 1.0f;
  m_NeedToNormalizeCurve = false;
  lowpassLevelCustomCurve.RemoveKeys();
  // Refills the curve just emptied from the default cutoff: 1 - 5000 / 22000, about 0.77.
  CheckConsistency();
}

int AudioLowPassFilter::GetParameters(Parameter* out)
{
  out[0] = {0, m_CutoffFrequency};
  out[1] = {1, m_LowpassResonanceQ};
  return 2;
}

/*
 * Manages the DSP behind one effect component. GetDSP makes it on first request from the type a
 * subclass set in its constructor, Update sends the values the subclass reports, and joining or
 * leaving the update lists switches the bypass.
 */
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"

IMPLEMENT_ABSTRACT_ENGINE_CLASS(AudioFilter, nullptr, nullptr)

AudioFilter::~AudioFilter()
{
  ReleaseDSP();
}

void AudioFilter::Awake(AwakeReason reason)
{
  Behaviour::Awake(reason);
  Update();
}

AudioKit::DSP* AudioFilter::GetDSP()
{
  if (m_DSP == nullptr)
  {
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetSystem() == nullptr)
      return nullptr;
    if (manager->GetSystem()->createDSPByType(m_DSPType, &m_DSP) != AudioKit::kOK)
    {
      m_DSP = nullptr;
      return nullptr;
    }
    m_DSP->setBypass(!GetEnabled());
  }
  return m_DSP;
}

void AudioFilter::AddToUpdateLists()
{
  if (GetDSP() == nullptr)
    return;
  // The values go in before the bypass is lifted, so the effect is not heard with old ones.
  Update();
  m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromUpdateLists()
{
  if (m_DSP != nullptr)
    m_DSP->setBypass(true);
}

void AudioFilter::Update()
{
  if (m_DSP == nullptr)
    return;
  // GetParameters is not told the size, so an override must write at most 16 entries.
  Parameter parameters[16];
  int count = GetParameters(parameters);
  for (int i = 0; i < count; ++i)
    m_DSP->setParameter(parameters[i].index, parameters[i].value);
}

void AudioFilter::ReleaseDSP()
{
  if (m_DSP != nullptr)
    m_DSP->release();
  // Null makes the next GetDSP create a new DSP, as is needed after a restart.
  m_DSP = nullptr;
}

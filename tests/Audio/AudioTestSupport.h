#pragma once
// An audio manager in slot 3 over fake drivers for one test, with a source
// link that records what the manager asks of it.

#include <gtest/gtest.h>
#include "BaseClasses/ObjectTestSupport.h"
#include "Input/InputTestSupport.h"
#include "Platform/AudioKit/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Support/LogCapture.h"

class AudioManagerTest : public testing::Test
{
protected:
  FakeAudioBackend backend;

  void SetUp() override
  {
    backend.outputs.push_back(FakeAudioBackend::Driver("Speakers"));
    m_Backend = std::make_unique<ScopedDefaultAudioBackend>(&backend);
    EnsureEngineClassesRegistered();
  }
  void TearDown() override
  {
    m_Slot.reset();
    if (m_Manager != nullptr)
      DeleteObject(m_Manager);
    m_Manager = nullptr;
    m_Backend.reset();
  }
  // Made, put into its slot and awoken (the start-up sequence).
  AudioManager& Manager()
  {
    if (m_Manager == nullptr)
    {
      m_Manager = static_cast<AudioManager*>(CreateObjectOfClass(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
      m_Slot = std::make_unique<ScopedSlot>(kAudioManager, m_Manager);
      m_Manager->Awake(kAwakeDidLoad);
    }
    return *m_Manager;
  }
  AudioManager* MadeButNotAwoken()
  {
    m_Manager = static_cast<AudioManager*>(CreateObjectOfClass(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Slot = std::make_unique<ScopedSlot>(kAudioManager, m_Manager);
    return m_Manager;
  }
  // The output the manager opened last; the test pulls it.
  std::vector<float> Pull(std::uint32_t frames)
  {
    std::vector<float> out(std::size_t(frames) * 2);
    EXPECT_TRUE(backend.LastOutput() != nullptr && backend.LastOutput()->Pull(out.data(), frames));
    return out;
  }

private:
  std::unique_ptr<ScopedDefaultAudioBackend> m_Backend;
  std::unique_ptr<ScopedSlot> m_Slot;
  AudioManager* m_Manager = nullptr;
};

// A source that plays one channel as the manager tells it.
class TestSourceLink : public AudioSourceLink
{
public:
  AudioKit::Channel* channel = nullptr;
  bool pausedFlag = false;
  std::vector<std::string> calls;

  AudioKit::Channel* GetScheduledChannel() override { return channel; }
  bool GetPausedFlag() const override { return pausedFlag; }
  bool IsPlaying() override
  {
    bool playing = false, paused = false;
    if (channel != nullptr)
    {
      channel->isPlaying(&playing);
      channel->getPaused(&paused);
    }
    return playing && !paused;
  }
  void Pause() override
  {
    calls.push_back("Pause");
    if (channel != nullptr)
      channel->setPaused(true);
  }
  void Play(UInt64 delay) override
  {
    calls.push_back("Play " + std::to_string(delay));
    GetAudioManager().ScheduleSourceStart(this, delay);
  }
  void PauseOneShots() override { calls.push_back("PauseOneShots"); }
  void ResumeOneShots() override { calls.push_back("ResumeOneShots"); }
  void AudioUpdate() override { calls.push_back("Update"); }
};

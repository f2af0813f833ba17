// Script behaviours with OnAudioFilterRead as DSPs, fed by the mixer.
#include <atomic>
#include <thread>
#include "Audio/AudioTestSupport.h"
#include "Mono/ScriptBehaviourFixture.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"

using namespace AudioKit;

namespace
{
// Runs scripts that filter audio inside a real mix and checks the samples that come out. The
// fixture wakes an audio manager over a fake output, and each test puts a script next to a
// listener while a looping constant of 0.5 plays, so a change made by the script shows in the
// pulled floats. The probe script keeps static state, cleared during set-up and read back as text.
// Two tests pull from a second thread while the main thread removes the behaviour or its script
// instance.
class AudioScriptFilterTest : public ScriptBehaviourTest
{
protected:
  FakeAudioBackend backend;

  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    // The driver has to be listed before the manager awakes, since the manager opens its output
    // from this backend.
    backend.outputs.push_back(FakeAudioBackend::Driver("Speakers"));
    m_Backend = std::make_unique<ScopedDefaultAudioBackend>(&backend);
    audio = static_cast<AudioManager*>(CreateObjectOfClass(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Slot = std::make_unique<ScopedSlot>(kAudioManager, audio);
    audio->Awake(kAwakeDidLoad);
    InvokeStatic("AudioFilterProbe", "Clear", nullptr);
  }
  void TearDown() override
  {
    // Newest first, looked up by instance ID: an object the test has already destroyed is no
    // longer found and is skipped.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (Object* object = FindObjectByInstanceID(*it))
        DestroyObjectImmediate(object);
    objects.clear();
    // The slot is emptied before its manager is deleted, and the backend goes after both.
    m_Slot.reset();
    DeleteObject(audio);
    m_Backend.reset();
    ScriptBehaviourTest::TearDown();
  }
  std::vector<float> Pull(std::uint32_t frames)
  {
    std::vector<float> out(std::size_t(frames) * 2);
    EXPECT_TRUE(backend.LastOutput() != nullptr && backend.LastOutput()->Pull(out.data(), frames));
    return out;
  }
  std::string ProbeState()
  {
    MonoObject* text = InvokeStatic("AudioFilterProbe", "State", nullptr);
    return ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(text)).c_str();
  }
  // A listener with the script on its GameObject, a constant voice in the mix.
  MonoBehaviour* ListenerWith(const char* script)
  {
    GameObject* ear = NewGameObject("Ear");
    MonoBehaviour* behaviour = AddScriptTo(ear, script);
    AddComponentByName(*ear, "AudioListener", nullptr);
    CreateSoundExInfo exinfo;
    // One second of stereo at 48 kHz. The length below is in bytes: 96000 floats x 4 = 384000.
    std::vector<float> level(48000 * 2, 0.5f);
    exinfo.length = unsigned(level.size() * sizeof(float));
    exinfo.numchannels = 2;
    exinfo.defaultfrequency = 48000;
    exinfo.format = kFormatPCMFloat;
    Sound* sound = audio->CreateSound(reinterpret_cast<const char*>(level.data()), kModeOpenMemory | kModeOpenRaw | kModeLoopNormal, &exinfo);
    // Started paused so that the loop mode is in place before the first frame is mixed.
    Channel* channel = audio->PlaySoundPaused(sound);
    channel->setMode(kModeLoopNormal);
    channel->setPaused(false);
    return behaviour;
  }

  AudioManager* audio = nullptr;

private:
  std::unique_ptr<ScopedDefaultAudioBackend> m_Backend;
  std::unique_ptr<ScopedSlot> m_Slot;
};

TEST_F(AudioScriptFilterTest, EachBlockReachesTheScriptAsInterleavedFloatsInOneArray)
{
  ListenerWith("AudioFilterProbe");
  std::vector<float> out = Pull(1024);
  // The probe halves the constant 0.5. Index 2047 below is the right sample of the last frame.
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[2047], 0.25f);
  Pull(1024);
  // Two pulls, each 1024 frames x 2 channels = 2048 floats.
  EXPECT_EQ(ProbeState(), "2 2048 2 True");
}

TEST_F(AudioScriptFilterTest, AnExceptionIsLoggedOncePerBlockAndLeavesTheBlock)
{
  ListenerWith("AudioFilterThrower");
  LogCapture log;
  std::vector<float> out = Pull(1024);
  // The block keeps the mixer's 0.5 when the script throws.
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  Pull(1024);
  EXPECT_EQ(log.Count("filter broke"), 2u);
}

TEST_F(AudioScriptFilterTest, ADisabledBehavioursFilterLeavesTheOutputUntouched)
{
  MonoBehaviour* behaviour = ListenerWith("AudioFilterProbe");
  behaviour->SetEnabled(false);
  EXPECT_FLOAT_EQ(Pull(1024)[0], 0.5f);
  // No block reached the script while it was disabled.
  EXPECT_EQ(ProbeState(), "0 0 0 True");
  behaviour->SetEnabled(true);
  EXPECT_FLOAT_EQ(Pull(1024)[0], 0.25f);
}

TEST_F(AudioScriptFilterTest, DestroyingTheBehaviourWhileTheMixerRunsIsClean)
{
  MonoBehaviour* behaviour = ListenerWith("AudioFilterProbe");
  std::atomic<bool> stop{false};
  std::thread mixer([&] {
    std::vector<float> out(1024 * 2);
    while (!stop.load())
      backend.LastOutput()->Pull(out.data(), 1024);
  });
  // Waits until at least one block has gone through the script, so the destruction meets a filter
  // already in use.
  while (ProbeState().rfind("0 ", 0) == 0)
    std::this_thread::yield();
  DestroyObjectImmediate(behaviour);
  std::vector<float> out(256 * 2);
  stop.store(true);
  mixer.join();
  // Pulled only after the join, so two threads never pull the output at once.
  backend.LastOutput()->Pull(out.data(), 256);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
}

// Dropping the script instance (its script went away) clears the fields the
// mixer's call reads; the filter has to be out of the mix before that.
TEST_F(AudioScriptFilterTest, DroppingTheScriptInstanceTakesItsFilterOutOfTheMixFirst)
{
  MonoBehaviour* behaviour = ListenerWith("AudioFilterProbe");
  std::atomic<bool> stop{false};
  std::thread mixer([&] {
    std::vector<float> out(1024 * 2);
    while (!stop.load())
      backend.LastOutput()->Pull(out.data(), 1024);
  });
  while (ProbeState().rfind("0 ", 0) == 0)
    std::this_thread::yield();
  behaviour->ReleaseMonoInstance();
  // Checked while the mixer thread may still be pulling: the filter is gone as soon as the release
  // returns.
  EXPECT_EQ(behaviour->GetAudioFilter(), nullptr);
  stop.store(true);
  mixer.join();
  EXPECT_FLOAT_EQ(Pull(256)[0], 0.5f);
}
}

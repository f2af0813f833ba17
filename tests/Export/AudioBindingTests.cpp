// The audio bindings seen from C#, through the probes of tests/Mono/Scripts/AudioBindingScripts.cs,
// over an audio manager on the offline output (48 kHz).
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include "Audio/AudioTestSupport.h"
#include "Mono/ScriptBehaviourFixture.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
// Script probes act on one AudioSource and report what they saw as a line of text, while the test
// compares the C++ side: the source, the manager and the fake backend. A real AudioManager runs
// over that backend, so opened outputs can be counted and mixed samples pulled by hand. SetUp
// installs the backend, then the manager in its slot, then the source, and TearDown goes the other
// way, because the source and the clips need the manager and the manager needs its backend.
class AudioBindingTest : public ScriptBehaviourTest
{
protected:
  FakeAudioBackend backend;

  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    // The driver is listed before the manager wakes, so there is an output to be found at that
    // point.
    backend.outputs.push_back(FakeAudioBackend::Driver("Speakers"));
    m_Backend = std::make_unique<ScopedDefaultAudioBackend>(&backend);
    audio = static_cast<AudioManager*>(CreateObjectOfClass(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Slot = std::make_unique<ScopedSlot>(kAudioManager, audio);
    audio->Awake(kAwakeDidLoad);
    GameObject* speaker = NewGameObject("Speaker");
    source = static_cast<AudioSource*>(AddComponentByName(*speaker, "AudioSource", nullptr));
    speaker->Activate();
  }
  void TearDown() override
  {
    // Sources are destroyed before the clips they may still be playing, and both while the manager
    // is in its slot. Lookup by ID skips a speaker that a test has already destroyed.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (Object* object = FindObjectByInstanceID(*it))
        DestroyObjectImmediate(object);
    objects.clear();
    // The clips the scripts made.
    InstanceIDList clips;
    Object::FindAllDerivedObjects(AudioClip::kClassID, &clips, false);
    // Every live AudioClip is deleted, with no record of clips that existed earlier, so a clip
    // cannot be kept from one test to the next.
    for (int id : clips)
      if (Object* clip = FindObjectByInstanceID(id))
        DeleteObject(clip);
    m_Slot.reset();
    DeleteObject(audio);
    m_Backend.reset();
    ScriptBehaviourTest::TearDown();
  }
  std::string Probe(const char* probe, AudioSource* on)
  {
    return RunProbe("AudioProbe", probe, {on});
  }
  std::string Probe(const char* probe) { return Probe(probe, source); }

  AudioManager* audio = nullptr;
  AudioSource* source = nullptr;

private:
  std::unique_ptr<ScopedDefaultAudioBackend> m_Backend;
  std::unique_ptr<ScopedSlot> m_Slot;
};
}

// For the stereo case, an offset of 3 frames is 3 * 2 = 6 samples, and 11 / 2 gives 5 whole
// frames, which are samples 6 to 15; the odd float gets no half frame.
TEST_F(AudioBindingTest, ScriptClipsKeepTheirFormatAndCopyWholeFrames)
{
  EXPECT_EQ(Probe("Format"), "ramp 2 48000 100 True");
  // Frame 3 of the stereo ramp starts at sample 6; 11 floats still copy 5 frames.
  EXPECT_EQ(Probe("StereoFrames"), "6,15,0.1171875 6,15,-1");
}

TEST_F(AudioBindingTest, AScriptClipWithAReaderCallbackHoldsWhatTheReaderWrote)
{
  EXPECT_EQ(Probe("ReaderFillsTheClip"), "True 0.5 0.5");
}

TEST_F(AudioBindingTest, AClipWithoutChannelsCopiesNothingAndSaysSo)
{
  LogCapture log;
  EXPECT_EQ(Probe("NoChannels"), "7 0");
  EXPECT_EQ(log.Count("The AudioClip has no channels"), 2u) << log.Text();
}

TEST_F(AudioBindingTest, PlayDelaysCountAt44100AndReachTheSourceAtTheOutputRate)
{
  // The delay expected below holds only at this output rate, so the test stops if it differs.
  ASSERT_EQ(Probe("Rate"), "48000");
  EXPECT_EQ(Probe("PlayLater"), "played");
  // 48000 output frames are one second, as are 44100 at the rate in which scripts count the delay.
  EXPECT_EQ(source->m_ScheduledDelay, 48000u);
  EXPECT_EQ(Probe("PlayNow"), "played");
  // Playing without a delay must also wipe the one left by the call before.
  EXPECT_EQ(source->m_ScheduledDelay, 0u);
  EXPECT_EQ(Probe("ClearClip"), "True True");
  EXPECT_EQ(source->GetAudioClip(), nullptr);
}

TEST_F(AudioBindingTest, OneShotsWithoutAClipStayQuietEvenOnADestroyedSource)
{
  EXPECT_EQ(Probe("OneShotNull"), "quiet");
  EXPECT_EQ(Probe("OneShotClip"), "played");
  // The count is 1 after two calls, so the call without a clip added nothing.
  EXPECT_EQ(source->GetOneShotCount(), 1);
  // The wrapper is fetched while the source is alive, because after the destruction the C++
  // pointer can no longer be handed to Probe.
  MonoObject* wrapper = GetOrCreateScriptWrapper(source);
  DestroyObjectImmediate(source->GetGameObjectPtr());
  EXPECT_EQ(RunProbeWith("AudioProbe", "OneShotNull", {wrapper}), "quiet");
  // The first 23 characters are exactly the exception's name and its colon, so the message after
  // it is left open. The null clip above stayed quiet on the same dead source, which means the
  // clip is looked at first.
  EXPECT_EQ(RunProbeWith("AudioProbe", "OneShotClip", {wrapper}).substr(0, 23), "NullReferenceException:");
}

TEST_F(AudioBindingTest, SourceSettingsRoundTripAndTheGoneOnesOnlyLog)
{
  EXPECT_EQ(Probe("Settings"), "0.25 1.5 True 7 True -0.5 2 40 Linear Fixed False True True True True");
  EXPECT_FALSE(source->m_PlayOnAwake);
  LogCapture log;
  EXPECT_EQ(Probe("Deprecated"), "0 0 0");
  for (const char* name : {"minVolume", "maxVolume", "rolloffFactor"})
    EXPECT_EQ(log.Count(std::string(name) + " is not supported anymore. Use min-, maxDistance and rolloffMode instead."), 2u) << name;
}

TEST_F(AudioBindingTest, TheOutputRateRestartsOnlyOnAChangeAndNamesARefusedRate)
{
  // The backend keeps each output it has made, so a growing list is the sign of a restart.
  const std::size_t opened = backend.madeOutputs.size();
  EXPECT_EQ(Probe("SameRate"), "48000");
  EXPECT_EQ(backend.madeOutputs.size(), opened) << "the same rate closes nothing";
  {
    LogCapture log;
    EXPECT_EQ(Probe("RefusedRate"), "48000");
    EXPECT_EQ(log.Count("1234567Hz is an invalid output samplerate for this platform"), 1u) << log.Text();
  }
  // Only growth is asked for, not a number, since a refused rate may take more than one attempt
  // before 48000 is back.
  EXPECT_GT(backend.madeOutputs.size(), opened) << "a refused rate still restarts";
  EXPECT_EQ(Probe("NewRate"), "44100");
  EXPECT_EQ(Probe("Buffers"), "512 4");
}

TEST_F(AudioBindingTest, TheListenerSetsTheMasterVolumeAndPause)
{
  EXPECT_EQ(Probe("Listener"), "0.5 True False 0 0");
  EXPECT_EQ(audio->GetVolume(), 0.5f);
}

TEST_F(AudioBindingTest, TheListenerHearsWhatTheOutputWasLastGiven)
{
  ASSERT_EQ(Probe("PlayTone"), "played");
  audio->Update();   // hands out the start
  std::vector<float> mix(std::size_t(4096) * 2);
  // The pull has to come before the probe: the listener reads back what the output was last given,
  // and this buffer is the copy to compare with.
  ASSERT_TRUE(backend.LastOutput() != nullptr && backend.LastOutput()->Pull(mix.data(), 4096));
  std::string heard = Probe("HeardMix");
  std::vector<std::string> parts;
  // Splits at the semicolons. Using <= lets an empty last field still count as a part, and without
  // a further separator end becomes the size, so the next start lies past it and the loop stops.
  for (std::size_t start = 0, end; start <= heard.size(); start = end + 1)
  {
    end = heard.find(';', start);
    end = end == std::string::npos ? heard.size() : end;
    parts.push_back(heard.substr(start, end - start));
  }
  ASSERT_EQ(parts.size(), 5u) << heard;
  std::vector<float> left;
  // Here < is used, so an empty list gives no numbers and does not yield a 0 from an empty piece.
  for (std::size_t start = 0, end; start < parts[0].size(); start = end + 1)
  {
    end = parts[0].find(',', start);
    end = end == std::string::npos ? parts[0].size() : end;
    left.push_back(std::strtof(parts[0].substr(start, end - start).c_str(), nullptr));
  }
  ASSERT_EQ(left.size(), 512u);
  float loudest = 0;
  for (std::size_t i = 0; i < 512; ++i)
  {
    // The 512 values are the newest of 4096 interleaved stereo frames: left[0] is frame 3584, at
    // mix[7168], and left[511] is frame 4095, at mix[8190].
    EXPECT_EQ(left[i], mix[(4096 - 512 + i) * 2]) << "frame " << i;
    loudest = std::max(loudest, std::fabs(left[i]));
  }
  // Two silent buffers would match as well, so the comparison above proves something only if the
  // tone is in it.
  EXPECT_GT(loudest, 0.1f) << "the tone is heard";
  EXPECT_EQ(std::strtof(parts[1].c_str(), nullptr), mix[4095 * 2 + 1]);
  EXPECT_EQ(parts[2], "0 0") << "a channel the output lacks is silence";
  EXPECT_EQ(parts[3], "0 True") << "the part older than the capture is silence, the rest the newest frames";
  // Bin 64 at 1500 Hz means bins of 23.4375 Hz, which is 24000 Hz, half the output rate, divided
  // into 1024.
  EXPECT_EQ(parts[4], "64") << "the 1500 Hz tone's bin";
}

TEST_F(AudioBindingTest, FiltersStoreWhatTheyAreGivenAndZonesClampIt)
{
  // The components are added to the source's own object first, since that source is all the probe
  // is given to reach them.
  for (const char* component : {"AudioLowPassFilter", "AudioHighPassFilter", "AudioEchoFilter", "AudioChorusFilter", "AudioReverbZone"})
    ASSERT_NE(AddComponentByName(*source->GetGameObjectPtr(), component, nullptr), nullptr) << component;
  EXPECT_EQ(Probe("Filters"), "50000 -3 42 7 500 0 0 4.294967E+09 0 0.05 0.3");
  EXPECT_EQ(Probe("DestroyedFilter").substr(0, 23), "NullReferenceException:");
}

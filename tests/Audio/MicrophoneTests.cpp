// Microphones: unique device names, the permission, the sample format from the
// driver's capabilities, the order of the argument checks, sizes that do not
// fit, and a recording read back through its clip.
#include "AudioTestSupport.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Application/UserAuthorizationManager.h"

using namespace AudioKit;

namespace
{
// Keeps the instance IDs of recorded clips so that TearDown deletes them even when an assertion
// leaves a test early. IDs are kept instead of pointers: a clip that is already gone looks up as
// null and is skipped.
class MicrophoneTest : public AudioManagerTest
{
protected:
  void TearDown() override
  {
    for (int id : clips)
      if (Object* clip = FindObjectByInstanceID(id))
        DeleteObject(clip);
    GetUserAuthorizationManager().ResetForTests();
    // The base fixture goes last, so the clips are deleted before anything it releases.
    AudioManagerTest::TearDown();
  }
  // Plays the user's part: asks for the microphone, fetches the dialog and answers yes. Nobody
  // waits on the returned operation, but its reference still has to be given back.
  void Grant()
  {
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    AsyncOperation* operation = manager.RequestUserAuthorization(kUserAuthorizationMicrophone);
    manager.GetDialog();
    manager.ReplyToUserAuthorizationRequest(true);
    operation->RemoveReference();
  }
  // A result of 0 means that no recording started, so there is no clip to remember.
  int Start(int device, bool loop, int seconds, int frequency)
  {
    int id = Manager().StartRecording(device, loop, seconds, frequency);
    if (id != 0)
      clips.push_back(id);
    return id;
  }
  std::vector<int> clips;
};

TEST_F(MicrophoneTest, RepeatedDriverNamesGetNumberedSuffixes)
{
  for (const char* name : {"X", "X", "Y", "X"})
    backend.records.push_back(FakeAudioBackend::Driver(name));
  EXPECT_TRUE(Manager().GetMicrophoneDevices().empty());   // no permission yet
  Grant();
  std::vector<EngineString> names = Manager().GetMicrophoneDevices();
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], "X");
  // The suffix counts earlier uses of the same name, not the position: the second X becomes "X 1",
  // and the X at index 3 becomes "X 2" because Y does not count.
  EXPECT_EQ(names[1], "X 1");
  EXPECT_EQ(names[2], "Y");
  EXPECT_EQ(names[3], "X 2");
  EXPECT_EQ(Manager().GetMicrophoneDeviceIDFromName("X 2"), 3);
  // An unknown name answers 0, which is also the index of the first driver.
  EXPECT_EQ(Manager().GetMicrophoneDeviceIDFromName("nothing"), 0);
}

TEST_F(MicrophoneTest, ALookupBeforeAnyListBuildsTheMap)
{
  backend.records.push_back(FakeAudioBackend::Driver("A"));
  backend.records.push_back(FakeAudioBackend::Driver("B"));
  Grant();
  // B is the second driver, so the expected 1 cannot be mistaken for the 0 of an unknown name.
  EXPECT_EQ(Manager().GetMicrophoneDeviceIDFromName("B"), 1);
}

TEST_F(MicrophoneTest, TheRecordFormatFollowsTheDriversCapabilities)
{
  struct Case { int caps; int format; int bits; };
  // Where a driver offers several formats one of them wins: 16 bits over 8, and 24 bits over
  // float. A driver that reports none gets 16 bits.
  const Case cases[] = {
    {kCapsOutputFormatPCM16 | kCapsOutputFormatPCM8, kFormatPCM16, 16},
    {kCapsOutputFormatPCM8, kFormatPCM8, 8},
    {kCapsOutputFormatPCM24 | kCapsOutputFormatPCMFloat, kFormatPCM24, 24},
    {kCapsOutputFormatPCM32, kFormatPCM32, 32},
    {kCapsOutputFormatPCMFloat, kFormatPCMFloat, 32},
    {0, kFormatPCM16, 16},
  };
  Grant();
  // One driver per row, so the device index equals the row index.
  for (const Case& c : cases)
    backend.records.push_back(FakeAudioBackend::Driver("Mic", 2, c.caps));
  for (std::size_t i = 0; i < std::size(cases); ++i)
  {
    int id = Start(int(i), false, 1, 8000);
    ASSERT_NE(id, 0) << i;
    AudioClip* clip = static_cast<AudioClip*>(FindObjectByInstanceID(id));
    EXPECT_STREQ(clip->GetName(), "Microphone");
    EXPECT_EQ(clip->GetFormat(), cases[i].format) << i;
    EXPECT_EQ(clip->GetBitsPerSample(), cases[i].bits) << i;
    EXPECT_EQ(clip->GetChannels(), 1);
    EXPECT_EQ(clip->GetFrequency(), 8000);
    EXPECT_FALSE(clip->Is3D());
    // One second at 8000 Hz gives 8000 samples.
    EXPECT_EQ(clip->GetSampleCount(), 8000);
    Manager().EndRecording(int(i));
  }
}

TEST_F(MicrophoneTest, TheLengthIsCheckedBeforeTheFrequencyAndSizesThatDoNotFitFail)
{
  backend.records.push_back(FakeAudioBackend::Driver("Mic"));
  EXPECT_EQ(Start(0, false, 1, 8000), 0);   // no permission
  Grant();
  {
    LogCapture log;
    // Both arguments are bad here, and only the length message may appear, which pins the order of
    // the checks.
    EXPECT_EQ(Start(0, false, 0, 0), 0);
    EXPECT_EQ(log.Count("Length of the recording must be greater than zero (0)"), 1u);
    EXPECT_EQ(log.Count("Frequency must be greater than zero (0)"), 0u);
  }
  {
    LogCapture log;
    EXPECT_EQ(Start(0, false, 5, -1), 0);
    EXPECT_EQ(log.Count("Frequency must be greater than zero (0)"), 1u);
  }
  {
    // 100000 s at 96 kHz in 16 bits: more bytes than a sound can hold.
    LogCapture log;
    // 100000 * 96000 * 2 is 19,200,000,000 bytes, far above the 4,294,967,296 that 32 bits can
    // count.
    EXPECT_EQ(Start(0, false, 100000, 96000), 0);
    EXPECT_EQ(log.Count("Failed to create sound clip for recording. result="), 1u);
  }
  {
    // Within 32 bits but more than a sound may hold in memory: refused, not allocated.
    LogCapture log;
    // 10000 * 96000 * 2 is 1,920,000,000 bytes, which fits even a signed 32-bit size.
    EXPECT_EQ(Start(0, false, 10000, 96000), 0);
    EXPECT_EQ(log.Count("Failed to create sound clip for recording. result=43"), 1u);
  }
}

TEST_F(MicrophoneTest, ARecordingIsReadBackThroughItsClip)
{
  backend.records.push_back(FakeAudioBackend::Driver("Mic"));
  Grant();
  int id = Start(0, false, 1, 8000);
  ASSERT_NE(id, 0);
  EXPECT_TRUE(Manager().IsRecording(0));
  ASSERT_EQ(backend.madeCaptures.size(), 1u);
  std::vector<float> voice = Sine(1000, 1, 440, 8000);
  backend.madeCaptures[0]->Push(voice.data(), voice.size());
  // The position counts samples: 1000 of the clip's 8000 are filled, so the recording has not
  // reached its end.
  EXPECT_EQ(Manager().GetRecordPosition(0), 1000u);
  AudioClip* clip = static_cast<AudioClip*>(FindObjectByInstanceID(id));
  std::vector<float> read(1000);
  clip->GetData(read.data(), 1000, 0);
  // The samples pass through 16 bits, so each may differ from its source by up to one step,
  // 1/32768.
  for (std::size_t i = 0; i < read.size(); ++i)
    ASSERT_NEAR(read[i], voice[i], 1.0 / 32768) << i;
  EXPECT_TRUE(Manager().EndRecording(0));
  EXPECT_FALSE(Manager().IsRecording(0));
}
}

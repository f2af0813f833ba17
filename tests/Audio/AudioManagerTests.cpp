// The audio manager: start-up over fake drivers (no driver, speaker modes,
// failures and their texts), scheduled starts handed out exactly, pause and
// resume, volume, the stored form, and the player loop's steps.
#include "AudioTestSupport.h"
#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/Audio/AudioScriptBuffers.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Application/PlayerLoopHooks.h"

using namespace AudioKit;

namespace
{
// A mono 48 kHz float sound over level's samples.
Sound* CreateLevelSound(AudioManager& manager, const std::vector<float>& level)
{
  // Raw data has no header, so length, channels, rate and format must all come from this
  // structure.
  CreateSoundExInfo exinfo;
  // The length is in bytes, four per float sample: 24000 samples give 96000 bytes, or half a
  // second.
  exinfo.length = unsigned(level.size() * 4);
  exinfo.numchannels = 1;
  exinfo.defaultfrequency = 48000;
  exinfo.format = kFormatPCMFloat;
  return manager.CreateSound(reinterpret_cast<const char*>(level.data()), kModeOpenMemory | kModeOpenRaw, &exinfo);
}

// Mirrors the manager's stored form. The direct read goes by position, so the order and width of
// these fields must equal the manager's own.
struct StoredAudioManager
{
  float volume = 1, rolloff = 1, speed = 347, doppler = 1;
  SInt32 speakerMode = 2;
  int dspBufferSize = 0;
  static const char* GetTypeString() { return "AudioManager"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(volume, "m_Volume");
    t.Transfer(rolloff, "Rolloff Scale");
    t.Transfer(speed, "m_SpeedOfSound");
    t.Transfer(doppler, "Doppler Factor");
    t.Transfer(speakerMode, "Default Speaker Mode");
    t.Transfer(dspBufferSize, "m_DSPBufferSize");
  }
};

TEST_F(AudioManagerTest, DefaultsAndTheStoredFieldsInOrder)
{
  AudioManager* manager = MadeButNotAwoken();
  EXPECT_FLOAT_EQ(manager->m_Volume, 1.0f);
  EXPECT_FLOAT_EQ(manager->m_RolloffScale, 1.0f);
  EXPECT_FLOAT_EQ(manager->m_SpeedOfSound, 347.0f);
  EXPECT_FLOAT_EQ(manager->m_DopplerFactor, 1.0f);
  EXPECT_EQ(manager->m_DefaultSpeakerMode, 2);
  EXPECT_EQ(manager->m_DSPBufferSize, 0);
  TypeTree tree = ObjectTypeTree(*manager);
  ASSERT_EQ(tree.m_Children.size(), 6u);
  // These names belong to the stored form, spaces included, and must appear in exactly this order.
  const char* names[] = {"m_Volume", "Rolloff Scale", "m_SpeedOfSound", "Doppler Factor", "Default Speaker Mode", "m_DSPBufferSize"};
  std::size_t i = 0;
  for (const TypeTree& child : tree.m_Children)
    EXPECT_EQ(child.m_Name, names[i++]);
  EXPECT_EQ(tree.m_Children.front().m_MetaFlag & 0x800, 0x800);
  EXPECT_EQ(tree.m_Type, "AudioManager");

  StoredAudioManager stored;
  // Three fields move away from their defaults, at the start, near the end and at the end, so a
  // read that slips by a field shows up.
  stored.volume = 0.8f;
  stored.speakerMode = 7;
  stored.dspBufferSize = 512;
  ReadObjectDirect(*manager, WriteDirect(stored));
  EXPECT_FLOAT_EQ(manager->m_Volume, 0.8f);
  EXPECT_EQ(manager->m_DefaultSpeakerMode, 7);
  EXPECT_EQ(manager->m_DSPBufferSize, 512);
  MemoryStreamBuffer written = WriteObjectDirect(*manager);
  // Four floats and two 32-bit integers make 24 bytes, so the direct form carries no names and no
  // padding.
  EXPECT_EQ(written.size(), 24u);
}

TEST_F(AudioManagerTest, WithoutAnyDriverTheNoSoundOutputStartsAndSucceeds)
{
  // The driver list has to be emptied before Manager() is called, because the outputs are looked
  // at during start-up.
  backend.outputs.clear();
  AudioManager& manager = Manager();
  ASSERT_NE(manager.GetSystem(), nullptr);
  EXPECT_TRUE(manager.GetSystem()->IsInitialized());
  int output = -1;
  manager.GetSystem()->getOutput(&output);
  EXPECT_EQ(output, kOutputNoSound);
  EXPECT_NE(manager.GetMasterGroup(), nullptr);
  EXPECT_NE(manager.GetIgnoreVolumeGroup(), nullptr);
  EXPECT_NE(manager.GetScriptBuffers(), nullptr);
}

TEST_F(AudioManagerTest, TheSpeakerModeIsLoweredToTheDriversExceptTheMatrixMode)
{
  struct Case { int requested; int driver; int active; };
  // A request above the driver's mode is lowered to it (5 on 2 gives 2, 6 on 5 gives 5), a lower
  // one is kept (5 on 6 stays 5), and mode 7 is exempt even on a driver of mode 2.
  const Case cases[] = {{2, 2, 2}, {5, 2, 2}, {7, 2, 7}, {1, 2, 1}, {6, 5, 5}, {5, 6, 5}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.requested << " on " << c.driver);
    FakeAudioBackend drivers;
    drivers.outputs.push_back(FakeAudioBackend::Driver("Card", c.driver));
    ScopedDefaultAudioBackend scoped(&drivers);
    // The manager is created by hand so that the requested mode is in place before
    // InitializeSystem reads it.
    AudioManager* manager = static_cast<AudioManager*>(CreateObjectOfClass(AudioManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->m_DefaultSpeakerMode = c.requested;
    ASSERT_TRUE(manager->InitializeSystem());
    int kitMode = -1;
    manager->GetSystem()->getSpeakerMode(&kitMode);
    EXPECT_EQ(kitMode, c.active);
    // The caps report what the driver offers, not what was chosen: for 7 on 2 the active mode is 7
    // and the caps are still 2.
    EXPECT_EQ(manager->GetSpeakerModeCaps(), c.driver);
    // Deleted inside the loop body, while this case's backend is still alive; the scoped default
    // and the drivers go out of scope after it.
    DeleteObject(manager);
  }
}

// No sound card (or one another program holds): one line, then the no-sound output,
// where sounds are still made with their lengths and rates.
TEST_F(AudioManagerTest, AnOutputThatCannotOpenFallsBackToNoSoundWithOneLine)
{
  backend.failOutputs = true;
  // The capture must exist before the system starts, since the lines it counts are written during
  // InitializeSystem.
  LogCapture log;
  AudioManager* manager = MadeButNotAwoken();
  // A failed output is not a failed start: the call still returns true, with the no-sound output
  // in place.
  EXPECT_TRUE(manager->InitializeSystem());
  EXPECT_EQ(log.Count("The sound output could not be opened; the game runs without sound (" + std::string(GetErrorText(kErrOutputInit)) + ")"), 1u) << log.Text();
  EXPECT_EQ(log.Count("FMOD failed to initialize"), 0u);
  EXPECT_EQ(log.Count("Sound output '"), 0u) << log.Text();
  int output = -1;
  manager->GetSystem()->getOutput(&output);
  EXPECT_EQ(output, kOutputNoSound);

  std::vector<float> level(24000, 0.5f);
  Sound* sound = CreateLevelSound(*manager, level);
  ASSERT_NE(sound, nullptr);
  unsigned int length = 0;
  sound->getLength(&length, kTimeUnitMS);
  // 24000 samples at 48000 Hz last 500 ms, so lengths are right even though nothing can be heard.
  EXPECT_EQ(length, 500u);
  float frequency = 0;
  sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
  EXPECT_EQ(frequency, 48000.0f);
  sound->release();
  manager->Update();
}

TEST_F(AudioManagerTest, TheOpenedOutputIsNamedOnceWithItsRateAndSpeakerMode)
{
  LogCapture log;
  Manager();
  EXPECT_EQ(log.Count("Sound output 'Speakers' opened at 48000 Hz, speaker mode stereo"), 1u) << log.Text();
  // The shorter text also matches the full line above, so a count of one rules out a second
  // opening message of another wording.
  EXPECT_EQ(log.Count("Sound output"), 1u);
}

TEST_F(AudioManagerTest, AScheduledStartBeginsExactlyItsDelayAfterTheStartPass)
{
  // The delays cover no wait, a single frame, a start in the middle of a 1024-frame pull and one
  // exactly on a pull boundary.
  for (UInt64 delay : {UInt64(0), UInt64(1), UInt64(700), UInt64(2048)})
  {
    SCOPED_TRACE(delay);
    AudioManager& manager = Manager();
    Pull(1000);   // the clock is not at zero
    CreateSoundExInfo exinfo;
    std::vector<float> level(48000, 0.5f);
    exinfo.length = unsigned(level.size() * 4);
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    exinfo.format = kFormatPCMFloat;
    Sound* sound = manager.CreateSound(reinterpret_cast<const char*>(level.data()), kModeOpenMemory | kModeOpenRaw | kMode2D, &exinfo);
    ASSERT_NE(sound, nullptr);
    TestSourceLink source;
    // The channel stays paused until the start pass in Update, which sets its delay and lets it
    // run.
    source.channel = manager.PlaySoundPaused(sound);
    manager.ScheduleSourceStart(&source, delay);
    manager.Update();
    EXPECT_TRUE(manager.GetScheduledSources().empty());
    EXPECT_EQ(manager.GetPlayingSources().front(), &source.m_PlayNode);
    // Both halves start at 1, so the zero-delay check proves that getDelay really wrote zeros.
    unsigned hi = 1, lo = 1;
    source.channel->getDelay(kDelayDSPClockStart, &hi, &lo);
    if (delay == 0)
    {
      EXPECT_EQ(hi | lo, 0u);   // only un-paused: no delay set
    }
    std::vector<float> out;
    // Four pulls of 1024 give 4096 frames, enough to hold the longest delay of 2048 with sound
    // after it.
    for (int i = 0; i < 4; ++i)
    {
      std::vector<float> part = Pull(1024);
      out.insert(out.end(), part.begin(), part.end());
    }
    std::size_t first = 0;
    // Frames are interleaved stereo, so only the left samples are scanned. The bound stops the
    // search at 4096 if the output stays silent, and the comparison then fails.
    while (first < out.size() / 2 && out[first * 2] == 0.0f)
      ++first;
    EXPECT_EQ(first, delay);
    // The manager's list links to a node inside this local source, so it must be taken out before
    // the source goes out of scope.
    manager.RemoveSource(&source);
    sound->release();
  }
}

TEST_F(AudioManagerTest, PausingTwiceKeepsPausedSourcesAndResumingReplaysEachOnce)
{
  AudioManager& manager = Manager();
  std::vector<float> level(48000, 0.5f);
  Sound* sound = CreateLevelSound(manager, level);
  TestSourceLink playing, idle;
  playing.channel = manager.PlaySoundPaused(sound);
  manager.ScheduleSourceStart(&playing, 0);
  manager.AddPlayingSource(&idle);   // no channel: not playing
  manager.Update();
  manager.SetPause(true);
  // The second call finds the playing source already in the paused list and leaves it alone, so it
  // records one Pause. The idle source never leaves the playing list and is told to pause its
  // one-shots both times.
  manager.SetPause(true);
  EXPECT_EQ(manager.GetPausedSources().front(), &playing.m_PlayNode);
  EXPECT_EQ(manager.GetPlayingSources().front(), &idle.m_PlayNode);
  EXPECT_EQ(std::count(playing.calls.begin(), playing.calls.end(), "Pause"), 1);
  EXPECT_EQ(std::count(idle.calls.begin(), idle.calls.end(), "PauseOneShots"), 2);
  // Resuming calls Play with delay 0 on the paused source, once despite the two pauses, and only
  // resumes the one-shots of the idle one.
  manager.SetPause(false);
  EXPECT_EQ(std::count(playing.calls.begin(), playing.calls.end(), "Play 0"), 1);
  EXPECT_EQ(std::count(idle.calls.begin(), idle.calls.end(), "ResumeOneShots"), 1);
  // The paused list and the channel's state are checked after the next Update, not straight after
  // SetPause.
  manager.Update();
  EXPECT_TRUE(manager.GetPausedSources().empty());
  bool paused = true;
  playing.channel->getPaused(&paused);
  EXPECT_FALSE(paused);
  manager.RemoveSource(&playing);
  manager.RemoveSource(&idle);
  sound->release();
}

TEST_F(AudioManagerTest, VolumeIsAppliedToTheMasterGroupOnlyWithASystem)
{
  AudioManager* manager = MadeButNotAwoken();
  // With no system yet the call has no effect, and GetVolume still answers 1.
  manager->SetVolume(0.3f);
  EXPECT_FLOAT_EQ(manager->GetVolume(), 1.0f);
  manager->m_Volume = 0.8f;
  // Awake brings up the system and applies the stored volume to the master group.
  manager->Awake(kAwakeDidLoad);
  float volume = 0;
  manager->GetMasterGroup()->getVolume(&volume);
  EXPECT_FLOAT_EQ(volume, 0.8f);
  manager->SetVolume(0.5f);
  manager->GetMasterGroup()->getVolume(&volume);
  EXPECT_FLOAT_EQ(volume, 0.5f);
  EXPECT_FLOAT_EQ(manager->GetVolume(), 0.5f);
  // SetVolume changes the volume in use but not the stored field, so the 0.8 stays while GetVolume
  // answers 0.5.
  EXPECT_FLOAT_EQ(manager->m_Volume, 0.8f);
}

TEST_F(AudioManagerTest, TheFrameStepsAndTheApplicationPauseReachTheManager)
{
  AudioManager& manager = Manager();
  TestSourceLink source;
  manager.AddPlayingSource(&source);
  // The step goes through the player loop instead of calling the manager, which proves that the
  // two are connected.
  RunPlayerLoopStep(kStepAudioUpdate);
  EXPECT_EQ(std::count(source.calls.begin(), source.calls.end(), "Update"), 1);
  ASSERT_NE(GetApplicationHooks().setAudioPause, nullptr);
  GetApplicationHooks().setAudioPause(true);
  EXPECT_TRUE(manager.GetPause());
  GetApplicationHooks().setAudioPause(false);
  EXPECT_FALSE(manager.GetPause());
  manager.RemoveSource(&source);
}

TEST_F(AudioManagerTest, ARequestedSpeakerModeChangeRestartsTheSystem)
{
  // The driver must offer 5.1 before the manager starts, or the later request would be lowered to
  // the driver's mode.
  backend.outputs[0].speakerMode = kSpeakerMode5Point1;
  AudioManager& manager = Manager();
  // A restart opens a new output, so the growth of this list counts restarts from here on.
  std::size_t opened = backend.madeOutputs.size();
  manager.SetSpeakerMode(kSpeakerMode5Point1);
  EXPECT_EQ(backend.madeOutputs.size(), opened + 1);
  EXPECT_EQ(manager.GetActiveSpeakerMode(), kSpeakerMode5Point1);
  EXPECT_EQ(manager.GetSystem()->GetOutputChannels(), 6);
  // Asking for the mode already active must not restart the system, so the count stays where it
  // was.
  manager.SetSpeakerMode(kSpeakerMode5Point1);
  EXPECT_EQ(backend.madeOutputs.size(), opened + 1);
}
}

namespace
{
TEST_F(AudioManagerTest, OutputRateAndDSPBufferChangesReopenTheOutputWithThem)
{
  AudioManager& manager = Manager();
  std::size_t opened = backend.madeOutputs.size();
  manager.SetOutputSampleRate(22050);
  EXPECT_EQ(manager.GetOutputSampleRate(), 22050);
  EXPECT_EQ(backend.LastOutput()->GetRate(), 22050);
  manager.SetDSPBufferSize(512, 2);
  unsigned length = 0;
  int count = 0;
  manager.GetDSPBufferSize(length, count);
  EXPECT_EQ(length, 512u);
  EXPECT_EQ(count, 2);
  // One new output for the rate and one for the buffer size: each change reopens the output once.
  EXPECT_EQ(backend.madeOutputs.size(), opened + 2);
  // The script buffers follow the new block: channels x length.
  EXPECT_EQ(manager.GetScriptBuffers()->GetFilterLength(), 6 * 512);
}
}

namespace
{
TEST_F(AudioManagerTest, OneClockReadingServesEveryStartOfThePass)
{
  AudioManager& manager = Manager();
  // An odd number of frames puts the clock at an uneven position, so the starts are not measured
  // from zero.
  Pull(333);
  std::vector<float> level(48000, 0.5f);
  Sound* sound = CreateLevelSound(manager, level);
  TestSourceLink left, right;
  left.channel = manager.PlaySoundPaused(sound);
  right.channel = manager.PlaySoundPaused(sound);
  // Panning the sources hard to opposite sides gives each its own output channel, so their first
  // samples can be found separately in one pull.
  left.channel->setPan(-1.0f);
  right.channel->setPan(1.0f);
  manager.ScheduleSourceStart(&left, 100);
  manager.ScheduleSourceStart(&right, 300);
  manager.Update();
  unsigned leftHi = 0, leftLo = 0, rightHi = 0, rightLo = 0;
  left.channel->getDelay(kDelayDSPClockStart, &leftHi, &leftLo);
  right.channel->getDelay(kDelayDSPClockStart, &rightHi, &rightLo);
  // Both delays are added to the same clock value, so the difference is exactly 300 - 100 = 200. A
  // second reading could differ if the mixer moved on between the two. Unsigned subtraction also
  // holds if the low word wraps.
  EXPECT_EQ(rightLo - leftLo, 200u);
  std::vector<float> out = Pull(1024);
  std::size_t firstLeft = 0, firstRight = 0;
  while (out[firstLeft * 2] == 0.0f)
    ++firstLeft;
  while (out[firstRight * 2 + 1] == 0.0f)
    ++firstRight;
  EXPECT_EQ(firstLeft, 100u);
  EXPECT_EQ(firstRight, 300u);
  manager.RemoveSource(&left);
  manager.RemoveSource(&right);
  sound->release();
}

TEST_F(AudioManagerTest, VelocityIsUpdatedEveryFixedStepUnderARigidbody)
{
  Object* parentObject = CreateObjectOfClass(1, 0, kMemBaseObject, kCreateObjectDefault);
  Object* childObject = CreateObjectOfClass(1, 0, kMemBaseObject, kCreateObjectDefault);
  GameObject* parent = static_cast<GameObject*>(parentObject);
  GameObject* child = static_cast<GameObject*>(childObject);
  Transform* parentTransform = static_cast<Transform*>(CreateObjectOfClass(4, 0, kMemBaseObject, kCreateObjectDefault));
  Transform* childTransform = static_cast<Transform*>(CreateObjectOfClass(4, 0, kMemBaseObject, kCreateObjectDefault));
  parent->AddComponentInternal(parentTransform);
  child->AddComponentInternal(childTransform);
  childTransform->SetParent(parentTransform, 0);
  // Checked once before the body is added, so the change to fixed below can only come from the
  // body.
  EXPECT_EQ(AudioManager::ResolveVelocityUpdateMode(child), kVelocityUpdateModeDynamic);
  Component* body = static_cast<Component*>(CreateObjectOfClass(54, 0, kMemBaseObject, kCreateObjectDefault));
  parent->AddComponentInternal(body);
  // The child has no body of its own; the one on its parent decides, so the lookup climbs the
  // transform hierarchy.
  EXPECT_EQ(AudioManager::ResolveVelocityUpdateMode(child), kVelocityUpdateModeFixed);
  EXPECT_EQ(AudioManager::ResolveVelocityUpdateMode(parent), kVelocityUpdateModeFixed);
  // Without a GameObject the answer falls back to the dynamic mode.
  EXPECT_EQ(AudioManager::ResolveVelocityUpdateMode(nullptr), kVelocityUpdateModeDynamic);
  // Destroying the parent takes the child and the components of both with it, so nothing is
  // deleted one by one.
  DestroyGameObjectHierarchy(*parent);
}
}

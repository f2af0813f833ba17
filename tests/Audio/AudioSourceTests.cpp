// Sources: roll-off, playing, pausing, one-shots, clip changes, groups, 3D.
#include "AudioComponentSupport.h"
#include "Input/InputTestSupport.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Serialize/SerializeTestUtilities.h"

using namespace AudioKit;

namespace
{
// Plays audio sources through a manager and mixer on a fake output and checks samples, channel
// state and computed settings. Each test calls Manager() before it makes a component. Play
// prepares a channel, the manager's Update starts it and places 3D sources, and Pull mixes frames
// and returns them as interleaved stereo, so the order of these calls decides what is heard. Other
// tests call the roll-off, clamping and conversion code directly or read data in older layouts.
struct RolloffCase
{
  // 0 is logarithmic, 1 linear and 2 the custom curve.
  int mode;
  float minDistance, maxDistance, distance, rolloffScale, expected;
};

TEST_F(AudioComponentTest, RolloffFollowsItsModeAndIsClampedToOne)
{
  AudioManager& manager = Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  // Linear falls from the minimum to the maximum distance: 1 - (6 - 1) / (11 - 1) = 0.5.
  // Logarithmic is the minimum over the scaled distance: 1 / 4 = 0.25, or 1 / 5 = 0.2 with scale
  // 2. The curve is read at distance / maximum, so 5 / 10 gives 0.5 and 30 / 10 lies past the last
  // key and gives its value 0.
  const RolloffCase cases[] = {
    {1, 5, 5, 0, 1, 1},        // linear, no range: full everywhere
    {1, 5, 5, 100, 1, 1},
    {1, 1, 11, 6, 1, 0.5f},
    {1, 1, 11, 20, 1, 0},
    {0, 0, 500, 0, 1, 0},      // 0 / 1e-6
    {0, 1, 500, 0.5f, 1, 1},   // 2 clamped to 1
    {0, 1, 500, 4, 1, 0.25f},
    {0, 1, 500, 3, 2, 0.2f},   // (3 - 1) x 2 + 1 = 5
    {0, 1, 500, 0.5f, 2, 1},   // inside the minimum the scale does not apply
    {2, 1, 10, 5, 1, 0.5f},    // the default curve (0, 1), (1, 0)
    {2, 1, 10, 30, 1, 0},
    {7, 1, 10, 30, 1, 1},      // an unknown mode
  };
  for (const RolloffCase& c : cases)
  {
    source.rolloffMode = c.mode;
    source.MinDistance = c.minDistance;
    source.MaxDistance = c.maxDistance;
    manager.m_RolloffScale = c.rolloffScale;
    EXPECT_NEAR(source.GetRolloff(c.distance), c.expected, 1e-5f) << "mode " << c.mode << " distance " << c.distance;
  }
  // A maximum distance of 0 leaves nothing to divide the distance by; the curve mode then gives
  // full volume.
  source.rolloffMode = 2;
  source.MaxDistance = 0;
  EXPECT_EQ(source.GetRolloff(3), 1.0f);
}

TEST_F(AudioComponentTest, APlayedSourceStartsAtTheNextUpdateThroughItsWetGroup)
{
  AudioManager& manager = Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  source.SetAudioClip(Clip(std::vector<float>(4800, 0.5f)));
  source.SetVolume(0.5f);
  source.Play(0);
  // Play has made the channel, but it stays silent until the manager's update starts it.
  EXPECT_EQ(Pull(64)[0], 0.0f);
  ASSERT_NE(source.GetChannel(), nullptr);
  ChannelGroup* group = nullptr;
  source.GetChannel()->getChannelGroup(&group);
  EXPECT_EQ(group, source.GetWetGroup());
  manager.Update();
  EXPECT_TRUE(source.IsPlaying());
  // Clip level 0.5 x source volume 0.5.
  EXPECT_FLOAT_EQ(Pull(64)[0], 0.25f);
  // Bypassing effects moves the live channel to the other group without a new Play.
  source.SetBypassEffects(true);
  source.GetChannel()->getChannelGroup(&group);
  EXPECT_EQ(group, source.GetDryGroup());
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(manager.GetPlayingSources().empty());
}

TEST_F(AudioComponentTest, APlayWithADelayStartsThatManySamplesLater)
{
  AudioManager& manager = Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  source.SetAudioClip(Clip(std::vector<float>(4800, 0.5f)));
  source.Play(100);
  manager.Update();
  std::vector<float> out = Pull(256);
  // Two floats per frame: frame 99, at index 198, is the last silent one, and frame 100, at index
  // 200, is the first with sound.
  EXPECT_EQ(out[99 * 2], 0.0f);
  EXPECT_FLOAT_EQ(out[100 * 2], 0.5f);
}

TEST_F(AudioComponentTest, PlayOnAPausedSourceResumesWhereItWas)
{
  AudioManager& manager = Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  source.SetAudioClip(Clip(std::vector<float>(48000, 0.5f)));
  source.Play(0);
  manager.Update();
  Pull(4800);
  source.Pause();
  // These frames are mixed while the source is paused, so they must not advance its position.
  Pull(4800);
  EXPECT_FALSE(source.IsPlaying());
  source.Play(0);
  EXPECT_TRUE(source.IsPlaying());
  // A restart from the beginning would read below 4800, and a position that ran on through the
  // pause would have reached 9600.
  EXPECT_GE(source.GetTimeSamples(), 4800u);
  EXPECT_LT(source.GetTimeSamples(), 9600u);
}

TEST_F(AudioComponentTest, TheSameClipAgainKeepsPlayingAnotherStopsTheSource)
{
  AudioManager& manager = Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  AudioClip* first = Clip(std::vector<float>(48000, 0.5f));
  source.SetAudioClip(first);
  source.Play(0);
  manager.Update();
  // Setting the clip it already has must leave the channel alone; a different clip stops the
  // source and drops the channel.
  source.SetAudioClip(first);
  EXPECT_TRUE(source.IsPlaying());
  source.SetAudioClip(Clip(std::vector<float>(48000, 0.25f)));
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.GetChannel(), nullptr);
}

TEST_F(AudioComponentTest, OneShotsMixAtTheirScaleAndOneWithoutAChannelLeavesNoRecord)
{
  AudioManager& manager = Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  source.PlayOneShot(Clip(std::vector<float>(480, 0.5f)), 0.5f);
  EXPECT_EQ(source.GetOneShotCount(), 1);
  // Heard without a manager update, unlike Play. The level is 0.5 x the one-shot's scale 0.5.
  EXPECT_FLOAT_EQ(Pull(64)[0], 0.25f);
  // A clip without a sound (no data) gives no channel.
  AudioClip* empty = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  source.PlayOneShot(empty, 1.0f);
  // Still the one record of the first one-shot.
  EXPECT_EQ(source.GetOneShotCount(), 1);
  DeleteObject(empty);
  // Ended one-shots are dropped by the next update.
  Pull(1024);
  // 64 + 1024 frames have been pulled, well past the clip's 480, yet the record stays until this
  // call.
  manager.Update();
  EXPECT_EQ(source.GetOneShotCount(), 0);
}

// A streamed clip's one-shot has ended; another source playing that clip takes the
// instance the one-shot used, and the one-shot's source goes on with its own clip.
TEST_F(AudioComponentTest, AStreamInstanceAFinishedOneShotUsedIsTakenWithoutStoppingItsSource)
{
  AudioManager& manager = Manager();
  AudioClip* stream = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  std::vector<std::uint8_t> ogg = EncodeOggVorbis(std::vector<float>(480, 0.5f), 1, 48000);
  stream->m_AudioData.assign(ogg.data(), ogg.data() + ogg.size());
  stream->m_Type = kSoundTypeOggVorbis;
  // Set before Awake, so that the clip comes up as a stream; the assertion below checks this.
  stream->m_Stream = 1;
  stream->Awake(kAwakeInstantiateOrCreate);
  ASSERT_TRUE(stream->IsStreaming());
  AudioSource& shooter = SourceOf(Make("Shooter", Vector3f(0, 0, 0), "AudioSource", nullptr));
  shooter.SetAudioClip(Clip(std::vector<float>(48000, 0.25f)));
  shooter.Play(0);
  shooter.PlayOneShot(stream, 1.0f);
  manager.Update();
  // Long enough for the 480-sample one-shot to end, while the shooter's own 48000-sample clip is
  // still running.
  Pull(4096);
  ASSERT_EQ(stream->GetStreamInstanceCount(), 1);
  AudioSource& player = SourceOf(Make("Player", Vector3f(0, 0, 0), "AudioSource", nullptr));
  player.SetAudioClip(stream);
  player.Play(0);
  // Still one: the player took over the finished instance instead of adding a second. The shooter
  // must keep playing, because its own channel has nothing to do with that instance any more.
  EXPECT_EQ(stream->GetStreamInstanceCount(), 1);
  EXPECT_TRUE(shooter.IsPlaying());
  EXPECT_TRUE(player.IsPlaying());
  // Stopped before the clip it is playing is deleted.
  player.Stop();
  DeleteObject(stream);
}

TEST_F(AudioComponentTest, ADisabledSourceWarnsAndStillPlays)
{
  Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  source.SetAudioClip(Clip(std::vector<float>(4800, 0.5f)));
  source.SetEnabled(false);
  LogCapture log;
  source.Play(0);
  EXPECT_EQ(log.Count("Can not play a disabled audio source"), 1u);
  // The warning does not refuse the call: a channel is made all the same.
  EXPECT_NE(source.GetChannel(), nullptr);
}

// A movie with mono sound at 22050 Hz that keeps the channel it is handed, so a test can compare
// it with the source's. Clips are given its address, so each test deletes its clip before the
// movie leaves scope.
class FakeMovie : public MovieAudioSource
{
public:
  int GetAudioFrequency() override { return 22050; }
  int GetAudioChannelCount() override { return 1; }
  double GetMovieDuration() override { return duration; }
  void SetAudioChannel(AudioKit::Channel* c) override { channel = c; }
  // A negative value stands for a movie of unknown length.
  double duration = 2.0;
  AudioKit::Channel* channel = nullptr;
};

TEST_F(AudioComponentTest, AMovieClipAtANegativePitchPlaysAtPitchZero)
{
  Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  FakeMovie movie;
  AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  clip->InitStream(nullptr, &movie);
  source.SetAudioClip(clip);
  source.SetPitch(-1);
  source.Play(0);
  ASSERT_NE(source.GetChannel(), nullptr);
  // Starts at a value that neither check expects, so a call that wrote nothing would fail the
  // test.
  float frequency = -1;
  source.GetChannel()->getFrequency(&frequency);
  EXPECT_EQ(frequency, 0.0f);
  // An ordinary clip plays backwards at -1.
  source.SetAudioClip(Clip(std::vector<float>(4800, 0.5f)));
  source.Play(0);
  source.GetChannel()->getFrequency(&frequency);
  // The source's pitch is still -1: 48000 x -1. Only the movie clip was held at zero.
  EXPECT_EQ(frequency, -48000.0f);
  source.Stop();
  DeleteObject(clip);
}

TEST_F(AudioComponentTest, AMovieOfUnknownLengthIsHandedTheChannelItsSoundPlaysOn)
{
  Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  FakeMovie movie;
  // An unknown length must still lead to the same pitch rule and to the channel being handed over.
  movie.duration = -1.0;
  AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  clip->InitStream(nullptr, &movie);
  source.SetAudioClip(clip);
  source.SetPitch(-1);
  source.Play(0);
  ASSERT_NE(source.GetChannel(), nullptr);
  EXPECT_EQ(movie.channel, source.GetChannel()) << "the movie's pause, stop and loop reach the sound";
  float frequency = -1;
  source.GetChannel()->getFrequency(&frequency);
  EXPECT_EQ(frequency, 0.0f) << "a movie's sound never runs backwards, known length or not";
  // The source still has this clip, so it stops before the clip is deleted.
  source.Stop();
  DeleteObject(clip);
}

TEST_F(AudioComponentTest, AThreeDSourceIsHeardByItsDistanceAndSideFromTheListener)
{
  AudioManager& manager = Manager();
  Make("Ear", Vector3f(0, 0, 0), "AudioListener", nullptr);
  GameObject& speaker = Make("S", Vector3f(4, 0, 0), "AudioSource", nullptr);
  AudioSource& source = SourceOf(speaker);
  source.SetAudioClip(Clip(std::vector<float>(96000, 0.5f), true));
  source.Play(0);
  // Starts the source and also sends its position to the channel; without it the samples below
  // would be silent.
  manager.Update();
  std::vector<float> out = Pull(64);
  // Logarithmic, min 1: a quarter at 4; all of it on the right.
  EXPECT_NEAR(out[1], 0.5f * 0.25f, 1e-4);
  EXPECT_NEAR(out[0], 0.0f, 1e-4);
  MoveTo(speaker, Vector3f(-2, 0, 0));
  // The move is heard only after another update. At distance 2 the gain is 1 / 2, so 0.5 x 0.5 =
  // 0.25, now all on the left.
  manager.Update();
  out = Pull(64);
  EXPECT_NEAR(out[0], 0.25f, 1e-4);
  EXPECT_NEAR(out[1], 0.0f, 1e-4);
}

// A source on a body moves with the body's velocity for the Doppler shift, not with
// its Transform's steps; one without a body takes the steps.
TEST_F(AudioComponentTest, AThreeDSourceOnABodyTakesTheBodysVelocity)
{
  Manager();
  Make("Ear", Vector3f(0, 0, 0), "AudioListener", nullptr);
  GameObject& carried = Make("Carried", Vector3f(4, 0, 0), "AudioSource", "Rigidbody", nullptr);
  Rigidbody& body = *carried.QueryComponent<Rigidbody>();
  // The velocity is set on the body's actor, so there has to be one.
  ASSERT_NE(body.GetActor(), nullptr);
  body.SetVelocity(Vector3f(3, 0, -1));
  AudioSource& source = SourceOf(carried);
  source.SetAudioClip(Clip(std::vector<float>(96000, 0.5f), true));
  source.Play(0);
  Manager().Update();
  // A jump of 36 units along x. If velocity came from the Transform's steps, it would show up as a
  // large x value instead of the body's 3.
  MoveTo(carried, Vector3f(40, 0, 0));
  // Sends the position and velocity to the channel that is read back below.
  source.FixedUpdate();
  ASSERT_NE(source.GetChannel(), nullptr);
  AudioKit::Vector position, velocity;
  source.GetChannel()->get3DAttributes(&position, &velocity);
  EXPECT_FLOAT_EQ(velocity.x, 3);
  EXPECT_FLOAT_EQ(velocity.y, 0);
  EXPECT_FLOAT_EQ(velocity.z, -1);
  source.Stop();
}

TEST_F(AudioComponentTest, TheLowPassCutoffFollowsItsCurveOverTheListenerDistance)
{
  AudioManager& manager = Manager();
  Make("Ear", Vector3f(0, 0, 0), "AudioListener", nullptr);
  GameObject& speaker = Make("S", Vector3f(5, 0, 0), "AudioSource", "AudioLowPassFilter", nullptr);
  AudioSource& source = SourceOf(speaker);
  // The speaker is 5 away, so the curve is read at 5 / 10 = 0.5.
  source.MaxDistance = 10;
  AudioLowPassFilter* lowPass = speaker.QueryComponent<AudioLowPassFilter>();
  // The default keys go first, so that the two added ones, with slope 1 at both ends, make a
  // straight line where the level equals the normalised distance. At 0.5 the cutoff is 22000 -
  // 10995 = 11005.
  lowPass->lowpassLevelCustomCurve.RemoveKeys();
  lowPass->lowpassLevelCustomCurve.AddKey(Keyframe(0, 0, 1, 1));
  lowPass->lowpassLevelCustomCurve.AddKey(Keyframe(1, 1, 1, 1));
  source.SetAudioClip(Clip(std::vector<float>(96000, 0.5f), true));
  source.Play(0);
  manager.Update();
  EXPECT_NEAR(lowPass->m_CutoffFrequency, 22000 - 0.5f * 21990, 0.5f);
  float sent = 0;
  ASSERT_NE(lowPass->GetExistingDSP(), nullptr);
  // Parameter 0 is the cutoff. Reading it back shows that the new value reached the DSP and not
  // just the component's field.
  lowPass->GetExistingDSP()->getParameter(0, &sent);
  EXPECT_NEAR(sent, lowPass->m_CutoffFrequency, 0.5f);
}

TEST_F(AudioComponentTest, WithTwoListenersTheLaterPlacesTheKitListenerAndSourcesMeasureToTheFirst)
{
  AudioManager& manager = Manager();
  // The order of these two matters: the first made is the one sources measure to, and the second
  // places the kit's listener.
  Make("First", Vector3f(0, 0, 0), "AudioListener", nullptr);
  Make("Second", Vector3f(100, 0, 0), "AudioListener", nullptr);
  GameObject& speaker = Make("S", Vector3f(2, 0, 0), "AudioSource", "AudioLowPassFilter", nullptr);
  AudioSource& source = SourceOf(speaker);
  // At distance 2 the curve gives 0.2 and a cutoff of 17602. Measured to the second listener, 98 /
  // 10 would lie past the last key and give 10, so the check tells the two apart.
  source.MaxDistance = 10;
  AudioLowPassFilter* lowPass = speaker.QueryComponent<AudioLowPassFilter>();
  lowPass->lowpassLevelCustomCurve.RemoveKeys();
  lowPass->lowpassLevelCustomCurve.AddKey(Keyframe(0, 0, 1, 1));
  lowPass->lowpassLevelCustomCurve.AddKey(Keyframe(1, 1, 1, 1));
  source.SetAudioClip(Clip(std::vector<float>(96000, 0.5f), true));
  source.Play(0);
  manager.Update();
  // The curve is read at 2 / 10 (the first listener) ...
  EXPECT_NEAR(lowPass->m_CutoffFrequency, 22000 - 0.2f * 21990, 0.5f);
  // ... while the kit hears from the second, 98 away: min 1 / 98.
  float gain = 0;
  // Measured to the first listener this would be 1 / 2.
  source.GetChannel()->get3DAudibility(&gain, nullptr, nullptr);
  EXPECT_NEAR(gain, 1.0f / 98.0f, 1e-4);
}

TEST_F(AudioComponentTest, CheckConsistencyClampsTheSourcesSettings)
{
  Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  // The fields are written directly, past the setters, so the out-of-range values are still there
  // when CheckConsistency runs.
  source.m_Volume = 3;
  source.Priority = 999;
  source.m_Pitch = -9;
  source.DopplerLevel = 8;
  source.MinDistance = -4;
  source.MaxDistance = -5;
  // Emptied curves have to come back usable: the roll-off with its two default keys, the pan level
  // as a constant 1.
  source.rolloffCustomCurve.RemoveKeys();
  source.panLevelCustomCurve.RemoveKeys();
  source.CheckConsistency();
  EXPECT_EQ(source.m_Volume, 1.0f);
  EXPECT_EQ(source.Priority, 255);
  EXPECT_EQ(source.m_Pitch, -3.0f);
  EXPECT_EQ(source.DopplerLevel, 5.0f);
  EXPECT_EQ(source.MinDistance, 0.0f);
  // The maximum has to stay above 0, even with the minimum clamped to 0, because distances are
  // divided by it.
  EXPECT_GT(source.MaxDistance, 0.0f);
  EXPECT_EQ(source.rolloffCustomCurve.GetKeyCount(), 2);
  EXPECT_EQ(source.GetPanLevel(), 1.0f);
  // The setter clamps by itself, without CheckConsistency.
  source.SetSpread(720);
  EXPECT_FLOAT_EQ(source.GetSpread(), 360.0f);
}

TEST_F(AudioComponentTest, AnOldRolloffFactorBecomesACurveInDistanceUnits)
{
  Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  source.MaxDistance = 1;
  source.m_Volume = 1;
  // Key distances double from 0.1 while they stay below the maximum. After 0.8 comes 1.6, which is
  // past 1, so the last key sits at the maximum itself.
  source.ConvertOldRolloff(1, 0, 1);
  // Keys at 0, 0.1, 0.2, 0.4, 0.8 and the maximum distance 1.
  ASSERT_EQ(source.rolloffCustomCurve.GetKeyCount(), 6);
  EXPECT_FLOAT_EQ(source.rolloffCustomCurve.GetKey(0).value, 1.0f);   // denominator 0 at d = 0: 1
  EXPECT_FLOAT_EQ(source.rolloffCustomCurve.GetKey(4).time, 0.8f);
  EXPECT_FLOAT_EQ(source.rolloffCustomCurve.GetKey(5).time, 1.0f);
  // 1 / 1 x volume 1.
  EXPECT_FLOAT_EQ(source.rolloffCustomCurve.GetKey(5).value, 1.0f);
}
}

namespace
{
// What older files stored for a source (only the fields the conversions read).
struct StoredOldSource
{
  // Chooses the layout that Transfer writes; the other fields hold values that a test can
  // override.
  int version = 2;
  float volume = 1, maxDistance = 10, minVolume = 0, maxVolume = 1, rolloffFactor = 1;
  AnimationCurve rolloff;
  static const char* GetTypeString() { return "AudioSource"; }
  template<class T> void Transfer(T& t)
  {
    // The version goes with the data, and the reader uses it to choose a conversion.
    t.DeclareVersion(version);
    t.Transfer(volume, "m_Volume");
    if (version == 1)
    {
      t.Transfer(minVolume, "m_MinVolume");
      t.Transfer(maxVolume, "m_MaxVolume");
      t.Transfer(rolloffFactor, "m_RolloffFactor");
      // Version 1 has neither a maximum distance nor a curve, so neither name may appear in its
      // layout.
      return;
    }
    t.Transfer(maxDistance, "MaxDistance");
    t.Transfer(rolloff, "rolloffCustomCurve");
  }
};

TEST_F(AudioComponentTest, OlderSourcesGetTheirCurvesInNormalisedDistance)
{
  Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  StoredOldSource v2;
  v2.rolloff.AddKey(Keyframe(0, 1, -0.1f, -0.1f));
  v2.rolloff.AddKey(Keyframe(10, 0, -0.1f, -0.1f));
  // The tree describes the stored layout and the second argument holds the bytes in it, so the
  // source is read as if from an older file.
  ReadObjectSafely(source, GenerateTree(v2), WriteDirect(v2));
  ASSERT_EQ(source.rolloffCustomCurve.GetKeyCount(), 2);
  // Times are divided by the maximum distance, 10 / 10 = 1. Slopes are multiplied by it, -0.1 x 10
  // = -1, which keeps the shape of the curve.
  EXPECT_FLOAT_EQ(source.rolloffCustomCurve.GetKey(1).time, 1.0f);
  EXPECT_FLOAT_EQ(source.rolloffCustomCurve.GetKey(1).inSlope, -1.0f);
  EXPECT_FLOAT_EQ(source.GetMaxDistance(), 10.0f);

  // Version 1: a roll-off factor becomes a custom curve, keys in distance units.
  StoredOldSource v1;
  v1.version = 1;
  v1.volume = 0.5f;
  // The version 1 data carries no maximum distance, so the source keeps what it has. Without this
  // line that would be the 10 from the read above, and the keys would fall elsewhere.
  source.MaxDistance = 1;
  ReadObjectSafely(source, GenerateTree(v1), WriteDirect(v1));
  // Switched to the custom curve, or the converted keys would not be used.
  EXPECT_EQ(source.GetRolloffMode(), 2);
  EXPECT_EQ(source.rolloffCustomCurve.GetKeyCount(), 6);
  EXPECT_FLOAT_EQ(source.rolloffCustomCurve.GetKey(3).time, 0.4f);
  EXPECT_FLOAT_EQ(source.rolloffCustomCurve.GetKey(3).value, 1.0f);   // 1 / 0.4 x 0.5 = 1.25, clamped to the maximum volume
  EXPECT_FLOAT_EQ(source.rolloffCustomCurve.GetKey(5).value, 0.5f);   // at the maximum distance 1: 1 / 1 x 0.5
}

TEST_F(AudioComponentTest, AFilterAddedToAPlayingSourceJoinsItsWetGroupAtOnce)
{
  Manager();
  GameObject& speaker = Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr);
  AudioSource& source = SourceOf(speaker);
  source.SetAudioClip(Clip(std::vector<float>(4800, 0.5f)));
  source.Play(0);
  int count = -1;
  source.GetWetGroup()->getNumDSPs(&count);
  EXPECT_EQ(count, 0);
  // No update and no new Play follows: adding the component alone has to raise the group's DSP
  // count from 0 to 1.
  AddComponentByName(speaker, "AudioHighPassFilter", nullptr);
  source.GetWetGroup()->getNumDSPs(&count);
  EXPECT_EQ(count, 1);
}

TEST_F(AudioComponentTest, PausingAllSoundPausesAPlayingSourceAndResumingPlaysItOn)
{
  AudioManager& manager = Manager();
  AudioSource& source = SourceOf(Make("S", Vector3f(0, 0, 0), "AudioSource", nullptr));
  source.SetAudioClip(Clip(std::vector<float>(48000, 0.5f)));
  source.Play(0);
  manager.Update();
  Pull(1000);
  manager.SetPause(true);
  EXPECT_FALSE(source.IsPlaying());
  // These 64 frames are silent and must not move the source's position.
  EXPECT_EQ(Pull(64)[0], 0.0f);
  manager.SetPause(false);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_FLOAT_EQ(Pull(64)[0], 0.5f);
  // 1000 frames before the pause and 64 after it. Counting the silent ones would give 1128.
  EXPECT_EQ(source.GetTimeSamples(), 1064u);
}
}

// Filters: defaults, clamps, presets, bypass by enabling, where their DSPs hang.
#include "AudioComponentSupport.h"
#include "Input/InputTestSupport.h"
#include "Serialize/SerializeTestUtilities.h"
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"

using namespace AudioKit;

namespace
{
// CheckConsistency does the clamping, to 10 through 5000. The cases cover one value below the
// range, one above it and one inside: 5 becomes 10, 6000 becomes 5000 and 700 stays.
TEST_F(AudioComponentTest, TheEchoDelayIsClampedToItsRange)
{
  Manager();
  AudioEchoFilter* echo = Make("E", Vector3f(0, 0, 0), "AudioSource", "AudioEchoFilter", nullptr).QueryComponent<AudioEchoFilter>();
  const struct { UInt32 given, kept; } cases[] = {{5, 10}, {6000, 5000}, {700, 700}};
  for (auto c : cases)
  {
    // Writing the field directly bypasses any clamp, so the out-of-range value stands until
    // CheckConsistency runs.
    echo->m_Delay = c.given;
    echo->CheckConsistency();
    EXPECT_EQ(echo->m_Delay, c.kept);
  }
}

TEST_F(AudioComponentTest, FiltersStartAtTheirDefaultsAndSendThemToTheirEffect)
{
  Manager();
  // Make reads its names until a null pointer, so the closing nullptr is required; without it the
  // loop would run past the arguments.
  GameObject& g = Make("F", Vector3f(0, 0, 0), "AudioSource", "AudioChorusFilter", "AudioDistortionFilter", "AudioHighPassFilter", "AudioLowPassFilter", nullptr);
  // A row pairs a filter with one parameter index of its DSP and the value expected there. The
  // chorus appears twice because two of its parameters are checked.
  const struct { AudioFilter* filter; int type, index; float value; } cases[] = {
    {g.QueryComponent<AudioChorusFilter>(), kDSPTypeChorus, 4, 40},
    {g.QueryComponent<AudioChorusFilter>(), kDSPTypeChorus, 6, 0.03f},
    {g.QueryComponent<AudioDistortionFilter>(), kDSPTypeDistortion, 0, 0.5f},
    {g.QueryComponent<AudioHighPassFilter>(), kDSPTypeHighPass, 0, 5000},
    {g.QueryComponent<AudioLowPassFilter>(), kDSPTypeLowPass, 1, 1},
  };
  for (auto c : cases)
  {
    ASSERT_NE(c.filter, nullptr);
    // The DSP is fetched before Update so that there is an effect to read the filter's values back
    // from.
    DSP* dsp = c.filter->GetDSP();
    ASSERT_NE(dsp, nullptr);
    c.filter->Update();
    int type = 0;
    dsp->getType(&type);
    EXPECT_EQ(type, c.type);
    // No row expects -1, so a getParameter that writes nothing fails the comparison instead of
    // passing by luck.
    float value = -1;
    dsp->getParameter(c.index, &value);
    EXPECT_FLOAT_EQ(value, c.value) << "type " << c.type << " index " << c.index;
  }
  // A low pass without a curve gets the one its cutoff implies.
  AudioLowPassFilter* lowPass = g.QueryComponent<AudioLowPassFilter>();
  lowPass->Reset();
  ASSERT_EQ(lowPass->lowpassLevelCustomCurve.GetKeyCount(), 1);
  // With the default cutoff of 5000 the single key holds 1 - 5000 / 22000, about 0.773.
  EXPECT_FLOAT_EQ(lowPass->lowpassLevelCustomCurve.GetKey(0).value, 1 - 5000.0f / 22000.0f);
}

TEST_F(AudioComponentTest, AReverbPresetFillsItsFieldsAtTheFirstUpdateAndKeepsTheDryLevel)
{
  Manager();
  AudioReverbFilter* reverb = Make("R", Vector3f(0, 0, 0), "AudioSource", "AudioReverbFilter", nullptr).QueryComponent<AudioReverbFilter>();
  // These two fields get values of their own before the preset is chosen. Preset 5 replaces the
  // decay time, RoomHF and the reverb level at Update but must leave both of these alone.
  reverb->m_DryLevel = -300;
  reverb->m_ReflectionsDelay = 0.05f;
  reverb->m_ReverbPreset = 5;
  reverb->GetDSP();
  reverb->Update();
  EXPECT_FLOAT_EQ(reverb->m_DecayTime, 0.5f);
  EXPECT_FLOAT_EQ(reverb->m_RoomHF, -6000.0f);
  EXPECT_FLOAT_EQ(reverb->m_ReverbLevel, -1104.0f);
  EXPECT_FLOAT_EQ(reverb->m_DryLevel, -300.0f);
  EXPECT_FLOAT_EQ(reverb->m_ReflectionsDelay, 0.05f);
  float decay = 0;
  // Parameter 3 of the DSP carries the decay time, so this shows that the preset's 0.5 reached the
  // effect and not just the field.
  reverb->GetExistingDSP()->getParameter(3, &decay);
  EXPECT_FLOAT_EQ(decay, 0.5f);
  // The user setting keeps what the fields hold.
  reverb->m_ReverbPreset = 27;
  // 7 differs from the 0.5 that preset 5 left behind, so an Update that filled the fields again
  // would show here.
  reverb->m_DecayTime = 7;
  reverb->Update();
  EXPECT_FLOAT_EQ(reverb->m_DecayTime, 7.0f);
}

TEST_F(AudioComponentTest, AFilterIsBypassedWhileDisabledAndHangsOnItsOwnersGroup)
{
  Manager();
  GameObject& speaker = Make("S", Vector3f(0, 0, 0), "AudioSource", "AudioEchoFilter", nullptr);
  AudioSource& source = SourceOf(speaker);
  AudioEchoFilter* echo = speaker.QueryComponent<AudioEchoFilter>();
  source.SetAudioClip(Clip(std::vector<float>(4800, 0.5f)));
  source.Play(0);
  // GetExistingDSP is asked after Play, and a non-null result means the echo's DSP has been made
  // by then without a GetDSP call in the test.
  DSP* dsp = echo->GetExistingDSP();
  ASSERT_NE(dsp, nullptr);
  DSP* first = nullptr;
  ASSERT_EQ(source.GetWetGroup()->getDSP(0, &first), kOK);
  EXPECT_EQ(first, dsp);
  // The flag starts as the opposite of the expected answer, so a getBypass that leaves it
  // untouched fails the check. The later readings alternate for the same reason.
  bool bypass = true;
  dsp->getBypass(&bypass);
  EXPECT_FALSE(bypass);
  // Disabling switches the bypass on the same DSP. The pointer taken above stays in use through
  // both changes, so the effect must not be released and remade here.
  echo->SetEnabled(false);
  dsp->getBypass(&bypass);
  EXPECT_TRUE(bypass);
  echo->SetEnabled(true);
  dsp->getBypass(&bypass);
  EXPECT_FALSE(bypass);

  // On the listener's GameObject a filter processes everything: the master group.
  GameObject& ear = Make("Ear", Vector3f(0, 0, 0), "AudioListener", nullptr);
  // The filter is added after the listener already exists, and its DSP is expected at once, with
  // no Play or Update in between.
  AddComponentByName(ear, "AudioDistortionFilter", nullptr);
  DSP* distortion = ear.QueryComponent<AudioDistortionFilter>()->GetExistingDSP();
  ASSERT_NE(distortion, nullptr);
  int count = 0;
  Manager().GetMasterGroup()->getNumDSPs(&count);
  // The count is one although the speaker's echo still exists, because that one hangs on its
  // source's own group.
  ASSERT_EQ(count, 1);
  Manager().GetMasterGroup()->getDSP(0, &first);
  EXPECT_EQ(first, distortion);
}

TEST_F(AudioComponentTest, AnEchoOnASourceRepeatsItHalfAsLoudAfterHalfASecond)
{
  AudioManager& manager = Manager();
  GameObject& speaker = Make("S", Vector3f(0, 0, 0), "AudioSource", "AudioEchoFilter", nullptr);
  AudioSource& source = SourceOf(speaker);
  std::vector<float> click(256, 0.0f);
  // One full-scale sample followed by silence makes a later non-zero sample recognisable as the
  // echo. The clip's 256 frames end long before the delay is over.
  click[0] = 1;
  source.SetAudioClip(Clip(click));
  source.Play(0);
  // The manager hands out pending starts in Update, so it has to run between Play and Pull.
  manager.Update();
  std::vector<float> out = Pull(24000 + 64);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  // Output is interleaved stereo, so index 24000 * 2 is the left sample of frame 24000, which is
  // half a second at 48 kHz.
  EXPECT_FLOAT_EQ(out[24000 * 2], 0.5f);
}

TEST_F(AudioComponentTest, AZoneKeepsItsDistancesInOrderAndItsPresetsValuesAsUserValues)
{
  Manager();
  AudioReverbZone* zone = Make("Z", Vector3f(0, 0, 0), "AudioReverbZone", nullptr).QueryComponent<AudioReverbZone>();
  EXPECT_EQ(zone->m_MinDistance, 10.0f);
  EXPECT_EQ(zone->m_MaxDistance, 15.0f);
  EXPECT_EQ(zone->m_ReverbPreset, 1);
  EXPECT_FLOAT_EQ(zone->m_DecayTime, 1.49f);
  zone->m_MinDistance = 20;
  zone->m_MaxDistance = 5;
  // The maximum gives way, not the minimum: with 20 and 5 the minimum stays 20 and the maximum is
  // raised to meet it.
  zone->CheckConsistency();
  EXPECT_EQ(zone->m_MinDistance, 20.0f);
  EXPECT_EQ(zone->m_MaxDistance, 20.0f);

  zone->SetReverbPreset(9);
  // This edit must not survive the switch to the user setting: the fields then hold preset 9's
  // values, including a roll-off factor of 0 in place of the 4.
  zone->m_RoomRolloffFactor = 4;
  zone->SetReverbPreset(27);
  EXPECT_FLOAT_EQ(zone->m_DecayTime, 2.91f);
  EXPECT_FLOAT_EQ(zone->m_DecayHFRatio, 1.3f);
  EXPECT_EQ(zone->m_Reverb, -302);
  EXPECT_EQ(zone->m_RoomRolloffFactor, 0.0f);
  ReverbProperties user = zone->GetReverbProperties(27);
  EXPECT_EQ(user.Environment, -1);
  EXPECT_EQ(user.Flags, 0x33Fu);
  EXPECT_FLOAT_EQ(user.DecayTime, 2.91f);
  // Any value outside the table is the user setting.
  EXPECT_EQ(zone->GetReverbProperties(-3).Environment, -1);
  // For a preset in the table Environment is one less than the preset number, so 26 gives 25,
  // while the user setting is marked by -1.
  EXPECT_EQ(zone->GetReverbProperties(26).Environment, 25);
  ASSERT_NE(zone->GetReverb(), nullptr);
  ReverbProperties applied;
  zone->GetReverb()->getProperties(&applied);
  EXPECT_FLOAT_EQ(applied.DecayTime, 2.91f);
}

TEST_F(AudioComponentTest, TheZonesReverbIsHeardOnlyNearIt)
{
  AudioManager& manager = Manager();
  GameObject& ear = Make("Ear", Vector3f(0, 0, 0), "AudioListener", nullptr);
  AudioReverbZone* zone = Make("Z", Vector3f(0, 0, 0), "AudioReverbZone", nullptr).QueryComponent<AudioReverbZone>();
  ASSERT_NE(zone->GetReverb(), nullptr);
  // The zone has its default distances of 10 and 15. The level is full up to the minimum, then
  // falls linearly: at 12.5 it is (15 - 12.5) / (15 - 10) = 0.5, and at 40 nothing is left.
  const struct { float x, level; } cases[] = {{0, 1}, {12.5f, 0.5f}, {40, 0}};
  for (auto c : cases)
  {
    MoveTo(ear, Vector3f(c.x, 0, 0));
    manager.Update();
    EXPECT_FLOAT_EQ(zone->GetReverb()->GetLevel(), c.level) << c.x;
  }
  zone->SetEnabled(false);
  bool active = true;
  zone->GetReverb()->getActive(&active);
  EXPECT_FALSE(active);
}
}

namespace
{
// Plays the part of an older serialized filter. The type string and field name must match the real
// class, since the safe read finds the curve through the generated type tree.
struct StoredOldLowPass
{
  AnimationCurve curve;
  static const char* GetTypeString() { return "AudioLowPassFilter"; }
  template<class T> void Transfer(T& t)
  {
    t.DeclareVersion(2);
    t.Transfer(curve, "lowpassLevelCustomCurve");
  }
};

TEST_F(AudioComponentTest, AnOldLowPassCurveIsNormalisedOnlyWhereASourceGivesTheDistance)
{
  Manager();
  StoredOldLowPass stored;
  stored.curve.AddKey(Keyframe(0, 0));
  stored.curve.AddKey(Keyframe(40, 1));
  // Normalising divides key times by the source's maximum distance: 40 / 500 = 0.08. Beside a
  // listener there is no such distance, so the last key stays at 40.
  const struct { bool withSource; float lastTime; } cases[] = {{false, 40}, {true, 0.08f}};
  for (auto c : cases)
  {
    GameObject& g = c.withSource ? Make("S", Vector3f(0, 0, 0), "AudioSource", "AudioLowPassFilter", nullptr)
                                 : Make("L", Vector3f(0, 0, 0), "AudioListener", "AudioLowPassFilter", nullptr);
    AudioLowPassFilter* lowPass = g.QueryComponent<AudioLowPassFilter>();
    ReadObjectSafely(*lowPass, GenerateTree(stored), WriteDirect(stored));
    lowPass->Awake(kAwakeDidLoad);
    lowPass->Awake(kAwakeActivation);   // a second awake must not scale again
    float begin, end;
    // The end of the range is the last key's time. Scaling twice would give 0.08 / 500 = 0.00016
    // in the source case.
    lowPass->lowpassLevelCustomCurve.GetTimeRange(begin, end);
    EXPECT_FLOAT_EQ(end, c.lastTime) << c.withSource;   // the source's maximum distance is 500
  }
}
}

// A clip played once without a source: started by the manager's next update,
// heard 2D at its volume, let go of when it ends.
#include "AudioTestSupport.h"
#include "Runtime/Audio/AudioClipPlayback.h"

using namespace AudioKit;

namespace
{
TEST_F(AudioManagerTest, AClipPlayedOnceStartsAtTheNextUpdateAndIsLetGoWhenItEnds)
{
  AudioManager& manager = Manager();
  AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  std::vector<float> level(1000, 0.5f);
  std::vector<std::uint8_t> wav = MakeWav(level, 1, 48000, 5);
  clip->m_AudioData.assign(wav.data(), wav.data() + wav.size());
  clip->m_Type = kSoundTypeWAV;
  clip->m_3D = true;   // played 2D all the same
  clip->Awake(kAwakeInstantiateOrCreate);
  {
    AudioClipPlayback playback;
    ASSERT_TRUE(playback.Start(*clip, 0.5f));
    EXPECT_EQ(Pull(64)[0], 0.0f);   // paused until the update hands out its start
    manager.Update();
    EXPECT_EQ(manager.GetPlayingSources().front(), &playback.m_PlayNode);
    std::vector<float> out = Pull(2048);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_EQ(out[1000 * 2], 0.0f);
    manager.Update();
    EXPECT_TRUE(manager.GetPlayingSources().empty());
    EXPECT_FALSE(playback.IsPlaying());
  }
  DeleteObject(clip);
}
}

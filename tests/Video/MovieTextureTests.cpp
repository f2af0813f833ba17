#include "VideoTestSupport.h"
#include "Support/LogCapture.h"
#include "Audio/AudioComponentSupport.h"
#include "Audio/AudioTestSupport.h"
#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Video/MovieTexture.h"
#include "WebStream/FakeDownload.h"
#include "SampleGame/Builder/OggMovieWriter.h"
#include <ogg/ogg.h>
#include <fstream>
#include <iterator>
#include <memory>

namespace
{
  // After a byte of a page was changed: its checksum made right again, so that the
  // container hands the damaged packet on to the codec.
  void ResealPageAround(std::vector<uint8_t>& bytes, std::size_t offset)
  {
    const uint8_t capture[] = {'O', 'g', 'g', 'S'};
    std::size_t start = offset;
    while (start > 0 && !std::equal(capture, capture + 4, bytes.begin() + std::ptrdiff_t(start)))
      --start;
    ogg_page page;
    page.header = bytes.data() + start;
    page.header_len = 27 + bytes[start + 26];
    page.body = page.header + page.header_len;
    page.body_len = 0;
    for (int i = 0; i < bytes[start + 26]; ++i)
      page.body_len += bytes[start + 27 + std::size_t(i)];
    ogg_page_checksum_set(&page);
  }

  std::vector<uint8_t> Movie(int width, int frames, int channels, const char* duration = "")
  {
    OggMovieSettings s;
    s.width = width;
    s.height = width > 0 ? 48 : 0;
    s.frames = frames;
    s.framesPerSecond = 10;
    s.audioChannels = channels;
    s.durationComment = duration;
    if (width == 0)
      s.audioSeconds = double(frames) / 10.0;
    return WriteOggMovie(s);
  }
}

class MovieTextureTest : public AudioManagerTest
{
protected:
  void SetUp() override
  {
    AudioManagerTest::SetUp();
  }
  void TearDown() override
  {
    for (Object* object : made)
      DeleteObject(object);
    made.clear();
    AudioManagerTest::TearDown();
  }
  MovieTexture* MakeMovie(const std::vector<uint8_t>& bytes)
  {
    MovieTexture* movie = static_cast<MovieTexture*>(CreateObjectOfClass(MovieTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    movie->Reset();
    made.push_back(movie);
    movie->GetPlayback().SetClock(&clock);
    movie->SetMovieData(bytes.data(), bytes.size());
    movie->Awake(kAwakeDidLoad);
    return movie;
  }
  MovieTexture* MakeStreamingMovie(WWW& download)
  {
    MovieTexture* movie = static_cast<MovieTexture*>(CreateObjectOfClass(MovieTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    movie->Reset();
    made.push_back(movie);
    movie->GetPlayback().SetClock(&clock);
    movie->SetMovieStream(&download);
    return movie;
  }
  // The clip a movie's sound goes to, playing on channel (by default one of its own).
  AudioClip* SoundClip(MoviePlayback& playback, AudioKit::Channel* channel = nullptr)
  {
    AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->InitStream(nullptr, &playback, false, 0);
    playback.SetMovieAudioClip(clip);
    playback.SetAudioChannel(channel != nullptr ? channel : clip->CreateChannel());
    return clip;
  }
  // Frames of the player loop, the clock moved by step each.
  int RunFrames(MovieTexture& movie, int frames, double step)
  {
    int shown = 0;
    for (int i = 0; i < frames && movie.IsPlaying(); ++i)
    {
      clock.now += step;
      BaseVideoTexture::UpdateAllVideoTextures();
      shown += movie.DidUpdateThisFrame() ? 1 : 0;
    }
    return shown;
  }

  ManualMovieClock clock;
  ScopedCurrentDevice<VideoRecordingDevice> m_Device;
  std::vector<Object*> made;
};

TEST_F(MovieTextureTest, APictureMovieLoadsPlaysUprightAndEnds)
{
  MovieTexture* movie = MakeMovie(Movie(64, 10, 0, "12.5"));
  MoviePlayback& playback = movie->GetPlayback();
  ASSERT_TRUE(playback.IsLoaded());
  EXPECT_EQ(playback.GetMovieWidth(), 64);
  EXPECT_EQ(playback.GetMovieHeight(), 48);
  EXPECT_EQ(playback.GetAudioChannelCount(), 0);
  EXPECT_DOUBLE_EQ(movie->GetDuration(), 12.5);
  EXPECT_EQ(movie->GetBufferWidth(), 64);
  // Opaque black before the first frame.
  EXPECT_EQ(PixelBytes(*movie, 10, 10), (std::vector<int>{255, 0, 0, 0}));
  movie->Play();
  ASSERT_TRUE(movie->IsPlaying());
  const int shown = RunFrames(*movie, 200, 0.05);
  EXPECT_FALSE(movie->IsPlaying());
  EXPECT_GE(playback.GetDecodedFrameCount(), 9);
  EXPECT_LE(playback.GetDecodedFrameCount(), 10);
  EXPECT_EQ(shown, playback.GetDecodedFrameCount());
  // The top half (reddish in the writer) is at the top of the bottom-up buffer.
  const std::vector<int> top = PixelBytes(*movie, 32, 40), bottom = PixelBytes(*movie, 32, 5);
  EXPECT_GT(top[1], 180);
  EXPECT_LT(top[3], 80);
  EXPECT_LT(bottom[1], 120);
  EXPECT_GT(bottom[3], 120);
}

TEST_F(MovieTextureTest, DurationCommentAndLoopRewind)
{
  MovieTexture* movie = MakeMovie(Movie(32, 4, 0));
  EXPECT_DOUBLE_EQ(movie->GetDuration(), -1.0);
  movie->SetLoop(true);
  clock.now = 5.0;
  movie->Play();
  RunFrames(*movie, 40, 0.05);
  // Still playing: each end rewound the data and restarted the clock.
  EXPECT_TRUE(movie->IsPlaying());
  EXPECT_TRUE(movie->GetPlayback().IsLoaded());
}

TEST_F(MovieTextureTest, AHitchAdvancesTheMovieAtMostATenthOfASecond)
{
  MovieTexture* movie = MakeMovie(Movie(32, 50, 0));
  MoviePlayback& playback = movie->GetPlayback();
  double previous = playback.GetMovieTime(false);
  clock.now += 5.0;
  const double after = playback.GetMovieTime(false);
  EXPECT_NEAR(after - previous, 0.1, 1e-9);
  // Never back either.
  clock.now -= 3.0;
  EXPECT_GE(playback.GetMovieTime(false), after);
}

TEST_F(MovieTextureTest, StopRestartsFromTheBeginningPauseContinues)
{
  MovieTexture* movie = MakeMovie(Movie(32, 20, 0));
  MoviePlayback& playback = movie->GetPlayback();
  movie->Play();
  RunFrames(*movie, 10, 0.1);
  const int before = playback.GetDecodedFrameCount();
  ASSERT_GT(before, 3);
  movie->Pause();
  EXPECT_FALSE(movie->IsPlaying());
  clock.now += 1.0;
  movie->Play();
  RunFrames(*movie, 2, 0.1);
  EXPECT_GT(playback.GetDecodedFrameCount(), before);
  movie->Stop();
  EXPECT_FALSE(movie->IsPlaying());
  EXPECT_EQ(playback.GetDecodedFrameCount(), 0);   // rewound
  movie->Play();
  RunFrames(*movie, 3, 0.1);
  EXPECT_GE(playback.GetDecodedFrameCount(), 1);
  EXPECT_LT(playback.GetDecodedFrameCount(), before);
}

TEST_F(MovieTextureTest, SoundMoviesFillBuffersForTheirClip)
{
  // Mono, stereo and 5.1 with pictures, and a sound-only movie. Six channels never
  // fill 16384 bytes exactly: the buffer is full once one more sample frame does not fit.
  struct Case { int width, channels; };
  for (Case c : {Case{32, 1}, Case{32, 2}, Case{32, 6}, Case{0, 2}})
  {
    Manager();
    LogCapture log;
    MovieTexture* movie = MakeMovie(Movie(c.width, 30, c.channels));
    MoviePlayback& playback = movie->GetPlayback();
    ASSERT_TRUE(playback.IsLoaded()) << c.channels;
    EXPECT_EQ(log.Count("integer overflow"), 0u) << "a sound-only movie makes no room for a picture: " << log.Text();
    EXPECT_EQ(playback.GetMovieWidth(), c.width);
    EXPECT_EQ(playback.GetAudioChannelCount(), c.channels);
    EXPECT_EQ(playback.GetAudioFrequency(), 22050);
    AudioClip* clip = SoundClip(playback);
    ASSERT_NE(playback.GetAudioChannel(), nullptr);
    movie->Play();
    // The clip takes what the movie decodes; the output drains it.
    int frames = 0;
    size_t most = 0;
    while (movie->IsPlaying() && frames < 2000)
    {
      clock.now += 0.02;
      BaseVideoTexture::UpdateAllVideoTextures();
      most = std::max(most, clip->GetQueuedAudioSize());
      clip->ClearQueuedAudio();
      ++frames;
    }
    EXPECT_FALSE(movie->IsPlaying()) << c.channels << " channels never ended";
    EXPECT_GT(most, 0u) << c.channels;
    EXPECT_EQ(most % size_t(2 * c.channels), 0u);
    DeleteObject(clip);
  }
}

// Once the pictures were done and the data used up, a sound buffer the clip could not take yet
// kept the frame's decode spinning until the sound had played that far.
TEST_F(MovieTextureTest, ASoundBufferTheClipCannotTakeYetWaitsForTheNextFrame)
{
  Manager();
  OggMovieSettings s;
  s.width = 32;
  s.height = 16;
  s.frames = 3;
  s.framesPerSecond = 10;
  s.audioChannels = 2;
  s.audioSeconds = 4.0;
  MovieTexture* movie = MakeMovie(WriteOggMovie(s));
  MoviePlayback& playback = movie->GetPlayback();
  ASSERT_TRUE(playback.IsLoaded());
  AudioClip* clip = SoundClip(playback);
  ASSERT_NE(playback.GetAudioChannel(), nullptr);
  movie->Play();
  // Nothing drains the clip's queue: every frame still comes back, with the pictures shown.
  for (int frame = 0; frame < 40; ++frame)
  {
    clock.now += 0.05;
    BaseVideoTexture::UpdateAllVideoTextures();
  }
  EXPECT_EQ(playback.GetDecodedFrameCount(), 3);
  EXPECT_TRUE(movie->IsPlaying());   // the sound is still to be played
  EXPECT_GT(clip->GetQueuedAudioSize() + 16384u, 65535u);   // no room for another buffer
  // Once the clip takes the rest, the movie ends.
  for (int frame = 0; frame < 400 && movie->IsPlaying(); ++frame)
  {
    clock.now += 0.05;
    clip->ClearQueuedAudio();
    BaseVideoTexture::UpdateAllVideoTextures();
  }
  EXPECT_FALSE(movie->IsPlaying());
  DeleteObject(clip);
}

// A movie found by fuzzing whose damaged sound decodes to samples far past 1 (which were
// converted to integers out of range); its checksums are whole, so the pages reach the codec.
TEST_F(MovieTextureTest, DamagedSoundOfAnyLoudnessBecomesSamples)
{
  std::ifstream in(std::string(ENGINE_TEST_SOURCE_DIR) + "/Video/fuzzed/loud-sound.ogv", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 1000u);
  Manager();
  // The sound plays from the first frame on: a channel of another clip stands for the movie's.
  AudioClip* other = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  std::vector<uint8_t> wav = MakeWav(std::vector<float>(4000, 0.0f), 1, 8000, AudioKit::kFormatPCM16);
  other->m_Type = AudioKit::kSoundTypeWAV;
  other->m_AudioData.assign(wav.data(), wav.data() + wav.size());
  other->Awake(kAwakeInstantiateOrCreate);
  AudioKit::Channel* channel = other->CreateChannel();
  ASSERT_NE(channel, nullptr);
  MovieTexture* movie = static_cast<MovieTexture*>(CreateObjectOfClass(MovieTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  movie->Reset();
  made.push_back(movie);
  MoviePlayback& playback = movie->GetPlayback();
  playback.SetClock(&clock);
  AudioClip* clip = SoundClip(playback, channel);
  movie->SetMovieData(bytes.data(), bytes.size());
  movie->Awake(kAwakeDidLoad);
  movie->Play();
  // Its samples are decoded in the first frame (the sanitizer builds catch a conversion out
  // of range); then the data is used up.
  for (int frame = 0; frame < 40 && movie->IsPlaying(); ++frame)
  {
    clock.now += 0.1;
    BaseVideoTexture::UpdateAllVideoTextures();
  }
  EXPECT_FALSE(movie->IsPlaying());
  channel->stop();
  playback.SetAudioChannel(nullptr);
  DeleteObject(clip);
  DeleteObject(other);
}

TEST_F(MovieTextureTest, ADownloadIsParsedOnce16384BytesArrived)
{
  const std::vector<uint8_t> bytes = Movie(64, 60, 2);
  ASSERT_GT(bytes.size(), 16384u);
  FakeDownload download("http://host/clip.ogv");
  download.secondsLeft = 100.0;
  download.bytes.assign(bytes.begin(), bytes.begin() + 10000);
  MovieTexture* movie = MakeStreamingMovie(download);
  EXPECT_EQ(download.refs, 2);   // the texture keeps it
  EXPECT_NE(movie->GetMovieAudioClip(), nullptr);
  EXPECT_FALSE(movie->IsReadyToPlay());
  EXPECT_FALSE(movie->GetPlayback().IsLoaded());
  download.bytes.assign(bytes.begin(), bytes.begin() + 16384);
  download.progress = 0.5f;
  download.secondsLeft = 0.0;
  EXPECT_TRUE(movie->IsReadyToPlay());
  EXPECT_TRUE(movie->GetPlayback().IsLoaded());
  EXPECT_EQ(movie->GetPlayback().GetMovieWidth(), 64);
  EXPECT_EQ(movie->GetPlayback().GetAudioChannelCount(), 2);
  AudioClip* clip = movie->GetMovieAudioClip();
  made.clear();
  DeleteObject(movie);
  DeleteObject(clip);
  EXPECT_EQ(download.refs, 1);
}

TEST_F(MovieTextureTest, AShortMovieLoadsOnceItsDownloadIsComplete)
{
  const std::vector<uint8_t> bytes = Movie(32, 4, 0);
  ASSERT_LT(bytes.size(), 16384u);
  FakeDownload download("http://host/clip.ogv");
  download.secondsLeft = 100.0;
  download.bytes = bytes;
  download.progress = 0.9f;
  download.secondsLeft = 0.0;
  MovieTexture* movie = MakeStreamingMovie(download);
  EXPECT_FALSE(movie->IsReadyToPlay());
  download.progress = 1.0f;
  EXPECT_TRUE(movie->IsReadyToPlay());
  EXPECT_EQ(movie->GetPlayback().GetMovieWidth(), 32);
  AudioClip* clip = movie->GetMovieAudioClip();
  made.clear();
  DeleteObject(movie);
  DeleteObject(clip);
}

TEST_F(MovieTextureTest, DamagedHeadersAreRefusedWithTheirMessages)
{
  MoviePlayback playback;
  {
    LogCapture log;
    EXPECT_FALSE(playback.LoadMovieData(nullptr, 0));
    EXPECT_EQ(log.Count("LoadMoveData got NULL!"), 1u);
  }
  const std::vector<uint8_t> good = Movie(32, 4, 2);
  const auto find = [](std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> marker) {
    return std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  };
  // Cut inside the set-up headers, after the first page past the stream starts.
  {
    std::vector<uint8_t> cut = good;
    auto setup = find(cut, {0x05, 'v', 'o', 'r', 'b', 'i', 's'});
    ASSERT_NE(setup, cut.end());
    cut.erase(setup + 40, cut.end());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(playback.LoadMovieData(cut.data(), cut.size()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("End of file while searching for codec headers."), std::string::npos);
    EXPECT_FALSE(playback.IsLoaded());
  }
  // Not a movie at all.
  {
    std::vector<uint8_t> noise(20000, 0x5A);
    EXPECT_FALSE(playback.LoadMovieData(noise.data(), noise.size()));
  }
  // A damaged Theora comment header: the second packet of the picture stream.
  {
    std::vector<uint8_t> bad = good;
    auto at = find(bad, {0x81, 't', 'h', 'e', 'o', 'r', 'a'});
    ASSERT_NE(at, bad.end());
    at[1] = 'X';
    ResealPageAround(bad, std::size_t(at - bad.begin()));
    testing::internal::CaptureStdout();
    const bool loaded = playback.LoadMovieData(bad.data(), bad.size());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(loaded);
    EXPECT_NE(out.find("Error parsing Theora stream headers; corrupt stream?"), std::string::npos) << out;
  }
  {
    std::vector<uint8_t> bad = good;
    auto at = find(bad, {0x03, 'v', 'o', 'r', 'b', 'i', 's'});
    ASSERT_NE(at, bad.end());
    at[1] = 'X';
    ResealPageAround(bad, std::size_t(at - bad.begin()));
    testing::internal::CaptureStdout();
    const bool loaded = playback.LoadMovieData(bad.data(), bad.size());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(loaded);
    EXPECT_NE(out.find("Error parsing Vorbis stream headers; corrupt stream?"), std::string::npos) << out;
  }
  // The same playback still loads a good movie afterwards.
  EXPECT_TRUE(playback.LoadMovieData(good.data(), good.size()));
}

// A few kilobytes whose picture header said 16384 x 16384 had gigabytes of video memory made for
// them: the largest picture is the one the device's textures hold (padded to powers of two).
TEST_F(MovieTextureTest, PicturesLargerThanTheDevicesTexturesAreRefused)
{
  const int savedLimit = gGraphicsCaps.maxTextureSize;
  std::vector<uint8_t> huge = Movie(64, 2, 0);
  const uint8_t marker[] = {0x80, 't', 'h', 'e', 'o', 'r', 'a'};
  auto id = std::search(huge.begin(), huge.end(), std::begin(marker), std::end(marker));
  ASSERT_NE(id, huge.end());
  const uint8_t sides[] = {0x04, 0x00, 0x04, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00};   // 1024 x 1024 blocks, 16384 x 16384 at 0, 0
  std::copy(std::begin(sides), std::end(sides), id + 10);
  ResealPageAround(huge, std::size_t(id - huge.begin()));
  const std::vector<uint8_t> small = Movie(64, 2, 0);   // 64 x 48
  struct Case { const char* what; const std::vector<uint8_t>* bytes; int limit; bool loads; };
  const Case cases[] = {
    {"16384 x 16384 on an 8192 device", &huge, 8192, false},
    {"64 x 48 on a 32 device", &small, 32, false},
    {"64 x 48 on a 100 device (padded to 64 x 64)", &small, 100, true},
    {"64 x 48 on a 64 device", &small, 64, true},
  };
  for (const Case& c : cases)
  {
    gGraphicsCaps.maxTextureSize = c.limit;
    MoviePlayback playback;
    LogCapture log;
    EXPECT_EQ(playback.LoadMovieData(c.bytes->data(), c.bytes->size()), c.loads) << c.what;
    EXPECT_EQ(log.Count("The movie's picture size is not supported."), c.loads ? 0u : 1u) << c.what;
  }
  gGraphicsCaps.maxTextureSize = savedLimit;
}

TEST_F(MovieTextureTest, TheFrameStepAndTheLevelAndQuitHooksReachEveryVideoTexture)
{
  MovieTexture::InitializeClass();
  MovieTexture* movie = MakeMovie(Movie(32, 20, 0));
  movie->Play();
  clock.now += 0.1;
  RunPlayerLoopStep(kStepUpdateVideoTextures);
  EXPECT_GE(movie->GetPlayback().GetDecodedFrameCount(), 1);
  // A replaced level pauses; quitting stops (and rewinds).
  GetLevelLoadHooks().pauseAllVideoTextures();
  EXPECT_FALSE(movie->IsPlaying());
  movie->Play();
  GetApplicationHooks().stopAllVideoTextures();
  EXPECT_FALSE(movie->IsPlaying());
  EXPECT_EQ(movie->GetPlayback().GetDecodedFrameCount(), 0);
  MovieTexture::CleanupClass();
  EXPECT_EQ(GetPlayerLoopHooks().steps[kStepUpdateVideoTextures], nullptr);
  EXPECT_EQ(GetLevelLoadHooks().pauseAllVideoTextures, nullptr);
  EXPECT_EQ(GetApplicationHooks().stopAllVideoTextures, nullptr);
}

namespace
{
class MovieSoundSourceTest : public AudioComponentTest
{
protected:
  // The classes start before the device, so that no built-in textures are made for it.
  void SetUp() override
  {
    AudioComponentTest::SetUp();
    m_Device = std::make_unique<ScopedCurrentDevice<VideoRecordingDevice>>();
  }
  void TearDown() override
  {
    for (Object* object : made)
      DeleteObject(object);
    made.clear();
    m_Device.reset();
    AudioComponentTest::TearDown();
  }
  // A loaded movie with a sound track and the clip that plays it (deleted by the test).
  MovieTexture* SoundMovie()
  {
    m_Bytes = Movie(32, 20, 2);
    MovieTexture* movie = static_cast<MovieTexture*>(CreateObjectOfClass(MovieTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    movie->Reset();
    made.push_back(movie);
    movie->GetPlayback().SetClock(&clock);
    movie->SetMovieData(m_Bytes.data(), m_Bytes.size());
    movie->Awake(kAwakeDidLoad);
    MoviePlayback& playback = movie->GetPlayback();
    AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->InitStream(nullptr, &playback, false, 0);
    playback.SetMovieAudioClip(clip);
    return movie;
  }
  // A source on a new GameObject plays the movie's clip, then the movie plays.
  AudioSource& PlayWithItsSound(MovieTexture* movie)
  {
    AudioSource& source = SourceOf(Make("Speaker", Vector3f(0, 0, 0), "AudioSource", nullptr));
    source.SetAudioClip(movie->GetPlayback().GetMovieAudioClip());
    source.Play(0);
    movie->Play();
    return source;
  }
  ManualMovieClock clock;
  std::unique_ptr<ScopedCurrentDevice<VideoRecordingDevice>> m_Device;
  std::vector<Object*> made;
  std::vector<uint8_t> m_Bytes;
};
}

// A source that plays a movie's sound knows when the movie pauses it: it no longer
// reports itself playing.
TEST_F(MovieSoundSourceTest, PausingTheMoviePausesTheSourceThatPlaysItsSound)
{
  Manager();
  MovieTexture* movie = SoundMovie();
  MoviePlayback& playback = movie->GetPlayback();
  AudioClip* clip = playback.GetMovieAudioClip();
  AudioSource& source = PlayWithItsSound(movie);
  EXPECT_NE(playback.GetAudioChannel(), nullptr);
  EXPECT_TRUE(source.IsPlaying());
  movie->Pause();
  EXPECT_FALSE(source.IsPlaying());
  source.Stop();
  DeleteObject(clip);
}

// The kit hands a stopped channel out again. Once the movie's source has stopped, its
// channel may carry another source's one-shot or main sound: pausing the movie then
// touches neither.
TEST_F(MovieSoundSourceTest, AfterItsSourceStopsTheMoviePausesNoSoundThatReusesTheChannel)
{
  Manager();
  for (const bool oneShots : {true, false})
  {
    MovieTexture* movie = SoundMovie();
    MoviePlayback& playback = movie->GetPlayback();
    AudioClip* clip = playback.GetMovieAudioClip();
    AudioSource& source = PlayWithItsSound(movie);
    AudioKit::Channel* channel = playback.GetAudioChannel();
    ASSERT_NE(channel, nullptr);
    source.Stop();
    EXPECT_EQ(playback.GetAudioChannel(), nullptr) << oneShots;

    AudioSource& other = SourceOf(Make("Other", Vector3f(0, 0, 0), "AudioSource", nullptr));
    AudioClip* tone = Clip(std::vector<float>(48000, 0.5f));
    if (!oneShots)
      other.SetAudioClip(tone);
    bool reused = false;
    for (int i = 0; i < 4096 && !reused; ++i)
    {
      if (oneShots)
        other.PlayOneShot(tone, 1.0f);
      else
        other.Play(0);
      reused = AudioSource::GetSourceFromChannel(channel) == &other;
      if (!reused)
        other.Stop();
    }
    ASSERT_TRUE(reused) << oneShots;
    movie->Pause();
    if (oneShots)
    {
      bool paused = true;
      EXPECT_EQ(channel->getPaused(&paused), AudioKit::kOK);
      EXPECT_FALSE(paused);
    }
    else
      EXPECT_TRUE(other.IsPlaying());
    other.Stop();
    DeleteObject(clip);
  }
}

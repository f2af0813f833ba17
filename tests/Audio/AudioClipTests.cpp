// Audio clips: the sound modes, old stored forms converted (raw PCM wrapped as
// WAV), types from a download's URL, the movie PCM queue, data read and
// written through the clip's format, stream instances per concurrent play.
#include "WebStream/FakeDownload.h"
#include <cstring>
#include "AudioTestSupport.h"
#include "Runtime/Audio/Utilities/Conversion.h"
#include "Runtime/WebStream/WWW.h"

using namespace AudioKit;

namespace
{
// Owns the clips its tests create. They are deleted before the base fixture's teardown, which
// follows in TearDown.
class AudioClipTest : public AudioManagerTest
{
protected:
  AudioClip* NewClip()
  {
    AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    clips.push_back(clip);
    return clip;
  }
  // Before a download or movie it holds goes.
  void DeleteClip(AudioClip* clip)
  {
    // Taken off the list first, or TearDown would delete the clip again. TearDown runs after the
    // test body's locals are destroyed, which is too late for a clip that points at one of them.
    clips.erase(std::remove(clips.begin(), clips.end(), clip), clips.end());
    DeleteObject(clip);
  }
  void TearDown() override
  {
    for (AudioClip* clip : clips)
      DeleteObject(clip);
    AudioManagerTest::TearDown();
  }
  AudioClip* ClipOf(const std::vector<std::uint8_t>& file, int loadType, int type, bool is3D = false)
  {
    Manager();
    AudioClip* clip = NewClip();
    // The fields go in before Awake, which opens the sound from them; setting them afterwards
    // would not change a sound already opened.
    clip->m_Type = type;
    clip->m_AudioData.assign(file.data(), file.data() + file.size());
    clip->m_Stream = loadType;
    clip->m_3D = is3D;
    clip->Awake(kAwakeInstantiateOrCreate);
    return clip;
  }
  std::vector<AudioClip*> clips;
};

// The old stored form (versions 1 and 2).
struct StoredOldClip
{
  EngineString name;
  int version = 1;
  SInt32 format = 2;
  int frequency = 22050;
  UInt32 size = 0;
  std::vector<UInt8> data;
  bool decompressOnLoad = true;
  static const char* GetTypeString() { return "AudioClip"; }
  // The order of these calls is the stored layout. The version also picks the name of the
  // frequency field, m_Freq in version 1 and m_Frequency in version 2, and the reader must accept
  // either.
  template<class T> void Transfer(T& t)
  {
    t.DeclareVersion(version);
    t.Transfer(name, "m_Name");
    t.AlignTo4();
    t.Transfer(format, "m_Format");
    t.Transfer(frequency, version == 2 ? "m_Frequency" : "m_Freq");
    t.Transfer(size, "m_Size");
    // The blob has its own length in its header, besides the separate m_Size field, so a test has
    // to set size to match data.
    t.TransferBlobHeader(SInt32(data.size()), "audio data");
    t.TransferBlobBytes(SInt32(data.size()), data.data());
    t.Transfer(decompressOnLoad, "m_DecompressOnLoad");
    t.AlignTo4();
  }
};

TEST_F(AudioClipTest, SoundModesOfEveryKindOfClip)
{
  struct Case { const char* what; bool is3D; int stream; int type; bool resource; Mode expected; };
  // The rows differ by a few bits. 3D replaces 0x8 with 0x10, so 0x4A becomes 0x52. A stream value
  // of 1 adds 0x200 for types 13 and 20 but 0x80 for Ogg, and a value of 2 gives Ogg the same mode
  // as a plain sample.
  const Case cases[] = {
    {"memory sample 2D", false, 0, 20, false, 0x400884A},
    {"memory sample 3D", true, 0, 20, false, 0x4008852},
    {"compressed 2D", false, 1, 13, false, 0x4008A4A},
    {"compressed 3D", true, 1, 20, false, 0x4008A52},
    {"memory stream (Ogg)", false, 1, 14, false, 0x400884A | 0x80},
    {"decoded on load from stream type", false, 2, 14, false, 0x400884A},
  };
  Manager();
  for (const Case& c : cases)
  {
    AudioClip* clip = NewClip();
    clip->m_3D = c.is3D;
    clip->m_Stream = c.stream;
    clip->m_Type = c.type;
    // The mode follows from the fields alone, so neither audio data nor Awake is needed here.
    EXPECT_EQ(clip->GetSoundMode(), c.expected) << c.what;
  }
  EXPECT_EQ(GetDownloadSoundMode(true, kSoundTypeOggVorbis, true), Mode(0x60000D2));
  EXPECT_EQ(GetMovieSoundMode(true), Mode(0x60004D2));
  EXPECT_EQ(GetMovieSoundMode(false), Mode(0x60004CA));
  AudioClip* script = NewClip();
  script->InitScriptClip("Generated", 4410, 1, 44100, false, false);
  EXPECT_EQ(script->GetSoundMode(), Mode(0x400844A));
  // Initialising the same clip again replaces its earlier settings: the mode swaps 0x8 for 0x10
  // and gains 0x80.
  script->InitScriptClip("Generated", 4410, 1, 44100, true, true);
  EXPECT_EQ(script->GetSoundMode(), Mode(0x4008452 | 0x80));
}

TEST_F(AudioClipTest, AVersionOneClipWithFormatTwoBecomesAMono3DWavByteForByte)
{
  StoredOldClip stored;
  stored.name = "old";
  stored.format = 2;
  stored.frequency = 22050;
  for (int i = 0; i < 40; ++i)
    stored.data.push_back(UInt8(i * 7));
  stored.size = UInt32(stored.data.size());
  TypeTree tree = GenerateTree(stored);
  Manager();
  AudioClip* clip = NewClip();
  // The tree describes the old layout, so the clip is read by field name and converted on the way
  // in.
  ReadObjectSafely(*clip, tree, WriteDirect(stored));
  EXPECT_EQ(clip->m_Type, kSoundTypeWAV);
  EXPECT_EQ(clip->m_Format, kFormatPCM16);
  EXPECT_TRUE(clip->m_3D);
  // A stored m_DecompressOnLoad of true becomes load type 0; the Ogg test below stores false and
  // gets 1.
  EXPECT_EQ(clip->m_Stream, 0);
  // The numbers are little-endian. 76 is 36 header bytes plus 40 of data, 0x5622 is 22050 Hz, and
  // 0xAC44 is 44100 bytes per second, from 22050 frames of one 2-byte sample. The last field is
  // the data size, 40.
  const UInt8 header[44] = {
    'R', 'I', 'F', 'F', 76, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
    0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 40, 0, 0, 0};
  ASSERT_EQ(clip->m_AudioData.size(), 84u);
  EXPECT_EQ(std::memcmp(clip->m_AudioData.data(), header, 44), 0);
  EXPECT_EQ(std::memcmp(clip->m_AudioData.data() + 44, stored.data.data(), 40), 0);
  // And the kit opens it.
  clip->Awake(kAwakeInstantiateOrCreate);
  EXPECT_EQ(clip->GetChannels(), 1);
  EXPECT_EQ(clip->GetFrequency(), 22050);
  // 40 bytes of 16-bit mono make 20 samples.
  EXPECT_EQ(clip->GetSampleCount(), 20);
}

TEST_F(AudioClipTest, AnOldOggClipTakesItsChannelsFromTheVorbisHeader)
{
  std::vector<std::uint8_t> ogg = EncodeOggVorbis(Sine(4410, 2, 440, 44100), 2, 44100);
  StoredOldClip stored;
  stored.version = 2;
  stored.format = 5;
  stored.frequency = 44100;
  stored.data.assign(ogg.begin(), ogg.end());
  stored.size = UInt32(ogg.size());
  stored.decompressOnLoad = false;
  Manager();
  AudioClip* clip = NewClip();
  ReadObjectSafely(*clip, GenerateTree(stored), WriteDirect(stored));
  EXPECT_EQ(clip->m_Type, kSoundTypeOggVorbis);
  // The old form stores no channel count, so it has to be read from the Ogg data itself. Two
  // channels make the clip 2D, where the mono clip above became 3D.
  EXPECT_FALSE(clip->m_3D);   // two channels
  EXPECT_EQ(clip->m_Stream, 1);
  EXPECT_EQ(clip->m_AudioData.size(), ogg.size());
}

TEST_F(AudioClipTest, TheCurrentStoredFormRoundTrips)
{
  Manager();
  AudioClip* clip = NewClip();
  clip->SetName("chime");
  clip->m_Format = 2;
  clip->m_Type = 20;
  clip->m_3D = false;
  clip->m_Stream = 1;
  // These bytes are no playable sound. That does no harm because Awake is not called on either
  // clip, so nothing tries to open them.
  const UInt8 bytes[] = {1, 2, 3, 4, 5};
  clip->m_AudioData.assign(bytes, bytes + 5);
  MemoryStreamBuffer written = WriteObjectDirect(*clip);
  AudioClip* read = NewClip();
  ReadObjectDirect(*read, written);
  EXPECT_STREQ(read->GetName(), "chime");
  EXPECT_EQ(read->m_Type, 20);
  EXPECT_FALSE(read->m_3D);
  EXPECT_EQ(read->m_Stream, 1);
  ASSERT_EQ(read->m_AudioData.size(), 5u);
  EXPECT_EQ(read->m_AudioData[4], 5);
  TypeTree tree = ObjectTypeTree(*clip);
  EXPECT_EQ(tree.m_Version, 4);
}

TEST_F(AudioClipTest, TheTypeOfADownloadComesFromItsURLsExtension)
{
  struct Case { const char* url; int type; };
  // The extension is what follows the last dot of the last path part, with a query left in:
  // "ogg?q" is unknown and gives 0. Near misses such as ogx and wave give 0 too, and the dot in
  // the host name does not count when the file has no extension.
  const Case cases[] = {
    {"http://host/a/music.OGG", 14}, {"http://host/x.wav", 20}, {"file:///m.it", 10}, {"http://h/t.xm", 21},
    {"http://h/t.s3m", 17}, {"http://h/t.mod", 12}, {"http://h/x.ogg?q", 0}, {"http://h/x.ogx", 0},
    {"http://h/x.wave", 0}, {"http://h.ogg/folder/noext", 0},
  };
  for (const Case& c : cases)
  {
    EngineString ext = PathExtensionOf(c.url);
    // The lookup gets lower-case text, so OGG must be lowered first. The cast matters because
    // tolower is undefined for negative char values.
    for (char& ch : ext)
      ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(GetAudioTypeFromExtension(ext), c.type) << c.url;
  }
}

TEST_F(AudioClipTest, ADownloadWithoutAKnownTypeIsRefusedWithTheMessage)
{
  Manager();
  AudioClip* clip = NewClip();
  FakeDownload download("http://host/x.ogg?q");
  LogCapture log;
  EXPECT_FALSE(clip->InitStream(&download, nullptr, false, 0));
  EXPECT_EQ(log.Count("Unable to determine the audio type from the URL (http://host/x.ogg?q) . Please specify the type."), 1u);
  // The refused clip took no reference; the 1 is the download's own count.
  EXPECT_EQ(download.refs, 1);
  DeleteClip(clip);
}

TEST_F(AudioClipTest, ADownloadedWavPlaysOnceCompleteAndAZeroProgressLeavesTheSizeUnknown)
{
  Manager();
  std::vector<float> source = Sine(4800, 1, 440, 48000);
  FakeDownload download("http://host/chime.wav");
  std::vector<std::uint8_t> wav = MakeWav(source, 1, 48000, 2);
  // Just the first 100 bytes have arrived, and the progress is left at its starting value until
  // later in the test.
  download.bytes.assign(wav.begin(), wav.begin() + 100);
  AudioClip* clip = NewClip();
  ASSERT_TRUE(clip->InitStream(&download, nullptr, false, 0));
  EXPECT_EQ(clip->GetType(), kSoundTypeWAV);
  EXPECT_FALSE(clip->IsReadyToPlay());   // not complete
  // The file callbacks: no progress yet gives an unknown size, not a division by zero.
  unsigned size = 123;
  void* handle = nullptr;
  void* user = nullptr;
  // The name argument carries the address of the download, not a path.
  ASSERT_EQ(AudioClip::FileOpen(reinterpret_cast<const char*>(&download), 0, &size, &handle, &user), kOK);
  EXPECT_EQ(size, 0u);
  char buffer[200];
  unsigned got = 0;
  // 200 bytes are asked for and 100 are there: the callback hands over those 100, reports the
  // count and answers with end of file.
  EXPECT_EQ(AudioClip::FileRead(handle, buffer, 200, &got, user), kErrFileEOF);
  EXPECT_EQ(got, 100u);
  EXPECT_EQ(AudioClip::FileRead(nullptr, buffer, 1, &got, user), kErrInvalidParam);
  AudioClip::FileClose(handle, user);
  download.bytes = wav;
  download.progress = 1.0f;
  EXPECT_TRUE(clip->IsReadyToPlay());
  EXPECT_EQ(clip->GetSampleCount(), 4800);
  EXPECT_NE(clip->CreateChannel(), nullptr);
  // One reference is the download's own and one belongs to the clip, which gives it back when it
  // is deleted.
  EXPECT_EQ(download.refs, 2);
  DeleteClip(clip);
  EXPECT_EQ(download.refs, 1);
}

class FakeMovie : public MovieAudioSource
{
public:
  int GetAudioFrequency() override { return 22050; }
  int GetAudioChannelCount() override { return 2; }
  double GetMovieDuration() override { return 2.0; }
};

TEST_F(AudioClipTest, TheMovieQueueHoldsAtMost65535BytesAndReadsOnlyWholeRequests)
{
  Manager();
  AudioClip* clip = NewClip();
  FakeMovie movie;
  clip->SetMoviePlayback(&movie);
  EXPECT_EQ(clip->GetType(), kSoundTypeRaw);
  // One byte less than the read below asks for. That read must fail whole, leaving both the output
  // and the queue untouched.
  std::vector<UInt8> bytes(4095, 7);
  ASSERT_TRUE(clip->QueueMovieAudio(bytes.data(), bytes.size()));
  std::vector<UInt8> out(4096, 0);
  EXPECT_FALSE(clip->ReadQueuedAudio(out.data(), 4096));
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(clip->GetQueuedAudioSize(), 4095u);
  // 4095 + 61440 = 65535 fills the queue exactly, so one more byte is refused.
  std::vector<UInt8> more(65535 - 4095, 1);
  EXPECT_TRUE(clip->QueueMovieAudio(more.data(), more.size()));
  UInt8 one = 0;
  EXPECT_FALSE(clip->QueueMovieAudio(&one, 1));   // would make 65536
  EXPECT_TRUE(clip->ReadQueuedAudio(out.data(), 4096));
  // The read crosses the two queued blocks in order: 4095 bytes of 7, then a single 1 in the last
  // place. 65535 - 4096 = 61439 bytes remain.
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[4095], 1);
  EXPECT_EQ(clip->GetQueuedAudioSize(), 65535u - 4096u);
  // The kit's read callback answers "not ready" while too little is queued.
  clip->ClearQueuedAudio();
  clip->InitStream(nullptr, &movie);
  ASSERT_NE(clip->GetSound(), nullptr);
  EXPECT_EQ(AudioClip::MovieReadCallback(clip->GetSound(), out.data(), 4096), kErrNotReady);
  // 22050 Hz * 2 channels * 2 seconds = 88200, so this count includes the samples of both
  // channels.
  EXPECT_EQ(clip->GetSampleCount(), 22050 * 2 * 2);
  DeleteClip(clip);
}

TEST_F(AudioClipTest, SetAndGetDataConvertThroughTheClipsFormat)
{
  // 200 values in two channels are 100 frames, or 400 bytes at 16 bits.
  std::vector<float> silence(200, 0.0f);
  AudioClip* clip = ClipOf(MakeWav(silence, 2, 8000, 2), 0, 20);
  ASSERT_NE(clip->GetSound(), nullptr);
  EXPECT_EQ(clip->GetChannels(), 2);
  EXPECT_EQ(clip->GetBitsPerSample(), 16);
  const float in[] = {0.5f, -0.25f, 1.0f, std::nanf(""), -1.0f, 0.0f};
  // Length and offset are counted in frames: 3 frames are the six values of the array, written
  // from frame 10.
  clip->SetData(in, 3, 10);
  float out[6] = {};
  clip->GetData(out, 3, 10);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], -0.25f);
  // 1.0 scales to 32768, one more than a 16-bit sample holds, and is kept at 32767.
  EXPECT_FLOAT_EQ(out[2], 32767.0f / 32768.0f);   // 1.0 no longer wraps
  EXPECT_FLOAT_EQ(out[3], 0.0f);                  // NaN is silence
  EXPECT_FLOAT_EQ(out[4], -1.0f);
  // Past the end: what fits is written from the start, the rest is reported.
  LogCapture log;
  std::vector<float> many(2 * 120, 0.25f);
  // 120 frames of 4 bytes are 480 against the clip's 400, so 80 are dropped. The other 400 start
  // at frame 50 and wrap round at the end, which is why frame 0 reads 0.25.
  clip->SetData(many.data(), 120, 50);
  EXPECT_EQ(log.Count("Data too long to fit the audioclip. 80 bytes discarded"), 1u);
  float wrapped[2] = {};
  clip->GetData(wrapped, 1, 0);
  EXPECT_FLOAT_EQ(wrapped[0], 0.25f);
}

// Stored data whose "m_Format" is wider than the audio it holds once let scripts write floats past
// the sample block and read heap bytes back; such a clip is refused as it loads.
TEST_F(AudioClipTest, AStoredFormatThatDisagreesWithTheAudioIsRefusedAtLoad)
{
  std::vector<float> ramp(2 * 64);
  for (std::size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = float(i % 50) / 64.0f;
  const std::vector<std::uint8_t> wav16 = MakeWav(ramp, 2, 8000, kFormatPCM16);
  const std::vector<std::uint8_t> ogg = EncodeOggVorbis(ramp, 2, 8000);
  struct Case { const char* what; const std::vector<std::uint8_t>* file; int type; int storedFormat; bool loads; };
  // A stored format must equal the format of the opened sound, even when it is the narrower of the
  // two. kFormatNone makes no claim and is accepted.
  const Case cases[] = {
    {"float over a 16-bit WAV", &wav16, kSoundTypeWAV, kFormatPCMFloat, false},
    {"float over decoded Ogg", &ogg, kSoundTypeOggVorbis, kFormatPCMFloat, false},
    {"8-bit over a 16-bit WAV", &wav16, kSoundTypeWAV, kFormatPCM8, false},
    {"16-bit over a 16-bit WAV", &wav16, kSoundTypeWAV, kFormatPCM16, true},
    {"16-bit over decoded Ogg", &ogg, kSoundTypeOggVorbis, kFormatPCM16, true},
    {"no stored format", &wav16, kSoundTypeWAV, kFormatNone, true},
  };
  Manager();
  for (const Case& c : cases)
  {
    AudioClip* stored = NewClip();
    stored->SetName("stored");
    stored->m_Type = c.type;
    stored->m_Format = c.storedFormat;
    stored->m_Stream = 0;
    stored->m_AudioData.assign(c.file->data(), c.file->data() + c.file->size());
    // Written out and read into a second clip, so the format under test arrives as stored data and
    // Awake runs as it does after a load.
    MemoryStreamBuffer written = WriteObjectDirect(*stored);
    AudioClip* clip = NewClip();
    ReadObjectDirect(*clip, written);
    // A new capture for each row keeps the message count at 0 or 1.
    LogCapture log;
    clip->Awake(kAwakeDidLoad);
    EXPECT_EQ(clip->GetSound() != nullptr, c.loads) << c.what;
    EXPECT_EQ(log.Count("The audio clip 'stored' is stored with sample format"), c.loads ? 0u : 1u) << c.what;
    // A script's array of the clip's size is never overrun, whatever the clip says.
    std::vector<float> in(std::size_t(2 * 64), 0.75f), out(std::size_t(2 * 64), 9.0f);
    clip->SetData(in.data(), 64, 0);
    clip->GetData(out.data(), 64, 0);
    // 9.0 was in the output beforehand. A refused clip has no sound to read from and must leave it
    // there, while a loaded one returns the 0.75 just written, within 16-bit rounding.
    if (c.loads)
      EXPECT_NEAR(out[5], 0.75f, 1e-4f) << c.what;
    else
      EXPECT_EQ(out[5], 9.0f) << c.what;
  }
  // Fields changed after a load do not change the layout scripts write in.
  AudioClip* clip = ClipOf(wav16, 0, kSoundTypeWAV);
  ASSERT_NE(clip->GetSound(), nullptr);
  // The sound is already open as 16-bit. If this field were used for the layout, 64 stereo frames
  // would take 512 bytes where the sample has 256.
  clip->m_Format = kFormatPCMFloat;
  std::vector<float> in(std::size_t(2 * 64), -0.5f), out(std::size_t(2 * 64), 0.0f);
  clip->SetData(in.data(), 64, 0);
  clip->GetData(out.data(), 64, 0);
  // Index 127 is the last of 64 * 2 values, so the whole range was converted.
  EXPECT_FLOAT_EQ(out[127], -0.5f);
}

TEST_F(AudioClipTest, StreamedClipsRefuseDataAndPlayOneInstanceEach)
{
  std::vector<std::uint8_t> ogg = EncodeOggVorbis(Sine(48000, 1, 440, 48000), 1, 48000);
  AudioClip* clip = ClipOf(ogg, 1, 14);
  ASSERT_TRUE(clip->IsStreaming());
  LogCapture log;
  float data[4];
  clip->SetData(data, 1, 0);
  clip->GetData(data, 1, 0);
  EXPECT_EQ(log.Count("Cannot set data on streamed sample"), 1u);
  EXPECT_EQ(log.Count("Cannot get data from streamed sample"), 1u);
  // Opening the clip made one instance. The first channel takes it and the second needs another,
  // hence 2 below.
  EXPECT_EQ(clip->GetStreamInstanceCount(), 1);
  Channel* first = clip->CreateChannel();
  Channel* second = clip->CreateChannel();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(clip->GetStreamInstanceCount(), 2);
  // Stopping frees the instance for the next channel; without reuse, repeated plays would keep
  // adding instances.
  first->stop();
  Channel* third = clip->CreateChannel();
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(clip->GetStreamInstanceCount(), 2);   // the stopped instance is reused
}

TEST_F(AudioClipTest, ClipsOfEveryTypePlayTheirDecodedSignal)
{
  std::vector<float> source = Sine(4800, 1, 440, 48000);
  struct Case { const char* what; std::vector<std::uint8_t> file; int loadType; int type; };
  const Case cases[] = {
    {"wav sample", MakeWav(source, 1, 48000, 2), 0, 20},
    {"wav compressed", MakeWav(source, 1, 48000, 2), 1, 20},
    {"ogg sample", EncodeOggVorbis(source, 1, 48000), 0, 14},
    {"ogg stream", EncodeOggVorbis(source, 1, 48000), 1, 14},
    {"mp3 compressed", EncodeMp3(source, 1, 48000), 1, 13},
    {"mod compressed", ComposeMod(8), 1, 12},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    AudioClip* clip = ClipOf(c.file, c.loadType, c.type);
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_EQ(clip->GetType(), c.type);
    EXPECT_GT(clip->GetLength(), 0.0f);
    Channel* channel = clip->CreateChannel();
    ASSERT_NE(channel, nullptr);
    channel->setPaused(false);
    // The MP3 encoder's delay keeps its first 2000-odd frames silent.
    std::vector<float> out = Pull(4096);
    float peak = 0;
    for (float v : out)
      peak = std::max(peak, std::fabs(v));
    // This shows that the clip is heard, not that its waveform is exact. The low limit leaves room
    // for lossy formats and for the short module.
    EXPECT_GT(peak, 0.05f);
    // Ends this clip's sound before the next row; otherwise it could still be in the mix and hide
    // a silent clip.
    clip->ReleaseSounds();
  }
}

TEST(AudioConversion, TheFormatsTableReadsAndWrites)
{
  const float in[] = {0.5f, -0.5f, 1.0f, -1.0f};
  std::int8_t pcm8[4];
  // The third argument is the format, which for 1 to 4 is also the bytes per sample. In 8 bits 0.5
  // becomes 64, and 1.0 would be 128 but is held at 127, while -1.0 fits as -128.
  ConvertFloatsToPCM(in, 4, 1, pcm8);
  EXPECT_EQ(pcm8[0], 64);
  EXPECT_EQ(pcm8[2], 127);
  EXPECT_EQ(pcm8[3], -128);
  std::int32_t pcm32[4];
  ConvertFloatsToPCM(in, 4, 4, pcm32);
  EXPECT_EQ(pcm32[2], 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so its negative is no int
  // literal.
  EXPECT_EQ(pcm32[3], -2147483647 - 1);
  // Filled with 9 to show that the refused conversion leaves the output alone.
  UInt8 pcm24[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(ConvertFloatsToPCM(in, 2, 3, pcm24));   // never written
  EXPECT_EQ(pcm24[0], 9);
  // Little-endian 24-bit samples: 0x400000 is 4194304, and divided by 8388608 gives 0.5. 0xC00000
  // has its sign bit set and stands for -4194304, so it must be sign-extended to give -0.5.
  const UInt8 stored24[] = {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0};
  float read[2];
  ConvertPCMToFloats(stored24, 2, 3, read);
  EXPECT_FLOAT_EQ(read[0], 0.5f);
  EXPECT_FLOAT_EQ(read[1], -0.5f);
  LogCapture log;
  EXPECT_FALSE(ConvertPCMToFloats(stored24, 2, 9, read));
  EXPECT_EQ(log.Count("Conversion from this format NOT supported"), 1u);
}
}

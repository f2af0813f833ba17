// The decoders over fixtures made from known signals: WAV in every PCM format
// read exactly, Ogg Vorbis, MP3 and a MOD tune against their source, damaged
// and refused files, and the three kinds of sound made from one file.
#include "AudioKitTestSupport.h"
#include "Platform/AudioKit/AudioDecoder.h"

using namespace AudioKit;

namespace
{
std::unique_ptr<Decoder> Open(const std::vector<std::uint8_t>& bytes, int type = 0, Result* result = nullptr)
{
  std::unique_ptr<Decoder> decoder;
  Result r = OpenDecoder(std::make_unique<MemoryFile>(bytes.data(), bytes.size(), false), type, RawLayout(), decoder);
  if (result != nullptr)
    *result = r;
  return decoder;
}

std::vector<float> DecodeAll(Decoder& decoder)
{
  std::vector<float> out;
  std::vector<float> block(std::size_t(4096) * decoder.GetInfo().channels);
  for (;;)
  {
    std::uint32_t got = 0;
    decoder.Read(block.data(), 4096, &got);
    if (got == 0)
      break;
    out.insert(out.end(), block.begin(), block.begin() + std::ptrdiff_t(got) * decoder.GetInfo().channels);
  }
  return out;
}

// The lag in [0, maxLag) at which decoded best matches source, and the RMS error there.
double BestAlignedError(const std::vector<float>& source, const std::vector<float>& decoded, int maxLag, int* lagOut)
{
  double best = 1e9;
  for (int lag = 0; lag < maxLag; ++lag)
  {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 4096; i + lag < decoded.size() && i < source.size() - 4096; ++i, ++n)
    {
      double d = decoded[i + std::size_t(lag)] - source[i];
      sum += d * d;
    }
    double rms = n != 0 ? std::sqrt(sum / double(n)) : 1e9;
    if (rms < best)
    {
      best = rms;
      *lagOut = lag;
    }
  }
  return best;
}

TEST(AudioDecoder, WavInEveryPCMFormatDecodesToItsQuantizedValues)
{
  struct Case { int format; double step; };
  const Case cases[] = {{1, 1.0 / 128}, {2, 1.0 / 32768}, {3, 1.0 / 8388608}, {4, 1.0 / 2147483648.0}, {5, 0}};
  std::vector<float> source = Sine(1000, 2, 441.0, 44100.0, 0.9f);
  source[0] = 1.0f;   // clipped to the largest value
  source[1] = -1.0f;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.format);
    std::unique_ptr<Decoder> decoder = Open(MakeWav(source, 2, 44100, c.format));
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->GetInfo().type, kSoundTypeWAV);
    EXPECT_EQ(decoder->GetInfo().format, c.format);
    EXPECT_EQ(decoder->GetInfo().channels, 2);
    EXPECT_EQ(decoder->GetInfo().frequency, 44100);
    EXPECT_EQ(decoder->GetInfo().lengthFrames, 1000u);
    std::vector<float> decoded = DecodeAll(*decoder);
    ASSERT_EQ(decoded.size(), source.size());
    for (std::size_t i = 0; i < source.size(); ++i)
    {
      double expected = c.step == 0 ? source[i] : std::trunc(std::fmin(source[i] / c.step, 1.0 / c.step - 1)) * c.step;
      ASSERT_NEAR(decoded[i], expected, 1e-7) << i;
    }
  }
}

TEST(AudioDecoder, DamagedWavFilesAreRefusedWithAFormatError)
{
  std::vector<std::uint8_t> good = MakeWav(Sine(100, 1, 440, 8000), 1, 8000, 2);
  struct Case { const char* what; std::vector<std::uint8_t> bytes; };
  std::vector<Case> cases;
  cases.push_back({"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)});
  auto zeroChannels = good; zeroChannels[22] = 0; zeroChannels[23] = 0;
  cases.push_back({"no channels", zeroChannels});
  auto oddBits = good; oddBits[34] = 12;
  cases.push_back({"12-bit", oddBits});
  auto hugeFmt = good; hugeFmt[16] = 0xFF; hugeFmt[17] = 0xFF; hugeFmt[18] = 0xFF; hugeFmt[19] = 0x7F;
  cases.push_back({"fmt size past the end", hugeFmt});
  auto compressed = good; compressed[20] = 2;
  cases.push_back({"ADPCM tag", compressed});
  for (const Case& c : cases)
  {
    Result result = kOK;
    EXPECT_EQ(Open(c.bytes, kSoundTypeWAV, &result), nullptr) << c.what;
    EXPECT_EQ(result, kErrFormat) << c.what;
  }
  // A data size past the end is cut to what is there.
  auto longData = good;
  longData[40] = 0xFF; longData[41] = 0xFF; longData[42] = 0; longData[43] = 0;
  std::unique_ptr<Decoder> decoder = Open(longData);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->GetInfo().lengthFrames, 100u);
}

TEST(AudioDecoder, OggVorbisDecodesCloseToItsSourceSignal)
{
  std::vector<float> source = Sine(44100, 2, 440.0, 44100.0, 0.5f);
  std::vector<std::uint8_t> ogg = EncodeOggVorbis(source, 2, 44100);
  std::unique_ptr<Decoder> decoder = Open(ogg);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->GetInfo().type, kSoundTypeOggVorbis);
  EXPECT_EQ(decoder->GetInfo().channels, 2);
  EXPECT_EQ(decoder->GetInfo().frequency, 44100);
  EXPECT_EQ(decoder->GetInfo().lengthFrames, 44100u);
  std::vector<float> decoded = DecodeAll(*decoder);
  ASSERT_EQ(decoded.size(), source.size());
  int lag = -1;
  EXPECT_LT(BestAlignedError(source, decoded, 4, &lag), 0.02);
  EXPECT_EQ(lag, 0);
  // A seek lands on the frame asked for.
  ASSERT_EQ(decoder->Seek(22050), kOK);
  float frame[2];
  std::uint32_t got = 0;
  decoder->Read(frame, 1, &got);
  EXPECT_NEAR(frame[0], decoded[22050 * 2], 1e-4);
}

TEST(AudioDecoder, MpegAudioDecodesCloseToItsSourceSignal)
{
  std::vector<float> mono = Sine(44100, 1, 440.0, 44100.0, 0.5f);
  std::vector<std::uint8_t> mp3 = EncodeMp3(mono, 1, 44100);
  std::unique_ptr<Decoder> decoder = Open(mp3);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->GetInfo().type, kSoundTypeMPEG);
  EXPECT_EQ(decoder->GetInfo().channels, 1);
  EXPECT_EQ(decoder->GetInfo().frequency, 44100);
  std::vector<float> decoded = DecodeAll(*decoder);
  ASSERT_GT(decoded.size(), 40000u);
  int lag = -1;
  // The encoder's delay is found by alignment; the signal then matches.
  EXPECT_LT(BestAlignedError(mono, decoded, 3000, &lag), 0.05);
}

TEST(AudioDecoder, AModTunePlaysItsSampleAtTheNotesPitch)
{
  std::unique_ptr<Decoder> decoder = Open(ComposeMod(16));
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->GetInfo().type, kSoundTypeMOD);
  EXPECT_EQ(decoder->GetInfo().channels, 2);
  EXPECT_GT(decoder->GetInfo().lengthFrames, 0u);
  std::vector<float> decoded = DecodeAll(*decoder);
  ASSERT_GT(decoded.size(), 20000u);
  // C-2 (period 428) plays the sample at 3546895 / 428 Hz; 32 bytes a cycle.
  const double expected = 3546895.0 / 428.0 / 32.0;
  int crossings = 0;
  const std::size_t frames = 20000;
  for (std::size_t i = 1; i < frames; ++i)
  {
    float a = decoded[(i - 1) * 2] + decoded[(i - 1) * 2 + 1];
    float b = decoded[i * 2] + decoded[i * 2 + 1];
    crossings += (a < 0 && b >= 0) ? 1 : 0;
  }
  double measured = crossings * 44100.0 / double(frames);
  EXPECT_NEAR(measured, expected, expected * 0.05);
}

TEST(AudioDecoder, UnknownAndXMATypesAreRefused)
{
  std::vector<std::uint8_t> wav = MakeWav(Sine(100, 1, 440, 8000), 1, 8000, 2);
  OfflineSystem kit;
  for (int type : {int(kSoundTypeXMA), 3, 99})
  {
    CreateSoundExInfo exinfo;
    exinfo.length = unsigned(wav.size());
    exinfo.suggestedsoundtype = type;
    Sound* sound = nullptr;
    EXPECT_EQ(kit.system->createSound(reinterpret_cast<const char*>(wav.data()), kModeOpenMemory, &exinfo, &sound), kErrFormat) << type;
    EXPECT_EQ(sound, nullptr);
  }
  std::vector<std::uint8_t> noise(500, 0x5A);
  EXPECT_EQ(kit.FromBytes(noise, 0), nullptr);
}

TEST(AudioDecoder, SampleCompressedSampleAndStreamOfOneFilePlayTheSame)
{
  std::vector<float> source = Sine(8000, 1, 300.0, 48000.0, 0.5f);
  std::vector<std::uint8_t> ogg = EncodeOggVorbis(source, 1, 48000);
  std::vector<std::vector<float> > outputs;
  for (Mode mode : {Mode(0), Mode(kModeCreateCompressedSample), Mode(kModeCreateStream)})
  {
    OfflineSystem kit;
    Sound* sound = kit.FromBytes(ogg, mode);
    ASSERT_NE(sound, nullptr) << mode;
    EXPECT_EQ(sound->GetKind(), mode == 0 ? Sound::kSample : mode == kModeCreateStream ? Sound::kStream : Sound::kCompressed);
    Channel* channel = nullptr;
    kit.system->playSound(kChannelFree, sound, false, &channel);
    outputs.push_back(kit.Pull(4096));
  }
  // The sample is 16-bit; the others are decoded floats.
  for (std::size_t i = 0; i < outputs[0].size(); ++i)
  {
    ASSERT_NEAR(outputs[0][i], outputs[1][i], 1e-4) << i;
    ASSERT_NEAR(outputs[1][i], outputs[2][i], 1e-6) << i;
  }
}

TEST(AudioDecoder, ASampleLockGivesItsBytesAndWrapsPastTheEnd)
{
  OfflineSystem kit;
  std::vector<float> source = Sine(100, 1, 440, 8000);
  Sound* sound = kit.FromBytes(MakeWav(source, 1, 8000, 2), 0);
  ASSERT_NE(sound, nullptr);
  void *p1 = nullptr, *p2 = nullptr;
  unsigned l1 = 0, l2 = 0;
  ASSERT_EQ(sound->lock(150, 100, &p1, &p2, &l1, &l2), kOK);
  EXPECT_EQ(l1, 50u);
  EXPECT_EQ(l2, 50u);
  EXPECT_EQ(p2, static_cast<std::uint8_t*>(p1) - 150);
  sound->unlock(p1, p2, l1, l2);
  // Never more than the sound holds.
  ASSERT_EQ(sound->lock(100, 1000, &p1, &p2, &l1, &l2), kOK);
  EXPECT_EQ(l1 + l2, 200u);
  sound->unlock(p1, p2, l1, l2);
  EXPECT_EQ(sound->lock(200, 10, &p1, &p2, &l1, &l2), kErrInvalidParam);
}

TEST(AudioDecoder, RecordingWritesCapturedFramesIntoTheSoundInItsFormat)
{
  FakeAudioBackend backend;
  backend.records.push_back(FakeAudioBackend::Driver("Mic"));
  System* system = nullptr;
  System_Create(&system, &backend);
  system->setOutput(kOutputNoSoundNRT);
  ASSERT_EQ(system->init(8, 0, nullptr), kOK);
  CreateSoundExInfo exinfo;
  exinfo.length = 2 * 100;
  exinfo.numchannels = 1;
  exinfo.format = kFormatPCM16;
  exinfo.defaultfrequency = 8000;
  Sound* sound = nullptr;
  ASSERT_EQ(system->createSound(nullptr, kMode2D | kModeSoftware | kModeOpenUser, &exinfo, &sound), kOK);
  ASSERT_EQ(system->recordStart(0, sound, true), kOK);
  ASSERT_EQ(backend.madeCaptures.size(), 1u);
  std::vector<float> frames = Sine(130, 1, 440, 8000);
  backend.madeCaptures[0]->Push(frames.data(), frames.size());
  unsigned position = 0;
  system->getRecordPosition(0, &position);
  EXPECT_EQ(position, 30u);   // looped past the end
  void *p1 = nullptr, *p2 = nullptr;
  unsigned l1 = 0, l2 = 0;
  sound->lock(0, 200, &p1, &p2, &l1, &l2);
  const std::int16_t* pcm = static_cast<const std::int16_t*>(p1);
  EXPECT_EQ(pcm[10], std::int16_t(frames[110] * 32768.0f));
  EXPECT_EQ(pcm[50], std::int16_t(frames[50] * 32768.0f));
  sound->unlock(p1, p2, l1, l2);
  bool recording = false;
  system->isRecording(0, &recording);
  EXPECT_TRUE(recording);
  system->recordStop(0);
  system->isRecording(0, &recording);
  EXPECT_FALSE(recording);
  system->release();
}

TEST(AudioDecoder, FloatsToPCMClampAndTurnNaNIntoSilence)
{
  const float in[] = {1.0f, -1.0f, 2.0f, std::nanf(""), 0.5f};
  std::int16_t out[5];
  FloatsToPCM(in, 5, kFormatPCM16, out);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32768);
  EXPECT_EQ(out[2], 32767);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[4], 16384);
}
}

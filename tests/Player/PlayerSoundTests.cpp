// The player's sound through SDL's disk driver: a looping 3D chime on an
// object that slides past the listener from left to right.
#include <cmath>
#include <cstring>
#include "PlayerRunSupport.h"

namespace
{
// A sudden rise in loudness, which FindOnsets takes as the start of one ring. The balance is 0 for
// sound on the left only, 0.5 for equal sides and 1 for the right only.
struct Onset
{
  double seconds;
  double balance;   // right / (left + right) over the onset's first 50 ms
};

// Walks interleaved left/right samples in 10 ms steps and compares each step's energy with the one
// before. At a rate of 48000 a step is 480 frames.
std::vector<Onset> FindOnsets(const std::vector<float>& stereo, int rate)
{
  const std::size_t window = std::size_t(rate) / 100;   // 10 ms
  std::vector<Onset> onsets;
  double previous = 0;
  std::size_t frames = stereo.size() / 2;
  // The bound leaves room for the five windows that the balance reads from here, so a ring in the
  // last 50 ms is not reported.
  for (std::size_t at = 0; at + 5 * window <= frames; at += window)
  {
    double energy = 0;
    for (std::size_t i = at; i < at + window; ++i)
      energy += double(stereo[i * 2]) * stereo[i * 2] + double(stereo[i * 2 + 1]) * stereo[i * 2 + 1];
    // Three conditions: a floor that keeps near silence out (0.0048 for 480 frames), a sixfold
    // jump over the previous window, and 0.3 s since the last onset, well under the chime's 0.8 s
    // loop, so one ring does not count twice.
    if (energy > 1e-3 * double(window) * 1e-2 && energy > 6 * previous && (onsets.empty() || double(at) / rate - onsets.back().seconds > 0.3))
    {
      double left = 0, right = 0;
      for (std::size_t i = at; i < at + 5 * window; ++i)
      {
        left += std::fabs(stereo[i * 2]);
        right += std::fabs(stereo[i * 2 + 1]);
      }
      // The sum cannot be zero, as the first of these windows has just passed the energy floor.
      onsets.push_back({double(at) / rate, right / (left + right)});
    }
    previous = energy;
  }
  return onsets;
}

// Counts matches that do not overlap. The part must not be empty, or the search would never
// advance.
std::size_t CountOf(const std::string& text, const std::string& part)
{
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

// However the sound fails to open, the start-up log says once that the game runs
// without it, and names no output as opened.
TEST_F(PlayerRunTest, AGameWithoutSoundSaysSoInOneLine)
{
  struct Case { const char* what; std::vector<std::string> environment; const char* line; };
  const Case cases[] = {
    {"a driver SDL does not have", {"SDL_AUDIODRIVER=no-such-driver"}, "No audio output could be opened: the game runs without sound"},
    {"the disk driver into a missing folder", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/no/such/folder/sound.raw"},
     "The sound output could not be opened; the game runs without sound ("},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::filesystem::path data = MakeDataFolder(ScriptedGame("QuitAfterFrames") + "manager AudioManager\n");
    extraEnvironment = c.environment;
    ASSERT_EQ(Run({"-batchmode"}, 20.0), 0) << Output() << Errors();
    const std::string log = ReadText(data / "output_log.txt") + Output() + Errors();
    EXPECT_EQ(CountOf(log, c.line), 1u) << log;
    // Both expected lines contain these words, so a count of one also rules out the other case's
    // message.
    EXPECT_EQ(CountOf(log, "runs without sound"), 1u) << log;
    EXPECT_EQ(CountOf(log, "Sound output '"), 0u) << log;
    // The next case builds its data folder anew, with no log left from this one.
    std::filesystem::remove_all(data);
  }
}

TEST_F(PlayerRunTest, AChimeOnAMovingObjectRingsInLoopsAndMovesFromLeftToRight)
{
  std::filesystem::path data = MakeDataFolder(std::string(kSmallGame) +
    "manager TimeManager\n"
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n"
    "manager AudioManager\n"
    "sound Chime\n"
    "  kind = chime\n"
    "  3d = 1\n"
    "object Spinner\n"
    "  position = -5 0 0\n"
    "  scripts = SlideThenQuit\n"
    "  source = Chime loop min 1 max 30 rolloff 0\n"
    "object Eye\n"
    "  position = 0 0 -1\n"
    "  listener = 1\n");
  std::filesystem::path recording = root / "sound.raw";
  extraEnvironment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording.string()};
  ASSERT_EQ(Run({"-batchmode"}, 30.0), 0) << Output() << Errors();
  std::string bytes = ReadText(recording);
  // The division drops an incomplete sample at the end, and the copy below takes whole floats
  // only.
  std::vector<float> stereo(bytes.size() / sizeof(float));
  std::memcpy(stereo.data(), bytes.data(), stereo.size() * sizeof(float));
  // More than one second of stereo: 48000 frames of two floats.
  ASSERT_GT(stereo.size(), std::size_t(48000 * 2)) << ReadText(data / "output_log.txt");
  std::vector<Onset> onsets = FindOnsets(stereo, 48000);
  ASSERT_GE(onsets.size(), 3u) << ReadText(data / "output_log.txt");
  // The clip is 0.8 s long and loops.
  for (std::size_t i = 1; i < onsets.size(); ++i)
    EXPECT_NEAR(onsets[i].seconds - onsets[i - 1].seconds, 0.8, 0.05) << i;
  // Heard on the left first, then more and more on the right.
  EXPECT_LT(onsets.front().balance, 0.4);
  EXPECT_GT(onsets.back().balance, onsets.front().balance + 0.2);
}
}

// The script API called through reflection by scripts in the batch-mode player: the
// struct results as the direct calls give them (tests/Player/Scripts/ReflectedStructResults.cs),
// and the whole API with bad arguments on live, destroyed and bare objects
// (tests/Player/Scripts/ScriptApiWalk.cs), where every call ends in a managed exception or
// a harmless result, so that a new binding meets the walk as soon as it is declared.
#include "Player/PlayerRunSupport.h"

namespace
{
// The member the walk was calling when the run ended: its last progress line.
std::string LastWalkedMember(const std::string& progress)
{
  const std::size_t last = progress.rfind("walk: ");
  return last == std::string::npos ? "(none)" : progress.substr(last, progress.find('\n', last) - last);
}
}

TEST_F(PlayerRunTest, EveryPublicMemberOfTheScriptApiSurvivesBadArguments)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("ScriptApiWalk"));
  const std::filesystem::path progress = root / "walk_progress.txt";
  extraEnvironment.push_back("ZENTU_WALK_PROGRESS=" + progress.string());
  // Every member in every build; the sanitizer builds take fewer argument rows of each.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  extraEnvironment.push_back("ZENTU_WALK_ROWS=2");
#endif
#if defined(__SANITIZE_THREAD__)
  extraEnvironment.push_back("ZENTU_WALK_NO_HUGE_COUNTS=1");
#endif
  const int status = Run({"-batchmode"}, 120.0 * SlowBuildFactor());
  const std::string errors = ReadText(progress);
  const std::string log = ReadText(data / "output_log.txt");
  EXPECT_EQ(status, 0) << "the walk ended at " << LastWalkedMember(errors) << "; the log ends:\n"
                       << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  const std::size_t done = log.find("ScriptApiWalk: done, ");
  ASSERT_NE(done, std::string::npos) << "the walk ended at " << LastWalkedMember(errors);
  std::printf("%s\n", log.substr(done, log.find('\n', done) - done).c_str());
}

TEST_F(PlayerRunTest, StructResultsThroughReflectionAreTheDirectCallsResults)
{
  std::filesystem::path data = MakeDataFolder(ScriptedGame("ReflectedStructResults"));
  EXPECT_EQ(Run({"-batchmode"}, 30.0 * SlowBuildFactor()), 0) << Errors();
  const std::string log = ReadText(data / "output_log.txt");
  EXPECT_NE(log.find("ReflectedStructResults: 24 alike, 2000 rectangles alike"), std::string::npos) << log;
}

// Physics as a game meets it, run in the built player from level files whose scripts
// (tests/Player/Scripts/PhysicsScripts.cs) add the components and log what comes of them.
#include "Player/PlayerRunSupport.h"
#include <regex>

namespace
{
const char* const kPhysicsManagers =
  "level 0\n"
  "manager PlayerSettings\n"
  "  usePlayerLog = 1\n"
  "manager InputManager\n"
  "manager TimeManager\n"
  "manager RenderManager\n"
  "manager BuildSettings\n"
  "manager QualitySettings\n"
  "manager MonoManager\n"
  "  assemblies = PlayerTestScripts.dll\n";

int Count(const std::string& text, const std::string& part)
{
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

bool Contains(const std::string& text, const std::string& part) { return Count(text, part) > 0; }

class PlayerPhysicsTest : public PlayerRunTest
{
protected:
  std::string RunLevel(const std::string& objects)
  {
    std::filesystem::path data = MakeDataFolder(std::string(kPhysicsManagers) + objects);
    // The primitives' meshes come from the built-in resources.
    std::filesystem::create_directory_symlink(std::filesystem::path(ZENTU_STAGED_RUNTIME_DATA) / "Resources", data / "Resources");
    EXPECT_EQ(Run({"-batchmode"}, 60.0 * SlowBuildFactor()), 0) << Errors();
    return ReadText(data / "output_log.txt");
  }
};

TEST_F(PlayerPhysicsTest, CollidersJointsAndRaysAScriptAddsWorkAsTheGameExpects)
{
  std::string log = RunLevel(
    "object Gate\n"
    "  position = 0 1 5\n"
    "  collider = box 2 2 1 trigger\n"
    "  scripts = TriggerLog\n"
    "object Walker\n"
    "  position = 0 1 0\n"
    "  scripts = TriggerLog\n"
    "object Probe\n"
    "  scripts = PhysicsRound\n"
    "asset TerrainData FlatGrid\n"
    "  resolution = 33\n"
    "  size = 32 4 32\n"
    "  hills = bowl\n"
    "object Flat\n"
    "  position = 200 0 0\n"
    "  terrain = FlatGrid\n");
  // The controller walked through the static trigger: each side told once each way.
  EXPECT_EQ(Count(log, "TriggerLog: Gate enter Walker"), 1) << log;
  EXPECT_EQ(Count(log, "TriggerLog: Gate exit Walker"), 1) << log;
  EXPECT_EQ(Count(log, "TriggerLog: Walker enter Gate"), 1) << log;
  EXPECT_EQ(Count(log, "TriggerLog: Walker exit Gate"), 1) << log;
  EXPECT_TRUE(Contains(log, "PhysicsRound: walker at 0.000,1.000,10.000")) << log;
  // The plane's added collider took the filter's mesh: the box rests on it.
  EXPECT_TRUE(Contains(log, "PhysicsRound: plane collider mesh set")) << log;
  std::smatch rest;
  ASSERT_TRUE(std::regex_search(log, rest, std::regex("box on plane at ([-0-9.]+),([-0-9.]+),([-0-9.]+)"))) << log;
  EXPECT_NEAR(std::stof(rest[1]), 30, 0.05f) << log;
  EXPECT_NEAR(std::stof(rest[2]), 0.5f, 0.03f) << log;
  EXPECT_NEAR(std::stof(rest[3]), 0, 0.05f) << log;
  // Fitted to each primitive's own (unscaled) bounds; the world bounds carry the scale.
  for (const char* fit : {
         "fit Cube box 1.000,1.000,1.000 centre 0.000,0.000,0.000 sphere 0.500 capsule 0.500 1.000 world 2.000,3.000,2.000",
         "fit Sphere box 1.000,1.000,1.000 centre 0.000,0.000,0.000 sphere 0.500 capsule 0.500 1.000 world 2.000,3.000,2.000",
         "fit Capsule box 1.000,2.000,1.000 centre 0.000,0.000,0.000 sphere 1.000 capsule 0.500 2.000 world 2.000,6.000,2.000"})
    EXPECT_TRUE(Contains(log, fit)) << fit << "\n" << log;
  EXPECT_TRUE(Contains(log, "PhysicsRound: hinge anchor 0.000,0.500,0.000")) << log;
  // The spring's own force broke it: one report, the component gone.
  EXPECT_EQ(Count(log, "JointBreakLog: Cube broke (above 40)"), 1) << log;
  EXPECT_TRUE(Contains(log, "PhysicsRound: spring breaks 1, joint gone")) << log;
  // Hand-computed: the quad's triangle 0 (corners 0, 2, 1) at local (0.5, 0, 0.25) has
  // weights 0.625, 0.125, 0.25 and texture coordinate (0.25, 0.125); the terrain's cell
  // (3, 5) at fraction (0.25, 0.5) is its second triangle, weights 0.5, 0.25, 0.25, and
  // the texture coordinate is (3.25 / 32, 5.5 / 32). The quad has one channel, which the
  // second coordinate falls back to.
  EXPECT_TRUE(Contains(log, "ray on Quad at 100.500,0.000,0.250 triangle 0 barycentric 0.625,0.125,0.250 texture 0.2500,0.1250 second 0.2500,0.1250")) << log;
  EXPECT_TRUE(Contains(log, "ray on Flat at 203.250,0.000,5.500 triangle 203 barycentric 0.500,0.250,0.250 texture 0.1016,0.1719 second 0.1016,0.1719")) << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
}

// Boxes and spheres dropped straight onto the flat middle of a terrain stay where they
// fell with upward contact normals, the spheres at rest within 3 s; one on the slope rolls.
TEST_F(PlayerPhysicsTest, BodiesDroppedOnFlatTerrainComeToRestWhereTheyFell)
{
  std::string log = RunLevel(
    "asset TerrainData FieldData\n"
    "  resolution = 65\n"
    "  size = 64 8 64\n"
    "  hills = bowl\n"
    "object Field\n"
    "  terrain = FieldData\n"
    "object Dropper\n"
    "  scripts = TerrainRest\n");
  std::regex line("TerrainRest: (\\w+) moved ([0-9.]+) tilt ([0-9.]+) speed at 3 s ([0-9.]+) at 7 s ([0-9.]+) height ([-0-9.]+)");
  int flat = 0, slope = 0;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
  {
    const std::smatch& m = *it;
    const std::string name = m[1];
    const float moved = std::stof(m[2]), tilt = std::stof(m[3]), speedAt3 = std::stof(m[4]);
    if (name.rfind("Flat", 0) == 0)
    {
      ++flat;
      EXPECT_LT(moved, 0.05f) << name << "\n" << log;
      EXPECT_LE(tilt, 2.0f) << name << "\n" << log;
      EXPECT_NEAR(std::stof(m[6]), 2.5f, 0.05f) << name << "\n" << log;
      const float restingSpeed = name.find("Sphere") != std::string::npos ? speedAt3 : 0.0f;
      EXPECT_LT(restingSpeed, 0.01f) << name << "\n" << log;
    }
    else
    {
      ++slope;
      EXPECT_GT(moved, 2.0f) << name << "\n" << log;
    }
  }
  EXPECT_EQ(flat, 6) << log;
  EXPECT_EQ(slope, 1) << log;
}
}

namespace
{
// A car whose front wheels steer +25 degrees turns right, from +z towards +x, as
// Quaternion.Euler(0, 25, 0) turns forward; -25 turns it left and 0 keeps it straight. The
// front wheel's contact points the way its car's heading plus its steer give.
TEST_F(PlayerPhysicsTest, APositiveSteerAngleTurnsTheCarFromForwardTowardsRight)
{
  const std::string log = RunLevel("object Driver\n  scripts = SteeredCar\n");
  const std::regex line("SteeredCar: steer (-?[0-9]+) heading ([-0-9.]+) grounded (\\w+) forwardDir ([-0-9.]+),([-0-9.]+),([-0-9.]+) "
                        "expected ([-0-9.]+),([-0-9.]+),([-0-9.]+) speed ([0-9.]+)");
  int cars = 0;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
  {
    const std::smatch& m = *it;
    const int steer = std::stoi(m[1]);
    const float heading = std::stof(m[2]);
    SCOPED_TRACE(m.str());
    ++cars;
    EXPECT_EQ(m[3], "True");
    EXPECT_GT(std::stof(m[10]), 1.0f) << "under way";
    if (steer == 0)
      EXPECT_NEAR(heading, 0.0f, 0.5f);
    else
      EXPECT_GT(steer > 0 ? heading : -heading, 3.0f) << "turned at least 3 degrees the steer's way";
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(std::stof(m[4 + c]), std::stof(m[7 + c]), 0.03f) << "axis " << c;
  }
  EXPECT_EQ(cars, 3) << log;
  EXPECT_FALSE(Contains(log, "Exception")) << log;
}
}

// Legacy particles hitting the ground in the player, with scripts that change the
// emitters from inside their collision messages.
#include "Player/PlayerRunSupport.h"

// Each emitter's handler runs inside the collider's pass over its particles and the
// emitters' pass over the list: emitting (the array moves), clearing, deactivating the
// next listed emitter, destroying the next one or its own object.
TEST_F(PlayerRunTest, CollisionHandlersThatEmitClearDeactivateAndDestroyLeaveTheOtherParticlesFlying)
{
  std::string game = std::string(kSmallGame) +
    "manager TimeManager\n"
    "manager MonoManager\n"
    "  assemblies = PlayerTestScripts.dll\n"
    "object Ground\n"
    "  collider = box 40 1 40\n";
  const char* const emitters[][3] = {
    {"Emitting", "emit", ""}, {"Clearing", "clear", ""}, {"Deactivating", "deactivateNext", "Deactivated"}, {"Deactivated", "", ""},
    {"Destroying", "destroyNext", "Destroyed"}, {"Destroyed", "", ""}, {"SelfDestroying", "destroySelf", ""}, {"Bystander", "", ""}};
  std::string names;
  float x = -14;
  for (const auto& e : emitters)
  {
    game += std::string("object ") + e[0] + "\n  position = " + std::to_string(x += 3) + " 1.5 0\n" +
      "  components = EllipsoidParticleEmitter, ParticleAnimator\n  particleCollider = 0.5 message\n  scripts = SparkHandler\n" +
      "  SparkHandler.mode = " + e[1] + "\n";
    if (*e[2] != '\0')
      game += std::string("  SparkHandler.next = ref ") + e[2] + "\n";
    names += (names.empty() ? "" : ", ") + std::string(e[0]);
  }
  game += "object Reporter\n  scripts = SparkReporter\n  SparkReporter.emitters = ref[] " + names + "\n";
  std::filesystem::path data = MakeDataFolder(game);
  ASSERT_EQ(Run({"-batchmode"}, 60.0 * SlowBuildFactor()), 0) << Output() << Errors() << ReadText(data / "output_log.txt");
  std::string log = ReadText(data / "output_log.txt");
  for (const char* line : {"SparkHandler: Emitting hit Ground, emit", "SparkHandler: Clearing hit Ground, clear",
                           "SparkHandler: Deactivating hit Ground, deactivateNext", "SparkHandler: Destroying hit Ground, destroyNext",
                           "SparkHandler: SelfDestroying hit Ground, destroySelf",
                           // Cleared emitters emit again; the destroyed ones are gone.
                           "SparkReporter: Emitting flying Clearing flying Deactivating flying Deactivated inactive Destroying flying gone gone "
                           "Bystander flying"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("no collider or shortcut"), std::string::npos) << log;
  EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
}

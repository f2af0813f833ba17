// The sample game's networked run: a server copy and a client copy on 127.0.0.1, as
// `run.sh --network` starts them; each must log its side and quit by itself.
#include "Player/PlayerRunSupport.h"
#include <unistd.h>

namespace
{
bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

// Each line in order in the log; the missing one otherwise.
std::string MissingInOrder(const std::string& log, std::initializer_list<const char*> lines)
{
  std::size_t at = 0;
  for (const char* line : lines)
  {
    const std::size_t found = log.find(line, at);
    if (found == std::string::npos)
      return line;
    at = found;
  }
  return std::string();
}
}

TEST_F(PlayerRunTest, TheSampleGamesNetworkedRunInstantiatesMovesAndRingsAcrossTwoCopies)
{
  std::filesystem::path data = MakeDataFolder(ReadText(ZENTU_SAMPLE_GAME_SCENES));
  std::filesystem::copy(std::filesystem::path(ZENTU_STAGED_RUNTIME_DATA) / "StreamingAssets", data / "StreamingAssets",
                        std::filesystem::copy_options::recursive);
  // A port of this process's own, so parallel runs of the suite do not meet.
  const std::string port = std::to_string(30000 + ::getpid() % 20000);
  const std::filesystem::path serverLog = root / "server_log.txt", clientLog = root / "client_log.txt";
  const int server = Start({"-batchmode", "-logfile", serverLog.string(), "-network-server", "-network-port", port}, "server");
  ASSERT_GT(server, 0);
  ASSERT_TRUE(WaitUntil([&] { return Contains(ReadText(serverLog), "NetPlay: server on port " + port + ": NoError"); }, 30.0 * SlowBuildFactor()))
    << ReadText(serverLog);
  const int client = Start({"-batchmode", "-logfile", clientLog.string(), "-network-client", "-network-port", port}, "client");
  ASSERT_GT(client, 0);
  EXPECT_EQ(WaitForChildProcess(client, 40.0 * SlowBuildFactor()), 0) << ReadText(clientLog);
  EXPECT_EQ(WaitForChildProcess(server, 20.0 * SlowBuildFactor()), 0) << ReadText(serverLog);

  const std::string serverText = ReadText(serverLog), clientText = ReadText(clientLog);
  EXPECT_EQ(MissingInOrder(serverText, {"NetPlay: server running as player 0", "NetPlay: player 1 joined", "NetCube: AllocatedID: 50 made by player 1 (remote)",
                                        "by synchronised state",
                                        "NetCube: player 1 rang the chime by an RPC; its cube stands at height 2.5 here, 2.5 there",
                                        "NetPlay: player 1 left; the server quits", "NetPlay: quitting"}), "")
    << serverText;
  EXPECT_EQ(MissingInOrder(clientText, {"NetPlay: client connecting to 127.0.0.1:",
                                        "NetPlay: connected as player 1", "NetCube: AllocatedID: 50 made by player 1 (mine)",
                                        "NetPlay: instantiated the client's cube AllocatedID: 50", "NetCube: asking the server to ring the chime",
                                        "NetCube: the server (player 0) rang the chime and answered", "NetPlay: quitting"}), "")
    << clientText;
  // The courtyard is kept: the single-copy run's level change stays off.
  EXPECT_FALSE(Contains(serverText, "Director: loading the level 'Tower'")) << serverText;
  EXPECT_FALSE(Contains(clientText, "did not finish")) << clientText;
}

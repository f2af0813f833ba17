#pragma once
// Runs the built player executable on fixture data folders: each test gets a folder
// with a copy of the executable under a game's name, its own config and runtime
// folders, and the child's standard output and error in files.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "Platform/WinAPI/PlatformChildProcess.h"
#include "SampleGame/Builder/GameDescription.h"

class PlayerRunTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Short: the runtime folder must leave room for a local socket's path.
    static int s_Count = 0;
    root = std::filesystem::temp_directory_path() / ("zp" + std::to_string(::getpid()) + "_" + std::to_string(++s_Count));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_directories(root / "runtime");
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    executable = root / "Game";
    std::filesystem::copy_file(ZENTU_PLAYER_EXECUTABLE, executable);
  }
  void TearDown() override
  {
    if (HasFailure())
      PrintWhatTheRunsLeft();
    for (int pid : running)
      if (WaitForChildProcess(pid, 0) < 0)
      {
        SignalChildProcess(pid, 3);
        WaitForChildProcess(pid, 5);
      }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  // The data folder named after the executable, written from a game description
  // (by default the managers a game needs, its log going to the log file).
  std::filesystem::path MakeDataFolder(const std::string& description = kSmallGame)
  {
    std::filesystem::path data = root / "Game_Data";
    std::filesystem::create_directories(data);
    GameDescription game;
    game.shaderFolder = ENGINE_SAMPLE_SHADERS;
    std::string error;
    EXPECT_TRUE(ParseGameDescription(description, game, error)) << error;
    EXPECT_TRUE(WriteGameData(game, data.string(), error)) << error;
    AddRuntime(data);
    return data;
  }

  // The scripting runtime and class libraries the build staged for the sample game,
  // with the sample's scripts and the fixture games' own (PlayerTestScripts.dll).
  static void AddRuntime(const std::filesystem::path& data)
  {
    std::filesystem::path staged = ZENTU_STAGED_RUNTIME_DATA;
    std::filesystem::create_directory_symlink(staged / "Mono", data / "Mono");
    std::filesystem::create_directory(data / "Managed");
    for (const auto& entry : std::filesystem::directory_iterator(staged / "Managed"))
      std::filesystem::create_symlink(entry.path(), data / "Managed" / entry.path().filename());
    std::filesystem::path scripts = ENGINE_PLAYER_TEST_SCRIPTS;
    for (const char* suffix : {"", ".mdb"})
    {
      std::filesystem::path file = scripts.string() + suffix;
      if (std::filesystem::exists(file))
        std::filesystem::create_symlink(file, data / "Managed" / file.filename());
    }
  }

  // A game of one level whose object Probe runs the script class from PlayerTestScripts.dll.
  static std::string ScriptedGame(const std::string& scriptClass)
  {
    return std::string(kSmallGame) +
      "manager MonoManager\n"
      "  assemblies = PlayerTestScripts.dll\n"
      "object Probe\n"
      "  scripts = " + scriptClass + "\n";
  }

  static constexpr const char* kSmallGame =
    "level 0\n"
    "manager PlayerSettings\n"
    "  companyName = Test Company\n"
    "  productName = Test Game\n"
    "  usePlayerLog = 1\n"
    "manager InputManager\n"
    "manager RenderManager\n"
    "manager BuildSettings\n"
    "manager QualitySettings\n"
    "object Box\n"
    "  position = 1 2 3\n";

  int Start(const std::vector<std::string>& options, const std::string& tag = "run")
  {
    ChildProcessOptions child;
    child.arguments.push_back(executable.string());
    child.arguments.insert(child.arguments.end(), options.begin(), options.end());
    child.environment = {"XDG_CONFIG_HOME=" + (root / "config").string(), "XDG_CACHE_HOME=" + (root / "cache").string(),
      "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
      "ZENTU_LOG_FILE=", "DISPLAY=", "WAYLAND_DISPLAY="};
    child.environment.insert(child.environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    child.standardOutputPath = (root / (tag + ".out")).string();
    child.standardErrorPath = (root / (tag + ".err")).string();
    int pid = StartChildProcess(child);
    if (pid > 0)
      running.push_back(pid);
    return pid;
  }

  // Sanitizer builds run the player several times slower: the time limits of whole
  // runs are scaled by this, so that a slow run is not taken for a hung one.
  static double SlowBuildFactor()
  {
#if defined(__SANITIZE_THREAD__)
    return 4.0;
#elif defined(__SANITIZE_ADDRESS__)
    return 2.0;
#else
    return 1.0;
#endif
  }

  // Runs to the end; the exit code, -1 when it did not end within the time.
  int Run(const std::vector<std::string>& options, double seconds = 20.0, const std::string& tag = "run")
  {
    int pid = Start(options, tag);
    return pid > 0 ? WaitForChildProcess(pid, seconds) : -2;
  }

  std::string Output(const std::string& tag = "run") const { return ReadText(root / (tag + ".out")); }
  std::string Errors(const std::string& tag = "run") const { return ReadText(root / (tag + ".err")); }

  static std::string ReadText(const std::filesystem::path& path)
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A failed run's own words: each child's standard output and error, and what it
  // left beside the executable (a crash report folder, say).
  void PrintWhatTheRunsLeft() const
  {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored))
    {
      const std::string name = entry.path().filename().string();
      const bool childOutput = name.size() > 4 && (name.ends_with(".out") || name.ends_with(".err"));
      if (childOutput || entry.path().parent_path().filename().string().starts_with("Crash"))
        std::printf("--- %s:\n%s\n", entry.path().string().c_str(), ReadText(entry.path()).substr(0, 20000).c_str());
      else
        std::printf("--- %s\n", entry.path().string().c_str());
    }
  }

  // Polls until the condition holds or the seconds have passed.
  template <typename Condition>
  static bool WaitUntil(Condition condition, double seconds)
  {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
      if (condition())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
  }

  // True once the process catches SIGTERM, SIGINT and SIGHUP (its close handlers are
  // in place), read from the signal mask procfs shows.
  static bool CatchesCloseSignals(int pid)
  {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("SigCgt:", 0) == 0)
      {
        unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        const unsigned long long wanted = (1ull << (15 - 1)) | (1ull << (2 - 1)) | (1ull << (1 - 1));
        return (mask & wanted) == wanted;
      }
    return false;
  }
  static bool WaitUntilReadyForSignals(int pid, double seconds = 20.0)
  {
    return WaitUntil([pid] { return CatchesCloseSignals(pid); }, seconds);
  }

  std::filesystem::path root;
  std::filesystem::path executable;
  std::vector<int> running;
  std::vector<std::string> extraEnvironment;   // "NAME=value" for the next starts
};

// Runs started in a child process of the test binary: a fresh runtime start whose
// console output is checked, and a quit while a script thread still runs.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include "Mono/MonoTestSupport.h"
#include "PlatformDependent/Win/File.h"
#include "Runtime/Mono/Binding/ScriptingRuntimeLoader.h"

// The body of the child process; an ordinary run skips it. The mode in the environment variable
// picks how far it goes, and the lines it prints are what the parent tests look for.
TEST(ScriptingRuntimeChild, Run)
{
  const char* mode = std::getenv("ENGINE_MONO_CHILD");
  if (mode == nullptr)
    GTEST_SKIP() << "runs only as the child of another test";
  ASSERT_TRUE(EnsureTestScriptingRuntime());
  std::printf("runtime started\n");
  // Flushed by hand, because in quit mode the process may end inside the cleanup, where buffered
  // text could be lost.
  std::fflush(stdout);
  if (std::string(mode) == "quit")
  {
    MonoImage* image = nullptr;
    {
      MonoManager* manager = static_cast<MonoManager*>(CreateObjectOfClass(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
      AssemblyNames names;
      // The empty second name keeps its slot, so the script assembly has index 2, the one asked
      // for below.
      names.push_back(EngineString("ZentuEngine.dll"));
      names.push_back(EngineString());
      names.push_back(EngineString("TestScripts.dll"));
      manager->SetAssemblyNames(names);
      // Has to come before the search for available assemblies, which looks in the data folder.
      SetEngineCurrentDirectory(EngineString(TestGameDataFolder().c_str()));
      manager->ReloadAssembly(manager->FindAvailableAssemblies());
      image = manager->GetAssemblyImage(2);
    }
    ASSERT_NE(image, nullptr);
    MonoMethod* start = gMono.mono_class_get_method_from_name(gMono.mono_class_from_name(image, "", "ForegroundThreadStarter"), "Start", 0);
    MonoObject* exception = nullptr;
    gMono.mono_runtime_invoke(start, nullptr, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    std::printf("foreground thread running\n");
    std::fflush(stdout);
    CleanupScriptingRuntime(0);
    // Printed only if the cleanup returns; the parent requires this line to be absent.
    std::printf("cleanup returned\n");
  }
}

TEST(ScriptingRuntimeStart, PrintsBothSearchPathsAndStarts)
{
  std::string output;
  int status = RunMonoChild("start", output);
  EXPECT_EQ(status, 0) << output;
  const std::string data = TestGameDataFolder();
  EXPECT_NE(output.find("Mono path[0] = '" + data + "/Managed'\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Mono path[1] = '" + data + "/Mono'\n"), std::string::npos) << output;
  // The order matters as well: Managed is searched before Mono.
  EXPECT_LT(output.find("Mono path[0]"), output.find("Mono path[1]"));
  EXPECT_NE(output.find("runtime started"), std::string::npos) << output;
}

TEST(ScriptingRuntimeStart, QuitEndsWhileAScriptForegroundThreadStillRuns)
{
  // A steady clock, so a change of the system time cannot distort the measured span.
  auto begin = std::chrono::steady_clock::now();
  std::string output;
  int status = RunMonoChild("quit", output);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("foreground thread running"), std::string::npos) << output;
  // The bounded wait ended the process: the cleanup never came back.
  EXPECT_EQ(output.find("cleanup returned"), std::string::npos) << output;
  // A wide limit, meant to tell a hang from a slow machine.
  EXPECT_LT(seconds, 60.0) << "the quit hung";
}

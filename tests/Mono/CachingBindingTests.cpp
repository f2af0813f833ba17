// The Caching class and WWW.LoadFromCacheOrDownload through the probes in
// tests/Mono/Scripts/CachingScripts.cs.
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include "Mono/MonoTestSupport.h"
#include "Support/LogCapture.h"
#include "Runtime/Download/CachingManager.h"
#include "Runtime/Download/DownloadCacheFiles.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/TimerStart.h"

namespace
{
// Gives each test its own temporary cache folder and a newly started caching manager.
class CachingBindingTest : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    MonoManagerFixture::SetUp();
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/engine-caching-binding-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Base = pattern;
    m_SavedBase = SetCacheBaseFolder(EngineString(m_Base.c_str()));
    // Done after the base folder has changed, so that the manager used from here on starts with
    // the new folder.
    ShutdownCachingManager();
    GetCachingManager().GetCache().WaitUntilReady();
  }
  void TearDown() override
  {
    // The managers go before the folder is deleted, so they no longer work with files in it.
    ShutdownCachingManager();
    DestroyPreloadManager();
    SetCacheBaseFolder(m_SavedBase);
    std::error_code ignored;
    // With an error code argument, a failed removal is not thrown and the base TearDown still
    // runs.
    std::filesystem::remove_all(m_Base, ignored);
    MonoManagerFixture::TearDown();
  }
  std::string m_Base;
  EngineString m_SavedBase;
};
}

TEST_F(CachingBindingTest, TheCachingPropertiesReachTheCache)
{
  // The folder of another game, which must still exist after the probe has run.
  std::filesystem::create_directories(m_Base + "/Zentu/Pellux/Cache/OtherGame/entry");
  LogCapture log;
  EXPECT_EQ(ProbeText(InvokeStatic("CachingProbe", "State", nullptr)), "12960000 True True True True False False -1 False False 1000 False");
  EXPECT_EQ(log.Count("Cache expiration may not be higher then 12960000"), 1u);
  EXPECT_TRUE(GetCachingManager().GetEnabled());
  EXPECT_TRUE(std::filesystem::exists(m_Base + "/Zentu/Pellux/Cache/OtherGame/entry")) << "an empty name cleans nothing";
}

TEST_F(CachingBindingTest, TheIndexListsEveryGamesCacheThatHasNotExpired)
{
  const std::string root = m_Base + "/Zentu/Pellux/Cache";
  const long long later = (long long)std::time(nullptr) + 1000;
  std::filesystem::create_directories(root + "/Live Game/f");
  std::filesystem::create_directories(root + "/Old Game");
  std::filesystem::create_directories(root + "/Temp/x");
  // The first line of __info is the expiry time. Old Game has 1000, long past, and Temp has no
  // __info, so neither is listed.
  std::ofstream(root + "/Live Game/__info") << later << "\n1\n0\n";
  std::ofstream(root + "/Live Game/f/data") << std::string(100, 'd');
  std::ofstream(root + "/Old Game/__info") << "1000\n1\n0\n";
  std::string info = std::to_string(later) + "\n1\n0\n";
  // The size includes __info itself: 100 bytes of data plus the length of the text written above.
  EXPECT_EQ(ProbeText(InvokeStatic("CachingProbe", "Index", nullptr)), "Live Game " + std::to_string(100 + info.size()) + " " + std::to_string(later) + ";");
}

TEST_F(CachingBindingTest, ACachedRequestForAMissingFileEndsWithAnError)
{
  std::string url = "file://" + m_Base + "/missing.bin";
  void* ask[] = {CreateMonoString(url.c_str()), nullptr};
  int version = 2;
  // A value type argument is passed by address, unlike the string object before it, so version
  // must live until the call returns.
  ask[1] = &version;
  InvokeStatic("CachingProbe", "Ask", ask);
  // Ends the loop after 30 seconds, so a request that never finishes fails the test instead of
  // hanging it.
  double deadline = GetSecondsSinceTimerStart() + 30;
  bool done = false;
  while (!done && GetSecondsSinceTimerStart() < deadline)
  {
    // No game loop runs here, so the test itself makes the per-frame call that moves the request
    // forward.
    GetPreloadManager()->FrameUpdate();
    MonoObject* answer = InvokeStatic("CachingProbe", "IsDone", nullptr);
    done = answer != nullptr && *static_cast<bool*>(BoxedValueAddress(answer));
    Thread::SleepSeconds(0.001);
  }
  ASSERT_TRUE(done);
  // Starts after the wait, so only messages logged by Result are counted.
  LogCapture log;
  EXPECT_EQ(ProbeText(InvokeStatic("CachingProbe", "Result", nullptr)), "False True True 2");
  EXPECT_EQ(log.Count("WWWCached data can only be accessed using the assetBundle property!"), 1u);
}

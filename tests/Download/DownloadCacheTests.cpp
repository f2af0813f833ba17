// The download cache on disk: folder layout and names, "__info" files, expiry by
// a settable clock, least-recent-use eviction and folders held by another process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include "../Support/LogCapture.h"
#include "PlatformDependent/Win/File.h"
#include "Runtime/Download/CachingManager.h"
#include "Runtime/Download/DownloadCache.h"
#include "Runtime/Download/DownloadCacheFiles.h"

namespace
{
// Time in seconds as the cache sees it. It is a global because the clock hook takes a plain
// function pointer, which can't carry a fixture's state.
std::int64_t gNow = 1700000000;
std::int64_t TestClock() { return gNow; }

EngineString ES(const std::string& s) { return EngineString(s.c_str(), s.size()); }

// Gives each test a cache tree of its own in a new temporary folder, with the clock under the
// test's control. The base folder and the clock are process-wide, so SetUp keeps the previous ones
// and TearDown puts them back.
class DownloadCacheTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A writable array, because mkdtemp replaces the X characters in place with the name it made.
    char pattern[] = "/tmp/engine-cache-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Base = pattern;
    m_SavedBase = SetCacheBaseFolder(ES(m_Base));
    m_SavedClock = SetCacheClock(&TestClock);
    // Set again for each test, as a test may move the clock forward.
    gNow = 1700000000;
    // The path the cache is expected to choose under the base folder. It isn't created here; tests
    // make it when they need it.
    m_Root = m_Base + "/Zentu/Pellux/Cache";
  }
  void TearDown() override
  {
    // The manager goes first, while its clock, base folder and files are still there.
    ShutdownCachingManager();
    SetCacheClock(m_SavedClock);
    SetCacheBaseFolder(m_SavedBase);
    std::error_code ignored;
    // With the error code a failed removal doesn't throw out of TearDown.
    std::filesystem::remove_all(m_Base, ignored);
  }
  void WriteText(const std::string& path, const std::string& text)
  {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string ReadText(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A complete cached download of url and version with one member of size bytes.
  std::string MakeEntry(const std::string& app, const std::string& url, int version, std::int64_t lastUse, size_t size)
  {
    std::string folder = m_Root + "/" + app + "/" + std::string(CacheFolderNameForURL(ES(url), version).c_str());
    WriteText(folder + "/CAB-data", std::string(size, 'x'));
    CachedBundleInfo info;
    info.lastUse = lastUse;
    info.names.push_back("CAB-data");
    info.url = ES(url);
    info.version = version;
    // WriteBundleInfo returns 0 on failure. The info file it writes adds to the folder's size on
    // disk, so an entry takes up more than size bytes.
    EXPECT_NE(WriteBundleInfo(ES(folder), info), 0u);
    return folder;
  }

  std::string m_Base, m_Root;
  EngineString m_SavedBase;
  CacheClockFunction m_SavedClock = nullptr;
};

// Holds path open for writing in a child process, as a writer of another running
// player does, until the returned pipe is closed.
struct SecondProcessHold
{
  // Stays -1 when the pipes, the fork or the lock fail, so a test has to check that it is positive
  // before relying on the hold.
  pid_t pid = -1;
  int release = -1;
  explicit SecondProcessHold(const std::string& path)
  {
    // The child reports over ready whether it got the lock, and waits on done until the parent
    // lets go.
    int ready[2], done[2];
    if (pipe(ready) != 0 || pipe(done) != 0)
      return;
    pid = fork();
    if (pid == 0)
    {
      // Only system calls here: the parent may have other threads.
      close(ready[0]);
      // The child has to drop its own copy of this write end, or its read below would not see the
      // end of the pipe when the parent closes the other copy.
      close(done[1]);
      int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
      // Zeroed, so start and length 0 cover the whole file, and l_pid is 0 as F_OFD_SETLK demands.
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      char ok = (fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0) ? 1 : 0;
      (void)!write(ready[1], &ok, 1);
      // Blocks here with the file open and locked; nothing is ever written, so the read returns
      // when the parent closes its end.
      char byte;
      (void)!read(done[0], &byte, 1);
      // Leaves without running exit handlers or flushing the output buffers copied from the
      // parent, which would print test output twice.
      _exit(0);
    }
    // Once the parent's write end is closed, a child that dies before reporting ends the read
    // below instead of hanging it.
    close(ready[1]);
    close(done[0]);
    // Waiting for this byte means that the lock is in place by the time the constructor returns.
    char ok = 0;
    if (read(ready[0], &ok, 1) != 1 || ok != 1)
      pid = -1;
    close(ready[0]);
    release = done[1];
  }
  ~SecondProcessHold()
  {
    // The pipe has to close before waitpid: the child is blocked on it, and waiting first would
    // deadlock.
    if (release >= 0)
      close(release);
    if (pid > 0)
      waitpid(pid, nullptr, 0);
  }
};
}

TEST_F(DownloadCacheTest, FolderNameIsSha1OfLeafNameAndVersion)
{
  // The query string and the server never enter the name.
  EXPECT_EQ(CacheFolderNameForURL("http://host/dir/pack.bin?x=1", 3), "a44b57e600d146de2f07656a7187476aad448a44");
  EXPECT_EQ(CacheFolderNameForURL("http://host/dir/pack.bin?x=1", 0), "fc8646e15cb469483cc7336aa49df3795cdbd90b");
  EXPECT_EQ(CacheFolderNameForURL("https://other/pack.bin", 3), "a44b57e600d146de2f07656a7187476aad448a44");
}

TEST_F(DownloadCacheTest, LayoutUnderRootApplicationAndTemp)
{
  EXPECT_EQ(std::string(GetCacheRootPath().c_str()), m_Root);
  // The full stop, colon and exclamation mark each become an underscore and spaces stay. The
  // double underscore is the replaced full stop followed by the one that joins company and
  // product.
  EXPECT_EQ(GetCacheApplicationName("My Co.", "Space: Game!"), "My Co__Space_ Game_");
  EXPECT_EQ(std::string(GetCacheFolderPath("App", "abc", true).c_str()), m_Root + "/App/abc");
  EXPECT_TRUE(std::filesystem::is_directory(m_Root + "/App/abc"));
  EXPECT_EQ(std::string(GetCacheFolderPathForURL("App", "http://h/dir/pack.bin?x=1", 3).c_str()), m_Root + "/App/a44b57e600d146de2f07656a7187476aad448a44");

  EngineString temp = GetCacheTempFolder();
  std::string tempText(temp.c_str());
  ASSERT_EQ(tempText.rfind(m_Root + "/Temp/", 0), 0u);
  // Skips the root and the 6 characters of "/Temp/", leaving 32 lowercase hex digits.
  std::string guid = tempText.substr(m_Root.size() + 6);
  EXPECT_EQ(guid.size(), 32u);
  EXPECT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(tempText));
  // A second call makes another folder, so two downloads don't share one.
  EXPECT_NE(GetCacheTempFolder(), temp);
}

TEST_F(DownloadCacheTest, OlderFolderFormsAreUsedWhenPresent)
{
  std::filesystem::create_directories(m_Base + "/Zentu/Pel Lux/Cache");
  EXPECT_EQ(std::string(GetCacheRootPath().c_str()), m_Base + "/Zentu/Pel Lux/Cache");
  // Once the current form exists it wins, even though the older folder is still there.
  std::filesystem::create_directories(m_Root);
  EXPECT_EQ(std::string(GetCacheRootPath().c_str()), m_Root);

  // The older form keeps the special character and replaces the one after it: the b after the full
  // stop turns into an underscore, while the final exclamation mark has nothing behind it.
  EXPECT_EQ(ReplaceAfterSpecialCharacters("a.bc!"), "a._c!");
  std::filesystem::create_directories(m_Root + "/a-_c_Game");
  EXPECT_EQ(GetCacheApplicationName("a-bc", "Game"), "a-_c_Game");
  // An older form that is no single folder name is never taken.
  std::filesystem::create_directories(m_Root + "/a._");
  // The current form is used instead: full stop, slash and the joining underscore make three in a
  // row.
  EXPECT_EQ(GetCacheApplicationName("a./", "x"), "a___x");
}

TEST_F(DownloadCacheTest, MemberNamesNeverLeaveTheFolder)
{
  // Besides path parts, separators and a drive colon, the list holds the cache's own two file
  // names, which a member would overwrite, and a line break, which would shift the lines of the
  // info file.
  const char* unsafe[] = {"", ".", "..", "../../escape.txt", "a/b", "a\\b", "c:x", "__info", "__lock", "line\nbreak"};
  for (const char* name : unsafe)
    EXPECT_FALSE(IsSafeCacheMemberName(name)) << name;
  EXPECT_TRUE(IsSafeCacheMemberName("CAB-0123.resS"));

  // A name that would escape is refused when written and when read back.
  std::string folder = m_Root + "/App/f";
  std::filesystem::create_directories(folder);
  CachedBundleInfo info;
  info.names.push_back("../../escape.txt");
  EXPECT_EQ(WriteBundleInfo(ES(folder), info), 0u);
  // Written by hand, since WriteBundleInfo refuses the name; the reader has to check for itself
  // what it finds on disk.
  WriteText(folder + "/__info", "-1\n5\n1\n../../escape.txt\n");
  EXPECT_FALSE(ReadBundleInfo(ES(folder), info));
  // Two levels up from App/f is the root, so this is where the escaping name would have landed.
  EXPECT_FALSE(std::filesystem::exists(m_Root + "/escape.txt"));
  // A name addressing the application cache itself is no folder name either.
  EXPECT_EQ(GetCacheFolderPath("App", "..", false), "");
}

TEST_F(DownloadCacheTest, BundleInfoRoundTripAndRejections)
{
  std::string folder = m_Root + "/App/f";
  std::filesystem::create_directories(folder);
  CachedBundleInfo info;
  info.lastUse = 4102444800;   // past 2038: 64 bits
  info.names = {"a", "b"};
  info.url = "http://h/x.bin";
  info.version = 7;
  ASSERT_NE(WriteBundleInfo(ES(folder), info), 0u);
  // One value a line: the marker -1, last use, number of names, the names, URL and version.
  EXPECT_EQ(ReadText(folder + "/__info"), "-1\n4102444800\n2\na\nb\nhttp://h/x.bin\n7\n");
  CachedBundleInfo back;
  ASSERT_TRUE(ReadBundleInfo(ES(folder), back));
  EXPECT_EQ(back.lastUse, 4102444800);
  EXPECT_EQ(back.names.size(), 2u);
  EXPECT_EQ(back.url, "http://h/x.bin");
  EXPECT_EQ(back.version, 7);

  // In turn: three names announced but two present, a first line of 0 and of 1 instead of -1, no
  // count, an empty file, and a time that is no number.
  const char* rejected[] = {"-1\n5\n3\na\nb\n", "0\n5\n0\n", "1\n5\n0\n", "-1\n5\n", "", "-1\nx\n0\n"};
  for (const char* text : rejected)
  {
    WriteText(folder + "/__info", text);
    EXPECT_FALSE(ReadBundleInfo(ES(folder), back)) << text;
  }
}

TEST_F(DownloadCacheTest, CacheInfoKeepsSixtyFourBitTimes)
{
  std::string folder = m_Root + "/App";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(WriteCacheInfo(ES(folder), 5000000000LL, 4200000000LL));
  // The format number 1 stands between the expiration time and the last use.
  EXPECT_EQ(ReadText(folder + "/__info"), "5000000000\n1\n4200000000\n");
  std::int64_t expiration = 0;
  ASSERT_TRUE(ReadCacheInfo(ES(folder), expiration));
  EXPECT_EQ(expiration, 5000000000LL);
  WriteText(folder + "/__info", "77\n0\n0\n");   // format below 1
  // A value the file doesn't hold, to show that a failed read leaves the caller's variable alone.
  expiration = 1;
  EXPECT_FALSE(ReadCacheInfo(ES(folder), expiration));
  EXPECT_EQ(expiration, 1);
}

TEST_F(DownloadCacheTest, ExpiryAtItsExactBoundary)
{
  const int delay = 1000;
  std::string kept = MakeEntry("App", "http://h/kept.bin", 1, gNow - delay, 10);
  // One second past the delay. An entry aged exactly 1000 seconds is kept; at 1001 it is deleted.
  std::string old = MakeEntry("App", "http://h/old.bin", 1, gNow - delay - 1, 10);
  DownloadCache cache;
  // Delay and limit are set before Open, because the scan it starts already deletes by them.
  cache.SetExpirationDelay(delay);
  cache.SetMaximumBytes(INT64_MAX);
  cache.Open("App", true);
  cache.WaitUntilReady();
  EXPECT_TRUE(cache.IsReady());
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  EXPECT_EQ(cache.GetBytesUsed(), (std::int64_t)std::filesystem::file_size(kept + "/CAB-data") + (std::int64_t)std::filesystem::file_size(kept + "/__info"));
  // The scan records the application cache's state.
  EXPECT_EQ(ReadText(m_Root + "/App/__info"), std::to_string(gNow + delay) + "\n1\n" + std::to_string(gNow - delay) + "\n");
}

TEST_F(DownloadCacheTest, ExpirationDelayIsClamped)
{
  LogCapture log;
  DownloadCache cache;
  cache.SetExpirationDelay(20000000);
  EXPECT_EQ(cache.GetExpirationDelay(), 12960000);
  EXPECT_EQ(log.Count("Cache expiration may not be higher then 12960000"), 1u);
}

TEST_F(DownloadCacheTest, MakeSpaceEvictsLeastRecentlyUsedFirst)
{
  std::string a = MakeEntry("App", "http://h/a.bin", 1, gNow - 30, 1000);
  std::string b = MakeEntry("App", "http://h/b.bin", 1, gNow - 20, 1000);
  std::string c = MakeEntry("App", "http://h/c.bin", 1, gNow - 10, 1000);
  DownloadCache cache;
  cache.Open("App", true);
  cache.WaitUntilReady();
  std::int64_t used = cache.GetBytesUsed();
  // The limit equals what is in use, so the cache is exactly full and any request has to evict.
  cache.SetMaximumBytes(used);
  // Using a makes it the most recent: b goes first, then c.
  cache.Touch(ES(a), gNow);
  EXPECT_TRUE(cache.MakeSpace(500));
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(b));
  EXPECT_TRUE(std::filesystem::exists(c));
  // Removing b freed its 1000 bytes and its info file, enough for 500 but not for 1500, so c goes
  // too and a stays.
  EXPECT_TRUE(cache.MakeSpace(1500));
  EXPECT_FALSE(std::filesystem::exists(c));
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_EQ(cache.GetEntryCount(), 1u);
}

TEST_F(DownloadCacheTest, MakeSpaceLeavesFoldersInUseAndEnds)
{
  std::string a = MakeEntry("App", "http://h/a.bin", 1, gNow - 30, 1000);
  std::string b = MakeEntry("App", "http://h/b.bin", 1, gNow - 20, 1000);
  DownloadCache cache;
  cache.Open("App", true);
  cache.WaitUntilReady();
  cache.SetMaximumBytes(cache.GetBytesUsed());
  File open;
  // The open file marks a as in use. It is the oldest and would go first, but has to be passed
  // over for b; 5000 bytes can't be reached, so the call reports failure.
  ASSERT_TRUE(open.Open(ES(a + "/CAB-data"), FileOpenMode::ReadWrite));
  EXPECT_FALSE(cache.MakeSpace(5000));   // one pass, not an endless loop
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(b));
  open.Close();
}

TEST_F(DownloadCacheTest, TempFolderOfAnotherRunningPlayerIsKept)
{
  // Three leftovers: a lock file held by a live process, a lock file nobody holds, and no lock
  // file at all. Only the first may survive.
  std::string held = m_Root + "/Temp/held";
  std::string stale = m_Root + "/Temp/stale";
  std::string unlocked = m_Root + "/Temp/nolock";
  WriteText(held + "/part", "x");
  WriteText(stale + "/__lock", "");
  WriteText(unlocked + "/part", "x");
  // Has to be in place before GetCachingManager, which clears stale temporary folders.
  SecondProcessHold hold(held + "/__lock");
  ASSERT_GT(hold.pid, 0);
  EXPECT_TRUE(IsFileOrDirectoryInUse(ES(held)));
  GetCachingManager();
  EXPECT_TRUE(std::filesystem::exists(held + "/part"));
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_FALSE(std::filesystem::exists(unlocked));
  // Nor can the whole cache be cleaned meanwhile.
  EXPECT_FALSE(CleanCacheFolder(""));
  EXPECT_TRUE(std::filesystem::exists(held));
}

TEST_F(DownloadCacheTest, ExpiredApplicationCachesArePurged)
{
  // Expired by one second; the other cache has 100 seconds left. Getting the manager is what
  // triggers the purge.
  WriteText(m_Root + "/OldApp/__info", std::to_string(gNow - 1) + "\n1\n0\n");
  WriteText(m_Root + "/LiveApp/__info", std::to_string(gNow + 100) + "\n1\n0\n");
  GetCachingManager();
  EXPECT_FALSE(std::filesystem::exists(m_Root + "/OldApp"));
  EXPECT_TRUE(std::filesystem::exists(m_Root + "/LiveApp"));
}

TEST_F(DownloadCacheTest, HitNeedsTheSameUrlAndVersion)
{
  CachingManager& manager = GetCachingManager();
  // Lets the scan finish, so it doesn't run into the entry written next.
  manager.GetCache().WaitUntilReady();
  std::string app(manager.GetApplicationName().c_str());
  // Written after the scan without telling the cache, so the hit below has to come from the files
  // on disk.
  MakeEntry(app, "http://one/dir/pack.bin?x=1", 3, gNow - 5, 10);
  EXPECT_TRUE(manager.IsVersionCached("http://one/dir/pack.bin?x=1", 3));
  // Same folder name, other server or query: not this file.
  EXPECT_FALSE(manager.IsVersionCached("http://two/dir/pack.bin?x=1", 3));
  EXPECT_FALSE(manager.IsVersionCached("http://one/dir/pack.bin?x=2", 3));
  EXPECT_FALSE(manager.IsVersionCached("http://one/dir/pack.bin?x=1", 4));
  // A file literally named "pack.bin@3" at version 0 shares the hash; the
  // recorded version tells them apart.
  EXPECT_FALSE(manager.IsVersionCached("http://one/dir/pack.bin@3", 0));

  // Moves the clock so that the new last use can't be mistaken for the one the entry was made
  // with.
  gNow += 50;
  EXPECT_TRUE(manager.MarkAsUsed("http://one/dir/pack.bin?x=1", 3));
  CachedBundleInfo info;
  ASSERT_TRUE(ReadBundleInfo(GetCacheFolderPathForURL(ES(app), "http://one/dir/pack.bin?x=1", 3), info));
  EXPECT_EQ(info.lastUse, gNow);
  EXPECT_FALSE(manager.MarkAsUsed("http://two/dir/pack.bin?x=1", 3));
}

TEST_F(DownloadCacheTest, CleanCacheDeletesTheApplicationCacheOnly)
{
  CachingManager& manager = GetCachingManager();
  manager.GetCache().WaitUntilReady();
  std::string app(manager.GetApplicationName().c_str());
  std::string entry = MakeEntry(app, "http://h/a.bin", 1, gNow, 10);
  WriteText(m_Root + "/Other/__info", std::to_string(gNow + 100) + "\n1\n0\n");
  // The entry was made after the scan, so it is added by hand. The space reported is the size
  // passed here, without the info file.
  manager.GetCache().AddCachedFolder(ES(entry), 10);
  EXPECT_EQ(manager.GetSpaceOccupied(), 10);
  EXPECT_TRUE(manager.CleanCache());
  EXPECT_FALSE(std::filesystem::exists(m_Root + "/" + app));
  EXPECT_TRUE(std::filesystem::exists(m_Root + "/Other"));
  // The running total has to drop along with the folder, or later space checks would count files
  // that are gone.
  EXPECT_EQ(manager.GetSpaceOccupied(), 0);
}

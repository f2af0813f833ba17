/*
 * Drives PlayerPrefs through a real file store in a temporary folder and checks both the values
 * read back and the files left on disk. The fixture points XDG_CONFIG_HOME at that folder and
 * installs its own store, which asks TestIdentity for the company and product. Tests steer the
 * store by changing the globals behind that callback between calls, even halfway through a test.
 * Where a test needs file contents that PlayerPrefs would not produce, it goes below it, through
 * the platform preference functions or by writing the file itself.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include "Platform/WinAPI/ConsoleStreams.h"
#include "Platform/WinAPI/PlatformPreferenceStore.h"
#include "PlatformDependent/WinPlayer/PlayerPrefsFileStore.h"
#include "../../Support/LogCapture.h"

namespace
{
// Shared by the fixture and the callback. SetUp resets all three, so a test may leave them
// changed.
EngineString g_Company, g_Product;
bool g_HaveSettings = true;

// The names are filled in even when the result is false, so the store has to go by the return
// value and not by whether the names are empty.
bool TestIdentity(EngineString& company, EngineString& product)
{
  company = g_Company;
  product = g_Product;
  return g_HaveSettings;
}

// Every test gets its own config folder, and the environment is put back afterwards.
struct PrefsFixture : ::testing::Test
{
  // Installed by address in SetUp, so it has to stay alive until TearDown has uninstalled it; as a
  // fixture member it does.
  PlayerPrefsFileStore store{TestIdentity};
  std::filesystem::path config;
  std::string savedConfig;
  // Keeps a variable that was not set apart from one set to an empty text, which savedConfig alone
  // could not tell.
  bool hadConfig = false;

  void SetUp() override
  {
    const char* old = GetEnvironmentValue("XDG_CONFIG_HOME");
    hadConfig = old != nullptr;
    // Copied into a string before the variable is overwritten, since the environment's own text
    // may not outlive that change.
    savedConfig = old != nullptr ? old : "";
    // The process id keeps test programs running side by side apart, and the test name separates
    // the tests within one program.
    config = std::filesystem::temp_directory_path() /
      ("prefs_test_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left a folder behind, and process ids come round again;
    // old values would turn "missing" checks wrong.
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config);
    SetEnvironmentValue("XDG_CONFIG_HOME", config.string().c_str());
    g_Company = "Tiny Company";
    g_Product = "Sample Game";
    g_HaveSettings = true;
    PlayerPrefs::SetStore(&store);
  }
  void TearDown() override
  {
    // Comes first, so that PlayerPrefs no longer points at the store when the fixture is
    // destroyed.
    PlayerPrefs::SetStore(nullptr);
    SetEnvironmentValue("XDG_CONFIG_HOME", hadConfig ? savedConfig.c_str() : nullptr);
    std::filesystem::remove_all(config);
  }
  // Where the store is expected to put its files. SetUp creates only config, so this folder exists
  // once something has been stored.
  std::filesystem::path Root() const { return config / "zentu-player" / "preferences"; }
};
}

TEST(PlayerPrefsNames, KeysAreHashedWithSignExtendedBytes)
{
  // The hash starts at 5381 and for each byte takes hash * 33 ^ byte: 'a' gives 177604, 'b'
  // 5860902, 'c' 193409669. An empty name keeps the start value.
  EXPECT_EQ(PlayerPrefsValueName("abc"), "abc_h193409669");
  EXPECT_EQ(PlayerPrefsValueName(""), "_h5381");
  // 0xE9 counts as 0xFFFFFFE9: (5381 * 33) ^ 0xFFFFFFE9.
  EXPECT_EQ(PlayerPrefsHash("\xE9"), (5381u * 33u) ^ 0xFFFFFFE9u);
}

TEST_F(PrefsFixture, ValuesRoundTripAndSurviveReopening)
{
  EXPECT_TRUE(PlayerPrefs::TrySetInt("score", -42));
  EXPECT_TRUE(PlayerPrefs::TrySetFloat("volume", 0.25f));
  EXPECT_TRUE(PlayerPrefs::TrySetString("name", "Zo\xC3\xAB"));
  // Each operation opens the store anew: these reads see what another process would.
  EXPECT_EQ(PlayerPrefs::GetInt("score", 7), -42);
  // 0.25 is a power of two and so exact in binary floating point, which allows comparing with ==
  // after the round trip.
  EXPECT_EQ(PlayerPrefs::GetFloat("volume", 1.0f), 0.25f);
  EXPECT_EQ(PlayerPrefs::GetString("name", "none"), "Zo\xC3\xAB");
  EXPECT_TRUE(PlayerPrefs::HasKey("score"));
  EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 9), 9);
}

TEST_F(PrefsFixture, AValueOfAnotherKindReadsAsMissing)
{
  PlayerPrefs::TrySetInt("i", 5);
  PlayerPrefs::TrySetFloat("f", 2.5f);
  PlayerPrefs::TrySetString("s", "text");
  EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f) << "4 bytes are no float";
  EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1) << "8 bytes are no int";
  EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
  // One byte is stored here, the terminator. An entry of no bytes at all reads as missing instead,
  // as the "zero" entry in the next test shows.
  PlayerPrefs::TrySetString("empty", "");
  EXPECT_EQ(PlayerPrefs::GetString("empty", "d"), "") << "an empty text still has its terminator";
}

TEST_F(PrefsFixture, PlainNamesAreReadAsAFallbackAndDeletedWithTheKey)
{
  // Goes round PlayerPrefs to store entries under their bare names, without the "_h" and hash that
  // PlayerPrefsValueName adds.
  ASSERT_TRUE(PlatformUpdatePreferences("Tiny Company", "Sample Game", [](PreferenceValues& values) {
    // The explicit length 4 keeps the zero bytes; without it the string would end after the first
    // byte. Low byte first, the four bytes read as 11.
    values["legacy"] = PreferenceValue{kPreferenceDword, std::string("\x0B\0\0\0", 4)};
    values["zero"] = PreferenceValue{kPreferenceString, std::string()};
  }));
  EXPECT_EQ(PlayerPrefs::GetInt("legacy", 0), 11);
  EXPECT_EQ(PlayerPrefs::GetString("zero", "d"), "d") << "a string of length 0";
  // From here the hashed entry has to win over the bare one: 12, not 11.
  PlayerPrefs::TrySetInt("legacy", 12);
  EXPECT_EQ(PlayerPrefs::GetInt("legacy", 0), 12);
  PlayerPrefs::DeleteKey("legacy");
  // Had the delete left the bare entry, the fallback would find it and the key would seem to come
  // back with its old value.
  EXPECT_FALSE(PlayerPrefs::HasKey("legacy"));
  PreferenceValues values;
  ASSERT_TRUE(PlatformReadPreferences("Tiny Company", "Sample Game", values));
  EXPECT_EQ(values.count("legacy"), 0u);
}

TEST_F(PrefsFixture, WithoutSettingsSetsFailAndGetsGiveDefaults)
{
  g_HaveSettings = false;
  EXPECT_FALSE(PlayerPrefs::TrySetInt("a", 1));
  EXPECT_EQ(PlayerPrefs::GetInt("a", 3), 3);
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  // The refusal has to come before any folder is made, not just before the file is written.
  EXPECT_FALSE(std::filesystem::exists(Root()));
}

TEST_F(PrefsFixture, DeleteAllRemovesTheProductAndKeepsTheCompany)
{
  PlayerPrefs::TrySetInt("a", 1);
  // The store asks for the identity again on the next call, so this is enough to move to another
  // product's file.
  g_Product = "Other Game";
  PlayerPrefs::TrySetInt("b", 2);
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  g_Product = "Sample Game";
  EXPECT_EQ(PlayerPrefs::GetInt("a", 0), 1) << "another product of the company stays";
  EXPECT_TRUE(std::filesystem::is_directory(Root() / "Tiny Company"));

  // An empty product names no key: nothing of the company may go.
  g_Product = "";
  EXPECT_FALSE(PlayerPrefs::TrySetInt("c", 3));
  PlayerPrefs::DeleteAll();
  g_Product = "Sample Game";
  EXPECT_EQ(PlayerPrefs::GetInt("a", 0), 1);
}

TEST_F(PrefsFixture, NamesNeverLeaveTheStoreFolder)
{
  // Parent steps, an absolute path, the two dot names and both kinds of slash: each would change
  // the folder if used as a path unaltered.
  const char* products[] = {"../../escaped", "/tmp/absolute", "..", ".", "a/b\\c", "..\\up"};
  for (const char* product : products)
  {
    g_Product = product;
    ASSERT_TRUE(PlayerPrefs::TrySetInt("k", 1)) << product;
    EXPECT_EQ(PlayerPrefs::GetInt("k", 0), 1) << product;
  }
  g_Company = "../company";
  g_Product = "p";
  ASSERT_TRUE(PlayerPrefs::TrySetInt("k", 1));

  // Everything written lies below the store's root, one file per product.
  std::size_t files = 0;
  // Starts at config, two levels above the store's root, so that a file which climbed out of the
  // root is still met.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(config))
  {
    if (!entry.is_regular_file())
      continue;
    std::string path = std::filesystem::relative(entry.path(), Root()).string();
    // rfind with position 0 matches only at the start, so 0 means the path begins with ".." and
    // leaves the root.
    EXPECT_NE(path.rfind("..", 0), 0u) << entry.path();
    if (entry.path().extension() == ".prefs")
      ++files;
  }
  // Six products of the first company and "p" of the second. Two names mapped to the same file, or
  // a file written outside config, would make the count fall short.
  EXPECT_EQ(files, 7u);
  EXPECT_FALSE(std::filesystem::exists(config / "escaped"));
}

TEST_F(PrefsFixture, ConcurrentWritersLoseNoValue)
{
  // All 100 keys go into one product's file. If two writers could both start from the same old
  // contents, the later write would drop the other's key.
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([t] {
      for (int i = 0; i < 25; ++i)
        PlayerPrefs::TrySetInt(("w" + std::to_string(t) + "_" + std::to_string(i)).c_str(), i);
    });
  for (std::thread& writer : writers)
    writer.join();
  // Stored values run from 0 to 24, so the default of -1 can only mean a lost key.
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 25; ++i)
      ASSERT_EQ(PlayerPrefs::GetInt(("w" + std::to_string(t) + "_" + std::to_string(i)).c_str(), -1), i);
}

TEST_F(PrefsFixture, ADamagedFileIsKeptAsideAndNeverWrittenOver)
{
  // Also creates the folders, which opening the stream below would not do.
  PlayerPrefs::TrySetInt("a", 1);
  std::string path;
  ASSERT_TRUE(PlatformPreferenceFilePath("Tiny Company", "Sample Game", path));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "ZPRF\x01\0\0\0\xFF\xFF";
  // The default 5 shows that the stored 1 is gone with the damaged contents; the next set then
  // starts a new file.
  EXPECT_EQ(PlayerPrefs::GetInt("a", 5), 5);
  EXPECT_TRUE(PlayerPrefs::TrySetInt("b", 2));
  EXPECT_EQ(PlayerPrefs::GetInt("b", 0), 2);
  EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
}

namespace
{
const char kTooLarge[] = "was not stored: the preferences would be larger than 64 MB.";

std::uintmax_t FileSize(const std::string& path)
{
  // With an error code the call does not throw; for a file that cannot be read it returns the
  // largest value, which fails the size checks below.
  std::error_code ignored;
  return std::filesystem::file_size(path, ignored);
}
}

// A value that would take the file past the bound the reader keeps is refused:
// had it been written, every later read and write of the game would fail.
TEST_F(PrefsFixture, AValuePastTheFileBoundIsRefusedAndTheFileStaysReadable)
{
  ASSERT_TRUE(PlayerPrefs::TrySetInt("score", 1));
  std::string path;
  ASSERT_TRUE(PlatformPreferenceFilePath("Tiny Company", "Sample Game", path));
  // The file with "score" and a string "big" of n bytes: 12 bytes of header, per
  // value 12 bytes of sizes and type, its name and data (a string ends in a 0).
  const std::size_t withScore = FileSize(path);
  // The stored name is "big_h193415401", 14 bytes, so the entry takes 12 + 14 + 1 = 27 bytes
  // besides the text.
  const std::size_t bigEntry = 12 + PlayerPrefsValueName("big").size() + 1;
  // With a text of this length the file has exactly the maximum size, which is still allowed; one
  // byte more is refused. This holds only while "score" is the sole other entry, hence the
  // DeleteKey that ends each round.
  const std::size_t largest = kPreferenceFileMaximumSize - withScore - bigEntry;
  struct Case
  {
    std::size_t size;
    bool stored;
  };
  // The last, small value shows that the refusals leave no lasting effect.
  const Case cases[] = {{largest - 1, true}, {largest, true}, {largest + 1, false}, {largest + 4096, false}, {100, true}};
  int score = 1;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.size);
    const std::uintmax_t before = FileSize(path);
    EngineString value(c.size, 'v');
    {
      // Lives for this one set, so the count covers no message of an earlier round.
      LogCapture log;
      EXPECT_EQ(PlayerPrefs::TrySetString("big", value), c.stored);
      EXPECT_EQ(log.Count(kTooLarge), c.stored ? 0u : 1u);
    }
    EXPECT_LE(FileSize(path), kPreferenceFileMaximumSize);
    if (!c.stored)
    {
      EXPECT_EQ(FileSize(path), before) << "the file stays as it was";
    }
    // A read and a write after each.
    EXPECT_EQ(PlayerPrefs::GetInt("score", -1), score);
    // After a refusal the key is absent, as the round before deleted it, so the default "none"
    // with its 4 characters comes back.
    EXPECT_EQ(PlayerPrefs::GetString("big", "none").size(), c.stored ? c.size : 4u);
    EXPECT_TRUE(PlayerPrefs::TrySetInt("score", ++score)) << "a value of the same size still fits";
    EXPECT_EQ(PlayerPrefs::GetInt("score", -1), score);
    PlayerPrefs::DeleteKey("big");
    EXPECT_FALSE(PlayerPrefs::HasKey("big"));
  }
  EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

// A file past the bound (written by something else) is damaged: it goes aside on
// the first read and the game goes on with empty preferences.
TEST_F(PrefsFixture, AFileLargerThanTheBoundIsMovedAsideOnRead)
{
  ASSERT_TRUE(PlayerPrefs::TrySetInt("score", 1));
  std::string path;
  ASSERT_TRUE(PlatformPreferenceFilePath("Tiny Company", "Sample Game", path));
  // A well-formed file of one binary value, one byte too many.
  const std::string name = "blob";
  // The two 12s are the file header and the entry's three 4-byte fields: name size, type and data
  // size. With the 4-byte name the total is the maximum plus one.
  const std::size_t dataSize = kPreferenceFileMaximumSize + 1 - 12 - 12 - name.size();
  std::string head("ZPRF\x01\0\0\0\x01\0\0\0", 12);
  const std::uint32_t nameSize = std::uint32_t(name.size());
  head.append(reinterpret_cast<const char*>(&nameSize), 4);
  head += name;
  for (std::uint32_t word : {std::uint32_t(kPreferenceBinary), std::uint32_t(dataSize)})
    head.append(reinterpret_cast<const char*>(&word), 4);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head;
  }
  // Zeros up to the stated size: only the size makes the file damaged.
  std::filesystem::resize_file(path, head.size() + dataSize);
  ASSERT_EQ(FileSize(path), kPreferenceFileMaximumSize + 1);

  EXPECT_EQ(PlayerPrefs::GetInt("score", 5), 5);
  EXPECT_FALSE(PlayerPrefs::HasKey("blob"));
  EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
  EXPECT_EQ(FileSize(path + ".damaged"), kPreferenceFileMaximumSize + 1) << "kept whole";
  EXPECT_TRUE(PlayerPrefs::TrySetInt("score", 3));
  EXPECT_EQ(PlayerPrefs::GetInt("score", 5), 3);
  // The new file holds just "score"; nothing of the large one was carried over.
  EXPECT_LT(FileSize(path), 1024u);
}

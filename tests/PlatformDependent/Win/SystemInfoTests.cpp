/*
 * Checks the machine queries and the pure helpers beside them. The helpers are fed tables of input
 * and expected answer, while the real machine's answers differ from host to host and are tested
 * only for plausible form. The last test also asks from several threads at once.
 */
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "PlatformDependent/Win/SystemInfo.h"
#include "Runtime/Utilities/GenerateHash.h"

TEST(GenerateHash, GivesTheSha1AsLowercaseHex)
{
  EXPECT_EQ(GenerateHash("abc", 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(GenerateHash("", 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(SystemInfo, LocaleNamesMapToTheEngineLanguageNumbers)
{
  struct Case { const char* locale; int number; };
  // The whole language part has to match, not a prefix of it: "en" gives 10 with or without a
  // country and encoding, but "eng" gives 40, as do null, the empty string and unknown languages.
  const Case cases[] = {
    {"af_ZA.UTF-8", 0}, {"en_US.UTF-8", 10}, {"en", 10}, {"de_DE@euro", 15}, {"nb_NO.UTF-8", 26},
    {"hr_HR", 31}, {"sr_RS@latin", 31}, {"vi_VN", 39}, {"pt_BR.UTF-8", 28}, {"zh_CN.GB18030", 6},
    {"C", 40}, {"POSIX", 40}, {"", 40}, {"xx_YY", 40}, {"eng", 40}, {nullptr, 40},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SystemLanguageFromLocaleName(c.locale), c.number) << (c.locale != nullptr ? c.locale : "(null)");
}

TEST(SystemInfo, ProcessorNamesLoseLeadingBlanksAndKeepTheLastOfEachRun)
{
  struct Case { const char* raw; const char* tidy; };
  // Whichever blank ends a run is the one that stays, so two spaces and a tab leave the tab, and
  // two trailing spaces leave one.
  const Case cases[] = {
    {"  Intel(R) Core(TM) i7", "Intel(R) Core(TM) i7"},
    {"AMD  \tRyzen 7", "AMD\tRyzen 7"},
    {"Name  ", "Name "},
    {" \t ", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TidyProcessorName(c.raw), c.tidy) << c.raw;
}

TEST(SystemInfo, MemoryIsRoundedUpToWholeMiB)
{
  EXPECT_EQ(MemoryBytesToMB(0), 0);
  EXPECT_EQ(MemoryBytesToMB(1), 1);
  EXPECT_EQ(MemoryBytesToMB(1ull << 20), 1);
  EXPECT_EQ(MemoryBytesToMB((1ull << 20) + 1), 2);
}

TEST(SystemInfo, MachineAnswersAreSaneAndCachedAcrossThreads)
{
  EXPECT_GE(GetProcessorCount(), 1);
  EXPECT_GT(GetSystemMemorySizeMB(), 0);
  EXPECT_FALSE(GetProcessorName().empty());
  EXPECT_FALSE(GetDeviceName().empty());
  EXPECT_NE(GetOperatingSystemText().find("64bit"), EngineString::npos);
  EXPECT_EQ(GetTempFolder().back(), '/');

  // Many threads asking at once all see one identifier of 40 hexadecimal digits.
  std::vector<EngineString> seen(8);
  // Each thread writes its own element of a vector sized beforehand, so no lock is needed; the
  // joins come before the first read.
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&seen, i] { seen[i] = GetDeviceUniqueIdentifier(); });
  for (std::thread& thread : threads)
    thread.join();
  for (const EngineString& id : seen)
    EXPECT_EQ(id, seen[0]);
  ASSERT_EQ(seen[0].size(), 40u);
  EXPECT_EQ(seen[0].find_first_not_of("0123456789abcdef"), EngineString::npos);
  EngineString model = GetDeviceModel();
  EXPECT_NE(model.find(" MB)"), EngineString::npos) << model;
}

/*
 * Checks how property names become integer ids and back. Built-in names have fixed ids in groups
 * marked by the top bits, and other names take consecutive ids from a table shared by the whole
 * process. Because other tests may have filled that table already, expectations are relative to
 * the count read at the start. The last tests cover registration from several threads and release
 * of the table.
 */
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <cstring>
#include <unistd.h>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Utilities/RuntimeInitializeRegistry.h"

TEST(FastPropertyNames, BuiltinNamesAndAliasesTakeTheirGroupIds)
{
  struct Case { const char* name; unsigned id; const char* canonical; };
  // An id is a group base plus a position in the group: the position of light 3 is 4 + 3 = 7.
  // Aliases share the id of another name, and GetName gives back the canonical one, not the
  // spelling passed in.
  const Case cases[] = {
    {"_WorldSpaceCameraPos", 0x40000000u + 19, "_WorldSpaceCameraPos"},
    {"zentu_LightColor0", 0x40000000u, "zentu_LightColor0"},
    {"glstate_light2_diffuse", 0x40000002u, "zentu_LightColor2"},
    {"glstate_light3_position", 0x40000007u, "zentu_LightPosition3"},
    {"glstate_light1_attenuation", 0x4000000Du, "zentu_LightAtten1"},
    {"glstate_light0_spotDirection", 0x40000008u, "glstate_light0_spotDirection"},
    {"_glesFogParams", 0x40000000u + 95, "_glesFogParams"},
    {"zentu_World2Shadow0", 0x80000002u, "_World2Shadow"},
    {"zentu_World2Shadow", 0x80000002u, "_World2Shadow"},
    {"zentu_World2Shadow3", 0x80000005u, "_World2Shadow3"},
    {"_LightMatrix0", 0x8000000Bu, "_LightMatrix0"},
    {"white", 0xC0000000u, "white"},
    {"zentu_RandomRotation16", 0xC000000Du, "zentu_RandomRotation16"},
  };
  const int before = GetFastPropertyNameCount();
  for (const Case& c : cases)
  {
    FastPropertyName name(c.name);
    // The index is signed, so ids from 0x80000000 up are negative; the cast lets them compare with
    // the table.
    EXPECT_EQ(static_cast<unsigned>(name.index), c.id) << c.name;
    EXPECT_TRUE(name.IsBuiltin()) << c.name;
    EXPECT_STREQ(name.GetName(), c.canonical) << c.name;
  }
  EXPECT_EQ(GetFastPropertyNameCount(), before) << "built-in names take no run-time id";
}

TEST(FastPropertyNames, OtherNamesTakeTheNextRunTimeIdOnce)
{
  // The count doubles as the next id to be handed out.
  const int before = GetFastPropertyNameCount();
  FastPropertyName first("_PropertyNameTestFirst");
  FastPropertyName second("_PropertyNameTestSecond");
  EXPECT_EQ(first.index, before);
  EXPECT_EQ(second.index, before + 1);
  EXPECT_EQ(FastPropertyName("_PropertyNameTestFirst"), first);
  EXPECT_EQ(GetFastPropertyNameCount(), before + 2) << "a second registration takes no id";
  EXPECT_STREQ(second.GetName(), "_PropertyNameTestSecond");
  FastPropertyName otherCase("_propertynametestfirst");
  EXPECT_NE(otherCase, first) << "names differ by case";
  // Shares its prefix with the built-in light names but is registered like an ordinary one.
  FastPropertyName stateMatrix("glstate_matrix_mvp");
  EXPECT_FALSE(stateMatrix.IsBuiltin()) << "state matrices are not property ids";
  EXPECT_GE(stateMatrix.index, 0);
}

TEST(FastPropertyNames, UnknownIdsHaveNoName)
{
  FastPropertyName none;
  EXPECT_EQ(none.index, -1);
  EXPECT_STREQ(none.GetName(), "<noninit>");
  FastPropertyName neverHandedOut;
  neverHandedOut.index = GetFastPropertyNameCount() + 1000;
  EXPECT_STREQ(neverHandedOut.GetName(), "<noninit>");
  FastPropertyName pastTheBuiltins;
  // _glesFogParams holds position 95 in this group, so 96 is one past the last known name.
  pastTheBuiltins.index = 0x40000000 + 96;
  EXPECT_STREQ(pastTheBuiltins.GetName(), "<noninit>");
}

TEST(FastPropertyNames, ThreadsAgreeOnTheIdOfAName)
{
  // Loading threads read material property names while the main thread registers.
  const int kNames = 200;
  // Sized before the threads start, and each thread writes its own row, so the results need no
  // lock.
  std::vector<std::vector<int> > ids(4, std::vector<int>(kNames));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &ids]() {
      for (int i = 0; i < kNames; ++i)
      {
        // Even threads count up and odd ones down, so a name may be new to one thread and already
        // registered by another.
        const int n = (t % 2 == 0) ? i : kNames - 1 - i;
        ids[t][n] = FastPropertyName(("_ThreadedPropertyName" + std::to_string(n)).c_str()).index;
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int i = 0; i < kNames; ++i)
  {
    for (int t = 1; t < 4; ++t)
      EXPECT_EQ(ids[t][i], ids[0][i]) << i;
    // Sharing an id across threads is not enough: two names must not get the same one.
    for (int j = 0; j < i; ++j)
      ASSERT_NE(ids[0][j], ids[0][i]);
  }
}

namespace
{
// Releases the name table as engine shutdown does, then registers a name again.
[[noreturn]] void ReleaseTableAndRegisterAgain()
{
  // Its id is kept over the release, to compare with later ids and to look up afterwards.
  FastPropertyName before("_PropertyNameBeforeRelease");
  RuntimeCleanupFunction release = nullptr;
  RuntimeInitializeRegistry& registry = GetRuntimeInitializeRegistry();
  // The table's cleanup is reached through the registry under its registered name, so renaming
  // that entry breaks this test with exit code 2.
  for (int i = 0; i < registry.GetInitializedCount(); ++i)
    if (std::strcmp(registry.GetInitialized(i).name, "FastPropertyNames") == 0)
      release = registry.GetInitialized(i).cleanup;
  if (release == nullptr)
    _exit(2);
  release();
  FastPropertyName after("_PropertyNameAfterRelease");
  FastPropertyName again("_PropertyNameBeforeRelease");
  // Numbering goes on after the release: even the name registered before gets a new, higher id.
  const bool fresh = after.index > before.index && again.index > after.index;
  // The old id must resolve to no name rather than to whichever property came next.
  const bool named = std::strcmp(after.GetName(), "_PropertyNameAfterRelease") == 0 && std::strcmp(before.GetName(), "<noninit>") == 0;
  // _exit ends the process at once, without running static destructors after the table has been
  // released by hand.
  _exit(fresh && named ? 0 : 1);
}
}

// An id held from before the table was released never names another property.
TEST(FastPropertyNamesDeathTest, IdsAfterAReleaseOfTheTableAreNeverOnesHandedOutBefore)
{
  // The release runs in a child process, so the table used by the other tests stays intact; the
  // outcome comes back as the exit code.
  EXPECT_EXIT(ReleaseTableAndRegisterAgain(), ::testing::ExitedWithCode(0), "");
}

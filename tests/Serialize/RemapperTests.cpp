/*
 * Checks that the remapper gives out even instance IDs for pairs of file and local ID and finds
 * the pair again from the ID. Two tests run the same operations on it and on a plain model built
 * from ordered maps, then compare the answers. IDs come from a counter, so each creating,
 * forgetting or removing call must reach both sides in the same order, or later IDs drift apart.
 * The other two tests use fixed numbers for a missing file and for a reserved range.
 */
#include <gtest/gtest.h>
#include <climits>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>
#include "Runtime/Serialize/Remapper.h"

namespace
{
  // The two ordered maps the remapper used to be, as the reference for what it
  // answers: (file, local) -> ID and ID -> (file, local), the newer owner of an
  // ID handed out twice winning the reverse entry.
  struct ReferenceRemapper
  {
    std::map<std::pair<SInt32, SInt32>, SInt32> forward;
    std::map<SInt32, std::pair<SInt32, SInt32>> reverse;
    SInt32 highest = 0;

    // The counter is raised before use, so the first ID is 2 and 0 stays free for no object. If
    // the counter was set back, the new pair takes over the reverse entry while the older pair
    // keeps its forward one.
    SInt32 GetOrCreate(SInt32 file, SInt32 local)
    {
      auto it = forward.find({file, local});
      if (it != forward.end())
        return it->second;
      highest += 2;
      forward[{file, local}] = highest;
      reverse[highest] = {file, local};
      return highest;
    }
    // Goes through the reverse map, so only the current owner of the ID is dropped. If pairs A and
    // B both got 42, with B later, forgetting 42 removes B, and A still answers 42.
    void Forget(SInt32 id)
    {
      auto it = reverse.find(id);
      if (it == reverse.end())
        return;
      forward.erase(it->second);
      reverse.erase(it);
    }
    // Pairs sort by file first, so a file's entries lie together, and starting at INT32_MIN
    // includes negative local IDs. The result is in ascending local order. The reverse entry goes
    // by ID alone, even if a pair of another file has since taken that ID over.
    std::vector<SInt32> RemoveFile(SInt32 file)
    {
      std::vector<SInt32> out;
      auto it = forward.lower_bound({file, INT32_MIN});
      while (it != forward.end() && it->first.first == file)
      {
        out.push_back(it->second);
        reverse.erase(it->second);
        it = forward.erase(it);
      }
      return out;
    }
  };

  std::vector<SInt32> RemoveFile(Remapper& remapper, SInt32 file)
  {
    InstanceIDVector out;
    remapper.RemoveFile(file, out);
    return std::vector<SInt32>(out.begin(), out.end());
  }
}

TEST(Remapper, LocalIDsWithGapsKeepTheirIDsAndLeaveInLocalOrder)
{
  struct Case { const char* name; std::vector<SInt32> locals; };
  // The patterns vary spacing, sign and order of arrival, since none of these may affect which ID
  // a pair gets or the order in which a removed file's IDs are returned.
  const Case cases[] = {
    {"dense from 1", {1, 2, 3, 4, 5, 6, 7, 8}},
    {"every seventh", {7, 14, 21, 28, 35, 42}},
    {"descending", {300, 200, 100, 3, 2, 1}},
    {"far first, then dense up to it", {200, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 100, 150}},
    {"negative and zero", {-5, 0, -1, 3, INT32_MIN}},
    {"huge", {INT32_MAX, 1000000000, 1, INT32_MAX - 1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Remapper remapper;
    ReferenceRemapper reference;
    // Another file's IDs in between must not mix in.
    for (size_t i = 0; i < c.locals.size(); ++i)
    {
      EXPECT_EQ(remapper.GetOrCreateInstanceID(3, c.locals[i]), reference.GetOrCreate(3, c.locals[i]));
      EXPECT_EQ(remapper.GetOrCreateInstanceID(1, SInt32(i)), reference.GetOrCreate(1, SInt32(i)));
    }
    std::vector<SInt32> ids;
    for (SInt32 local : c.locals)
    {
      SInt32 id = reference.forward[{3, local}];
      ids.push_back(id);
      EXPECT_EQ(remapper.GetOrCreateInstanceID(3, local), id) << local;
      SerializedObjectIdentifier found;
      ASSERT_TRUE(remapper.FindFileAndLocalID(id, found));
      EXPECT_EQ(found.serializedFileIndex, 3);
      EXPECT_EQ(found.localIdentifierInFile, local);
    }
    // Compared as vectors, so the order of the removed IDs counts as well as their values.
    EXPECT_EQ(RemoveFile(remapper, 3), reference.RemoveFile(3));
    SerializedObjectIdentifier gone;
    for (SInt32 id : ids)
      EXPECT_FALSE(remapper.FindFileAndLocalID(id, gone)) << id;
    // What remains are the IDs of file 1, which the removal of file 3 must leave alone.
    EXPECT_EQ(remapper.Size(), reference.reverse.size());
    // Asked again, a removed file's objects get new IDs.
    EXPECT_EQ(remapper.GetOrCreateInstanceID(3, c.locals[0]), reference.GetOrCreate(3, c.locals[0]));
  }
}

TEST(Remapper, NoFileGivesNoID)
{
  Remapper remapper;
  // A negative file index gives 0 and leaves no entry behind, as the size shows.
  EXPECT_EQ(remapper.GetOrCreateInstanceID(-1, 5), 0);
  EXPECT_EQ(remapper.Size(), 0u);
  SerializedObjectIdentifier found;
  EXPECT_FALSE(remapper.FindFileAndLocalID(2, found));
  EXPECT_EQ(found.serializedFileIndex, -1);
  EXPECT_EQ(found.localIdentifierInFile, 0);
}

// Many files, forgotten IDs whose buckets are shared with others, removed files,
// a counter set back so IDs are handed out twice: every answer as the ordered
// maps gave it.
TEST(Remapper, AnswersAsTheOrderedMapsUnderMixedUse)
{
  Remapper remapper;
  ReferenceRemapper reference;
  // A fixed seed repeats the same sequence in each run, so a failure can be reproduced. The shift
  // drops the low bits, which repeat quickly in this kind of generator.
  std::uint32_t seed = 777;
  auto next = [&]() { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
  std::vector<SInt32> given;
  int mismatches = 0;
  // Stops at the first difference, because afterwards the two sides may differ everywhere and the
  // later steps would tell nothing.
  for (int step = 0; step < 60000 && mismatches == 0; ++step)
  {
    unsigned op = next() % 100;
    // Files are 0, 3, 6 and 9; the removal loop at the end has to cover the same four.
    SInt32 file = SInt32(next() % 4) * 3;
    if (op < 70)
    {
      SInt32 local;
      unsigned kind = next() % 10;
      // Most local IDs are dense from 1 to 3000. The rest are multiples of 7 including 0, small
      // negatives from -50 to -1, and large ones up to 1099999 * 17 = 18699983, which still fits
      // 32 bits.
      if (kind < 6)
        local = SInt32(next() % 3000) + 1;
      else if (kind < 7)
        local = SInt32(next() % 400) * 7;
      else if (kind < 8)
        local = -SInt32(next() % 50) - 1;
      else
        local = SInt32(1000000 + next() % 100000) * 17;
      SInt32 id = reference.GetOrCreate(file, local);
      mismatches += remapper.GetOrCreateInstanceID(file, local) != id;
      given.push_back(id);
    }
    else if (op < 85 && !given.empty())
    {
      // IDs 2048 apart share a bucket of the first table size.
      SInt32 id = given[next() % given.size()] + (next() % 2 == 0 ? 0 : 2048);
      // A shifted ID may belong to nobody, in which case forgetting it must change nothing on
      // either side.
      reference.Forget(id);
      remapper.ForgetInstanceID(id);
    }
    else if (op < 86)
      mismatches += RemoveFile(remapper, file) != reference.RemoveFile(file);
    else if (op < 87 && reference.highest > 100)
    {
      // Going back by 40 hands out the next 20 IDs a second time. The check for more than 100
      // keeps the counter positive.
      reference.highest -= 40;
      remapper.SetHighestInstanceID(reference.highest);
    }
    else if (!given.empty())
    {
      // Asks for a known ID or one of its neighbours, 2 below or above, so forgotten and unused
      // IDs are looked up too.
      SInt32 id = given[next() % given.size()] + SInt32(next() % 3) * 2 - 2;
      SerializedObjectIdentifier found;
      auto it = reference.reverse.find(id);
      bool known = remapper.FindFileAndLocalID(id, found);
      mismatches += known != (it != reference.reverse.end());
      if (known && it != reference.reverse.end())
        mismatches += found.serializedFileIndex != it->second.first || found.localIdentifierInFile != it->second.second;
    }
    mismatches += remapper.Size() != reference.reverse.size();
  }
  EXPECT_EQ(mismatches, 0);
  for (const auto& [id, key] : reference.reverse)
  {
    SerializedObjectIdentifier found;
    ASSERT_TRUE(remapper.FindFileAndLocalID(id, found)) << id;
    EXPECT_EQ(found.serializedFileIndex, key.first);
    EXPECT_EQ(found.localIdentifierInFile, key.second);
  }
  for (SInt32 file = 0; file < 12; file += 3)
    EXPECT_EQ(RemoveFile(remapper, file), reference.RemoveFile(file));
  EXPECT_EQ(remapper.Size(), 0u);
}

TEST(Remapper, ReservedRangeAnswersForItsFileAlone)
{
  Remapper remapper;
  SInt32 before = remapper.GetOrCreateInstanceID(2, 1);
  // Puts the counter at 100, so the range begins right above the IDs given so far.
  remapper.SetHighestInstanceID(100);
  remapper.ReserveRange(2, 102, 122);
  // Inside the range the ID is computed as 102 + 2 * 3 = 108. Local 11 would come to 124, past the
  // end at 122, and local -1 to 100, before the start, so both give 0.
  EXPECT_EQ(remapper.GetOrCreateInstanceID(2, 3), 108);
  EXPECT_EQ(remapper.GetOrCreateInstanceID(2, 11), 0);
  EXPECT_EQ(remapper.GetOrCreateInstanceID(2, -1), 0);
  SerializedObjectIdentifier found;
  // The way back is (110 - 102) / 2 = local 4.
  ASSERT_TRUE(remapper.FindFileAndLocalID(110, found));
  EXPECT_EQ(found.serializedFileIndex, 2);
  EXPECT_EQ(found.localIdentifierInFile, 4);
  remapper.ClearReservedRange();
  // The file's persistent IDs were never touched by the run.
  EXPECT_EQ(remapper.GetOrCreateInstanceID(2, 1), before);
  EXPECT_FALSE(remapper.FindFileAndLocalID(110, found));
}

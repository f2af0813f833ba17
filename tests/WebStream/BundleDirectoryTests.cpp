/*
 * Checks the bundle directory parser with input built byte by byte: a big-endian entry count, then
 * for each entry a name ended by zero, an offset and a size. Directory writes the count it is
 * given, not the number of entries it gets, so the refusal cases can announce more than follows.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/WebStream/BundleDirectory.h"

namespace
{
void Word(std::vector<std::uint8_t>& out, std::uint32_t v)
{
  // Highest byte first: 0x01020304 is written as 1, 2, 3, 4.
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(std::uint8_t(v >> shift));
}

// Each size is the offset plus 100, so an entry at offset 8 must read back with size 108; a parser
// that swapped the two fields would be caught.
std::vector<std::uint8_t> Directory(std::uint32_t count, const std::vector<std::pair<std::string, std::uint32_t>>& entries)
{
  std::vector<std::uint8_t> out;
  Word(out, count);
  for (const auto& [name, offset] : entries)
  {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    Word(out, offset);
    Word(out, offset + 100);
  }
  return out;
}
}

TEST(BundleDirectory, ReadsEveryEntryInOrder)
{
  std::vector<std::uint8_t> bytes = Directory(2, {{"CAB-a", 8}, {"sharedassets0.assets", 0x01020304}});
  std::vector<BundleDirectoryEntry> entries;
  ASSERT_TRUE(ParseBundleDirectory(bytes.data(), bytes.size(), entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "CAB-a");
  EXPECT_EQ(entries[0].offset, 8u);
  EXPECT_EQ(entries[0].size, 108u);
  EXPECT_EQ(entries[1].name, "sharedassets0.assets");
  EXPECT_EQ(entries[1].offset, 0x01020304u);
}

// Each fault leaves nothing behind: a caller never sees half a directory.
TEST(BundleDirectory, RefusesWhatTheBytesCannotHold)
{
  const std::vector<std::uint8_t> good = Directory(2, {{"a", 1}, {"b", 2}});
  struct Case
  {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {
    {"no count", {0, 0, 1}},
    {"a count past the bytes, however few entries follow", Directory(0xFFFFFFFFu, {{"a", 1}})},
    {"one entry more than there are", Directory(3, {{"a", 1}, {"b", 2}})},
    {"the last size cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
    {"a name without its zero", {0, 0, 0, 1, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}},
  };
  for (const Case& c : cases)
  {
    // Starts with one entry in the list, so the check for empty proves that a refusal clears what
    // the caller passed in.
    std::vector<BundleDirectoryEntry> entries = {BundleDirectoryEntry()};
    EXPECT_FALSE(ParseBundleDirectory(c.bytes.data(), c.bytes.size(), entries)) << c.what;
    EXPECT_TRUE(entries.empty()) << c.what;
  }
  // A count of zero is a valid directory of four bytes: it succeeds with no entries, unlike the
  // refusals above, which also end empty.
  std::vector<std::uint8_t> empty = Directory(0, {});
  std::vector<BundleDirectoryEntry> entries;
  EXPECT_TRUE(ParseBundleDirectory(empty.data(), empty.size(), entries));
  EXPECT_TRUE(entries.empty());
}

// View ids on the wire: the exact bits of each form at its boundaries, the
// refusals, and their text.
#include <gtest/gtest.h>
#include <string>
#include "Platform/Transport/BitStream.h"
#include "Support/BitStreamBits.h"
#include "Runtime/Network/NetworkViewID.h"

namespace
{
std::string Bits(const BitStream& stream) { return BitStreamBits(stream); }

// Neither setter's outcome is checked here, and the refusal test relies on this helper to build
// ids too large for the wire.
NetworkViewID Scene(std::uint32_t number, std::uint32_t prefix)
{
  NetworkViewID id;
  id.SetSceneID(number);
  id.SetLevelPrefix(prefix);
  return id;
}

NetworkViewID Allocated(std::uint32_t number)
{
  NetworkViewID id;
  id.SetAllocatedID(number);
  return id;
}

TEST(NetworkViewID, EachFormHasItsExactBitsAndReadsBack)
{
  struct Case { NetworkViewID id; const char* bits; };
  // Numbers go low byte first, then the leftover high bits. The short forms take 16 bits:
  // allocated numbers get 14, so 16383 fits and 16384 moves to the 32-bit form with 29. A short
  // scene id has 4 prefix bits and 10 number bits, so either number 1024 or prefix 16 forces the
  // wide form, with 15 and 14.
  const Case cases[] = {
    {NetworkViewID(), "01" "00000000" "000000"},
    {Allocated(5), "01" "00000101" "000000"},
    {Allocated(16383), "01" "11111111" "111111"},
    {Allocated(16384), "101" "00000000" "01000000" "00000000" "00000"},
    {Allocated(536870911), "101" "11111111" "11111111" "11111111" "11111"},
    {Scene(1023, 15), "00" "1111" "11111111" "11"},
    {Scene(1024, 0), "100" "00000000" "0000000" "00000000" "000100"},
    {Scene(3, 16), "100" "00010000" "0000000" "00000011" "000000"},
  };
  for (const Case& test : cases)
  {
    BitStream stream;
    ASSERT_TRUE(WriteNetworkViewID(test.id, stream)) << test.id.ToString().c_str();
    EXPECT_EQ(Bits(stream), test.bits) << test.id.ToString().c_str();
    // Starting from 77 shows that the read really assigns the id, even when the expected one is
    // the default.
    NetworkViewID back = Allocated(77);
    ASSERT_TRUE(ReadNetworkViewID(back, stream));
    EXPECT_EQ(back, test.id) << test.id.ToString().c_str();
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
  }
}

TEST(NetworkViewID, IdsNoFormCarriesWriteNothingAndFail)
{
  // Each id is one past a wide limit: 2^29 for allocated numbers, 2^14 for scene numbers, 2^15 for
  // prefixes.
  for (const NetworkViewID& id : {Allocated(536870912), Scene(16384, 0), Scene(5, 32768)})
  {
    BitStream stream;
    EXPECT_FALSE(WriteNetworkViewID(id, stream)) << id.ToString().c_str();
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
  }
}

TEST(NetworkViewID, ShortStreamsAndTheUndefinedWideFormAreRefused)
{
  struct Case { const char* bits; };
  const Case cases[] = {
    {"010000000000000"},                     // 15 bits
    {"1010000000000000000000000000000"},    // 32-bit form, 31 bits in all
    {"1100000000000000000000000000000000"}, // the 64-bit form
  };
  for (const Case& test : cases)
  {
    BitStream stream;
    for (const char* c = test.bits; *c; ++c)
      stream.WriteBit(*c == '1');
    // A refused read must replace the 9 with the default id and leave the read position at the
    // start, although the leading bits had to be examined to pick the form.
    NetworkViewID id = Allocated(9);
    EXPECT_FALSE(ReadNetworkViewID(id, stream)) << test.bits;
    EXPECT_EQ(id, NetworkViewID()) << test.bits;
    EXPECT_EQ(stream.GetReadOffset(), 0u) << test.bits;
  }
}

TEST(NetworkViewID, TextNamesTheKindNumberAndPrefix)
{
  EXPECT_STREQ(NetworkViewID().ToString().c_str(), "AllocatedID: 0");
  EXPECT_STREQ(Scene(7, 2).ToString().c_str(), "SceneID: 7 Level Prefix: 2");
  // Equality covers the prefix and the kind as well as the number.
  EXPECT_NE(Scene(7, 2), Scene(7, 3));
  EXPECT_NE(Scene(7, 0), Allocated(7));
}
}

// The state packer: costs and stored states of delta compression, the float
// threshold, reads from exhausted streams, strings, and unencodable view ids.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/Transport/BitStream.h"
#include "Support/BitStreamBits.h"
#include "Platform/Transport/StringCodec.h"
#include "Runtime/Network/StatePacker.h"

namespace
{
// Drives packers over in-memory bit streams and compares the exact bits written, the values read
// back or the state bytes kept. A packer given a state vector and a previous buffer works in delta
// mode: each value is compared with its counterpart in the previous state, and the value now
// agreed on is appended to the new one. A packer given just a stream and a direction keeps no
// state. Fields carry no names on the wire, so a reader must serialize the same types in the same
// order as the writer.
std::string Bits(const BitStream& stream) { return BitStreamBits(stream); }

// Copies the bytes out instead of casting the pointer, because values in a state are packed back
// to back and need not be aligned. The caller must ensure that offset + sizeof(T) lies within the
// state.
template<class T> T StoredAt(const std::vector<std::uint8_t>& state, std::size_t offset)
{
  T value;
  std::memcpy(&value, state.data() + offset, sizeof(T));
  return value;
}

TEST(StatePacker, AgainstAnEmptyStateZeroCostsOneBitAndSevenThirtyThree)
{
  BitStream stream;
  std::vector<std::uint8_t> state;
  StatePacker packer(stream, &state, nullptr, 0, false);
  int zero = 0, seven = 7;
  packer.Serialize(zero);
  packer.Serialize(seven);
  // With no previous state a value is compared with zero: 0 is unchanged and costs a lone 0 bit,
  // while 7 costs a 1 bit plus its 32 bits.
  EXPECT_EQ(Bits(stream), "0" "1" "00000000000000000000000000000111");
  // Both ints take four bytes in the state, including the one that was not sent, so later offsets
  // do not depend on what changed.
  ASSERT_EQ(state.size(), 8u);
  EXPECT_EQ(StoredAt<int>(state, 0), 0);
  EXPECT_EQ(StoredAt<int>(state, 4), 7);
  EXPECT_TRUE(packer.HasChanged());
}

TEST(StatePacker, FloatsBelowTheDeltaKeepThePreviousValueSoDriftAddsUp)
{
  const float previousValue = 1.0f;
  std::vector<std::uint8_t> previous(sizeof(float));
  std::memcpy(previous.data(), &previousValue, sizeof(float));

  BitStream first;
  std::vector<std::uint8_t> stored;
  StatePacker small(first, &stored, previous.data(), int(previous.size()), false);
  float value = 1.005f;
  small.Serialize(value, 0.01f);
  EXPECT_EQ(Bits(first), "0");
  // The change of 0.005 is under 0.01, so the state keeps 1.0, the value the receiver still has,
  // and not 1.005.
  EXPECT_EQ(StoredAt<float>(stored, 0), 1.0f);
  EXPECT_FALSE(small.HasChanged());

  BitStream second;
  std::vector<std::uint8_t> next;
  StatePacker large(second, &next, stored.data(), int(stored.size()), false);
  value = 1.012f;
  large.Serialize(value, 0.01f);
  // Measured from the stored 1.0 the change is 0.012, so flag and float go out. Had 1.005 been
  // stored, the step would be 0.007 and the drift would stay hidden.
  EXPECT_EQ(second.GetNumberOfBitsUsed(), 33u);
  EXPECT_EQ(StoredAt<float>(next, 0), 1.012f);
  EXPECT_TRUE(large.HasChanged());

  BitStream exact;
  std::vector<std::uint8_t> again;
  StatePacker zeroDelta(exact, &again, previous.data(), int(previous.size()), false);
  value = 1.0f;
  zeroDelta.Serialize(value, 0.0f);
  // A difference of 0 is not below a delta of 0, so even an equal float is sent in full.
  EXPECT_EQ(exact.GetNumberOfBitsUsed(), 33u);
}

TEST(StatePacker, ABoolIsOneBitInEveryMode)
{
  for (bool delta : {false, true})
  {
    BitStream stream;
    std::vector<std::uint8_t> state;
    StatePacker packer = delta ? StatePacker(stream, &state, nullptr, 0, false) : StatePacker(stream, false);
    bool yes = true, no = false;
    packer.Serialize(yes);
    packer.Serialize(no);
    // The bit is the value itself, with no changed flag before it; a flag would make the first
    // bool cost two bits.
    EXPECT_EQ(Bits(stream), "10");
    // In delta mode each bool still takes a whole byte of the state.
    EXPECT_EQ(state.size(), delta ? 2u : 0u);
  }
}

TEST(StatePacker, ADeltaReadFromAnExhaustedStreamGivesThePreviousValueAndClearsOk)
{
  const float previousValue = 4.5f;
  std::vector<std::uint8_t> previous(sizeof(float));
  std::memcpy(previous.data(), &previousValue, sizeof(float));
  BitStream empty;
  std::vector<std::uint8_t> stored;
  StatePacker packer(empty, &stored, previous.data(), int(previous.size()), true);
  // A value found in neither the stream nor the previous state, so the result shows which source
  // was used.
  float value = -1.0f;
  packer.Serialize(value, 0.1f);
  EXPECT_EQ(value, 4.5f);
  EXPECT_EQ(StoredAt<float>(stored, 0), 4.5f);
  EXPECT_FALSE(packer.IsOk());

  BitStream shortStream;
  // Leaves 16 bits where the plain int read needs 32.
  shortStream.Write<std::uint16_t>(3);
  StatePacker plain(shortStream, true);
  int whole = 11;
  plain.Serialize(whole);
  EXPECT_FALSE(plain.IsOk());
}

TEST(StatePacker, StringsRoundTripAndAnUnchangedOneCostsOneBitStoredOnce)
{
  BitStream wire;
  std::vector<std::uint8_t> state;
  {
    StatePacker writer(wire, &state, nullptr, 0, false);
    EngineString name = "crate";
    int after = 9;
    writer.Serialize(name);
    writer.Serialize(after);
  }
  // A four-byte length, the five characters without a terminator, then the int: 13 bytes.
  ASSERT_EQ(state.size(), 4u + 5u + 4u);
  BitStream received(wire.GetData(), wire.GetNumberOfBytesUsed());
  std::vector<std::uint8_t> readState;
  StatePacker reader(received, &readState, nullptr, 0, true);
  EngineString name;
  int after = 0;
  reader.Serialize(name);
  reader.Serialize(after);
  EXPECT_STREQ(name.c_str(), "crate");
  EXPECT_EQ(after, 9);
  // Reader and writer must end with identical states, since each serves as the previous state for
  // the next message.
  EXPECT_EQ(readState, state);

  BitStream unchanged;
  std::vector<std::uint8_t> next;
  StatePacker again(unchanged, &next, state.data(), int(state.size()), false);
  EngineString same = "crate";
  int alsoSame = 9;
  again.Serialize(same);
  again.Serialize(alsoSame);
  // One bit for the whole string and one for the int.
  EXPECT_EQ(Bits(unchanged), "00");
  EXPECT_EQ(next, state);
}

TEST(StatePacker, AStringCountPastTheBitsLeftDecodesEmptyWithoutReadingOn)
{
  BitStream hostile;
  hostile.Write<std::uint16_t>(4000);
  hostile.WriteBytes("ab", 2);
  StatePacker reader(hostile, true);
  EngineString text = "old";
  reader.Serialize(text);
  EXPECT_STREQ(text.c_str(), "");
  // The count claims far more than the two bytes that follow; the read position ends at the start,
  // so not even the count is consumed.
  EXPECT_EQ(hostile.GetReadOffset(), 0u);
}

TEST(StatePacker, AViewIdNoFormCarriesClearsOkSoTheSendIsDropped)
{
  BitStream stream;
  StatePacker packer(stream, false);
  NetworkViewID id;
  id.SetAllocatedID(1u << 29);
  int after = 3;
  packer.Serialize(id);
  // A later value that encodes normally must not set the cleared flag again.
  packer.Serialize(after);
  EXPECT_FALSE(packer.IsOk());

  BitStream fine;
  StatePacker good(fine, false);
  id.SetAllocatedID(12);
  good.Serialize(id);
  EXPECT_TRUE(good.IsOk());
  BitStream back(fine.GetData(), fine.GetNumberOfBytesUsed());
  StatePacker reader(back, true);
  NetworkViewID read;
  reader.Serialize(read);
  EXPECT_EQ(read, id);
}
}

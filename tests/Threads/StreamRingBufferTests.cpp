/*
 * Drives a byte ring in three setups: threaded with a fixed size, growable, and read-only over
 * existing bytes. A side asks for a pointer to a block, fills or reads it, then commits, which
 * hands the data or the freed room to the other side. Reader and writer have to use matching sizes
 * and alignments in the same order, because both must arrive at the same padding and the same
 * wraps. Seeded patterns make a lost or misplaced byte visible.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Threads/StreamRingBuffer.h"
#include "Runtime/Threads/Thread.h"

namespace
{
  // Gives the same bytes for the same size and seed, from a linear congruential generator. The top
  // byte of each step is taken because the low bits of such a generator repeat after short
  // periods.
  std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
  {
    std::vector<uint8_t> bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
      x = x * 1664525u + 1013904223u;
      bytes[i] = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
  }
}

TEST(StreamRingBuffer, RequestCrossingTheEndStartsAtZeroOnBothSides)
{
  StreamRingBuffer ring;
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, 64));
  char* base = static_cast<char*>(const_cast<void*>(ring.GetBufferData()));
  void* first = ring.GetWriteDataPointer(40, 4);
  ASSERT_EQ(first, base);
  std::memset(first, 'a', 40);
  ring.CommitWrites();
  const void* readFirst = ring.GetReadDataPointer(40, 4);
  ASSERT_EQ(readFirst, base);
  // Both sides now stand at offset 40 with nothing pending, so the next request has the whole ring
  // to be placed in.
  ring.CommitReads();

  // 40 + 32 passes 64: both sides move the request to offset 0.
  void* second = ring.GetWriteDataPointer(32, 4);
  EXPECT_EQ(second, base);
  std::memset(second, 'b', 32);
  ring.CommitWrites();
  const void* readSecond = ring.GetReadDataPointer(32, 4);
  EXPECT_EQ(readSecond, base);
  EXPECT_EQ(static_cast<const char*>(readSecond)[31], 'b');
  ring.CommitReads();
}

TEST(StreamRingBuffer, RequestLargerThanRingFailsInsteadOfWaiting)
{
  StreamRingBuffer ring;
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, 64));
  testing::internal::CaptureStdout();
  // Even an empty ring could never hold 65 bytes, and no second thread runs here, so waiting
  // instead of failing would hang the test.
  EXPECT_EQ(ring.GetWriteDataPointer(65, 1), nullptr);
  EXPECT_EQ(ring.GetWriteDataPointer(1, 128), nullptr);   // larger only after padding
  EXPECT_EQ(ring.GetReadDataPointer(100, 4), nullptr);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("larger than the ring"), std::string::npos);
  // The buffer still works afterwards.
  ASSERT_TRUE(ring.WriteValue<uint32_t>(77));
  // The value has to be committed before it is read on this same thread; otherwise the read would
  // wait for data that nobody else can publish.
  ring.CommitWrites();
  uint32_t value = 0;
  ASSERT_TRUE(ring.ReadValue(value));
  EXPECT_EQ(value, 77u);
}

TEST(StreamRingBuffer, CreateFailureHoldsNothing)
{
  StreamRingBuffer ring;
  testing::internal::CaptureStdout();
  // Size zero is refused in threaded mode, although the growable mode accepts it in the next test.
  EXPECT_FALSE(ring.Create(StreamRingBuffer::kModeThreaded, 0));
  EXPECT_FALSE(ring.Create(7, 128));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ring.GetBufferData(), nullptr);
  EXPECT_EQ(ring.GetBufferSize(), 0u);
  // A good create after a failed one, and Destroy twice.
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, 256));
  ring.Destroy();
  ring.Destroy();
  EXPECT_EQ(ring.GetBufferData(), nullptr);
}

TEST(StreamRingBuffer, GrowableModeGrowsByAtLeastTheStep)
{
  StreamRingBuffer ring;
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeGrowable, 0));
  ASSERT_TRUE(ring.WriteValue<uint32_t>(1));
  EXPECT_EQ(ring.GetUsedSize(), 4u);
  EXPECT_EQ(ring.GetBufferSize(), 8192u);
  std::vector<uint8_t> big = Pattern(20000, 1);
  ASSERT_TRUE(ring.WriteStreamingData(big.data(), 20000, 16));
  // The first value ends at 4 and the block is aligned to 16, so 12 bytes of padding come before
  // it and the used size is 20016.
  EXPECT_EQ(ring.GetUsedSize(), 16u + 20000u);
  EXPECT_GE(ring.GetBufferSize(), 8192u + 20000u);
  // Contents survive growth: play them back through a read-only buffer.
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(ring.GetBufferData()),
                            static_cast<const uint8_t*>(ring.GetBufferData()) + ring.GetUsedSize());
  StreamRingBuffer reader;
  reader.CreateReadOnly(copy.data(), static_cast<uint32_t>(copy.size()));
  uint32_t first = 0;
  ASSERT_TRUE(reader.ReadValue(first));
  EXPECT_EQ(first, 1u);
  std::vector<uint8_t> back(20000);
  // Needs the alignment used for writing, or the 12 padding bytes would be read as data.
  ASSERT_TRUE(reader.ReadStreamingData(back.data(), 20000, 16));
  EXPECT_EQ(back, big);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(reader.ReadStreamingData(nullptr, 1, 1));   // past the end: refused
  testing::internal::GetCapturedStdout();
}

TEST(StreamRingBuffer, GrowthPastFourGigabytesFailsCleanly)
{
  StreamRingBuffer ring;
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeGrowable, 16));
  ASSERT_TRUE(ring.WriteValue<uint32_t>(9));
  testing::internal::CaptureStdout();
  // The end of the request, 4 + 0xFFFFFFF0, still fits 32 bits, but added to the 16 bytes the ring
  // was created with it makes 0x100000000, which does not.
  EXPECT_EQ(ring.GetWriteDataPointer(0xFFFFFFF0u, 1), nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ring.GetUsedSize(), 4u);
  EXPECT_EQ(*static_cast<const uint32_t*>(ring.GetBufferData()), 9u);
  // The refused request moved nothing, so this value lands right behind the first and the used
  // size is 8.
  ASSERT_TRUE(ring.WriteValue<uint32_t>(10));
  EXPECT_EQ(ring.GetUsedSize(), 8u);
}

TEST(StreamRingBuffer, ChunkedRoundTripInSingleThreadModes)
{
  StreamRingBuffer writer;
  ASSERT_TRUE(writer.Create(StreamRingBuffer::kModeGrowable, 0));
  std::vector<uint8_t> block = Pattern(10000, 2);
  // Splits into chunks of 3000, 3000, 3000 and 1000 bytes. All are multiples of 4, so no padding
  // is added and the total with the empty block is 10024.
  ASSERT_TRUE(writer.WriteChunked(block.data(), block.size(), 4, 3000));
  ASSERT_TRUE(writer.WriteChunked(nullptr, 0, 4, 3000));
  // Size word, 4 chunks of data + marker, and the lone size word.
  EXPECT_EQ(writer.GetUsedSize(), 4u + 10000u + 4 * 4u + 4u);
  EXPECT_EQ(*static_cast<const uint32_t*>(writer.GetBufferData()), 10000u);

  StreamRingBuffer reader;
  reader.CreateReadOnly(writer.GetBufferData(), writer.GetUsedSize());
  std::vector<uint8_t> back(block.size());
  ASSERT_TRUE(reader.ReadChunked(back.data(), back.size(), 4, 3000));
  ASSERT_TRUE(reader.ReadChunked(nullptr, 0, 4, 3000));
  EXPECT_EQ(back, block);
}

namespace
{
  struct ChunkedConsumer
  {
    StreamRingBuffer* ring;
    std::vector<std::vector<uint8_t>> blocks;
    uint32_t alignment;
    uint32_t chunkSize;
    bool ok = true;
  };

  void* ConsumeChunked(void* data)
  {
    ChunkedConsumer* c = static_cast<ChunkedConsumer*>(data);
    // The read stands first in the && so that it still runs after an earlier failure; skipping it
    // could leave the writer waiting for room that nobody frees.
    for (std::vector<uint8_t>& block : c->blocks)
      c->ok = c->ring->ReadChunked(block.data(), block.size(), c->alignment, c->chunkSize) && c->ok;
    return nullptr;
  }
}

// Producer and consumer threads over a small shared ring; sizes chosen so that
// chunks wrap at varying offsets, blocks are several times the ring, and both sides
// sleep on each other.
struct RingCase
{
  uint32_t ringSize;
  uint32_t alignment;
  uint32_t chunkSize;
  std::vector<size_t> blockSizes;
};

class StreamRingBufferThreaded : public ::testing::TestWithParam<RingCase> {};

TEST_P(StreamRingBufferThreaded, ChunkedBlocksArriveInOrder)
{
  const RingCase& c = GetParam();
  StreamRingBuffer ring;
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, c.ringSize));
  std::vector<std::vector<uint8_t>> sent;
  ChunkedConsumer consumer;
  consumer.ring = &ring;
  consumer.alignment = c.alignment;
  consumer.chunkSize = c.chunkSize;
  // The seeds differ from block to block, so swapped blocks would not compare equal. The
  // destinations get their final sizes before the consumer thread starts using them.
  for (size_t i = 0; i < c.blockSizes.size(); ++i)
  {
    sent.push_back(Pattern(c.blockSizes[i], static_cast<uint32_t>(i + 7)));
    consumer.blocks.emplace_back(c.blockSizes[i]);
  }
  Thread thread;
  // The consumer must be running before the first write: blocks larger than the ring cannot be
  // written until someone frees room.
  ASSERT_TRUE(thread.Start(&ConsumeChunked, &consumer));
  bool ok = true;
  for (const std::vector<uint8_t>& block : sent)
    ok = ring.WriteChunked(block.data(), block.size(), c.alignment, c.chunkSize) && ok;
  // The consumer's flag and blocks may be read only after this join.
  thread.JoinAndClose();
  EXPECT_TRUE(ok);
  EXPECT_TRUE(consumer.ok);
  for (size_t i = 0; i < sent.size(); ++i)
    ASSERT_EQ(consumer.blocks[i], sent[i]) << "block " << i;
}

// The 1000-byte ring with chunks of 97 and no alignment makes the wraps fall at uneven offsets.
// The zero sizes send a lone size word between full blocks, and the last case passes 16 rings'
// worth of data in one block.
INSTANTIATE_TEST_SUITE_P(Cases, StreamRingBufferThreaded, ::testing::Values(
  RingCase{ 4096, 4, 512, { 3 * 4096, 1, 0, 777, 3 * 4096 + 5 } },
  RingCase{ 1000, 1, 97, { 5000, 0, 1, 2, 3, 4999 } },
  RingCase{ 256, 16, 100000, { 3 * 256, 4096, 17 } },   // chunk cut to what the ring passes
  RingCase{ 65536, 8, 4096, { 1 << 20, 12345 } }));

TEST(StreamRingBuffer, ManySmallMessagesWithBothSidesWaiting)
{
  // Values of varying size through a ring far smaller than the stream: the writer
  // fills the ring and waits for room, the reader drains it and waits for data.
  StreamRingBuffer ring;
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, 128));
  const uint32_t kMessages = 50000;
  struct Reader { StreamRingBuffer* ring; uint32_t count; bool ok = true; } reader = { &ring, kMessages };
  Thread thread;
  thread.Start([](void* data) -> void* {
    Reader* r = static_cast<Reader*>(data);
    for (uint32_t i = 0; i < r->count; ++i)
    {
      uint32_t length = 0;
      if (!r->ring->ReadValue(length) || length != i % 37)
      {
        r->ok = false;
        return nullptr;
      }
      const uint8_t* bytes = static_cast<const uint8_t*>(r->ring->GetReadDataPointer(length, 1));
      for (uint32_t b = 0; b < length; ++b)
        if (bytes[b] != static_cast<uint8_t>(i + b))
          r->ok = false;
      // Comes after the bytes are checked, since the writer may overwrite them once they are
      // committed as read.
      r->ring->CommitReads();
    }
    return nullptr;
  }, &reader);
  for (uint32_t i = 0; i < kMessages; ++i)
  {
    uint32_t length = i % 37;
    ASSERT_TRUE(ring.WriteValue(length));
    uint8_t* bytes = static_cast<uint8_t*>(ring.GetWriteDataPointer(length, 1));
    // Lengths of zero occur too, as for messages 0 and 37. They must still give a non-null
    // pointer, because null means failure.
    ASSERT_NE(bytes, nullptr);
    for (uint32_t b = 0; b < length; ++b)
      bytes[b] = static_cast<uint8_t>(i + b);
    ring.CommitWrites();
  }
  thread.JoinAndClose();
  EXPECT_TRUE(reader.ok);
  // How often a side waits depends on thread timing, so the test can only ask that the times are
  // not negative.
  EXPECT_GE(ring.GetReadStallTime(), 0.0);
  EXPECT_GE(ring.GetWriteStallTime(), 0.0);
}

TEST(StreamRingBuffer, ZeroSizeChunkedWriteReachesTheReader)
{
  // Without a commit of the lone size word the reader would wait forever.
  StreamRingBuffer ring;
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, 256));
  struct Reader { StreamRingBuffer* ring; bool ok = false; } reader = { &ring };
  Thread thread;
  thread.Start([](void* data) -> void* {
    Reader* r = static_cast<Reader*>(data);
    r->ok = r->ring->ReadChunked(nullptr, 0, 4, 64);
    return nullptr;
  }, &reader);
  EXPECT_TRUE(ring.WriteChunked(nullptr, 0, 4, 64));
  thread.JoinAndClose();
  EXPECT_TRUE(reader.ok);
}

TEST(StreamRingBuffer, ResetPositionsRewindsBothSides)
{
  StreamRingBuffer ring;
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, 64));
  ASSERT_TRUE(ring.WriteValue<uint32_t>(1));
  ring.CommitWrites();
  // The value written above moved the write position to 4; after the reset the next request must
  // get the start of the buffer again.
  ring.ResetPositions();
  EXPECT_EQ(ring.GetWriteDataPointer(4, 4), ring.GetBufferData());
}

/*
 * Checks the table of command names and flags and the stream that carries commands through a ring
 * buffer. A writer puts raw words, pointers and blocks into the stream, and a reader must ask for
 * the same kinds of item in the same order, since both sides work out padding and wrapping from
 * the position alone. The growable streams here are used to look at the byte layout on one thread.
 * The threaded rings also need the handshake: Publish makes written bytes readable, and Commit
 * gives read bytes back to the writer.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <thread>
#include <vector>
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"

TEST(GfxCommands, IdsAndNames)
{
  EXPECT_EQ(kGfxCmd_InvalidateState, 10001u);
  EXPECT_EQ(kGfxCmd_IssuePluginEvent, 10134u);
  EXPECT_STREQ(GetGfxCommandName(10019), "SetWorldMatrix");
  EXPECT_STREQ(GetGfxCommandName(10117), "EndCommandList");
  EXPECT_EQ(GetGfxCommandFlags(10038), unsigned(kGfxCmd_P | kGfxCmd_R | kGfxCmd_C));
  EXPECT_EQ(GetGfxCommandFlags(10019), 0u);
  // The first eight numbers are gaps inside the id range and the last two lie just outside it; a
  // lookup must give null for both sorts, not a neighbour's name.
  for (unsigned unused : {10002u, 10003u, 10009u, 10092u, 10101u, 10108u, 10118u, 10133u, 10000u, 10135u})
    EXPECT_EQ(GetGfxCommandName(unused), nullptr) << unused;
}

TEST(GfxCommandStream, ItemsAlignByTheirPositionOnly)
{
  StreamRingBuffer stream;
  ASSERT_TRUE(stream.Create(StreamRingBuffer::kModeGrowable, 0));
  GfxCommandWriter writer(stream);
  writer.WriteWord(1);
  writer.WriteWord(2);
  writer.WriteWord(3);
  ASSERT_EQ(stream.GetUsedSize(), 12u);
  writer.WriteWord(4);
  EXPECT_EQ(stream.GetUsedSize(), 16u) << "a word at 12 fills 12 to 15";
  writer.WritePointer(&stream);
  EXPECT_EQ(stream.GetUsedSize(), 24u) << "so the pointer after it lies at 16";
  writer.WriteWord(5);
  writer.WritePointer(nullptr);
  EXPECT_EQ(stream.GetUsedSize(), 40u) << "a pointer after a word at 24 skips 28 to 31";
  // The three bytes take 40 to 42 without padding. The next block asks for alignment 4, so it
  // skips 43, starts at 44 and ends at 48.
  writer.WriteUnalignedBlock("abc", 3);
  writer.WriteBlock("wxyz", 4, 4);
  EXPECT_EQ(stream.GetUsedSize(), 48u);

  // The view starts again at position 0 over the same bytes. No padding is recorded in the stream,
  // so the reads below succeed only if the reader skips exactly what the writer skipped.
  StreamRingBuffer view;
  view.CreateReadOnly(stream.GetBufferData(), stream.GetUsedSize());
  GfxCommandReader reader(view);
  EXPECT_EQ(reader.ReadWord(), 1u);
  EXPECT_EQ(reader.ReadWord(), 2u);
  EXPECT_EQ(reader.ReadWord(), 3u);
  EXPECT_EQ(reader.ReadWord(), 4u);
  EXPECT_EQ(reader.ReadPointer(), &stream);
  EXPECT_EQ(reader.ReadWord(), 5u);
  EXPECT_EQ(reader.ReadPointer(), nullptr);
  EXPECT_EQ(std::memcmp(reader.ReadUnalignedBlock(3), "abc", 3), 0);
  EXPECT_EQ(std::memcmp(reader.ReadBlock(4, 4), "wxyz", 4), 0);
}

TEST(GfxCommandStream, EmptyChunkedBlockIsItsCountWord)
{
  StreamRingBuffer stream;
  ASSERT_TRUE(stream.Create(StreamRingBuffer::kModeGrowable, 0));
  GfxCommandWriter writer(stream);
  // An empty block has neither piece nor marker after its count, and its null source must not be
  // read.
  writer.WriteChunked(nullptr, 0);
  ASSERT_EQ(stream.GetUsedSize(), 4u);
  uint32_t count = 99;
  std::memcpy(&count, stream.GetBufferData(), 4);
  EXPECT_EQ(count, 0u);

  // A small block: count, the piece raised to 4 bytes, the marker.
  writer.WriteChunked("hello", 5);
  EXPECT_EQ(stream.GetUsedSize(), 4u + 4u + 8u + 4u);
  uint32_t marker = 0;
  // Offset 16 is 4 for the earlier empty block, 4 for this count and 8 for the five bytes rounded
  // up.
  std::memcpy(&marker, static_cast<const char*>(stream.GetBufferData()) + 16, 4);
  EXPECT_EQ(marker, 1234u);
}

TEST(GfxCommandStream, ItemPastTheRingEndIsFoundAtZero)
{
  StreamRingBuffer ring;
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, 64));
  GfxCommandWriter writer(ring);
  GfxCommandReader reader(ring);
  const char* base = static_cast<const char*>(ring.GetBufferData());
  // 52 bytes used, then a 16-byte block cannot end within 64: both sides put it at 0.
  for (int i = 0; i < 13; ++i)
    writer.WriteWord(uint32_t(i));
  // Both ends run on this one thread, so the words must be published before the reads; nobody else
  // could end a wait.
  writer.Publish();
  for (int i = 0; i < 13; ++i)
    EXPECT_EQ(reader.ReadWord(), uint32_t(i));
  // Without this commit bytes 0 to 51 would still count as unread and the block could not be
  // placed at 0. It does not fit behind them either, as 52 + 16 = 68.
  reader.Commit();
  const char block[16] = "sixteen bytes..";
  void* placed = writer.GetBlock(16, 4);
  EXPECT_EQ(placed, base);
  std::memcpy(placed, block, 16);
  writer.Publish();
  const void* found = reader.ReadBlock(16, 4);
  EXPECT_EQ(found, base);
  EXPECT_EQ(std::memcmp(found, block, 16), 0);
  reader.Commit();
}

TEST(GfxCommandStream, TenMegabytesPassAnEightMegabyteRingByteForByte)
{
  StreamRingBuffer ring;
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, kGfxCommandRingSize));
  const uint32_t size = 10u << 20;
  std::vector<uint8_t> source(size);
  std::mt19937 random(25);
  for (uint8_t& b : source)
    b = uint8_t(random());
  std::vector<uint8_t> received(size, 0);
  uint32_t after = 0;

  // The reader needs its own thread: the block is larger than the ring, so the writer can finish
  // only while somebody drains it. The results are looked at after the join, which makes the plain
  // variables fine to share.
  std::thread reader([&] {
    GfxCommandReader r(ring);
    EXPECT_EQ(r.ReadCommand(), uint32_t(kGfxCmd_UploadTexture2D));
    const uint32_t n = r.ReadWord();
    r.ReadChunked(received.data(), n);
    after = r.ReadWord();
    r.Commit();
  });
  GfxCommandWriter w(ring);
  w.WriteCommand(kGfxCmd_UploadTexture2D);
  w.WriteWord(size);
  w.WriteChunked(source.data(), size);
  w.WriteWord(0xC0FFEEu);
  w.Publish();
  reader.join();
  EXPECT_TRUE(source == received);
  EXPECT_EQ(after, 0xC0FFEEu) << "the stream stays in step after the block";
}

namespace
{
// An FNV-1a step per byte, xor and then multiply, so the result depends on the order of the bytes
// as well as their values. With n of 0 the hash comes back unchanged.
uint64_t Mix(uint64_t hash, const void* data, size_t n)
{
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i)
    hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}
}

TEST(GfxCommandStream, RandomCommandsArriveWithEqualHashes)
{
  // Writer and reader draw the same item kinds from the same seed; every value written
  // is hashed on both sides. A small ring makes both sides wait and wrap often.
  StreamRingBuffer ring;
  ASSERT_TRUE(ring.Create(StreamRingBuffer::kModeThreaded, 64 * 1024));
  const int kCommands = 100000;
  uint64_t writerHash = 14695981039346656037ull, readerHash = writerHash;

  std::thread reader([&] {
    GfxCommandReader r(ring);
    std::mt19937 kinds(7);
    std::vector<uint8_t> chunk(20000);
    for (int c = 0; c < kCommands; ++c)
    {
      uint32_t id = r.ReadCommand();
      readerHash = Mix(readerHash, &id, 4);
      switch (kinds() % 5)
      {
      // A size is drawn from kinds right after the kind itself, and the writer must draw in the
      // same order. The blocks run from 4 to 264 bytes and from 8 to 264, the chunked ones from 0
      // to 19999, which fits the buffer of 20000.
      case 0: { uint32_t w = r.ReadWord(); readerHash = Mix(readerHash, &w, 4); break; }
      case 1: { void* p = r.ReadPointer(); readerHash = Mix(readerHash, &p, 8); break; }
      case 2: { uint32_t n = 4 + 4 * (kinds() % 66); readerHash = Mix(readerHash, r.ReadBlock(n, 4), n); break; }
      case 3: { uint32_t n = 8 * (1 + kinds() % 33); readerHash = Mix(readerHash, r.ReadBlock(n, 8), n); break; }
      case 4: { uint32_t n = kinds() % 20000; r.ReadChunked(chunk.data(), n); readerHash = Mix(readerHash, chunk.data(), n); break; }
      }
      r.Commit();   // the reader frees what it read before it can wait for more
    }
    r.Commit();
  });

  GfxCommandWriter w(ring);
  std::mt19937 kinds(7);
  // Values come from a second generator, because the reader does not draw them; taking them from
  // kinds would put the two sides out of step.
  std::mt19937 values(11);
  std::vector<uint8_t> data(20000);
  for (int c = 0; c < kCommands; ++c)
  {
    // The id is only carried and hashed, never run, so it need not belong to a real command.
    uint32_t id = kGfxCmdFirst + values() % 134;
    w.WriteCommand(id);
    writerHash = Mix(writerHash, &id, 4);
    switch (kinds() % 5)
    {
    case 0: { uint32_t v = values(); w.WriteWord(v); writerHash = Mix(writerHash, &v, 4); break; }
    // The shift spreads the value over 35 bits, so the upper half of a 64-bit pointer is tested
    // too. The pointer is never followed.
    case 1: { void* p = reinterpret_cast<void*>(uintptr_t(values()) << 3); w.WritePointer(p); writerHash = Mix(writerHash, &p, 8); break; }
    case 2:
    {
      uint32_t n = 4 + 4 * (kinds() % 66);
      for (uint32_t k = 0; k < n; ++k)
        data[k] = uint8_t(values());
      w.WriteBlock(data.data(), n, 4);
      writerHash = Mix(writerHash, data.data(), n);
      break;
    }
    case 3:
    {
      uint32_t n = 8 * (1 + kinds() % 33);
      for (uint32_t k = 0; k < n; ++k)
        data[k] = uint8_t(values());
      w.WriteBlock(data.data(), n, 8);
      writerHash = Mix(writerHash, data.data(), n);
      break;
    }
    case 4:
    {
      uint32_t n = kinds() % 20000;
      for (uint32_t k = 0; k < n; ++k)
        data[k] = uint8_t(values());
      w.WriteChunked(data.data(), n);
      writerHash = Mix(writerHash, data.data(), n);
      break;
    }
    }
    if (c % 8 == 0)
      w.Publish();
  }
  // The last publish in the loop is at c = 99992, so up to seven commands may still be waiting.
  // Without this the reader would never finish and the join would hang.
  w.Publish();
  reader.join();
  EXPECT_EQ(writerHash, readerHash);
}

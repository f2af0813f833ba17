/*
 * Exercises block-wise reading and writing over memory buffers, lists of blocks and files. A
 * reader is given a source, a start and a length, moves through the source by locking blocks, and
 * gives its block back when ended; a lock count of zero afterwards shows that it did. Writers fill
 * a buffer in the same way and bring it to its final size when completed. Where a read leaves its
 * permitted range, the captured log is counted, because how often the error is reported is part of
 * the behaviour under test.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include <filesystem>
#include "SerializeTestUtilities.h"
#include "Runtime/Serialize/BlockListCacheReader.h"
#include "Runtime/Serialize/CachedBlockReader.h"
#include "Runtime/Serialize/CachedBlockWriter.h"
#include "Runtime/Serialize/FileCacheReader.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/VectorCacheReader.h"

namespace
{
// Byte i is (i * 7 + 3) mod 256, so the first three are 3, 10 and 17. As 7 is odd, 256
// neighbouring bytes all differ, and data shifted by fewer than 256 bytes cannot match.
MemoryStreamBuffer Pattern(size_t size)
{
  MemoryStreamBuffer bytes(size, kMemDynamicArray);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = UInt8((i * 7 + 3) & 0xFF);
  return bytes;
}

// Records the calls a reader makes on top of a vector source.
class CountingCacher : public VectorCacheReader
{
public:
  explicit CountingCacher(const MemoryStreamBuffer& buffer) : VectorCacheReader(buffer) {}
  // Notes the call and passes it on, so the data still comes from the base class and the reader
  // under test behaves as it would without the recording.
  void DirectRead(UInt8* data, size_t position, size_t size) override
  {
    directReads.push_back({position, size});
    VectorCacheReader::DirectRead(data, position, size);
  }
  void LockCacheBlock(int block, UInt8** start, UInt8** end) override
  {
    locks.push_back(block);
    VectorCacheReader::LockCacheBlock(block, start, end);
  }
  // Position and size of the direct reads, in call order.
  std::vector<std::pair<size_t, size_t> > directReads;
  // Block indexes in the order they were locked, repeats included. Unlocks are not noted here; the
  // tests use GetLockCount for those.
  std::vector<int> locks;
};

// A file that lives as long as the object. The name contains the object's address, so two objects
// alive at once in a process get different files. Declared before the reader that opens it, it is
// destroyed after that reader.
class TempFile
{
public:
  explicit TempFile(const MemoryStreamBuffer& bytes)
  {
    path = (std::filesystem::temp_directory_path() / ("serialize_test_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".bin")).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // With no bytes there is nothing to write, but fopen has already created the file with length
    // zero, which the empty side file case relies on.
    if (!bytes.empty())
      std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ~TempFile() { std::remove(path.c_str()); }
  std::string path;
};
}

TEST(CachedBlockReader, ReadEndingAtTheBlockEndStaysOnTheFastPath)
{
  MemoryStreamBuffer source = Pattern(1024);
  CountingCacher cacher(source);
  CachedBlockReader reader;
  reader.InitRead(cacher, 0, source.size());
  UInt8 buffer[256];
  reader.Read(buffer, 256);
  // Position 256 already belongs to block 1, yet only block 0 has been locked: the next block is
  // taken when a byte of it is needed, as the one-byte read below does.
  EXPECT_EQ(cacher.locks.size(), 1u);
  EXPECT_EQ(reader.GetPosition(), 256u);
  reader.Read(buffer, 1);
  EXPECT_EQ(cacher.locks.back(), 1);
  EXPECT_EQ(buffer[0], source[256]);
  EXPECT_EQ(reader.EndRead(), 257u);
  EXPECT_EQ(cacher.GetLockCount(), 0);
}

TEST(CachedBlockReader, LongReadUsesWholeBlocksStraightFromTheSource)
{
  MemoryStreamBuffer source = Pattern(2048);
  CountingCacher cacher(source);
  CachedBlockReader reader;
  reader.InitRead(cacher, 0, source.size());
  reader.SetPosition(128);
  MemoryStreamBuffer out(3 * 256, kMemDynamicArray);
  reader.Read(out.data(), out.size());
  EXPECT_TRUE(std::equal(out.begin(), out.end(), source.begin() + 128));
  // The 768 bytes from 128 split into 128 out of block 0, the whole blocks 1 and 2 in one direct
  // read of 512 bytes at 256, and 128 out of block 3. Only the two ends go through locked blocks.
  ASSERT_EQ(cacher.directReads.size(), 1u);
  EXPECT_EQ(cacher.directReads[0], std::make_pair(size_t(256), size_t(512)));
  EXPECT_EQ(reader.GetPosition(), 128u + 768u);
  EXPECT_EQ(reader.EndRead(), 896u);
  EXPECT_EQ(cacher.GetLockCount(), 0);
}

TEST(CachedBlockReader, ReadsCrossingBlocksAtEveryOffsetMatchTheSource)
{
  MemoryStreamBuffer source = Pattern(1000);
  VectorCacheReader cacher(source);
  // The starts lie at and around the block ends, and the sizes reach from one byte to more than
  // two blocks. For example, 257 bytes from 255 take the last byte of block 0 and the whole of
  // block 1.
  for (size_t start : {0u, 1u, 250u, 255u, 256u, 511u})
  {
    for (size_t size : {1u, 3u, 4u, 8u, 257u, 600u})
    {
      if (start + size > source.size())
        continue;
      CachedBlockReader reader;
      reader.InitRead(cacher, 0, source.size());
      reader.SetPosition(start);
      MemoryStreamBuffer out(size, kMemDynamicArray);
      reader.Read(out.data(), size);
      EXPECT_TRUE(std::equal(out.begin(), out.end(), source.begin() + start)) << start << " " << size;
      EXPECT_EQ(reader.EndRead(), start + size);
    }
  }
}

TEST(CachedBlockReader, ReadPastTheEndIsReportedOnceAndYieldsZeros)
{
  MemoryStreamBuffer source = Pattern(600);
  VectorCacheReader cacher(source);
  LogCapture log;
  {
    CachedBlockReader reader;
    // The object ends at 100 while the source goes on to 600, so the bytes behind the limit exist
    // in block 0 and would be copied if only the block's end were checked.
    reader.InitRead(cacher, 0, 100);
    reader.SetPosition(96);
    UInt8 out[8];
    // Filled with a value other than zero, so that the zeros expected below must have been written
    // by the reader.
    std::memset(out, 0xEE, sizeof(out));
    // Ends past the object's end limit, inside the source.
    reader.Read(out, 8);
    for (UInt8 b : out)
      EXPECT_EQ(b, 0);
    EXPECT_TRUE(reader.IsPastEnd());
    EXPECT_EQ(reader.GetPosition(), 96u);
    // A second violation says nothing more and also yields zeros.
    UInt8 more[200];
    std::memset(more, 0xEE, sizeof(more));
    reader.Read(more, 200);
    EXPECT_EQ(more[0], 0);
    EXPECT_EQ(more[199], 0);
    // A seek beyond the limit leaves the position where it was, at 96.
    reader.SetPosition(1000);
    EXPECT_EQ(reader.GetPosition(), 96u);
    // What fits in the current block is still read.
    UInt8 one;
    reader.Read(&one, 1);
    EXPECT_EQ(one, source[96]);
    reader.EndRead();
  }
  // Two reads and a seek went beyond the limit, but only the first of them is logged.
  EXPECT_EQ(log.Count(std::string("The file 'MemoryStream") + kCorruptedMessage), 1u);
}

TEST(CachedBlockReader, EachNewReaderReportsAgain)
{
  MemoryStreamBuffer source = Pattern(100);
  VectorCacheReader cacher(source);
  LogCapture log;
  for (int i = 0; i < 2; ++i)
  {
    CachedBlockReader reader;
    reader.InitRead(cacher, 0, 100);
    reader.SetPosition(96);
    UInt8 out[8];
    reader.Read(out, 8);   // past both the limit and the source: two messages
  }
  EXPECT_EQ(log.Count(kCorruptedMessage), 4u);
}

TEST(CachedBlockReader, FirstBlockIsClampedToTheObjectEnd)
{
  MemoryStreamBuffer source = Pattern(1024);
  VectorCacheReader cacher(source);
  LogCapture log;
  CachedBlockReader reader;
  // The last argument is a length and not an end: bytes 16 to 35 belong to the object. Positions
  // count from the start of the source, so reading all 20 bytes ends at 36.
  reader.InitRead(cacher, 16, 20);
  EXPECT_EQ(reader.GetPosition(), 16u);
  UInt8 out[24];
  reader.Read(out, 20);
  EXPECT_EQ(out[0], source[16]);
  EXPECT_EQ(reader.EndRead(), 36u);
  EXPECT_EQ(log.Count(kCorruptedMessage), 0u);

  CachedBlockReader again;
  again.InitRead(cacher, 16, 20);
  // Would end at 40, four bytes behind the object, although the block itself goes on to 256.
  again.Read(out, 24);
  EXPECT_TRUE(again.IsPastEnd());
  again.EndRead();
  EXPECT_EQ(log.Count(kCorruptedMessage), 1u);
}

TEST(CachedBlockReader, AlignMovesToTheNextMultipleOfFour)
{
  MemoryStreamBuffer source = Pattern(64);
  VectorCacheReader cacher(source);
  // Offsets 0 and 4 stay where they are, 1 to 3 go to 4, and 5 to 7 go to 8; for 5 the formula
  // gives 8 / 4 * 4 = 8.
  for (size_t offset = 0; offset < 8; ++offset)
  {
    CachedBlockReader reader;
    reader.InitRead(cacher, 0, 64);
    reader.SetPosition(offset);
    reader.AlignTo4();
    EXPECT_EQ(reader.GetPosition(), (offset + 3) / 4 * 4);
    reader.EndRead();
  }
}

TEST(CachedBlockReader, BlockListSourceReadsLikeTheBytes)
{
  MemoryStreamBuffer source = Pattern(1000);
  const size_t blockSize = 128;
  std::vector<MemoryStreamBuffer> blocks;
  std::vector<UInt8*> pointers;
  // 1000 bytes make seven blocks of 128 and a last one of 104, so the source has to cope with a
  // short block at the end.
  for (size_t at = 0; at < source.size(); at += blockSize)
    blocks.emplace_back().assign(source.begin() + at, source.begin() + std::min(source.size(), at + blockSize));
  // The pointers are collected only once the list is complete, since a growing vector moves its
  // elements.
  for (auto& b : blocks)
    pointers.push_back(b.data());
  BlockListCacheReader cacher(pointers.data(), source.size(), blockSize);
  EXPECT_EQ(cacher.GetAddressOfMemory(), blocks[0].data());
  EXPECT_EQ(cacher.GetPathName(), "none");
  CachedBlockReader reader;
  reader.InitRead(cacher, 0, source.size());
  reader.SetPosition(100);
  MemoryStreamBuffer out(800, kMemDynamicArray);
  // Bytes 100 to 899 take the end of block 0, the blocks 1 to 6 whole and four bytes of block 7.
  reader.Read(out.data(), out.size());
  EXPECT_TRUE(std::equal(out.begin(), out.end(), source.begin() + 100));
  EXPECT_EQ(reader.EndRead(), 900u);
}

TEST(FileCacheReader, ReadsTheFileAndKeepsAtMostTheMaximumOfUnlockedBlocks)
{
  MemoryStreamBuffer source = Pattern(3 * 7168 + 100);
  TempFile file(source);
  FileCacheReader cacher(MakeEngineString(file.path), 7168, 2);
  EXPECT_EQ(cacher.GetLength(), source.size());
  UInt8* start;
  UInt8* end;
  // Each block is unlocked before the next is locked, so the limit of two applies to all of them:
  // taking block 2 pushes out block 0, the oldest.
  for (int block = 0; block < 3; ++block)
  {
    cacher.LockCacheBlock(block, &start, &end);
    EXPECT_EQ(size_t(end - start), 7168u);
    EXPECT_EQ(start[5], source[block * 7168 + 5]);
    cacher.UnlockCacheBlock(block);
  }
  EXPECT_EQ(cacher.GetCachedBlockCount(), 2u);
  EXPECT_FALSE(cacher.IsBlockCached(0));
  EXPECT_TRUE(cacher.IsBlockCached(1));
  EXPECT_TRUE(cacher.IsBlockCached(2));
  cacher.LockCacheBlock(3, &start, &end);
  // The file is three whole blocks and 100 bytes, and the end pointer marks the bytes that exist,
  // not the block size.
  EXPECT_EQ(size_t(end - start), 100u);
  cacher.UnlockCacheBlock(3);

  CachedBlockReader reader;
  reader.InitRead(cacher, 0, source.size());
  // Takes 168 bytes from block 0, which had been dropped above, then the whole of block 1 and 6664
  // bytes of block 2.
  reader.SetPosition(7000);
  MemoryStreamBuffer out(14000, kMemDynamicArray);
  reader.Read(out.data(), out.size());
  EXPECT_TRUE(std::equal(out.begin(), out.end(), source.begin() + 7000));
  reader.EndRead();
}

TEST(FileCacheReader, BlocksFreedOrReusedAfterUnlockAreReadAgainFromTheFile)
{
  // One block kept: a second one locked meanwhile is freed at its unlock, and the
  // first one's memory is reused for the next; each lock must still see its own bytes.
  MemoryStreamBuffer source = Pattern(3 * 256);
  TempFile file(source);
  FileCacheReader cacher(MakeEngineString(file.path), 256, 1);
  UInt8* start;
  UInt8* end;
  // A step with lock true takes a lock and one with false gives it back. Locks on a block are
  // counted, so block 1 locked twice needs two unlocks. The list is balanced for each block, which
  // leaves nothing locked at the end.
  const struct { int block; bool lock; } steps[] = {
    {0, true}, {1, true}, {1, false}, {1, true}, {1, true}, {1, false}, {1, false}, {0, false},
    {2, true}, {2, false}, {0, true}, {0, true}, {0, false}, {0, false}, {1, true}, {1, false}};
  for (const auto& step : steps)
  {
    if (!step.lock)
    {
      cacher.UnlockCacheBlock(step.block);
      continue;
    }
    cacher.LockCacheBlock(step.block, &start, &end);
    ASSERT_EQ(size_t(end - start), 256u);
    // Steps of 51 hit 0, 51, 102, 153, 204 and 255, so the first and the last byte of the block
    // are both compared.
    for (size_t i = 0; i < 256; i += 51)
      ASSERT_EQ(start[i], source[size_t(step.block) * 256 + i]) << step.block << " " << i;
  }
  // The last step unlocked block 1, which is therefore the one that is kept.
  EXPECT_EQ(cacher.GetCachedBlockCount(), 1u);
  EXPECT_TRUE(cacher.IsBlockCached(1));
}

TEST(FileCacheReader, BlocksFilledFrontToBackOrAnyOtherWaySeeTheirOwnBytes)
{
  // 30 blocks and a short last one. Runs of following blocks are read ahead in
  // one go; jumps back and forth, re-reads and the last block must still be exact.
  MemoryStreamBuffer source = Pattern(30 * 256 + 77);
  TempFile file(source);
  FileCacheReader cacher(MakeEngineString(file.path), 256, 2);
  std::vector<int> order;
  for (int block = 0; block <= 30; ++block)
    order.push_back(block);
  // After the pass in order come a short run from 5, a step back from 29 to 28, jumps to 3 and to
  // the short block 30, a long run from 12 to 22, and a return to the start.
  for (int block : {5, 6, 7, 29, 28, 3, 30, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 0, 1})
    order.push_back(block);
  UInt8* start;
  UInt8* end;
  for (int block : order)
  {
    SCOPED_TRACE(block);
    cacher.LockCacheBlock(block, &start, &end);
    size_t expectedSize = block == 30 ? 77u : 256u;
    ASSERT_EQ(size_t(end - start), expectedSize);
    EXPECT_EQ(0, std::memcmp(start, source.data() + size_t(block) * 256, expectedSize));
    cacher.UnlockCacheBlock(block);
  }
  EXPECT_LE(cacher.GetCachedBlockCount(), 2u);
}

TEST(FileCacheReader, ReadsPastTheFileEndGiveZerosNotStaleBytes)
{
  MemoryStreamBuffer source = Pattern(1000);
  TempFile file(source);
  FileCacheReader cacher(MakeEngineString(file.path), 256, 2);
  MemoryStreamBuffer out(64, 0xEE, kMemDynamicArray);
  LogCapture log;
  // Only 20 of the 64 bytes exist in the file. The logged text is the condition that held, 1000 -
  // 980 < 64; the 20 bytes are still delivered and the other 44 are set to zero over the 0xEE
  // filling.
  cacher.DirectRead(out.data(), 980, 64);
  EXPECT_EQ(log.Count("m_FileSize - position < size"), 1u);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 20, source.begin() + 980));
  for (size_t i = 20; i < 64; ++i)
    EXPECT_EQ(out[i], 0) << i;
}

TEST(FileCacheReader, MissingFileIsReportedAndEmpty)
{
  LogCapture log;
  FileCacheReader cacher(MakeEngineString("/nonexistent/dir/file.assets"), 7168, 2);
  // Construction succeeds even so: the failure shows as a length of zero and one message.
  EXPECT_EQ(cacher.GetLength(), 0u);
  EXPECT_EQ(log.Count("Could not open file /nonexistent/dir/file.assets for read"), 1u);
}

TEST(VectorCacheWriter, GrowsByBlocksAndEndsWithTheExactSize)
{
  MemoryStreamBuffer buffer;
  VectorCacheWriter cacher(buffer);
  CachedBlockWriter writer;
  writer.InitWrite(cacher);
  MemoryStreamBuffer source = Pattern(300);
  writer.Write(source.data(), 100);
  // Runs from 100 to 300 and so crosses the block end at 256, which makes the buffer grow between
  // the two parts.
  writer.Write(source.data() + 100, 200);
  EXPECT_EQ(writer.GetPosition(), 300u);
  // Size and capacity are checked only after this call, which cuts the storage taken in whole
  // blocks down to the 300 bytes written.
  EXPECT_TRUE(writer.CompleteWriting());
  EXPECT_EQ(buffer, source);
  EXPECT_EQ(buffer.capacity(), 300u);
}

// A buffer wrapping bytes it does not own: reading uses them in place; a write that
// outgrows them copies out at the first growth and ends owned and exactly sized; a
// write that fits stays in them and they are not shrunk (nor freed at the end).
TEST(VectorCacheWriter, ABorrowedBufferIsReadInPlaceAndOnlyOwnedStorageIsShrunk)
{
  MemoryStreamBuffer source = Pattern(300);
  UInt8 borrowed[300];
  std::memcpy(borrowed, source.data(), 300);

  // The view uses the array in place, so the array has to outlive it and the reader on top of it.
  MemoryStreamBuffer view(borrowed, 300, kMemDynamicArray);
  VectorCacheReader reader(view);
  EXPECT_EQ(reader.GetAddressOfMemory(), borrowed);
  CachedBlockReader blocks;
  blocks.InitRead(reader, 0, 300);
  MemoryStreamBuffer read(300, kMemDynamicArray);
  blocks.Read(read.data(), 300);
  EXPECT_EQ(blocks.EndRead(), 300u);
  EXPECT_EQ(read, source);

  MemoryStreamBuffer other = Pattern(700);
  {
    MemoryStreamBuffer grown(borrowed, 300, kMemDynamicArray);
    VectorCacheWriter cacher(grown);
    CachedBlockWriter writer;
    writer.InitWrite(cacher);
    // Both patterns start with the same bytes. Starting at 7 makes the written data differ from
    // what the borrowed array holds, so old content copied at the growth cannot pass for the new.
    writer.Write(other.data() + 7, 600);
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_TRUE(grown.owns_data());
    EXPECT_NE(grown.data(), borrowed);
    EXPECT_EQ(grown.size(), 600u);
    EXPECT_EQ(grown.capacity(), 600u);
    EXPECT_EQ(std::memcmp(grown.data(), other.data() + 7, 600), 0);
  }
  {
    MemoryStreamBuffer fits(borrowed, 300, kMemDynamicArray);
    VectorCacheWriter cacher(fits);
    CachedBlockWriter writer;
    writer.InitWrite(cacher);
    writer.Write(other.data(), 200);
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_FALSE(fits.owns_data());
    EXPECT_EQ(fits.data(), borrowed);
    // The size follows the 200 bytes written, while the capacity still tells how long the borrowed
    // array is.
    EXPECT_EQ(fits.size(), 200u);
    EXPECT_EQ(fits.capacity(), 300u);
    EXPECT_EQ(std::memcmp(borrowed, other.data(), 200), 0);
  }
}

TEST(CachedBlockWriter, AlignPadsWithZerosAcrossABlockEnd)
{
  MemoryStreamBuffer buffer;
  VectorCacheWriter cacher(buffer);
  CachedBlockWriter writer;
  writer.InitWrite(cacher);
  // 254 bytes and one more make 255, so the first align adds a single zero and stops exactly at
  // the block end. The next byte lands at 256 in the new block, and three zeros bring 257 up to
  // 260.
  MemoryStreamBuffer source(254, 0xAB, kMemDynamicArray);
  writer.Write(source.data(), source.size());
  UInt8 one = 1;
  writer.Write(&one, 1);
  writer.AlignTo4();
  EXPECT_EQ(writer.GetPosition(), 256u);
  writer.Write(&one, 1);
  writer.AlignTo4();
  EXPECT_EQ(writer.GetPosition(), 260u);
  EXPECT_TRUE(writer.CompleteWriting());
  ASSERT_EQ(buffer.size(), 260u);
  EXPECT_EQ(buffer[254], 1);
  EXPECT_EQ(buffer[255], 0);
  EXPECT_EQ(buffer[256], 1);
  EXPECT_EQ(buffer[257], 0);
  EXPECT_EQ(buffer[259], 0);
}

TEST(ResourceImage, LoadsTheSideFileOrKeepsOnlyThePath)
{
  MemoryStreamBuffer source = Pattern(500);
  TempFile file(source);
  ResourceImage loaded(MakeEngineString(file.path), false);
  ASSERT_TRUE(loaded.IsLoaded());
  EXPECT_EQ(loaded.GetSize(), 500);
  EXPECT_EQ(loaded.GetData()[499], source[499]);
  // 100 + 400 is exactly the size of 500 and fits; one byte more does not.
  EXPECT_TRUE(loaded.Contains(100, 400));
  EXPECT_FALSE(loaded.Contains(100, 401));
  // Taken as signed numbers these would be -1 and -1, whose sum lies below 500, so the range has
  // to be checked without a sign or an overflow.
  EXPECT_FALSE(loaded.Contains(0xFFFFFFFFu, 0xFFFFFFFFu));
  ResourceImage pathOnly(MakeEngineString(file.path), true);
  EXPECT_FALSE(pathOnly.IsLoaded());
  EXPECT_EQ(pathOnly.GetPath(), MakeEngineString(file.path));

  LogCapture log;
  ResourceImage missing(MakeEngineString("/nonexistent/x.resS"), false);
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_EQ(log.Count("Resource image couldn't be loaded completely"), 1u);

  // An empty side file is an empty image, read without complaint.
  TempFile empty{MemoryStreamBuffer()};
  ResourceImage nothing(MakeEngineString(empty.path), false);
  EXPECT_EQ(nothing.GetSize(), 0);
  // Still the one message from the missing file above.
  EXPECT_EQ(log.Count("Resource image couldn't be loaded completely"), 1u);
}

// Objects read one after another by one reader, which keeps the block each
// read ends in for the next.
TEST(CachedBlockReader, HeldBlockServesTheNextObjectAndIsLockedAgainOnlyWhenTheBlockChanges)
{
  MemoryStreamBuffer source = Pattern(1024);
  CountingCacher cacher(source);
  struct Case
  {
    size_t start, size;
    size_t locksAfter;   // locks taken in total once this object is read
  };
  // 256-byte blocks: the first two share block 0, the third crosses into block 1,
  // the fourth starts in block 1 (held), the fifth jumps to block 3, the sixth
  // goes back to block 0.
  const Case cases[] = {
      {0, 40, 1}, {40, 100, 1}, {140, 200, 2}, {340, 60, 2}, {800, 50, 3}, {10, 20, 4},
  };
  CachedBlockReader reader;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.start);
    // Unlike a fresh start, this may find the wanted block already held from the previous object
    // and then takes no new lock.
    reader.Retarget(cacher, c.start, c.size);
    std::vector<UInt8> out(c.size);
    reader.Read(out.data(), c.size);
    EXPECT_EQ(0, std::memcmp(out.data(), source.data() + c.start, c.size));
    EXPECT_EQ(reader.EndReadKeepingBlock(), c.start + c.size);
    EXPECT_FALSE(reader.IsPastEnd());
    EXPECT_EQ(cacher.locks.size(), c.locksAfter);
    // Only the held block stays locked between objects.
    EXPECT_EQ(cacher.GetLockCount(), 1);
  }
  // EndReadKeepingBlock leaves its lock in place, so a reader used this way has to be released
  // once after the last object.
  reader.ReleaseBlock();
  EXPECT_EQ(cacher.GetLockCount(), 0);
}

TEST(CachedBlockReader, ReadFromAHeldBlockIsStillClampedToTheObjectEnd)
{
  MemoryStreamBuffer source = Pattern(1024);
  VectorCacheReader cacher(source);
  LogCapture log;
  CachedBlockReader reader;
  UInt8 out[24];
  reader.Retarget(cacher, 0, 16);
  reader.Read(out, 16);
  reader.EndReadKeepingBlock();
  // The next object is read past its end: reported once, and the report does
  // not carry over to the object after it.
  reader.Retarget(cacher, 16, 20);
  // The held block 0 has bytes up to 255, but the object ends at 36 and this read would end at 40.
  // The limit must come from the object and not from the block.
  reader.Read(out, 24);
  EXPECT_TRUE(reader.IsPastEnd());
  reader.EndReadKeepingBlock();
  EXPECT_EQ(log.Count(kCorruptedMessage), 1u);
  reader.Retarget(cacher, 36, 8);
  // Aiming at the next object has cleared the state left by the failed read.
  EXPECT_FALSE(reader.IsPastEnd());
  reader.Read(out, 8);
  EXPECT_EQ(reader.EndReadKeepingBlock(), 44u);
  EXPECT_EQ(out[0], source[36]);
  EXPECT_EQ(log.Count(kCorruptedMessage), 1u);
  reader.ReleaseBlock();
  EXPECT_EQ(cacher.GetLockCount(), 0);
}

TEST(CachedBlockReader, HeldBlockOfASourceThatGrewIsLockedAgain)
{
  // The last block was partial when held; once the source grows, its new bytes
  // must be seen (and the vector may have moved).
  MemoryStreamBuffer source = Pattern(300);
  CountingCacher cacher(source);
  CachedBlockReader reader;
  UInt8 out[64];
  // Block 1 starts at 256, and with 300 bytes in the source only 44 of it exist at this point.
  reader.Retarget(cacher, 256, 40);
  reader.Read(out, 40);
  reader.EndReadKeepingBlock();
  // Growing may move the storage, after which the pointers from the first lock would lead to freed
  // memory.
  source.resize_initialized(400);
  for (size_t i = 300; i < 400; ++i)
    source[i] = UInt8(i);
  // Bytes 296 to 359 are four old ones and 60 that were added after the block was locked.
  reader.Retarget(cacher, 296, 64);
  reader.Read(out, 64);
  EXPECT_FALSE(reader.IsPastEnd());
  EXPECT_EQ(0, std::memcmp(out, source.data() + 296, 64));
  // Both locks are for block 1. The block number alone does not show that the held block is out of
  // date, so the reader must also notice the change of the source.
  EXPECT_EQ(cacher.locks.size(), 2u);
  reader.EndReadKeepingBlock();
  reader.ReleaseBlock();
  EXPECT_EQ(cacher.GetLockCount(), 0);
}

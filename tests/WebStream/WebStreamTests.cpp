// Web streams: the header, decoding while the bytes arrive in pieces of any size,
// per-level progress, the errors of broken files, and the stream's release while
// its thread runs.
#include <gtest/gtest.h>
#include <atomic>
#include <random>
#include "WebStreamTestSupport.h"
#include "../Serialize/SerializedFileTestSupport.h"
#include "Runtime/WebStream/WebStreamHeader.h"
#include "Runtime/WebStream/ZentuWebStream.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/TimerStart.h"
#include "../Support/LogCapture.h"

using namespace webstreamtest;

namespace
{
// Answers 0 for a whole header, 1 when more bytes are needed and 2 when no further bytes could
// make it valid.
int Parse(const StreamBytes& bytes, WebStreamHeader& header)
{
  return ParseWebStreamHeader(header, bytes.data(), bytes.data() + bytes.size());
}

TEST(WebStreamHeader, ParsesOrSaysWhatIsMissing)
{
  std::vector<std::pair<std::uint32_t, std::uint32_t> > twoLevels = {{10, 20}, {30, 40}};
  struct Case
  {
    const char* name;
    StreamBytes bytes;
    int result;
  };
  HeaderOptions v1;
  v1.version = 1;
  HeaderOptions raw;
  raw.signature = "ZentuRaw";
  HeaderOptions extraLetter;
  extraLetter.signature = "ZentuWebX";
  HeaderOptions badCounts;
  badCounts.levelsBeforeStart = 3;
  StreamBytes v3 = MakeHeader({}, twoLevels, 100);
  // A header with these two levels takes 62 bytes: 38 up to the table, 16 for it and 8 for the
  // last two fields. Without the last four, 58 remain.
  StreamBytes v3Short(v3.begin(), v3.end() - 4);
  // headerSize stated larger than the bytes given.
  HeaderOptions padded;
  padded.extraHeaderBytes = 16;
  StreamBytes paddedBytes = MakeHeader(padded, twoLevels, 100);
  // Every field is still there; only 8 of the 16 padding bytes are gone, so the stated size
  // reaches 8 past the end.
  StreamBytes paddedShort(paddedBytes.begin(), paddedBytes.end() - 8);
  // headerSize stated smaller than the fields it is followed by.
  StreamBytes tooSmall = v3;
  // Signature, version, two texts and a number, the texts with their zero bytes, put headerSize at
  // 26.
  size_t headerSizeAt = 9 + 4 + 4 + 5 + 4;
  tooSmall[headerSizeAt + 3] = 8;
  tooSmall[headerSizeAt + 2] = tooSmall[headerSizeAt + 1] = tooSmall[headerSizeAt] = 0;
  // A huge level count with few bytes behind it: more data needed, nothing reserved.
  StreamBytes hostile = MakeHeader({}, {}, 0);
  // The level count lies behind headerSize and levelsBeforeStart, at 34. It becomes 0x7FFFFFFF
  // while only 8 bytes follow, enough for one pair. The stated size of 8 is too small as well, yet
  // the expected answer is 1: running out of table bytes is noticed before the size is judged.
  size_t countAt = headerSizeAt + 8;
  hostile[countAt] = 0x7F;
  hostile[countAt + 1] = hostile[countAt + 2] = hostile[countAt + 3] = 0xFF;
  hostile[headerSizeAt] = hostile[headerSizeAt + 1] = 0;
  hostile[headerSizeAt + 2] = 0;
  hostile[headerSizeAt + 3] = 8;
  const Case cases[] = {
    {"no zero byte", StreamBytes(5000, 'x'), 1},
    {"one more letter", MakeHeader(extraLetter, twoLevels, 100), 2},
    {"fewer levels than needed to start", MakeHeader(badCounts, twoLevels, 100), 2},
    {"version 3 without its last field", v3Short, 1},
    {"header size beyond the bytes", paddedShort, 1},
    {"header size inside the fields", tooSmall, 2},
    {"hostile level count", hostile, 1},
    {"complete", v3, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    WebStreamHeader header;
    EXPECT_EQ(Parse(c.bytes, header), c.result);
    EXPECT_EQ(header.parsed, c.result == 0);
    EXPECT_LE(header.levels.size(), 2u);
  }

  WebStreamHeader header;
  ASSERT_EQ(Parse(v3, header), 0);
  EXPECT_TRUE(header.compressed);
  EXPECT_EQ(header.headerSize, v3.size());
  EXPECT_EQ(header.completeFileSize, v3.size() + 100);
  ASSERT_EQ(header.levels.size(), 2u);
  EXPECT_EQ(header.levels[1].compressedEnd, 30u);
  EXPECT_EQ(header.levels[1].uncompressedEnd, 40u);
  EXPECT_EQ(header.text2, "test");

  // The header object is used again, so the parse must also clear what the last one left: version
  // 1 has no complete size, and the 162 from before must become 0.
  ASSERT_EQ(Parse(MakeHeader(v1, twoLevels, 100), header), 0);
  EXPECT_EQ(header.completeFileSize, 0u);
  ASSERT_EQ(Parse(MakeHeader(raw, twoLevels, 100), header), 0);
  EXPECT_FALSE(header.compressed);
}

// A stream with two member files; level 0 needs the first, level 1 both.
struct StreamFile
{
  StreamBytes file;
  StreamBytes data;   // after decompression
  std::vector<Member> members;
};

// Level ends are counted from the first byte of the directory. With members of 3000 and 5000 bytes
// the data begins with 57 directory bytes and 3 of padding, so the uncompressed ends are 3060 and
// 8060.
StreamFile MakeStream(bool compressed, size_t firstSize, size_t secondSize)
{
  StreamFile out;
  out.members = {{"BuildPlayer-Level", Pattern(firstSize, 1)}, {"sharedassets-Level", Pattern(secondSize, 2)}};
  std::vector<std::uint32_t> ends;
  out.data = MakeData(out.members, &ends);
  StreamBytes payload = compressed ? CompressLzma(out.data) : out.data;
  HeaderOptions options;
  options.signature = compressed ? "ZentuWeb" : "ZentuRaw";
  // The compressed end of a level: the whole payload for the last one; half for the first.
  std::vector<std::pair<std::uint32_t, std::uint32_t> > levels = {
    {std::uint32_t(payload.size() / 2), ends[0]},
    {std::uint32_t(payload.size()), ends[1]},
  };
  out.file = MakeHeader(options, levels, std::uint32_t(payload.size()));
  out.file.insert(out.file.end(), payload.begin(), payload.end());
  return out;
}

// Feeds the file in random pieces, updating progress between pieces as frames do.
std::vector<float> FeedInPieces(ZentuWebStream& stream, const StreamBytes& file, std::uint32_t seed, size_t end, bool finished)
{
  std::mt19937 random(seed);
  // Pieces reach 70000 bytes, about half a chunk, so chunk ends fall inside pieces at varying
  // places. The seed keeps the cuts the same from run to run.
  std::uniform_int_distribution<size_t> pieceSize(1, 70000);
  std::vector<float> level1;
  size_t at = 0;
  while (at < end)
  {
    size_t n = std::min(end - at, pieceSize(random));
    stream.FeedData(file.data() + at, n, false);
    at += n;
    EXPECT_LE(stream.GetChunksInFlight(), int(ZentuWebStream::kMaxChunksInFlight));
    stream.UpdateProgress();
    if (stream.IsHeaderParsed())
      level1.push_back(stream.GetProgressForLevel(1));
  }
  // The end is announced separately from the bytes, with an empty call. When finished is false it
  // adds nothing and the stream stays open for more.
  stream.FeedData(nullptr, 0, finished);
  return level1;
}

// Entry offsets count from the start of the decoded data, and so do the block indices: blocks
// covers the whole stream, not just the member. Byte start therefore lies in blocks[start /
// kBlockSize], and a member may run over several blocks.
StreamBytes ReadMember(WebStreamFile& file, const WebStreamFileEntry& entry)
{
  StreamBytes out;
  for (UInt64 offset = entry.start; offset < entry.end; ++offset)
    out.push_back(entry.blocks[offset / WebStreamFile::kBlockSize][offset % WebStreamFile::kBlockSize]);
  return out;
}

TEST(WebStream, DecodesPiecesOfAnySizeToTheSameBytesWithProgressPerLevel)
{
  struct Case { const char* name; bool compressed; std::uint32_t seed; };
  const Case cases[] = {{"compressed", true, 7}, {"stored", false, 8}, {"compressed, other pieces", true, 9}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    StreamFile s = MakeStream(c.compressed, 300000, 450000);
    ZentuWebStream* stream = new ZentuWebStream(nullptr, 0);
    // The test's own reference; the matching Release at the end ends the stream, so no delete
    // follows.
    stream->AddRef();
    std::vector<float> progress = FeedInPieces(*stream, s.file, c.seed, s.file.size(), true);
    // Decoding may go on in the stream's thread after the last piece; the results below hold only
    // once this returns.
    stream->WaitForCompletion();
    ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
    EXPECT_TRUE(stream->IsDecompressionFinished());
    EXPECT_EQ(stream->GetLevelsComplete(), 2);
    EXPECT_TRUE(stream->IsReady());
    EXPECT_EQ(stream->GetProgressForLevel(0), 1.0f);
    EXPECT_EQ(stream->GetProgressForLevel(1), 1.0f);
    for (size_t i = 1; i < progress.size(); ++i)
      EXPECT_GE(progress[i], progress[i - 1]);

    WebStreamFile* file = stream->GetFileStream();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetKind(), c.compressed ? WebStreamFile::kCompressedMemory : WebStreamFile::kUncompressedMemory);
    EXPECT_EQ(file->GetProcessedSize(), s.data.size());
    ASSERT_EQ(file->GetDirectory().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
      EXPECT_EQ(file->GetDirectory()[i].name, s.members[i].name.c_str());
      EXPECT_TRUE(ReadMember(*file, file->GetDirectory()[i]) == s.members[i].bytes) << "member " << i;
    }
    stream->Release();
  }
}

// The whole stream fed in place decodes as when fed in pieces; a stored memory
// stream reads the caller's bytes as its blocks and lets them go only with itself,
// every other stream once it is decoded; broken files fail with the same texts.
struct SourceRelease
{
  // Atomic, so the count is right whichever thread the release comes from.
  std::atomic<int> count{0};
  static void Release(void* self) { static_cast<SourceRelease*>(self)->count.fetch_add(1); }
};

// The release callback must run exactly once per stream, on success and on failure alike. inPlace
// says when: true if the blocks point into the caller's bytes, which then have to outlive the file
// stream, false if the bytes can go as soon as the stream is done with them.
TEST(WebStream, AWholeStreamFedInPlaceDecodesAndKeepsItsBytesOnlyAsLongAsNeeded)
{
  StreamFile stored = MakeStream(false, 300000, 450000);
  StreamFile compressed = MakeStream(true, 300000, 450000);
  StreamBytes surplus = stored.file;
  surplus.insert(surplus.end(), 10, 1);
  StreamBytes truncated(stored.file.begin(), stored.file.end() - 100);
  StreamBytes junk = Pattern(2000, 4);
  // Pattern has no zero byte, and without one the parser would go on asking for more data. The
  // zero ends the signature text after 100 letters, so it can be found wrong.
  junk[100] = 0;
  struct Case { const char* name; const StreamBytes* bytes; const StreamFile* decoded; bool inPlace; const char* error; };
  const Case cases[] = {
    {"stored", &stored.file, &stored, true, nullptr},
    {"compressed", &compressed.file, &compressed, false, nullptr},
    {"stored data longer than announced", &surplus, nullptr, true, "Bad file length."},
    {"truncated", &truncated, nullptr, true, "Bad file length."},
    {"not a web stream", &junk, nullptr, false, "Invalid Zentu Web File (Can't parse header)."},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    LogCapture log;
    SourceRelease released;
    ZentuWebStream* stream = new ZentuWebStream(nullptr, 0);
    stream->AddRef();
    stream->FeedWholeStream(c.bytes->data(), c.bytes->size(), &SourceRelease::Release, &released);
    stream->WaitForCompletion();
    EXPECT_EQ(stream->GetChunksInFlight(), 0);
    if (c.error != nullptr)
    {
      EXPECT_TRUE(stream->IsFailed());
      EXPECT_EQ(stream->GetError(), c.error);
      EXPECT_FALSE(stream->IsReady());
    }
    else
    {
      ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
      EXPECT_EQ(stream->GetLevelsComplete(), 2);
      EXPECT_TRUE(stream->IsReady());
      WebStreamFile* file = stream->GetFileStream();
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(file->GetProcessedSize(), c.decoded->data.size());
      ASSERT_EQ(file->GetDirectory().size(), 2u);
      for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(ReadMember(*file, file->GetDirectory()[i]) == c.decoded->members[i].bytes) << "member " << i;
      WebStreamHeader header;
      ASSERT_EQ(ParseWebStreamHeader(header, c.bytes->data(), c.bytes->data() + c.bytes->size()), 0);
      // The directory's block pointers show whether anything was copied: in place, block 0 is the
      // very address behind the header.
      const UInt8* firstBlock = file->GetDirectory()[0].blocks[0];
      EXPECT_EQ(firstBlock == c.bytes->data() + header.headerSize, c.inPlace);
    }
    // A stream that reads the bytes in place holds them until it goes.
    bool holds = c.inPlace && stream->GetFileStream() != nullptr;
    // Failed stored streams hold the bytes too: with surplus data the count is 0 here and 1 after
    // Release. For compressed data it is 1 already and must stay 1, so a second call would show.
    EXPECT_EQ(released.count.load(), holds ? 0 : 1);
    stream->Release();
    EXPECT_EQ(released.count.load(), 1);
  }
}

TEST(WebStream, ReadyWaitsForTheLevelsNeededToStart)
{
  // The data is 400060 bytes long and level 0 ends at 200060. With 1000 bytes held back, level 0
  // can complete while level 1 cannot.
  StreamFile s = MakeStream(false, 200000, 200000);
  ZentuWebStream* stream = new ZentuWebStream(nullptr, 0);
  stream->AddRef();
  // Everything but the last 1000 bytes: level 0 is there, level 1 is not.
  FeedInPieces(*stream, s.file, 3, s.file.size() - 1000, false);
  // The stream has not been told its end, so the test polls as frames would. The 20 seconds turn a
  // level that never completes into a failed check instead of a hang.
  double deadline = GetSecondsSinceTimerStart() + 20;
  while (stream->GetLevelsComplete() < 1 && GetSecondsSinceTimerStart() < deadline)
  {
    stream->UpdateProgress();
    Thread::SleepSeconds(0.001);
  }
  EXPECT_EQ(stream->GetLevelsComplete(), 1);
  EXPECT_TRUE(stream->IsReady()) << "one level needed to start";
  EXPECT_LT(stream->GetProgressForLevel(1), 1.0f);
  {
    LogCapture log;
    // The levels are 0 and 1, so 2 is the first index past the table: it gives 0 and one log line.
    EXPECT_EQ(stream->GetProgressForLevel(2), 0.0f);
    EXPECT_EQ(log.Count("GetProgressForLevel level index is out of range"), 1u);
  }
  stream->FeedData(s.file.data() + s.file.size() - 1000, 1000, true);
  stream->WaitForCompletion();
  EXPECT_EQ(stream->GetLevelsComplete(), 2);
  stream->Release();
}

// Each case is fed in one call with the end announced, so the wait has to return whatever the
// bytes hold. IsReady must stay false after a failure, or a caller could go on to use a half-read
// file.
TEST(WebStream, BrokenFilesEndWithAnErrorInsteadOfSpinningOrAllocating)
{
  StreamFile good = MakeStream(true, 5000, 5000);
  WebStreamHeader header;
  ASSERT_EQ(ParseWebStreamHeader(header, good.file.data(), good.file.data() + good.file.size()), 0);
  size_t dataAt = header.headerSize;

  StreamBytes trailing = good.file;
  // The compressed data ends by its own account before these bytes, so the expected error is the
  // decoder's, not the one about length.
  trailing.insert(trailing.end(), 64, 0x5A);
  StreamBytes allOnes = good.file;
  // Bytes 5 to 12 of the LZMA header hold the uncompressed size; all ones is the format's way of
  // saying that it is unknown, which this stream refuses.
  for (size_t i = 5; i < 13; ++i)
    allOnes[dataAt + i] = 0xFF;
  // Cuts inside the 13-byte LZMA header, which is why the message counts 5.
  StreamBytes shortLzma(good.file.begin(), good.file.begin() + std::ptrdiff_t(dataAt + 5));
  StreamBytes truncated(good.file.begin(), good.file.end() - 100);
  StreamFile stored = MakeStream(false, 5000, 5000);
  StreamBytes surplus = stored.file;
  surplus.insert(surplus.end(), 10, 1);
  StreamBytes junk = Pattern(2000, 4);
  junk[100] = 0;

  struct Case { const char* name; const StreamBytes* bytes; const char* error; const char* logged; };
  const Case cases[] = {
    {"not a web stream", &junk, "Invalid Zentu Web File (Can't parse header).", nullptr},
    {"truncated", &truncated, "Bad file length.", nullptr},
    {"LZMA header too short", &shortLzma, "Invalid Zentu Web File (LZMA header to short, got 5, needed 13).", nullptr},
    {"bytes after the compressed data", &trailing, "Invalid Zentu Web File (Decompression Failure).", nullptr},
    {"size not stated", &allOnes, "Invalid Zentu Web File (LZMA data size is not stated).", nullptr},
    {"stored data longer than announced", &surplus, "Bad file length.", "Processing more than expected"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    LogCapture log;
    ZentuWebStream* stream = new ZentuWebStream(nullptr, 0);
    stream->AddRef();
    stream->FeedData(c.bytes->data(), c.bytes->size(), true);
    stream->WaitForCompletion();
    EXPECT_TRUE(stream->IsFailed());
    EXPECT_EQ(stream->GetError(), c.error);
    EXPECT_FALSE(stream->IsReady());
    if (c.logged != nullptr)
    {
      EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
    }
    stream->Release();
  }
}

TEST(WebStream, ReleasingWhileTheThreadWaitsEndsItAndFreesTheChunks)
{
  StreamFile s = MakeStream(true, 300000, 300000);
  // 10 bytes stop inside the stream's header, right after the signature and one byte of the
  // version; 200000 bytes lie well inside the data and fill more than one chunk.
  for (size_t cut : {size_t(10), size_t(200000)})
  {
    SCOPED_TRACE(cut);
    ZentuWebStream* stream = new ZentuWebStream(nullptr, 0);
    stream->AddRef();
    int activeWith = CountActiveWebStreams();
    // The end is never announced, so the thread is left waiting for bytes. Release has to end it
    // all the same; if it waited for the data, it would never return.
    stream->FeedData(s.file.data(), cut, false);
    double start = GetSecondsSinceTimerStart();
    stream->Release();
    EXPECT_LT(GetSecondsSinceTimerStart() - start, 5.0);
    EXPECT_EQ(CountActiveWebStreams(), activeWith - 1);
  }
  EXPECT_LE(CountPooledWebStreamChunks(), 4);
  DestroyWebStreamChunkPool();
  EXPECT_EQ(CountPooledWebStreamChunks(), 0);
}

TEST(WebStream, TheFrameUpdateOfAllStreamsSurvivesStreamsLeavingTheList)
{
  std::vector<ZentuWebStream*> streams;
  std::vector<StreamFile> files;
  // First members of 1000, 1001 and 1002 bytes need 0, 3 and 2 bytes of padding before the second
  // one.
  for (int i = 0; i < 3; ++i)
    files.push_back(MakeStream(false, 1000 + size_t(i), 1000));
  int before = CountActiveWebStreams();
  for (StreamFile& f : files)
  {
    ZentuWebStream* stream = new ZentuWebStream(nullptr, 0);
    stream->AddRef();
    stream->FeedData(f.file.data(), f.file.size(), true);
    stream->WaitForCompletion();
    streams.push_back(stream);
  }
  // WaitForCompletion already completed them: they left the list on their own.
  EXPECT_EQ(CountActiveWebStreams(), before);
  UpdateAllWebStreams();
  for (ZentuWebStream* stream : streams)
  {
    EXPECT_TRUE(stream->IsReady());
    stream->Release();
  }
}
}

namespace
{
class WebStreamMountTest : public SerializedFileTest
{
};

TEST_F(WebStreamMountTest, AFinishedStreamIsOpenedByThePersistentManagerUnderItsMemberNames)
{
  StoredTestAsset* sample = Sample();
  SerializedFileWriter writer(9);
  writer.AddObject(1, *sample);
  SerializedFileWriter::Bytes serialized = writer.Build();
  // The 20-letter name makes a directory of 33 bytes, so the serialized file starts at 36, aligned
  // to 4.
  std::vector<Member> members = {{"BuildPlayer-Streamed", StreamBytes(serialized.begin(), serialized.end())}};
  std::vector<std::uint32_t> ends;
  StreamBytes data = MakeData(members, &ends);
  StreamBytes payload = CompressLzma(data);
  StreamBytes file = MakeHeader({}, {{std::uint32_t(payload.size()), ends[0]}}, std::uint32_t(payload.size()));
  file.insert(file.end(), payload.begin(), payload.end());

  ZentuWebStream* stream = new ZentuWebStream(nullptr, 0);
  stream->AddRef();
  EXPECT_FALSE(stream->MountFilesForPersistentManager()) << "nothing to mount before the end";
  stream->FeedData(file.data(), file.size(), true);
  stream->WaitForCompletion();
  ASSERT_TRUE(stream->IsReady()) << stream->GetError();
  ASSERT_TRUE(stream->MountFilesForPersistentManager());
  EXPECT_TRUE(manager->HasStreamNamed(EngineString("BuildPlayer-Streamed")));
  // Local ID 1 is the one given to AddObject above; the path is the member's name from the
  // directory.
  SInt32 id = manager->InstanceIDForPathAndLocalID(EngineString("BuildPlayer-Streamed"), 1);
  StoredTestAsset* loaded = static_cast<StoredTestAsset*>(LoadObjectByInstanceID(id));
  made.push_back(loaded);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->m_Count, sample->m_Count);
  EXPECT_EQ(loaded->m_Values, sample->m_Values);
  // The persistent manager reads the stream's blocks: it lets go before the stream does.
  manager->UnloadStream(EngineString("BuildPlayer-Streamed"));
  stream->Release();
}
}

namespace
{
// A stream whose header is padded so that exactly dataInFirstChunk bytes of data
// share the first 131072-byte chunk with it.
StreamFile MakeStreamWithDataInFirstChunk(bool compressed, size_t dataInFirstChunk, std::uint32_t levelsBeforeStart = 1)
{
  StreamFile s = MakeStream(compressed, 3000, 5000);
  WebStreamHeader header;
  EXPECT_EQ(ParseWebStreamHeader(header, s.file.data(), s.file.data() + s.file.size()), 0);
  HeaderOptions options;
  options.signature = compressed ? "ZentuWeb" : "ZentuRaw";
  options.levelsBeforeStart = levelsBeforeStart;
  // The plain header takes 62 bytes. For 13 data bytes in the chunk, 131072 - 62 - 13 = 130997
  // bytes are added, the new header ends at 131059 and the chunk's last 13 bytes are data. Both
  // headers must have the same fields and number of levels, or the sum is off.
  options.extraHeaderBytes = int(ZentuWebStream::kChunkSize - header.headerSize - dataInFirstChunk);
  std::vector<std::pair<std::uint32_t, std::uint32_t> > levels;
  // The ends count from the start of the data, so they stay valid behind a longer header.
  for (const WebStreamLevel& level : header.levels)
    levels.push_back({level.compressedEnd, level.uncompressedEnd});
  // Copied out before s.file is replaced below.
  StreamBytes payload(s.file.begin() + std::ptrdiff_t(header.headerSize), s.file.end());
  s.file = MakeHeader(options, levels, std::uint32_t(payload.size()));
  s.file.insert(s.file.end(), payload.begin(), payload.end());
  return s;
}
}

// Where the chunks of a valid stream end is no part of its format: the 13 bytes
// of the LZMA header, and the directory, may lie across the first chunk's end.
TEST(WebStream, TheLzmaHeaderAndTheDirectoryMayCrossTheFirstChunksEnd)
{
  // Directory: count, then two names with offset and size.
  const size_t directoryEnd = 4 + (17 + 1 + 8) + (18 + 1 + 8);
  struct Case
  {
    bool compressed;
    size_t dataInFirstChunk;
  };
  // The cuts lie on and beside each border. With 12 bytes the last byte of the LZMA header falls
  // in the second chunk, with 13 none does, with 14 one byte of compressed data precedes the cut.
  // Stored, 3 splits the member count, 4 ends just behind it, and 56, 57 and 58 surround the
  // directory's end.
  const Case cases[] = {
    {true, 0}, {true, 1}, {true, 5}, {true, 12}, {true, 13}, {true, 14},
    {false, 0}, {false, 3}, {false, 4}, {false, directoryEnd - 1}, {false, directoryEnd}, {false, directoryEnd + 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.compressed ? "compressed, " : "stored, ") << c.dataInFirstChunk << " data bytes in the first chunk");
    StreamFile s = MakeStreamWithDataInFirstChunk(c.compressed, c.dataInFirstChunk);
    ZentuWebStream* stream = new ZentuWebStream(nullptr, 0);
    stream->AddRef();
    stream->FeedData(s.file.data(), s.file.size(), true);
    stream->WaitForCompletion();
    ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
    EXPECT_EQ(stream->GetLevelsComplete(), 2);
    WebStreamFile* file = stream->GetFileStream();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetDirectory().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
      EXPECT_TRUE(ReadMember(*file, file->GetDirectory()[i]) == s.members[i].bytes) << "member " << i;
    stream->Release();
  }
}

// The compressed data fed straight to the file stream, cut once around the end of
// the LZMA header; a stream that ends inside the header says how much it got.
TEST(WebStream, TheLzmaHeaderIsGatheredFromPiecesOfAnySize)
{
  StreamFile s = MakeStream(true, 3000, 5000);
  WebStreamHeader header;
  ASSERT_EQ(ParseWebStreamHeader(header, s.file.data(), s.file.data() + s.file.size()), 0);
  const UInt8* data = s.file.data() + header.headerSize;
  const size_t size = s.file.size() - header.headerSize;
  for (size_t cut : {size_t(0), size_t(1), size_t(5), size_t(12), size_t(13), size_t(14)})
  {
    SCOPED_TRACE(cut);
    CompressedFileStreamMemory file;
    file.FeedData(data, cut);
    EXPECT_FALSE(file.HasError()) << file.GetError();
    file.FeedData(data + cut, size - cut);
    EXPECT_FALSE(file.HasError()) << file.GetError();
    // Read straight after the call, without a wait: used on its own, the file stream has decoded
    // the bytes when FeedData returns.
    EXPECT_EQ(file.GetProcessedSize(), s.data.size());
    EXPECT_EQ(file.GetExpectedSize(), s.data.size());
    file.Finish();
    EXPECT_FALSE(file.HasError()) << file.GetError();
  }
  // A short header is no error while more may come; only Finish settles that nothing will.
  for (size_t got : {size_t(0), size_t(12)})
  {
    SCOPED_TRACE(got);
    CompressedFileStreamMemory file;
    for (size_t i = 0; i < got; ++i)
      file.FeedData(data + i, 1);
    EXPECT_FALSE(file.HasError());
    file.Finish();
    EXPECT_EQ(file.GetError(), FormatToString("Invalid Zentu Web File (LZMA header to short, got %d, needed 13).", int(got)));
  }
}

// No level needed to start: said once when the header is read, however often the
// start progress is asked for.
TEST(WebStream, NoLevelNeededToStartIsReportedOnceWhenTheHeaderIsRead)
{
  // 5000 of the 8060 data bytes share the first chunk with the header, so the whole directory is
  // in it; the final 0 is the number of levels needed to start.
  StreamFile s = MakeStreamWithDataInFirstChunk(false, 5000, 0);
  LogCapture log;
  ZentuWebStream* stream = new ZentuWebStream(nullptr, 0);
  stream->AddRef();
  EXPECT_EQ(stream->GetStartProgress(), 0.0f);
  stream->FeedData(s.file.data(), s.file.size(), true);
  stream->WaitForCompletion();
  ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(stream->GetStartProgress(), 0.0f);
    stream->UpdateProgress();
  }
  // Ready although the start progress stays 0: with no level needed there is nothing to wait for.
  EXPECT_TRUE(stream->IsReady());
  EXPECT_EQ(log.Count("GetProgressForLevel level index is out of range"), 1u);
  stream->Release();
}

// The directory held back by the cache kinds is whole exactly when its last byte
// has come, however small the pieces; one that never ends within its bound says so.
TEST(WebStream, TheDirectoryPrefixIsWholeWithItsLastByteInPiecesOfAnySize)
{
  StreamFile s = MakeStream(false, 3000, 5000);
  const size_t directoryEnd = 4 + (17 + 1 + 8) + (18 + 1 + 8);
  for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(directoryEnd), size_t(4096)})
  {
    SCOPED_TRACE(piece);
    WebStreamDirectoryPrefix prefix;
    size_t given = 0;
    WebStreamDirectoryPrefix::State state = WebStreamDirectoryPrefix::kNeedsMoreData;
    while (state == WebStreamDirectoryPrefix::kNeedsMoreData && given < s.data.size())
    {
      size_t n = std::min(piece, s.data.size() - given);
      state = prefix.Append(s.data.data() + given, n);
      given += n;
    }
    EXPECT_EQ(state, WebStreamDirectoryPrefix::kComplete);
    // Together these checks pin the piece that completes the directory. With pieces of 7 the ninth
    // brings the total to 63, past the end at 57, while the 56 before it were one short.
    EXPECT_GE(given, directoryEnd);
    EXPECT_LT(given - piece, directoryEnd) << "whole only once its last byte came";
    // The prefix keeps all it was given, member bytes behind the directory included, so none are
    // lost.
    EXPECT_EQ(prefix.GetSize(), given);
  }
  // A count of entries that never end: refused once the bound is reached.
  StreamBytes endless = {0xFF, 0xFF, 0xFF, 0xFF};
  // The letters hold no zero byte, so the first name never ends. The 5000 extra bytes make sure
  // that the bound stops the loop, not the end of the data.
  endless.resize(WebStreamDirectoryPrefix::kMaximumSize + 5000, 'a');
  WebStreamDirectoryPrefix prefix;
  WebStreamDirectoryPrefix::State state = WebStreamDirectoryPrefix::kNeedsMoreData;
  size_t given = 0;
  while (state == WebStreamDirectoryPrefix::kNeedsMoreData && given < endless.size())
  {
    size_t n = std::min<size_t>(1000, endless.size() - given);
    state = prefix.Append(endless.data() + given, n);
    given += n;
  }
  EXPECT_EQ(state, WebStreamDirectoryPrefix::kTooLong);
  // The refusal comes with the piece that crosses the bound. kMaximumSize lies 144 past a multiple
  // of 1000, so that piece ends 856 behind it.
  EXPECT_EQ(given, size_t(WebStreamDirectoryPrefix::kMaximumSize) + 856);
}

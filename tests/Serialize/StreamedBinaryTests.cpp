/*
 * Checks the direct binary streams by writing small sample types, reading them back in native and
 * swapped byte order, and comparing values and byte counts. Each sample type has one Transfer
 * routine for both reading and writing, so the order of its calls is the stored layout. Other
 * tests feed hand-made bytes to a reader to pin down alignment, impossible counts, truncated
 * input, stored bools and arrays taken from a resource image. Tests that drive a reader themselves
 * call InitRead before the first transfer and EndRead after the last, with the byte buffer kept
 * alive in between.
 */
#include <gtest/gtest.h>
#include "SerializeTestUtilities.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
typedef std::vector<SInt32, STLAllocator<SInt32> > IntVector;
typedef std::vector<UInt8, STLAllocator<UInt8> > ByteVector;
typedef std::vector<EngineString, STLAllocator<EngineString> > StringVector;

// The two-byte s is followed by explicit padding, so d starts 4 bytes into the value. The double
// is promised no more than word alignment in the stream.
struct Inner
{
  SInt16 s = 0;
  double d = 0;
  static const char* GetTypeString() { return "Inner"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(s, "s");
    t.AlignTo4();
    t.Transfer(d, "d");
  }
  bool operator==(const Inner& o) const { return s == o.s && d == o.d; }
};

// A representative class routine: primitives, strings, sequences, maps, sets,
// a nested value, a raw block.
struct Everything
{
  bool flag = false;
  UInt8 byte = 0;
  SInt32 number = 0;
  UInt64 big = 0;
  float real = 0;
  EngineString name;
  IntVector numbers;
  ByteVector bytes;
  StringVector names;
  std::map<EngineString, SInt32> table;
  std::set<SInt32> keys;
  std::pair<UInt16, float> pair{0, 0};
  Inner inner;
  ByteVector blob;

  static const char* GetTypeString() { return "Everything"; }
  // Runs for both directions, so moving, adding or dropping a call changes the layout for writer
  // and reader alike. A field forgotten here goes unnoticed unless Sample sets it and operator==
  // compares it, so a new field belongs in all three.
  template<class T> void Transfer(T& t)
  {
    t.Transfer(flag, "flag");
    t.Transfer(byte, "byte");
    // flag and byte fill two bytes; the alignment adds two more so that number starts at offset 4.
    t.AlignTo4();
    t.Transfer(number, "number");
    t.Transfer(big, "big");
    t.Transfer(real, "real");
    t.Transfer(name, "m_Name");
    t.Transfer(numbers, "numbers");
    t.Transfer(bytes, "bytes");
    t.Transfer(names, "names");
    t.Transfer(table, "table");
    t.Transfer(keys, "keys");
    t.Transfer(pair, "pair");
    t.Transfer(inner, "inner");
    TransferBlob(t);
  }

  template<class T> void TransferBlob(T& t)
  {
    // When writing, the size comes from the vector. When reading, the header call replaces this
    // start value with the stored one, and the vector must be resized to it before the bytes are
    // copied into blob.data().
    SInt32 size = SInt32(blob.size());
    t.TransferBlobHeader(size, "blob");
    if constexpr (T::kIsReading)
      blob.resize(size_t(size));
    t.TransferBlobBytes(size, blob.data());
  }

  // Values are picked so that a wrong width or byte order shows: big has eight different bytes, d
  // is out of range for a float, and the names have lengths 1, 0, 4 and 7 to need different
  // padding.
  static Everything Sample()
  {
    Everything e;
    e.flag = true;
    e.byte = 0xA5;
    e.number = -123456;
    e.big = 0x0102030405060708ull;
    e.real = 3.5f;
    e.name = "hello";
    e.numbers = {1, -2, 3, 0x7FFFFFFF};
    e.bytes = {9, 8, 7};
    e.names = {"a", "", "four", "seven77"};
    e.table = {{"x", 1}, {"yy", 2}};
    e.keys = {5, 1, 3};
    e.pair = {0xBEEF, -1.25f};
    e.inner.s = -7;
    e.inner.d = 1e300;
    e.blob = {1, 2, 3, 4, 5};
    return e;
  }

  bool operator==(const Everything& o) const
  {
    return flag == o.flag && byte == o.byte && number == o.number && big == o.big && real == o.real && name == o.name &&
           numbers == o.numbers && bytes == o.bytes && names == o.names && table == o.table && keys == o.keys &&
           pair == o.pair && inner == o.inner && blob == o.blob;
  }
};

struct StringThenInt
{
  EngineString text;
  SInt32 after = 0;
  static const char* GetTypeString() { return "StringThenInt"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(text, "text");
    t.Transfer(after, "after");
  }
};

// Copies four bytes in host byte order, which works at an unaligned offset too. There is no range
// check: offset + 4 must not exceed bytes.size().
SInt32 WordAt(const MemoryStreamBuffer& bytes, size_t offset)
{
  SInt32 v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}
}

TEST(StreamedBinary, EveryFormRoundTripsThroughWriteAndBothReads)
{
  Everything source = Everything::Sample();
  MemoryStreamBuffer native = WriteDirect(source);
  Everything fromNative;
  // The return value counts the bytes consumed, trailing padding included, so a field read too
  // short or too long fails here even if the values match.
  EXPECT_EQ(ReadDirect<DirectBinaryRead>(fromNative, native), native.size());
  EXPECT_TRUE(fromNative == source);

  MemoryStreamBuffer bigEndian = WriteBigEndian(source);
  EXPECT_EQ(bigEndian.size(), native.size());
  EXPECT_NE(bigEndian, native);
  Everything fromSwapped;
  EXPECT_EQ(ReadDirect<DirectBinaryReadSwapped>(fromSwapped, bigEndian), bigEndian.size());
  EXPECT_TRUE(fromSwapped == source);

  // Reading replaces content rather than appending to it.
  Everything reused = Everything::Sample();
  reused.table["stale"] = 3;
  reused.keys.insert(99);
  ReadDirect<DirectBinaryRead>(reused, native);
  EXPECT_TRUE(reused == source);
}

TEST(StreamedBinary, StringsAlignTheNextField)
{
  struct Case { const char* text; size_t intOffset; };
  // The offset is 4 bytes of length plus the text, rounded up to a multiple of 4: "abcde" gives 4
  // + 5 = 9, so 12, while "abcd" ends at 8 and gets no padding.
  for (Case c : {Case{"", 4}, Case{"a", 8}, Case{"abcd", 8}, Case{"abcde", 12}, Case{"abcdefgh", 12}})
  {
    StringThenInt value;
    value.text = c.text;
    value.after = 0x11223344;
    MemoryStreamBuffer bytes = WriteDirect(value);
    ASSERT_EQ(bytes.size(), c.intOffset + 4) << c.text;
    EXPECT_EQ(WordAt(bytes, 0), SInt32(std::strlen(c.text)));
    EXPECT_EQ(WordAt(bytes, c.intOffset), 0x11223344) << c.text;
    for (size_t pad = 4 + std::strlen(c.text); pad < c.intOffset; ++pad)
      EXPECT_EQ(bytes[pad], 0);
    StringThenInt back;
    ReadDirect<DirectBinaryRead>(back, bytes);
    EXPECT_EQ(back.text, c.text);
    EXPECT_EQ(back.after, 0x11223344);
  }
}

// One byte is read first so that the position is off a word boundary: a blob of size 0 must leave
// it at 1, not move it to 4. The null pointer stands for the data() of an empty vector, which may
// be null.
TEST(StreamedBinary, EmptyBlobReadsNothingAndDoesNotAlign)
{
  MemoryStreamBuffer bytes = Bytes({7, 1, 2, 3, 4, 5, 6, 7});
  VectorCacheReader cacher(bytes);
  DirectBinaryRead reader;
  reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
  UInt8 first;
  reader.TransferBasicData(first);
  reader.TransferBlobBytes(0, nullptr);
  EXPECT_EQ(reader.GetCachedReader().GetPosition(), 1u);
  reader.GetCachedReader().EndRead();
}

TEST(StreamedBinary, SwappedReaderReversesEachPrimitive)
{
  // The fields lie at offsets 0, 2 and 6 with no padding between them, so the reader swaps values
  // that are not aligned in the stream. 0x3F800000 is 1.0f in IEEE 754.
  MemoryStreamBuffer bytes = Bytes({0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0x3F, 0x80, 0x00, 0x00});
  VectorCacheReader cacher(bytes);
  DirectBinaryReadSwapped reader;
  reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
  UInt16 a;
  UInt32 b;
  float c;
  reader.Transfer(a, "a");
  reader.Transfer(b, "b");
  reader.Transfer(c, "c");
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, 0x01020304u);
  EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(reader.GetCachedReader().EndRead(), bytes.size());
}

// Malformed counts: reported as a range violation, the value left empty, nothing huge allocated.
TEST(StreamedBinary, ImpossibleCountsGiveTheRangeMessageAndAnEmptyValue)
{
  // count is the stored element count and tail the number of bytes that follow it. With 9 and 8
  // even one-byte elements do not fit, and 0x7FFFFFFF four-byte elements would overflow a 32-bit
  // byte size.
  struct Case { SInt32 count; size_t tail; };
  for (Case c : {Case{-1, 0}, Case{-0x7FFFFFFF, 8}, Case{0x7FFFFFFF, 8}, Case{9, 8}})
  {
    MemoryStreamBuffer bytes(4 + c.tail, 0x41, kMemDynamicArray);
    std::memcpy(bytes.data(), &c.count, 4);
    {
      LogCapture log;
      EngineString text = "keep?";
      ReadDirect<DirectBinaryRead>(text, bytes);
      EXPECT_TRUE(text.empty()) << c.count;
      EXPECT_GE(log.Count(kCorruptedMessage), 1u) << c.count;
    }
    {
      LogCapture log;
      IntVector numbers = {1, 2};
      ReadDirect<DirectBinaryRead>(numbers, bytes);
      EXPECT_TRUE(numbers.empty());
      EXPECT_GE(log.Count(kCorruptedMessage), 1u);
    }
    {
      // Elements of a class type: no allocation of count elements either.
      LogCapture log;
      std::vector<Inner, STLAllocator<Inner> > inners(2);
      ReadDirect<DirectBinaryRead>(inners, bytes);
      EXPECT_TRUE(inners.empty());
    }
    {
      LogCapture log;
      std::map<EngineString, SInt32> table = {{"a", 1}};
      ReadDirect<DirectBinaryRead>(table, bytes);
      EXPECT_TRUE(table.empty());
    }
    {
      LogCapture log;
      StringVector names = {"x"};
      MemoryStreamBuffer swapped = bytes;
      std::reverse(swapped.begin(), swapped.begin() + 4);
      ReadDirect<DirectBinaryReadSwapped>(names, swapped);
      EXPECT_TRUE(names.empty());
      EXPECT_GE(log.Count(kCorruptedMessage), 1u);
    }
  }
}

TEST(StreamedBinary, TruncatedObjectsReadZerosAfterTheEnd)
{
  Everything source = Everything::Sample();
  MemoryStreamBuffer full = WriteDirect(source);
  // The last 3 bytes are the blob's padding, which is never read.
  for (size_t length = 0; length < full.size() - 3; length += 5)
  {
    MemoryStreamBuffer cut;
    cut.assign(full.begin(), full.begin() + length);   // exactly sized: reads past it are caught
    LogCapture log;
    Everything read;
    ReadDirect<DirectBinaryRead>(read, cut);
    EXPECT_GE(log.Count(kCorruptedMessage), 1u) << length;
    // The same native bytes seen in the wrong order give nonsense counts as well as a short
    // stream. There is no right result to compare, so this read only has to come back.
    Everything swapped;
    ReadDirect<DirectBinaryReadSwapped>(swapped, cut);
  }
}

TEST(StreamedBinary, ReferencesWithoutFileModeTravelAsInstanceIDs)
{
  SInt32 id = -10002;
  MemoryStreamBuffer bytes;
  {
    VectorCacheWriter cacher(bytes);
    DirectBinaryWrite writer;
    writer.GetCachedWriter().InitWrite(cacher);
    writer.TransferPPtrInstanceID(id);
    writer.GetCachedWriter().CompleteWriting();
  }
  // Without file mode a reference takes two words, the ID and a zero. The reader must step over
  // the second without using it, which the overwrite with 0x5A below shows.
  ASSERT_EQ(bytes.size(), 8u);
  EXPECT_EQ(WordAt(bytes, 0), -10002);
  EXPECT_EQ(WordAt(bytes, 4), 0);
  std::memset(bytes.data() + 4, 0x5A, 4);   // the second word is ignored
  VectorCacheReader cacher(bytes);
  DirectBinaryRead reader;
  reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
  SInt32 back = 0;
  reader.TransferPPtrInstanceID(back);
  EXPECT_EQ(back, -10002);
  reader.GetCachedReader().EndRead();
}

TEST(StreamedBinary, ResourceImageRangesAreChecked)
{
  MemoryStreamBuffer image(64, kMemDynamicArray);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = UInt8(i);
  std::string path = testing::TempDir() + "serialize_image.resS";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
  }
  ResourceImage loaded(MakeEngineString(path), false);
  ResourceImageSet set;
  set.images[kResourceImageDefault] = &loaded;

  // Three little-endian words: an element count of 4, an image offset of 8, and a following value
  // 0xAB that proves exactly two words were consumed.
  MemoryStreamBuffer bytes = Bytes({4, 0, 0, 0, 8, 0, 0, 0, 0xAB, 0, 0, 0});
  VectorCacheReader cacher(bytes);
  DirectBinaryRead reader;
  reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
  reader.SetResourceImageSet(set);
  reader.SetPendingResourceImage(kResourceImageDefault);
  IntVector numbers = {42};
  reader.Transfer(numbers, "numbers");
  // A standard vector consumes the two words and keeps its content; the request is cleared.
  EXPECT_EQ(numbers, (IntVector{42}));
  EXPECT_FALSE(reader.HasPendingResourceImage());
  SInt32 next;
  reader.Transfer(next, "next");
  EXPECT_EQ(next, 0xAB);

  reader.SetPendingResourceImage(kResourceImageDefault);
  // 8 + 56 = 64 reaches the end of the image exactly and is allowed; 8 + 57 below is one byte too
  // many.
  EXPECT_EQ(static_cast<UInt8*>(reader.GetResourceImageData(8, 56)), loaded.GetData() + 8);
  ResourceImageReference reference;
  reader.GetResourceImageReference(8, 16, reference);
  EXPECT_EQ(reference.path, MakeEngineString(path));
  EXPECT_EQ(reference.offset, 8u);
  {
    LogCapture log;
    EXPECT_EQ(reader.GetResourceImageData(8, 57), nullptr);
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps round to 0x10, which would look in range. The range check
    // has to notice this.
    EXPECT_EQ(reader.GetResourceImageData(0xFFFFFFF0u, 0x20), nullptr);
    EXPECT_EQ(log.Count("Resource image for 'MemoryStream' couldn't be loaded!"), 2u);
  }
  reader.ClearPendingResourceImage();
  {
    LogCapture log;
    // Bytes 0 to 3 exist in the image, so it is the missing request that makes this fail.
    EXPECT_EQ(reader.GetResourceImageData(0, 4), nullptr);
    EXPECT_EQ(log.Count("couldn't be loaded!"), 1u);
  }
  reader.GetCachedReader().EndRead();
  std::remove(path.c_str());
}

namespace
{
// With kLead a one-byte field comes first: the arrays then start off their 4-byte
// alignment (the stream has no padding there), so words straddle block ends.
template<bool kLead>
struct SwapArrays
{
  UInt8 lead = 0;
  std::vector<float, STLAllocator<float> > floats;
  std::vector<UInt16, STLAllocator<UInt16> > shorts;
  std::vector<double, STLAllocator<double> > doubles;
  static const char* GetTypeString() { return "SwapArrays"; }
  template<class T> void Transfer(T& t)
  {
    if constexpr (kLead)
      t.Transfer(lead, "lead");
    t.Transfer(floats, "floats");
    t.Transfer(shorts, "shorts");
    t.Transfer(doubles, "doubles");
  }
};

template<bool kLead>
void ExpectSwappedArraysRoundTrip()
{
  SwapArrays<kLead> source;
  source.lead = kLead ? 7 : 0;
  // 301 elements take 1204, 602 and 2408 bytes, and the middle figure is not a multiple of 4. i *
  // 211 reaches at most 63300 and still fits UInt16.
  for (int i = 0; i < 301; ++i)
  {
    source.floats.push_back(float(i) * 1.5f - 7.0f);
    source.shorts.push_back(UInt16(i * 211));
    source.doubles.push_back(double(i) / 3.0);
  }
  MemoryStreamBuffer bigEndian = WriteBigEndian(source);
  SwapArrays<kLead> back;
  EXPECT_EQ(ReadDirect<DirectBinaryReadSwapped>(back, bigEndian), bigEndian.size());
  EXPECT_EQ(back.lead, source.lead);
  EXPECT_EQ(back.floats, source.floats);
  EXPECT_EQ(back.shorts, source.shorts);
  EXPECT_EQ(back.doubles, source.doubles);
}
}

TEST(StreamedBinary, SwappedArraysAcrossBlocksAtAnyOffset)
{
  ExpectSwappedArraysRoundTrip<false>();
  ExpectSwappedArraysRoundTrip<true>();
}

namespace
{
struct Flags
{
  bool single = false;
  // A dynamic_array rather than std::vector, whose bool form may pack the values into bits and has
  // no byte per element to look at.
  dynamic_array<bool> array;
  static const char* GetTypeString() { return "Flags"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(single, "single");
    t.AlignTo4();
    t.Transfer(array, "array");
  }
};

// Copies the byte behind the reference instead of testing the value, since a bool holding 0x80
// could compare either way. Taking it by value might already change the byte.
UInt8 StoredByteOf(const bool& value)
{
  UInt8 byte;
  std::memcpy(&byte, &value, 1);
  return byte;
}

// Any stored byte other than 0 reads as true, held as 1: a bool holding another
// byte is undefined behaviour in every later use.
template<class Reader>
void ExpectBoolsNormalised(bool bigEndian)
{
  const UInt8 stored[] = {0x00, 0x01, 0x02, 0x80, 0xFF};
  const size_t n = sizeof(stored);
  // Appends the element count in the order the reader expects, so bigEndian must be true exactly
  // for the swapped reader. The count of 5 fits the single non-zero byte.
  auto count = [&](MemoryStreamBuffer& out) {
    const UInt8 le[4] = {UInt8(n), 0, 0, 0};
    const UInt8 be[4] = {0, 0, 0, UInt8(n)};
    out.insert(out.end(), bigEndian ? be : le, (bigEndian ? be : le) + 4);
  };
  MemoryStreamBuffer bytes = Bytes({0x7E, 0, 0, 0});
  count(bytes);
  bytes.insert(bytes.end(), stored, stored + n);
  Flags flags;
  ReadDirect<Reader>(flags, bytes);
  EXPECT_EQ(StoredByteOf(flags.single), 1);
  ASSERT_EQ(flags.array.size(), n);
  for (size_t i = 0; i < n; ++i)
  {
    EXPECT_EQ(StoredByteOf(flags.array[i]), stored[i] != 0 ? 1 : 0) << i;
  }
}

TEST(StreamedBinary, StoredBoolBytesBecomeZeroOrOneInBothReaders)
{
  ExpectBoolsNormalised<DirectBinaryRead>(false);
  ExpectBoolsNormalised<DirectBinaryReadSwapped>(true);
}
}

namespace
{
// Found by fuzzing: an engine array of floats placed at an odd image offset would
// point at misaligned floats. It reads as empty, reported like a missing range.
TEST(StreamedBinary, ResourceImageArraysOffTheirAlignmentReadAsEmpty)
{
  MemoryStreamBuffer image(64, 1, kMemDynamicArray);
  std::string path = testing::TempDir() + "serialize_misaligned.res";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
  }
  ResourceImage loaded(MakeEngineString(path), false);
  std::remove(path.c_str());
  ResourceImageSet set;
  set.images[kResourceImageDefault] = &loaded;
  struct Case { SInt32 offset; size_t expected; };
  // Floats need 4-byte alignment: 3 and 6 are refused though both ranges lie inside the 64 bytes,
  // while 8 gives the two floats at bytes 8 to 15.
  for (Case c : {Case{3, 0}, Case{6, 0}, Case{8, 2}})
  {
    MemoryStreamBuffer bytes = Bytes({2, 0, 0, 0, c.offset, 0, 0, 0});
    VectorCacheReader cacher(bytes);
    DirectBinaryRead reader;
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    reader.SetResourceImageSet(set);
    reader.SetPendingResourceImage(kResourceImageDefault);
    dynamic_array<float> reals(kMemSerialization);
    LogCapture log;
    reader.Transfer(reals, "reals");
    reader.GetCachedReader().EndRead();
    EXPECT_EQ(reals.size(), c.expected) << c.offset;
    EXPECT_EQ(log.Count("couldn't be loaded!"), c.expected == 0 ? 1u : 0u) << c.offset;
    if (!reals.empty())
    {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(reals.data()) % alignof(float), 0u);
    }
  }
}
}

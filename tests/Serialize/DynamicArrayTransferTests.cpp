// The engine's dynamic arrays in the binary archives, and arrays whose data lives
// in a resource image beside the file.
#include <gtest/gtest.h>
#include <cstdio>
#include "SerializeTestUtilities.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// The int behind the arrays is the probe: if a count, an element size or the padding after the
// bytes were off, it would be read from the wrong place.
struct WithArrays
{
  dynamic_array<float> values{kMemDynamicArray};
  dynamic_array<UInt8> bytes{kMemDynamicArray};
  SInt32 after = 0;
  static const char* GetTypeString() { return "WithArrays"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(values, "values");
    t.Transfer(bytes, "bytes");
    t.Transfer(after, "after");
  }
};

// Uses one fixed name in the test folder, overwrites what is there and returns the path. The
// caller removes the file.
std::string WriteImageFile(const MemoryStreamBuffer& bytes)
{
  std::string path = testing::TempDir() + "serialize_dynamic_array.resS";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}
}

TEST(DynamicArrayTransfer, RoundTripsAndAlignsBytes)
{
  WithArrays source;
  for (int i = 0; i < 70; ++i)
    source.values.push_back(float(i) * 0.5f);
  for (int i = 0; i < 5; ++i)
    source.bytes.push_back(UInt8(i + 1));
  source.after = 99;
  MemoryStreamBuffer native = WriteDirect(source);
  // A count of 4 bytes and 70 floats, a count of 4 and five bytes padded to 8, and 4 for the int:
  // 300 bytes.
  EXPECT_EQ(native.size(), 4 + 70 * 4 + 4 + 8 + 4);
  WithArrays back;
  EXPECT_EQ(ReadDirect<DirectBinaryRead>(back, native), native.size());
  ASSERT_EQ(back.values.size(), 70u);
  EXPECT_EQ(back.values[69], 34.5f);
  ASSERT_EQ(back.bytes.size(), 5u);
  EXPECT_EQ(back.bytes[4], 5);
  EXPECT_EQ(back.after, 99);

  MemoryStreamBuffer bigEndian = WriteBigEndian(source);
  WithArrays swapped;
  // The counts are swapped as well as the elements; left as it is, 70 would be read as 0x46000000.
  EXPECT_EQ(ReadDirect<DirectBinaryReadSwapped>(swapped, bigEndian), bigEndian.size());
  EXPECT_EQ(swapped.values[33], 16.5f);
  EXPECT_EQ(swapped.after, 99);

  TypeTree tree = GenerateTree(source);
  EXPECT_EQ(FindTypeTreeByPath(tree, "values")->m_Type, "vector");
  EXPECT_EQ(FindTypeTreeByPath(tree, "values.Array.data")->m_Type, "float");
  // The flag sits on the Array node and stands for the padding from 5 to 8 bytes counted above.
  EXPECT_TRUE(FindTypeTreeByPath(tree, "bytes.Array")->m_MetaFlag & kAlignBytesFlag);
}

TEST(DynamicArrayTransfer, ArrayInAResourceImagePointsIntoTheImage)
{
  MemoryStreamBuffer image(64, kMemDynamicArray);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = UInt8(i);
  std::string path = WriteImageFile(image);
  ResourceImage loaded(MakeEngineString(path), false);
  ResourceImageSet set;
  // The set keeps only the address, so the image has to outlive the reads.
  set.images[kResourceImageStreamed] = &loaded;

  // count 3 at offset 8, then count 100 at offset 8 (beyond the image), then an int.
  MemoryStreamBuffer bytes = Bytes({3, 0, 0, 0, 8, 0, 0, 0, 100, 0, 0, 0, 8, 0, 0, 0, 0x2A, 0, 0, 0});
  VectorCacheReader cacher(bytes);
  DirectBinaryRead reader;
  reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
  reader.SetResourceImageSet(set);

  dynamic_array<UInt32> words(kMemDynamicArray);
  // Applies to the next array only: the stream then holds a count and an offset into the image in
  // place of the elements. The transfer clears it, so it is set again for the second array.
  reader.SetPendingResourceImage(kResourceImageStreamed);
  reader.Transfer(words, "words");
  EXPECT_FALSE(reader.HasPendingResourceImage());
  ASSERT_EQ(words.size(), 3u);
  EXPECT_FALSE(words.owns_data());
  EXPECT_EQ(reinterpret_cast<UInt8*>(words.data()), loaded.GetData() + 8);
  // The image holds its own index in each byte, so bytes 8 to 11 read as little-endian give this
  // value.
  EXPECT_EQ(words[0], 0x0B0A0908u);

  dynamic_array<UInt32> outside(kMemDynamicArray);
  // Starts with an element, so that being empty afterwards shows that the failed transfer cleared
  // the array. 100 words need 400 bytes and the image has 64.
  outside.push_back(7);
  reader.SetPendingResourceImage(kResourceImageStreamed);
  {
    LogCapture log;
    reader.Transfer(outside, "outside");
    EXPECT_EQ(log.Count("Resource image for 'MemoryStream' couldn't be loaded!"), 1u);
  }
  EXPECT_TRUE(outside.empty());
  SInt32 next;
  reader.Transfer(next, "next");
  // The failed array still used up its count and offset, which leaves the stream at byte 16, where
  // the int begins.
  EXPECT_EQ(next, 0x2A);
  EXPECT_EQ(reader.GetCachedReader().EndRead(), bytes.size());
  std::remove(path.c_str());
}

// Property blocks: entries and their values, growth, borrowed storage.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

namespace
{
// Copies an entry's floats out for comparison. An entry for which the block gives no values yields
// an empty vector, so a failed look-up shows as a mismatch and not as a null read.
std::vector<float> ValuesOf(const MaterialPropertyBlock& block, size_t entry)
{
  const MaterialPropertyBlock::Property& p = block.GetProperties()[entry];
  const float* v = block.GetValues(p);
  if (v == nullptr)
    return {};
  return std::vector<float>(v, v + p.rows * p.cols * p.count);
}
}

TEST(MaterialPropertyBlock, EntriesKeepTheirShapeAndOrder)
{
  MaterialPropertyBlock block;
  block.AddPropertyFloat(7, 2.5f);
  const float vector[4] = {1, 2, 3, 4};
  block.AddPropertyVector(9, vector);
  Matrix4x4f m;
  for (int i = 0; i < 16; ++i)
    m.m_Data[i] = float(i);
  block.AddPropertyMatrix(11, m);
  // The same name again is a second entry.
  block.AddPropertyFloat(7, -1.0f);

  struct Case
  {
    int nameID, rows, cols;
    size_t offset;
    std::vector<float> values;
  };
  // Offsets count floats, not bytes, and each entry starts where the one before ends: 0, then 0 +
  // 1 = 1, 1 + 4 = 5 and 5 + 16 = 21. The last float brings the buffer to 22.
  const Case cases[] = {{7, 1, 1, 0, {2.5f}},
                        {9, 1, 4, 1, {1, 2, 3, 4}},
                        {11, 4, 4, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
                        {7, 1, 1, 21, {-1.0f}}};
  ASSERT_EQ(block.GetProperties().size(), 4u);
  EXPECT_EQ(block.GetBufferSize(), 22u);
  for (size_t i = 0; i < 4; ++i)
  {
    const MaterialPropertyBlock::Property& p = block.GetProperties()[i];
    EXPECT_EQ(p.nameID, cases[i].nameID) << i;
    EXPECT_EQ(p.rows, cases[i].rows) << i;
    EXPECT_EQ(p.cols, cases[i].cols) << i;
    EXPECT_EQ(p.count, 1u) << i;
    EXPECT_EQ(p.offset, cases[i].offset) << i;
    EXPECT_EQ(ValuesOf(block, i), cases[i].values) << i;
  }
}

TEST(MaterialPropertyBlock, ClearKeepsTheStorageForTheNextAdds)
{
  MaterialPropertyBlock block;
  for (int i = 0; i < 5; ++i)
    block.AddPropertyVector(i, Vector4f(float(i), 0, 0, 1));
  // Taken while five vectors are stored, so the single add after Clear fits without growth.
  const size_t capacity = block.GetBufferCapacity();
  const float* storage = block.GetBuffer();
  block.Clear();
  EXPECT_TRUE(block.IsEmpty());
  EXPECT_EQ(block.GetBufferSize(), 0u);
  block.AddPropertyVector(3, Vector4f(5, 6, 7, 8));
  EXPECT_EQ(block.GetBufferCapacity(), capacity);
  // The same pointer shows that Clear dropped the contents but kept the allocation, so refilling a
  // block costs no new memory.
  EXPECT_EQ(block.GetBuffer(), storage);
  EXPECT_EQ(block.GetProperties()[0].offset, 0u);
  EXPECT_EQ(ValuesOf(block, 0), (std::vector<float>{5, 6, 7, 8}));
}

TEST(MaterialPropertyBlock, CopyReplacesEntriesAndValues)
{
  MaterialPropertyBlock source, target;
  source.AddPropertyFloat(1, 3.0f);
  source.AddPropertyVector(2, Vector4f(1, 1, 1, 1));
  target.AddPropertyMatrix(5, Matrix4x4f());
  target.CopyFrom(source);
  ASSERT_EQ(target.GetProperties().size(), 2u);
  // One float and four vector floats; the 16 floats of the target's own matrix are gone.
  EXPECT_EQ(target.GetBufferSize(), 5u);
  EXPECT_EQ(ValuesOf(target, 0), std::vector<float>{3.0f});
  // Copying a block onto itself must leave it intact, which a plain clear followed by a copy would
  // not do.
  target.CopyFrom(target);
  EXPECT_EQ(target.GetProperties().size(), 2u);
}

TEST(MaterialPropertyBlock, BorrowedStorageIsReadButNeverWritten)
{
  MaterialPropertyBlock source;
  source.AddPropertyFloat(4, 9.0f);
  // Entries and values are copied into vectors the test owns, to play the part of memory that a
  // block only borrows.
  std::vector<MaterialPropertyBlock::Property> entries(source.GetProperties().begin(), source.GetProperties().end());
  std::vector<float> values(source.GetBuffer(), source.GetBuffer() + source.GetBufferSize());

  // The block reads straight from the caller's values, as the pointer check below shows, so those
  // vectors must outlive it.
  MaterialPropertyBlock borrowed(entries.data(), entries.size(), values.data(), values.size());
  ASSERT_EQ(borrowed.GetProperties().size(), 1u);
  EXPECT_EQ(borrowed.GetBuffer(), values.data());
  EXPECT_EQ(ValuesOf(borrowed, 0), std::vector<float>{9.0f});
  // Cleared and refilled: the stream's memory keeps its value.
  borrowed.Clear();
  // The first add after Clear goes into storage of the block's own; writing in place would
  // overwrite the 9 in the borrowed values.
  borrowed.AddPropertyFloat(6, 1.0f);
  EXPECT_EQ(values[0], 9.0f);
  EXPECT_EQ(entries[0].nameID, 4);
  EXPECT_NE(borrowed.GetBuffer(), values.data());
  EXPECT_EQ(ValuesOf(borrowed, 0), std::vector<float>{1.0f});
}

TEST(MaterialPropertyBlock, AnEntryPointingPastItsValuesGivesNoValues)
{
  MaterialPropertyBlock::Property bad = {};
  bad.nameID = 1;
  bad.rows = 4;
  bad.cols = 4;
  bad.count = 1;
  // A 4 by 4 entry needs 16 floats, but only two remain after offset 2 in an array of four.
  bad.offset = 2;
  const float values[4] = {1, 2, 3, 4};
  MaterialPropertyBlock block(&bad, 1, values, 4);
  EXPECT_EQ(block.GetValues(block.GetProperties()[0]), nullptr);
  // The largest 64-bit offset: adding 16 to it wraps round to 15, and the answer must still be
  // null.
  bad.offset = ~uint64_t(0);
  EXPECT_EQ(block.GetValues(block.GetProperties()[0]), nullptr);
}

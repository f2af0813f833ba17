/*
 * Tests a growable array that allocates under a memory label and can also start out on memory
 * borrowed from the caller. Growth is the common thread: it must keep the elements, their
 * alignment and the label, and it turns a borrowed array into an owning one without touching the
 * caller's memory. Requests that cannot be met must fail and leave the array as it was.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Allocator/EngineAllocator.h"

TEST(DynamicArray, GrowOneDoublesFromOne)
{
  dynamic_array<int> array(kMemDefault);
  EXPECT_EQ(array.capacity(), 0u);
  // Capacity after each added element: it doubles only when full, so the third element takes it
  // from 2 to 4 and the fifth from 4 to 8.
  const size_t expected[] = { 1, 2, 4, 4, 8, 8, 8, 8, 16 };
  for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
  {
    // Adds one element and returns its slot, which the caller fills in.
    int* slot = array.grow_one();
    ASSERT_NE(slot, nullptr);
    *slot = static_cast<int>(i);
    EXPECT_EQ(array.capacity(), expected[i]) << "after element " << i;
  }
  for (size_t i = 0; i < array.size(); ++i)
    EXPECT_EQ(array[i], static_cast<int>(i));
}

TEST(DynamicArray, KeepsItsLabel)
{
  dynamic_array<uint8_t> defaulted;
  EXPECT_EQ(defaulted.get_memory_label(), kMemDynamicArray);
  dynamic_array<uint8_t> labelled(kMemTypeTree);
  labelled.resize_initialized(100, 7);
  // A copy takes the label of its source, not the default one.
  dynamic_array<uint8_t> copy(labelled);
  EXPECT_EQ(copy.get_memory_label(), kMemTypeTree);
  dynamic_array<uint8_t> moved(std::move(labelled));
  EXPECT_EQ(moved.get_memory_label(), kMemTypeTree);
  EXPECT_EQ(moved.size(), 100u);
  EXPECT_EQ(moved[99], 7);
}

TEST(DynamicArray, StorageComesFromItsLabelsAllocatorThroughGrowth)
{
  const MemoryLabel labels[] = { kMemDefault, kMemTypeTree, kMemSTLTemp };
  for (MemoryLabel label : labels)
  {
    EngineAllocator* expected = GetMemoryManager().GetAllocator(label);
    ASSERT_NE(expected, nullptr) << label;
    dynamic_array<uint32_t> array(label);
    for (uint32_t i = 0; i < 1000; ++i)
    {
      array.push_back(i);
      // Checked after every push, since each growth moves the data to a new block that must come
      // from the same allocator.
      ASSERT_TRUE(expected->Contains(array.data())) << label << " at " << i;
    }
  }
}

TEST(DynamicArray, ReserveIsExact)
{
  dynamic_array<uint64_t> array(kMemDefault);
  // An explicit reserve gives exactly 13, not the next power of two. Asking for less later does
  // not shrink it.
  ASSERT_TRUE(array.reserve(13));
  EXPECT_EQ(array.capacity(), 13u);
  ASSERT_TRUE(array.reserve(5));
  EXPECT_EQ(array.capacity(), 13u);
}

TEST(DynamicArray, BorrowedMemoryIsCopiedOutOnGrowthAndNeverFreed)
{
  int borrowed[4] = { 10, 20, 30, 40 };
  {
    // Only three of the four elements are lent. The fourth acts as a guard: a push that wrote in
    // place would overwrite the 40.
    dynamic_array<int> array(borrowed, 3, kMemDefault);
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(array.capacity(), 3u);
    EXPECT_EQ(array.data(), borrowed);   // no copy before growing

    ASSERT_TRUE(array.push_back(99));
    EXPECT_TRUE(array.owns_data());
    EXPECT_NE(array.data(), borrowed);
    // Doubled from the borrowed capacity of 3.
    EXPECT_EQ(array.capacity(), 6u);
    ASSERT_EQ(array.size(), 4u);
    EXPECT_EQ(array[0], 10);
    EXPECT_EQ(array[2], 30);
    EXPECT_EQ(array[3], 99);
    // Writes to the array's own copy; the check after the scope shows that the caller's memory did
    // not change.
    array[0] = -1;
  }
  // The borrowed memory kept its bytes (element 3 was never part of the array).
  EXPECT_EQ(borrowed[0], 10);
  EXPECT_EQ(borrowed[3], 40);
}

TEST(DynamicArray, ShrinkToFitShrinksOnlyOwnedStorage)
{
  dynamic_array<int> array(kMemDefault);
  ASSERT_TRUE(array.reserve(64));
  for (int i = 0; i < 5; ++i)
    array.push_back(i * 3);
  array.shrink_to_fit();
  EXPECT_EQ(array.capacity(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(array[i], i * 3);
  array.clear();
  // With no elements left, shrinking releases the block altogether.
  array.shrink_to_fit();
  EXPECT_EQ(array.capacity(), 0u);
  EXPECT_EQ(array.data(), nullptr);

  int outside[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  dynamic_array<int> borrowed(outside, 8, kMemDefault);
  // Size 7 with capacity 8 would give an owning array something to shrink. Borrowed storage must
  // stay where it is.
  borrowed.pop_back();
  borrowed.shrink_to_fit();
  EXPECT_EQ(borrowed.data(), outside);
  EXPECT_EQ(borrowed.capacity(), 8u);
  EXPECT_FALSE(borrowed.owns_data());
}

TEST(DynamicArray, BorrowedReleaseFreesNothing)
{
  // ASan reports a bad free should the array free memory it does not own.
  int borrowed[2] = { 1, 2 };
  dynamic_array<int> array(borrowed, 2, kMemDefault);
  array.clear_dealloc();
  EXPECT_EQ(array.capacity(), 0u);
  // After the release the array is empty and no longer tied to the borrowed memory, so it counts
  // as owning again.
  EXPECT_TRUE(array.owns_data());
}

TEST(DynamicArray, FailedReserveKeepsCapacityAndElements)
{
  // n elements whose byte size overflows, or a count in the borrowed bit.
  const size_t impossible[] = { (SIZE_MAX / sizeof(uint64_t)) + 2, size_t(1) << 63, SIZE_MAX };
  for (size_t n : impossible)
  {
    dynamic_array<uint64_t> array(kMemDefault);
    array.push_back(5);
    array.push_back(6);
    // Taken before the failing call, so that an unchanged capacity and data pointer can be proved
    // afterwards.
    size_t capacity = array.capacity();
    uint64_t* data = array.data();
    EXPECT_FALSE(array.reserve(n)) << n;
    EXPECT_EQ(array.capacity(), capacity) << n;
    EXPECT_EQ(array.data(), data) << n;
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array[1], 6u);
    // The array is still usable up to its real capacity.
    EXPECT_TRUE(array.push_back(7));
    // A failed resize must not change the size either, so the three elements remain.
    EXPECT_FALSE(array.resize_uninitialized(n));
    EXPECT_EQ(array.size(), 3u);
  }
}

TEST(DynamicArray, AssignFromItselfAndFromOtherMemory)
{
  dynamic_array<int> array(kMemDefault);
  const int source[] = { 1, 2, 3, 4, 5 };
  ASSERT_TRUE(array.assign(source, source + 5));
  EXPECT_EQ(array.size(), 5u);
  // The source lies inside the array and overlaps the destination, so { 2, 3, 4 } has to survive
  // being moved down by one place.
  ASSERT_TRUE(array.assign(array.begin() + 1, array.begin() + 4));
  ASSERT_EQ(array.size(), 3u);
  EXPECT_EQ(array[0], 2);
  EXPECT_EQ(array[2], 4);
}

TEST(DynamicArray, PushBackOfOwnElementWhileGrowing)
{
  dynamic_array<int> array(kMemDefault);
  array.push_back(42);
  for (int i = 0; i < 10; ++i)
    array.push_back(array[0]);   // may reallocate while the argument points inside
  for (int v : array)
    EXPECT_EQ(v, 42);
}

TEST(DynamicArray, InsertAndErase)
{
  dynamic_array<int> array(kMemDefault);
  const int base[] = { 1, 5 };
  array.assign(base, base + 2);
  const int middle[] = { 2, 3, 4 };
  array.insert(array.begin() + 1, middle, middle + 3);
  ASSERT_EQ(array.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(array[i], i + 1);
  // Puts a copy of the last element in front, giving 5 1 2 3 4 5. Erasing the first two then
  // leaves 2 3 4 5.
  array.insert(array.begin(), array.begin() + 4, array.end());   // own range, growing
  EXPECT_EQ(array[0], 5);
  array.erase(array.begin(), array.begin() + 2);
  ASSERT_EQ(array.size(), 4u);
  EXPECT_EQ(array[0], 2);
  EXPECT_EQ(array[3], 5);
}

// Sizes that are not powers of two, to test the size arithmetic beside the plain integer types.
struct Bytes40 { char bytes[40]; };
struct Bytes12 { char bytes[12]; };

template<class T>
class DynamicArrayElementSizes : public ::testing::Test {};
typedef ::testing::Types<uint8_t, uint16_t, uint32_t, uint64_t, Bytes12, Bytes40> ElementTypes;
TYPED_TEST_SUITE(DynamicArrayElementSizes, ElementTypes);

TYPED_TEST(DynamicArrayElementSizes, GrowsKeepingBytesAndAlignment)
{
  dynamic_array<TypeParam> array(kMemDefault);
  for (int i = 0; i < 100; ++i)
  {
    TypeParam value;
    // Every byte of element i holds i. With 100 elements the values stay distinct, so a shifted or
    // mixed-up element is noticed.
    std::memset(&value, i, sizeof(value));
    ASSERT_TRUE(array.push_back(value));
    // The data stays aligned to 8 bytes even for one-byte elements.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array.data()) % 8, 0u);
  }
  for (int i = 0; i < 100; ++i)
  {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&array[i]);
    for (size_t b = 0; b < sizeof(TypeParam); ++b)
      ASSERT_EQ(bytes[b], static_cast<unsigned char>(i));
  }
}

/*
 * Pins the numeric label IDs, their names and the split between base and temporary labels. A
 * temporary label is its base label plus 74, so STL at 43 gives STLTemp at 117.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Allocator/MemoryLabels.h"

TEST(MemoryLabels, NamesMatchTheirFixedIDs)
{
  struct Row { MemoryLabel id; const char* name; };
  // The last built-in ID is 146, so 147 and 5000 both fall back to "Custom".
  const Row rows[] = {
    {0, "Default"}, {2, "NewDelete"}, {11, "Texture"}, {43, "STL"}, {44, "DynamicArray"},
    {50, "TypeTree"}, {72, "PS3RSXBuffers"}, {73, "MemLabelSeperator"}, {74, "DefaultTemp"},
    {113, "MemoryProfilerStringTemp"}, {117, "STLTemp"}, {118, "DynamicArrayTemp"},
    {146, "PS3RSXBuffersTemp"}, {147, "Custom"}, {5000, "Custom"},
  };
  for (const Row& row : rows)
    EXPECT_STREQ(GetMemoryLabelName(row.id), row.name) << "label " << row.id;
}

TEST(MemoryLabels, TemporaryLabelsAreTheBaseLabelsShifted)
{
  EXPECT_EQ(kMemDefaultTemp, kMemDefault + 74);
  EXPECT_EQ(kMemMemoryProfilerStringTemp, 113);
  EXPECT_FALSE(IsTempLabel(kMemLabelSeperator));
  EXPECT_TRUE(IsTempLabel(kMemDefaultTemp));
  EXPECT_TRUE(IsTempLabel(kMemPS3RSXBuffersTemp));
  // 147 lies just past the last temporary label, so being above the separator is not enough.
  EXPECT_FALSE(IsTempLabel(147));
}

TEST(MemoryLabels, TheLabelGlobalsHoldTheirIDsOnceTheManagerExists)
{
  // Filled when the first allocation of the process made the memory manager.
  for (MemoryLabel id = 0; id < kMemLabelCount; ++id)
    EXPECT_EQ(g_MemoryLabelIDs[id], id);
  EXPECT_EQ(g_MemoryLabelIDs[kMemNewDelete], 2);
  EXPECT_EQ(g_MemoryLabelIDs[kMemMemoryProfilerStringTemp], 113);
}

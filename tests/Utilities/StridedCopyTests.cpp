#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Runtime/Utilities/StridedCopy.h"

namespace
{
  struct StridedCase
  {
    size_t elementSize, outStride, inStride, count;
  };

  // Every source byte is its own index; the destination starts filled with a marker so
  // that bytes between elements, and past the last one, must come out untouched.
  void CheckCopy(const StridedCase& c)
  {
    std::vector<uint8_t> in(c.inStride * c.count + 8);
    for (size_t i = 0; i < in.size(); ++i)
      in[i] = uint8_t(i * 7 + 1);
    std::vector<uint8_t> out(c.outStride * c.count + 8, 0xEE);
    CopyStridedElements(out.data(), c.outStride, in.data(), c.inStride, c.count, c.elementSize);
    for (size_t i = 0; i < out.size(); ++i)
    {
      const size_t element = i / c.outStride, byte = i % c.outStride;
      const bool copied = element < c.count && byte < c.elementSize;
      const uint8_t want = copied ? in[element * c.inStride + byte] : uint8_t(0xEE);
      ASSERT_EQ(out[i], want) << "size " << c.elementSize << " out stride " << c.outStride << " in stride " << c.inStride
                              << " count " << c.count << " at byte " << i;
    }
  }
}

TEST(StridedCopy, CopiesEachElementAndLeavesTheGapsAlone)
{
  const StridedCase cases[] = {
    {12, 12, 32, 5},  // an interleaved channel read out into a packed array
    {12, 32, 12, 5},  // a packed array written into an interleaved channel
    {4, 4, 24, 3},    {8, 36, 8, 4},  {16, 16, 40, 3},
    {12, 12, 12, 6},  // packed on both sides: one block copy
    {20, 20, 44, 3},  // no constant-size loop for this size
    {12, 12, 32, 0},  {12, 32, 12, 1},
  };
  for (const StridedCase& c : cases)
    CheckCopy(c);
}

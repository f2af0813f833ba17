#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GpuPixelFillrate.h"

TEST(GpuPixelFillrate, KnownCardsUnknownCardsAndTheListEnd)
{
  struct Row { int vendor, device, fillrate; };
  const Row rows[] = {
    {0x10DE, 0x0040, 6400}, {0x10DE, 0x0020, 180}, {0x10DE, 0x1088, 43710},
    {0x1002, 0x3150, 1600}, {0x1002, 0x677B, -1}, {0x8086, 0x0102, 2000},
    {0x1039, 0x6330, 268}, {0x1106, 0x3371, 502}, {0x15AD, 0x0405, 1000},
    {0x1234, 0x0040, -1},    // unknown vendor
    {0x10DE, 0x7FFF, -1},    // known vendor, unlisted device
    {0x1002, 0x0040, -1},    // a device id of another vendor
    {0x10DE, 0, -1},         // 0 ends every list
  };
  for (const Row& r : rows)
    EXPECT_EQ(LookupGpuPixelFillrate(r.vendor, r.device), r.fillrate) << std::hex << r.vendor << " " << r.device;
}

/*
 * Expands the fill-rate table into a constant array and answers by linear scan, so the first row
 * matching both ids wins.
 */
#include "Runtime/GfxDevice/GpuPixelFillrate.h"
#include <cstdint>

namespace
{
struct FillrateRow
{
  uint32_t vendor;
  uint32_t device;
  const char* name;
  int32_t fillrate;
};

const FillrateRow kRows[] = {
#define GPU_FILLRATE(vendor, device, name, fillrate) {vendor, device, name, fillrate},
#include "Runtime/GfxDevice/GpuPixelFillrates.def"
#undef GPU_FILLRATE
};
}

int LookupGpuPixelFillrate(int vendorID, int deviceID)
{
  // Device id 0 never reaches the table.
  if (deviceID == 0)
    return -1;
  for (const FillrateRow& row : kRows)
    if (row.vendor == uint32_t(vendorID) && row.device == uint32_t(deviceID))
      return row.fillrate;
  return -1;
}

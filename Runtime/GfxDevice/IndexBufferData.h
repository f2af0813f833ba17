#pragma once
// A mesh's index data as the device's batchers read it.

#include <cstdint>

struct IndexBufferData
{
  const void* indices = nullptr;   // 16-bit indices
  uint32_t count = 0;
  uint32_t hasTopologies = 0;      // the mesh code's own
};
static_assert(sizeof(IndexBufferData) == 16);

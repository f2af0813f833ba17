#pragma once
// The stored form of an object reference: the file (0 = the file being read or
// written, n = its n-th external reference) and the local identifier in it.

#include <cstdint>

struct SerializedPPtr
{
  std::int32_t m_FileID = 0;
  std::int32_t m_PathID = 0;   // 0 = no object
};

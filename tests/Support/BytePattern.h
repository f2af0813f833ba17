#pragma once
// A byte pattern per seed, written into a block and checked later, so a test can
// tell that a block kept its contents (or was not overwritten by a neighbour).

#include <cstddef>

inline void FillPattern(void* p, size_t n, unsigned seed)
{
  for (size_t i = 0; i < n; ++i)
    static_cast<unsigned char*>(p)[i] = static_cast<unsigned char>(seed + i * 7);
}

inline bool HoldsPattern(const void* p, size_t n, unsigned seed)
{
  for (size_t i = 0; i < n; ++i)
    if (static_cast<const unsigned char*>(p)[i] != static_cast<unsigned char>(seed + i * 7))
      return false;
  return true;
}

#pragma once
// Which source vertex channel feeds each target channel, as a shader text binds them
// (target 1 vertex .. 12 texture coordinate 7, 13..28 attributes; entry 0 unused).

#include <cstdint>

struct ShaderChannelBindings
{
  enum { kTargetCount = 29 };

  int32_t sources[kTargetCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  uint32_t targetMask = 0;
  uint32_t sourceMask = 0;

  // An unknown source (-1) is stored but marks no source bit.
  void Bind(int source, int target)
  {
    if (target < 0 || target >= kTargetCount)
      return;
    sources[target] = source;
    targetMask |= 1u << target;
    if (source >= 0 && source < 32)
      sourceMask |= 1u << source;
  }
  // Every target that other binds replaces ours.
  void MergeFrom(const ShaderChannelBindings& other)
  {
    for (int target = 0; target < kTargetCount; ++target)
      if (other.targetMask & (1u << target))
        Bind(other.sources[target], target);
  }
};

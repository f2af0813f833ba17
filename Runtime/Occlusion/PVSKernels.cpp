/*
 * Decides at run time whether the packed or the scalar kernels are used, and holds the tile edge
 * masks for both. The choice combines an override, set by a call or taken from the environment on
 * first need, with a cached processor probe.
 */
#include "Runtime/Occlusion/PVSKernels.h"
#include <atomic>
#include <cpuid.h>
#include <cstdlib>
#include "Runtime/Occlusion/PVSKernelOps.h"

namespace Occlusion
{
namespace
{
bool ProbeSSE2()
{
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // A highest basic leaf of 0 or below (read as signed) means no leaf 1.
  if (int(__get_cpuid_max(0, nullptr)) < 1 || !__get_cpuid(1, &eax, &ebx, &ecx, &edx))
    return false;
  return (edx >> 26) & 1u;
}

std::atomic<int> g_ForceScalar{-1};  // -1: not read from the environment yet

TileMasks MakeTileMasks()
{
  TileMasks m{};
  for (int r = 0; r < 4; ++r)
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col)
      {
        const int i = row * 4 + col;
        // A rectangle starting at x = 5 uses left[1], which keeps columns 1 to 3; right[r] and
        // bottom[r] keep what lies below r, so index 0 keeps nothing.
        m.left[r][i] = col >= r ? 0xFF : 0;
        m.right[r][i] = col < r ? 0xFF : 0;
        m.top[r][i] = row >= r ? 0xFF : 0;
        m.bottom[r][i] = row < r ? 0xFF : 0;
      }
  for (int i = 0; i < 16; ++i)
  {
    m.all[i] = 0xFF;
    m.unit[i] = 1;
  }
  return m;
}
}

bool HasSSE2()
{
  static const bool s_Has = ProbeSSE2();
  return s_Has;
}

void SetForceScalarKernels(bool force)
{
  g_ForceScalar.store(force ? 1 : 0);
}

bool UsePackedKernels()
{
  int force = g_ForceScalar.load(std::memory_order_relaxed);
  if (force < 0)
  {
    const char* value = std::getenv("ZENTU_OCCLUSION_SCALAR");
    force = value != nullptr && value[0] == '1' ? 1 : 0;
    int expected = -1;
    // Stores only while still unset, so a concurrent SetForceScalarKernels wins and the reload
    // returns its value.
    g_ForceScalar.compare_exchange_strong(expected, force);
    force = g_ForceScalar.load();
  }
  return force == 0 && HasSSE2();
}

const TileMasks& GetTileMasks()
{
  static const TileMasks s_Masks = MakeTileMasks();
  return s_Masks;
}
}

/*
 * Keeps the installed kit in one process-wide atomic pointer, swapped in a single step.
 */
#include "Platform/WebcamKit/WebcamKit.h"

#include <atomic>

namespace WebcamKit
{
  namespace
  {
    constinit std::atomic<Kit*> g_Kit{nullptr};
  }

  Kit* SetWebcamKit(Kit* kit) { return g_Kit.exchange(kit); }
  Kit* GetWebcamKit() { return g_Kit.load(); }
}

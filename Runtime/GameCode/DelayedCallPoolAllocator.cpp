#include "Runtime/GameCode/DelayedCallPoolAllocator.h"

// Destroyed at exit; every set using it is gone by then.
NodePool& GetDelayedCallNodePool()
{
  static NodePool pool;
  return pool;
}

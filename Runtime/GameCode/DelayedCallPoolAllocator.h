#pragma once
// Node allocator of the delayed-call set: single nodes come from one process-wide pool
// so that the short-lived calls of coroutines stay off the general heap. Anything else
// (other sizes, arrays) goes to the heap.

#include "Runtime/Utilities/PoolNodeAllocator.h"

// The set's pool "mempoolalloc", made on first use with the node's size.
NodePool& GetDelayedCallNodePool();

template<class T>
using DelayedCallPoolAllocator = PoolNodeAllocator<T, &GetDelayedCallNodePool>;

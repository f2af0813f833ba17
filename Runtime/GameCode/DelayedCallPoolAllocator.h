#pragma once
// Node allocator of the delayed-call set: single nodes come from one
// process-wide pool so that the short-lived calls of coroutines stay off the
// general heap. Anything else (other sizes, arrays) goes to the heap.

#include <cstddef>
#include <new>
#include "Runtime/Allocator/MemoryManager.h"

class MemoryPool;

// The pool "mempoolalloc" (blocks of 32768 bytes, label PoolAlloc), made on
// first use with the given item size and destroyed at exit; null when a pool of
// another item size already exists.
MemoryPool* GetDelayedCallNodePool(std::size_t itemSize);
void* AllocateDelayedCallNode(std::size_t size, std::size_t alignment);
void FreeDelayedCallNode(void* p, std::size_t size, std::size_t alignment);

template<class T>
class DelayedCallPoolAllocator
{
public:
  typedef T value_type;
  typedef std::size_t size_type;
  typedef std::ptrdiff_t difference_type;
  typedef std::true_type is_always_equal;
  template<class U> struct rebind { typedef DelayedCallPoolAllocator<U> other; };

  DelayedCallPoolAllocator() noexcept {}
  template<class U> DelayedCallPoolAllocator(const DelayedCallPoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t n)
  {
    if (n > static_cast<std::size_t>(-1) / sizeof(T))
      throw std::bad_array_new_length();
    void* p = AllocateDelayedCallNode(n * sizeof(T), alignof(T));
    if (p == nullptr)
      throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeDelayedCallNode(p, n * sizeof(T), alignof(T)); }

  template<class U> bool operator==(const DelayedCallPoolAllocator<U>&) const noexcept { return true; }
  template<class U> bool operator!=(const DelayedCallPoolAllocator<U>&) const noexcept { return false; }
};

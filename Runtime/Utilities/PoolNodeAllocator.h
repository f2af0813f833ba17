#pragma once
// Node allocators of standard containers over a process-wide pool: single nodes come
// from one pool of equal items (made on first use with the node's size, blocks of 32768
// bytes, label PoolAlloc, released at exit), so that containers of many short-lived
// nodes stay off the general heap. Anything else (other sizes, arrays) goes to the heap.

#include <cstddef>
#include <new>
#include <type_traits>

class MemoryPool;

class NodePool
{
public:
  NodePool() = default;
  ~NodePool();
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // The pool "mempoolalloc" for items of that size, made on the first call; null when it
  // already holds items of another size.
  MemoryPool* Get(std::size_t itemSize);
  void* Allocate(std::size_t size, std::size_t alignment);
  void Free(void* p, std::size_t size, std::size_t alignment);

private:
  MemoryPool* m_Pool = nullptr;
};

// Pool() names the container's own process-wide pool (a function holding a static one).
template<class T, NodePool& (*Pool)()>
class PoolNodeAllocator
{
public:
  typedef T value_type;
  typedef std::size_t size_type;
  typedef std::ptrdiff_t difference_type;
  typedef std::true_type is_always_equal;
  template<class U> struct rebind { typedef PoolNodeAllocator<U, Pool> other; };

  PoolNodeAllocator() noexcept {}
  template<class U> PoolNodeAllocator(const PoolNodeAllocator<U, Pool>&) noexcept {}

  T* allocate(std::size_t n)
  {
    if (n > static_cast<std::size_t>(-1) / sizeof(T))
      throw std::bad_array_new_length();
    void* p = Pool().Allocate(n * sizeof(T), alignof(T));
    if (p == nullptr)
      throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { Pool().Free(p, n * sizeof(T), alignof(T)); }

  template<class U> bool operator==(const PoolNodeAllocator<U, Pool>&) const noexcept { return true; }
  template<class U> bool operator!=(const PoolNodeAllocator<U, Pool>&) const noexcept { return false; }
};

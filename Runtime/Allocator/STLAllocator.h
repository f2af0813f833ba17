/*
 * Sends every container allocation and release through AllocateWithLabel and FreeWithLabel under a
 * label held at run time. Rebound and converted copies keep that label, and equality compares it,
 * so containers treat their memory as interchangeable only when the labels match.
 */
#pragma once
// Allocator adaptor for the engine's standard containers: carries a memory label.

#include <cstddef>
#include <new>
#include <type_traits>
#include "Runtime/Allocator/MemoryManager.h"

template<class T, MemoryLabel DefaultLabel = kMemSTL>
class STLAllocator
{
public:
  typedef T value_type;
  typedef std::size_t size_type;
  typedef std::ptrdiff_t difference_type;
  typedef std::true_type propagate_on_container_copy_assignment;
  typedef std::true_type propagate_on_container_move_assignment;
  typedef std::true_type propagate_on_container_swap;
  // Spelled out because the standard's automatic rebinding handles only type parameters, and
  // DefaultLabel is a value.
  template<class U> struct rebind { typedef STLAllocator<U, DefaultLabel> other; };

  STLAllocator() noexcept : m_Label(DefaultLabel) {}
  STLAllocator(MemoryLabel label) noexcept : m_Label(label) {}
  template<class U> STLAllocator(const STLAllocator<U, DefaultLabel>& other) noexcept : m_Label(other.GetLabel()) {}

  T* allocate(std::size_t n)
  {
    // Alignment 8 as the engine's containers expect; over-aligned types ask for more.
    constexpr std::size_t align = alignof(T) > 8 ? alignof(T) : 8;
    // Stops the byte count from wrapping: with an 8-byte T, n = 2^61 would multiply to 0 on a
    // 64-bit build.
    if (n > static_cast<std::size_t>(-1) / sizeof(T))
      throw std::bad_array_new_length();
    void* p = AllocateWithLabel(n * sizeof(T), align, m_Label, kAllocateOptionNone, __FILE__, 54);
    // A null result for zero elements is accepted and returned, not thrown.
    if (p == nullptr && n != 0)
      throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { FreeWithLabel(p, m_Label); }

  MemoryLabel GetLabel() const noexcept { return m_Label; }

  template<class U> bool operator==(const STLAllocator<U, DefaultLabel>& o) const noexcept { return m_Label == o.GetLabel(); }
  template<class U> bool operator!=(const STLAllocator<U, DefaultLabel>& o) const noexcept { return m_Label != o.GetLabel(); }

private:
  MemoryLabel m_Label;
};

/*
 * Stores records in separately allocated blocks and finds them by dividing the index, so growth
 * only adds a block pointer. push_back opens a block when the last one is full, and pop_back frees
 * a block as soon as it is empty. clear destroys the records first and then frees their blocks.
 */
#pragma once
// Vector whose elements live in fixed blocks: appending never moves a record, so
// references to earlier records stay valid.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"

template<class T, size_t kBlockSize = 1024, MemoryLabel kLabel = kMemSerialization>
class dynamic_block_vector
{
public:
  dynamic_block_vector() : m_Size(0) {}
  ~dynamic_block_vector() { clear(); }
  dynamic_block_vector(const dynamic_block_vector&) = delete;
  dynamic_block_vector& operator=(const dynamic_block_vector&) = delete;

  size_t size() const { return m_Size; }
  bool empty() const { return m_Size == 0; }
  // i must be below size(). With 1024 records a block, index 1500 is slot 476 of block 1.
  T& operator[](size_t i) { return m_Blocks[i / kBlockSize][i % kBlockSize]; }
  const T& operator[](size_t i) const { return m_Blocks[i / kBlockSize][i % kBlockSize]; }
  T& back() { return (*this)[m_Size - 1]; }

  // value may refer to a record of this same vector, since adding a block moves none.
  void push_back(const T& value)
  {
    if (m_Size == m_Blocks.size() * kBlockSize)
      m_Blocks.push_back(static_cast<T*>(ENGINE_MALLOC(kLabel, sizeof(T) * kBlockSize)));
    new (&(*this)[m_Size]) T(value);
    ++m_Size;
  }
  // The vector must not be empty: m_Size is unsigned and would wrap.
  void pop_back()
  {
    --m_Size;
    (*this)[m_Size].~T();
    if (m_Size == (m_Blocks.size() - 1) * kBlockSize)
    {
      ENGINE_FREE(kLabel, m_Blocks.back());
      m_Blocks.pop_back();
    }
  }
  void resize(size_t size)
  {
    while (m_Size > size)
      pop_back();
    while (m_Size < size)
      push_back(T());
  }
  void clear()
  {
    for (size_t i = 0; i < m_Size; ++i)
      (*this)[i].~T();
    for (T* block : m_Blocks)
      ENGINE_FREE(kLabel, block);
    m_Blocks.clear();
    m_Size = 0;
  }
  size_t block_count() const { return m_Blocks.size(); }

private:
  std::vector<T*, STLAllocator<T*, kLabel> > m_Blocks;
  size_t m_Size;
};

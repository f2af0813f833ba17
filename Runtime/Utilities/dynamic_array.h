#pragma once
// Growable array of elements copied as plain bytes. It carries the label its
// storage is allocated under and can wrap memory it does not own ("borrowed"):
// borrowed storage is never reallocated or freed, the first growth copies out of it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include "Runtime/Allocator/MemoryManager.h"

template<class T>
class dynamic_array
{
  static_assert(std::is_trivially_copyable<T>::value, "dynamic_array elements are copied as bytes");

public:
  typedef T value_type;
  typedef T* iterator;
  typedef const T* const_iterator;
  typedef size_t size_type;

  static constexpr size_t kBorrowedBit = size_t(1) << 63;
  static constexpr size_t kCapacityMask = ~kBorrowedBit;

  dynamic_array() : m_Data(nullptr), m_Label(kMemDynamicArray), m_Size(0), m_Capacity(0) {}
  explicit dynamic_array(MemoryLabel label) : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0) {}
  dynamic_array(size_t count, MemoryLabel label) : dynamic_array(label) { resize_initialized(count); }
  dynamic_array(size_t count, const T& value, MemoryLabel label) : dynamic_array(label) { resize_initialized(count, value); }
  // Wraps count elements at data without copying; the memory stays the caller's.
  dynamic_array(T* data, size_t count, MemoryLabel label)
    : m_Data(data), m_Label(label), m_Size(count), m_Capacity(count | kBorrowedBit) {}

  dynamic_array(const dynamic_array& other) : dynamic_array(other.m_Label) { assign(other.begin(), other.end()); }
  dynamic_array(dynamic_array&& other) noexcept
    : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
  {
    other.m_Data = nullptr;
    other.m_Size = 0;
    other.m_Capacity = 0;
  }
  ~dynamic_array() { release_storage(); }

  dynamic_array& operator=(const dynamic_array& other)
  {
    if (this != &other)
      assign(other.begin(), other.end());
    return *this;
  }
  dynamic_array& operator=(dynamic_array&& other) noexcept
  {
    if (this != &other)
    {
      release_storage();
      m_Data = other.m_Data;
      m_Label = other.m_Label;
      m_Size = other.m_Size;
      m_Capacity = other.m_Capacity;
      other.m_Data = nullptr;
      other.m_Size = 0;
      other.m_Capacity = 0;
    }
    return *this;
  }

  // Makes room for n elements; false (array unchanged) when the storage could not be had.
  bool reserve(size_t n)
  {
    if (capacity() >= n)
      return true;
    if (n > kCapacityMask || n > SIZE_MAX / sizeof(T))
      return false;
    size_t bytes = n * sizeof(T);
    T* newData;
    if (owns_data() && m_Data != nullptr)
    {
      newData = static_cast<T*>(ReallocateWithLabel(m_Data, bytes, 8, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
      if (newData == nullptr)
        return false;
    }
    else
    {
      newData = static_cast<T*>(AllocateWithLabel(bytes, 8, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
      if (newData == nullptr)
        return false;
      if (m_Size != 0 && m_Data != nullptr)
        std::memcpy(static_cast<void*>(newData), m_Data, m_Size * sizeof(T));
    }
    // Only now that the storage exists does the array claim it.
    m_Data = newData;
    m_Capacity = n;
    return true;
  }

  // Adds one uninitialised element and gives its address; null when growth failed.
  T* grow_one()
  {
    if (m_Size + 1 > capacity())
    {
      size_t cap = capacity();
      if (!reserve(cap == 0 ? 1 : cap * 2))
        return nullptr;
    }
    return m_Data + m_Size++;
  }

  bool push_back(const T& value)
  {
    T copy = value;   // value may live inside this array
    T* slot = grow_one();
    if (slot == nullptr)
      return false;
    new (slot) T(copy);
    return true;
  }
  template<class... Args>
  T* emplace_back(Args&&... args)
  {
    T* slot = grow_one();
    if (slot != nullptr)
      new (slot) T(static_cast<Args&&>(args)...);
    return slot;
  }
  void pop_back() { if (m_Size != 0) --m_Size; }

  bool assign(const T* first, const T* last)
  {
    size_t count = static_cast<size_t>(last - first);
    if (count > capacity())
    {
      // The range may live in the storage being replaced: copy from a new block.
      dynamic_array fresh(m_Label);
      if (!fresh.reserve(count))
        return false;
      if (count != 0)
        std::memcpy(static_cast<void*>(fresh.m_Data), first, count * sizeof(T));
      fresh.m_Size = count;
      swap(fresh);
      return true;
    }
    if (count != 0)
      std::memmove(static_cast<void*>(m_Data), first, count * sizeof(T));
    m_Size = count;
    return true;
  }

  // Sets the size; new elements are left uninitialised.
  bool resize_uninitialized(size_t n)
  {
    if (n > capacity() && !reserve(n))
      return false;
    m_Size = n;
    return true;
  }
  bool resize_initialized(size_t n, const T& value = T())
  {
    size_t old = m_Size;
    if (!resize_uninitialized(n))
      return false;
    for (size_t i = old; i < n; ++i)
      new (m_Data + i) T(value);
    return true;
  }

  T* insert(T* position, const T* first, const T* last)
  {
    size_t index = static_cast<size_t>(position - m_Data);
    size_t count = static_cast<size_t>(last - first);
    if (count == 0)
      return m_Data + index;
    if (m_Size + count > capacity())
    {
      // The inserted range may live in this array: keep the old block until copied.
      dynamic_array fresh(m_Label);
      size_t want = capacity() * 2 > m_Size + count ? capacity() * 2 : m_Size + count;
      if (!fresh.reserve(want))
        return nullptr;
      if (index != 0)
        std::memcpy(static_cast<void*>(fresh.m_Data), m_Data, index * sizeof(T));
      std::memcpy(static_cast<void*>(fresh.m_Data + index), first, count * sizeof(T));
      if (m_Size != index)
        std::memcpy(static_cast<void*>(fresh.m_Data + index + count), m_Data + index, (m_Size - index) * sizeof(T));
      fresh.m_Size = m_Size + count;
      swap(fresh);
      return m_Data + index;
    }
    std::memmove(static_cast<void*>(m_Data + index + count), m_Data + index, (m_Size - index) * sizeof(T));
    std::memmove(static_cast<void*>(m_Data + index), first, count * sizeof(T));
    m_Size += count;
    return m_Data + index;
  }
  T* insert(T* position, const T& value) { T copy = value; return insert(position, &copy, &copy + 1); }

  T* erase(T* position) { return erase(position, position + 1); }
  T* erase(T* first, T* last)
  {
    size_t index = static_cast<size_t>(first - m_Data);
    size_t count = static_cast<size_t>(last - first);
    std::memmove(static_cast<void*>(first), last, (m_Size - index - count) * sizeof(T));
    m_Size -= count;
    return m_Data + index;
  }

  // Owned storage shrinks to exactly the size (none for an empty array); borrowed
  // storage is left as it is.
  void shrink_to_fit()
  {
    if (!owns_data() || m_Data == nullptr || capacity() == m_Size)
      return;
    if (m_Size == 0)
    {
      clear_dealloc();
      return;
    }
    T* newData = static_cast<T*>(ReallocateWithLabel(m_Data, m_Size * sizeof(T), 8, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (newData == nullptr)
      return;   // the larger block stays: nothing is lost
    m_Data = newData;
    m_Capacity = m_Size;
  }

  bool operator==(const dynamic_array& other) const
  {
    if (m_Size != other.m_Size)
      return false;
    for (size_t i = 0; i < m_Size; ++i)
      if (!(m_Data[i] == other.m_Data[i]))
        return false;
    return true;
  }

  void clear() { m_Size = 0; }
  // Frees owned storage (borrowed storage is only let go) and empties the array.
  void clear_dealloc()
  {
    release_storage();
    m_Data = nullptr;
    m_Size = 0;
    m_Capacity = 0;
  }

  void swap(dynamic_array& other) noexcept
  {
    T* d = m_Data; m_Data = other.m_Data; other.m_Data = d;
    MemoryLabel l = m_Label; m_Label = other.m_Label; other.m_Label = l;
    size_t s = m_Size; m_Size = other.m_Size; other.m_Size = s;
    size_t c = m_Capacity; m_Capacity = other.m_Capacity; other.m_Capacity = c;
  }

  // Changes the label; only an array without owned storage may change it.
  void set_memory_label(MemoryLabel label) { if (!owns_data() || m_Data == nullptr) m_Label = label; }
  MemoryLabel get_memory_label() const { return m_Label; }
  MemoryLabel label() const { return m_Label; }

  bool owns_data() const { return (m_Capacity & kBorrowedBit) == 0; }
  size_t capacity() const { return m_Capacity & kCapacityMask; }
  size_t size() const { return m_Size; }
  bool empty() const { return m_Size == 0; }

  T* data() { return m_Data; }
  const T* data() const { return m_Data; }
  T* begin() { return m_Data; }
  T* end() { return m_Data + m_Size; }
  const T* begin() const { return m_Data; }
  const T* end() const { return m_Data + m_Size; }
  T& operator[](size_t i) { return m_Data[i]; }
  const T& operator[](size_t i) const { return m_Data[i]; }
  T& front() { return m_Data[0]; }
  T& back() { return m_Data[m_Size - 1]; }
  const T& front() const { return m_Data[0]; }
  const T& back() const { return m_Data[m_Size - 1]; }

private:
  void release_storage()
  {
    if (owns_data() && m_Data != nullptr)
      FreeWithLabel(m_Data, m_Label);
  }

  T* m_Data;
  MemoryLabel m_Label;
  size_t m_Size;
  size_t m_Capacity;
};

#pragma once
// Exact set of live block addresses: an open-addressing hash set (linear probing,
// backward-shift deletion, so no tombstones). Any 64-bit address can be kept, and
// Contains is one hash and, at the load kept here, one or two probes. The array
// grows by doubling, shrinks when mostly empty and is released when empty. Not
// thread-safe: the owning allocator locks around it. Its memory comes from the C
// runtime directly.

#include <cstddef>
#include <cstdint>

class AllocationPointerTable
{
public:
  AllocationPointerTable() = default;
  ~AllocationPointerTable();
  AllocationPointerTable(const AllocationPointerTable&) = delete;
  AllocationPointerTable& operator=(const AllocationPointerTable&) = delete;

  // False when the table could not grow (nothing changed then) or ptr is null.
  bool Insert(const void* ptr);
  // False when ptr was not recorded.
  // keepStorage: the slots are neither shrunk nor freed, so that putting the pointer
  // back needs no memory.
  bool Remove(const void* ptr, bool keepStorage = false);
  // Shrinks or frees the storage as Remove would have (after one that kept it).
  void Trim();
  bool Contains(const void* ptr) const;

  size_t GetCount() const { return m_Count; }
  // Bytes held by the table's array (0 when nothing is recorded, unless the last
  // Remove kept the storage).
  size_t GetTableBytes() const { return m_Capacity * sizeof(uintptr_t); }

private:
  static constexpr size_t kMinCapacity = 64;
  size_t SlotOf(uintptr_t key) const;
  bool Resize(size_t capacity);

  uintptr_t* m_Slots = nullptr;   // 0 marks an empty slot
  size_t m_Capacity = 0;          // power of two, or 0
  size_t m_Count = 0;
  unsigned m_Shift = 64;
};

#include "Runtime/Allocator/AllocationPointerTable.h"
#include "Platform/WinAPI/PlatformMemory.h"

AllocationPointerTable::~AllocationPointerTable()
{
  PlatformFree(m_Slots);
}

size_t AllocationPointerTable::SlotOf(uintptr_t key) const
{
  // Blocks made one after another lie side by side in a page, so the page picks a
  // well-mixed starting slot and the offset in it is added on: neighbouring blocks
  // share or follow each other's cache line instead of each touching a random one,
  // while pages (and strided blocks, which differ only in their page) spread over
  // the whole array. Offsets count in 8-byte steps: blocks at least 16 bytes apart
  // (any C runtime's) then fill at most half of their page's run of slots, so
  // probe runs stay short even where a page is packed with tiny blocks.
  uint64_t page = (uint64_t)key >> 12;
  // Called with a table only (m_Shift < 64); the high half is folded in first.
  uint64_t start = ((page ^ (page >> 32)) * 0x9E3779B97F4A7C15ull) >> m_Shift;
  return static_cast<size_t>(start + ((key & 0xFFF) >> 3)) & (m_Capacity - 1);
}

bool AllocationPointerTable::Resize(size_t capacity)
{
  uintptr_t* slots = nullptr;
  if (capacity != 0)
  {
    slots = static_cast<uintptr_t*>(PlatformCalloc(capacity, sizeof(uintptr_t)));
    if (slots == nullptr)
      return false;
  }
  uintptr_t* old = m_Slots;
  size_t oldCapacity = m_Capacity;
  m_Slots = slots;
  m_Capacity = capacity;
  m_Shift = capacity != 0 ? 64 - __builtin_ctzll(capacity) : 64;
  for (size_t i = 0; i < oldCapacity; ++i)
  {
    uintptr_t key = old[i];
    if (key == 0)
      continue;
    size_t mask = capacity - 1;
    size_t slot = SlotOf(key);
    while (m_Slots[slot] != 0)
      slot = (slot + 1) & mask;
    m_Slots[slot] = key;
  }
  PlatformFree(old);
  return true;
}

bool AllocationPointerTable::Insert(const void* ptr)
{
  uintptr_t key = reinterpret_cast<uintptr_t>(ptr);
  if (key == 0)
    return false;
  // Kept at most half full so probes stay short.
  if ((m_Count + 1) * 2 > m_Capacity && !Resize(m_Capacity == 0 ? kMinCapacity : m_Capacity * 2))
    return false;
  size_t mask = m_Capacity - 1;
  for (size_t slot = SlotOf(key);; slot = (slot + 1) & mask)
  {
    if (m_Slots[slot] == key)
      return true;
    if (m_Slots[slot] == 0)
    {
      m_Slots[slot] = key;
      ++m_Count;
      return true;
    }
  }
}

bool AllocationPointerTable::Remove(const void* ptr, bool keepStorage)
{
  uintptr_t key = reinterpret_cast<uintptr_t>(ptr);
  if (key == 0 || m_Capacity == 0)
    return false;
  size_t mask = m_Capacity - 1;
  size_t slot = SlotOf(key);
  while (m_Slots[slot] != key)
  {
    if (m_Slots[slot] == 0)
      return false;
    slot = (slot + 1) & mask;
  }
  // Backward-shift: pull later members of the probe run into the hole.
  size_t hole = slot;
  for (size_t next = (hole + 1) & mask; m_Slots[next] != 0; next = (next + 1) & mask)
  {
    size_t home = SlotOf(m_Slots[next]);
    // Move it when its home does not lie cyclically in (hole, next].
    bool homeAfterHole = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (!homeAfterHole)
    {
      m_Slots[hole] = m_Slots[next];
      hole = next;
    }
  }
  m_Slots[hole] = 0;
  --m_Count;
  if (!keepStorage)
    Trim();
  return true;
}

void AllocationPointerTable::Trim()
{
  if (m_Count == 0)
    Resize(0);
  else if (m_Capacity > kMinCapacity && m_Count * 8 < m_Capacity)
    Resize(m_Capacity / 2);   // on failure the larger table simply stays
}

bool AllocationPointerTable::Contains(const void* ptr) const
{
  uintptr_t key = reinterpret_cast<uintptr_t>(ptr);
  if (key == 0 || m_Capacity == 0)
    return false;
  size_t mask = m_Capacity - 1;
  for (size_t slot = SlotOf(key);; slot = (slot + 1) & mask)
  {
    if (m_Slots[slot] == key)
      return true;
    if (m_Slots[slot] == 0)
      return false;
  }
}

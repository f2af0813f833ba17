/*
 * Collects 32-bit values in a linked chain of blocks, filling the one at m_Current and adding a
 * larger one when it is full. Flatten walks the chain from m_First to build a contiguous copy, and
 * Release returns the array to its empty, reusable state.
 */
#include "Runtime/Geometry/GrowableIntArray.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

static const size_t kFirstBlockBytes = 4096;

GrowableIntArray::GrowableIntArray() : m_First(nullptr), m_Current(nullptr), m_Flattened(nullptr), m_Count(0) {}

GrowableIntArray::~GrowableIntArray() { Release(); }

void GrowableIntArray::Release()
{
  Block* b = m_First;
  while (b != nullptr)
  {
    // Read the link before freeing, since it lives inside the block.
    Block* next = b->next;
    ENGINE_FREE(kMemGeometry, b);
    b = next;
  }
  ENGINE_FREE(kMemGeometry, m_Flattened);
  m_First = m_Current = nullptr;
  m_Flattened = nullptr;
  m_Count = 0;
}

bool GrowableIntArray::AddBlock()
{
  // Capacities run 4096, 8192, 16384 bytes, so the first block holds 1024 values and the second
  // 2048.
  size_t capacity = m_Current == nullptr ? kFirstBlockBytes : m_Current->capacity * 2;
  // Header and data in one allocation.
  void* mem = ENGINE_MALLOC(kMemGeometry, sizeof(Block) + capacity);
  if (mem == nullptr)
    return false;
  Block* b = static_cast<Block*>(mem);
  b->capacity = capacity;
  b->used = 0;
  b->data = reinterpret_cast<uint32_t*>(static_cast<char*>(mem) + sizeof(Block));
  b->next = nullptr;
  if (m_Current == nullptr)
    m_First = b;
  else
    m_Current->next = b;
  m_Current = b;
  return true;
}

bool GrowableIntArray::Append(uint32_t value)
{
  if (m_Current == nullptr || m_Current->used + sizeof(uint32_t) > m_Current->capacity)
    if (!AddBlock())
      return false;
  m_Current->data[m_Current->used / sizeof(uint32_t)] = value;
  m_Current->used += sizeof(uint32_t);
  ++m_Count;
  return true;
}

// Fills the remaining room block by block: 1500 values put into an empty array split into 1024 and
// 476. If a later AddBlock fails, the values already copied stay stored and counted.
bool GrowableIntArray::Append(const uint32_t* values, size_t count)
{
  while (count > 0)
  {
    if (m_Current == nullptr || m_Current->used + sizeof(uint32_t) > m_Current->capacity)
      if (!AddBlock())
        return false;
    size_t room = (m_Current->capacity - m_Current->used) / sizeof(uint32_t);
    size_t n = count < room ? count : room;
    std::memcpy(m_Current->data + m_Current->used / sizeof(uint32_t), values, n * sizeof(uint32_t));
    m_Current->used += n * sizeof(uint32_t);
    m_Count += n;
    values += n;
    count -= n;
  }
  return true;
}

const uint32_t* GrowableIntArray::Flatten()
{
  // Pointers from an earlier call end here, and values appended later do not reach the copy until
  // the next call.
  ENGINE_FREE(kMemGeometry, m_Flattened);
  // Asking for at least one element lets an empty array return a non-null pointer.
  m_Flattened = static_cast<uint32_t*>(ENGINE_MALLOC(kMemGeometry, (m_Count > 0 ? m_Count : 1) * sizeof(uint32_t)));
  if (m_Flattened == nullptr)
    return nullptr;
  size_t at = 0;
  for (Block* b = m_First; b != nullptr; b = b->next)
  {
    std::memcpy(m_Flattened + at, b->data, b->used);
    at += b->used / sizeof(uint32_t);
  }
  return m_Flattened;
}

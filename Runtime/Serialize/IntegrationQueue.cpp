#include "Runtime/Serialize/IntegrationQueue.h"
#include <new>
#include "Runtime/Allocator/MemoryManager.h"

IntegrationQueue::~IntegrationQueue()
{
  Clear();
  if (m_SpareBlock != nullptr)
    ENGINE_FREE(kMemSerialization, m_SpareBlock);
}

IntegrationQueue::Entry* IntegrationQueue::NewBlock()
{
  if (Entry* block = m_SpareBlock)
  {
    m_SpareBlock = nullptr;
    return block;
  }
  void* block = ENGINE_MALLOC_ALIGNED(kMemSerialization, kBlockSize * sizeof(Entry), 64);
  if (block == nullptr)
    throw std::bad_alloc();
  return static_cast<Entry*>(block);
}

void IntegrationQueue::FreeBlock(Entry* block)
{
  // One block is kept: a queue filled and drained over and over allocates nothing.
  if (m_SpareBlock == nullptr)
    m_SpareBlock = block;
  else
    ENGINE_FREE(kMemSerialization, block);
}

IntegrationQueue::Entry& IntegrationQueue::PushBack(SInt32 instanceID)
{
  if (m_Head == m_Tail)
    m_Ascending = true;
  else if (instanceID <= m_LastID)
    m_Ascending = false;
  m_LastID = instanceID;
  // The block list is only looked at when a block is entered.
  size_t offset = m_Tail - m_BlockBase;
  size_t inBlock = offset & (kBlockSize - 1);
  if (inBlock == 0)
  {
    if ((offset >> kBlockShift) == m_Blocks.size())
      m_Blocks.push_back(NewBlock());
    m_TailBlock = m_Blocks[offset >> kBlockShift];
  }
  // Entries are written one after another into memory not touched for long.
  if (inBlock + kWriteAhead < kBlockSize)
    __builtin_prefetch(&m_TailBlock[inBlock + kWriteAhead], 1);
  Entry* entry = new (&m_TailBlock[inBlock]) Entry(instanceID);
  ++m_Tail;
  ++m_Count;
  m_Published.store(m_Count, std::memory_order_relaxed);
  return *entry;
}

IntegrationQueue::Entry* IntegrationQueue::Find(SInt32 instanceID)
{
  if (m_Ascending)
  {
    size_t low = m_Head, high = m_Tail;
    while (low < high)
    {
      size_t middle = low + (high - low) / 2;
      if (At(middle).instanceID < instanceID)
        low = middle + 1;
      else
        high = middle;
    }
    if (low == m_Tail)
      return nullptr;
    Entry& entry = At(low);
    return entry.instanceID == instanceID && !entry.taken ? &entry : nullptr;
  }
  for (size_t i = m_Head; i < m_Tail; ++i)
  {
    Entry& entry = At(i);
    if (entry.instanceID == instanceID && !entry.taken)
      return &entry;
  }
  return nullptr;
}

void IntegrationQueue::Erase(Entry& entry)
{
  if (entry.taken)
    return;
  entry.taken = true;
  --m_Count;
  m_Published.store(m_Count, std::memory_order_relaxed);
  // A walk trims once at its end.
  if (m_Walking == 0)
    TrimFront();
}

void IntegrationQueue::TrimFront()
{
  // Block by block, without indexing the block list for every entry.
  while (m_Head < m_Tail)
  {
    Entry* block = m_Blocks.front();
    size_t i = m_Head - m_BlockBase;
    size_t end = m_Tail - m_BlockBase < kBlockSize ? m_Tail - m_BlockBase : kBlockSize;
    while (i < end && block[i].taken)
      ++i;
    m_Head = m_BlockBase + i;
    if (i < kBlockSize)
      break;
    FreeBlock(block);
    m_Blocks.pop_front();
    m_BlockBase += kBlockSize;
  }
  if (m_Head == m_Tail)
  {
    // Empty: start the next fill at the front of a block.
    while (!m_Blocks.empty())
    {
      FreeBlock(m_Blocks.back());
      m_Blocks.pop_back();
    }
    m_BlockBase = m_Head = m_Tail = 0;
  }
}

void IntegrationQueue::Clear()
{
  for (size_t i = m_Head; i < m_Tail; ++i)
    At(i).taken = true;
  m_Count = 0;
  m_Published.store(0, std::memory_order_relaxed);
  TrimFront();
}

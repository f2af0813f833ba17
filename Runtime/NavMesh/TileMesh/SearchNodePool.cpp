/*
 * Keeps the nodes of a search and the queue that orders them, each in arrays allocated once by the
 * constructor. The pool hands out entries in sequence and finds them again through hash chains
 * made of 16-bit indices. The open list is a binary heap of pointers to nodes that it does not
 * own, so those nodes must outlive their place in it. A node's total may be lowered while it is
 * queued only if modify follows, since the heap order depends on it.
 */
#include "Runtime/NavMesh/TileMesh/SearchNodePool.h"
#include <cstring>
#include "Runtime/NavMesh/TileMesh/NavMeshAlloc.h"

// Spreads the high bits of an id into the low ones, which pick the chain; otherwise ids that
// differ only in their upper fields would share a chain.
uint32_t dtHashPolyId(dtPolyId id)
{
  uint32_t k = id;
  k += ~(k << 15);
  k ^= (k >> 10);
  k += (k << 3);
  k ^= (k >> 6);
  k += ~(k << 11);
  k ^= (k >> 16);
  return k;
}

dtSearchNodePool::dtSearchNodePool(int capacity, int chainCount)
    : m_Entries(nullptr), m_ChainHeads(nullptr), m_ChainNext(nullptr), m_Capacity(0), m_ChainCount(0), m_Used(0)
{
  // Node indices are 16-bit with 0xFFFF for none; chains need a power of two.
  if (capacity <= 0 || capacity >= 0xFFFF || chainCount <= 0 || (chainCount & (chainCount - 1)) != 0)
    return;
  m_Entries = static_cast<dtSearchNode*>(dtAllocate(sizeof(dtSearchNode) * size_t(capacity)));
  m_ChainHeads = static_cast<uint16_t*>(dtAllocate(sizeof(uint16_t) * size_t(chainCount)));
  m_ChainNext = static_cast<uint16_t*>(dtAllocate(sizeof(uint16_t) * size_t(capacity)));
  if (m_Entries == nullptr || m_ChainHeads == nullptr || m_ChainNext == nullptr)
  {
    dtRelease(m_Entries);
    dtRelease(m_ChainHeads);
    dtRelease(m_ChainNext);
    m_Entries = nullptr;
    m_ChainHeads = m_ChainNext = nullptr;
    return;
  }
  // Set only once all three arrays exist. A failed pool keeps capacity 0, so acquire returns null
  // instead of touching an array.
  m_Capacity = capacity;
  m_ChainCount = chainCount;
  // Filling with 0xFF bytes makes each 16-bit entry 0xFFFF, which is kDtNullNodeIndex.
  std::memset(m_ChainHeads, 0xFF, sizeof(uint16_t) * size_t(chainCount));
  std::memset(m_ChainNext, 0xFF, sizeof(uint16_t) * size_t(capacity));
}

dtSearchNodePool::~dtSearchNodePool()
{
  dtRelease(m_Entries);
  dtRelease(m_ChainHeads);
  dtRelease(m_ChainNext);
}

// Entries and m_ChainNext keep old values; that is harmless because acquire rewrites both before a
// chain head leads to them. Node pointers obtained earlier will be reused for other ids.
void dtSearchNodePool::clear()
{
  if (m_ChainHeads != nullptr)
    std::memset(m_ChainHeads, 0xFF, sizeof(uint16_t) * size_t(m_ChainCount));
  m_Used = 0;
}

dtSearchNode* dtSearchNodePool::lookup(dtPolyId id) const
{
  if (m_ChainHeads == nullptr)
    return nullptr;
  uint32_t chain = dtHashPolyId(id) & uint32_t(m_ChainCount - 1);
  for (uint16_t i = m_ChainHeads[chain]; i != kDtNullNodeIndex; i = m_ChainNext[i])
    if (m_Entries[i].id == id)
      return &m_Entries[i];
  return nullptr;
}

// An id already present gets its existing node with cost and flags untouched. Null means that the
// pool is full.
dtSearchNode* dtSearchNodePool::acquire(dtPolyId id)
{
  if (dtSearchNode* node = lookup(id))
    return node;
  if (m_Used >= m_Capacity)
    return nullptr;
  uint32_t chain = dtHashPolyId(id) & uint32_t(m_ChainCount - 1);
  uint16_t i = uint16_t(m_Used++);
  dtSearchNode& node = m_Entries[i];
  node.pos[0] = node.pos[1] = node.pos[2] = 0.0f;
  node.cost = 0.0f;
  node.total = 0.0f;
  node.parentAndFlags = 0;
  node.id = id;
  m_ChainNext[i] = m_ChainHeads[chain];
  m_ChainHeads[chain] = i;
  return &node;
}

dtSearchOpenList::dtSearchOpenList(int capacity) : m_Heap(nullptr), m_Capacity(0), m_Size(0)
{
  if (capacity <= 0)
    return;
  m_Heap = static_cast<dtSearchNode**>(dtAllocate(sizeof(dtSearchNode*) * (size_t(capacity) + 1)));
  if (m_Heap != nullptr)
    m_Capacity = capacity;
}

dtSearchOpenList::~dtSearchOpenList()
{
  dtRelease(m_Heap);
}

bool dtSearchOpenList::push(dtSearchNode* node)
{
  // The heap holds capacity + 1 entries; one spare keeps siftDown's last swap in range.
  if (m_Size > m_Capacity)
    return false;
  ++m_Size;
  siftUp(m_Size - 1, node);
  return true;
}

// The list must not be empty. The last node fills the hole at the root.
dtSearchNode* dtSearchOpenList::pop()
{
  dtSearchNode* result = m_Heap[0];
  --m_Size;
  if (m_Size > 0)
    siftDown(0, m_Heap[m_Size]);
  return result;
}

// Finds the node by linear scan and moves it only towards the root, so it serves a lowered total,
// not a raised one. A node that is not in the heap is ignored.
void dtSearchOpenList::modify(dtSearchNode* node)
{
  for (int i = 0; i < m_Size; ++i)
    if (m_Heap[i] == node)
    {
      siftUp(i, node);
      return;
    }
}

void dtSearchOpenList::siftUp(int i, dtSearchNode* node)
{
  int parent = (i - 1) / 2;
  while (i > 0 && node->total < m_Heap[parent]->total)
  {
    m_Heap[i] = m_Heap[parent];
    i = parent;
    parent = (i - 1) / 2;
  }
  m_Heap[i] = node;
}

// Moves the hole down to a leaf along the smaller children without looking at the node, then lets
// siftUp place it. Popping from totals 1, 3, 2, 7, 4 lifts 2 to the root and puts 4 in its place,
// giving 2, 3, 4, 7.
void dtSearchOpenList::siftDown(int i, dtSearchNode* node)
{
  int child = i * 2 + 1;
  while (child < m_Size)
  {
    if (child + 1 < m_Size && m_Heap[child]->total > m_Heap[child + 1]->total)
      ++child;
    m_Heap[i] = m_Heap[child];
    i = child;
    child = i * 2 + 1;
  }
  siftUp(i, node);
}

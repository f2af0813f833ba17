#pragma once
// Search nodes of the navigation queries: a fixed pool with a small hash from
// polygon id to node, and a binary min-heap of nodes ordered by total cost.
// Nothing allocates after construction.
#include <cstdint>
#include "Runtime/NavMesh/TileMesh/NavMeshStatus.h"

constexpr uint32_t kDtNodeParentMask = 0x3FFFFFFF;
constexpr uint32_t kDtNodeOpen = 1u << 30;
constexpr uint32_t kDtNodeClosed = 1u << 31;
constexpr uint16_t kDtNullNodeIndex = 0xFFFF;

struct dtSearchNode
{
  float pos[3];
  float cost;
  float total;
  uint32_t parentAndFlags;
  dtPolyId id;

  uint32_t parent() const { return parentAndFlags & kDtNodeParentMask; }
  void setParent(uint32_t indexPlusOne) { parentAndFlags = (parentAndFlags & ~kDtNodeParentMask) | (indexPlusOne & kDtNodeParentMask); }
  bool isOpen() const { return (parentAndFlags & kDtNodeOpen) != 0; }
  bool isClosed() const { return (parentAndFlags & kDtNodeClosed) != 0; }
};

// Thomas Wang's integer hash, in unsigned arithmetic.
uint32_t dtHashPolyId(dtPolyId id);

class dtSearchNodePool
{
public:
  dtSearchNodePool(int capacity, int chainCount);
  ~dtSearchNodePool();
  dtSearchNodePool(const dtSearchNodePool&) = delete;
  dtSearchNodePool& operator=(const dtSearchNodePool&) = delete;

  bool valid() const { return m_Entries != nullptr; }
  void clear();
  dtSearchNode* lookup(dtPolyId id) const;
  dtSearchNode* acquire(dtPolyId id);

  // Parent references are pool index + 1; 0 means none.
  uint32_t indexPlusOne(const dtSearchNode* node) const { return node != nullptr ? uint32_t(node - m_Entries) + 1 : 0; }
  dtSearchNode* atIndexPlusOne(uint32_t i) const { return i != 0 && int(i) <= m_Used ? &m_Entries[i - 1] : nullptr; }
  int capacity() const { return m_Capacity; }
  int used() const { return m_Used; }

private:
  dtSearchNode* m_Entries;
  uint16_t* m_ChainHeads;
  uint16_t* m_ChainNext;
  int32_t m_Capacity;
  int32_t m_ChainCount;
  int32_t m_Used;
};

class dtSearchOpenList
{
public:
  explicit dtSearchOpenList(int capacity);
  ~dtSearchOpenList();
  dtSearchOpenList(const dtSearchOpenList&) = delete;
  dtSearchOpenList& operator=(const dtSearchOpenList&) = delete;

  bool valid() const { return m_Heap != nullptr; }
  void clear() { m_Size = 0; }
  bool empty() const { return m_Size == 0; }
  int size() const { return m_Size; }
  int capacity() const { return m_Capacity; }
  dtSearchNode* top() const { return m_Heap[0]; }
  // False when the heap is full (the node is not added).
  bool push(dtSearchNode* node);
  dtSearchNode* pop();
  void modify(dtSearchNode* node);

private:
  void siftUp(int i, dtSearchNode* node);
  void siftDown(int i, dtSearchNode* node);

  dtSearchNode** m_Heap;
  int32_t m_Capacity;
  int32_t m_Size;
};

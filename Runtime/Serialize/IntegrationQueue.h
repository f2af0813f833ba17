#pragma once
// The objects the loading thread has read, in the order read, until the main
// thread takes them. Entries sit in fixed blocks, so an entry keeps its address
// while the loading thread fills it outside the lock; an entry taken out of the
// middle is marked and dropped once it reaches the front. While the IDs came
// in ascending order (a file read front to back) an ID is found by binary
// search, otherwise by a walk. Not locked: the persistent manager's
// integration lock guards every call but WasEmpty.

#include <atomic>
#include <cstddef>
#include <deque>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/SerializationTypes.h"

class Object;
class TypeTree;

class IntegrationQueue
{
public:
  struct Entry
  {
    explicit Entry(SInt32 id) : instanceID(id) {}
    SInt32 instanceID;
    bool taken = false;   // erased, waiting to reach the front
    bool safelyRead = false;
    const TypeTree* storedTree = nullptr;
    Object* object = nullptr;
    std::atomic<bool> done{false};   // set last, with release
    int classID = 0;   // the object's, noted while it was hot, so taking it needs no touch
  };

  IntegrationQueue() = default;
  ~IntegrationQueue();
  IntegrationQueue(const IntegrationQueue&) = delete;
  IntegrationQueue& operator=(const IntegrationQueue&) = delete;

  Entry& PushBack(SInt32 instanceID);
  bool Empty() const { return m_Count == 0; }
  // Readable without the lock: whether the queue held entries at its last change.
  bool WasEmpty() const { return m_Published.load(std::memory_order_relaxed) == 0; }
  size_t Size() const { return m_Count; }
  // The oldest entry; the queue must not be empty.
  Entry& Front() { return At(m_Head); }
  void PopFront() { Erase(Front()); }
  // The queued entry with this ID, or null.
  Entry* Find(SInt32 instanceID);
  void Erase(Entry& entry);
  void Clear();

  // fn(Entry&) for each entry in order; fn may erase the entry it is given
  // (or others) and push new ones, but not clear the queue.
  template<class Fn> void ForEach(Fn fn)
  {
    ForEach(fn, 0, [](const Entry&) {});
  }
  // The same, handing seeAhead each entry that many places before fn gets it
  // (from the first), for fetching what fn will need.
  template<class Fn, class AheadFn> void ForEach(Fn fn, size_t ahead, AheadFn seeAhead)
  {
    for (size_t i = m_Head; i < m_Tail && i < m_Head + ahead; ++i)
      seeAhead(At(i));
    ++m_Walking;
    // A block at a time: the block list is indexed once per block. Entries
    // pushed by fn land after the block's end as read here, or in later blocks,
    // and are walked too.
    for (size_t i = m_Head; i < m_Tail;)
    {
      size_t offset = i - m_BlockBase;
      Entry* block = m_Blocks[offset >> kBlockShift];
      size_t blockEnd = i - (offset & (kBlockSize - 1)) + kBlockSize;
      size_t end = m_Tail < blockEnd ? m_Tail : blockEnd;
      for (; i < end; ++i)
      {
        if (ahead != 0 && i + ahead < m_Tail)
          seeAhead(i + ahead < end ? block[(i + ahead - m_BlockBase) & (kBlockSize - 1)] : At(i + ahead));
        Entry& entry = block[(i - m_BlockBase) & (kBlockSize - 1)];
        if (!entry.taken)
          fn(entry);
      }
    }
    --m_Walking;
    TrimFront();
  }

private:
  static const size_t kBlockShift = 8;
  static const size_t kBlockSize = size_t(1) << kBlockShift;

  Entry& At(size_t position) { return m_Blocks[(position - m_BlockBase) >> kBlockShift][(position - m_BlockBase) & (kBlockSize - 1)]; }
  // Drops taken entries from the front, and the blocks they leave.
  void TrimFront();
  Entry* NewBlock();
  void FreeBlock(Entry* block);

  std::deque<Entry*, STLAllocator<Entry*, kMemSerialization> > m_Blocks;
  size_t m_BlockBase = 0;   // position of m_Blocks.front()[0]
  size_t m_Head = 0;        // positions [m_Head, m_Tail) hold entries, taken or not
  size_t m_Tail = 0;
  size_t m_Count = 0;       // entries not taken
  int m_Walking = 0;
  Entry* m_TailBlock = nullptr;   // the block m_Tail is in, once an entry was pushed there
  static const size_t kWriteAhead = 8;        // ForEach calls under way: erasures leave the trimming to them
  std::atomic<size_t> m_Published{0};   // m_Count, for WasEmpty
  SInt32 m_LastID = 0;
  bool m_Ascending = true;  // every ID in [m_Head, m_Tail) above the one before it
  Entry* m_SpareBlock = nullptr;
};

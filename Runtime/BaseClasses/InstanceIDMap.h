#pragma once
// The process-wide map from instance ID to live object: an open-addressing hash
// table (empty key -1, deleted key -2, triangular probing over a power-of-two
// bucket count) on Jenkins' 32-bit integer hash, with its buckets in engine
// memory (label STL). It grows past half full and shrinks, at the next insert
// after an erasure, once under a fifth of its buckets are live; iteration runs
// in bucket order. The two largest bucket blocks it has used stay with it, so a
// mass deletion and the regrowth after it take no new memory.
//
// Each ID lands on a random cache line, so callers that go through many IDs
// at once call Prefetch a few entries ahead of the one they work on.

#include <atomic>
#include <cstddef>
#include <cstdint>

class Object;

struct InstanceIDHash
{
  std::size_t operator()(int instanceID) const
  {
    std::uint32_t a = std::uint32_t(instanceID);
    a = (a + 0x7ED55D16u) + (a << 12);
    a = (a ^ 0xC761C23Cu) ^ (a >> 19);
    a = (a + 0x165667B1u) + (a << 5);
    a = (a + 0xD3A2646Cu) ^ (a << 9);
    a = (a + 0xFD7046C5u) + (a << 3);
    a = (a ^ 0xB55A4F09u) ^ (a >> 16);
    return a;
  }
};

class InstanceIDMap
{
public:
  static constexpr int kEmptyKey = -1;
  static constexpr int kDeletedKey = -2;
  static constexpr std::size_t kInitialBucketCount = 131072;

  explicit InstanceIDMap(std::size_t bucketCount = kInitialBucketCount);
  ~InstanceIDMap();
  InstanceIDMap(const InstanceIDMap&) = delete;
  InstanceIDMap& operator=(const InstanceIDMap&) = delete;

  Object* Find(int instanceID) const
  {
    if (Size() == 0 || instanceID == kEmptyKey || instanceID == kDeletedKey)
      return nullptr;
    std::size_t mask = m_BucketCount - 1;
    std::size_t bucket = InstanceIDHash()(instanceID) & mask;
    for (std::size_t probes = 1;; ++probes)
    {
      const Slot& slot = m_Slots[bucket];
      if (slot.key == instanceID)
        return slot.value;
      if (slot.key == kEmptyKey)
        return nullptr;
      bucket = (bucket + probes) & mask;
    }
  }

  // Starts loading the cache line of the ID's home bucket; changes nothing.
  void Prefetch(int instanceID) const
  {
    const Slot* slot = &m_Slots[InstanceIDHash()(instanceID) & (m_BucketCount - 1)];
    // The empty statement keeps the address computed: without it this
    // compiler drops the prefetch of a hashed address.
    asm volatile("" : : "r"(slot));
    __builtin_prefetch(slot);
  }

  // Enters (id, object) unless the ID is already present; gives the object the
  // ID maps to afterwards (the existing one on a clash).
  Object* Insert(int instanceID, Object* object);
  // Insert for each (ids[i], objects[i]) in order, with the same outcome
  // (answers in present[i], growth and layout) as one call each; fetches the
  // buckets a few IDs ahead. The IDs must not be the empty or deleted key.
  void InsertBatch(const int* ids, Object* const* objects, std::size_t count, Object** present);
  // Room for count more entries without growing on the way.
  void Reserve(std::size_t count) { Resize(Size() + count); }
  // Removes the entry only when it is this object's.
  bool EraseIfMapsTo(int instanceID, const Object* object);

  // Counts every entry taken out of any map, and every map destroyed: while it
  // stands still, an ID still maps to the object it was seen mapping to.
  static std::uint64_t ErasureCount() { return s_Erasures.load(std::memory_order_acquire); }
  static void NoteErasure() { s_Erasures.fetch_add(1, std::memory_order_acq_rel); }

  std::size_t Size() const { return m_Used - m_Deleted; }
  std::size_t BucketCount() const { return m_BucketCount; }

  template<class Fn> void ForEach(Fn fn) const
  {
    for (std::size_t i = 0; i < m_BucketCount; ++i)
      if (m_Slots[i].key != kEmptyKey && m_Slots[i].key != kDeletedKey)
        fn(m_Slots[i].key, m_Slots[i].value);
  }

private:
  struct Slot
  {
    int key;
    Object* value;
  };

  static std::size_t MinBuckets(std::size_t entries, std::size_t minBuckets);
  // Buckets for a table of count, all empty: the retained spare when it is
  // large enough, else a new block.
  Slot* ObtainEmptySlots(std::size_t count);
  // Keeps the larger of this block and the spare, frees the other.
  void ReleaseSlots(Slot* slots, std::size_t capacity);
  // The bucket holding the ID, or (found false) where it would go: the first
  // deleted bucket on its probe path, else the empty one that ends the path.
  std::size_t FindPosition(int instanceID, bool& found) const;
  std::size_t FindPositionFrom(std::size_t hash, int instanceID, bool& found) const;
  void Resize(std::size_t entries);
  bool ResizeDelta(std::size_t delta);
  bool MaybeShrink();
  // Rebuilds the live entries, in bucket order, into at least minBuckets.
  void Rehash(std::size_t minBuckets);
  void ResetThresholds();

  Slot* m_Slots;
  std::size_t m_BucketCount;
  std::size_t m_Capacity;       // buckets m_Slots has room for
  // The block a rebuild last left, kept for the next one: a mass deletion
  // shrinks the table and the next load regrows it step by step, which would
  // otherwise take fresh memory (and its page faults) at every step.
  Slot* m_Spare;
  std::size_t m_SpareCapacity;
  std::size_t m_Used;      // live and deleted buckets
  std::size_t m_Deleted;
  std::size_t m_EnlargeThreshold;
  std::size_t m_ShrinkThreshold;
  bool m_ConsiderShrink;   // set by an erasure, looked at by the next insert
  static std::atomic<std::uint64_t> s_Erasures;
};

// The process-wide map: made by the class registry's initialisation (or by the
// first insert), freed by its cleanup. Null when none exists.
InstanceIDMap* GetInstanceIDMap();
InstanceIDMap& CreateInstanceIDMapIfNeeded();
void DestroyInstanceIDMap();

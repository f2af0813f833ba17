/*
 * Implements growth, shrinking, insertion and erasure for the ID hash table, and owns the
 * process-wide instance. An insert first settles the table's size through ResizeDelta and only
 * then probes for a bucket, because a rebuild moves entries and would invalidate a position found
 * earlier. An erasure just marks its bucket deleted and requests a shrink check, which waits for
 * the next insert or Resize. Rebuilds recycle old bucket blocks through a single spare. Nothing
 * here takes a lock; only the erasure counter is atomic.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include <new>
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
  InstanceIDMap* g_InstanceIDMap = nullptr;

  const std::size_t kMinBuckets = 4;
  // Never shrunk below this, so a handful of inserts and erasures do not thrash.
  const std::size_t kDefaultBuckets = 32;
  const float kEnlargeFactor = 0.5f;
  const float kShrinkFactor = 0.2f;

  // The table sizes itself from an expected element count: below half of the
  // buckets. Ask for the largest count that still fits in bucketCount.
  std::size_t ExpectedItemsForBuckets(std::size_t bucketCount)
  {
    // The strict comparison in MinBuckets makes the minus one necessary: 128 buckets give 63,
    // which still fits 128, while 64 would yield 256.
    return bucketCount > 2 ? bucketCount / 2 - 1 : 0;
  }
}

// Gives the smallest power of two, from 4 up, that is at least minBuckets and keeps entries
// strictly below half of it. For 15 entries it stops at 32; 16 entries need 64.
std::size_t InstanceIDMap::MinBuckets(std::size_t entries, std::size_t minBuckets)
{
  std::size_t count = kMinBuckets;
  while (count < minBuckets || entries >= std::size_t(float(count) * kEnlargeFactor))
  {
    if (count * 2 < count)
      throw std::bad_alloc();
    count *= 2;
  }
  return count;
}

InstanceIDMap::Slot* InstanceIDMap::ObtainEmptySlots(std::size_t count)
{
  Slot* slots;
  if (m_Spare != nullptr && m_SpareCapacity >= count)
  {
    slots = m_Spare;
    // The spare may be larger than count. The capacity records its real size, so the block can
    // serve a bigger table later.
    m_Capacity = m_SpareCapacity;
    m_Spare = nullptr;
    m_SpareCapacity = 0;
  }
  else
  {
    if (count > std::size_t(-1) / sizeof(Slot))
      throw std::bad_alloc();
    // Line-aligned: four whole buckets per cache line, so a probe's first step
    // rarely needs a second line.
    slots = static_cast<Slot*>(AllocateWithLabel(count * sizeof(Slot), 64, kMemSTL, kAllocateOptionNone, __FILE__, __LINE__));
    if (slots == nullptr)
      throw std::bad_alloc();
    m_Capacity = count;
  }
  for (std::size_t i = 0; i < count; ++i)
  {
    slots[i].key = kEmptyKey;
    slots[i].value = nullptr;
  }
  return slots;
}

void InstanceIDMap::ReleaseSlots(Slot* slots, std::size_t capacity)
{
  if (slots == nullptr)
    return;
  if (m_Spare != nullptr && m_SpareCapacity >= capacity)
  {
    FreeWithLabel(slots, kMemSTL);
    return;
  }
  if (m_Spare != nullptr)
    FreeWithLabel(m_Spare, kMemSTL);
  m_Spare = slots;
  m_SpareCapacity = capacity;
}

InstanceIDMap::InstanceIDMap(std::size_t bucketCount)
  : m_Slots(nullptr), m_BucketCount(0), m_Capacity(0), m_Spare(nullptr), m_SpareCapacity(0),
    m_Used(0), m_Deleted(0), m_EnlargeThreshold(0), m_ShrinkThreshold(0), m_ConsiderShrink(false)
{
  std::size_t expected = ExpectedItemsForBuckets(bucketCount);
  // A request for 3 or fewer buckets expects no entries and gets the default 32; a request for 100
  // expects 49 and gets 128.
  m_BucketCount = expected == 0 ? kDefaultBuckets : MinBuckets(expected, 0);
  m_Slots = ObtainEmptySlots(m_BucketCount);
  ResetThresholds();
}

InstanceIDMap::~InstanceIDMap()
{
  FreeWithLabel(m_Slots, kMemSTL);
  if (m_Spare != nullptr)
    FreeWithLabel(m_Spare, kMemSTL);
}

void InstanceIDMap::ResetThresholds()
{
  m_EnlargeThreshold = std::size_t(float(m_BucketCount) * kEnlargeFactor);
  m_ShrinkThreshold = std::size_t(float(m_BucketCount) * kShrinkFactor);
  m_ConsiderShrink = false;
}

std::size_t InstanceIDMap::FindPosition(int instanceID, bool& found) const
{
  return FindPositionFrom(InstanceIDHash()(instanceID), instanceID, found);
}

// The loop ends because an empty bucket always exists: live and deleted ones together stay within
// half the table. The growing steps visit h, h+1, h+3, h+6 and so on, which over a power of two
// reaches every bucket. A deleted bucket can't end the search, since the ID may sit further along
// the path.
std::size_t InstanceIDMap::FindPositionFrom(std::size_t hash, int instanceID, bool& found) const
{
  const std::size_t none = std::size_t(-1);
  std::size_t mask = m_BucketCount - 1;
  std::size_t bucket = hash & mask;
  std::size_t insertAt = none;
  for (std::size_t probes = 1;; ++probes)
  {
    int key = m_Slots[bucket].key;
    if (key == kEmptyKey)
    {
      found = false;
      return insertAt != none ? insertAt : bucket;
    }
    if (key == kDeletedKey)
    {
      if (insertAt == none)
        insertAt = bucket;
    }
    else if (key == instanceID)
    {
      found = true;
      return bucket;
    }
    bucket = (bucket + probes) & mask;
  }
}

void InstanceIDMap::Rehash(std::size_t minBuckets)
{
  std::size_t count = MinBuckets(Size(), minBuckets);
  Slot* oldSlots = m_Slots;
  // Read before ObtainEmptySlots, which overwrites m_Capacity. If the allocation throws, the old
  // table is still intact.
  std::size_t oldCapacity = m_Capacity;
  Slot* slots = ObtainEmptySlots(count);
  std::size_t mask = count - 1;
  std::size_t live = 0;
  for (std::size_t i = 0; i < m_BucketCount; ++i)
  {
    const Slot& from = m_Slots[i];
    if (from.key == kEmptyKey || from.key == kDeletedKey)
      continue;
    std::size_t bucket = InstanceIDHash()(from.key) & mask;
    // No key comparison is needed: live keys are already unique, and the new block holds no
    // deleted buckets.
    for (std::size_t probes = 1; slots[bucket].key != kEmptyKey; ++probes)
      bucket = (bucket + probes) & mask;
    slots[bucket] = from;
    ++live;
  }
  m_Slots = slots;
  ReleaseSlots(oldSlots, oldCapacity);
  m_BucketCount = count;
  m_Used = live;
  m_Deleted = 0;
  ResetThresholds();
}

// With 256 buckets and 10 live entries, 10 is below the threshold of 51, so halving starts at 128
// and goes on to 32, the floor.
bool InstanceIDMap::MaybeShrink()
{
  bool shrunk = false;
  std::size_t remaining = Size();
  if (m_ShrinkThreshold > 0 && remaining < m_ShrinkThreshold && m_BucketCount > kDefaultBuckets)
  {
    std::size_t count = m_BucketCount / 2;
    while (count > kDefaultBuckets && float(remaining) < float(count) * kShrinkFactor)
      count /= 2;
    Rehash(count);
    shrunk = true;
  }
  m_ConsiderShrink = false;
  return shrunk;
}

bool InstanceIDMap::ResizeDelta(std::size_t delta)
{
  bool resized = false;
  if (m_ConsiderShrink && MaybeShrink())
    resized = true;
  if (m_BucketCount >= kMinBuckets && m_Used + delta <= m_EnlargeThreshold)
    return resized;
  // Deleted buckets count towards growing (they take room) but not towards
  // the new size (the rebuild drops them).
  std::size_t needed = MinBuckets(m_Used + delta, 0);
  if (needed <= m_BucketCount)
    return resized;
  // With 32 buckets, 16 used and 10 of them live, one insert needs 64 by the used count but 32 by
  // the live count. The target below is 12 and 11 falls short, so the table is rebuilt at 32; with
  // 11 live it would double to 64.
  std::size_t resizeTo = MinBuckets(Size() + delta, m_BucketCount);
  // Purging the deleted buckets alone would leave no room for the next
  // insert: grow now as well, unless that would leave the table shrinkable.
  if (resizeTo < needed && resizeTo < std::size_t(-1) / 2)
  {
    std::size_t target = std::size_t(float(resizeTo * 2) * kShrinkFactor);
    if (Size() + delta >= target)
      resizeTo *= 2;
  }
  Rehash(resizeTo);
  return true;
}

void InstanceIDMap::Resize(std::size_t entries)
{
  if (m_ConsiderShrink || entries == 0)
    MaybeShrink();
  if (entries > m_Used)
    ResizeDelta(entries - m_Used);
}

Object* InstanceIDMap::Insert(int instanceID, Object* object)
{
  ResizeDelta(1);
  bool found;
  std::size_t bucket = FindPosition(instanceID, found);
  if (found)
    return m_Slots[bucket].value;
  // A reused deleted bucket is already part of m_Used, so lowering m_Deleted alone raises Size()
  // by one.
  if (m_Slots[bucket].key == kDeletedKey)
    --m_Deleted;
  else
    ++m_Used;
  m_Slots[bucket].key = instanceID;
  m_Slots[bucket].value = object;
  return object;
}

void InstanceIDMap::InsertBatch(const int* ids, Object* const* objects, std::size_t count, Object** present)
{
  // Hashes of the IDs ahead, kept so each is computed once: the prefetch uses
  // it now, the insert (with the mask of the moment) later.
  const std::size_t kAhead = 32;
  std::uint32_t hashes[kAhead];
  for (std::size_t i = 0; i < count && i < kAhead; ++i)
  {
    hashes[i] = std::uint32_t(InstanceIDHash()(ids[i]));
    __builtin_prefetch(&m_Slots[hashes[i] & (m_BucketCount - 1)]);
  }
  for (std::size_t i = 0; i < count; ++i)
  {
    // Read before the entry is refilled: at i = 5, entry 5 holds the hash of ids[5] and then takes
    // that of ids[37].
    std::uint32_t hash = hashes[i % kAhead];
    if (i + kAhead < count)
    {
      std::uint32_t ahead = std::uint32_t(InstanceIDHash()(ids[i + kAhead]));
      hashes[i % kAhead] = ahead;
      __builtin_prefetch(&m_Slots[ahead & (m_BucketCount - 1)]);
    }
    // These are the conditions under which ResizeDelta acts, so skipping the call otherwise leaves
    // the table just as Insert would.
    if (m_ConsiderShrink || m_Used + 1 > m_EnlargeThreshold || m_BucketCount < kMinBuckets)
      ResizeDelta(1);
    bool found;
    std::size_t bucket = FindPositionFrom(hash, ids[i], found);
    if (found)
    {
      present[i] = m_Slots[bucket].value;
      continue;
    }
    if (m_Slots[bucket].key == kDeletedKey)
      --m_Deleted;
    else
      ++m_Used;
    m_Slots[bucket].key = ids[i];
    m_Slots[bucket].value = objects[i];
    present[i] = objects[i];
  }
}

bool InstanceIDMap::EraseIfMapsTo(int instanceID, const Object* object)
{
  if (Size() == 0 || instanceID == kEmptyKey || instanceID == kDeletedKey)
    return false;
  bool found;
  std::size_t bucket = FindPosition(instanceID, found);
  if (!found || m_Slots[bucket].value != object)
    return false;
  // Marked deleted rather than empty: an empty bucket would cut the probe path to IDs stored
  // beyond it.
  m_Slots[bucket].key = kDeletedKey;
  ++m_Deleted;
  m_ConsiderShrink = true;
  NoteErasure();
  return true;
}

std::atomic<std::uint64_t> InstanceIDMap::s_Erasures{0};

InstanceIDMap* GetInstanceIDMap()
{
  return g_InstanceIDMap;
}

InstanceIDMap& CreateInstanceIDMapIfNeeded()
{
  if (g_InstanceIDMap == nullptr)
    g_InstanceIDMap = ENGINE_NEW(InstanceIDMap, kMemBaseObject);
  return *g_InstanceIDMap;
}

void DestroyInstanceIDMap()
{
  // Accounts for the entries dropped with the map, which do not pass through EraseIfMapsTo.
  InstanceIDMap::NoteErasure();
  ENGINE_DELETE(g_InstanceIDMap, kMemBaseObject);
  g_InstanceIDMap = nullptr;
}

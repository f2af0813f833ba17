#include "Runtime/Serialize/AwakeQueue.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

namespace
{
enum
{
  kMonoBehaviourClassID = 114,
  kTerrainDataClassID = 156,
  kRigidbodyClassID = 54,
  kGameObjectClassID = 1,
  kComponentClassID = 2
};
}

int AwakeQueue::BucketOfClass(int classID)
{
  if (classID == kMonoBehaviourClassID)
    return 4;
  if (classID == kTerrainDataClassID)
    return 3;
  if (classID == kRigidbodyClassID)
    return 1;
  if (classID == kGameObjectClassID || ClassDerivesFrom(classID, kComponentClassID))
    return 2;
  return 0;
}

void AwakeQueue::Reserve(size_t n)
{
  for (Bucket& bucket : m_Buckets)
    bucket.reserve(n);
}

AwakeQueue::Bucket& AwakeQueue::BucketFor(int classID)
{
  if (classID != m_LastClassID)
  {
    m_LastBucket = BucketOfClass(classID);
    m_LastClassID = classID;
  }
  return m_Buckets[m_LastBucket];
}

void AwakeQueue::Add(int instanceID, int classID)
{
  BucketFor(classID).push_back(Entry{instanceID, classID, nullptr});
}

void AwakeQueue::AddMapped(const int* instanceIDs, const int* classIDs, Object* const* mapped, size_t count, std::uint64_t erasures)
{
  if (count == 0)
    return;
  if (m_HasMapped && erasures != m_MappedErasures)
    m_MappedValid = false;
  m_HasMapped = true;
  m_MappedErasures = erasures;
  for (size_t i = 0; i < count; ++i)
    BucketFor(classIDs[i]).push_back(Entry{instanceIDs[i], classIDs[i], mapped[i]});
}

void AwakeQueue::AwakeBucket(const Bucket& bucket, AwakeReason mode)
{
  // By index: an awake call may load objects but never adds to this queue.
  // Each object is found by ID just before its awake (an earlier awake may
  // have destroyed it), unless no object has left the ID map since it was
  // entered: then the pointer kept with it is still what its ID maps to.
  // Lookups fetch the map's buckets a few IDs ahead. Two stages: the map's
  // bucket far ahead, then (its line cached by then) the object itself,
  // whose class pointer the awake call reads.
  const size_t kBucketAhead = 16;
  const size_t kObjectAhead = 8;
  const size_t kKeptAhead = 32;
  for (size_t i = 0; i < bucket.size(); ++i)
  {
    bool kept = m_MappedValid && m_HasMapped && InstanceIDMap::ErasureCount() == m_MappedErasures;
    if (kept)
    {
      // Nothing to look up: the object alone is fetched, further ahead, as
      // each step is short.
      if (i + kKeptAhead < bucket.size() && bucket[i + kKeptAhead].mapped != nullptr)
        __builtin_prefetch(bucket[i + kKeptAhead].mapped);
    }
    else if (const InstanceIDMap* map = GetInstanceIDMap())
    {
      if (i + kBucketAhead < bucket.size())
        map->Prefetch(bucket[i + kBucketAhead].instanceID);
      if (i + kObjectAhead < bucket.size())
        if (Object* ahead = map->Find(bucket[i + kObjectAhead].instanceID))
          __builtin_prefetch(ahead);
    }
    const Entry& entry = bucket[i];
    if (entry.instanceID == 0)
      continue;
    Object* object = kept ? entry.mapped : nullptr;
    if (object == nullptr)
    {
      object = FindObjectByInstanceID(entry.instanceID);
      if (object == nullptr)
        object = LoadObjectByInstanceID(entry.instanceID);
    }
    if (object != nullptr)
      object->Awake(mode);
  }
}

void AwakeQueue::AwakeAll(AwakeReason mode)
{
  for (Bucket& bucket : m_Buckets)
  {
    auto byID = [](const Entry& a, const Entry& b) { return a.instanceID < b.instanceID; };
    // A file's objects usually arrive in ID order already.
    if (!std::is_sorted(bucket.begin(), bucket.end(), byID))
      std::stable_sort(bucket.begin(), bucket.end(), byID);
    AwakeBucket(bucket, mode);
  }
}

void AwakeQueue::AwakeAllUnsorted(AwakeReason mode)
{
  for (const Bucket& bucket : m_Buckets)
    AwakeBucket(bucket, mode);
}

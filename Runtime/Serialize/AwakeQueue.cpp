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

void AwakeQueue::Add(int instanceID, int classID)
{
  Entry entry = {instanceID, classID};
  if (classID != m_LastClassID)
  {
    m_LastBucket = BucketOfClass(classID);
    m_LastClassID = classID;
  }
  m_Buckets[m_LastBucket].push_back(entry);
}

void AwakeQueue::AwakeBucket(const Bucket& bucket, AwakeReason mode)
{
  // By index: an awake call may load objects but never adds to this queue.
  // Each object is still looked up just before its awake (an earlier awake
  // may have destroyed it); the map's buckets are fetched a few IDs ahead.
  // Two stages: the map's bucket far ahead, then (its line cached by then)
  // the object itself, whose class pointer the awake call reads.
  const size_t kBucketAhead = 16;
  const size_t kObjectAhead = 8;
  const InstanceIDMap* map = GetInstanceIDMap();
  for (size_t i = 0; i < bucket.size(); ++i)
  {
    if (map != nullptr)
    {
      if (i + kBucketAhead < bucket.size())
        map->Prefetch(bucket[i + kBucketAhead].instanceID);
      if (i + kObjectAhead < bucket.size())
        if (Object* ahead = map->Find(bucket[i + kObjectAhead].instanceID))
          __builtin_prefetch(ahead);
    }
    int id = bucket[i].instanceID;
    if (id == 0)
      continue;
    Object* object = FindObjectByInstanceID(id);
    if (object == nullptr)
      object = LoadObjectByInstanceID(id);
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

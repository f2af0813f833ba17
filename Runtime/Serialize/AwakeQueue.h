#pragma once
// Objects to awake after a bulk load, in a fixed order of classes: assets first,
// then rigidbodies, game objects and components, terrain data, script behaviours;
// each bucket in instance-ID order.

#include <cstdint>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"

class AwakeQueue
{
public:
  struct Entry
  {
    int instanceID;
    int classID;
    // What the ID mapped to when it was added, or null: looked up at its awake.
    Object* mapped;
  };
  enum { kBucketCount = 5 };

  void Reserve(size_t n);
  void Add(Object& object) { Add(object.GetInstanceID(), object.GetClassID()); }
  void Add(int instanceID, int classID);
  // Objects just entered in the ID map, which answered mapped[i] for the ID of
  // the i-th (null when it could not be entered): while no entry leaves any map
  // (the erasure count stays at erasures) their awake skips the lookup.
  void AddMapped(const int* instanceIDs, const int* classIDs, Object* const* mapped, size_t count, std::uint64_t erasures);
  void AwakeAll(AwakeReason mode);
  void AwakeAllUnsorted(AwakeReason mode);

  static int BucketOfClass(int classID);
  size_t GetBucketSize(int bucket) const { return m_Buckets[bucket].size(); }

private:
  typedef std::vector<Entry, STLAllocator<Entry, kMemSerialization> > Bucket;
  void AwakeBucket(const Bucket& bucket, AwakeReason mode);
  // The bucket of a class, remembering the last class asked.
  Bucket& BucketFor(int classID);

  Bucket m_Buckets[kBucketCount];
  // A file's objects come in runs of one class: the last answer of BucketOfClass.
  int m_LastClassID = -1;
  int m_LastBucket = 0;
  // The erasure count every mapped entry was seen at; a second count means
  // mapped entries are looked up like the others.
  std::uint64_t m_MappedErasures = 0;
  bool m_HasMapped = false;
  bool m_MappedValid = true;
};

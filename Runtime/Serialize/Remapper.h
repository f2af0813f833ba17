#pragma once
// Two-way map between persistent instance IDs and (serialized file index, local ID).

#include <map>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Utilities/MemoryPool.h"

struct SerializedObjectIdentifier
{
  SInt32 serializedFileIndex = -1;
  SInt32 localIdentifierInFile = 0;

  friend bool operator<(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
  {
    if (a.serializedFileIndex != b.serializedFileIndex)
      return a.serializedFileIndex < b.serializedFileIndex;
    return a.localIdentifierInFile < b.localIdentifierInFile;
  }
};

typedef std::set<SInt32, std::less<SInt32>, STLAllocator<SInt32, kMemSerialization> > InstanceIDSet;
typedef std::vector<SInt32, STLAllocator<SInt32, kMemSerialization> > InstanceIDVector;

// Map nodes one at a time from a pool; anything else (or larger) from the heap.
template<class T>
class RemapperPoolAllocator
{
public:
  typedef T value_type;
  explicit RemapperPoolAllocator(MemoryPool* pool) : m_Pool(pool) {}
  template<class U> RemapperPoolAllocator(const RemapperPoolAllocator<U>& other) : m_Pool(other.m_Pool) {}

  T* allocate(size_t n)
  {
    if (n == 1 && sizeof(T) <= size_t(m_Pool->GetItemSize()))
      if (void* item = m_Pool->Allocate())
        return static_cast<T*>(item);
    return static_cast<T*>(ENGINE_MALLOC(kMemPoolAlloc, n * sizeof(T)));
  }
  void deallocate(T* p, size_t n)
  {
    if (n == 1 && sizeof(T) <= size_t(m_Pool->GetItemSize()))
      m_Pool->Deallocate(p);
    else
      ENGINE_FREE(kMemPoolAlloc, p);
  }
  template<class U> bool operator==(const RemapperPoolAllocator<U>& other) const { return m_Pool == other.m_Pool; }
  template<class U> bool operator!=(const RemapperPoolAllocator<U>& other) const { return m_Pool != other.m_Pool; }

  MemoryPool* m_Pool;
};

class Remapper
{
public:
  Remapper();
  Remapper(const Remapper&) = delete;
  Remapper& operator=(const Remapper&) = delete;

  SInt32 GetOrCreateInstanceID(SInt32 fileIndex, SInt32 localID);
  bool FindFileAndLocalID(SInt32 instanceID, SerializedObjectIdentifier& out) const;
  void ForgetInstanceID(SInt32 instanceID);
  void RemoveFile(SInt32 fileIndex, InstanceIDVector& out);
  void CollectLiveInstanceIDsOfFile(SInt32 fileIndex, InstanceIDSet& out) const;
  void Clear();

  SInt32 GetHighestInstanceID() const { return m_HighestInstanceID; }
  void SetHighestInstanceID(SInt32 id) { m_HighestInstanceID = id; }

  // A run of IDs for one file: first + 2 * local ID (used while a scene file loads).
  void ReserveRange(SInt32 fileIndex, SInt32 firstID, SInt32 lastID);
  void ClearReservedRange() { m_ReservedFile = -1; }

private:
  bool InReservedRange(SInt32 instanceID) const { return m_ReservedFile != -1 && instanceID >= m_ReservedFirst && instanceID <= m_ReservedLast; }

  typedef std::map<SerializedObjectIdentifier, SInt32, std::less<SerializedObjectIdentifier>,
                   RemapperPoolAllocator<std::pair<const SerializedObjectIdentifier, SInt32> > > ForwardMap;
  typedef std::map<SInt32, SerializedObjectIdentifier, std::less<SInt32>,
                   RemapperPoolAllocator<std::pair<const SInt32, SerializedObjectIdentifier> > > ReverseMap;

  MemoryPool m_Pool;   // before the maps: they return their nodes to it
  ForwardMap m_Forward;
  ReverseMap m_Reverse;
  SInt32 m_HighestInstanceID;
  SInt32 m_ReservedFirst;
  SInt32 m_ReservedLast;
  SInt32 m_ReservedFile;
};

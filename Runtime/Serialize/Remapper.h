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
  ~Remapper();
  Remapper(const Remapper&) = delete;
  Remapper& operator=(const Remapper&) = delete;

  SInt32 GetOrCreateInstanceID(SInt32 fileIndex, SInt32 localID);
  bool FindFileAndLocalID(SInt32 instanceID, SerializedObjectIdentifier& out) const;
  void ForgetInstanceID(SInt32 instanceID);
  // The file's IDs in order of local ID.
  void RemoveFile(SInt32 fileIndex, InstanceIDVector& out);
  void CollectLiveInstanceIDsOfFile(SInt32 fileIndex, InstanceIDSet& out) const;
  void Clear();
  size_t Size() const { return m_ReverseCount; }

  SInt32 GetHighestInstanceID() const { return m_HighestInstanceID; }
  void SetHighestInstanceID(SInt32 id) { m_HighestInstanceID = id; }

  // A run of IDs for one file: first + 2 * local ID (used while a scene file loads).
  void ReserveRange(SInt32 fileIndex, SInt32 firstID, SInt32 lastID);
  void ClearReservedRange() { m_ReservedFile = -1; m_ReservedFirst = 0; m_ReservedLast = 0; }
  bool IsInReservedRange(SInt32 instanceID) const { return InReservedRange(instanceID); }
  SInt32 GetReservedFirst() const { return m_ReservedFirst; }
  SInt32 GetReservedLast() const { return m_ReservedLast; }
  SInt32 GetReservedFile() const { return m_ReservedFile; }

private:
  bool InReservedRange(SInt32 instanceID) const { return m_ReservedFile != -1 && instanceID >= m_ReservedFirst && instanceID <= m_ReservedLast; }

  // Per file, local ID -> instance ID: by index over the local IDs from 0 while
  // they are dense enough (0 = none), in an ordered map outside that span
  // (negative, or far beyond the file's count).
  typedef std::map<SInt32, SInt32, std::less<SInt32>, RemapperPoolAllocator<std::pair<const SInt32, SInt32> > > SparseMap;
  typedef std::vector<SInt32, STLAllocator<SInt32, kMemSerialization> > DenseIDs;
  struct FileTable
  {
    explicit FileTable(MemoryPool* pool) : sparse(std::less<SInt32>(), SparseMap::allocator_type(pool)) {}
    DenseIDs dense;
    SparseMap sparse;
    size_t count = 0;
  };
  FileTable* FindFileTable(SInt32 fileIndex) const;
  FileTable& GetFileTable(SInt32 fileIndex);
  SInt32 FindLocal(const FileTable& table, SInt32 localID) const;
  void AddLocal(FileTable& table, SInt32 localID, SInt32 instanceID);
  void EraseLocal(FileTable& table, SInt32 localID);
  template<class Fn> static void ForEachInOrder(const FileTable& table, Fn fn);

  // Instance ID -> (file, local ID): linear probing on half the ID, so the run
  // of IDs handed out one after another fills neighbouring buckets. A bucket
  // whose file index is -1 is empty; erasure shifts the run back (no tombstones).
  struct ReverseSlot
  {
    SInt32 instanceID;
    SerializedObjectIdentifier identifier;
  };
  size_t ReverseHome(SInt32 instanceID) const { return (size_t(UInt32(instanceID)) >> 1) & (m_ReverseCapacity - 1); }
  const ReverseSlot* FindReverse(SInt32 instanceID) const;
  void InsertReverse(SInt32 instanceID, const SerializedObjectIdentifier& identifier);
  void EraseReverse(SInt32 instanceID);
  void RebuildReverse(size_t capacity);

  MemoryPool m_Pool;   // before the maps: they return their nodes to it
  std::vector<FileTable, STLAllocator<FileTable, kMemSerialization> > m_Files;   // by file index
  ReverseSlot* m_Reverse;
  size_t m_ReverseCapacity;   // a power of two, or 0 before the first ID
  size_t m_ReverseCount;
  SInt32 m_HighestInstanceID;
  SInt32 m_ReservedFirst;
  SInt32 m_ReservedLast;
  SInt32 m_ReservedFile;
};

#pragma once
// Two-way map between persistent instance IDs and (serialized file index, local ID).

#include <map>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/SerializationTypes.h"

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

class Remapper
{
public:
  Remapper() : m_HighestInstanceID(0), m_ReservedFirst(0), m_ReservedLast(0), m_ReservedFile(-1) {}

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
                   STLAllocator<std::pair<const SerializedObjectIdentifier, SInt32>, kMemPoolAlloc> > ForwardMap;
  typedef std::map<SInt32, SerializedObjectIdentifier, std::less<SInt32>,
                   STLAllocator<std::pair<const SInt32, SerializedObjectIdentifier>, kMemPoolAlloc> > ReverseMap;

  ForwardMap m_Forward;
  ReverseMap m_Reverse;
  SInt32 m_HighestInstanceID;
  SInt32 m_ReservedFirst;
  SInt32 m_ReservedLast;
  SInt32 m_ReservedFile;
};

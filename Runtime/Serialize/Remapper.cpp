#include "Runtime/Serialize/Remapper.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/LogAssert.h"

// Room for a red-black tree node of either map (four words and a 12-byte pair).
static const int kRemapperNodeSize = 48;

Remapper::Remapper()
  : m_Pool(false, "Remapper pool", kRemapperNodeSize, 16384, kMemPoolAlloc)
  , m_Forward(std::less<SerializedObjectIdentifier>(), ForwardMap::allocator_type(&m_Pool))
  , m_Reverse(std::less<SInt32>(), ReverseMap::allocator_type(&m_Pool))
  , m_HighestInstanceID(0)
  , m_ReservedFirst(0)
  , m_ReservedLast(0)
  , m_ReservedFile(-1)
{
}

SInt32 Remapper::GetOrCreateInstanceID(SInt32 fileIndex, SInt32 localID)
{
  if (fileIndex == -1)
    return 0;
  if (fileIndex == m_ReservedFile && m_ReservedFile != -1)
    return m_ReservedFirst + 2 * localID;
  SerializedObjectIdentifier key;
  key.serializedFileIndex = fileIndex;
  key.localIdentifierInFile = localID;
  ForwardMap::iterator it = m_Forward.lower_bound(key);
  if (it != m_Forward.end() && !(key < it->first))
    return it->second;
  m_HighestInstanceID += 2;
  SInt32 id = m_HighestInstanceID;
  m_Forward.emplace_hint(it, key, id);
  m_Reverse[id] = key;
  return id;
}

bool Remapper::FindFileAndLocalID(SInt32 instanceID, SerializedObjectIdentifier& out) const
{
  if (InReservedRange(instanceID))
  {
    out.serializedFileIndex = m_ReservedFile;
    out.localIdentifierInFile = (instanceID - m_ReservedFirst) / 2;
    return true;
  }
  ReverseMap::const_iterator it = m_Reverse.find(instanceID);
  if (it == m_Reverse.end())
  {
    out.serializedFileIndex = -1;
    out.localIdentifierInFile = 0;
    return false;
  }
  out = it->second;
  return true;
}

void Remapper::ForgetInstanceID(SInt32 instanceID)
{
  ReverseMap::iterator it = m_Reverse.find(instanceID);
  if (it == m_Reverse.end())
    return;
  m_Forward.erase(it->second);
  m_Reverse.erase(it);
}

void Remapper::RemoveFile(SInt32 fileIndex, InstanceIDVector& out)
{
  SerializedObjectIdentifier first;
  first.serializedFileIndex = fileIndex;
  first.localIdentifierInFile = SInt32(0x80000000u);
  ForwardMap::iterator it = m_Forward.lower_bound(first);
  while (it != m_Forward.end() && it->first.serializedFileIndex == fileIndex)
  {
    if (it->first.serializedFileIndex != fileIndex)
      ErrorString("i->first.serializedFileIndex != serializedFileIndex");
    out.push_back(it->second);
    m_Reverse.erase(it->second);
    it = m_Forward.erase(it);
  }
}

void Remapper::CollectLiveInstanceIDsOfFile(SInt32 fileIndex, InstanceIDSet& out) const
{
  SerializedObjectIdentifier first;
  first.serializedFileIndex = fileIndex;
  first.localIdentifierInFile = SInt32(0x80000000u);
  for (ForwardMap::const_iterator it = m_Forward.lower_bound(first); it != m_Forward.end() && it->first.serializedFileIndex == fileIndex; ++it)
    if (FindObjectByInstanceID(it->second) != nullptr)
      out.insert(it->second);
}

void Remapper::Clear()
{
  m_Forward.clear();
  m_Reverse.clear();
  m_ReservedFile = -1;
}

void Remapper::ReserveRange(SInt32 fileIndex, SInt32 firstID, SInt32 lastID)
{
  m_ReservedFile = fileIndex;
  m_ReservedFirst = firstID;
  m_ReservedLast = lastID;
}

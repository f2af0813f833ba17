#include "Runtime/Serialize/Remapper.h"
#include <algorithm>
#include <new>
#include "Runtime/BaseClasses/BaseObject.h"

// Room for a red-black tree node of a file's sparse map (four words and a pair).
static const int kRemapperNodeSize = 48;
static const size_t kFirstReverseCapacity = 1024;
// Local IDs from 0 up to about twice a file's entry count are kept by index:
// the table stays at least about half full however the IDs are spread.
static const size_t kDenseSlack = 64;

Remapper::Remapper()
  : m_Pool(false, "Remapper pool", kRemapperNodeSize, 16384, kMemPoolAlloc)
  , m_Reverse(nullptr)
  , m_ReverseCapacity(0)
  , m_ReverseCount(0)
  , m_HighestInstanceID(0)
  , m_ReservedFirst(0)
  , m_ReservedLast(0)
  , m_ReservedFile(-1)
{
}

Remapper::~Remapper()
{
  m_Files.clear();   // their nodes go back to the pool before it goes
  if (m_Reverse != nullptr)
    ENGINE_FREE(kMemSerialization, m_Reverse);
}

// ---------------------------------------------------------------- per file

Remapper::FileTable* Remapper::FindFileTable(SInt32 fileIndex) const
{
  if (fileIndex < 0 || size_t(fileIndex) >= m_Files.size())
    return nullptr;
  return const_cast<FileTable*>(&m_Files[size_t(fileIndex)]);
}

Remapper::FileTable& Remapper::GetFileTable(SInt32 fileIndex)
{
  while (m_Files.size() <= size_t(fileIndex))
    m_Files.emplace_back(&m_Pool);
  return m_Files[size_t(fileIndex)];
}

SInt32 Remapper::FindLocal(const FileTable& table, SInt32 localID) const
{
  if (localID >= 0 && size_t(localID) < table.dense.size())
    return table.dense[size_t(localID)];
  SparseMap::const_iterator it = table.sparse.find(localID);
  return it != table.sparse.end() ? it->second : 0;
}

void Remapper::AddLocal(FileTable& table, SInt32 localID, SInt32 instanceID)
{
  ++table.count;
  size_t size = table.dense.size();
  if (localID >= 0 && size_t(localID) >= size)
  {
    size_t limit = 2 * table.count + kDenseSlack;
    if (size_t(localID) < limit)
    {
      // Grow in steps that at least double, up to what the count allows, and
      // move the map's entries that the longer span now covers.
      size_t grown = std::max(size_t(localID) + 1, std::min(2 * size, limit));
      table.dense.resize(grown, 0);
      SparseMap::iterator it = table.sparse.lower_bound(SInt32(size));
      while (it != table.sparse.end() && size_t(it->first) < grown)
      {
        table.dense[size_t(it->first)] = it->second;
        it = table.sparse.erase(it);
      }
    }
  }
  if (localID >= 0 && size_t(localID) < table.dense.size())
    table.dense[size_t(localID)] = instanceID;
  else
    table.sparse[localID] = instanceID;
}

void Remapper::EraseLocal(FileTable& table, SInt32 localID)
{
  if (localID >= 0 && size_t(localID) < table.dense.size())
  {
    if (table.dense[size_t(localID)] == 0)
      return;
    table.dense[size_t(localID)] = 0;
  }
  else if (table.sparse.erase(localID) == 0)
    return;
  if (--table.count == 0)
  {
    DenseIDs().swap(table.dense);
    table.sparse.clear();
  }
}

template<class Fn> void Remapper::ForEachInOrder(const FileTable& table, Fn fn)
{
  // The map holds nothing inside the indexed span: negative IDs come before
  // it, the far ones after.
  SparseMap::const_iterator split = table.sparse.lower_bound(0);
  for (SparseMap::const_iterator it = table.sparse.begin(); it != split; ++it)
    fn(it->second);
  for (SInt32 id : table.dense)
    if (id != 0)
      fn(id);
  for (SparseMap::const_iterator it = split; it != table.sparse.end(); ++it)
    fn(it->second);
}

// ---------------------------------------------------------------- by instance ID

const Remapper::ReverseSlot* Remapper::FindReverse(SInt32 instanceID) const
{
  if (m_ReverseCount == 0)
    return nullptr;
  size_t mask = m_ReverseCapacity - 1;
  for (size_t i = ReverseHome(instanceID);; i = (i + 1) & mask)
  {
    const ReverseSlot& slot = m_Reverse[i];
    if (slot.identifier.serializedFileIndex == -1)
      return nullptr;
    if (slot.instanceID == instanceID)
      return &slot;
  }
}

void Remapper::RebuildReverse(size_t capacity)
{
  ReverseSlot* old = m_Reverse;
  size_t oldCapacity = m_ReverseCapacity;
  if (capacity > size_t(-1) / sizeof(ReverseSlot))
    throw std::bad_alloc();
  m_Reverse = static_cast<ReverseSlot*>(ENGINE_MALLOC(kMemSerialization, capacity * sizeof(ReverseSlot)));
  if (m_Reverse == nullptr)
    throw std::bad_alloc();
  m_ReverseCapacity = capacity;
  for (size_t i = 0; i < capacity; ++i)
    m_Reverse[i].identifier = SerializedObjectIdentifier();
  size_t mask = capacity - 1;
  for (size_t i = 0; i < oldCapacity; ++i)
  {
    if (old[i].identifier.serializedFileIndex == -1)
      continue;
    size_t at = ReverseHome(old[i].instanceID);
    while (m_Reverse[at].identifier.serializedFileIndex != -1)
      at = (at + 1) & mask;
    m_Reverse[at] = old[i];
  }
  if (old != nullptr)
    ENGINE_FREE(kMemSerialization, old);
}

void Remapper::InsertReverse(SInt32 instanceID, const SerializedObjectIdentifier& identifier)
{
  // At most half full: probe runs stay short.
  if (2 * (m_ReverseCount + 1) > m_ReverseCapacity)
    RebuildReverse(m_ReverseCapacity == 0 ? kFirstReverseCapacity : 2 * m_ReverseCapacity);
  size_t mask = m_ReverseCapacity - 1;
  size_t at = ReverseHome(instanceID);
  for (; m_Reverse[at].identifier.serializedFileIndex != -1; at = (at + 1) & mask)
  {
    if (m_Reverse[at].instanceID == instanceID)
    {
      // A counter set back hands out an ID again: the newer owner wins.
      m_Reverse[at].identifier = identifier;
      return;
    }
  }
  m_Reverse[at].instanceID = instanceID;
  m_Reverse[at].identifier = identifier;
  ++m_ReverseCount;
}

void Remapper::EraseReverse(SInt32 instanceID)
{
  const ReverseSlot* found = FindReverse(instanceID);
  if (found == nullptr)
    return;
  size_t mask = m_ReverseCapacity - 1;
  size_t hole = size_t(found - m_Reverse);
  // Shift back each later entry of the run whose home is not between the hole
  // and itself, so that no lookup meets an empty bucket before its entry.
  for (size_t next = (hole + 1) & mask; m_Reverse[next].identifier.serializedFileIndex != -1; next = (next + 1) & mask)
  {
    size_t home = ReverseHome(m_Reverse[next].instanceID);
    bool staysPut = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (!staysPut)
    {
      m_Reverse[hole] = m_Reverse[next];
      hole = next;
    }
  }
  m_Reverse[hole].identifier = SerializedObjectIdentifier();
  --m_ReverseCount;
}

// ---------------------------------------------------------------- public

SInt32 Remapper::GetOrCreateInstanceID(SInt32 fileIndex, SInt32 localID)
{
  // -1 is no file; no other negative index comes from the path table.
  if (fileIndex < 0)
    return 0;
  if (fileIndex == m_ReservedFile && m_ReservedFile != -1)
  {
    // Only the range's own run: below or above it lie IDs given to other objects.
    if (localID < 0 || localID > (m_ReservedLast - m_ReservedFirst) / 2)
      return 0;
    return m_ReservedFirst + 2 * localID;
  }
  FileTable& table = GetFileTable(fileIndex);
  if (SInt32 existing = FindLocal(table, localID))
    return existing;
  m_HighestInstanceID += 2;
  SInt32 id = m_HighestInstanceID;
  AddLocal(table, localID, id);
  SerializedObjectIdentifier key;
  key.serializedFileIndex = fileIndex;
  key.localIdentifierInFile = localID;
  InsertReverse(id, key);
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
  const ReverseSlot* slot = FindReverse(instanceID);
  if (slot == nullptr)
  {
    out.serializedFileIndex = -1;
    out.localIdentifierInFile = 0;
    return false;
  }
  out = slot->identifier;
  return true;
}

void Remapper::ForgetInstanceID(SInt32 instanceID)
{
  const ReverseSlot* slot = FindReverse(instanceID);
  if (slot == nullptr)
    return;
  SerializedObjectIdentifier identifier = slot->identifier;
  if (FileTable* table = FindFileTable(identifier.serializedFileIndex))
    EraseLocal(*table, identifier.localIdentifierInFile);
  EraseReverse(instanceID);
}

void Remapper::RemoveFile(SInt32 fileIndex, InstanceIDVector& out)
{
  FileTable* table = FindFileTable(fileIndex);
  if (table == nullptr || table->count == 0)
    return;
  ForEachInOrder(*table, [&](SInt32 id) {
    out.push_back(id);
    EraseReverse(id);
  });
  DenseIDs().swap(table->dense);
  table->sparse.clear();
  table->count = 0;
}

void Remapper::CollectLiveInstanceIDsOfFile(SInt32 fileIndex, InstanceIDSet& out) const
{
  const FileTable* table = FindFileTable(fileIndex);
  if (table == nullptr)
    return;
  ForEachInOrder(*table, [&](SInt32 id) {
    if (FindObjectByInstanceID(id) != nullptr)
      out.insert(id);
  });
}

void Remapper::Clear()
{
  m_Files.clear();
  if (m_Reverse != nullptr)
    ENGINE_FREE(kMemSerialization, m_Reverse);
  m_Reverse = nullptr;
  m_ReverseCapacity = 0;
  m_ReverseCount = 0;
  m_ReservedFile = -1;
}

void Remapper::ReserveRange(SInt32 fileIndex, SInt32 firstID, SInt32 lastID)
{
  m_ReservedFile = fileIndex;
  m_ReservedFirst = firstID;
  m_ReservedLast = lastID;
}

/*
 * Opens a serialized file from disk or from memory blocks, parses its tables and then reads single
 * objects out of it on request. ReadFromFile and ReadFromMemory set up the cache reader and call
 * ReadHeader, which finds the metadata block and passes it to ReadMetadata for the file's byte
 * order. That fills the type map, the object table sorted by local ID, and the externals, which
 * the lookups and ReadObject rely on, so a successful open must come first. ReadObject finds the
 * record, creates the object if needed and picks a direct or a tree-guided reader by comparing
 * stored and current layouts. One direct reader is kept between objects, along with hints for the
 * last record and type, so reading in table order stays cheap.
 */
#include "Runtime/Serialize/SerializedFile.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassInfo.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Serialize/BlockListCacheReader.h"
#include "Runtime/Serialize/FileCacheReader.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/BigEndianReader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const size_t kMemoryFileBlockSize = 102400;
const char* const kExpectedEngineVersion = "3.5.1f2";

// A version with a line break passes when the text after the first break is exactly "1", whatever
// comes before it: "3.4.0f5\n1" passes, "3.4.0f5\n2" does not. Without a break the whole text must
// equal the expected version.
bool IsEngineVersionCompatible(const EngineString& version)
{
  size_t lineBreak = version.find('\n');
  if (lineBreak != EngineString::npos)
    return version.compare(lineBreak + 1, EngineString::npos, "1") == 0;
  return version == kExpectedEngineVersion;
}

// Orders a record against a bare ID, the form std::lower_bound needs to search the table without
// building a dummy record.
bool RecordLess(const SerializedObjectRecord& record, SInt32 localID) { return record.localID < localID; }
}

// ReadMetadata asks this just for files of version 8 and up, since older ones store no target. A
// target not listed here makes the whole file fail to open.
bool IsCompatibleBuildTarget(int target)
{
  switch (target)
  {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 14: case 16: case 17: case 19:
      return true;
    default:
      return false;
  }
}

// Reads the metadata block in the file's byte order. Every fixed-size field is
// checked against the block's end: a block that ends early is corrupt.
template<bool kSwap>
class SerializedFileMetadataReader
{
public:
  SerializedFileMetadataReader(const UInt8* data, size_t size) : m_Cursor(data), m_End(data + size) {}

  size_t Remaining() const { return size_t(m_End - m_Cursor); }
  // Returned by reference so that ReadTypeTree can advance it; the next field is then read from
  // where the tree ended.
  const UInt8*& Cursor() { return m_Cursor; }
  const UInt8* End() const { return m_End; }

  template<class T>
  bool Read(T& value)
  {
    if (Remaining() < sizeof(T))
      return false;
    ReadKnownToFit(value);
    return true;
  }
  // For fields whose room was checked already (a table checked with CountFits).
  template<class T>
  void ReadKnownToFit(T& value)
  {
    // Strings of any length come before these fields, so the cursor may be unaligned; memcpy reads
    // from any address where a cast pointer could not.
    std::memcpy(&value, m_Cursor, sizeof(T));
    m_Cursor += sizeof(T);
    if constexpr (kSwap)
      SwapEndianBytes(value);
  }

  // The low 32 bits of a stored 64-bit local ID.
  bool ReadLocalID64(SInt32& value)
  {
    if (Remaining() < 8)
      return false;
    ReadLocalID64KnownToFit(value);
    return true;
  }
  // The low word comes first in little-endian data and last in big-endian data. The swapped bytes
  // 00 00 00 00 00 00 01 02 are therefore read from offset 4 and reversed to 0x0102, which is 258.
  // The high word is skipped, but the cursor still moves by 8.
  void ReadLocalID64KnownToFit(SInt32& value)
  {
    UInt32 low;
    std::memcpy(&low, m_Cursor + (kSwap ? 4 : 0), 4);
    if constexpr (kSwap)
      low = SwapEndianBytes32(low);
    m_Cursor += 8;
    value = SInt32(low);
  }

  // Up to a zero byte or the end of the block; never fails.
  void ReadString(EngineString& out)
  {
    // With no zero byte left, the string takes the rest of the block and the cursor stops at the
    // end, so the next fixed-size read fails there instead of running past it.
    const UInt8* zero = static_cast<const UInt8*>(std::memchr(m_Cursor, 0, Remaining()));
    const UInt8* stop = zero != nullptr ? zero : m_End;
    out.assign(reinterpret_cast<const char*>(m_Cursor), size_t(stop - m_Cursor));
    m_Cursor = zero != nullptr ? zero + 1 : m_End;
  }

  // Whether count entries of at least entrySize bytes each can lie in what remains.
  bool CountFits(SInt32 count, size_t entrySize) const
  {
    // Zero and negative counts pass, because the loops that use them then run no times. The
    // product is taken in 64 bits: 0x40000000 entries of 20 bytes would wrap to 0 in 32 bits and
    // seem to fit.
    return count <= 0 || UInt64(count) * UInt64(entrySize) <= UInt64(Remaining());
  }

private:
  const UInt8* m_Cursor;
  const UInt8* m_End;
};

// The last-read index starts at size_t(-1), so adding one wraps to 0 and the first lookup tries
// the first record.
SerializedFile::SerializedFile()
  : m_ReadOffset(0)
  , m_LastReadRecord(size_t(-1))
  , m_Endianness(0)
  , m_IsMemoryFile(false)
  , m_KeepLoaded(false)
  , m_Options(0)
  , m_TargetPlatform(-2)
  , m_Cacher(nullptr)
  , m_DirectReaderBusy(false)
{
}

SerializedFile::~SerializedFile()
{
  // The kept reader may still hold a block of the cacher, so it has to let go before the cacher is
  // deleted.
  m_DirectReader.GetCachedReader().ReleaseBlock();
  ENGINE_DELETE(m_Cacher, kMemSerialization);
  m_Cacher = nullptr;
  ReleaseResourceImages();
}

// The file owns its images. Each pointer is cleared after the delete, so calling this again does
// nothing more.
void SerializedFile::ReleaseResourceImages()
{
  for (ResourceImage*& image : m_ResourceImages.images)
  {
    ENGINE_DELETE(image, kMemSerialization);
    image = nullptr;
  }
}

EngineString SerializedFile::GetSourceName() const
{
  return m_Cacher != nullptr ? m_Cacher->GetPathName() : EngineString("none");
}

// Takes over the images in the set: they are deleted on the next ReadFromFile or with the file.
// The order matters, as the kept reader gives up its block before the old cacher goes, and the old
// images are deleted before their pointers are overwritten.
bool SerializedFile::ReadFromFile(const EngineString& path, const ResourceImageSet& images, size_t blockSize, size_t maximumCachedBlocks, TransferFlags options, size_t readOffset)
{
  m_ReadOffset = readOffset;
  m_DirectReader.GetCachedReader().ReleaseBlock();
  ENGINE_DELETE(m_Cacher, kMemSerialization);
  m_Cacher = ENGINE_NEW(FileCacheReader, kMemSerialization, path, blockSize, maximumCachedBlocks);
  ReleaseResourceImages();
  m_ResourceImages = images;
  m_Options = options | kLoadAndUnloadAssetsDuringBuild;
  return m_Cacher != nullptr && ReadHeader();
}

// The data comes as a list of blocks, which the cacher is told are kMemoryFileBlockSize bytes
// each. No resource images are passed in on this path.
bool SerializedFile::ReadFromMemory(UInt8* const* blocks, size_t length, size_t readOffset, TransferFlags options)
{
  m_IsMemoryFile = true;
  m_ReadOffset = readOffset;
  m_DirectReader.GetCachedReader().ReleaseBlock();
  ENGINE_DELETE(m_Cacher, kMemSerialization);
  m_Cacher = ENGINE_NEW(BlockListCacheReader, kMemSerialization, blocks, length, kMemoryFileBlockSize);
  m_Options = options | kLoadAndUnloadAssetsDuringBuild;
  return m_Cacher != nullptr && ReadHeader();
}

bool SerializedFile::ReadHeader()
{
  // Sums in 64 bits: a header near the 32-bit limit must not wrap into range.
  const UInt64 length = m_Cacher->GetLength();
  const UInt64 readOffset = m_ReadOffset;
  // The first test keeps the subtraction in the second from wrapping below zero.
  if (readOffset > length || length - readOffset < kSerializedFileHeaderSize)
    return false;

  UInt8 header[kSerializedFileHeaderSize];
  m_Cacher->DirectRead(header, m_ReadOffset, kSerializedFileHeaderSize);
  // These four words are big-endian whatever byte order the rest of the file has; m_Endianness
  // governs the metadata and the object data.
  const UInt32 metadataSize = LoadBigEndian32(header + 0);
  const UInt32 fileSize = LoadBigEndian32(header + 4);
  const UInt32 version = LoadBigEndian32(header + 8);
  const UInt32 headerDataOffset = LoadBigEndian32(header + 12);

  if (metadataSize == 0xFFFFFFFFu || version == 1 || version > kSerializedFileNewestVersion)
    return false;

  UInt64 metadataStart, metadataLength, dataOffset, objectLimit;
  // From version 9 the metadata directly follows the header, and object offsets count from
  // headerDataOffset. Before that the metadata sits at the end of the file and object offsets
  // count from the file's start.
  if (version >= 9)
  {
    if (readOffset + fileSize > length || headerDataOffset > fileSize)
      return false;
    m_Endianness = header[16];
    // The block must lie inside the file: no buffer for a size the file cannot hold.
    if (UInt64(metadataSize) + kSerializedFileHeaderSize > fileSize)
    {
      m_ReportedReadFailure = true;
      ErrorString(FormatToString("Failed to read file '%s' because it is corrupted.", GetSourceName().c_str()));
      return false;
    }
    metadataStart = kSerializedFileHeaderSize;
    metadataLength = metadataSize;
    dataOffset = headerDataOffset;
    objectLimit = fileSize;
  }
  else
  {
    if (metadataSize == 0 || readOffset + fileSize > length || metadataSize > fileSize)
      return false;
    // The old block opens with its byte-order byte. With fileSize 1000 and metadataSize 200, that
    // byte is at 800, the metadata is the 199 bytes from 801, and objects must end by 800. The
    // test above rejects size 0, which would make the length below wrap.
    m_Cacher->DirectRead(&m_Endianness, size_t(readOffset + fileSize - metadataSize), 1);
    metadataStart = UInt64(fileSize) - metadataSize + 1;
    metadataLength = metadataSize - 1;
    dataOffset = 0;
    objectLimit = UInt64(fileSize) - metadataSize;
  }
  // The value picks one of two readers below, 0 for unswapped and 1 for swapped, so anything else
  // is refused.
  if (m_Endianness > 1)
    return false;

  UInt8* metadata = nullptr;
  if (metadataLength != 0)
  {
    metadata = static_cast<UInt8*>(ENGINE_MALLOC(kMemSerialization, size_t(metadataLength)));
    if (metadata == nullptr)
      return false;
    m_Cacher->DirectRead(metadata, size_t(readOffset + metadataStart), size_t(metadataLength));
  }
  bool ok = m_Endianness == 0
    ? ReadMetadata<false>(metadata, size_t(metadataLength), version, SInt64(dataOffset), SInt64(objectLimit))
    : ReadMetadata<true>(metadata, size_t(metadataLength), version, SInt64(dataOffset), SInt64(objectLimit));
  ENGINE_FREE(kMemSerialization, metadata);
  if (!ok)
  {
    m_ReportedReadFailure = true;
    ErrorString(FormatToString("Failed to read file '%s' because it is corrupted.", GetSourceName().c_str()));
  }
  return ok;
}

// Walks the block strictly in stored order, since each field's position depends on the ones before
// it. The version decides which fields exist: external GUIDs and types from 5, asset paths from 6,
// the engine version and wide IDs from 7, the build target from 8. A false return can leave the
// tables partly filled.
template<bool kSwap>
bool SerializedFile::ReadMetadata(const UInt8* data, size_t size, UInt32 version, SInt64 dataOffset, SInt64 objectLimit)
{
  // An empty block has no buffer, so the reader gets a real address with size 0. Its pointer
  // arithmetic and memchr stay valid, and the first fixed-size read reports the failure.
  static const UInt8 kNothing = 0;
  SerializedFileMetadataReader<kSwap> reader(data != nullptr ? data : &kNothing, data != nullptr ? size : 0);

  if (version >= 7)
    reader.ReadString(m_EngineVersion);

  if (version >= 8)
  {
    SInt32 target;
    if (!reader.Read(target))
      return false;
    m_TargetPlatform = target;
    if (!IsCompatibleBuildTarget(target))
    {
      ErrorString(FormatToString("The file can not be loaded because it was created for another build target that is not compatible with this platform.\n"
                                 "Please make sure to build asset bundles using the build target platform that it is used by.\n"
                                 "File's Build target is: %d\n", target));
      return false;
    }
  }

  SInt32 typeCount;
  // Five bytes is the least a type can take: four for its ID and at least one for its tree.
  if (!reader.Read(typeCount) || !reader.CountFits(typeCount, 5))
    return false;
  for (SInt32 i = 0; i < typeCount; ++i)
  {
    SInt32 typeID;
    if (!reader.Read(typeID))
      return false;
    // The tree is freed here if it cannot be read; otherwise it goes to the type's entry in
    // m_Types.
    TypeTree* tree = ENGINE_NEW(TypeTree, kMemTypeTree);
    if (tree == nullptr || !ReadTypeTree(*tree, reader.Cursor(), reader.End(), int(version), kSwap))
    {
      ENGINE_DELETE(tree, kMemTypeTree);
      return false;
    }
    m_Types[typeID].SetOldType(tree);
  }

  SInt32 wideLocalIDs = 0;
  if (version >= 7 && !reader.Read(wideLocalIDs))
    return false;

  SInt32 objectCount;
  // Matches the reads in the loop below: the ID, three 32-bit fields and two 16-bit ones, making
  // 20 bytes, or 24 with wide IDs. The loop does no bounds checks of its own, so a field added
  // there must be counted here too.
  const size_t recordSize = (wideLocalIDs != 0 ? 8 : 4) + 3 * 4 + 2 * 2;
  if (!reader.Read(objectCount) || !reader.CountFits(objectCount, recordSize))
    return false;
  if (objectCount > 0)
    m_Objects.reserve(m_Objects.size() + size_t(objectCount));
  // CountFits made sure every record's bytes are there.
  for (SInt32 i = 0; i < objectCount; ++i)
  {
    SerializedObjectRecord record;
    if (wideLocalIDs != 0)
      reader.ReadLocalID64KnownToFit(record.localID);
    else
      reader.ReadKnownToFit(record.localID);
    reader.ReadKnownToFit(record.byteStart);
    reader.ReadKnownToFit(record.byteSize);
    reader.ReadKnownToFit(record.typeID);
    reader.ReadKnownToFit(record.classID);
    reader.ReadKnownToFit(record.destroyed);
    // Computed in 64 bits, then narrowed once it is known to fit. A byteStart of 16 with a
    // dataOffset of 4096 gives 4112, and a byteSize of 100 then needs an objectLimit of at least
    // 4212. The result is relative to the file's start; ReadObject adds m_ReadOffset.
    SInt64 start = SInt64(record.byteStart) + dataOffset;
    if (start < 0 || record.byteSize < 0 || start + record.byteSize > objectLimit || start > SInt64(0x7FFFFFFF))
      return false;
    // Lookups halve the table: it must ascend strictly, and wide IDs that agree in
    // their low words would otherwise collide.
    if (!m_Objects.empty() && record.localID <= m_Objects.back().localID)
      return false;
    record.byteStart = SInt32(start);
    m_Objects.push_back(record);
  }

  // Without stored trees, objects are read straight in the current layout, so the engine version
  // is the one sign that the layouts agree. Files with trees, files without objects and builtin
  // resources skip the test.
  if (!m_Objects.empty() && m_Types.empty() && (m_Options & kIsBuiltinResourcesFile) == 0 && !IsEngineVersionCompatible(m_EngineVersion))
  {
    ErrorString(FormatToString("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                               GetSourceName().c_str(), kExpectedEngineVersion, m_EngineVersion.c_str()));
    return false;
  }

  SInt32 externalCount;
  // The minimum leaves out the strings from version 5 on, where the fixed fields alone take 20
  // bytes. Earlier entries are just a path name, counted as one byte for its terminator.
  if (!reader.Read(externalCount) || !reader.CountFits(externalCount, version >= 5 ? 20 : 1))
    return false;
  if (externalCount > 0)
    m_Externals.resize(size_t(externalCount));
  for (SInt32 i = 0; i < externalCount; ++i)
  {
    ExternalReference& external = m_Externals[size_t(i)];
    if (version >= 6)
      reader.ReadString(external.assetPath);
    if (version >= 5)
    {
      for (UInt32& word : external.guid)
        if (!reader.Read(word))
          return false;
      if (!reader.Read(external.type))
        return false;
    }
    reader.ReadString(external.pathName);
  }

  if (version >= 5)
  {
    EngineString trailing;
    reader.ReadString(trailing);
  }
  return true;
}

// Binary search, relying on the strict ascending order that ReadMetadata checks and
// MarkObjectDestroyed keeps. The pointer leads into the table, so an insertion can invalidate it.
// Destroyed records are returned too; callers test the flag.
const SerializedObjectRecord* SerializedFile::FindRecord(int localID) const
{
  ObjectTable::const_iterator it = std::lower_bound(m_Objects.begin(), m_Objects.end(), SInt32(localID), RecordLess);
  if (it == m_Objects.end() || it->localID != localID)
    return nullptr;
  return &*it;
}

bool SerializedFile::IsObjectAvailable(int localID) const
{
  const SerializedObjectRecord* record = FindRecord(localID);
  return record != nullptr && record->destroyed == 0;
}

// Does not look at the destroyed flag, so a destroyed object still gives its class ID; -1 means
// the table has no such record.
SInt16 SerializedFile::GetClassIDOfObject(int localID) const
{
  const SerializedObjectRecord* record = FindRecord(localID);
  return record != nullptr ? record->classID : SInt16(-1);
}

bool SerializedFile::MarkObjectDestroyed(int localID)
{
  ObjectTable::iterator it = std::lower_bound(m_Objects.begin(), m_Objects.end(), SInt32(localID), RecordLess);
  if (it != m_Objects.end() && it->localID == localID)
  {
    it->destroyed = 1;
    return true;
  }
  // An unknown ID gets a record that exists just to say it is destroyed, placed where the search
  // stopped so the table stays sorted. The false result tells the caller that the file held no
  // such object.
  SerializedObjectRecord record = {SInt32(localID), 0, 0, 0, 0, 1};
  m_Objects.insert(it, record);
  return false;
}

// Appends in ascending local ID order without clearing the list. Classes that are unknown or have
// no factory are left out, as objects of them could not be created.
void SerializedFile::ListLoadableObjects(LocalIDList& out) const
{
  for (const SerializedObjectRecord& record : m_Objects)
  {
    if (record.destroyed != 0)
      continue;
    const ClassInfo* info = GetClassInfo(record.classID);
    if (info != nullptr && info->factory != nullptr)
      out.push_back(record.localID);
  }
}

void SerializedFile::ListLoadableObjects(LocalIDList& out, std::vector<SInt16>& classIDs) const
{
  for (const SerializedObjectRecord& record : m_Objects)
  {
    if (record.destroyed != 0)
      continue;
    const ClassInfo* info = GetClassInfo(record.classID);
    if (info != nullptr && info->factory != nullptr)
    {
      // Both lists grow together, so their entries pair up by index if they had the same length on
      // entry.
      out.push_back(record.localID);
      classIDs.push_back(record.classID);
    }
  }
}

namespace
{
void ReportMismatchedSize(int classID, SInt64 expected, SInt64 read)
{
  if (classID == ClassID::MonoBehaviour)
    ErrorString(FormatToString("A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\n"
                               "Did you #ifdef ZENTU_EDITOR a section of your serialized properties in any of your scripts?",
                               int(read), int(expected)));
  else
    ErrorString(FormatToString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                               GetClassNameByID(classID).c_str(), int(read), int(expected)));
}
}

// The remembered index is a hint: the ID at that place is compared before use, so an insertion
// that shifts the table costs a search but never yields the wrong record. A failed lookup leaves
// the hint as it was.
const SerializedObjectRecord* SerializedFile::FindRecordAfterLastRead(int localID)
{
  // Whole-file loads read the table in order: the record after the last one
  // read is tried before the search.
  size_t next = m_LastReadRecord + 1;
  if (next < m_Objects.size() && m_Objects[next].localID == localID)
  {
    m_LastReadRecord = next;
    return &m_Objects[next];
  }
  const SerializedObjectRecord* found = FindRecord(localID);
  if (found != nullptr)
    m_LastReadRecord = size_t(found - m_Objects.data());
  return found;
}

// Returns false without touching the object when the file is byte-swapped or the kept reader is in
// use; ReadObject then falls back to SafeBinaryRead. It does the same when the object itself
// declines the stored layout.
bool SerializedFile::ReadPerInstanceLayoutDirectly(Object& object, SerializedType& type, size_t position, size_t size, TransferFlags flags)
{
  // A script behaviour whose stored tree matches its script's layout reads through
  // the reader the file keeps, before any safe reader is made for it.
  if (m_Endianness != 0 || m_DirectReaderBusy)
    return false;
  // Marks the reader as taken for the whole read. If loading this object leads to another read
  // from the same file, that one must not retarget the reader halfway through.
  m_DirectReaderBusy = true;
  m_DirectReader.SetFlags(flags);
  m_DirectReader.SetResourceImageSet(m_ResourceImages);
  m_DirectReader.ClearPendingResourceImage();
  m_DirectReader.GetCachedReader().Retarget(*m_Cacher, position, size);
  StoredLayoutRead stored{*type.GetOldType(), type.GetInstanceLayoutMatches(), *m_Cacher, position, size, flags};
  const bool read = object.ReadStoredLayoutDirectly(m_DirectReader, stored);
  m_DirectReader.GetCachedReader().EndReadKeepingBlock();
  m_DirectReaderBusy = false;
  return read;
}

// A null object is created here and handed back; one passed in is filled in place. A missing or
// destroyed record returns without a message. On each early return the two optional outputs keep
// the caller's values, so they should be set beforehand.
void SerializedFile::ReadObject(int localID, int instanceID, CreationKind kind, bool persistent, const TypeTree** outStoredTree, bool* outSafelyRead, Object*& object)
{
  const SerializedObjectRecord* found = FindRecordAfterLastRead(localID);
  if (found == nullptr || found->destroyed != 0)
    return;
  // Copied because the found pointer leads into the table, which can move if a record is inserted
  // while the object loads.
  const SerializedObjectRecord record = *found;

  SerializedType* type = nullptr;
  if (!m_Types.empty())
  {
    // Runs of objects share a type: the last one found is tried first.
    if (m_LastReadType == nullptr || m_LastReadTypeID != record.typeID)
    {
      TypeMap::iterator it = m_Types.find(record.typeID);
      m_LastReadType = it != m_Types.end() ? &it->second : nullptr;
      m_LastReadTypeID = record.typeID;
    }
    // Without a stored tree the data has no layout to walk.
    if (m_LastReadType == nullptr || m_LastReadType->GetOldType() == nullptr)
    {
      ErrorString(FormatToString("Failed to read file '%s' because it is corrupted.", GetSourceName().c_str()));
      return;
    }
    type = m_LastReadType;
  }

  if (object == nullptr)
  {
    object = CreateObjectOfClass(record.classID, instanceID, kMemBaseObject, kind);
    if (object == nullptr)
    {
      ErrorString(FormatToString("Could not produce class with ID %d", int(record.classID)));
      return;
    }
  }

  // The current layout is generated once per stored type, from the first object read of it, and
  // reused for later ones. Objects with a per-instance tree are left out, since one object's
  // layout does not stand for the others of its type.
  if (type != nullptr && type->GetNewType() == nullptr && !object->HasPerInstanceTypeTree())
  {
    TypeTree* current = ENGINE_NEW(TypeTree, kMemTypeTree);
    GenerateTypeTree(*object, *current, m_Options | kBuildPlayerOnlySerializeBuildProperties);
    type->SetNewType(current);
  }

  TransferFlags flags = m_Options | kReadWriteFromSerializedFile;
  if (m_Endianness != 0)
    flags |= kSwapEndianess;
  if (kind == kCreateObjectFromNonMainThread)
    flags |= kThreadedSerialization;

  object->SetIsPersistent(persistent);
  // byteStart already includes the data offset, so adding the file's place in its container gives
  // the position in the cacher: 512 + 4112 = 4624.
  const size_t position = m_ReadOffset + size_t(record.byteStart);
  const size_t size = size_t(record.byteSize);
  bool safelyRead = false;

  // Direct reading follows the current code's field order with no names or conversions, so it is
  // used just when the layouts are equal or no trees were stored.
  if (type == nullptr || type->IsEqual())
  {
    size_t end;
    if (m_Endianness != 0)
    {
      DirectBinaryReadSwapped reader(flags);
      reader.GetCachedReader().InitRead(*m_Cacher, position, size);
      object->TransferDirectBinaryReadSwapped(reader);
      end = reader.GetCachedReader().EndRead();
    }
    else if (!m_DirectReaderBusy)
    {
      // Set up as a fresh reader would be, but for the block it holds.
      m_DirectReaderBusy = true;
      m_DirectReader.SetFlags(flags);
      m_DirectReader.SetResourceImageSet(m_ResourceImages);
      m_DirectReader.ClearPendingResourceImage();
      m_DirectReader.GetCachedReader().Retarget(*m_Cacher, position, size);
      object->TransferDirectBinaryRead(m_DirectReader);
      end = m_DirectReader.GetCachedReader().EndReadKeepingBlock();
      m_DirectReaderBusy = false;
    }
    else
    {
      // The kept reader is busy with an outer read, so this object gets a temporary one that
      // releases its block at the end.
      DirectBinaryRead reader(flags);
      reader.SetResourceImageSet(m_ResourceImages);
      reader.GetCachedReader().InitRead(*m_Cacher, position, size);
      object->TransferDirectBinaryRead(reader);
      end = reader.GetCachedReader().EndRead();
    }
    // A direct read has to consume exactly the stored size. With 64 bytes stored and 60 read, the
    // mismatch is reported, but the object is kept as read.
    if (end - position != size)
      ReportMismatchedSize(record.classID, SInt64(size), SInt64(end - position));
  }
  else
  {
    // Fields that the stored layout lacks are not written by the read, so they need their reset
    // values first.
    object->Reset();
    if (!object->HasPerInstanceTypeTree() || !ReadPerInstanceLayoutDirectly(*object, *type, position, size, flags))
    {
      SafeBinaryRead reader(*type->GetOldType(), position, size, flags);
      reader.InitRead(*m_Cacher);
      if (object->HasPerInstanceTypeTree())
        reader.SetStoredLayoutMatches(type->GetInstanceLayoutMatches());
      else
        // Native classes name their fields with texts that never change (script
        // fields, named while running, read without a plan).
        reader.SetFieldPlan(type->GetFieldPlan(record.classID));
      object->TransferSafeBinaryRead(reader);
      size_t end = reader.EndRead();
      // Unlike the direct path, stopping short is not reported here; just reading past the
      // object's end is.
      if (end > position + size)
        ReportMismatchedSize(record.classID, SInt64(size), SInt64(end - position));
    }
    // Objects with a per-instance tree report false here even when SafeBinaryRead did the work.
    safelyRead = !object->HasPerInstanceTypeTree();
  }

  if (outSafelyRead != nullptr)
    *outSafelyRead = safelyRead;
  if (outStoredTree != nullptr)
    *outStoredTree = type != nullptr ? type->GetOldType() : nullptr;
  if (m_Options & kIsBuiltinResourcesFile)
    object->SetHideFlags(kHideAllFlags);
}

// The template's body is in this source file, so both byte orders are instantiated here.
template bool SerializedFile::ReadMetadata<false>(const UInt8*, size_t, UInt32, SInt64, SInt64);
template bool SerializedFile::ReadMetadata<true>(const UInt8*, size_t, UInt32, SInt64, SInt64);

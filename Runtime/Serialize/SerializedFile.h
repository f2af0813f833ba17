#pragma once
// A serialized object file opened for reading: header and metadata (type trees,
// object table, external references) are read at once, objects one by one on
// request through the file's block cache.

#include <map>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/DynamicBlockVector.h"
#include "Runtime/Serialize/ExternalReference.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedType.h"
#include "Runtime/Serialize/TransferFlags.h"

struct SerializedObjectRecord
{
  SInt32 localID;
  SInt32 byteStart;   // data offset included
  SInt32 byteSize;
  SInt32 typeID;
  SInt16 classID;
  SInt16 destroyed;
};

enum
{
  kSerializedFileHeaderSize = 20,
  kSerializedFileNewestVersion = 9,
  kSerializedFileBlockSize = 7168
};

class SerializedFile
{
public:
  typedef std::map<SInt32, SerializedType, std::less<SInt32>, STLAllocator<std::pair<const SInt32, SerializedType>, kMemSerialization> > TypeMap;
  typedef std::vector<SerializedObjectRecord, STLAllocator<SerializedObjectRecord, kMemSerialization> > ObjectTable;
  typedef dynamic_block_vector<ExternalReference, 1024, kMemSerialization> ExternalList;
  typedef std::vector<int, STLAllocator<int, kMemSerialization> > LocalIDList;

  SerializedFile();
  ~SerializedFile();
  SerializedFile(const SerializedFile&) = delete;
  SerializedFile& operator=(const SerializedFile&) = delete;

  // Takes over the images (also on failure).
  bool ReadFromFile(const EngineString& path, const ResourceImageSet& images, size_t blockSize, size_t maximumCachedBlocks, TransferFlags options, size_t readOffset);
  // The blocks stay the caller's and must outlive the file.
  bool ReadFromMemory(UInt8* const* blocks, size_t length, size_t readOffset, TransferFlags options);

  // Reads the object of localID into object (made with instanceID when null).
  // Nothing is read for an absent or destroyed object.
  void ReadObject(int localID, int instanceID, CreationKind kind, bool persistent, const TypeTree** outStoredTree, bool* outSafelyRead, Object*& object);

  bool IsObjectAvailable(int localID) const;
  SInt16 GetClassIDOfObject(int localID) const;
  bool MarkObjectDestroyed(int localID);
  void ListLoadableObjects(LocalIDList& out) const;
  // The same objects, each with its class ID at the same index of classIDs.
  void ListLoadableObjects(LocalIDList& out, std::vector<SInt16>& classIDs) const;

  void AddExternalReference(const ExternalReference& reference) { m_Externals.push_back(reference); }
  size_t GetExternalCount() const { return m_Externals.size(); }
  const ExternalReference& GetExternal(size_t index) const { return m_Externals[index]; }

  bool IsMemoryFile() const { return m_IsMemoryFile; }
  bool IsKeepLoaded() const { return m_KeepLoaded; }
  void SetKeepLoaded(bool keep) { m_KeepLoaded = keep; }
  TransferFlags GetOptions() const { return m_Options; }
  int GetTargetPlatform() const { return m_TargetPlatform; }
  const EngineString& GetEngineVersion() const { return m_EngineVersion; }
  const ObjectTable& GetObjects() const { return m_Objects; }
  const TypeMap& GetTypes() const { return m_Types; }
  CacheReaderBase* GetCacher() const { return m_Cacher; }
  const ResourceImageSet& GetResourceImages() const { return m_ResourceImages; }
  // After a failed read: whether it logged why (a damaged block does; a refused header
  // says nothing, and the caller that must tell the user does).
  bool ReportedReadFailure() const { return m_ReportedReadFailure; }

private:
  template<bool kSwap> friend class SerializedFileMetadataReader;

  bool ReadHeader();
  // Object::ReadStoredLayoutDirectly through the kept direct reader, when it is free.
  bool ReadPerInstanceLayoutDirectly(Object& object, SerializedType& type, size_t position, size_t size, TransferFlags flags);
  template<bool kSwap>
  bool ReadMetadata(const UInt8* data, size_t size, UInt32 version, SInt64 dataOffset, SInt64 objectLimit);
  const SerializedObjectRecord* FindRecord(int localID) const;
  const SerializedObjectRecord* FindRecordAfterLastRead(int localID);
  void ReleaseResourceImages();
  EngineString GetSourceName() const;

  size_t m_ReadOffset;
  TypeMap m_Types;
  ObjectTable m_Objects;
  size_t m_LastReadRecord;   // index in m_Objects of the record ReadObject found last
  // The type ReadObject found last (null before the first); map nodes are never
  // erased, so the pointer stays good for the file's life.
  SerializedType* m_LastReadType = nullptr;
  SInt32 m_LastReadTypeID = 0;
  UInt8 m_Endianness;
  bool m_IsMemoryFile;
  bool m_KeepLoaded;
  bool m_ReportedReadFailure = false;
  TransferFlags m_Options;
  int m_TargetPlatform;
  ExternalList m_Externals;
  CacheReaderBase* m_Cacher;
  // The reader of objects stored in the current layout and byte order, kept
  // from one object to the next with the block its last read ended in still
  // locked; its block is released before the cacher goes. A read nested in
  // another one while it is busy uses a reader of its own.
  DirectBinaryRead m_DirectReader;
  bool m_DirectReaderBusy;
  ResourceImageSet m_ResourceImages;
  EngineString m_EngineVersion;
};

// The build targets whose files this player reads.
bool IsCompatibleBuildTarget(int target);

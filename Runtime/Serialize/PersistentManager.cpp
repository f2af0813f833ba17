/*
 * Turns instance IDs into objects read from serialized files and translates references between
 * files. A path gets a file index that is shared by the name, stream and two file ID tables; the
 * remapper ties an index and a local ID to an instance ID. AccessStream opens a file when it is
 * needed, and reading an object makes its file the active one, against which file IDs are
 * resolved. Methods that take m_StreamMutex call helpers that expect it held, and where the name
 * or integration lock is needed as well, it is taken second.
 */
#include "Runtime/Serialize/PersistentManager.h"
#include <algorithm>
#include "PlatformDependent/Win/File.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassInfo.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/SerializedPPtr.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

const char* const kBuiltinResourcesPathName = "library/zentu default resources";

namespace
{
PersistentManager* g_PersistentManager = nullptr;

// Makes the key of the path table, so spellings that differ only in ASCII case share an index.
EngineString ToLowerASCIIString(const EngineString& path)
{
  EngineString key(path);
  for (char& c : key)
    c = ToLowerASCII(c);
  return key;
}

bool IsBuiltinResourcesPath(const EngineString& path)
{
  return CompareIgnoringCase(path.c_str(), kBuiltinResourcesPathName) == 0;
}

// The order of m_Remap for the binary searches; insertions have to follow the same comparison or
// lookups would miss entries.
bool RemapLess(const std::pair<EngineString, EngineString>& entry, const EngineString& name)
{
  return CompareIgnoringCase(entry.first, name) < 0;
}
}

PersistentManager* GetPersistentManagerInstance()
{
  return g_PersistentManager;
}

PersistentManager::PersistentManager(int maximumCachedBlocks)
  : m_Remapper(ENGINE_NEW(Remapper, kMemSerialization))
  , m_MaximumCachedBlocks(maximumCachedBlocks)
  , m_StreamMutex(kLockRankPersistentStreams)
  , m_StreamNameMutex(kLockRankPersistentStreamNames)
  , m_IntegrationAllowed(false)
{
  RegisterSafeBinaryReadConversions();
  // From here on the global accessor and the hooks lead to this manager, replacing one set
  // earlier.
  g_PersistentManager = this;
  SetPersistentManagerHooks(this);
}

PersistentManager::~PersistentManager()
{
  {
    Mutex::AutoLock lock(m_StreamMutex);
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
      ENGINE_DELETE(m_Streams[i].stream, kMemSerialization);
      m_Streams[i].stream = nullptr;
    }
    m_Remapper->Clear();
    ENGINE_DELETE(m_Remapper, kMemSerialization);
    m_Remapper = nullptr;
    // Objects never integrated are owned by nobody else.
    Mutex::AutoLock integration(m_IntegrationMutex);
    m_IntegrationQueue.ForEach([](IntegrationEntry& entry) { DeleteObjectInternal(entry.object); });
    m_IntegrationQueue.Clear();
    m_BeingLoaded.clear();
  }
  // Cleared only if still ours: a manager constructed later has put itself in these places and
  // must stay reachable.
  if (GetPersistentManagerHooks() == this)
    SetPersistentManagerHooks(nullptr);
  if (g_PersistentManager == this)
    g_PersistentManager = nullptr;
}

// ---------------------------------------------------------------- path table

int PersistentManager::ExternalReferenceToFileIndex(const ExternalReference& external, bool create)
{
  return PathNameToFileIndex(external.pathName, create);
}

// Returns -1 for an unknown path unless create is set. A new path takes the next position, so the
// fifth one gets index 4. Closing a stream does not give the index back, which lets remapper
// entries keep referring to it.
int PersistentManager::PathNameToFileIndex(const EngineString& path, bool create)
{
  EngineString key = ToLowerASCIIString(path);
  PathIndexMap::iterator it = m_PathIndices.find(key);
  if (it != m_PathIndices.end())
    return it->second;
  if (!create)
    return -1;
  int index = int(m_PathNames.size());
  // The stored name keeps the first spelling seen. The four tables grow together so that one index
  // fits them all; do not hold references into them across a creating call.
  m_PathNames.push_back(path);
  m_PathIndices.emplace(key, index);
  m_Streams.emplace_back();
  m_GlobalToLocal.emplace_back();
  m_LocalToGlobal.emplace_back();
  return index;
}

EngineString PersistentManager::FileIndexToPathName(int index)
{
  // Covers -1 too; AccessStream takes the empty name as no file.
  if (index < 0 || size_t(index) >= m_PathNames.size())
    return EngineString();
  return m_PathNames[size_t(index)];
}

ExternalReference PersistentManager::FileIndexToExternalReference(int index)
{
  ExternalReference reference;
  reference.pathName = FileIndexToPathName(index);
  return reference;
}

// ---------------------------------------------------------------- streams

void PersistentManager::SetPathRemap(const EngineString& pathName, const EngineString& target)
{
  RemapTable::iterator it = std::lower_bound(m_Remap.begin(), m_Remap.end(), pathName, RemapLess);
  bool found = it != m_Remap.end() && CompareIgnoringCase(it->first, pathName) == 0;
  // An empty target removes the mapping, and does nothing if there is none.
  if (target.empty())
  {
    if (found)
      m_Remap.erase(it);
    return;
  }
  if (!found)
    m_Remap.insert(it, std::make_pair(pathName, target));
}

EngineString PersistentManager::RemapToAbsolutePath(const EngineString& pathName)
{
  RemapTable::iterator it = std::lower_bound(m_Remap.begin(), m_Remap.end(), pathName, RemapLess);
  // A remapped target is returned as given, not made absolute.
  if (it != m_Remap.end() && CompareIgnoringCase(it->first, pathName) == 0)
    return it->second;
  return MakeAbsolutePath(pathName);
}

// Requires an open stream. File ID n stands for the n-th external: if file 3 lists the files with
// indices 7 and 4, local 1 maps to 7 and local 2 to 4. A path not seen before gets an index here,
// but its file is not opened.
void PersistentManager::BuildFileTables(int index)
{
  SerializedFile& file = *m_Streams[size_t(index)].stream;
  size_t count = file.GetExternalCount();
  for (size_t n = 1; n <= count; ++n)
  {
    // May append streams: take the tables again afterwards.
    int global = ExternalReferenceToFileIndex(file.GetExternal(n - 1), true);
    m_GlobalToLocal[size_t(index)][global] = SInt32(n);
    m_LocalToGlobal[size_t(index)][SInt32(n)] = global;
  }
  // Written last, so a file that lists itself among its externals still has file ID 0 for itself.
  m_GlobalToLocal[size_t(index)][index] = 0;
  m_LocalToGlobal[size_t(index)][0] = index;
}

// The index and the instance IDs survive, so AccessStream can reopen the file later under the same
// IDs; the file ID tables are rebuilt then.
void PersistentManager::CloseStream(int index)
{
  ENGINE_DELETE(m_Streams[size_t(index)].stream, kMemSerialization);
  m_Streams[size_t(index)].stream = nullptr;
  m_GlobalToLocal[size_t(index)].clear();
  m_LocalToGlobal[size_t(index)].clear();
}

// Opens the stream on demand. The caller must check entry.stream, which stays null if the file is
// missing or cannot be read. A failure is not final: with no stream stored, the next call tries
// again.
PersistentManager::StreamEntry& PersistentManager::AccessStream(int index)
{
  StreamEntry& entry = m_Streams[size_t(index)];
  if (entry.stream != nullptr)
    return entry;
  EngineString pathName = FileIndexToPathName(index);
  if (pathName.empty())
    return entry;
  EngineString absolutePath = RemapToAbsolutePath(pathName);
  if (!FileExists(absolutePath))
  {
    // A missing file does not count as unreadable: the flag is for one that exists but failed to
    // load.
    entry.unreadable = false;
    return entry;
  }

  TransferFlags options = IsBuiltinResourcesPath(pathName) ? TransferFlags(kIsBuiltinResourcesFile) : TransferFlags(0);
  SerializedFile* file = ENGINE_NEW(SerializedFile, kMemSerialization);
  // The position here is the index into images.images, so the order has to agree with
  // kResourceImageStreamed.
  static const char* const kSuffixes[kResourceImageCount] = {"resG", "res", "resS"};
  ResourceImageSet images;
  for (int i = 0; i < kResourceImageCount; ++i)
  {
    EngineString imagePath = AppendExtension(absolutePath, EngineString(kSuffixes[i]));
    if (FileExists(imagePath))
      images.images[i] = ENGINE_NEW(ResourceImage, kMemSerialization, imagePath, i == kResourceImageStreamed);
  }
  if (!file->ReadFromFile(absolutePath, images, kSerializedFileBlockSize, size_t(m_MaximumCachedBlocks), options, 0))
  {
    StreamEntry& failed = m_Streams[size_t(index)];
    failed.unreadable = true;
    failed.unreadableReported = file->ReportedReadFailure();
    ENGINE_DELETE(file, kMemSerialization);
    return failed;
  }
  m_Streams[size_t(index)].unreadable = false;
  // Stored before BuildFileTables, which reads the stream from its entry. That call may append to
  // m_Streams, so the return looks the entry up again instead of using the reference taken at the
  // top.
  m_Streams[size_t(index)].stream = file;
  BuildFileTables(index);
  return m_Streams[size_t(index)];
}

SerializedFile* PersistentManager::GetSerializedFile(const EngineString& path)
{
  int index = PathNameToFileIndex(path, true);
  return AccessStream(index).stream;
}

// Tells a file that exists but failed to load from one that is missing, though both return null;
// reported can be true only together with unreadable.
SerializedFile* PersistentManager::GetSerializedFile(const EngineString& path, bool& unreadable, bool& reported)
{
  int index = PathNameToFileIndex(path, true);
  StreamEntry& entry = AccessStream(index);
  unreadable = entry.stream == nullptr && entry.unreadable;
  reported = unreadable && entry.unreadableReported;
  return entry.stream;
}

bool PersistentManager::IsStreamLoaded(const EngineString& path)
{
  Mutex::AutoLock lock(m_StreamMutex);
  // With create false, asking neither adds the path nor opens the file.
  int index = PathNameToFileIndex(path, false);
  return index != -1 && m_Streams[size_t(index)].stream != nullptr;
}

bool PersistentManager::HasStreamNamed(const EngineString& name)
{
  // Only the name lock is taken, so the answer need not wait for a load that holds the stream
  // lock.
  Mutex::AutoLock lock(m_StreamNameMutex);
  return m_StreamNames.count(name) != 0;
}

// Takes ownership of file: stores it or, when ok is false, deletes it and leaves the entry as it
// was. Callers make sure first that the entry has no open stream.
bool PersistentManager::ReadStreamFile(int index, SerializedFile* file, bool ok)
{
  if (!ok)
  {
    ENGINE_DELETE(file, kMemSerialization);
    return false;
  }
  m_Streams[size_t(index)].stream = file;
  BuildFileTables(index);
  return true;
}

// The stream is registered under name while its bytes come from path. If path does not exist, a
// stream already open under name stays.
bool PersistentManager::LoadStreamFromPath(const EngineString& name, const EngineString& path)
{
  Mutex::AutoLock lock(m_StreamMutex);
  int index = PathNameToFileIndex(name, true);
  bool wasOpen = m_Streams[size_t(index)].stream != nullptr;
  if (wasOpen)
    ErrorString("Tryng to load a stream which is already loaded.");
  if (!FileExists(path))
    return false;
  // The new file takes the stream's place: the old one is closed, not leaked.
  if (wasOpen)
    CloseStream(index);
  SerializedFile* file = ENGINE_NEW(SerializedFile, kMemSerialization);
  bool ok = file->ReadFromFile(path, ResourceImageSet(), kSerializedFileBlockSize, size_t(m_MaximumCachedBlocks), kLoadAndUnloadAssetsDuringBuild, 0);
  // Keeps UnloadUnusedStreams from closing it: AccessStream would reopen from name, which need not
  // lead to path.
  if (ok)
    file->SetKeepLoaded(true);
  if (!ReadStreamFile(index, file, ok))
  {
    // The previous stream was closed above, so its name must not remain listed.
    if (wasOpen)
    {
      Mutex::AutoLock nameLock(m_StreamNameMutex);
      m_StreamNames.erase(name);
    }
    return false;
  }
  Mutex::AutoLock nameLock(m_StreamNameMutex);
  m_StreamNames.insert(name);
  return true;
}

bool PersistentManager::LoadStreamFromFileAtOffset(const EngineString& name, const EngineString& path, TransferFlags options, size_t readOffset)
{
  Mutex::AutoLock lock(m_StreamMutex);
  int index = PathNameToFileIndex(name, true);
  // An open stream makes this loader refuse, where the two others replace it.
  if (m_Streams[size_t(index)].stream != nullptr || !FileExists(path))
    return false;
  SerializedFile* file = ENGINE_NEW(SerializedFile, kMemSerialization);
  bool ok = file->ReadFromFile(path, ResourceImageSet(), kSerializedFileBlockSize, size_t(m_MaximumCachedBlocks), options, readOffset);
  if (!ReadStreamFile(index, file, ok))
    return false;
  Mutex::AutoLock nameLock(m_StreamNameMutex);
  m_StreamNames.insert(name);
  return true;
}

bool PersistentManager::LoadStreamFromMemory(const EngineString& name, UInt8* const* blocks, size_t readOffset, size_t length)
{
  Mutex::AutoLock lock(m_StreamMutex);
  int index = PathNameToFileIndex(name, true);
  // The old stream goes before the new data is read, so a failed load leaves the name without a
  // stream.
  if (m_Streams[size_t(index)].stream != nullptr)
  {
    CloseStream(index);
    Mutex::AutoLock nameLock(m_StreamNameMutex);
    m_StreamNames.erase(name);
  }
  TransferFlags options = IsBuiltinResourcesPath(name) ? (kIsBuiltinResourcesFile | kLoadAndUnloadAssetsDuringBuild) : kLoadAndUnloadAssetsDuringBuild;
  SerializedFile* file = ENGINE_NEW(SerializedFile, kMemSerialization);
  bool ok = file->ReadFromMemory(blocks, length, readOffset, options);
  if (!ReadStreamFile(index, file, ok))
    return false;
  Mutex::AutoLock nameLock(m_StreamNameMutex);
  m_StreamNames.insert(name);
  return true;
}

void PersistentManager::UnloadStream(const EngineString& path)
{
  Mutex::AutoLock lock(m_StreamMutex);
  int index = PathNameToFileIndex(path, false);
  if (index == -1 || m_Streams[size_t(index)].stream == nullptr)
    return;
  CloseStream(index);
  Mutex::AutoLock nameLock(m_StreamNameMutex);
  m_StreamNames.erase(path);
}

void PersistentManager::UnloadUnusedStreams()
{
  Mutex::AutoLock lock(m_StreamMutex);
  int unloaded = 0, kept = 0;
  for (size_t i = 0; i < m_Streams.size(); ++i)
  {
    SerializedFile* file = m_Streams[i].stream;
    if (file == nullptr)
      continue;
    // A file opened by AccessStream comes back from its path on the next access; a memory file
    // could not, so it stays.
    if (file->IsMemoryFile() || file->IsKeepLoaded())
    {
      ++kept;
      continue;
    }
    CloseStream(int(i));
    ++unloaded;
  }
  ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n", unloaded, kept, 0);
}

bool PersistentManager::ForgetFileInstanceIDs(const EngineString& path)
{
  Mutex::AutoLock lock(m_StreamMutex);
  int index = PathNameToFileIndex(path, false);
  if (index == -1)
    return false;
  InstanceIDVector removed;
  m_Remapper->RemoveFile(index, removed);
  // True means the path was known, even if no IDs were removed; an open stream is left open.
  return true;
}

// ---------------------------------------------------------------- instance IDs

SInt32 PersistentManager::InstanceIDForPathAndLocalID(const EngineString& path, SInt32 localID)
{
  // Needs no open file: path and ID are registered if new, so an instance ID can be given out
  // before loading.
  Mutex::AutoLock lock(m_StreamMutex);
  int index = PathNameToFileIndex(path, true);
  return m_Remapper->GetOrCreateInstanceID(index, localID);
}

// Resolves a reference stored in the active file. Local ID 0 is the null reference and gives 0, as
// do a missing active file and an unknown file ID. If file 3 is active and its file ID 1 maps to
// 7, (1, 25) becomes the instance ID of object 25 in file 7.
SInt32 PersistentManager::FileIDToInstanceID(SInt32 fileID, SInt32 localID)
{
  if (localID == 0 || m_ActiveFiles.empty())
    return 0;
  int active = m_ActiveFiles.back();
  int index = active;
  if (fileID != 0)
  {
    const IntMap& table = m_LocalToGlobal[size_t(active)];
    IntMap::const_iterator it = table.find(fileID);
    if (it == table.end())
      return 0;
    index = it->second;
  }
  return m_Remapper->GetOrCreateInstanceID(index, localID);
}

PersistentManager::FileIDPair PersistentManager::InstanceIDToFileID(SInt32 instanceID)
{
  if (instanceID == 0)
    return FileIDPair(0, 0);
  SerializedObjectIdentifier identifier;
  if (!m_Remapper->FindFileAndLocalID(instanceID, identifier))
    return FileIDPair(0, 0);
  return GlobalToFileID(identifier.serializedFileIndex, identifier.localIdentifierInFile);
}

// Finds the active file's ID for another file, adding an external reference if there is none: a
// file with two externals gets a third, and the new ID is 3. So a mere translation can change the
// active file's external list.
PersistentManager::FileIDPair PersistentManager::GlobalToFileID(SInt32 fileIndex, SInt32 localID)
{
  if (m_ActiveFiles.empty())
    return FileIDPair(0, 0);
  int active = m_ActiveFiles.back();
  IntMap& globalToLocal = m_GlobalToLocal[size_t(active)];
  IntMap::iterator it = globalToLocal.find(fileIndex);
  if (it != globalToLocal.end())
    return FileIDPair(it->second, localID);
  SInt32 fileID = 0;
  if (fileIndex == active)
    fileID = 0;
  else if (SerializedFile* file = m_Streams[size_t(active)].stream)
  {
    file->AddExternalReference(FileIndexToExternalReference(fileIndex));
    fileID = SInt32(file->GetExternalCount());
  }
  else
    return FileIDPair(0, 0);
  // Recorded in both directions; without this the next reference to the same file would add
  // another external.
  m_GlobalToLocal[size_t(active)][fileIndex] = fileID;
  m_LocalToGlobal[size_t(active)][fileID] = fileIndex;
  return FileIDPair(fileID, localID);
}

void PersistentManager::CollectLoadedInstanceIDsAtPath(const EngineString& path, InstanceIDSet& out)
{
  Mutex::AutoLock lock(m_StreamMutex);
  int index = PathNameToFileIndex(path, false);
  if (index != -1)
    m_Remapper->CollectLiveInstanceIDsOfFile(index, out);
}

void PersistentManager::RaiseInstanceIDCounters()
{
  // Sets a floor and never lowers the value: 500 becomes 10000, while 12000 stays.
  if (m_Remapper->GetHighestInstanceID() < 10000)
    m_Remapper->SetHighestInstanceID(10000);
  LowerRuntimeInstanceIDCounter();
}

// ---------------------------------------------------------------- objects

Object* PersistentManager::ReadObjectFromStream(int instanceID, Object* existing)
{
  SerializedObjectIdentifier identifier;
  if (!m_Remapper->FindFileAndLocalID(instanceID, identifier) || identifier.serializedFileIndex == -1)
    return nullptr;
  SerializedFile* file = AccessStream(identifier.serializedFileIndex).stream;
  if (file == nullptr)
    return nullptr;
  Object* object = existing;
  // Active during the read so that FileIDToInstanceID resolves the object's references against its
  // own file. It is popped before Awake, so awake code does not translate against it.
  PushActiveFile(identifier.serializedFileIndex);
  file->ReadObject(identifier.localIdentifierInFile, instanceID, kCreateObjectDefault, true, nullptr, nullptr, object);
  PopActiveFile();
  if (object != nullptr)
    object->Awake(kAwakeDidLoad);
  return object;
}

// Looks among the live objects, then in the integration queue, and only then in the file. Reading
// sooner could create a second object for an ID that already has one.
Object* PersistentManager::LoadObject(int instanceID)
{
  // The ID's bucket (a cache miss: the object is usually not there yet) is
  // fetched while the lock is taken.
  if (const InstanceIDMap* map = GetInstanceIDMap())
    map->Prefetch(instanceID);
  Mutex::AutoLock lock(m_StreamMutex);
  // The loading thread may have read it while we waited for the stream lock.
  if (Object* live = FindObjectByInstanceID(instanceID))
    return live;
  // The loading thread finishes every entry before it leaves the stream lock,
  // so a queued entry is complete here.
  bool queuedWithObject = false;
  // Only a holder of the stream lock queues objects, so with it held a queue
  // that was empty stays empty: then the integration lock is not needed.
  if (!m_IntegrationQueue.WasEmpty())
  {
    Mutex::AutoLock integration(m_IntegrationMutex);
    if (IntegrationEntry* entry = m_IntegrationQueue.Find(instanceID))
    {
      // An entry without an object has nothing to integrate; dropping it lets the read at the end
      // try the file.
      if (entry->object == nullptr)
        m_IntegrationQueue.Erase(*entry);
      else
        queuedWithObject = true;
    }
  }
  // Outside the integration lock: the awake call runs without it.
  if (queuedWithObject)
    if (Object* object = IntegrateObjectNow(instanceID))
      return object;
  return ReadObjectFromStream(instanceID, nullptr);
}

// Reads into the existing object, so pointers to it stay valid. The two errors differ: either the
// ID has no stored location, or its file cannot be opened.
bool PersistentManager::RereadObjectFromFile(Object& object)
{
  Mutex::AutoLock lock(m_StreamMutex);
  SerializedObjectIdentifier identifier;
  if (!m_Remapper->FindFileAndLocalID(object.GetInstanceID(), identifier))
  {
    ErrorString("Trying to reload asset from disk that is not stored on disk");
    return false;
  }
  SerializedFile* file = identifier.serializedFileIndex != -1 ? AccessStream(identifier.serializedFileIndex).stream : nullptr;
  if (file == nullptr)
  {
    ErrorString("Trying to reload asset but can't find object on disk");
    return false;
  }
  Object* target = &object;
  PushActiveFile(identifier.serializedFileIndex);
  file->ReadObject(identifier.localIdentifierInFile, object.GetInstanceID(), kCreateObjectDefault, true, nullptr, nullptr, target);
  PopActiveFile();
  object.Awake(kAwakeDidLoad);
  return true;
}

void PersistentManager::DetachObjectFromFile(int instanceID, int mode)
{
  Mutex::AutoLock lock(m_StreamMutex);
  Object* live = FindObjectByInstanceID(instanceID);
  // A live object that is not persistent is left alone; an ID with no live object goes on and is
  // forgotten.
  if (live != nullptr && !live->IsPersistent())
    return;
  // Must precede ForgetInstanceID, since the lookup needs the mapping. The file is opened for this
  // if it was closed.
  if (mode == kDetachMarkDestroyed || mode == kDetachMarkDestroyedToo)
  {
    SerializedObjectIdentifier identifier;
    if (m_Remapper->FindFileAndLocalID(instanceID, identifier) && identifier.serializedFileIndex != -1)
      if (SerializedFile* file = AccessStream(identifier.serializedFileIndex).stream)
        file->MarkObjectDestroyed(identifier.localIdentifierInFile);
  }
  m_Remapper->ForgetInstanceID(instanceID);
  if (live != nullptr)
    live->SetIsPersistent(false);
}

// Creates no object, but may open the file; -1 stands for a missing file or object.
int PersistentManager::StoredClassIDOf(const EngineString& path, SInt32 localID)
{
  Mutex::AutoLock lock(m_StreamMutex);
  SerializedFile* file = GetSerializedFile(path);
  if (file == nullptr || !file->IsObjectAvailable(localID))
    return -1;
  return file->GetClassIDOfObject(localID);
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
  Mutex::AutoLock lock(m_StreamMutex);
  // Answered first: an object being loaded or waiting for integration needs no look at the file.
  if (IsLoadingOrQueued(instanceID))
    return true;
  SerializedObjectIdentifier identifier;
  if (!m_Remapper->FindFileAndLocalID(instanceID, identifier) || identifier.serializedFileIndex == -1)
    return false;
  SerializedFile* file = AccessStream(identifier.serializedFileIndex).stream;
  if (file == nullptr || !file->IsObjectAvailable(identifier.localIdentifierInFile))
    return false;
  // Stored data is not enough: an object of an abstract class, or of one without a factory, could
  // not be created.
  const ClassInfo* info = GetClassInfo(file->GetClassIDOfObject(identifier.localIdentifierInFile));
  return info != nullptr && !info->isAbstract && info->factory != nullptr;
}

// The result is relative to the active file and may add an external to it; (0, 0) stands for a
// null or unknown ID.
void PersistentManager::InstanceIDToSerializedPPtr(int instanceID, SerializedPPtr& out)
{
  FileIDPair pair = InstanceIDToFileID(instanceID);
  out.m_FileID = pair.first;
  out.m_PathID = pair.second;
}

// Undoes InstanceIDToSerializedPPtr only while the same file is active, since m_FileID has no
// meaning outside it.
void PersistentManager::SerializedPPtrToInstanceID(const SerializedPPtr& in, int& instanceID)
{
  instanceID = FileIDToInstanceID(in.m_FileID, in.m_PathID);
}

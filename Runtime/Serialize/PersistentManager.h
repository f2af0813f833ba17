#pragma once
// Owner of every open serialized file and authority on which instance ID belongs
// to which stored object. Every path it hears of gets a stream index; a stream's
// file is opened on first access and objects are read when first dereferenced.

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Serialize/ExternalReference.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/IntegrationQueue.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Event.h"
#include "Runtime/Threads/Mutex.h"

extern const char* const kBuiltinResourcesPathName;   // "library/zentu default resources"

class PersistentManager : public PersistentManagerHooks
{
public:
  struct StreamEntry
  {
    SerializedFile* stream = nullptr;
  };
  typedef std::set<EngineString, std::less<EngineString>, STLAllocator<EngineString, kMemSerialization> > StreamNameSet;
  typedef std::pair<SInt32, SInt32> FileIDPair;   // (serialized file index, local ID) or (file ID, local ID)

  explicit PersistentManager(int maximumCachedBlocks = 2);
  ~PersistentManager() override;
  PersistentManager(const PersistentManager&) = delete;
  PersistentManager& operator=(const PersistentManager&) = delete;

  // The path table (the player's; subclasses may supply another).
  virtual int ExternalReferenceToFileIndex(const ExternalReference& external, bool create);
  virtual int PathNameToFileIndex(const EngineString& path, bool create);
  virtual EngineString FileIndexToPathName(int index);
  virtual ExternalReference FileIndexToExternalReference(int index);

  // Paths and streams.
  void SetPathRemap(const EngineString& pathName, const EngineString& target);
  EngineString RemapToAbsolutePath(const EngineString& pathName);
  StreamEntry& AccessStream(int index);
  SerializedFile* GetSerializedFile(const EngineString& path);
  bool IsStreamLoaded(const EngineString& path);
  bool HasStreamNamed(const EngineString& name);
  bool LoadStreamFromPath(const EngineString& name, const EngineString& path);
  bool LoadStreamFromFileAtOffset(const EngineString& name, const EngineString& path, TransferFlags options, size_t readOffset);
  bool LoadStreamFromMemory(const EngineString& name, UInt8* const* blocks, size_t readOffset, size_t length);
  void UnloadStream(const EngineString& path);
  void UnloadUnusedStreams();
  bool ForgetFileInstanceIDs(const EngineString& path);

  // Instance IDs.
  SInt32 InstanceIDForPathAndLocalID(const EngineString& path, SInt32 localID);
  SInt32 FileIDToInstanceID(SInt32 fileID, SInt32 localID);
  FileIDPair InstanceIDToFileID(SInt32 instanceID);
  FileIDPair GlobalToFileID(SInt32 fileIndex, SInt32 localID);
  void CollectLoadedInstanceIDsAtPath(const EngineString& path, InstanceIDSet& out);
  void RaiseInstanceIDCounters();

  // Objects.
  Object* LoadObject(int instanceID) override;
  bool RereadObjectFromFile(Object& object);
  void DetachObjectFromFile(int instanceID, int mode) override;
  int StoredClassIDOf(const EngineString& path, SInt32 localID);
  bool IsObjectAvailable(int instanceID) override;

  // The file whose objects are being read or written (file ID 0 of the stored references).
  void PushActiveFile(int fileIndex) { m_ActiveFiles.push_back(fileIndex); }
  void PopActiveFile() { m_ActiveFiles.pop_back(); }

  // Loading thread: objects are read into the integration queue (creation kind 1).
  void LoadObjectsThreaded(const SInt32* instanceIDs, int count, LoadProgress* progress);
  // 0 when done, 1 when the file cannot be opened. count -1 loads every loadable object.
  int LoadWholeFile(const EngineString& path, const SInt32* localIDs, SInt32* outInstanceIDs, int count, bool sceneMode, LoadProgress* progress);
  void WaitForIntegration();

  // Main thread: queued objects enter the ID map and are awoken.
  void IntegrateWithinBudget(double seconds);
  Object* IntegrateObjectNow(int instanceID);
  void CollectThreadLoadedObjects(AwakeQueue& queue);
  void AwakeCollectedObjects(AwakeQueue& queue);
  void AwakeAllThreadLoadedObjects();
  bool HasPendingIntegration();
  bool IsLoadingOrQueued(int instanceID);
  Object* FindObjectBeingIntegrated(int instanceID);
  void ExcludeQueuedAndLiveIDs(SInt32* instanceIDs, int count);
  // What WaitForIntegration sets while it waits; for a driver that integrates otherwise.
  void SetIntegrationAllowed(bool allowed);

  void LockStreams() { m_StreamMutex.Lock(); }
  void UnlockStreams() { m_StreamMutex.Unlock(); }
  Mutex& GetIntegrationMutex() { return m_IntegrationMutex; }
  Remapper& GetRemapper() { return *m_Remapper; }
  int GetStreamCount() const { return int(m_Streams.size()); }

  Object* LoadObjectInBackground(int instanceID) override;

private:
  void InstanceIDToSerializedPPtr(int instanceID, SerializedPPtr& out) override;
  void SerializedPPtrToInstanceID(const SerializedPPtr& in, int& instanceID) override;

  typedef std::map<SInt32, SInt32, std::less<SInt32>, STLAllocator<std::pair<const SInt32, SInt32>, kMemSerialization> > IntMap;
  typedef std::vector<std::pair<EngineString, EngineString>, STLAllocator<std::pair<EngineString, EngineString>, kMemSerialization> > RemapTable;
  typedef std::map<EngineString, SInt32, std::less<EngineString>, STLAllocator<std::pair<const EngineString, SInt32>, kMemSerialization> > PathIndexMap;

  void BuildFileTables(int index);
  void CloseStream(int index);
  Object* ReadObjectFromStream(int instanceID, Object* existing);
  bool ReadStreamFile(int index, SerializedFile* file, bool ok);

  // One object read on the loading thread, waiting for the main thread.
  typedef IntegrationQueue::Entry IntegrationEntry;
  typedef std::vector<UInt8, STLAllocator<UInt8, kMemSerialization> > RepeatedFlags;

  bool IsBeingLoaded(int instanceID);
  // An object just taken off the integration queue, with the integration lock held:
  // into the ID map, the lock given back (the drained event set when the queue is
  // empty), then awoken outside the lock.
  void FinishIntegration(Object* object);
  void ReadIntoQueue(SerializedFile& file, int fileIndex, SInt32 localID, SInt32 instanceID, bool persistent);
  // False, reading nothing, when skipBeingLoaded and the ID is being loaded
  // elsewhere (checked in the same hold of the integration lock as the queueing).
  bool ReadIntoQueueUnlessBeingLoaded(SerializedFile& file, int fileIndex, SInt32 localID, SInt32 instanceID, bool persistent, bool skipBeingLoaded);
  // repeated[i] = 1 when ids[i] (not 0) already occurs before i.
  static void MarkRepeatedIDs(const SInt32* ids, int count, RepeatedFlags& repeated);
  bool ReserveSceneRange(int fileIndex, const SInt32* localIDs, int count, SInt32* outInstanceIDs, const EngineString& path);

  std::vector<StreamEntry, STLAllocator<StreamEntry, kMemSerialization> > m_Streams;
  std::vector<IntMap, STLAllocator<IntMap, kMemSerialization> > m_GlobalToLocal;   // file index -> file ID
  std::vector<IntMap, STLAllocator<IntMap, kMemSerialization> > m_LocalToGlobal;   // file ID -> file index
  Remapper* m_Remapper;
  RemapTable m_Remap;
  int m_MaximumCachedBlocks;
  std::deque<int, STLAllocator<int, kMemSerialization> > m_ActiveFiles;
  StreamNameSet m_StreamNames;
  // Ranked (LockRank.h): streams, then stream names, the object lock innermost.
  // The integration lock is taken inside the stream lock by the loading thread
  // and held around stream calls by the main thread, so it has no rank.
  Mutex m_StreamMutex;        // kLockRankPersistentStreams
  Mutex m_IntegrationMutex;
  Mutex m_StreamNameMutex;    // kLockRankPersistentStreamNames
  // Integration state, guarded by the integration lock.
  // Written under the integration lock; read without it by the per-frame check.
  // Kept off the cache lines of the locks the loading thread takes per object.
  char m_IntegrationAllowedPadBefore[64];
  std::atomic<bool> m_IntegrationAllowed;
  char m_IntegrationAllowedPadAfter[64];
  // Set when the main thread empties the integration queue; wakes WaitForIntegration.
  Event m_IntegrationDrained;
  IntegrationQueue m_IntegrationQueue;
  InstanceIDSet m_BeingLoaded;
  std::vector<EngineString, STLAllocator<EngineString, kMemSerialization> > m_PathNames;
  PathIndexMap m_PathIndices;   // lower-cased path -> index
};

// The one manager (null before it is made and after it is destroyed).
PersistentManager* GetPersistentManagerInstance();

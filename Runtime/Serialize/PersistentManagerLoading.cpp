// The persistent manager's threaded loading: objects read on the loading thread
// wait in the integration queue until the main thread enters them in the ID map
// and awakes them, within a frame budget or all at once in bucket order.
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Allocator/AllocationBatchScope.h"
#include <algorithm>
#include <cstdint>
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/TimerStart.h"

void PersistentManager::ReadIntoQueue(SerializedFile& file, int fileIndex, SInt32 localID, SInt32 instanceID, bool persistent)
{
  ReadIntoQueueUnlessBeingLoaded(file, fileIndex, localID, instanceID, persistent, false);
}

bool PersistentManager::ReadIntoQueueUnlessBeingLoaded(SerializedFile& file, int fileIndex, SInt32 localID, SInt32 instanceID, bool persistent, bool skipBeingLoaded)
{
  // The caller holds the stream lock: no main-thread read overlaps this one, and
  // the entry is complete before the lock is left.
  IntegrationEntry* entry;
  {
    Mutex::AutoLock integration(m_IntegrationMutex);
    if (skipBeingLoaded && !m_BeingLoaded.empty() && m_BeingLoaded.count(instanceID) != 0)
      return false;
    entry = &m_IntegrationQueue.PushBack(instanceID);
  }
  Object* object = nullptr;
  const TypeTree* tree = nullptr;
  bool safelyRead = false;
  // A whole-file load has made the file active already; only its top is read.
  const bool pushFile = m_ActiveFiles.empty() || m_ActiveFiles.back() != fileIndex;
  if (pushFile)
    PushActiveFile(fileIndex);
  file.ReadObject(localID, instanceID, kCreateObjectFromNonMainThread, persistent, &tree, &safelyRead, object);
  if (pushFile)
    PopActiveFile();
  // Written without the integration lock: every other thread reads an entry's
  // fields only once it sees done (acquire) or while holding the stream lock,
  // which this thread holds.
  entry->object = object;
  entry->classID = object != nullptr ? object->GetClassID() : 0;
  entry->storedTree = object != nullptr ? tree : nullptr;
  entry->safelyRead = object != nullptr && safelyRead;
  if (object != nullptr)
    object->ThreadAwake();
  // The last touch of the entry: once another thread sees it done it may take
  // the entry out of the queue.
  entry->done.store(true, std::memory_order_release);
  return true;
}

void PersistentManager::MarkRepeatedIDs(const SInt32* ids, int count, RepeatedFlags& repeated)
{
  repeated.assign(size_t(count), 0);
  // IDs made from a file's ascending local IDs ascend: nothing can repeat.
  SInt32 last = 0;
  bool ascending = true;
  for (int i = 0; i < count && ascending; ++i)
  {
    if (ids[i] == 0)
      continue;
    ascending = last == 0 || ids[i] > last;
    last = ids[i];
  }
  if (ascending)
    return;
  // Otherwise by order of ID, then of place: all but the first of a run repeat it.
  std::vector<std::pair<SInt32, int>, STLAllocator<std::pair<SInt32, int>, kMemSerialization> > order;
  order.reserve(size_t(count));
  for (int i = 0; i < count; ++i)
    if (ids[i] != 0)
      order.emplace_back(ids[i], i);
  std::sort(order.begin(), order.end());
  for (size_t i = 1; i < order.size(); ++i)
    if (order[i].first == order[i - 1].first)
      repeated[size_t(order[i].second)] = 1;
}

Object* PersistentManager::LoadObjectInBackground(int instanceID)
{
  Mutex::AutoLock lock(m_StreamMutex);
  {
    // Looked up again now that no main-thread load can run: the caller's lookup
    // came before the stream lock, and the main thread may have loaded the
    // object meanwhile. Reading it a second time would make a twin.
    Mutex::AutoLock integration(m_IntegrationMutex);
    if (Object* live = FindObjectByInstanceIDLocked(instanceID))
      return live;
    if (IntegrationEntry* entry = m_IntegrationQueue.Find(instanceID))
      return entry->object;
  }
  SerializedObjectIdentifier identifier;
  if (!m_Remapper->FindFileAndLocalID(instanceID, identifier) || identifier.serializedFileIndex == -1)
    return nullptr;
  SerializedFile* file = AccessStream(identifier.serializedFileIndex).stream;
  if (file == nullptr)
    return nullptr;
  {
    Mutex::AutoLock integration(m_IntegrationMutex);
    m_BeingLoaded.insert(instanceID);
  }
  ReadIntoQueue(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, !m_Remapper->IsInReservedRange(instanceID));
  return FindObjectBeingIntegrated(instanceID);
}

void PersistentManager::ExcludeQueuedAndLiveIDs(SInt32* instanceIDs, int count)
{
  if (instanceIDs == nullptr || count <= 0)
    return;
  {
    Mutex::AutoLock integration(m_IntegrationMutex);
    InstanceIDVector queued;
    queued.reserve(m_IntegrationQueue.Size());
    m_IntegrationQueue.ForEach([&](IntegrationEntry& entry) { queued.push_back(entry.instanceID); });
    std::sort(queued.begin(), queued.end());
    for (int i = 0; i < count; ++i)
      if (std::binary_search(queued.begin(), queued.end(), instanceIDs[i]))
        instanceIDs[i] = 0;
  }
  EnterObjectLock();
  ClearLiveInstanceIDs(instanceIDs, count);
  LeaveObjectLock();
}

void PersistentManager::LoadObjectsThreaded(const SInt32* instanceIDs, int count, LoadProgress* progress)
{
  if (instanceIDs == nullptr || count <= 0)
    return;
  Mutex::AutoLock lock(m_StreamMutex);
  // Under the stream lock the main thread cannot load, so what is excluded now
  // stays excluded for the whole run.
  InstanceIDVector ids(instanceIDs, instanceIDs + count);
  ExcludeQueuedAndLiveIDs(ids.data(), count);
  RepeatedFlags repeated;   // an ID listed twice is read once
  MarkRepeatedIDs(ids.data(), count, repeated);
  for (int i = 0; i < count; ++i)
  {
    SInt32 id = ids[size_t(i)];
    if (id != 0 && repeated[size_t(i)] == 0)
    {
      SerializedObjectIdentifier identifier;
      if (!IsBeingLoaded(id) && m_Remapper->FindFileAndLocalID(id, identifier) && identifier.serializedFileIndex != -1)
        if (SerializedFile* file = AccessStream(identifier.serializedFileIndex).stream)
          ReadIntoQueue(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, id, true);
    }
    StepProgress(progress);
  }
  Mutex::AutoLock integration(m_IntegrationMutex);
  m_BeingLoaded.clear();
}

bool PersistentManager::ReserveSceneRange(int fileIndex, const SInt32* localIDs, int count, SInt32* outInstanceIDs, const EngineString& path)
{
  std::int64_t largest = 0;
  for (int i = 0; i < count; ++i)
    largest = std::max<std::int64_t>(largest, localIDs[i]);
  // In 64 bits: a file with a huge local ID must not wrap onto IDs in use.
  std::int64_t first = std::int64_t(m_Remapper->GetHighestInstanceID()) + 2;
  std::int64_t last = first + 2 * largest;
  if (last > std::int64_t(INT32_MAX) - 1)
  {
    ErrorString(FormatToString("Scene file '%s' cannot be loaded: its local IDs do not fit in the instance IDs left", path.c_str()));
    return false;
  }
  m_Remapper->SetHighestInstanceID(SInt32(last));
  m_Remapper->ReserveRange(fileIndex, SInt32(first), SInt32(last));
  for (int i = 0; i < count; ++i)
  {
    if (localIDs[i] < 0)
    {
      // first + 2L would be an ID given out before the range.
      ErrorString(FormatToString("Object with negative local ID %d in scene file '%s' is skipped", int(localIDs[i]), path.c_str()));
      outInstanceIDs[i] = 0;
    }
    else
      outInstanceIDs[i] = SInt32(first + 2 * std::int64_t(localIDs[i]));
  }
  return true;
}

int PersistentManager::LoadWholeFile(const EngineString& path, const SInt32* localIDs, SInt32* outInstanceIDs, int count, bool sceneMode, LoadProgress* progress)
{
  Mutex::AutoLock lock(m_StreamMutex);
  int fileIndex = PathNameToFileIndex(path, true);
  SerializedFile* file = AccessStream(fileIndex).stream;
  if (file == nullptr)
    return 1;

  SerializedFile::LocalIDList listed;
  InstanceIDVector ownIDs;
  if (count == -1)
  {
    file->ListLoadableObjects(listed);
    count = int(listed.size());
    localIDs = listed.data();
    if (progress != nullptr)
      progress->total += float(count);
    ownIDs.assign(size_t(count), 0);
    outInstanceIDs = ownIDs.data();
  }
  if (count <= 0 || localIDs == nullptr || outInstanceIDs == nullptr)
    return 0;

  if (!sceneMode)
  {
    for (int i = 0; i < count; ++i)
      outInstanceIDs[i] = m_Remapper->GetOrCreateInstanceID(fileIndex, localIDs[i]);
    ExcludeQueuedAndLiveIDs(outInstanceIDs, count);
  }
  else if (!ReserveSceneRange(fileIndex, localIDs, count, outInstanceIDs, path))
    return 1;

  PushActiveFile(fileIndex);
  RepeatedFlags repeated;   // a local ID listed twice is read once
  MarkRepeatedIDs(outInstanceIDs, count, repeated);
  // The file's objects are made one after another and mostly live and die
  // together: their blocks share the heap's larger runs.
  AllocationBatchScope batch(kMemBaseObject);
  for (int i = 0; i < count; ++i)
  {
    SInt32 id = outInstanceIDs[i];
    if (id != 0 && repeated[size_t(i)] == 0)
      ReadIntoQueueUnlessBeingLoaded(*file, fileIndex, localIDs[i], id, !sceneMode, true);
    StepProgress(progress);
  }
  PopActiveFile();
  {
    Mutex::AutoLock integration(m_IntegrationMutex);
    m_BeingLoaded.clear();
  }
  // The scene's objects are not persistent: they stop being mapped to the file.
  if (sceneMode)
    m_Remapper->ClearReservedRange();
  return 0;
}

void PersistentManager::WaitForIntegration()
{
  // Without the stream lock: the main thread's awake calls may load objects.
  SetIntegrationAllowed(true);
  for (;;)
  {
    {
      Mutex::AutoLock integration(m_IntegrationMutex);
      if (m_IntegrationQueue.Empty())
        break;
    }
    // Woken as soon as the queue is drained; the time-out only bounds a missed wake.
    m_IntegrationDrained.WaitForSignal(0.1);
  }
  SetIntegrationAllowed(false);
}

void PersistentManager::SetIntegrationAllowed(bool allowed)
{
  Mutex::AutoLock integration(m_IntegrationMutex);
  m_IntegrationAllowed.store(allowed, std::memory_order_release);
}

void PersistentManager::IntegrateWithinBudget(double seconds)
{
  // Most frames nobody waits: answered without touching the lock the loading
  // thread takes for every object it reads.
  if (!m_IntegrationAllowed.load(std::memory_order_acquire))
    return;
  // Never waits for the loading thread: a held lock means another frame.
  if (!m_IntegrationMutex.TryLock())
    return;
  if (!m_IntegrationAllowed.load(std::memory_order_relaxed) || m_IntegrationQueue.Empty())
  {
    m_IntegrationMutex.Unlock();
    return;
  }
  double start = GetSecondsSinceTimerStart();
  for (;;)
  {
    IntegrationEntry& front = m_IntegrationQueue.Front();
    if (!front.done.load(std::memory_order_acquire))
    {
      ErrorString("Stalling Integration because ThreadAwake for object is not completed");
      m_IntegrationMutex.Unlock();
      return;
    }
    Object* object = front.object;
    m_IntegrationQueue.PopFront();
    FinishIntegration(object);

    if (!m_IntegrationMutex.TryLock())
      return;
    if (!m_IntegrationAllowed.load(std::memory_order_relaxed) || m_IntegrationQueue.Empty() || GetSecondsSinceTimerStart() - start > seconds)
    {
      m_IntegrationMutex.Unlock();
      return;
    }
  }
}

Object* PersistentManager::IntegrateObjectNow(int instanceID)
{
  m_IntegrationMutex.Lock();
  IntegrationEntry* entry = m_IntegrationQueue.Find(instanceID);
  if (entry == nullptr)
  {
    m_IntegrationMutex.Unlock();
    return nullptr;
  }
  if (!entry->done.load(std::memory_order_acquire))
  {
    ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
    m_IntegrationMutex.Unlock();
    return nullptr;
  }
  Object* object = entry->object;
  m_IntegrationQueue.Erase(*entry);
  FinishIntegration(object);
  return object;
}

void PersistentManager::FinishIntegration(Object* object)
{
  if (object != nullptr)
    InsertIntoInstanceIDMap(object);
  bool drained = m_IntegrationQueue.Empty();
  m_IntegrationMutex.Unlock();
  if (drained)
    m_IntegrationDrained.Set();
  if (object != nullptr)
    object->Awake(kAwakeDidLoadAndIntegrated);
}

void PersistentManager::CollectThreadLoadedObjects(AwakeQueue& queue)
{
  // Kept until AwakeCollectedObjects.
  m_IntegrationMutex.Lock();
  size_t queued = m_IntegrationQueue.Size();
  queue.Reserve(queued);
  typedef std::vector<Object*, STLAllocator<Object*, kMemSerialization> > ObjectVector;
  typedef std::vector<int, STLAllocator<int, kMemSerialization> > IntVector;
  ObjectVector objects;
  IntVector ids, classIDs;
  objects.reserve(queued);
  ids.reserve(queued);
  classIDs.reserve(queued);
  EnterObjectLock();
  // The objects themselves are not touched here: their IDs and classes were
  // noted in the entries while they were read.
  m_IntegrationQueue.ForEach([&](IntegrationEntry& entry) {
    if (!entry.done.load(std::memory_order_acquire))
    {
      // Still being read: taking it now would hand out a half-read object.
      ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
      return;
    }
    if (Object* object = entry.object)
    {
      objects.push_back(object);
      ids.push_back(entry.instanceID);
      classIDs.push_back(entry.classID);
    }
    m_IntegrationQueue.Erase(entry);
  });
  // Entered as one batch; the awake pass then trusts what the map answered
  // for as long as nothing leaves it.
  ObjectVector mapped(objects.size());
  InsertIntoInstanceIDMapUnlocked(objects.data(), ids.data(), objects.size(), mapped.data());
  std::uint64_t erasures = InstanceIDMap::ErasureCount();
  LeaveObjectLock();
  queue.AddMapped(ids.data(), classIDs.data(), mapped.data(), objects.size(), erasures);
  if (m_IntegrationQueue.Empty())
    m_IntegrationDrained.Set();
}

void PersistentManager::AwakeCollectedObjects(AwakeQueue& queue)
{
  queue.AwakeAll(kAwakeDidLoadAndIntegrated);
  m_IntegrationMutex.Unlock();
}

void PersistentManager::AwakeAllThreadLoadedObjects()
{
  AwakeQueue queue;
  CollectThreadLoadedObjects(queue);
  AwakeCollectedObjects(queue);
}

bool PersistentManager::HasPendingIntegration()
{
  Mutex::AutoLock integration(m_IntegrationMutex);
  return !m_IntegrationQueue.Empty();
}

bool PersistentManager::IsLoadingOrQueued(int instanceID)
{
  Mutex::AutoLock integration(m_IntegrationMutex);
  return m_IntegrationQueue.Find(instanceID) != nullptr || m_BeingLoaded.count(instanceID) != 0;
}

bool PersistentManager::IsBeingLoaded(int instanceID)
{
  Mutex::AutoLock integration(m_IntegrationMutex);
  return m_BeingLoaded.count(instanceID) != 0;
}

Object* PersistentManager::FindObjectBeingIntegrated(int instanceID)
{
  Mutex::AutoLock integration(m_IntegrationMutex);
  IntegrationEntry* entry = m_IntegrationQueue.Find(instanceID);
  return entry != nullptr ? entry->object : nullptr;
}

// Threaded loading: objects read into the integration queue, integrated on the
// main thread within a budget or all at once in bucket order.
#include <algorithm>
#include <atomic>
#include <functional>
#include "SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct AwakeRecord
{
  int instanceID;
  int reason;
  bool operator==(const AwakeRecord& o) const { return instanceID == o.instanceID && reason == o.reason; }
};
// Awake runs on the main thread only.
std::vector<AwakeRecord> g_AwakeLog;
// Atomic because objects are constructed on the loading thread as well as the main thread. It
// counts LoadOrderAsset constructions, so a total above the number of IDs loaded means an object
// was read twice.
std::atomic<int> g_Constructed{0};

// Holds the loading thread inside ThreadAwake of one object.
struct ThreadAwakeGate
{
  // Set before g_Gate is published; ThreadAwake compares it with the ID of each object and stops
  // for this one only. reached tells the test that the thread is held, release lets it go on.
  int instanceID = 0;
  Semaphore reached;
  Semaphore release;
};
// Null means that no object is held. The gate is a local of the test, so the pointer is reset only
// once the loading thread has ended.
std::atomic<ThreadAwakeGate*> g_Gate{nullptr};
// Called from each Awake with the object's ID (main thread only).
std::function<void(int)> g_OnAwake;

// A plain engine thread (its own temporary allocator) for work that is not loading.
class HelperThread
{
public:
  // The thread gets a pointer to this object, so the object must stay where it is while the thread
  // runs. m_Body is filled before Start is called.
  explicit HelperThread(std::function<void()> body) : m_Body(std::move(body))
  {
    EXPECT_TRUE(m_Thread.Start(&Run, this));
  }
  // Joining here keeps m_Body alive until the thread has finished with it.
  ~HelperThread() { Join(); }
  void Join()
  {
    // Without a handle there is nothing left to join, which lets the destructor follow an explicit
    // Join.
    if (m_Thread.HasHandle())
      m_Thread.JoinAndClose();
  }

private:
  static void* Run(void* self)
  {
    static_cast<HelperThread*>(self)->m_Body();
    return nullptr;
  }
  std::function<void()> m_Body;
  Thread m_Thread;
};

// Work run as one operation on the preload manager's loading thread.
class LoadingThreadJob : public PreloadOperation
{
public:
  explicit LoadingThreadJob(std::function<void()> body) : m_Body(std::move(body)) {}
  void Perform() override
  {
    m_Body();
    // Last, because LoadingThread::Join takes a done job to mean that the body has returned.
    SetDone();
  }
  bool NeedsMainThreadIntegration() override { return false; }

private:
  std::function<void()> m_Body;
};

// Runs body on the loading thread; Join waits for it without any frame work.
class LoadingThread
{
public:
  // The two calls hand the job over at once, so anything the body captures by reference must
  // already exist and must outlive this object.
  LoadingThread(PreloadManager& preload, std::function<void()> body) : m_Job(new LoadingThreadJob(std::move(body)))
  {
    preload.AddOperation(m_Job);
    preload.UpdatePreloading();   // starts the thread
  }
  // Waits first, since the body may still use locals of the test, and only then gives up the
  // reference through which m_Job was polled.
  ~LoadingThread()
  {
    Join();
    m_Job->RemoveReference();
  }
  // Polls without running frames. A body that itself waits for frame integration would never
  // finish under this call alone; such a test runs FrameUpdate until IsDone is true and joins
  // afterwards.
  void Join()
  {
    while (!m_Job->IsDone())
      Thread::SleepSeconds(0);
  }
  bool IsDone() { return m_Job->IsDone(); }

private:
  LoadingThreadJob* m_Job;
};
}

// The stored class of these tests. It counts its constructions, logs each Awake and can be held in
// ThreadAwake, which lets a test stop the loader at a chosen object and see in what order objects
// are integrated.
class LoadOrderAsset : public NamedObject
{
  DECLARE_ENGINE_CLASS(LoadOrderAsset, NamedObject, 1120)
  DECLARE_OBJECT_SERIALIZE()
public:
  LoadOrderAsset(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) { g_Constructed.fetch_add(1); }
  void Awake(AwakeReason reason) override
  {
    g_AwakeLog.push_back({GetInstanceID(), reason});
    if (g_OnAwake)
      g_OnAwake(GetInstanceID());
  }
  void ThreadAwake() override
  {
    // Set before the gate, so the flag only says that ThreadAwake was entered, not that it has
    // returned.
    threadAwoken = true;
    ThreadAwakeGate* gate = g_Gate.load();
    if (gate != nullptr && gate->instanceID == GetInstanceID())
    {
      gate->reached.Signal();
      gate->release.WaitForSignal();
    }
  }

  SInt32 m_Count = 0;
  PPtr<Object> m_Ref;
  bool threadAwoken = false;
};

template<class TransferFunction>
void LoadOrderAsset::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_Count);
  TRANSFER(m_Ref);
}
IMPLEMENT_OBJECT_SERIALIZE(LoadOrderAsset)
IMPLEMENT_ENGINE_CLASS(LoadOrderAsset, nullptr, nullptr)

namespace
{
class ThreadedLoadingTest : public SerializedFileTest
{
protected:
  void SetUp() override
  {
    SerializedFileTest::SetUp();
    g_AwakeLog.clear();
    g_Constructed = 0;
  }
  void TearDown() override
  {
    // The loading thread is stopped before the callback and the objects it might use go away.
    preload.Stop();
    g_OnAwake = nullptr;
    // Whatever a test left queued is deleted by the manager.
    for (SInt32 id : ids)
      made.ids.push_back(id);
    SerializedFileTest::TearDown();
  }

  // count objects with local IDs 1..count and m_Count = 100 + local ID.
  void WriteAssets(const std::string& name, int count)
  {
    SerializedFileWriter writer(9);
    for (int local = 1; local <= count; ++local)
    {
      LoadOrderAsset* asset = Keep(MakeStored<LoadOrderAsset>(1120));
      asset->m_Count = 100 + local;
      writer.AddObject(local, *asset);
    }
    ASSERT_TRUE(writer.WriteToFile(Path(name)));
    // The originals are destroyed and the counter returns to 0, so from here on g_Constructed
    // counts only objects made by the test body.
    DeleteMade();
  }
  // Looks each ID up again instead of keeping pointers, so an object already destroyed by the test
  // is passed over.
  void DeleteMade()
  {
    for (int id : made.ids)
      if (Object* object = FindObjectByInstanceID(id))
        DeleteObjectInternal(object);
    made.ids.clear();
    g_Constructed = 0;
  }
  // IDs of local IDs 1..count of a file.
  std::vector<SInt32> IDsOf(const std::string& name, int count)
  {
    std::vector<SInt32> out;
    for (int local = 1; local <= count; ++local)
      out.push_back(manager->InstanceIDForPathAndLocalID(EPath(name), local));
    ids.insert(ids.end(), out.begin(), out.end());
    return out;
  }
  std::vector<int> AwokenIDs() const
  {
    std::vector<int> out;
    for (const AwakeRecord& r : g_AwakeLog)
      out.push_back(r.instanceID);
    return out;
  }

  std::vector<SInt32> ids;
  PreloadManager preload;
};

TEST_F(ThreadedLoadingTest, AwakeQueueAwakesBucketsInFixedOrderEachByInstanceID)
{
  // The objects are all assets; the queue classifies by the class IDs given.
  struct Item { int id; int classID; };
  // The entries are mixed across buckets and, within bucket 2, not in ID order (10006 before
  // 10004), so both kinds of sorting show in the results.
  const Item items[] = {
    {10010, 114},  // script behaviour
    {10012, 54},   // rigidbody
    {10006, 1},    // game object
    {10004, 4},    // transform: a component
    {10008, 156},  // terrain data
    {10016, 114},
    {10014, 210},  // a test behaviour: derived from Component
  };
  AwakeQueue queue;
  queue.Reserve(8);
  for (const Item& item : items)
    queue.Add(item.id, item.classID);
  // The objects are made after their IDs were queued: an entry added by ID is looked up when the
  // queue is awoken.
  for (const Item& item : items)
    made.push_back(CreateObjectOfClass(1120, item.id, kMemBaseObject, kCreateObjectDefault));
  Object* mesh = CreateObjectOfClass(1120, 10002, kMemBaseObject, kCreateObjectDefault);
  made.push_back(mesh);
  queue.Add(*mesh);
  queue.Add(0, 1120);       // a cleared ID is passed over
  queue.Add(10040, 1120);   // neither live nor stored: passed over

  EXPECT_EQ(AwakeQueue::BucketOfClass(210), 2);
  EXPECT_EQ(AwakeQueue::BucketOfClass(2), 2);
  EXPECT_EQ(AwakeQueue::BucketOfClass(1120), 0);

  AwakeQueue unsorted = queue;
  queue.AwakeAll(kAwakeDidLoadAndIntegrated);
  // Sorted by bucket, then by ID. 10002 is the asset, 10012 the rigidbody; 10004, 10006 and 10014
  // share bucket 2; then come the terrain data and the two scripts.
  EXPECT_EQ(AwokenIDs(), (std::vector<int>{10002, 10012, 10004, 10006, 10014, 10008, 10010, 10016}));
  for (const AwakeRecord& r : g_AwakeLog)
    EXPECT_EQ(r.reason, 3);

  g_AwakeLog.clear();
  unsorted.AwakeAllUnsorted(kAwakeInstantiateOrCreate);
  // The buckets keep their order here; only the order within one changes, so 10006 stands before
  // 10004 as it was added.
  EXPECT_EQ(AwokenIDs(), (std::vector<int>{10002, 10012, 10006, 10004, 10014, 10008, 10010, 10016}));
}

TEST_F(ThreadedLoadingTest, BudgetsIntegrateInQueueOrder)
{
  // Budget -> objects integrated per call. A negative budget still takes one.
  struct Case { double budget; std::vector<int> perCall; };
  const Case cases[] = {
    {-1.0, {1, 1, 1, 0}},
    {1e9, {3, 0}},
  };
  WriteAssets("assets.asset", 3);
  std::vector<SInt32> abc = IDsOf("assets.asset", 3);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.budget);
    g_AwakeLog.clear();
    manager->LoadObjectsThreaded(abc.data(), 3, nullptr);
    ASSERT_TRUE(manager->HasPendingIntegration());
    for (SInt32 id : abc)
    {
      EXPECT_EQ(FindObjectByInstanceID(id), nullptr) << "not in the map before integration";
      EXPECT_TRUE(manager->IsLoadingOrQueued(id));
      EXPECT_TRUE(IsObjectAvailable(id));
      ASSERT_NE(manager->FindObjectBeingIntegrated(id), nullptr);
      EXPECT_TRUE(static_cast<LoadOrderAsset*>(manager->FindObjectBeingIntegrated(id))->threadAwoken);
    }

    manager->IntegrateWithinBudget(1e9);
    EXPECT_TRUE(g_AwakeLog.empty()) << "integration is not allowed while nobody waits for it";

    manager->SetIntegrationAllowed(true);
    for (size_t call = 0; call < c.perCall.size(); ++call)
    {
      size_t before = g_AwakeLog.size();
      manager->IntegrateWithinBudget(c.budget);
      EXPECT_EQ(int(g_AwakeLog.size() - before), c.perCall[call]) << "call " << call;
    }
    manager->SetIntegrationAllowed(false);
    EXPECT_EQ(g_AwakeLog, (std::vector<AwakeRecord>{{abc[0], 3}, {abc[1], 3}, {abc[2], 3}}));
    EXPECT_FALSE(manager->HasPendingIntegration());
    for (size_t i = 0; i < abc.size(); ++i)
    {
      Object* object = FindObjectByInstanceID(abc[i]);
      ASSERT_NE(object, nullptr);
      EXPECT_TRUE(object->IsPersistent());
      // abc[i] has local ID i + 1, hence 100 + i + 1.
      EXPECT_EQ(static_cast<LoadOrderAsset*>(object)->m_Count, 101 + int(i));
      // Deleted so that the next case reads the same IDs from the file again instead of finding
      // them live.
      DeleteObjectInternal(object);
    }
  }
}

TEST_F(ThreadedLoadingTest, FrameIntegrationNeverWaitsForTheIntegrationLock)
{
  WriteAssets("assets.asset", 2);
  std::vector<SInt32> ab = IDsOf("assets.asset", 2);
  manager->LoadObjectsThreaded(ab.data(), 2, nullptr);
  manager->SetIntegrationAllowed(true);
  Semaphore holding, release;
  // A second thread must own the lock, as the test thread is the one that has to be turned away.
  // The semaphores are declared first, so they outlive the thread that uses them.
  HelperThread holder([&] {
    Mutex::AutoLock lock(manager->GetIntegrationMutex());
    holding.Signal();
    release.WaitForSignal();
  });
  // Without this wait the next call could run before the lock is held and integrate both objects.
  holding.WaitForSignal();
  manager->IntegrateWithinBudget(1e9);   // would hang here if it waited
  EXPECT_TRUE(g_AwakeLog.empty());
  release.Signal();
  holder.Join();
  manager->IntegrateWithinBudget(1e9);
  manager->SetIntegrationAllowed(false);
  EXPECT_EQ(AwokenIDs(), (std::vector<int>{ab[0], ab[1]}));
}

TEST_F(ThreadedLoadingTest, UnfinishedEntryStallsIntegrationAndRefusesActivation)
{
  WriteAssets("assets.asset", 2);
  std::vector<SInt32> ab = IDsOf("assets.asset", 2);
  ThreadAwakeGate gate;
  gate.instanceID = ab[1];
  g_Gate = &gate;
  LoadingThread loader(preload, [&] { manager->LoadObjectsThreaded(ab.data(), 2, nullptr); });
  // By the time the gate reports, the first object is ready for integration and the second is
  // queued but still inside ThreadAwake.
  gate.reached.WaitForSignal();

  {
    LogCapture log;
    manager->SetIntegrationAllowed(true);
    manager->IntegrateWithinBudget(1e9);
    // Integration stops in front of the unfinished entry however large the budget is; ab[0], which
    // comes before it, goes through.
    EXPECT_EQ(AwokenIDs(), std::vector<int>{ab[0]});
    EXPECT_EQ(log.Count("Stalling Integration because ThreadAwake for object is not completed"), 1u) << log.Text();
    EXPECT_EQ(manager->IntegrateObjectNow(ab[1]), nullptr);
    EXPECT_EQ(log.Count("Internal thread activation error. Activating object that has not been fully thread loaded."), 1u) << log.Text();
    EXPECT_TRUE(manager->IsLoadingOrQueued(ab[1]));
    EXPECT_EQ(FindObjectByInstanceID(ab[1]), nullptr);
  }

  gate.release.Signal();
  loader.Join();
  // Only after the join: until then the loading thread may still read the pointer. gate itself
  // dies with this test.
  g_Gate = nullptr;
  manager->IntegrateWithinBudget(1e9);
  manager->SetIntegrationAllowed(false);
  EXPECT_EQ(AwokenIDs(), (std::vector<int>{ab[0], ab[1]}));
  EXPECT_NE(FindObjectByInstanceID(ab[1]), nullptr);
}

TEST_F(ThreadedLoadingTest, MainThreadDereferenceIntegratesAQueuedObjectAtOnce)
{
  WriteAssets("assets.asset", 3);
  std::vector<SInt32> abc = IDsOf("assets.asset", 3);
  manager->LoadObjectsThreaded(abc.data(), 3, nullptr);
  Object* queued = manager->FindObjectBeingIntegrated(abc[1]);
  ASSERT_NE(queued, nullptr);

  EXPECT_EQ(LoadObjectByInstanceID(abc[1]), queued) << "the queued object, not a second read";
  EXPECT_EQ(g_Constructed.load(), 3);
  EXPECT_EQ(g_AwakeLog, (std::vector<AwakeRecord>{{abc[1], 3}}));
  EXPECT_FALSE(manager->IsLoadingOrQueued(abc[1]));

  manager->AwakeAllThreadLoadedObjects();
  EXPECT_EQ(AwokenIDs(), (std::vector<int>{abc[1], abc[0], abc[2]}));
  EXPECT_EQ(g_Constructed.load(), 3);
}

TEST_F(ThreadedLoadingTest, BatchLoadsSkipLiveObjectsButStepTheProgress)
{
  WriteAssets("assets.asset", 3);
  std::vector<SInt32> abc = IDsOf("assets.asset", 3);
  Object* live = LoadObjectByInstanceID(abc[0]);
  ASSERT_NE(live, nullptr);
  g_AwakeLog.clear();

  std::atomic<float> shown{-1};
  LoadProgress progress;
  progress.shown = &shown;
  progress.scale = 0.5f;
  progress.total = 5;
  const SInt32 listed[] = {abc[0], abc[1], abc[1], 0};   // live, new, the same again, none
  manager->LoadObjectsThreaded(listed, 4, &progress);
  // Skipped entries count as done too: 4 of 5 are done, and 4 / 5 * 0.5 = 0.4 is shown.
  EXPECT_EQ(progress.done, 4.0f);
  EXPECT_FLOAT_EQ(shown.load(), 0.4f);
  EXPECT_EQ(manager->FindObjectBeingIntegrated(abc[0]), nullptr) << "a live object is not read again";
  // One for the object loaded live before the batch and one for abc[1]; neither the repeat nor the
  // 0 makes an object.
  EXPECT_EQ(g_Constructed.load(), 2) << "one read for an ID listed twice";

  // The whole file: only what is neither live nor queued is read.
  LoadProgress whole;
  EXPECT_EQ(manager->LoadWholeFile(EPath("assets.asset"), nullptr, nullptr, -1, false, &whole), 0);
  // With no list given, the total is the number of objects in the file, whether they need reading
  // or not.
  EXPECT_EQ(whole.total, 3.0f);
  EXPECT_EQ(whole.done, 3.0f);
  EXPECT_EQ(g_Constructed.load(), 3) << "only the third object was neither live nor queued";
  manager->AwakeAllThreadLoadedObjects();
  EXPECT_EQ(AwokenIDs(), (std::vector<int>{abc[1], abc[2]}));
  EXPECT_EQ(FindObjectByInstanceID(abc[0]), live);

  EXPECT_EQ(manager->LoadWholeFile(EPath("missing.asset"), nullptr, nullptr, -1, false, nullptr), 1);
  EXPECT_FALSE(manager->HasPendingIntegration());
}

class SceneModeTest : public ThreadedLoadingTest
{
protected:
  // Locals 1, 2, 7: 1 refers to 7, 2 to local 9 (not in the file).
  void WriteScene()
  {
    SerializedFileWriter writer(9);
    LoadOrderAsset* seven = Keep(MakeStored<LoadOrderAsset>(1120));
    LoadOrderAsset* one = Keep(MakeStored<LoadOrderAsset>(1120));
    LoadOrderAsset* two = Keep(MakeStored<LoadOrderAsset>(1120));
    LoadOrderAsset* nine = Keep(MakeStored<LoadOrderAsset>(1120));
    one->m_Ref = seven;
    two->m_Ref = nine;
    // Mapping the targets gives references to them a local ID in the file. nine is mapped but
    // never added, which leaves two with a reference to an object that is not stored.
    writer.MapInstanceID(seven->GetInstanceID(), 0, 7);
    writer.MapInstanceID(nine->GetInstanceID(), 0, 9);
    writer.AddObject(1, *one);
    writer.AddObject(2, *two);
    writer.AddObject(7, *seven);
    ASSERT_TRUE(writer.WriteToFile(Path("scene.level")));
    DeleteMade();
  }
};

// The awake pass keeps the pointers it entered in the ID map; an awake that
// destroys a later object of the batch must not
// leave that pointer in use.
TEST_F(SceneModeTest, AwakeThatDestroysALaterObjectOfTheSceneSkipsIt)
{
  WriteAssets("scene.level", 4);
  const SInt32 locals[] = {1, 2, 3, 4};
  SInt32 scene[4] = {};
  ASSERT_EQ(manager->LoadWholeFile(EPath("scene.level"), locals, scene, 4, true, nullptr), 0);
  for (SInt32 id : scene)
    made.ids.push_back(id);
  Object* replacement = nullptr;
  // Acts in the first object's Awake, while the other three of the batch are still to come.
  // scene[2] is destroyed, and the replacement's ID lies beyond the batch so that it cannot be
  // mistaken for one of them.
  g_OnAwake = [&](int id) {
    if (id != scene[0])
      return;
    DeleteObjectInternal(FindObjectByInstanceID(scene[2]));
    // Something new is made meanwhile (it may take the freed block).
    replacement = CreateObjectOfClass(1120, scene[3] + 100, kMemBaseObject, kCreateObjectDefault);
    made.push_back(replacement);
  };
  manager->AwakeAllThreadLoadedObjects();
  EXPECT_EQ(AwokenIDs(), (std::vector<int>{scene[0], scene[1], scene[3]}));
  EXPECT_EQ(FindObjectByInstanceID(scene[2]), nullptr);
  ASSERT_NE(replacement, nullptr);
}

TEST_F(SceneModeTest, ReservesARunOfIDsForTheLoadOnly)
{
  WriteScene();
  manager->GetRemapper().SetHighestInstanceID(10020);
  const SInt32 locals[] = {1, 2, 7};
  SInt32 out[3] = {};
  ASSERT_EQ(manager->LoadWholeFile(EPath("scene.level"), locals, out, 3, true, nullptr), 0);
  // An object's ID is the highest ID + 2 + 2 * local ID: 10022 + 2, 10022 + 4 and 10022 + 14.
  // Locals 3 to 6 are not loaded but their IDs are used up, so the highest ends at 10036.
  EXPECT_EQ(std::vector<SInt32>(out, out + 3), (std::vector<SInt32>{10024, 10026, 10036}));
  EXPECT_EQ(manager->GetRemapper().GetHighestInstanceID(), 10036);
  EXPECT_EQ(manager->GetRemapper().GetReservedFile(), -1) << "the range is dropped afterwards";

  manager->AwakeAllThreadLoadedObjects();
  for (SInt32 id : out)
    made.push_back(FindObjectByInstanceID(id));
  LoadOrderAsset* one = static_cast<LoadOrderAsset*>(FindObjectByInstanceID(10024));
  LoadOrderAsset* two = static_cast<LoadOrderAsset*>(FindObjectByInstanceID(10026));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_FALSE(one->IsPersistent());
  EXPECT_EQ(one->m_Ref.GetInstanceID(), 10036);
  // Local 9 would become 10022 + 18 = 10040, beyond the run's end at 10036.
  EXPECT_EQ(two->m_Ref.GetInstanceID(), 0) << "a local ID past the run would name an ID given out later";
  EXPECT_EQ(AwokenIDs(), (std::vector<int>{10024, 10026, 10036}));
  // The next free ID, 10036 + 2, comes back instead of 10024, because a scene load does not record
  // its objects by path and local ID.
  EXPECT_EQ(manager->InstanceIDForPathAndLocalID(EPath("scene.level"), 1), 10038) << "no map entries were made";
}

TEST_F(SceneModeTest, ListedLocalIDsAreReadOnceEachInTheirFirstPlace)
{
  WriteScene();
  struct Case
  {
    std::vector<SInt32> locals;
    std::vector<SInt32> read;   // the local IDs whose objects are made
  };
  const Case cases[] = {
    {{1, 2, 7}, {1, 2, 7}},              // ascending: nothing can repeat
    {{7, 1, 7, 2, 1}, {7, 1, 2}},        // out of order with repeats
    {{2, 2, 2}, {2}},
    {{1, 7, 2, 7}, {1, 7, 2}},           // ascending, then a repeat
  };
  for (const Case& c : cases)
  {
    g_Constructed = 0;
    manager->GetRemapper().SetHighestInstanceID(20000);
    std::vector<SInt32> out(c.locals.size(), 0);
    ASSERT_EQ(manager->LoadWholeFile(EPath("scene.level"), c.locals.data(), out.data(), int(c.locals.size()), true, nullptr), 0);
    EXPECT_EQ(g_Constructed.load(), int(c.read.size()));
    g_AwakeLog.clear();
    manager->AwakeAllThreadLoadedObjects();
    std::vector<int> expected;
    for (SInt32 local : c.read)
      expected.push_back(20002 + 2 * local);
    // The scene is awoken by ID, not in the order read: {7, 1, 2} gives 20016, 20004, 20006,
    // expected as 20004, 20006, 20016.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(AwokenIDs(), expected);
    for (int id : expected)
      made.push_back(FindObjectByInstanceID(id));
    DeleteMade();
  }
}

TEST_F(SceneModeTest, BadLocalIDsNeverReachIDsInUse)
{
  WriteScene();
  struct Case
  {
    const char* name;
    SInt32 highest;
    std::vector<SInt32> locals;
    int result;
    std::vector<SInt32> out;
    const char* message;
  };
  // Negative: 10022 + 2 * (-3) = 10016, the ID of the object made below, so that entry is skipped
  // and its slot in out stays 0 while the others load. Overflow: INT32_MAX - 101 + 2 + 2 * 1000 is
  // past INT32_MAX, and the whole load is refused, although local ID 1 alone would fit.
  const Case cases[] = {
    {"negative", 10020, {1, -3, 7}, 0, {10024, 0, 10036}, "Object with negative local ID -3 in scene file"},
    {"overflow", INT32_MAX - 101, {1, 1000}, 1, {0, 0}, "cannot be loaded: its local IDs do not fit in the instance IDs left"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // An object already using the ID that first + 2 * (-3) would give.
    Object* inUse = CreateObjectOfClass(1120, 10016, kMemBaseObject, kCreateObjectDefault);
    made.push_back(inUse);
    g_Constructed = 0;
    manager->GetRemapper().SetHighestInstanceID(c.highest);
    std::vector<SInt32> out(c.locals.size(), 0);
    LogCapture log;
    EXPECT_EQ(manager->LoadWholeFile(EPath("scene.level"), c.locals.data(), out.data(), int(c.locals.size()), true, nullptr), c.result);
    EXPECT_EQ(out, c.out);
    EXPECT_NE(log.Text().find(c.message), std::string::npos) << log.Text();
    if (c.result != 0)
    {
      EXPECT_EQ(manager->GetRemapper().GetHighestInstanceID(), c.highest);
    }
    manager->AwakeAllThreadLoadedObjects();
    EXPECT_EQ(log.Text().find("already used"), std::string::npos) << log.Text();
    EXPECT_EQ(FindObjectByInstanceID(10016), inUse);
    for (SInt32 id : out)
      if (Object* object = FindObjectByInstanceID(id))
        DeleteObjectInternal(object);
    DeleteObjectInternal(inUse);
  }
}

TEST_F(ThreadedLoadingTest, LoadingThreadHandsOverThroughWaitForIntegration)
{
  WriteAssets("assets.asset", 4);
  std::vector<SInt32> all = IDsOf("assets.asset", 4);
  // WaitForIntegration is what permits the frames to integrate: it holds the loading thread until
  // the main thread has emptied the queue.
  LoadingThread loader(preload, [&] {
    manager->LoadObjectsThreaded(all.data(), 4, nullptr);
    manager->WaitForIntegration();
  });
  // The frames: integration within each frame's budget until the loader stops waiting.
  while (!loader.IsDone())
    preload.FrameUpdate();
  loader.Join();
  EXPECT_EQ(g_AwakeLog, (std::vector<AwakeRecord>{{all[0], 3}, {all[1], 3}, {all[2], 3}, {all[3], 3}}));
  EXPECT_FALSE(manager->HasPendingIntegration());

  // Nobody waits any more: nothing is integrated in the frames after.
  for (SInt32 id : all)
    DeleteObjectInternal(FindObjectByInstanceID(id));
  manager->LoadObjectsThreaded(all.data(), 4, nullptr);
  g_AwakeLog.clear();
  preload.FrameUpdate();
  manager->IntegrateWithinBudget(1e9);
  EXPECT_TRUE(g_AwakeLog.empty());
  EXPECT_TRUE(manager->HasPendingIntegration());
}

// A level: the shared assets are integrated frame by frame, the scene's objects
// are taken over at once and awoken in bucket order.
TEST_F(ThreadedLoadingTest, LevelLoadHandsTheSceneOverToTheMainThread)
{
  WriteAssets("sharedassets0.assets", 2);
  WriteAssets("level0", 3);
  std::vector<SInt32> shared = IDsOf("sharedassets0.assets", 2);
  // The level gets its own run of IDs above 20000, while the shared assets, whose IDs were given
  // out before, keep theirs.
  manager->GetRemapper().SetHighestInstanceID(20000);
  LoadLevelOperation* op = QueueLevelLoadOperation(EPath("level0"), EPath("sharedassets0.assets"), 1, kLoadLevelSingle, false);
  while (!op->IsDone())
    GetPreloadManager()->FrameUpdate();
  op->RemoveReference();
  DestroyPreloadManager();

  // The scene's run starts after the highest persistent ID.
  const int scene[] = {20004, 20006, 20008};
  // The scene IDs are 20002 + 2 * local ID for locals 1 to 3. Shared assets come first, so they
  // are awake before the scene objects that may refer to them.
  EXPECT_EQ(g_AwakeLog, (std::vector<AwakeRecord>{{shared[0], 3}, {shared[1], 3}, {scene[0], 3}, {scene[1], 3}, {scene[2], 3}}));
  for (int id : scene)
  {
    Object* object = FindObjectByInstanceID(id);
    made.push_back(object);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->IsPersistent());
  }
  EXPECT_FALSE(manager->IsStreamLoaded(EPath("level0")));
  EXPECT_TRUE(FindObjectByInstanceID(shared[0])->IsPersistent());
  EXPECT_FALSE(manager->HasPendingIntegration());
}

// The loading thread dereferences the IDs the main thread loads at the same
// time. Each ID must be read once: a second read makes a twin that loses the
// map entry and leaks.
TEST_F(ThreadedLoadingTest, BothThreadsLoadingTheSameIDsReadEachOnce)
{
  const int kCount = 300;
  const int kRounds = 8;
  WriteAssets("assets.asset", kCount);
  std::vector<SInt32> all = IDsOf("assets.asset", kCount);
  for (int round = 0; round < kRounds; ++round)
  {
    SCOPED_TRACE(round);
    g_Constructed = 0;
    // Holds the loading thread in a spin until the main thread is ready, so both walk the list
    // from the same start and meet on the same IDs.
    std::atomic<bool> go{false};
    LoadingThread loader(preload, [&] {
      while (!go.load())
        ;
      for (SInt32 id : all)
        GetObjectByInstanceIDAnyThread(id);
    });
    go = true;
    for (SInt32 id : all)
      ASSERT_NE(LoadObjectByInstanceID(id), nullptr);
    loader.Join();
    LogCapture log;
    // The main thread has loaded each ID itself by now, so this handles only leftovers: a twin
    // would come to light through the construction count or the log.
    manager->AwakeAllThreadLoadedObjects();
    EXPECT_EQ(g_Constructed.load(), kCount);
    EXPECT_EQ(log.Text(), "");
    for (SInt32 id : all)
    {
      Object* object = FindObjectByInstanceID(id);
      ASSERT_NE(object, nullptr);
      DeleteObjectInternal(object);
    }
  }
}
}

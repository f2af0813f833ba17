/*
 * Checks how objects get instance IDs, how they are found, loaded and deleted by ID, and how the
 * map behind this stores them. The object tests go through the engine's process-wide counter and
 * map, so they use explicit IDs that don't clash and delete what they create. The table tests use
 * InstanceIDMap values of their own with made-up pointers that are compared but not dereferenced,
 * up to a step-by-step comparison with google::dense_hash_map. The last group installs a fake
 * scripting runtime and follows the handle an object holds on its script wrapper through binding,
 * weakening, restoring and destruction.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>
#include <sparsehash/dense_hash_map>
#include "ObjectTestSupport.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ScriptWrapperFunctions.h"

namespace
{
  class InstanceIDTest : public ::testing::Test
  {
  protected:
    void SetUp() override { EnsureEngineClassesRegistered(); }

    // An ID of 0 asks for a fresh runtime ID, and the default creation mode also enters the object
    // in the instance ID map, so FindObjectByInstanceID answers at once. The caller has to pass
    // the object to DeleteObject.
    static Object* MakeRuntimeObject() { return CreateObjectOfClass(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault); }
  };
}

namespace
{
  // Number of IDs that differ from the expected sequence.
  int CheckRuntimeIDSequence()
  {
    EnsureEngineClassesRegistered();
    // Becomes the exit status of the child process: 0 for the full sequence, otherwise the number
    // of wrong IDs, at most 5.
    int failures = 0;
    const int expectedBefore[] = {-12, -14, -16};
    Object* made[5];
    for (int i = 0; i < 3; ++i)
    {
      made[i] = CreateObjectOfClass(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
      failures += made[i]->GetInstanceID() != expectedBefore[i];
    }
    // After -12, -14 and -16 the counter jumps, and the next object gets -10002; the steps of two
    // then go on with -10004.
    LowerRuntimeInstanceIDCounter();
    made[3] = CreateObjectOfClass(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    failures += made[3]->GetInstanceID() != -10002;
    // Already below -10000: lowering again changes nothing.
    LowerRuntimeInstanceIDCounter();
    made[4] = CreateObjectOfClass(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
    failures += made[4]->GetInstanceID() != -10004;
    for (Object* o : made)
      DeleteObject(o);
    return failures;
  }
}

// The counter is process-wide and only goes down, so the sequence from its
// initial value is checked in a fresh process (the threadsafe death-test style
// re-runs this test alone).
TEST(InstanceIDSequence, RuntimeIDsStartAtMinus12AndAreLoweredOnce)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(CheckRuntimeIDSequence()), ::testing::ExitedWithCode(0), "");
}

TEST_F(InstanceIDTest, RuntimeIDsAreEvenNegativeAndNeverReused)
{
  Object* first = MakeRuntimeObject();
  int firstID = first->GetInstanceID();
  DeleteObject(first);
  Object* second = MakeRuntimeObject();
  EXPECT_LT(second->GetInstanceID(), firstID);
  // The remainder of an odd negative number is -1 in C++, so comparing with 0 checks evenness for
  // negative IDs too; -13 % 2 would fail it.
  EXPECT_EQ(second->GetInstanceID() % 2, 0);
  EXPECT_EQ(FindObjectByInstanceID(firstID), nullptr);
  DeleteObject(second);
}

TEST_F(InstanceIDTest, ReservedAndDestroyedIDsAreNeverFound)
{
  Object* a = MakeRuntimeObject();
  Object* b = MakeRuntimeObject();
  int bID = b->GetInstanceID();
  // 0 stands for no object, and -1 and -2 are the two keys the map keeps for its own bookkeeping,
  // so a lookup of these must come back empty instead of matching an unused bucket.
  for (int id : {0, -1, -2})
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr) << id;
  EXPECT_EQ(FindObjectByInstanceID(a->GetInstanceID()), a);
  DeleteObject(b);
  EXPECT_EQ(FindObjectByInstanceID(bID), nullptr);
  EXPECT_EQ(FindObjectByInstanceIDLocked(bID), nullptr);
  EXPECT_EQ(FindObjectByInstanceID(a->GetInstanceID()), a);
  DeleteObject(a);
}

TEST_F(InstanceIDTest, LoadingThreadObjectIsNotFoundUntilInserted)
{
  // In this mode the object carries its ID from the start but stays out of the map. Lookups see it
  // only after the explicit insert below, while deletion needs no separate removal.
  Object* object = CreateObjectOfClass(ClassID::EditorExtension, 20002, kMemBaseObject, kCreateObjectFromNonMainThread);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetInstanceID(), 20002);
  EXPECT_EQ(FindObjectByInstanceID(20002), nullptr);
  InsertIntoInstanceIDMap(object);
  EXPECT_EQ(FindObjectByInstanceID(20002), object);
  DeleteObject(object);
  EXPECT_EQ(FindObjectByInstanceID(20002), nullptr);
}

TEST_F(InstanceIDTest, ClashingInsertIsReportedAndKeepsTheFirstObject)
{
  Object* first = CreateObjectOfClass(ClassID::EditorExtension, 20004, kMemBaseObject, kCreateObjectDefault);
  ::testing::internal::CaptureStdout();
  // The clash doesn't stop creation: a second object comes back, but the map goes on pointing to
  // the first. The report goes to standard output, hence the capture around this call.
  Object* second = CreateObjectOfClass(ClassID::EditorExtension, 20004, kMemBaseObject, kCreateObjectDefault);
  std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Instance ID 20004 is already used by another object"), std::string::npos) << log;
  EXPECT_EQ(FindObjectByInstanceID(20004), first);

  // Destroying the refused object must not take the first one's entry with it.
  DeleteObject(second);
  EXPECT_EQ(FindObjectByInstanceID(20004), first);
  DeleteObject(first);
  EXPECT_EQ(FindObjectByInstanceID(20004), nullptr);
}

TEST_F(InstanceIDTest, ReassigningAnIDDropsTheOldEntry)
{
  Object* object = MakeRuntimeObject();
  int oldID = object->GetInstanceID();
  // A new ID for an object that is already in the map means two changes: the entry under the old
  // ID goes and one under the new ID comes. Left behind, the old entry would dangle after the
  // deletion below.
  AssignRuntimeInstanceID(object);
  EXPECT_NE(object->GetInstanceID(), oldID);
  EXPECT_EQ(FindObjectByInstanceID(oldID), nullptr);
  EXPECT_EQ(FindObjectByInstanceID(object->GetInstanceID()), object);
  int newID = object->GetInstanceID();
  DeleteObject(object);
  EXPECT_EQ(FindObjectByInstanceID(newID), nullptr);
}

TEST_F(InstanceIDTest, InsertingTheSameObjectAgainIsQuiet)
{
  Object* object = MakeRuntimeObject();
  ::testing::internal::CaptureStdout();
  InsertIntoInstanceIDMap(object);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  DeleteObject(object);
}

TEST_F(InstanceIDTest, IDsReservedByTheMapAreRefused)
{
  for (int id : {-1, -2})
  {
    Object* object = CreateObjectOfClass(ClassID::EditorExtension, id, kMemBaseObject, kCreateObjectFromNonMainThread);
    ::testing::internal::CaptureStdout();
    InsertIntoInstanceIDMap(object);
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("cannot be entered in the instance ID map"), std::string::npos) << log;
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
    DeleteObject(object);
  }
}

TEST_F(InstanceIDTest, LoadByInstanceIDAsksThePersistentManagerOnlyForPositiveIDs)
{
  ScopedPersistentManager pm;
  pm.manager.stored.push_back({30002, ClassID::EditorExtension});
  EXPECT_EQ(LoadObjectByInstanceID(0), nullptr);
  EXPECT_EQ(LoadObjectByInstanceID(-12), nullptr);
  // An empty call list shows that 0 and the negative ID were turned away before the manager was
  // asked. Negative IDs belong to runtime objects, which are not loaded from a file.
  EXPECT_TRUE(pm.manager.loadCalls.empty());

  Object* loaded = LoadObjectByInstanceID(30002);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(FindObjectByInstanceID(30002), loaded);
  EXPECT_EQ(LoadObjectByInstanceID(30004), nullptr);
  EXPECT_TRUE(IsObjectAvailable(30002));
  EXPECT_FALSE(IsObjectAvailable(30004));
  EXPECT_FALSE(IsObjectAvailable(0));
  DeleteObject(loaded);
}

TEST_F(InstanceIDTest, DeletionDetachesPersistentObjectsFromTheirFileFirst)
{
  ScopedPersistentManager pm;
  Object* persistent = CreateObjectOfClass(ClassID::EditorExtension, 30006, kMemBaseObject, kCreateObjectDefault);
  persistent->SetIsPersistent(true);
  Object* runtime = MakeRuntimeObject();

  DeleteObject(runtime);
  EXPECT_TRUE(pm.manager.detachCalls.empty());
  DeleteObject(persistent);
  ASSERT_EQ(pm.manager.detachCalls.size(), 1u);
  EXPECT_EQ(pm.manager.detachCalls[0].instanceID, 30006);
  EXPECT_EQ(pm.manager.detachCalls[0].mode, 1);
  // wasLive tells that the object was still live when the manager was called; detaching after the
  // removal would record false. The mode tells the two paths apart: 1 from DeleteObject, 0 from
  // DeleteObjectByInstanceID.
  EXPECT_TRUE(pm.manager.detachCalls[0].wasLive);
  EXPECT_EQ(FindObjectByInstanceID(30006), nullptr);

  // By ID: detached with mode 0 even when nothing is live.
  DeleteObjectByInstanceID(30008);
  ASSERT_EQ(pm.manager.detachCalls.size(), 2u);
  EXPECT_EQ(pm.manager.detachCalls[1].instanceID, 30008);
  EXPECT_EQ(pm.manager.detachCalls[1].mode, 0);
  EXPECT_FALSE(pm.manager.detachCalls[1].wasLive);

  Object* byID = MakeRuntimeObject();
  int id = byID->GetInstanceID();
  DeleteObjectByInstanceID(id);
  EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
}

TEST_F(InstanceIDTest, DeletingNullDoesNothing)
{
  DeleteObject(nullptr);
  DeleteObjectInternal(nullptr);
  DeleteObjectByInstanceID(0);
}

TEST_F(InstanceIDTest, ClearLiveInstanceIDsZeroesOnlyLiveOnes)
{
  Object* a = MakeRuntimeObject();
  // One live ID, one that nothing uses, a 0 that is already clear and a negative one without an
  // object. Just the first may change: [live, 40002, 0, -3] becomes [0, 40002, 0, -3].
  int ids[] = {a->GetInstanceID(), 40002, 0, -3};
  EnterObjectLock();
  ClearLiveInstanceIDs(ids, 4);
  LeaveObjectLock();
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 40002);
  EXPECT_EQ(ids[3], -3);
  DeleteObject(a);
}

TEST_F(InstanceIDTest, ConstructionLeavesEveryFieldClear)
{
  EditorExtension object(kMemBaseObject, kCreateObjectDefault);
  EXPECT_EQ(object.GetInstanceID(), 0);
  EXPECT_FALSE(object.IsPersistent());
  EXPECT_EQ(object.GetHideFlags(), 0);
  EXPECT_EQ(object.GetMemoryLabel(), kMemBaseObject);
  EXPECT_EQ(object.GetScriptWrapperHandle(), 0u);
  EXPECT_EQ(object.GetCachedScriptWrapper(), nullptr);
  object.SetHideFlags(0x1D);   // only the low four bits are kept
  EXPECT_EQ(object.GetHideFlags(), 0xD);
  // Setting all eight mark bits must not spill into the hide flags, which still read 0xD.
  // ClearCopiedLinks then has to clear the flags and leave the marks at 0xFF.
  object.SetCollectionMarks(0xFF);
  EXPECT_EQ(object.GetHideFlags(), 0xD);
  object.ClearCopiedLinks();
  EXPECT_EQ(object.GetHideFlags(), 0);
  EXPECT_EQ(object.GetCollectionMarks(), 0xFFu);
  object.SetIsPersistent(true);
  EXPECT_TRUE(object.IsPersistent());
  object.SetIsPersistent(false);
  EXPECT_FALSE(object.IsPersistent());
}

TEST_F(InstanceIDTest, LookupsFromAnotherThreadUnderTheLock)
{
  Object* stable = MakeRuntimeObject();
  const int stableID = stable->GetInstanceID();
  std::atomic<bool> done{false};
  std::atomic<int> wrongAnswers{0};
  std::atomic<int> lookups{0};

  std::thread loader([&] {
    while (!done.load(std::memory_order_acquire))
    {
      if (FindObjectByInstanceIDLocked(stableID) != stable)
        wrongAnswers.fetch_add(1);
      if (GetObjectByInstanceIDAnyThread(stableID) != stable)
        wrongAnswers.fetch_add(1);
      lookups.fetch_add(1, std::memory_order_relaxed);
    }
  });
  // The main thread keeps changing the map (growth, erasure, shrinking).
  for (int round = 0; round < 50; ++round)
  {
    // Each round adds 200 entries and erases them again. The first insert after erasures can refit
    // the table, which moves the entry of stable to another bucket while the loader is searching
    // for it.
    Object* made[200];
    for (Object*& o : made)
      o = MakeRuntimeObject();
    for (Object* o : made)
      DeleteObject(o);
  }
  done.store(true, std::memory_order_release);
  loader.join();
  EXPECT_EQ(wrongAnswers.load(), 0);
  EXPECT_EQ(FindObjectByInstanceID(stableID), stable);
  DeleteObject(stable);
}

TEST_F(InstanceIDTest, AnyThreadLookupLoadsInTheBackgroundOffTheMainThread)
{
  ScopedPersistentManager pm;
  // A non-null marker that is never dereferenced: only a null result written by the thread can
  // make the check below pass.
  Object* mainResult = reinterpret_cast<Object*>(1);
  std::thread other([&] { mainResult = GetObjectByInstanceIDAnyThread(50002); });
  other.join();
  // Off the main thread a miss returns null at once and leaves one request for a background load;
  // loadCalls stays empty because the direct load isn't used there.
  EXPECT_EQ(mainResult, nullptr);
  ASSERT_EQ(pm.manager.backgroundLoadCalls.size(), 1u);
  EXPECT_EQ(pm.manager.backgroundLoadCalls[0], 50002);
  EXPECT_TRUE(pm.manager.loadCalls.empty());

  EXPECT_EQ(GetObjectByInstanceIDAnyThread(50002), nullptr);
  ASSERT_EQ(pm.manager.loadCalls.size(), 1u);
  EXPECT_EQ(GetObjectByInstanceIDAnyThread(0), nullptr);
  EXPECT_EQ(pm.manager.loadCalls.size(), 1u);
}

// ---------------------------------------------------------------- the map itself

TEST(InstanceIDMapTable, HashIsJenkinsOnTheUnsignedID)
{
  // The hash decides the home bucket of an ID and with it the order of iteration, so its values
  // are pinned. A negative ID is hashed by its 32-bit pattern: -12 goes in as 0xFFFFFFF4.
  InstanceIDHash hash;
  EXPECT_EQ(hash(0), 0x6b4ed927u);
  EXPECT_EQ(hash(2), 0xe267b84cu);
  EXPECT_EQ(hash(-12), 0x8a5e3b9bu);
  EXPECT_EQ(hash(10002), 0x3ebe7d8bu);
}

TEST(InstanceIDMapTable, StartsWith131072BucketsAndShrinksAfterErasure)
{
  InstanceIDMap map;
  EXPECT_EQ(map.BucketCount(), 131072u);
  Object* fake = reinterpret_cast<Object*>(alignof(Object) * 16);
  for (int i = 1; i <= 100; ++i)
    map.Insert(i * 2, fake);
  EXPECT_EQ(map.BucketCount(), 131072u);
  EXPECT_TRUE(map.EraseIfMapsTo(2, fake));
  // The first insert after an erasure fits the table to the live entries.
  map.Insert(1000, fake);
  // 100 entries, less the erased ID 2, plus 1000, make 100 again. At a load of at most one half,
  // 128 buckets would hold only 64 of them, so the fit is 256.
  EXPECT_EQ(map.Size(), 100u);
  EXPECT_EQ(map.BucketCount(), 256u);
  EXPECT_EQ(map.Find(4), fake);
  EXPECT_EQ(map.Find(2), nullptr);
}

TEST(InstanceIDMapTable, EraseOnlyRemovesTheEntryOfThatObject)
{
  InstanceIDMap map(32);
  Object* a = reinterpret_cast<Object*>(std::uintptr_t(0x1000));
  Object* b = reinterpret_cast<Object*>(std::uintptr_t(0x2000));
  // Insert returns the object the map holds for the ID afterwards. A caller detects a clash by
  // comparing it with the one passed in: b goes in, a comes back.
  EXPECT_EQ(map.Insert(10, a), a);
  EXPECT_EQ(map.Insert(10, b), a);
  EXPECT_FALSE(map.EraseIfMapsTo(10, b));
  EXPECT_EQ(map.Find(10), a);
  EXPECT_FALSE(map.EraseIfMapsTo(-1, a));
  EXPECT_FALSE(map.EraseIfMapsTo(-2, a));
  EXPECT_TRUE(map.EraseIfMapsTo(10, a));
  EXPECT_EQ(map.Find(10), nullptr);
}

namespace
{
  Object* FakeObject(int n) { return reinterpret_cast<Object*>(std::uintptr_t(n) * 16); }

  // IDs that share a home bucket in a table of bucketCount buckets.
  std::vector<int> IDsWithHomeBucket(std::size_t bucketCount, std::size_t bucket, int count)
  {
    // Masking with bucketCount - 1 gives the home bucket only for a power of two. In a table of
    // 32, ID 2 hashes to 0xe267b84c, and its low five bits make bucket 12. bucket must lie below
    // bucketCount, or no ID can match and the loop has nothing to stop it.
    std::vector<int> ids;
    for (int id = 1; int(ids.size()) < count; ++id)
      if ((InstanceIDHash()(id) & (bucketCount - 1)) == bucket)
        ids.push_back(id);
    return ids;
  }

  std::vector<std::pair<int, Object*>> Entries(const InstanceIDMap& map)
  {
    std::vector<std::pair<int, Object*>> entries;
    map.ForEach([&](int id, Object* object) { entries.emplace_back(id, object); });
    return entries;
  }
}

TEST(InstanceIDMapTable, ErasedEntriesKeepLaterOnesOfTheirProbePathReachable)
{
  InstanceIDMap map(32);
  // All four start at bucket 5, so each insert after the first has to probe past the earlier ones.
  // Four entries are far below the growth limit of 32 buckets.
  std::vector<int> ids = IDsWithHomeBucket(map.BucketCount(), 5, 4);
  for (int i = 0; i < 4; ++i)
    map.Insert(ids[size_t(i)], FakeObject(i + 1));
  // Gaps in the middle and at the head of the path.
  EXPECT_TRUE(map.EraseIfMapsTo(ids[1], FakeObject(2)));
  EXPECT_TRUE(map.EraseIfMapsTo(ids[0], FakeObject(1)));
  EXPECT_EQ(map.Find(ids[0]), nullptr);
  EXPECT_EQ(map.Find(ids[1]), nullptr);
  // An erased bucket must count as passed over, not as the end of the path. If it read as empty,
  // the search for ids[2] would stop at bucket 5 and miss it.
  EXPECT_EQ(map.Find(ids[2]), FakeObject(3));
  EXPECT_EQ(map.Find(ids[3]), FakeObject(4));
  // A present ID is not entered a second time into an earlier gap.
  EXPECT_EQ(map.Insert(ids[3], FakeObject(9)), FakeObject(4));
  EXPECT_EQ(map.Size(), 2u);
  // A stale entry stays gone when its ID comes back with another object.
  EXPECT_EQ(map.Insert(ids[1], FakeObject(7)), FakeObject(7));
  EXPECT_EQ(map.Find(ids[1]), FakeObject(7));
  EXPECT_FALSE(map.EraseIfMapsTo(ids[1], FakeObject(2)));
  EXPECT_EQ(map.Size(), 3u);
  EXPECT_EQ(map.BucketCount(), 32u);
}

TEST(InstanceIDMapTable, GrowsDuringABatchWithPrefetchesAhead)
{
  // Fewer reserved than inserted: the table regrows between a prefetch and the
  // insert it was made for.
  InstanceIDMap map(32);
  map.Reserve(10);
  const int kCount = 5000;
  for (int i = 0; i < kCount; ++i)
  {
    // Prefetching looks eight inserts ahead and stops where the batch ends. It is only a hint:
    // after growth the prefetched address belongs to the old table, and the insert has to find its
    // bucket anew.
    if (i + 8 < kCount)
      map.Prefetch(10000 + 2 * (i + 8));
    map.Insert(10000 + 2 * i, FakeObject(i + 1));
  }
  EXPECT_EQ(map.Size(), std::size_t(kCount));
  EXPECT_GT(map.BucketCount(), 2u * kCount);
  int missing = 0;
  for (int i = 0; i < kCount; ++i)
    missing += map.Find(10000 + 2 * i) != FakeObject(i + 1);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(map.Find(10001), nullptr);
}

// A batch insert must leave the table exactly as one insert each would: the
// answers, the growth (and a shrink pending from erasures) and the layout.
TEST(InstanceIDMapTable, BatchInsertMatchesOneInsertEach)
{
  // before is the number of entries inserted first, and eraseBefore the step at which they are
  // erased again: 0 erases none, 1 all, and 2 every second one, which leaves 750 of 1500. batch is
  // the number of IDs inserted afterwards.
  struct Case { const char* name; std::size_t buckets; int before; int eraseBefore; int batch; bool reserve; };
  const Case cases[] = {
    {"grows mid-batch", 32, 0, 0, 3000, false},
    {"reserved, reuses deleted buckets", 4096, 1500, 2, 1200, true},
    {"shrink pending from erasures", 131072, 2000, 1, 40, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    InstanceIDMap single(c.buckets), batched(c.buckets);
    for (int i = 0; i < c.before; ++i)
    {
      single.Insert(2 * i + 2, FakeObject(i + 1));
      batched.Insert(2 * i + 2, FakeObject(i + 1));
    }
    if (c.eraseBefore != 0)
      for (int i = 0; i < c.before; i += c.eraseBefore)
      {
        single.EraseIfMapsTo(2 * i + 2, FakeObject(i + 1));
        batched.EraseIfMapsTo(2 * i + 2, FakeObject(i + 1));
      }
    // New IDs, IDs still present (refused), and one repeated inside the batch.
    std::vector<int> ids;
    std::vector<Object*> objects;
    for (int i = 0; i < c.batch; ++i)
    {
      // Every seventh position picks from the first range of IDs. With before = 1500, i = 3 gives
      // ID 8, which is still present, and i = 10 gives 22, which was erased and comes back. The +
      // 1 keeps the modulus above zero when before is 0.
      int id = i % 7 == 3 ? 2 * (i % (c.before + 1)) + 2 : 100000 + 2 * i;
      // Position 5 repeats the ID of position 4, 100008, so the second insert must be refused
      // because of an entry made in the same batch.
      ids.push_back(i % 11 == 5 && i > 0 ? ids[size_t(i) - 1] : id);
      objects.push_back(FakeObject(50000 + i));
    }
    if (c.reserve)
    {
      single.Reserve(ids.size());
      batched.Reserve(ids.size());
    }
    std::vector<Object*> expected, present(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
      expected.push_back(single.Insert(ids[i], objects[i]));
    batched.InsertBatch(ids.data(), objects.data(), ids.size(), present.data());
    EXPECT_EQ(present, expected);
    EXPECT_EQ(batched.Size(), single.Size());
    EXPECT_EQ(batched.BucketCount(), single.BucketCount());
    EXPECT_EQ(Entries(batched), Entries(single));
  }
}

// The table replaced a library hash map; bucket counts, what is found and the
// order of iteration (what unsorted object searches return) must stay as they were.
TEST(InstanceIDMapTable, BehavesAsTheLibraryTableItReplaced)
{
  struct Case { const char* name; std::size_t buckets; int idRange; int steps; int eraseOneIn; int reserveOneIn; };
  const Case cases[] = {
    {"small, mostly inserts", 32, 400, 3000, 4, 0},
    {"small, heavy churn", 32, 60, 4000, 2, 0},
    {"default size, with reserves", InstanceIDMap::kInitialBucketCount, 200000, 20000, 3, 500},
    {"growth then mass erasure", 0, 5000, 12000, 2, 97},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    InstanceIDMap map(c.buckets);
    // The library takes an expected number of entries instead of buckets. At half load 32 buckets
    // correspond to 32 / 2 - 1 = 15 entries, while 16 would already double the table. The
    // assertion below makes sure that both start at the same size.
    google::dense_hash_map<int, Object*, InstanceIDHash> reference(c.buckets > 2 ? c.buckets / 2 - 1 : 0);
    reference.set_empty_key(-1);
    reference.set_deleted_key(-2);
    ASSERT_EQ(map.BucketCount(), reference.bucket_count());
    std::uint32_t seed = 12345;
    // Unsigned overflow wraps, as the generator needs. The low bits of such a sequence repeat
    // after few steps, so the shift drops eight of them.
    auto next = [&]() { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    int mismatches = 0;
    for (int step = 0; step < c.steps && mismatches == 0; ++step)
    {
      // Runs of erasures in the last case's second half shrink the table.
      bool erasing = c.idRange == 5000 && step > c.steps / 2 ? next() % 8 != 0 : next() % unsigned(c.eraseOneIn) == 0;
      int id = int(next() % unsigned(c.idRange)) * 2 + 2;
      if (c.reserveOneIn != 0 && next() % unsigned(c.reserveOneIn) == 0)
      {
        std::size_t more = next() % 3000;
        // Reserve takes the number of entries to come, resize the total, so the current size is
        // added for the library.
        map.Reserve(more);
        reference.resize(reference.size() + more);
      }
      if (erasing)
      {
        auto it = reference.find(id);
        bool expected = it != reference.end();
        if (expected)
          reference.erase(it);
        mismatches += map.EraseIfMapsTo(id, FakeObject(id)) != expected;
      }
      else
      {
        Object* expected = reference.insert(std::make_pair(id, FakeObject(id))).first->second;
        mismatches += map.Insert(id, FakeObject(id)) != expected;
      }
      mismatches += map.Size() != reference.size() || map.BucketCount() != reference.bucket_count();
      int probe = int(next() % unsigned(c.idRange)) * 2 + 2;
      auto found = reference.find(probe);
      mismatches += map.Find(probe) != (found == reference.end() ? nullptr : found->second);
      if (step % 97 == 0)
      {
        std::vector<std::pair<int, Object*>> expected(reference.begin(), reference.end());
        mismatches += Entries(map) != expected;
      }
    }
    EXPECT_EQ(mismatches, 0);
    std::vector<std::pair<int, Object*>> expected(reference.begin(), reference.end());
    EXPECT_EQ(Entries(map), expected);
  }
}

// ---------------------------------------------------------------- script wrappers

namespace
{
  // A scripting runtime stand-in: handle n refers to slot n; "collecting" a
  // wrapper empties the slots of its weak handles.
  struct FakeWrapper { Object* native = nullptr; };
  struct FakeRuntime
  {
    // A freed handle keeps its slot with live set to false, and slots aren't reused. That way a
    // handle freed twice is noticed, and its number can't belong to a newer one.
    struct Handle { MonoObject* target; bool weak; bool live; };
    std::vector<Handle> handles{{nullptr, false, false}};   // 0 is never valid
    int liveHandles() const { int n = 0; for (const Handle& h : handles) n += h.live; return n; }
  };
  // The runtime callbacks are plain functions without a context argument, so they reach the
  // current test's runtime through this pointer. SetUp sets it and TearDown clears it; a callback
  // outside that span would use null.
  FakeRuntime* g_Runtime = nullptr;

  std::uint32_t NewHandle(MonoObject* o, bool) { g_Runtime->handles.push_back({o, false, true}); return std::uint32_t(g_Runtime->handles.size() - 1); }
  std::uint32_t NewWeak(MonoObject* o, bool) { g_Runtime->handles.push_back({o, true, true}); return std::uint32_t(g_Runtime->handles.size() - 1); }
  MonoObject* GetTarget(std::uint32_t h) { return g_Runtime->handles[h].target; }
  void FreeHandle(std::uint32_t h) { EXPECT_TRUE(g_Runtime->handles[h].live) << "double free of handle " << h; g_Runtime->handles[h].live = false; }
  void SetNative(MonoObject* w, Object* o) { reinterpret_cast<FakeWrapper*>(w)->native = o; }

  class ScriptWrapperTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      EnsureEngineClassesRegistered();
      g_Runtime = &runtime;
      static ScriptWrapperFunctions fns;   // installed, not copied
      fns.gchandleNew = NewHandle;
      fns.gchandleNewWeakref = NewWeak;
      fns.gchandleGetTarget = GetTarget;
      fns.gchandleFree = FreeHandle;
      fns.setWrapperNativeObject = SetNative;
      SetScriptWrapperFunctions(&fns);
    }
    void TearDown() override
    {
      SetScriptWrapperFunctions(nullptr);
      g_Runtime = nullptr;
    }
    MonoObject* Bind(Object* object, FakeWrapper& wrapper)
    {
      // The link is made in both directions: the wrapper points to the object, and the object
      // takes a handle on the wrapper. The wrapper has to outlive that link, because unbinding
      // writes to its native field.
      wrapper.native = object;
      MonoObject* w = reinterpret_cast<MonoObject*>(&wrapper);
      object->SetCachedScriptWrapper(w);
      return w;
    }
    FakeRuntime runtime;
  };
}

TEST_F(ScriptWrapperTest, DestructionDetachesTheWrapperAndFreesItsHandle)
{
  Object* object = CreateObjectOfClass(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
  FakeWrapper wrapper;
  Bind(object, wrapper);
  EXPECT_NE(object->GetScriptWrapperHandle(), 0u);
  EXPECT_EQ(runtime.liveHandles(), 1);
  DeleteObject(object);
  EXPECT_EQ(wrapper.native, nullptr);
  EXPECT_EQ(runtime.liveHandles(), 0);
}

TEST_F(ScriptWrapperTest, ClearingTheWrapperFreesTheHandle)
{
  EditorExtension object(kMemBaseObject, kCreateObjectDefault);
  object.SetCachedScriptWrapper(nullptr);   // nothing cached: nothing happens
  EXPECT_EQ(runtime.liveHandles(), 0);
  FakeWrapper wrapper;
  Bind(&object, wrapper);
  object.SetCachedScriptWrapper(nullptr);
  EXPECT_EQ(wrapper.native, nullptr);
  EXPECT_EQ(object.GetScriptWrapperHandle(), 0u);
  EXPECT_EQ(object.GetCachedScriptWrapper(), nullptr);
  EXPECT_EQ(runtime.liveHandles(), 0);
}

TEST_F(ScriptWrapperTest, WeakenedWrapperThatSurvivesIsRestored)
{
  EditorExtension object(kMemBaseObject, kCreateObjectDefault);
  FakeWrapper wrapper;
  MonoObject* w = Bind(&object, wrapper);
  // Weakening swaps the strong handle for a weak one, so the number of live handles stays at 1.
  // The cached pointer and the wrapper's native pointer are cleared, and the weak handle is the
  // object's only way back to the wrapper.
  object.WeakenScriptWrapper();
  EXPECT_EQ(object.GetCachedScriptWrapper(), nullptr);
  EXPECT_EQ(wrapper.native, nullptr);
  ASSERT_NE(object.GetScriptWrapperHandle(), 0u);
  EXPECT_TRUE(runtime.handles[object.GetScriptWrapperHandle()].weak);
  EXPECT_EQ(runtime.liveHandles(), 1);

  EXPECT_TRUE(object.RestoreScriptWrapper());
  EXPECT_EQ(object.GetCachedScriptWrapper(), w);
  EXPECT_FALSE(runtime.handles[object.GetScriptWrapperHandle()].weak);
  EXPECT_EQ(runtime.liveHandles(), 1);
  // wrapper is declared after object and so is destroyed first. Unbinding here keeps the
  // destructor of object from writing to a dead wrapper.
  object.SetCachedScriptWrapper(nullptr);
}

TEST_F(ScriptWrapperTest, CollectedWrapperIsNotRestoredAndLeavesNoHandle)
{
  Object* object = CreateObjectOfClass(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
  FakeWrapper wrapper;
  Bind(object, wrapper);
  object->WeakenScriptWrapper();
  // A collected wrapper leaves its handle live with no target. Restoring has to notice the null
  // target, free the handle and set it to 0, so the second attempt and the deletion find nothing
  // left to free.
  runtime.handles[object->GetScriptWrapperHandle()].target = nullptr;   // collected
  EXPECT_FALSE(object->RestoreScriptWrapper());
  EXPECT_EQ(object->GetScriptWrapperHandle(), 0u);
  EXPECT_EQ(object->GetCachedScriptWrapper(), nullptr);
  EXPECT_FALSE(object->RestoreScriptWrapper());
  EXPECT_EQ(runtime.liveHandles(), 0);
  DeleteObject(object);
  EXPECT_EQ(runtime.liveHandles(), 0);
}

TEST_F(ScriptWrapperTest, DestroyingAnObjectWithAWeakHandleFreesIt)
{
  Object* object = CreateObjectOfClass(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
  FakeWrapper wrapper;
  Bind(object, wrapper);
  object->WeakenScriptWrapper();
  EXPECT_EQ(runtime.liveHandles(), 1);
  DeleteObject(object);
  EXPECT_EQ(runtime.liveHandles(), 0);
}

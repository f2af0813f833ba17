// Level loads through the loading thread: what each mode loads and hands to the
// level code, the preload list, progress, and loads that must complete at once.
#include <atomic>
#include <fstream>
#include <iterator>
#include <functional>
#include "../Serialize/SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Utilities/TimerStart.h"

namespace
{
// Awake runs on the main thread only.
std::vector<int> g_LevelAwakeLog;
}

// A small asset with one value and one reference. Awake appends the instance ID to
// g_LevelAwakeLog, which lets the tests read the order in which loaded assets were woken.
class LevelTestAsset : public NamedObject
{
  DECLARE_ENGINE_CLASS(LevelTestAsset, NamedObject, 1140)
  DECLARE_OBJECT_SERIALIZE()
public:
  LevelTestAsset(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}
  void Awake(AwakeReason) override { g_LevelAwakeLog.push_back(GetInstanceID()); }

  SInt32 m_Value = 0;
  PPtr<Object> m_Ref;
};

template<class TransferFunction>
void LevelTestAsset::Transfer(TransferFunction& transfer)
{
  // The base class transfers its fields first, and reading and writing share this one function, so
  // both follow the same order.
  Super::Transfer(transfer);
  TRANSFER(m_Value);
  TRANSFER(m_Ref);
}
IMPLEMENT_OBJECT_SERIALIZE(LevelTestAsset)
IMPLEMENT_ENGINE_CLASS(LevelTestAsset, nullptr, nullptr)

namespace
{
// Class IDs. kLevelAsset repeats the 1140 given to DECLARE_ENGINE_CLASS above, so the two must
// change together.
enum { kRenderSettings = 104, kLightmapSettings = 157, kTimeManager = 5, kLevelAsset = 1140 };

// What the level code was handed.
struct LevelCall
{
  // The defaults are values that no callback records: an empty name and index -2. A test can
  // therefore tell that the level code was not called at all.
  const char* which = "";
  int levelIndex = -2;
  std::vector<SInt32> ids;
  float progressAtCall = -1;
  bool doneAtCall = true;
};
LevelCall g_LevelCall;
// Borrowed. When set, RecordCall samples its progress and done state at the moment the level code
// runs. SetUp clears it, because each test releases its operation at the end.
AsyncOperation* g_Watched = nullptr;

void RecordCall(const char* which, int index, const InstanceIDVector& ids)
{
  g_LevelCall.which = which;
  g_LevelCall.levelIndex = index;
  // The IDs are copied because the vector belongs to the caller and is read long after the call.
  g_LevelCall.ids.assign(ids.begin(), ids.end());
  if (g_Watched != nullptr)
  {
    g_LevelCall.progressAtCall = g_Watched->GetProgress();
    g_LevelCall.doneAtCall = g_Watched->IsDone();
  }
}

class LoadLevelOperationTest : public SerializedFileTest
{
protected:
  void SetUp() override
  {
    SerializedFileTest::SetUp();
    g_LevelAwakeLog.clear();
    g_LevelCall = LevelCall();
    g_Watched = nullptr;
    // Only the pointer is handed over, so the table has to outlive SetUp; a static local does.
    static LevelIntegrationFunctions level;   // installed, not copied
    // The callbacks stand in for the level code. Each records its arguments before waking the
    // objects, so the sampled progress shows the state before the level is in place.
    level.replaceLevel = [](int index, const EngineString& path, const InstanceIDVector& managers) {
      RecordCall("replace", index, managers);
      AwakeLoadedLevelObjects(path, true);
    };
    level.loadLevelAdditiveContents = [](const EngineString& path, const InstanceIDVector& objects) {
      RecordCall("additive", -1, objects);
      AwakeLoadedLevelObjects(path, true);
    };
    level.integrateFirstLevel = [](const InstanceIDVector& managers) {
      RecordCall("first", -1, managers);
      AwakeLoadedLevelObjects(EngineString(), false);
    };
    SetLevelIntegrationFunctions(&level);
  }
  void TearDown() override
  {
    // The preload manager goes first, since a load still under way could use the level functions
    // and objects that are removed after it.
    DestroyPreloadManager();
    SetLevelIntegrationFunctions(nullptr);
    // Objects made by loads join the fixture's own list before the base class cleans up.
    for (SInt32 id : loaded)
      made.ids.push_back(id);
    // The shared assets a load brought in, so that the next test's IDs are free again.
    for (int local = 1; local <= 3; ++local)
      made.ids.push_back(SharedID(local));
    SerializedFileTest::TearDown();
  }

  // Shared assets: local 1 a PreloadData listing local 3 (when withPreload), then
  // assets at locals 2 and 3.
  void WriteSharedAssets(const std::string& name, bool withPreload)
  {
    SerializedFileWriter writer(9);
    LevelTestAsset* two = Keep(MakeStored<LevelTestAsset>(kLevelAsset));
    LevelTestAsset* three = Keep(MakeStored<LevelTestAsset>(kLevelAsset));
    // Maps the in-memory object to local 3 of this file, so that the preload list is stored as a
    // reference to local 3. It has to be known before the list is added below.
    writer.MapInstanceID(three->GetInstanceID(), 0, 3);
    if (withPreload)
    {
      PreloadData* preload = Keep(MakeStored<PreloadData>(150));
      preload->m_Assets.push_back(PPtr<Object>(three));
      writer.AddObject(1, *preload);
    }
    writer.AddObject(2, *two);
    writer.AddObject(3, *three);
    ASSERT_TRUE(writer.WriteToFile(Path(name)));
    // The source objects are deleted once written, so anything found alive later was created by a
    // load.
    DeleteMade();
  }
  // A level: two objects (1 refers to 2), RenderSettings, LightmapSettings and a
  // global manager that a level file must never bring in.
  void WriteLevel(const std::string& name)
  {
    SerializedFileWriter writer(9);
    LevelTestAsset* one = Keep(MakeStored<LevelTestAsset>(kLevelAsset));
    LevelTestAsset* two = Keep(MakeStored<LevelTestAsset>(kLevelAsset));
    one->m_Value = 1;
    two->m_Value = 2;
    one->m_Ref = PPtr<Object>(two);
    // Object 1 is stored with a reference to local 2; only the target of a reference needs a
    // mapping.
    writer.MapInstanceID(two->GetInstanceID(), 0, 2);
    writer.AddObject(1, *one);
    writer.AddObject(2, *two);
    writer.AddObject(3, *Keep(CreateObjectOfClass(kRenderSettings, 0, kMemBaseObject, kCreateObjectDefault)));
    writer.AddObject(4, *Keep(CreateObjectOfClass(kLightmapSettings, 0, kMemBaseObject, kCreateObjectDefault)));
    writer.AddObject(5, *Keep(CreateObjectOfClass(kTimeManager, 0, kMemBaseObject, kCreateObjectDefault)));
    ASSERT_TRUE(writer.WriteToFile(Path(name)));
    DeleteMade();
  }
  void DeleteMade()
  {
    // Looking each ID up again skips objects that are already gone, and clearing the list
    // afterwards prevents a second delete in TearDown.
    for (int id : made.ids)
      if (Object* object = FindObjectByInstanceID(id))
        DeleteObjectInternal(object);
    made.ids.clear();
  }
  // The ID follows from path and local number, so it can be asked for before the asset is loaded.
  SInt32 SharedID(int local) { return manager->InstanceIDForPathAndLocalID(EPath("sharedassets1.assets"), local); }

  // Frames until the operation is done; every progress value seen on the way.
  std::vector<float> RunFrames(AsyncOperation& op)
  {
    std::vector<float> seen;
    // A load that never finishes fails the expectation below after 30 seconds instead of hanging
    // the run.
    double deadline = GetSecondsSinceTimerStart() + 30;
    while (!op.IsDone() && GetSecondsSinceTimerStart() < deadline)
    {
      // Sampled before each frame, so the final 1.0 reached by the last FrameUpdate is not in the
      // returned list.
      seen.push_back(op.GetProgress());
      GetPreloadManager()->FrameUpdate();
    }
    EXPECT_TRUE(op.IsDone());
    return seen;
  }
  // IDs of level objects exist only after the load, so tests hand them over here, before releasing
  // the operation that lists them.
  void KeepForCleanup(const std::vector<SInt32>& ids) { loaded.insert(loaded.end(), ids.begin(), ids.end()); }
  std::vector<int> LiveClassesOf(const std::vector<SInt32>& ids)
  {
    std::vector<int> out;
    for (SInt32 id : ids)
    {
      Object* object = FindObjectByInstanceID(id);
      // A missing object becomes -1 rather than being skipped, which keeps positions comparable
      // with the expected list.
      out.push_back(object != nullptr ? object->GetClassID() : -1);
    }
    return out;
  }

  std::vector<SInt32> loaded;
};

TEST_F(LoadLevelOperationTest, EachModeLoadsItsObjectsAndHandsThemToTheLevelCode)
{
  // levelClasses is what the load creates from the file, passedClasses what the callback receives.
  // Single and first-at-startup loads create both settings objects and pass only those. An
  // additive load leaves RenderSettings out and passes everything it created.
  struct Case
  {
    int mode;
    const char* call;
    std::vector<int> levelClasses;
    std::vector<int> passedClasses;   // what the level code got
  };
  const Case cases[] = {
    {kLoadLevelSingle, "replace", {kLevelAsset, kLevelAsset, kRenderSettings, kLightmapSettings}, {kRenderSettings, kLightmapSettings}},
    {kLoadLevelAdditive, "additive", {kLevelAsset, kLevelAsset, kLightmapSettings}, {kLevelAsset, kLevelAsset, kLightmapSettings}},
    {kLoadLevelFirstAtStartup, "first", {kLevelAsset, kLevelAsset, kRenderSettings, kLightmapSettings}, {kRenderSettings, kLightmapSettings}},
  };
  WriteSharedAssets("sharedassets1.assets", true);
  WriteLevel("level1");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.call);
    g_LevelAwakeLog.clear();
    // Compared before and after, because time managers from elsewhere may already be alive.
    int timeManagersBefore = Object::FindAllDerivedObjects(kTimeManager, nullptr, false);
    LoadLevelOperation* op = QueueLevelLoadOperation(EPath("level1"), EPath("sharedassets1.assets"), 1, c.mode, false);
    // Set before the first frame, so that the callback finds the operation to sample.
    g_Watched = op;
    RunFrames(*op);
    KeepForCleanup(std::vector<SInt32>(op->m_LevelObjectIDs.begin(), op->m_LevelObjectIDs.end()));

    EXPECT_STREQ(g_LevelCall.which, c.call);
    // The other two callbacks receive no index and record -1.
    if (c.mode == kLoadLevelSingle)
    {
      EXPECT_EQ(g_LevelCall.levelIndex, 1);
    }
    EXPECT_EQ(LiveClassesOf(g_LevelCall.ids), c.passedClasses);
    std::vector<SInt32> levelIDs(op->m_LevelObjectIDs.begin(), op->m_LevelObjectIDs.end());
    EXPECT_EQ(LiveClassesOf(levelIDs), c.levelClasses);
    EXPECT_EQ(Object::FindAllDerivedObjects(kTimeManager, nullptr, false), timeManagersBefore) << "a global manager in a level file is never loaded";
    // The level's own references point at the level's new objects.
    LevelTestAsset* one = static_cast<LevelTestAsset*>(FindObjectByInstanceID(levelIDs[0]));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->m_Value, 1);
    // The file stores local 2, and loading turns that into the ID of the new second object, not of
    // the object the file was written from.
    EXPECT_EQ(one->m_Ref.GetInstanceID(), levelIDs[1]);
    EXPECT_FALSE(one->IsPersistent());
    // Shared assets are there (already live on the second and third round).
    EXPECT_NE(FindObjectByInstanceID(SharedID(2)), nullptr);
    EXPECT_NE(FindObjectByInstanceID(SharedID(3)), nullptr);
    EXPECT_FALSE(manager->HasPendingIntegration());
    // Drops the test's reference; the operation's ID lists must not be read after this.
    op->RemoveReference();
  }
}

TEST_F(LoadLevelOperationTest, ThePreloadListLoadsFirstAndAMissingOneChangesNothingElse)
{
  struct Case { bool withPreload; std::vector<int> sharedLocalsInAwakeOrder; };
  // With the list, local 3 wakes ahead of local 2; without it the shared assets wake in file
  // order. The PreloadData at local 1 never shows up, since only LevelTestAsset writes to the log.
  const Case cases[] = {{true, {3, 2}}, {false, {2, 3}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.withPreload);
    WriteSharedAssets("sharedassets1.assets", c.withPreload);
    WriteLevel("level1");
    g_LevelAwakeLog.clear();
    LoadLevelOperation* op = QueueLevelLoadOperation(EPath("level1"), EPath("sharedassets1.assets"), 1, kLoadLevelSingle, false);
    RunFrames(*op);
    std::vector<SInt32> levelIDs(op->m_LevelObjectIDs.begin(), op->m_LevelObjectIDs.end());
    KeepForCleanup(levelIDs);
    EXPECT_EQ(op->m_PreloadIDs.size(), c.withPreload ? 1u : 0u);
    std::vector<int> expected;
    for (int local : c.sharedLocalsInAwakeOrder)
      expected.push_back(SharedID(local));
    // Level objects wake after the shared assets. The two settings objects at indices 2 and 3
    // don't log.
    expected.push_back(levelIDs[0]);
    expected.push_back(levelIDs[1]);
    EXPECT_EQ(g_LevelAwakeLog, expected);
    op->RemoveReference();
    // The next round writes the files again: start from nothing loaded.
    for (int local = 1; local <= 3; ++local)
      if (Object* object = FindObjectByInstanceID(SharedID(local)))
        DeleteObjectInternal(object);
    // The next round rewrites this file, so the stream opened on the old contents has to go too.
    manager->UnloadStream(EPath("sharedassets1.assets"));
  }
}

TEST_F(LoadLevelOperationTest, RecordsNoClassCanMakeOrMarkedDestroyedAreLeftOutAndManagersStillMatchTheirIDs)
{
  // A class the registry does not know, a destroyed record, then a manager: the
  // manager's ID handed to the level code must be its own, not a neighbour's.
  const int kUnknownClass = 9990;
  // Seven records are written and only locals 1, 4, 5 and 7 can be loaded.
  SerializedFileWriter writer(9);
  LevelTestAsset* one = Keep(MakeStored<LevelTestAsset>(kLevelAsset));
  LevelTestAsset* four = Keep(MakeStored<LevelTestAsset>(kLevelAsset));
  one->m_Value = 1;
  four->m_Value = 4;
  writer.AddObject(1, *one);
  writer.AddRawObject(2, kUnknownClass, kUnknownClass, SerializedFileWriter::Bytes(8, 0), nullptr);
  writer.AddRawObject(3, kLevelAsset, kLevelAsset, SerializedFileWriter::Bytes(8, 0), nullptr, true);
  writer.AddObject(4, *four);
  writer.AddObject(5, *Keep(CreateObjectOfClass(kRenderSettings, 0, kMemBaseObject, kCreateObjectDefault)));
  writer.AddRawObject(6, kUnknownClass, kUnknownClass, SerializedFileWriter::Bytes(8, 0), nullptr);
  writer.AddObject(7, *Keep(CreateObjectOfClass(kLightmapSettings, 0, kMemBaseObject, kCreateObjectDefault)));
  ASSERT_TRUE(writer.WriteToFile(Path("level2")));
  DeleteMade();

  LoadLevelOperation* op = QueueLevelLoadOperation(EPath("level2"), EngineString(), 2, kLoadLevelSingle, false);
  RunFrames(*op);
  std::vector<SInt32> levelIDs(op->m_LevelObjectIDs.begin(), op->m_LevelObjectIDs.end());
  KeepForCleanup(levelIDs);
  EXPECT_EQ(LiveClassesOf(levelIDs), (std::vector<int>{kLevelAsset, kLevelAsset, kRenderSettings, kLightmapSettings}));
  ASSERT_EQ(levelIDs.size(), 4u);
  // RenderSettings is the fifth record but the third object created, so its ID sits at index 2.
  // Taking the record's position as the index would hand over the wrong ID.
  EXPECT_EQ(g_LevelCall.ids, (std::vector<SInt32>{levelIDs[2], levelIDs[3]}));
  LevelTestAsset* second = static_cast<LevelTestAsset*>(FindObjectByInstanceID(levelIDs[1]));
  ASSERT_NE(second, nullptr);
  // The value 4 proves that the second ID belongs to local 4 and not to one of the skipped records
  // before it.
  EXPECT_EQ(second->m_Value, 4);
  op->RemoveReference();
}

TEST_F(LoadLevelOperationTest, ProgressStaysAtOrBelowTheLoadingShareUntilTheLevelIsInPlace)
{
  WriteSharedAssets("sharedassets1.assets", true);
  WriteLevel("level1");
  LoadLevelOperation* op = QueueLevelLoadOperation(EPath("level1"), EPath("sharedassets1.assets"), 1, kLoadLevelSingle, false);
  g_Watched = op;
  std::vector<float> seen = RunFrames(*op);
  KeepForCleanup(std::vector<SInt32>(op->m_LevelObjectIDs.begin(), op->m_LevelObjectIDs.end()));
  ASSERT_FALSE(seen.empty());
  for (size_t i = 0; i < seen.size(); ++i)
  {
    // Loading alone may fill progress up to 0.9; the rest is added only once the level is in
    // place.
    EXPECT_LE(seen[i], 0.9f) << "frame " << i;
    if (i > 0)
    {
      EXPECT_GE(seen[i], seen[i - 1]) << "frame " << i;
    }
  }
  EXPECT_FLOAT_EQ(g_LevelCall.progressAtCall, 0.9f) << "loading done, level not yet in place";
  // The callback runs before the operation is marked done, so a waiting script can't go on before
  // the level exists.
  EXPECT_FALSE(g_LevelCall.doneAtCall);
  EXPECT_EQ(op->GetProgress(), 1.0f);
  op->RemoveReference();
}

TEST_F(LoadLevelOperationTest, ALoadThatMustCompleteIsDoneAfterOneFrame)
{
  WriteSharedAssets("sharedassets1.assets", true);
  WriteLevel("level1");
  LoadLevelOperation* op = QueueLevelLoadOperation(EPath("level1"), EPath("sharedassets1.assets"), 1, kLoadLevelSingle, true);
  // A single frame instead of RunFrames: with the last argument true, this one call has to finish
  // both the loading and the level code.
  GetPreloadManager()->FrameUpdate();
  EXPECT_TRUE(op->IsDone());
  EXPECT_FALSE(GetPreloadManager()->IsLoading());
  KeepForCleanup(std::vector<SInt32>(op->m_LevelObjectIDs.begin(), op->m_LevelObjectIDs.end()));
  op->RemoveReference();
}

TEST_F(LoadLevelOperationTest, AMissingLevelFileSaysSoAndReplacesNothing)
{
  LogCapture log;
  LoadLevelOperation* op = QueueLevelLoadOperation(EPath("level9"), EPath("sharedassets9.assets"), 9, kLoadLevelSingle, false);
  RunFrames(*op);
  EXPECT_STREQ(g_LevelCall.which, "") << "the current level stays";
  // Separates a file that could not be read from one that was read and held no objects. The
  // operation still completes, as RunFrames checks.
  EXPECT_FALSE(op->m_LevelFileRead);
  EXPECT_TRUE(op->m_LevelObjectIDs.empty());
  EXPECT_EQ(log.Count("level9' because it does not exist."), 1u) << log.Text();
  op->RemoveReference();
}

// A level file cut short: one message naming it, no level code called (no empty level
// in place of the current one), the operation done so that waiting scripts go on.
TEST_F(LoadLevelOperationTest, ALevelFileCutShortNamesItselfAndReplacesNothing)
{
  WriteSharedAssets("sharedassets1.assets", true);
  WriteLevel("level1");
  std::ifstream in(Path("level1"), std::ios::binary);
  // The extra parentheses round the first iterator keep this line from being parsed as a function
  // declaration.
  const SerializedFileWriter::Bytes whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 200u);
  // Nothing at all, 100 bytes, half, and all but the last 8 bytes. The size check above keeps each
  // cut shorter than the whole file.
  const size_t cuts[] = {0, 100, whole.size() / 2, whole.size() - 8};
  for (int mode : {int(kLoadLevelSingle), int(kLoadLevelAdditive)})
    for (size_t cut : cuts)
    {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << cut << " of " << whole.size() << " bytes");
      // Every round cuts the intact copy held in memory, so earlier cuts don't add up.
      ASSERT_TRUE(WriteBytesToFile(Path("level1"), SerializedFileWriter::Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut))));
      g_LevelCall = LevelCall();
      LogCapture log;
      LoadLevelOperation* op = QueueLevelLoadOperation(EPath("level1"), EPath("sharedassets1.assets"), 1, mode, false);
      RunFrames(*op);
      EXPECT_STREQ(g_LevelCall.which, "");
      EXPECT_FALSE(op->m_LevelFileRead);
      EXPECT_EQ(log.Count("level1' because it is corrupted."), 1u) << log.Text();
      // A stream left behind by a failed load could serve the next round in place of the newly
      // written file.
      EXPECT_FALSE(manager->IsStreamLoaded(EPath("level1")));
      op->RemoveReference();
    }
}

TEST_F(LoadLevelOperationTest, BundleObjectsLoadWithoutALevelAndCompleteOnTheLoadingThread)
{
  WriteSharedAssets("sharedassets1.assets", false);
  LoadLevelOperation* op = new LoadLevelOperation();
  op->m_Mode = kLoadAssetBundleObjects;
  // Listed against file order on purpose, so the awake log shows that the list decides the order.
  op->m_PreloadIDs = {SharedID(3), SharedID(2)};
  // There is no level to put in place, so the operation can be completed without a step on the
  // main thread.
  EXPECT_FALSE(op->NeedsMainThreadIntegration());
  GetPreloadManager()->AddOperation(op);
  RunFrames(*op);
  EXPECT_EQ(g_LevelAwakeLog, (std::vector<int>{SharedID(3), SharedID(2)}));
  EXPECT_STREQ(g_LevelCall.which, "") << "no level code runs";
  EXPECT_EQ(op->GetProgress(), 1.0f);
  KeepForCleanup({SharedID(2), SharedID(3)});
  op->RemoveReference();
}

TEST_F(LoadLevelOperationTest, PreloadDataStoresItsListInEveryArchiveKind)
{
  PreloadData* data = Keep(MakeStored<PreloadData>(150));
  LevelTestAsset* a = Keep(MakeStored<LevelTestAsset>(kLevelAsset));
  data->SetName("preload");
  data->m_Assets.push_back(PPtr<Object>(a));
  // An empty reference must keep its place in the list and come back as ID 0.
  data->m_Assets.push_back(PPtr<Object>());
  SerializedFileWriter writer(9);
  // Local 5 is never added to the file. The reference still has to resolve to the ID for that path
  // and number, whether or not an object exists there.
  writer.MapInstanceID(a->GetInstanceID(), 0, 5);
  writer.AddObject(1, *data);
  ASSERT_TRUE(writer.WriteToFile(Path("preload.assets")));
  PreloadData* read = Load<PreloadData>("preload.assets", 1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetClassID(), 150);
  EXPECT_STREQ(read->GetName(), "preload");
  ASSERT_EQ(read->m_Assets.size(), 2u);
  EXPECT_EQ(read->m_Assets[0].GetInstanceID(), manager->InstanceIDForPathAndLocalID(EPath("preload.assets"), 5));
  EXPECT_EQ(read->m_Assets[1].GetInstanceID(), 0);

  TypeTree tree;
  GenerateTypeTree(*data, tree);
  const TypeTree* assets = FindTypeTreeByPath(tree, "m_Assets");
  ASSERT_NE(assets, nullptr);
  EXPECT_EQ(assets->m_Type, "vector");
  // The path runs through the vector's inner Array and its data element; the parent of the field
  // found is the element type itself.
  const TypeTree* fileID = FindTypeTreeByPath(tree, "m_Assets.Array.data.m_FileID");
  ASSERT_NE(fileID, nullptr);
  EXPECT_EQ(fileID->m_Father->m_Type, "PPtr<Object>");
  EXPECT_EQ(fileID->m_Type, "SInt32");
  EXPECT_EQ(fileID->m_MetaFlag & 1u, 1u);
}
}

// The persistent manager: stable instance IDs across unload and reload, files
// opened on first dereference, references between files and the path table.
#include "SerializedFileTestSupport.h"

namespace
{
class PersistentManagerTest : public SerializedFileTest
{
protected:
  // a.asset: local 1 refers to b.asset's local 3 (file ID 1); b.asset: local 3.
  void WriteTwoFiles()
  {
    // The target is written under local ID 3 first, then the source is written with a reference to
    // the same live object. An ASSERT that fails in here ends only this helper, not the test that
    // called it.
    StoredTestAsset* target = Sample();
    // Differs from the 123456 that Sample sets, so a loaded object with 33 can only have come from
    // b.asset.
    target->m_Count = 33;
    SerializedFileWriter b(9);
    b.AddObject(3, *target);
    ASSERT_TRUE(b.WriteToFile(Path("b.asset")));

    StoredTestAsset* source = Sample();
    source->m_Ref = target;
    SerializedFileWriter a(9);
    int fileID = a.AddExternal(Path("b.asset"));
    // Tells the writer to store the target's live instance ID as the pair (fileID, 3). It is
    // registered before the object that uses it is added.
    a.MapInstanceID(target->GetInstanceID(), fileID, 3);
    a.AddObject(1, *source);
    ASSERT_TRUE(a.WriteToFile(Path("a.asset")));
  }
};

TEST_F(PersistentManagerTest, ExternalFileOpensOnFirstDereference)
{
  WriteTwoFiles();
  StoredTestAsset* a = Load<StoredTestAsset>("a.asset", 1);
  ASSERT_NE(a, nullptr);
  int refID = a->m_Ref.GetInstanceID();
  // IDs for stored objects are positive and even, as they are handed out in steps of 2.
  EXPECT_GT(refID, 0);
  EXPECT_EQ(refID % 2, 0);
  // The reference in a.asset and a direct question by path must lead to one ID, or the same stored
  // object could be loaded twice.
  EXPECT_EQ(refID, manager->InstanceIDForPathAndLocalID(EPath("b.asset"), 3));
  EXPECT_FALSE(manager->IsStreamLoaded(EPath("b.asset"))) << "a reference alone opens nothing";

  Object* b = LoadObjectByInstanceID(refID);
  made.push_back(b);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<StoredTestAsset*>(b)->m_Count, 33);
  EXPECT_TRUE(manager->IsStreamLoaded(EPath("b.asset")));
  EXPECT_EQ(LoadObjectByInstanceID(refID), b) << "a second dereference returns the same object";
  EXPECT_EQ(manager->StoredClassIDOf(EPath("b.asset"), 3), 1100);
  // The file has no object under local ID 4, which is answered with -1.
  EXPECT_EQ(manager->StoredClassIDOf(EPath("b.asset"), 4), -1);
}

TEST_F(PersistentManagerTest, UnloadAndReloadKeepTheInstanceID)
{
  WriteTwoFiles();
  StoredTestAsset* a = Load<StoredTestAsset>("a.asset", 1);
  ASSERT_NE(a, nullptr);
  int refID = a->m_Ref.GetInstanceID();
  Object* b = LoadObjectByInstanceID(refID);
  // This object is not added to the made list because the test deletes it by hand further down;
  // only its reloaded successor is added.
  ASSERT_NE(b, nullptr);

  // The unload message goes to standard output, so it is captured there and not through
  // LogCapture. It counts two files because the dereference opened b.asset next to a.asset.
  testing::internal::CaptureStdout();
  manager->UnloadUnusedStreams();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Unloading 2 Unused Serialized files (Serialized files now loaded: 0 / Dirty serialized files: 0)\n"), std::string::npos) << printed;
  EXPECT_FALSE(manager->IsStreamLoaded(EPath("b.asset")));
  // The mapping from path and local ID to instance ID belongs to the manager and not to the open
  // stream, so closing the file does not lose it.
  EXPECT_EQ(manager->InstanceIDForPathAndLocalID(EPath("b.asset"), 3), refID);

  // As the unused-asset collection does: the object goes, its ID stays mapped.
  DeleteObjectInternal(b);
  // Finding only looks among live objects, while loading by the same ID reopens the file and reads
  // the object again.
  EXPECT_EQ(FindObjectByInstanceID(refID), nullptr);
  Object* again = LoadObjectByInstanceID(refID);
  made.push_back(again);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetInstanceID(), refID);
  EXPECT_EQ(static_cast<StoredTestAsset*>(again)->m_Count, 33);
}

TEST_F(PersistentManagerTest, DetachedObjectIsNotReadAgain)
{
  WriteTwoFiles();
  StoredTestAsset* b = Load<StoredTestAsset>("b.asset", 3);
  ASSERT_NE(b, nullptr);
  int oldID = b->GetInstanceID();
  manager->DetachObjectFromFile(oldID, 1);
  EXPECT_FALSE(b->IsPersistent());
  DeleteObjectInternal(b);
  EXPECT_EQ(LoadObjectByInstanceID(oldID), nullptr);

  // Loading a.asset maps its reference to b.asset's local 3 afresh. The detached ID is no longer
  // tied to that place, so a new one is given, yet the object stays unreadable: the destroyed mark
  // goes with the stored object and not with the ID.
  StoredTestAsset* a = Load<StoredTestAsset>("a.asset", 1);
  ASSERT_NE(a, nullptr);
  int newID = a->m_Ref.GetInstanceID();
  EXPECT_NE(newID, oldID);
  EXPECT_EQ(LoadObjectByInstanceID(newID), nullptr) << "marked destroyed while the file stays open";
  EXPECT_FALSE(IsObjectAvailable(newID));
}

TEST_F(PersistentManagerTest, WritingAReferenceToAnotherFileAddsAnExternal)
{
  WriteTwoFiles();
  ASSERT_NE(Load<StoredTestAsset>("a.asset", 1), nullptr);
  // An ID can be requested for a file that was never written; nothing is opened for it.
  SInt32 c = manager->InstanceIDForPathAndLocalID(EPath("c.asset"), 12);
  SInt32 b = manager->InstanceIDForPathAndLocalID(EPath("b.asset"), 3);
  manager->LockStreams();
  SerializedFile* fileA = manager->GetSerializedFile(EPath("a.asset"));
  ASSERT_NE(fileA, nullptr);
  // File IDs are relative to the active file, so a.asset must be on top while the conversions run.
  // The push and the lock are each undone below, in reverse order.
  manager->PushActiveFile(manager->PathNameToFileIndex(EPath("a.asset"), false));
  // b.asset is already the first external of a.asset, so it keeps file ID 1.
  EXPECT_EQ(manager->InstanceIDToFileID(b), PersistentManager::FileIDPair(1, 3));
  // c.asset is not known to a.asset yet, so this conversion appends it as file ID 2. The repeated
  // call must find that entry and not append a third, which the count of 2 below confirms.
  EXPECT_EQ(manager->InstanceIDToFileID(c), PersistentManager::FileIDPair(2, 12));
  EXPECT_EQ(manager->InstanceIDToFileID(c), PersistentManager::FileIDPair(2, 12));
  EXPECT_EQ(manager->InstanceIDToFileID(0), PersistentManager::FileIDPair(0, 0));
  // A negative ID belongs to no file and is stored like null.
  EXPECT_EQ(manager->InstanceIDToFileID(-40), PersistentManager::FileIDPair(0, 0));
  EXPECT_EQ(manager->FileIDToInstanceID(2, 12), c);
  EXPECT_EQ(manager->FileIDToInstanceID(7, 12), 0) << "a file ID the file does not know";
  manager->PopActiveFile();
  manager->UnlockStreams();
  // The list of externals counts from 0 and file IDs from 1, so file ID 2 is external 1.
  ASSERT_EQ(fileA->GetExternalCount(), 2u);
  EXPECT_EQ(fileA->GetExternal(1).pathName, EPath("c.asset"));
}

TEST_F(PersistentManagerTest, GlobalManagersGetSmallIDsThenTheCounterIsRaised)
{
  EXPECT_EQ(manager->InstanceIDForPathAndLocalID(EngineString("globalgamemanagers"), 1), 2);
  EXPECT_EQ(manager->InstanceIDForPathAndLocalID(EngineString("globalgamemanagers"), 2), 4);
  // The ID follows the order of requests and not the local ID: local 5 is the third request and
  // gets 6.
  EXPECT_EQ(manager->InstanceIDForPathAndLocalID(EngineString("globalgamemanagers"), 5), 6);
  // Moves the counter to 10000, so the next new ID is 10002. IDs given before the call stay valid,
  // which is why the global managers have to be asked for first.
  manager->RaiseInstanceIDCounters();
  EXPECT_EQ(manager->InstanceIDForPathAndLocalID(EngineString("level0"), 1), 10002);
  EXPECT_EQ(manager->InstanceIDForPathAndLocalID(EngineString("globalgamemanagers"), 2), 4);
}

TEST_F(PersistentManagerTest, PathsDifferingInCaseShareAnIndex)
{
  int first = manager->PathNameToFileIndex(EngineString("Assets/Level.Asset"), true);
  // With true an unknown path is added to the table; with false it is only looked up and gives -1.
  // The stored spelling stays that of the first caller.
  EXPECT_EQ(manager->PathNameToFileIndex(EngineString("assets/level.asset"), true), first);
  EXPECT_EQ(manager->FileIndexToPathName(first), EngineString("Assets/Level.Asset"));
  EXPECT_EQ(manager->PathNameToFileIndex(EngineString("unknown"), false), -1);
  manager->SetPathRemap(EngineString("Library/Thing"), EPath("real.asset"));
  // A second target for the same path, here differing in case, does not replace the first. The
  // entry has to be removed before the path can lead elsewhere.
  manager->SetPathRemap(EngineString("library/thing"), EPath("other.asset"));
  EXPECT_EQ(manager->RemapToAbsolutePath(EngineString("LIBRARY/THING")), EPath("real.asset"));
  manager->SetPathRemap(EngineString("library/thing"), EngineString());
  EXPECT_NE(manager->RemapToAbsolutePath(EngineString("library/thing")), EPath("real.asset"));
}

TEST_F(PersistentManagerTest, MissingFileGivesNothingSilently)
{
  LogCapture log;
  SInt32 id = manager->InstanceIDForPathAndLocalID(EPath("missing.asset"), 1);
  EXPECT_EQ(LoadObjectByInstanceID(id), nullptr);
  EXPECT_FALSE(IsObjectAvailable(id));
  manager->LockStreams();
  // The path is found without being added because asking for the ID above already entered it in
  // the table.
  EXPECT_EQ(manager->AccessStream(manager->PathNameToFileIndex(EPath("missing.asset"), false)).stream, nullptr);
  manager->UnlockStreams();
  EXPECT_EQ(log.Text(), "");
}

TEST_F(PersistentManagerTest, LoadingAnOpenStreamAgainReplacesItsFile)
{
  SerializedFileWriter first(9);
  StoredTestAsset* sample = Sample();
  first.AddObject(1, *sample);
  ASSERT_TRUE(first.WriteToFile(Path("one.asset")));
  // Both files hold local ID 1, so the count is the only thing that tells which file a later read
  // came from.
  sample->m_Count = 999;
  SerializedFileWriter second(9);
  second.AddObject(1, *sample);
  ASSERT_TRUE(second.WriteToFile(Path("two.asset")));

  EngineString name("mainData");
  ASSERT_TRUE(manager->LoadStreamFromPath(name, EPath("one.asset")));
  EXPECT_TRUE(manager->HasStreamNamed(name));
  LogCapture log;
  EXPECT_FALSE(manager->LoadStreamFromPath(name, EPath("nothere.asset")));
  EXPECT_TRUE(manager->IsStreamLoaded(name)) << "a missing path keeps the open file";
  ASSERT_TRUE(manager->LoadStreamFromPath(name, EPath("two.asset")));
  // The capture starts after the first load, so the two messages are the failed reload and the
  // successful one. The warning comes in both cases.
  EXPECT_EQ(log.Count("Tryng to load a stream which is already loaded."), 2u);

  SInt32 id = manager->InstanceIDForPathAndLocalID(name, 1);
  StoredTestAsset* read = static_cast<StoredTestAsset*>(LoadObjectByInstanceID(id));
  made.push_back(read);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->m_Count, 999);
  // Unlike files opened through a reference or by path, a stream loaded under a name closes only
  // on an explicit unload.
  manager->UnloadUnusedStreams();
  EXPECT_TRUE(manager->IsStreamLoaded(name)) << "streams loaded by name stay";
  manager->UnloadStream(name);
  EXPECT_FALSE(manager->IsStreamLoaded(name));
  EXPECT_FALSE(manager->HasStreamNamed(name));
}

TEST_F(PersistentManagerTest, RereadRefillsTheSameObject)
{
  WriteTwoFiles();
  StoredTestAsset* b = Load<StoredTestAsset>("b.asset", 3);
  ASSERT_NE(b, nullptr);
  // Changes the object in memory only, so the 33 seen afterwards must have been read from the
  // file.
  b->m_Count = 1;
  EXPECT_TRUE(manager->RereadObjectFromFile(*b));
  EXPECT_EQ(b->m_Count, 33);
  // One awake from the load and one from the reread, both recorded in the same object.
  EXPECT_EQ(b->awakeReasons, (std::vector<int>{kAwakeDidLoad, kAwakeDidLoad}));
  LogCapture log;
  StoredTestAsset* loose = Sample();
  EXPECT_FALSE(manager->RereadObjectFromFile(*loose));
  EXPECT_NE(log.Text().find("Trying to reload asset from disk that is not stored on disk"), std::string::npos);
}

TEST_F(PersistentManagerTest, ForgettingAFileGivesItsObjectsNewIDs)
{
  WriteTwoFiles();
  SInt32 before = manager->InstanceIDForPathAndLocalID(EPath("b.asset"), 3);
  // A path the manager has no IDs for gives false; the next call succeeds because the line before
  // it asked for an ID in b.asset.
  EXPECT_FALSE(manager->ForgetFileInstanceIDs(EPath("never.asset")));
  EXPECT_TRUE(manager->ForgetFileInstanceIDs(EPath("b.asset")));
  EXPECT_NE(manager->InstanceIDForPathAndLocalID(EPath("b.asset"), 3), before);
}
}

namespace
{
TEST_F(PersistentManagerTest, StreamInsideALargerFileIsReadAtItsOffset)
{
  SerializedFileWriter writer(9, true);
  writer.AddObject(1, *Sample());
  // The 64 filler bytes stand before the serialized file, so a reader that ignored the offset
  // would meet them and not the header.
  SerializedFileWriter::Bytes bytes(64, 0xAB);
  SerializedFileWriter::Bytes file = writer.Build();
  bytes.insert(bytes.end(), file.begin(), file.end());
  ASSERT_TRUE(WriteBytesToFile(Path("bundle.bin"), bytes));

  EngineString name("bundle/inner");
  // The failed attempt must not leave the name taken, since the next line loads under the same
  // one. Once it is open, a further load at an offset is refused, where loading by path would
  // replace the stream.
  EXPECT_FALSE(manager->LoadStreamFromFileAtOffset(name, EPath("absent.bin"), kLoadAndUnloadAssetsDuringBuild, 64));
  ASSERT_TRUE(manager->LoadStreamFromFileAtOffset(name, EPath("bundle.bin"), kLoadAndUnloadAssetsDuringBuild, 64));
  EXPECT_FALSE(manager->LoadStreamFromFileAtOffset(name, EPath("bundle.bin"), kLoadAndUnloadAssetsDuringBuild, 64)) << "already open";
  StoredTestAsset* read = static_cast<StoredTestAsset*>(LoadObjectByInstanceID(manager->InstanceIDForPathAndLocalID(name, 1)));
  made.push_back(read);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->m_Count, 123456);
}

TEST_F(PersistentManagerTest, MemoryStreamOfAnOpenNameReplacesIt)
{
  StoredTestAsset* sample = Sample();
  std::vector<SerializedFileWriter::Bytes> files;
  for (int count : {1, 2})
  {
    sample->m_Count = count;
    SerializedFileWriter writer(9);
    writer.AddObject(1, *sample);
    files.push_back(writer.Build());
  }
  // The true lengths are taken before the padding below makes both vectors 102400 bytes long, so
  // the manager still learns where the data ends.
  size_t lengths[2] = {files[0].size(), files[1].size()};
  for (auto& f : files)
    f.resize(102400, 0);
  // Block pointers are taken only after the resize, which can move the data. Refilling the first
  // vector to the same size later overwrites it in place, so a stream still using it would read
  // 0xEE bytes.
  UInt8* first[1] = {files[0].data()};
  UInt8* second[1] = {files[1].data()};
  EngineString name("download/level");
  ASSERT_TRUE(manager->LoadStreamFromMemory(name, first, 0, lengths[0]));
  ASSERT_TRUE(manager->LoadStreamFromMemory(name, second, 0, lengths[1]));
  // The first blocks may go now: nothing refers to them any more.
  files[0].assign(files[0].size(), 0xEE);
  StoredTestAsset* read = static_cast<StoredTestAsset*>(LoadObjectByInstanceID(manager->InstanceIDForPathAndLocalID(name, 1)));
  made.push_back(read);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->m_Count, 2);
  EXPECT_TRUE(manager->HasStreamNamed(name));
}

TEST_F(PersistentManagerTest, UnknownStoredClassIsReported)
{
  SerializedFileWriter writer(9);
  writer.SetWriteTypeTrees(false);
  // No class is registered under 9999, so the stored bytes have nothing to be read into. The load
  // logs the ID and gives null, and the object also counts as unavailable.
  writer.AddRawObject(1, 9999, 9999, SerializedFileWriter::Bytes(8, 0), nullptr);
  ASSERT_TRUE(writer.WriteToFile(Path("unknown.asset")));
  LogCapture log;
  EXPECT_EQ(Load<Object>("unknown.asset", 1), nullptr);
  EXPECT_NE(log.Text().find("Could not produce class with ID 9999"), std::string::npos) << log.Text();
  EXPECT_FALSE(IsObjectAvailable(manager->InstanceIDForPathAndLocalID(EPath("unknown.asset"), 1)));
}
}

// Serialized object files: every readable version and byte order, layouts that
// changed since writing, the refusals, and a corpus of damaged files.
#include "SerializedFileTestSupport.h"
#include <cstring>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Serialize/GenerateTypeTree.h"

namespace
{
// Overwrites four bytes in place, in the byte order of the file's body; the caller must ensure
// that at + 4 stays inside the buffer. With bigEndian set, the value 2 becomes 0x02000000 and
// lands in memory as 00 00 00 02.
void Put32(SerializedFileWriter::Bytes& bytes, size_t at, SInt32 value, bool bigEndian)
{
  UInt32 v = UInt32(value);
  if (bigEndian)
    v = SwapEndianBytes32(v);
  // Copied bytewise because the offset into the file need not be a multiple of four.
  std::memcpy(&bytes[at], &v, 4);
}

// Header words are stored most significant byte first even in little-endian files, so this takes
// no byte order. The tests patch the metadata size at 0, the file size at 4, the version at 8 and
// the data offset at 12; the byte order flag is the single byte at 16.
void PutHeader32(SerializedFileWriter::Bytes& bytes, size_t at, UInt32 value)
{
  bytes[at] = UInt8(value >> 24);
  bytes[at + 1] = UInt8(value >> 16);
  bytes[at + 2] = UInt8(value >> 8);
  bytes[at + 3] = UInt8(value);
}

struct VersionCase
{
  int version;
  bool bigEndian;
};

class SerializedFileVersionTest : public SerializedFileTest, public testing::WithParamInterface<VersionCase> {};

// Writes two objects that differ only in count and reference, then reads them by two routes:
// through the manager from disk, and straight from a SerializedFile over memory blocks.
TEST_P(SerializedFileVersionTest, ObjectsComeBackFromDiskAndMemory)
{
  const VersionCase c = GetParam();
  StoredTestAsset* source = Sample();
  StoredTestAsset* other = Sample();
  SerializedFileWriter writer(c.version, c.bigEndian);
  // Gives the reference to other a place in the file: file 0, local ID 9. That has to match the ID
  // under which other is added below, or the reference read back would not lead to it.
  writer.MapInstanceID(other->GetInstanceID(), 0, 9);
  source->m_Ref = other;
  writer.AddObject(2, *source);
  // Both samples start with the count 123456, so 77 is what tells the target of the reference from
  // the object that holds it.
  other->m_Count = 77;
  other->m_Ref = PPtr<Object>();
  writer.AddObject(9, *other);
  ASSERT_TRUE(writer.WriteToFile(Path("level.asset")));

  StoredTestAsset* read = Load<StoredTestAsset>("level.asset", 2);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetName(), std::string("Crate"));
  EXPECT_EQ(read->m_Count, 123456);
  EXPECT_EQ(read->m_Weight, 2.5f);
  EXPECT_EQ(read->m_Small, 0xBEEF);
  EXPECT_EQ(read->m_Big, (SInt64(1) << 40) + 3);
  EXPECT_EQ(read->m_Values, (StoredInts{1, -2, 0x01020304}));
  // Version 3 trees lack the align flags, so they never equal the class's tree.
  EXPECT_EQ(read->resets, c.version == 3 ? 1 : 0) << "an unchanged layout takes the direct reader";
  // Comparing the whole vector also proves that Awake ran exactly once.
  EXPECT_EQ(read->awakeReasons, std::vector<int>{kAwakeDidLoad});
  EXPECT_TRUE(read->IsPersistent());
  // The reference inside the file resolves to the ID of local ID 9.
  EXPECT_EQ(read->m_Ref.GetInstanceID(), manager->InstanceIDForPathAndLocalID(EPath("level.asset"), 9));
  StoredTestAsset* target = static_cast<StoredTestAsset*>(LoadObjectByInstanceID(read->m_Ref.GetInstanceID()));
  made.push_back(target);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->m_Count, 77);

  // The same bytes from memory, split over blocks.
  SerializedFileWriter::Bytes bytes = writer.Build();
  std::vector<UInt8> padded(bytes.begin(), bytes.end());
  // Grown to two whole blocks so that both pointers address owned memory. The length handed to
  // ReadFromMemory is still that of the file, so the zero tail is not part of it. The array is
  // declared before memoryFile and therefore outlives it.
  padded.resize(102400 * 2, 0);
  UInt8* blocks[2] = {padded.data(), padded.data() + 102400};
  SerializedFile memoryFile;
  ASSERT_TRUE(memoryFile.ReadFromMemory(blocks, bytes.size(), 0, 0));
  EXPECT_TRUE(memoryFile.IsMemoryFile());
  EXPECT_EQ(memoryFile.GetObjects().size(), 2u);
  // Files older than version 8 yield -2 here; from version 8 on, the 5 comes from the writer, for
  // which the test sets no target.
  EXPECT_EQ(memoryFile.GetTargetPlatform(), c.version >= 8 ? 5 : -2);
  Object* fromMemory = nullptr;
  const TypeTree* tree = nullptr;
  // Starts as true so that the false expected for every version but 3 must have been set by
  // ReadObject.
  bool safely = true;
  // This read does not go through the manager's loading, so the test pushes the active file
  // itself. The pop stands before the next ASSERT, which returns from the test on failure and
  // would leave the push unmatched.
  manager->PushActiveFile(0);
  memoryFile.ReadObject(9, -900000, kCreateObjectDefault, true, &tree, &safely, fromMemory);
  manager->PopActiveFile();
  made.push_back(fromMemory);
  ASSERT_NE(fromMemory, nullptr);
  EXPECT_EQ(static_cast<StoredTestAsset*>(fromMemory)->m_Count, 77);
  EXPECT_EQ(safely, c.version == 3);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->m_Type, "StoredTestAsset");
}

// Nine versions in two byte orders make 18 cases. Version 1 is left out because
// RefusedHeadersSayNothing expects it to be rejected.
std::vector<VersionCase> AllVersions()
{
  std::vector<VersionCase> cases;
  for (int version : {0, 2, 3, 4, 5, 6, 7, 8, 9})
    for (bool bigEndian : {false, true})
      cases.push_back({version, bigEndian});
  return cases;
}

// Test names may hold only letters, digits and underscores and must be unique, hence forms such as
// "v9_big" and "v0_little".
INSTANTIATE_TEST_SUITE_P(EveryVersion, SerializedFileVersionTest, testing::ValuesIn(AllVersions()),
                         [](const testing::TestParamInfo<VersionCase>& info) {
                           return "v" + std::to_string(info.param.version) + (info.param.bigEndian ? "_big" : "_little");
                         });

// The parameter is the byte order of the written file, true for big-endian.
class SerializedFileSafeReadTest : public SerializedFileTest, public testing::WithParamInterface<bool> {};

TEST_P(SerializedFileSafeReadTest, AnOlderLayoutIsReadFieldByField)
{
  StoredTestAssetOld* old = Keep(MakeStored<StoredTestAssetOld>(1101));
  old->SetName("Barrel");
  old->m_Values = {5, 6};
  old->m_Legacy = 9.0f;
  old->m_Weight = 0.75f;
  // A negative value shows that the widening keeps the sign: the 16 bits of -300 are 0xFED4, which
  // would read as 65236 if they were extended with zeros.
  old->m_Count = -300;
  old->m_Small = 42;
  SerializedFileWriter writer(9, GetParam());
  // The data and tree are those of StoredTestAssetOld, but the object is filed under class ID
  // 1100. Loading therefore creates a StoredTestAsset and has to match the fields by name;
  // m_Legacy finds no partner and is skipped.
  writer.AddObjectWithLayout(4, *old, 1100);
  ASSERT_TRUE(writer.WriteToFile(Path("old.asset")));

  StoredTestAsset* read = Load<StoredTestAsset>("old.asset", 4);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->resets, 1) << "a changed layout is reset, then read safely";
  EXPECT_EQ(read->GetName(), std::string("Barrel"));
  EXPECT_EQ(read->m_Values, (StoredInts{5, 6}));
  EXPECT_EQ(read->m_Weight, 0.75f);
  EXPECT_EQ(read->m_Count, -300) << "SInt16 converted to int";
  EXPECT_EQ(read->m_Small, 42);
  EXPECT_EQ(read->m_Big, 0) << "a field the file lacks keeps its default";
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, SerializedFileSafeReadTest, testing::Bool());

// Damage in the fixed header makes ReadFromFile return false without a log entry, unlike damage
// further in, for which DamagedFileTest expects a message.
TEST_F(SerializedFileTest, RefusedHeadersSayNothing)
{
  LogCapture log;
  SerializedFileWriter writer(9);
  writer.AddObject(1, *Sample());
  SerializedFileWriter::Bytes good = writer.Build();

  std::vector<SerializedFileWriter::Bytes> refused;
  // One byte less than the 20-byte header.
  refused.push_back(SerializedFileWriter::Bytes(good.begin(), good.begin() + 19));
  // The first two lie just outside the readable range. The third has its top bit set, so as a
  // signed number it is negative and would pass a plain "not above 9" test.
  for (UInt32 version : {1u, 10u, 0x80000009u})
  {
    refused.push_back(good);
    PutHeader32(refused.back(), 8, version);
  }
  refused.push_back(good);
  PutHeader32(refused.back(), 12, UInt32(good.size() + 1));   // data offset beyond the file
  refused.push_back(good);
  PutHeader32(refused.back(), 4, UInt32(good.size() + 1));    // file longer than its bytes
  refused.push_back(good);
  PutHeader32(refused.back(), 4, 0xFFFFFFF0u);                // wraps in 32 bits
  refused.push_back(good);
  // Adding the 20 header bytes to this metadata size in 32 bits gives 19, which would look like a
  // small file.
  PutHeader32(refused.back(), 0, 0xFFFFFFFFu);
  refused.push_back(good);
  refused.back()[16] = 2;                                     // no such byte order
  // The index printed on failure names the case: 0 is the cut header, 1 to 3 the versions, 4 the
  // data offset, 5 and 6 the file sizes, 7 the metadata size and 8 the byte order.
  for (size_t i = 0; i < refused.size(); ++i)
  {
    ASSERT_TRUE(WriteBytesToFile(Path("bad.asset"), refused[i]));
    SerializedFile file;
    EXPECT_FALSE(file.ReadFromFile(EPath("bad.asset"), ResourceImageSet(), 7168, 2, 0, 0)) << i;
  }
  EXPECT_EQ(log.Text(), "");
}

TEST_F(SerializedFileTest, EngineVersionIsCheckedOnlyWithoutTypeTrees)
{
  struct Case { int version; const char* engineVersion; bool trees; bool objects; bool loads; };
  // With objects but no trees, 3.5.1f2 loads and 3.5.1f3 does not. A number after a newline
  // decides instead of the text before it: "anything\n1" loads while "3.5.1f2\n2" is refused. The
  // fifth and sixth rows carry the wrong version and still load, one because it has no objects,
  // the other because its trees describe the data.
  const Case cases[] = {
    {9, "3.5.1f2", false, true, true},
    {9, "3.5.1f3", false, true, false},
    {9, "anything\n1", false, true, true},
    {9, "3.5.1f2\n2", false, true, false},
    {9, "3.5.1f3", false, false, true},
    {9, "3.5.1f3", true, true, true},
    {6, "", false, true, false},
  };
  for (const Case& c : cases)
  {
    // A capture per case keeps the message of an earlier refusal from satisfying a later one.
    LogCapture log;
    SerializedFileWriter writer(c.version);
    writer.SetEngineVersion(c.engineVersion);
    writer.SetWriteTypeTrees(c.trees);
    if (c.objects)
      writer.AddObject(1, *Sample());
    ASSERT_TRUE(writer.WriteToFile(Path("v.asset")));
    SerializedFile file;
    EXPECT_EQ(file.ReadFromFile(EPath("v.asset"), ResourceImageSet(), 7168, 2, 0, 0), c.loads) << c.engineVersion;
    if (!c.loads)
    {
      // The message quotes the stored version whole, including a newline and the number behind it.
      std::string expected = "Invalid serialized file version. File: \"" + Path("v.asset") + "\". Expected version: 3.5.1f2. Actual version: " + c.engineVersion + ".";
      EXPECT_NE(log.Text().find(expected), std::string::npos) << log.Text();
    }
  }
}

TEST_F(SerializedFileTest, BuildTargetMustBeOneThisPlayerReads)
{
  for (int target : {8, 19})
  {
    LogCapture log;
    SerializedFileWriter writer(8);
    writer.SetTargetPlatform(target);
    writer.AddObject(1, *Sample());
    ASSERT_TRUE(writer.WriteToFile(Path("t.asset")));
    SerializedFile file;
    bool ok = file.ReadFromFile(EPath("t.asset"), ResourceImageSet(), 7168, 2, 0, 0);
    EXPECT_EQ(ok, target == 19);
    // The target is available even after a refusal, so a caller can still ask what the file was
    // built for.
    EXPECT_EQ(file.GetTargetPlatform(), target);
    // The 8 can be fixed in the text because the other target, 19, is accepted and must not
    // produce the message.
    bool told = log.Text().find("created for another build target that is not compatible with this platform.\n"
                                "Please make sure to build asset bundles using the build target platform that it is used by.\n"
                                "File's Build target is: 8\n") != std::string::npos;
    EXPECT_EQ(told, target == 8);
  }
}

TEST_F(SerializedFileTest, WideLocalIDsKeepTheirLowWord)
{
  SerializedFileWriter writer(9);
  writer.SetWideLocalIDs(true);
  // The stored ID is 0x100000005; its low 32 bits are 5, the ID used for the load below.
  writer.AddObject((SInt64(1) << 32) | 5, *Sample());
  ASSERT_TRUE(writer.WriteToFile(Path("wide.asset")));
  StoredTestAsset* read = Load<StoredTestAsset>("wide.asset", 5);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->m_Count, 123456);
}

// Stores an object with four bytes more than its class consumes. The matching tree selects the
// direct reader, which goes by the class and not by the stored length, so the surplus shows up as
// a size mismatch.
TEST_F(SerializedFileTest, ShortDirectReadReportsBothSizes)
{
  StoredTestAsset* source = Sample();
  SerializedFileWriter probe(9);
  probe.AddObject(1, *source);
  SerializedFileWriter::Layout layout;
  // The slice up to the end of the file is exactly one object's data, because the probe holds a
  // single object and nothing follows it. Its size is thus the byte count the class reads, as the
  // message must state.
  SerializedFileWriter::Bytes bytes = probe.Build(&layout);
  // The same data stored as four bytes longer than the class reads.
  SerializedFileWriter::Bytes data(bytes.begin() + layout.objectStarts[0], bytes.end());
  size_t size = data.size();
  data.resize(size + 4, 0);
  TypeTree tree;
  // The stored tree has to equal the one the loader makes for the class; a difference would lead
  // to the safe reader and not to this message.
  GenerateTypeTree(*source, tree, kLoadAndUnloadAssetsDuringBuild | kBuildPlayerOnlySerializeBuildProperties);
  SerializedFileWriter writer(9);
  writer.AddRawObject(1, 1100, 1100, data, &tree);
  ASSERT_TRUE(writer.WriteToFile(Path("long.asset")));

  LogCapture log;
  StoredTestAsset* read = Load<StoredTestAsset>("long.asset", 1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->m_Count, 123456) << "the object is kept as read";
  std::string expected = "Mismatched serialization in the builtin class 'StoredTestAsset'. (Read " + std::to_string(size) +
                         " bytes but expected " + std::to_string(size + 4) + " bytes)";
  EXPECT_NE(log.Text().find(expected), std::string::npos) << log.Text();
}

TEST_F(SerializedFileTest, DestroyedRecordsAreNotRead)
{
  SerializedFileWriter writer(9);
  writer.AddObject(2, *Sample());
  writer.AddObject(8, *Sample());
  ASSERT_TRUE(writer.WriteToFile(Path("d.asset")));
  SerializedFile file;
  ASSERT_TRUE(file.ReadFromFile(EPath("d.asset"), ResourceImageSet(), 7168, 2, 0, 0));
  // The file has no object 5, hence the false result, yet the call leaves a record for it. The
  // list below shows that record in its sorted place between 2 and 8.
  EXPECT_FALSE(file.MarkObjectDestroyed(5));
  EXPECT_TRUE(file.MarkObjectDestroyed(8));
  std::vector<SInt32> ids;
  for (const SerializedObjectRecord& r : file.GetObjects())
    ids.push_back(r.localID);
  EXPECT_EQ(ids, (std::vector<SInt32>{2, 5, 8}));
  EXPECT_TRUE(file.IsObjectAvailable(2));
  EXPECT_FALSE(file.IsObjectAvailable(5));
  EXPECT_FALSE(file.IsObjectAvailable(8));
  SerializedFile::LocalIDList loadable;
  file.ListLoadableObjects(loadable);
  // Only local ID 2 remains, since neither the added record nor the destroyed object counts as
  // loadable.
  EXPECT_EQ(loadable.size(), 1u);
  Object* none = nullptr;
  // Reading a destroyed object leaves the output pointer as it was, here null.
  file.ReadObject(8, -900002, kCreateObjectDefault, true, nullptr, nullptr, none);
  EXPECT_EQ(none, nullptr);
}

TEST_F(SerializedFileTest, BuiltinResourcesSkipTheVersionCheckAndHideTheirObjects)
{
  SerializedFileWriter writer(9);
  // In an ordinary file this version without type trees would be refused, so the successful load
  // shows that the path exempts the file.
  writer.SetEngineVersion("other");
  writer.SetWriteTypeTrees(false);
  writer.AddObject(3, *Sample());
  SerializedFileWriter::Bytes bytes = writer.Build();
  // Taken before the resize, which pads the buffer to one whole block. The block pointer is taken
  // after it, as growing the vector may move its bytes.
  size_t length = bytes.size();
  bytes.resize(102400, 0);
  UInt8* blocks[1] = {bytes.data()};
  ASSERT_TRUE(manager->LoadStreamFromMemory(EngineString("Library/zentu default resources"), blocks, 0, length));
  // The path differs from the loaded one in the case of its first letter, so the lookup must
  // ignore case to find the stream.
  SInt32 id = manager->InstanceIDForPathAndLocalID(EngineString("library/zentu default resources"), 3);
  Object* object = LoadObjectByInstanceID(id);
  made.push_back(object);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetHideFlags(), 0xF);
}

TEST_F(SerializedFileTest, ResourceImageDataIsFoundBesideTheFile)
{
  StoredImageAsset* source = Keep(MakeStored<StoredImageAsset>(1102));
  // Offset 3 and size 5 select "hello" from the eight image bytes; the leading x's would appear in
  // the result if the offset were ignored.
  source->m_Offset = 3;
  source->m_Size = 5;
  SerializedFileWriter writer(9);
  writer.AddObject(1, *source);
  ASSERT_TRUE(writer.WriteToFile(Path("img.asset")));
  ASSERT_TRUE(SerializedFileWriter::WriteResourceImage(Path("img.asset"), "res", {'x', 'x', 'x', 'h', 'e', 'l', 'l', 'o'}));
  StoredImageAsset* read = Load<StoredImageAsset>("img.asset", 1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->m_Bytes, "hello");
}

// ---------------------------------------------------------------- damaged files

struct Damage
{
  // Becomes part of the test name, so it may hold only letters, digits and underscores.
  const char* name;
  int version;
  // Text that the log must contain after the read; a part of the full message is enough.
  const char* message;
  // Changes a good file whose layout is given.
  void (*apply)(SerializedFileWriter::Bytes&, const SerializedFileWriter::Layout&, bool bigEndian);
};

// Sizes in the header go through PutHeader32, values in the body through Put32 in the file's
// order. The metadata size excludes the 20 header bytes: offset + 10 - 20 ends the metadata ten
// bytes past the start of the object count, six bytes into the first record. Records begin four
// bytes after that count, and in version 9 hold the local ID at 0, the start at 4 and the size at
// 8.
const Damage kDamages[] = {
  {"MetadataEndsInsideTheTable", 9, kCorruptedFileText,
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout& l, bool) { PutHeader32(b, 0, UInt32(l.objectCountOffset + 10 - 20)); }},
  {"MetadataLargerThanTheFile", 9, kCorruptedFileText,
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout&, bool) { PutHeader32(b, 0, 0x7FFFFFF0u); }},
  {"HugeTypeCount", 9, kCorruptedFileText,
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout& l, bool big) { Put32(b, l.typeCountOffset, 0x7FFFFFFF, big); }},
  {"HugeObjectCount", 9, kCorruptedFileText,
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout& l, bool big) { Put32(b, l.objectCountOffset, 0x40000000, big); }},
  {"HugeObjectCountOld", 4, kCorruptedFileText,
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout& l, bool big) { Put32(b, l.objectCountOffset, 0x7FFFFFFF, big); }},
  {"HugeExternalCount", 9, kCorruptedFileText,
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout& l, bool big) { Put32(b, l.externalCountOffset, 0x10000000, big); }},
  {"UnsortedTable", 9, kCorruptedFileText,
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout& l, bool big) { Put32(b, l.objectCountOffset + 4 + l.recordSize, 1, big); }},
  {"DuplicateLocalID", 9, kCorruptedFileText,
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout& l, bool big) { Put32(b, l.objectCountOffset + 4 + l.recordSize, 2, big); }},
  {"NegativeSize", 9, kCorruptedFileText,
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout& l, bool big) { Put32(b, l.objectCountOffset + 4 + 8, -4, big); }},
  {"ObjectBeyondTheFile", 9, kCorruptedFileText,
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout& l, bool big) { Put32(b, l.objectCountOffset + 4 + 8, 0x7FFFFFF0, big); }},
  {"ObjectStartOverflows", 9, kCorruptedFileText,
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout& l, bool big) { Put32(b, l.objectCountOffset + 4 + 4, 0x7FFFFFFF, big); }},
  {"ObjectInsideOldMetadata", 8, kCorruptedFileText,
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout& l, bool big) { Put32(b, l.objectCountOffset + 4 + 8, SInt32(l.metadataStart - l.objectStarts[0]), big); }},
  {"TypeTreeCut", 9, "Header is invalid!",
   [](SerializedFileWriter::Bytes& b, const SerializedFileWriter::Layout& l, bool) { PutHeader32(b, 0, UInt32(l.typeCountOffset + 12 - 20)); }},
};

class DamagedFileTest : public SerializedFileTest, public testing::WithParamInterface<std::tuple<Damage, bool> > {};

TEST_P(DamagedFileTest, EndsInTheCorruptionMessage)
{
  const Damage& damage = std::get<0>(GetParam());
  const bool bigEndian = std::get<1>(GetParam());
  SerializedFileWriter writer(damage.version, bigEndian);
  writer.AddExternal("assets/other.asset");
  writer.AddObject(2, *Sample());
  // The corpus depends on the IDs 2 and 6 in this order: writing 1 into the second record makes
  // the table unsorted, and writing 2 makes a duplicate.
  writer.AddObject(6, *Sample());
  SerializedFileWriter::Layout layout;
  SerializedFileWriter::Bytes bytes = writer.Build(&layout);
  damage.apply(bytes, layout, bigEndian);
  ASSERT_TRUE(WriteBytesToFile(Path("damaged.asset"), bytes));

  LogCapture log;
  SerializedFile file;
  EXPECT_FALSE(file.ReadFromFile(EPath("damaged.asset"), ResourceImageSet(), 7168, 2, 0, 0));
  EXPECT_NE(log.Text().find(damage.message), std::string::npos) << log.Text();
  // Through the manager the stream stays closed and the ID reads as nothing.
  EXPECT_EQ(Load<StoredTestAsset>("damaged.asset", 2), nullptr);
  EXPECT_FALSE(manager->IsStreamLoaded(EPath("damaged.asset")));
}

// Thirteen damages in both byte orders give 26 tests.
INSTANTIATE_TEST_SUITE_P(Corpus, DamagedFileTest, testing::Combine(testing::ValuesIn(kDamages), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Damage, bool> >& info) {
                           return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_big" : "_little");
                         });

TEST_F(SerializedFileTest, ObjectWithoutStoredTreeIsRefused)
{
  TypeTree tree;
  GenerateTypeTree(*Sample(), tree, 0);
  SerializedFileWriter writer(9);
  // This object brings a tree into the file, so the file as a whole has type trees and only the
  // second object lacks one.
  writer.AddRawObject(1, 1100, 1100, SerializedFileWriter::Bytes(64, 0), &tree);
  writer.AddRawObject(2, 1100, 77, SerializedFileWriter::Bytes(64, 0), nullptr);
  ASSERT_TRUE(writer.WriteToFile(Path("notree.asset")));
  LogCapture log;
  EXPECT_EQ(Load<StoredTestAsset>("notree.asset", 2), nullptr);
  EXPECT_NE(log.Text().find(kCorruptedFileText), std::string::npos);
  // The refused load must not leave a half-made object registered under the ID.
  EXPECT_EQ(FindObjectByInstanceID(manager->InstanceIDForPathAndLocalID(EPath("notree.asset"), 2)), nullptr);
}

TEST_F(SerializedFileTest, BadImageOffsetIsReported)
{
  StoredImageAsset* source = Keep(MakeStored<StoredImageAsset>(1102));
  // Offset plus size is 0x100000010, which wraps to 0x10 in 32 bits, so a range check has to use
  // wider arithmetic. The object itself still loads; only its image bytes stay empty.
  source->m_Offset = 0xFFFFFFF0u;
  source->m_Size = 0x20;
  SerializedFileWriter writer(9);
  writer.AddObject(1, *source);
  ASSERT_TRUE(writer.WriteToFile(Path("img.asset")));
  ASSERT_TRUE(SerializedFileWriter::WriteResourceImage(Path("img.asset"), "res", {'a', 'b'}));
  LogCapture log;
  StoredImageAsset* read = Load<StoredImageAsset>("img.asset", 1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->m_Bytes, "");
  EXPECT_NE(log.Text().find("Resource image for '" + Path("img.asset") + "' couldn't be loaded!"), std::string::npos) << log.Text();
}
}

namespace
{
TEST_F(SerializedFileTest, HeaderSumsDoNotWrapAtAReadOffset)
{
  SerializedFileWriter writer(9);
  writer.AddObject(1, *Sample());
  SerializedFileWriter::Bytes file = writer.Build();
  // With the offset, a file size that wraps to a small number in 32 bits.
  SerializedFileWriter::Bytes bytes(64 + file.size(), 0);
  std::copy(file.begin(), file.end(), bytes.begin() + 64);
  // The size plus the read offset, 0xFFFFFFF0 + 64, is 48 in 32 bits, well within the real file.
  PutHeader32(bytes, 64 + 4, 0xFFFFFFF0u);
  ASSERT_TRUE(WriteBytesToFile(Path("wrap.bin"), bytes));
  SerializedFile wrapped;
  EXPECT_FALSE(wrapped.ReadFromFile(EPath("wrap.bin"), ResourceImageSet(), 7168, 2, 0, 64));

  // With the true size the same bytes load, so the refusal above came from the size alone. The
  // header counts from its own start, so the 64 leading bytes are not included.
  PutHeader32(bytes, 64 + 4, UInt32(file.size()));
  ASSERT_TRUE(WriteBytesToFile(Path("wrap.bin"), bytes));
  SerializedFile good;
  EXPECT_TRUE(good.ReadFromFile(EPath("wrap.bin"), ResourceImageSet(), 7168, 2, 0, 64));
  SerializedFile beyond;
  EXPECT_FALSE(beyond.ReadFromFile(EPath("wrap.bin"), ResourceImageSet(), 7168, 2, 0, bytes.size() + 8));
}
}

// An object whose read reads another object of the same file halfway through
// (as a read that resolves a reference at once would).
class NestingReadAsset : public NamedObject
{
  DECLARE_ENGINE_CLASS(NestingReadAsset, NamedObject, 1170)
  DECLARE_OBJECT_SERIALIZE()
public:
  NestingReadAsset(MemoryLabel label, CreationKind kind) : NamedObject(label, kind) {}
  SInt32 m_First = 0;
  SInt32 m_Second = 0;
  // These are static because Transfer receives nothing but the archive; the test sets them before
  // the read and clears the file pointer afterwards.
  static SerializedFile* s_File;
  // Local ID to read from within the next direct read; zero means no nesting.
  static int s_NestLocalID;
  static Object* s_Nested;
};
SerializedFile* NestingReadAsset::s_File = nullptr;
int NestingReadAsset::s_NestLocalID = 0;
Object* NestingReadAsset::s_Nested = nullptr;

template<class TransferFunction>
void NestingReadAsset::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  TRANSFER(m_First);
  // Writing and tree generation run this same template and must not start a read.
  if constexpr (std::is_same_v<TransferFunction, DirectBinaryRead>)
  {
    if (s_File != nullptr && s_NestLocalID != 0)
    {
      int local = s_NestLocalID;
      // Cleared before the nested read, because the nested object runs this function too and would
      // otherwise read itself again without end.
      s_NestLocalID = 0;
      s_File->ReadObject(local, -900100, kCreateObjectDefault, true, nullptr, nullptr, s_Nested);
    }
  }
  // Read after the nested object, so it comes out right only if the outer reader's position and
  // buffer survived.
  TRANSFER(m_Second);
}
IMPLEMENT_OBJECT_SERIALIZE(NestingReadAsset)
IMPLEMENT_ENGINE_CLASS(NestingReadAsset, nullptr, nullptr)

TEST_F(SerializedFileTest, ReadNestedInAnotherReadOfTheSameFileLeavesTheOuterOneIntact)
{
  SerializedFileWriter writer(9);
  for (int local = 1; local <= 3; ++local)
  {
    NestingReadAsset* asset = Keep(MakeStored<NestingReadAsset>(1170));
    // The tens digit is the local ID and the units digit the field, so a wrong value shows where
    // it came from: 32 is m_Second of object 3.
    asset->m_First = local * 10 + 1;
    asset->m_Second = local * 10 + 2;
    writer.AddObject(local, *asset);
  }
  ASSERT_TRUE(writer.WriteToFile(Path("nested.asset")));
  SerializedFile file;
  ASSERT_TRUE(file.ReadFromFile(EPath("nested.asset"), ResourceImageSet(), 7168, 2, 0, 0));
  NestingReadAsset::s_File = &file;
  NestingReadAsset::s_NestLocalID = 3;
  NestingReadAsset::s_Nested = nullptr;
  Object* outer = nullptr;
  file.ReadObject(1, -900102, kCreateObjectDefault, true, nullptr, nullptr, outer);
  Object* after = nullptr;
  // The nesting ID is zero again by now, so this is a plain read that checks the state the nested
  // one left in the file.
  file.ReadObject(2, -900104, kCreateObjectDefault, true, nullptr, nullptr, after);
  // The pointer refers to a local variable and must not outlive it, so it is cleared before any
  // ASSERT can leave the test.
  NestingReadAsset::s_File = nullptr;
  // Handed over before the null checks so that TearDown deletes whatever was created even when one
  // of them fails; null pointers are ignored.
  made.push_back(outer);
  made.push_back(after);
  made.push_back(NestingReadAsset::s_Nested);
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(NestingReadAsset::s_Nested, nullptr);
  ASSERT_NE(after, nullptr);
  auto* a = static_cast<NestingReadAsset*>(outer);
  auto* n = static_cast<NestingReadAsset*>(NestingReadAsset::s_Nested);
  auto* b = static_cast<NestingReadAsset*>(after);
  EXPECT_EQ(a->m_First, 11);
  EXPECT_EQ(a->m_Second, 12);
  EXPECT_EQ(n->m_First, 31);
  EXPECT_EQ(n->m_Second, 32);
  EXPECT_EQ(b->m_First, 21);
  EXPECT_EQ(b->m_Second, 22);
}

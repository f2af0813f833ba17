// Tags and layers: names to IDs and back, and the TagManager's stored form read
// through every archive kind.
#include <gtest/gtest.h>
#include "ObjectTestSupport.h"
#include "Serialize/SerializeTestUtilities.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Serialize/TransferFunctions/SafeReadFieldPlan.h"
#include "Support/SafeRead.h"

namespace
{
typedef std::vector<EngineString, STLAllocator<EngineString> > StringVector;

// Matches don't overlap: the search resumes a whole needle past each hit, so "aa" in "aaaa" counts
// 2. The needle needs at least one character, because the search advances by its length.
size_t CountOccurrences(const std::string& text, const std::string& needle)
{
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    ++count;
  return count;
}

// The stored form as a plain record: what an older player or another machine wrote.
struct StoredTags
{
  // Position is meaning here: entry i names tag ID 20000 + i, so the order and the empty entries
  // count as data.
  StringVector tags;
  // The index is the layer number. Entries 0 to 7 belong to the engine and 8 to 31 to the user.
  EngineString layers[32];
  static const char* GetTypeString() { return "TagManager"; }
  template<class T> void Transfer(T& t)
  {
    // The 0x800 flag goes into the type tree as a meta flag. TypeTreeOfTheStoredForm compares this
    // record's whole tree with the manager's, so names, order and flags here must follow the
    // manager's own.
    t.Transfer(tags, "tags", 0x800);
    for (int i = 0; i < 32; ++i)
    {
      // The number keeps counting across the change of prefix: layer 7 is "Builtin Layer 7" and
      // the next is "User Layer 8", not "User Layer 0". OlderTags and OnlyLayerNine use these same
      // names to reach single layers.
      std::string name = (i < 8 ? "Builtin Layer " : "User Layer ") + std::to_string(i);
      t.Transfer(layers[i], name.c_str(), i < 8 ? 0x10 : 0);
    }
  }
};

// The names live in tables shared by the whole process, reached through free functions such as
// StringToTagID. m_Manager only carries them to and from bytes, so a test may fill the tables
// through RegisterDefaultTag or through a read and inspect both the same way.
class TagManagerTest : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureEngineClassesRegistered();
    // Puts the tables back to the built-in names and drops user tags, so no test depends on what
    // ran before it. TearDown repeats it for the tests that follow in the same process.
    RegisterDefaultTagsAndLayers();
    m_Manager = static_cast<TagManager*>(CreateObjectOfClass(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(m_Manager, nullptr);
    ASSERT_EQ(m_Manager->GetClassID(), 78);
  }
  void TearDown() override
  {
    DeleteObject(m_Manager);
    RegisterDefaultTagsAndLayers();
  }

  // Reads bytes in the machine's own order into the shared tables. The reader works through
  // cacher, so cacher is declared first and outlives it.
  void ReadNative(const MemoryStreamBuffer& bytes)
  {
    VectorCacheReader cacher(bytes);
    DirectBinaryRead reader;
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    m_Manager->TransferDirectBinaryRead(reader);
    reader.GetCachedReader().EndRead();
  }

  // Gives the tables' present content as a plain record: the manager writes it to bytes and
  // StoredTags reads those back. Nothing is cached, so each call shows the state at that moment.
  StoredTags WriteBack()
  {
    MemoryStreamBuffer bytes;
    {
      // The writer and its cache live in an inner scope, so writing is completed and both are gone
      // before bytes is read.
      VectorCacheWriter cacher(bytes);
      DirectBinaryWrite writer;
      writer.GetCachedWriter().InitWrite(cacher);
      m_Manager->TransferDirectBinaryWrite(writer);
      EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    }
    StoredTags out;
    // The record must consume exactly what the manager wrote. A field more or less on either side
    // shows up here before any value is compared.
    EXPECT_EQ(ReadDirect<DirectBinaryRead>(out, bytes), bytes.size());
    return out;
  }

  TagManager* m_Manager = nullptr;
};

TEST_F(TagManagerTest, DefaultTagsAndLayers)
{
  struct TagCase { const char* name; int id; };
  // Built-in IDs are not contiguous: 4 is skipped between "EditorOnly" and "MainCamera". The last
  // three rows show that lookup is exact, since a different case, a trailing space or an empty
  // name gives -1.
  const TagCase tags[] = {{"Untagged", 0}, {"Respawn", 1}, {"Finish", 2}, {"EditorOnly", 3},
                          {"MainCamera", 5}, {"Player", 6}, {"GameController", 7},
                          {"player", -1}, {"Player ", -1}, {"", -1}};
  for (const TagCase& c : tags)
  {
    EXPECT_EQ(StringToTagID(EngineString(c.name)), c.id) << c.name;
    // Rows with -1 stop here, since the cast would turn -1 into the ID 0xFFFFFFFF.
    if (c.id >= 0)
    {
      EXPECT_EQ(TagIDToString(UInt32(c.id)), c.name);
    }
  }
  // An ID without a name gives an empty string: 4 is the gap among the built-in IDs, and 20000 is
  // the first user ID, free after SetUp.
  EXPECT_EQ(TagIDToString(4), "");
  EXPECT_EQ(TagIDToString(20000), "");

  // Layers 3, 5, 6 and 7 are reserved but nameless, so they read as empty just like the unnamed
  // user layers from 8 up.
  const char* layers[8] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "", "", ""};
  for (UInt32 layer = 0; layer < 32; ++layer)
    EXPECT_EQ(LayerIDToString(layer), layer < 8 ? layers[layer] : "") << layer;
  EXPECT_EQ(StringToLayerID(EngineString("Water")), 4);
  EXPECT_EQ(StringToLayerID(EngineString("Ignore Raycast")), 2);
  EXPECT_EQ(StringToLayerID(EngineString("water")), -1);
}

TEST_F(TagManagerTest, LayerOutOfBoundsIsReported)
{
  std::string text;
  {
    LogCapture log;
    // Valid layers are 0 to 31, so 32 is the first one past the end, and 0xFFFFFFFF is what a
    // failed lookup's -1 becomes as an unsigned layer.
    EXPECT_EQ(LayerIDToString(32), "");
    EXPECT_EQ(LayerIDToString(0xFFFFFFFFu), "");
    RegisterDefaultLayer(32, EngineString("Beyond"));
    text = log.Text();
  }
  EXPECT_NE(text.find("Layer index out of bounds"), std::string::npos);
  EXPECT_EQ(StringToLayerID(EngineString("Beyond")), -1);
}

TEST_F(TagManagerTest, StoredUserTagsGetIDsByPositionAndWriteBackUnchanged)
{
  StoredTags stored;
  // "Enemy" is entry 0 and gets 20000. The empty entry 1 closes the list and names nothing, so
  // 20001 still gives an empty string.
  stored.tags = {"Enemy", ""};
  ReadNative(WriteDirect(stored));
  EXPECT_EQ(StringToTagID(EngineString("Enemy")), 20000);
  EXPECT_EQ(TagIDToString(20000), "Enemy");
  EXPECT_EQ(TagIDToString(20001), "");
  EXPECT_EQ(StringToTagID(EngineString("Player")), 6);   // built-ins stay

  StoredTags back = WriteBack();
  EXPECT_EQ(back.tags, (StringVector{"Enemy", ""}));

  // An empty list is written as one empty name.
  RegisterDefaultTagsAndLayers();
  EXPECT_EQ(WriteBack().tags, (StringVector{""}));
}

TEST_F(TagManagerTest, LayersFromStoredDataExceptTheBuiltInOnes)
{
  StoredTags stored;
  // One empty name is the stored form of a list without user tags.
  stored.tags = {""};
  // Layer 1 is built in, so the read must pass over this name. Layer 8 is the first and layer 31
  // the last that stored data can name.
  stored.layers[1] = "Renamed";
  stored.layers[8] = "Ground";
  stored.layers[9] = "Twin";
  stored.layers[12] = "Twin";
  stored.layers[31] = "Last";
  std::string text;
  {
    LogCapture log;
    ReadNative(WriteDirect(stored));
    text = log.Text();
  }
  EXPECT_EQ(LayerIDToString(1), "TransparentFX");
  EXPECT_EQ(StringToLayerID(EngineString("Renamed")), -1);
  EXPECT_EQ(StringToLayerID(EngineString("Ground")), 8);
  EXPECT_EQ(StringToLayerID(EngineString("Last")), 31);
  // The lower of two equal names wins; both layers show it; one report.
  EXPECT_EQ(StringToLayerID(EngineString("Twin")), 9);
  EXPECT_EQ(LayerIDToString(9), "Twin");
  EXPECT_EQ(LayerIDToString(12), "Twin");
  EXPECT_EQ(CountOccurrences(text, "Default GameObject BitMask: Twin already registered"), 1u);

  StoredTags back = WriteBack();
  // Writing takes names from the tables, not from the data last read, so the ignored "Renamed" is
  // gone and the built-in name is stored in its place.
  EXPECT_EQ(back.layers[1], "TransparentFX");
  EXPECT_EQ(back.layers[12], "Twin");
  EXPECT_EQ(back.layers[31], "Last");
}

TEST_F(TagManagerTest, DuplicateStoredTagKeepsItsFirstID)
{
  StoredTags stored;
  // The two directions of lookup part here. Name to ID keeps the first registration, so "Enemy"
  // stays 20000 and "Player" stays the built-in 6. ID to name still records 20001 as "Enemy" and
  // 20002 as "Player", so later entries keep their positions.
  stored.tags = {"Enemy", "Enemy", "Player", ""};
  std::string text;
  {
    LogCapture log;
    ReadNative(WriteDirect(stored));
    text = log.Text();
  }
  EXPECT_EQ(StringToTagID(EngineString("Enemy")), 20000);
  EXPECT_EQ(TagIDToString(20001), "Enemy");
  EXPECT_EQ(StringToTagID(EngineString("Player")), 6);
  EXPECT_EQ(TagIDToString(20002), "Player");
  EXPECT_EQ(CountOccurrences(text, "Default GameObject Tag: Enemy already registered"), 1u);
  EXPECT_EQ(CountOccurrences(text, "Default GameObject Tag: Player already registered"), 1u);
}

TEST_F(TagManagerTest, BigEndianStoredForm)
{
  StoredTags stored;
  stored.tags = {"Alpha", "Beta", ""};
  stored.layers[10] = "Water Surface";
  MemoryStreamBuffer bytes = WriteBigEndian(stored);
  VectorCacheReader cacher(bytes);
  DirectBinaryReadSwapped reader;
  reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
  m_Manager->TransferDirectBinaryReadSwapped(reader);
  // EndRead gives the bytes consumed. Equality shows that the string lengths and the tag count
  // were swapped too, since a wrong length would move every later field.
  EXPECT_EQ(reader.GetCachedReader().EndRead(), bytes.size());
  EXPECT_EQ(StringToTagID(EngineString("Beta")), 20001);
  EXPECT_EQ(StringToLayerID(EngineString("Water Surface")), 10);
}

TEST_F(TagManagerTest, TypeTreeOfTheStoredForm)
{
  TypeTree tree;
  TypeTreeGenerator generator(tree, 0, m_Manager, sizeof(TagManager));
  m_Manager->TransferTypeTree(generator);
  EXPECT_EQ(tree.m_Name, "Base");
  EXPECT_EQ(tree.m_Type, "TagManager");
  // One child for the tag list and one for each of the 32 layers.
  ASSERT_EQ(tree.m_Children.size(), 33u);
  auto it = tree.m_Children.begin();
  EXPECT_EQ(it->m_Name, "tags");
  EXPECT_EQ(it->m_Type, "vector");
  // Masking checks the one bit and leaves the node free to carry other flags.
  EXPECT_EQ(it->m_MetaFlag & 0x800u, 0x800u);
  ++it;
  EXPECT_EQ(it->m_Name, "Builtin Layer 0");
  EXPECT_EQ(it->m_Type, "string");
  EXPECT_EQ(it->m_MetaFlag & 0x10u, 0x10u);
  // Eight steps on from layer 0 lies layer 8, the first whose 0x10 flag is clear.
  std::advance(it, 8);
  EXPECT_EQ(it->m_Name, "User Layer 8");
  EXPECT_EQ(it->m_MetaFlag & 0x10u, 0u);
  EXPECT_EQ(tree.m_Children.back().m_Name, "User Layer 31");

  // The generated tree equals the plain record's: the two describe the same bytes.
  StoredTags record;
  EXPECT_TRUE(IsTypeTreeEqual(tree, GenerateTree(record)));
}

// An older stored form: fewer layers, an extra field, tags under another vector type.
struct OlderTags
{
  // The manager has no such field, so the safe reader must step over its bytes to reach the rest.
  SInt32 m_Extra = 12;
  // Stored ahead of the tags, the reverse of the manager's order, so the read has to find fields
  // by name.
  EngineString layer8 = "Old Ground";
  StringVector tags;
  static const char* GetTypeString() { return "TagManager"; }
  template<class T> void Transfer(T& t)
  {
    t.Transfer(m_Extra, "m_Extra");
    t.Transfer(layer8, "User Layer 8");
    // Same bytes as a "vector" but with "list" as the type name in the tree. The read must still
    // accept it as the tag list.
    t.TransferWithTypeString(tags, "tags", "list");
  }
};

struct OnlyLayerNine
{
  EngineString layer9 = "Nine";
  static const char* GetTypeString() { return "TagManager"; }
  template<class T> void Transfer(T& t) { t.Transfer(layer9, "User Layer 9"); }
};

TEST_F(TagManagerTest, SafeReadKeepsCurrentValuesOfMissingFields)
{
  // Set before the read and absent from the older record, so it survives only if missing fields
  // leave the tables alone.
  RegisterDefaultLayer(20, EngineString("Current Layer"));
  OlderTags older;
  older.tags = {"Stored", ""};
  // The second pass reads the same values in the other byte order over the tables the first pass
  // left. "Stored" keeps ID 20000, so a repeated read replaces the user tags and does not append
  // to them.
  for (bool bigEndian : {false, true})
  {
    TypeTree tree = GenerateTree(older);
    MemoryStreamBuffer bytes = bigEndian ? WriteBigEndian(older) : WriteDirect(older);
    ReadObjectSafely(*m_Manager, tree, bytes, bigEndian ? TransferFlags(kSwapEndianess) : TransferFlags(0));
    EXPECT_EQ(StringToTagID(EngineString("Stored")), 20000);
    EXPECT_EQ(LayerIDToString(8), "Old Ground");
    EXPECT_EQ(LayerIDToString(20), "Current Layer");   // not in the data
    EXPECT_EQ(LayerIDToString(4), "Water");
  }

  // Without a stored tag list the current user tags stay.
  OnlyLayerNine noTags;
  TypeTree tree = GenerateTree(noTags);
  ReadObjectSafely(*m_Manager, tree, WriteDirect(noTags), 0);
  // "Stored" and layer 8 come from the loop above; this record holds neither, so both must last
  // through the read.
  EXPECT_EQ(StringToTagID(EngineString("Stored")), 20000);
  EXPECT_EQ(LayerIDToString(9), "Nine");
  EXPECT_EQ(LayerIDToString(8), "Old Ground");
}

TEST_F(TagManagerTest, TagsTheStoredFormCannotHoldAreRefused)
{
  std::string text;
  {
    LogCapture log;
    // Usable IDs beyond the built-in ones run from 20000 to 30000. 30001 lies just above, 10 lies
    // in the unused stretch below, and 0xFFFFFFFF would wrap to 0 if one were added to it.
    RegisterDefaultTag(30001, EngineString("Beyond"));
    RegisterDefaultTag(10, EngineString("Between"));
    RegisterDefaultTag(0xFFFFFFFFu, EngineString("Wrapped"));
    text = log.Text();
  }
  EXPECT_EQ(CountOccurrences(text, "can not use the tag ID"), 3u);
  EXPECT_EQ(StringToTagID(EngineString("Beyond")), -1);
  EXPECT_EQ(StringToTagID(EngineString("Between")), -1);
  EXPECT_EQ(StringToTagID(EngineString("Wrapped")), -1);
  RegisterDefaultTag(30000, EngineString("Edge"));
  EXPECT_EQ(StringToTagID(EngineString("Edge")), 30000);

  // A stored list longer than the user range: the rest is refused, with a message.
  StoredTags stored;
  // The user range holds 10001 IDs, so t0 to t10000 take 20000 to 30000, and t10001 and t10002 are
  // the two left over. "Edge", registered at 30000 above, has to make way for t10000.
  for (int i = 0; i < 10003; ++i)
    stored.tags.push_back(MakeEngineString("t" + std::to_string(i)));
  {
    LogCapture log;
    ReadNative(WriteDirect(stored));
    text = log.Text();
  }
  EXPECT_EQ(CountOccurrences(text, "2 stored tags were ignored"), 1u);
  EXPECT_EQ(StringToTagID(EngineString("t10000")), 30000);
  EXPECT_EQ(StringToTagID(EngineString("t10001")), -1);
  EXPECT_EQ(TagIDToString(30001), "");
  // The first built-in tag is still in place, so the surplus entries did not spill over into low
  // IDs.
  EXPECT_EQ(TagIDToString(0), "Untagged");

  // A full list writes back without a closing empty name and reads back silently.
  StoredTags back = WriteBack();
  // All 10001 entries are names here. A closing empty name would be entry 10002, one past the
  // range, so it is left out, and the read below has nothing to report.
  ASSERT_EQ(back.tags.size(), 10001u);
  EXPECT_EQ(back.tags.back(), "t10000");
  {
    LogCapture log;
    ReadNative(WriteDirect(back));
    text = log.Text();
  }
  EXPECT_EQ(text, "");
  EXPECT_EQ(StringToTagID(EngineString("t10000")), 30000);
}

TEST_F(TagManagerTest, UnusedUserIDsAreWrittenAsEmptyNamesSoIDsSurvive)
{
  RegisterDefaultTag(20000, EngineString("A"));
  RegisterDefaultTag(20002, EngineString("C"));
  StoredTags back = WriteBack();
  // The hole at 20001 is stored as an empty name. Without it "C" would move from entry 2 to entry
  // 1 and come back as 20001. The last empty name closes the list.
  EXPECT_EQ(back.tags, (StringVector{"A", "", "C", ""}));
  ReadNative(WriteDirect(back));
  EXPECT_EQ(StringToTagID(EngineString("C")), 20002);
  EXPECT_EQ(TagIDToString(20002), "C");
}

TEST_F(TagManagerTest, TakenIDsAreNotGivenASecondName)
{
  std::string text;
  {
    LogCapture log;
    // Here the ID is taken and the name is new, the reverse of a duplicate name, and the log text
    // differs: "for name: Hero". The new name is refused in both directions, so looking up "Hero"
    // gives -1.
    RegisterDefaultTag(6, EngineString("Hero"));
    RegisterDefaultLayer(4, EngineString("Lava"));
    text = log.Text();
  }
  EXPECT_EQ(CountOccurrences(text, "Default GameObject Tag for name: Hero already registered"), 1u);
  EXPECT_EQ(CountOccurrences(text, "Default GameObject BitMask for name: Lava already registered"), 1u);
  EXPECT_EQ(StringToTagID(EngineString("Hero")), -1);
  EXPECT_EQ(TagIDToString(6), "Player");
  EXPECT_EQ(StringToLayerID(EngineString("Lava")), -1);
  EXPECT_EQ(LayerIDToString(4), "Water");
}

// Uses TEST and not the fixture: class data exists once the classes are registered, so no manager
// object or table reset is needed.
TEST(TagManagerClass, RegisteredAsAConcreteGlobalManager)
{
  EnsureEngineClassesRegistered();
  const ClassInfo* info = GetClassInfo(78);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name, "TagManager");
  EXPECT_FALSE(info->isAbstract);
  EXPECT_EQ(info->objectSize, int(sizeof(TagManager)));
  EXPECT_EQ(GetBaseClassID(78), 6);
  EXPECT_STREQ(GetManagerSlotClassName(kTagManager), "TagManager");
}
}

// A stored tag count the reader cannot read keeps the list the tables give, so what a
// read of such data gives depends on the tables the read before left: read from the same
// tables, it reads the same with the safe reader's field plan as without.
TEST_F(TagManagerTest, ADamagedTagCountReadsTheSameWithAndWithoutAFieldPlan)
{
  RegisterSafeBinaryReadConversions();
  StoredTags stored;
  stored.tags = {"a", "bb", "ccc", ""};
  TypeTree tree = GenerateTree(stored);
  TypeTree& count = tree.m_Children.front().m_Children.front().m_Children.front();   // tags / Array / size
  // Guards the walk down the tree: if the nesting changed, the damage below would land on another
  // node and the test would prove nothing.
  ASSERT_EQ(count.m_Name, "size");
  count.m_Type = "SInt69";
  // As a signed number this size is -16777212. Only the tree is damaged; the bytes come from the
  // intact record.
  count.m_ByteSize = SInt32(0xFF000004u);
  const MemoryStreamBuffer bytes = WriteDirect(stored);
  SafeReadFieldPlan plan;
  auto read = [&](SafeReadFieldPlan* with) {
    // Every read starts from the same tables. An unreadable count leaves the current list
    // standing, so leftovers of the previous read would otherwise pass for a difference between
    // the two ways of reading.
    RegisterDefaultTagsAndLayers();
    SafeReadObject(*m_Manager, tree, bytes, 0, with);
    return WriteBack().tags;
  };
  const StringVector without = read(nullptr);
  EXPECT_EQ(read(&plan), without);
  // The same plan object is passed again, so a plan that has already been through one read must
  // give this result as well.
  EXPECT_EQ(read(&plan), without);
}

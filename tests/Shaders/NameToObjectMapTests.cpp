// The shader name map: lookups by name, removal, and its stored form through
// every archive kind.
#include <gtest/gtest.h>
#include <vector>
#include "BaseClasses/ObjectTestSupport.h"
#include "Serialize/SerializeTestUtilities.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Shaders/NameToObjectMap.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitorFunctor.h"
#include "Support/SafeRead.h"

namespace
{
  // The fixture owns the shaders that Shader() creates. TearDown deletes what is still listed, so
  // a test that deletes one itself has to null its slot or the object is deleted twice.
  class NameToObjectMapTest : public testing::Test
  {
  protected:
    void SetUp() override { EnsureEngineClassesRegistered(); }
    void TearDown() override
    {
      for (Object* shader : shaders)
        if (shader != nullptr)
          DeleteObject(shader);
    }
    Object* Shader(int hideFlags = 0)
    {
      Object* shader = CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault);
      shader->SetHideFlags(hideFlags);
      shaders.push_back(shader);
      return shader;
    }
    std::vector<Object*> shaders;
  };

  // Answers the visitor's question about an instance ID: from becomes to, and other IDs come back
  // unchanged.
  struct Remap : PPtrVisitorFunctor
  {
    SInt32 from = 0, to = 0;
    SInt32 GenerateInstanceID(SInt32 id, TransferMetaFlags) override { return id == from ? to : id; }
  };
}

TEST_F(NameToObjectMapTest, AShaderMadeHiddenAtRunTimeIsUsedOnlyAsTheFirstHit)
{
  struct Case
  {
    int secondHideFlags;
    int expectedIndex;
  };
  // Both shaders share a name and the second is added later. With flags 0 the second wins. Flags
  // 13 (8 + 4 + 1) make it yield to the first, but 5 (4 + 1) does not: having some of the bits is
  // not enough.
  const Case cases[] = {{13, 0}, {0, 1}, {1 | 4, 1}};
  for (const Case& c : cases)
  {
    Object* first = Shader();
    Object* second = Shader(c.secondHideFlags);
    NameToObjectMap map;
    map.Add(first->GetInstanceID(), EngineString("Diffuse"));
    map.Add(second->GetInstanceID(), EngineString("Diffuse"));
    EXPECT_EQ(map.FindObjectByName(EngineString("Diffuse")), c.expectedIndex == 0 ? first : second) << c.secondHideFlags;
    // Alone it is found.
    map.RemoveObject(first->GetInstanceID());
    // The flags lower a shader's rank against others of the same name. With first gone, even the
    // 13 case must return second, not null.
    EXPECT_EQ(map.FindObjectByName(EngineString("Diffuse")), second);
  }
}

TEST_F(NameToObjectMapTest, UnresolvableAndNullEntriesAreSkipped)
{
  Object* gone = Shader();
  SInt32 goneID = gone->GetInstanceID();
  Object* kept = Shader();
  NameToObjectMap map;
  map.Add(0, EngineString("Lit"));
  map.Add(kept->GetInstanceID(), EngineString("Lit"));
  map.Add(goneID, EngineString("Lit"));
  // The map holds IDs, so the entry for goneID outlives the object and stops resolving. With the 0
  // entry also unusable, kept is the one Lit left.
  DeleteObject(gone);
  shaders[0] = nullptr;
  EXPECT_EQ(map.FindObjectByName(EngineString("Lit")), kept);
  EXPECT_EQ(map.FindObjectByName(EngineString("Unlit")), nullptr);
}

TEST_F(NameToObjectMapTest, RemovalForgetsTheShaderUnderEveryName)
{
  Object* shader = Shader();
  NameToObjectMap map;
  map.Add(shader->GetInstanceID(), EngineString("A"));
  EXPECT_TRUE(map.RemoveObject(shader->GetInstanceID()));
  EXPECT_FALSE(map.RemoveObject(shader->GetInstanceID()));
  EXPECT_EQ(map.FindObjectByName(EngineString("A")), nullptr);
}

TEST_F(NameToObjectMapTest, StoredFormRoundTripsAndADuplicateReferenceKeepsItsFirstName)
{
  Object* a = Shader();
  Object* b = Shader();
  NameToObjectMap map;
  map.Add(a->GetInstanceID(), EngineString("Alpha"));
  map.Add(b->GetInstanceID(), EngineString("Beta"));

  TypeTree tree;
  {
    TypeTreeGenerator generator(tree, 0);
    generator.Transfer(map, "m_Shaders");
  }
  ASSERT_EQ(tree.m_Children.size(), 1u);
  // The map is stored as one array whose last child, hence back(), describes an element: a pair of
  // shader reference and name.
  const TypeTree& array = tree.m_Children.front();
  EXPECT_EQ(array.m_Name, "Array");
  const TypeTree& data = array.m_Children.back();
  EXPECT_EQ(data.m_Type, "pair");
  const TypeTree& first = data.m_Children.front();
  EXPECT_EQ(first.m_Name, "first");
  EXPECT_EQ(first.m_Type, "PPtr<Shader>");
  ASSERT_EQ(first.m_Children.size(), 2u);
  EXPECT_EQ(first.m_Children.front().m_Name, "m_FileID");
  EXPECT_EQ(first.m_Children.front().m_MetaFlag, 1u);
  EXPECT_EQ(data.m_Children.back().m_Type, "string");

  MemoryStreamBuffer bytes = WriteDirect(map);
  // The same bytes are read without the tree (kind 0) and against it (kind 1). Both shaders are
  // still alive, so the stored IDs lead back to a and b.
  for (int kind = 0; kind < 2; ++kind)
  {
    NameToObjectMap read;
    if (kind == 0)
      ReadDirect<DirectBinaryRead>(read, bytes);
    else
      SafeReadValue(read, "m_Shaders", tree, bytes);
    EXPECT_EQ(read.FindObjectByName(EngineString("Alpha")), a) << kind;
    EXPECT_EQ(read.FindObjectByName(EngineString("Beta")), b) << kind;
  }

  // Count 2; both elements name shader a (instance ID, then 0), the second under another name.
  MemoryStreamBuffer duplicate;
  auto word = [&](SInt32 v) { const UInt8* p = reinterpret_cast<const UInt8*>(&v); duplicate.insert(duplicate.end(), p, p + 4); };
  // Writes the length, the characters and zeros up to a multiple of 4: First takes 4 + 5 + 3 = 12
  // bytes, Second 4 + 6 + 2 = 12. Padding by the whole buffer's size works because each earlier
  // piece ends on a multiple of 4.
  auto text = [&](const char* s) { word(SInt32(std::strlen(s))); duplicate.insert(duplicate.end(), reinterpret_cast<const UInt8*>(s), reinterpret_cast<const UInt8*>(s) + std::strlen(s)); while (duplicate.size() % 4) duplicate.push_back(0); };
  word(2);
  word(a->GetInstanceID()); word(0); text("First");
  word(a->GetInstanceID()); word(0); text("Second");
  NameToObjectMap read;
  ReadDirect<DirectBinaryRead>(read, duplicate);
  EXPECT_EQ(read.FindObjectByName(EngineString("First")), a);
  EXPECT_EQ(read.FindObjectByName(EngineString("Second")), nullptr);
}

TEST_F(NameToObjectMapTest, HostileCountReadsAsCorrupt)
{
  // As a little-endian count this is 0x7FFFFFFF, or 2147483647 elements, with no element data
  // behind it. The reader must give up, leave the map empty and log the fact.
  MemoryStreamBuffer bytes = Bytes({0xFF, 0xFF, 0xFF, 0x7F});
  NameToObjectMap read;
  LogCapture log;
  ReadDirect<DirectBinaryRead>(read, bytes);
  EXPECT_TRUE(read.GetObjectToName().empty());
  EXPECT_NE(log.Text().find("corrupted"), std::string::npos);
}

TEST_F(NameToObjectMapTest, RemappingVisitRekeysTheMap)
{
  Object* a = Shader();
  Object* b = Shader();
  NameToObjectMap map;
  map.Add(a->GetInstanceID(), EngineString("Alpha"));
  Remap remap;
  remap.from = a->GetInstanceID();
  remap.to = b->GetInstanceID();
  PPtrVisitor visitor(remap, 0, true);
  visitor.Transfer(map, "m_Shaders");
  // The instance ID is the key, so the visit has to move the entry: Alpha now leads to b, and
  // removing a finds nothing.
  EXPECT_EQ(map.FindObjectByName(EngineString("Alpha")), b);
  EXPECT_FALSE(map.RemoveObject(a->GetInstanceID()));
}

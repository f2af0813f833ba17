// The shader name map: lookups by exact name, hidden duplicates, deleted entries,
// the table of former names, and its stored form.
#include <gtest/gtest.h>
#include <vector>
#include "BaseClasses/ObjectTestSupport.h"
#include "Serialize/SerializeTestUtilities.h"
#include "Support/GlobalStateGuard.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace
{
// Names belong to the map entry, not to the shader object; a lookup takes from the object its hide
// flags and whether it still exists.
class ScriptMapperTest : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureEngineClassesRegistered();
    mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
  }
  void TearDown() override
  {
    // A null slot is a shader the test has already deleted. A test that deletes one must clear its
    // slot, or it is deleted twice here.
    for (Object* shader : shaders)
      if (shader != nullptr)
        DeleteObject(shader);
    DeleteObject(mapper);
  }
  // Appends one entry per call, also under a name already taken, which is how the tests build
  // twins. The position in shaders is the order of the calls, counted from 0.
  Object* Add(const char* name, int hideFlags = 0)
  {
    Object* shader = CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault);
    // Stands for a shader loaded from a file: those stay in the map when destroyed.
    shader->SetIsPersistent(true);
    shader->SetHideFlags(hideFlags);
    shaders.push_back(shader);
    mapper->AddShader(shader->GetInstanceID(), EngineString(name));
    return shader;
  }
  ScriptMapper* mapper = nullptr;
  std::vector<Object*> shaders;
};
}

// The exact name is tried first and the table of former names second. " Diffuse (fast)" has no
// entry of its own, becomes "Legacy Shaders/Diffuse Fast" and so finds fast.
TEST_F(ScriptMapperTest, FindsByExactNameThenThroughOneRename)
{
  Object* specular = Add("Specular");
  Object* diffuse = Add("Diffuse");
  Object* fast = Add("Legacy Shaders/Diffuse Fast");
  Object* realGlossy = nullptr;
  Object* hiddenTwin = Add("Bumped Diffuse");
  Add("Bumped Diffuse", kHideRemovedComponent);
  Object* gone = Add("Decal");
  Object* decal = Add("Decal");
  const SInt32 goneID = gone->GetInstanceID();
  DeleteObject(gone);
  // gone came from the sixth Add, so its slot is 5. Another Add placed before it would shift this
  // index.
  shaders[5] = nullptr;
  (void)goneID;

  struct Case
  {
    const char* name;
    Object** expected;
  };
  Object* none = nullptr;
  const Case cases[] = {
    {"Specular", &specular},
    {" Glossy", &specular},                        // a former name
    {"Diffuse Fast", &fast},
    {" Diffuse (fast)", &fast},
    {" Diffuse", &diffuse},                        // leading blank counts
    {"diffuse", &none},                            // case-sensitive
    {"Diffuse ", &none},
    {" Bumped", &hiddenTwin},                      // the later twin is hidden by the engine
    {"Decal", &decal},                             // the deleted entry is skipped
    {" Decal", &decal},
    {"Lightmapped/Diffuse", &none},                // renamed to a shader nobody has
    {"", &none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mapper->FindShaderObject(EngineString(c.name)), *c.expected) << "'" << c.name << "'";

  // A shader really named by the former name is preferred.
  realGlossy = Add(" Glossy");
  EXPECT_EQ(mapper->FindShaderObject(EngineString(" Glossy")), realGlossy);
}

// Hide flags count at lookup time: neither twin is added again, yet the answer follows each
// SetHideFlags call. Among visible twins the entry added last is taken.
TEST_F(ScriptMapperTest, TheLaterOfTwoVisibleTwinsWins)
{
  Object* first = Add("Twin");
  Object* second = Add("Twin");
  EXPECT_EQ(mapper->FindShaderObject(EngineString("Twin")), second);
  // Only the later one hidden: the first stays the answer.
  second->SetHideFlags(kHideRemovedComponent);
  EXPECT_EQ(mapper->FindShaderObject(EngineString("Twin")), first);
  // The first hidden, the second not: the second.
  first->SetHideFlags(kHideRemovedComponent);
  second->SetHideFlags(0);
  EXPECT_EQ(mapper->FindShaderObject(EngineString("Twin")), second);
}

// A text that is no former name gives null. That includes current names: "VertexLit" gives null
// although " VertexLit" leads to it, the leading blank being the whole difference.
TEST_F(ScriptMapperTest, RenameTableIsSearchedOnceAndByteForByte)
{
  struct Case
  {
    const char* oldName;
    const char* current;
  };
  const Case cases[] = {{" VertexLit", "VertexLit"},
                        {" Glossy", "Specular"},
                        {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
                        {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
                        {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
                        {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
                        {" Decal", "Decal"},
                        {"VertexLit", nullptr},
                        {" glossy", nullptr},
                        {" Glossy ", nullptr}};
  for (const Case& c : cases)
  {
    const char* current = GetRenamedShaderName(EngineString(c.oldName));
    if (c.current == nullptr)
      EXPECT_EQ(current, nullptr) << c.oldName;
    else
      EXPECT_STREQ(current, c.current) << c.oldName;
  }
}

// Removal goes by the object, not by the name, and leaves the shader itself alive for TearDown to
// delete.
TEST_F(ScriptMapperTest, RemovedShaderIsNoLongerFound)
{
  Object* shader = Add("Gone Soon");
  mapper->RemoveShader(*shader);
  EXPECT_EQ(mapper->FindShaderObject(EngineString("Gone Soon")), nullptr);
}

// Writes a map with two entries, reads it into a second mapper and expects the very same live
// shaders back: the stored form refers to shaders and does not copy them.
TEST_F(ScriptMapperTest, StoredFormRoundTripsAndTheSlotAnswersTheManager)
{
  Object* a = Add("Alpha");
  Object* b = Add("Beta");
  MemoryStreamBuffer bytes;
  {
    VectorCacheWriter cacher(bytes);
    DirectBinaryWrite writer(0);
    writer.GetCachedWriter().InitWrite(cacher);
    mapper->TransferDirectBinaryWrite(writer);
    // The writer caches, so bytes is complete only after this call; the read below takes
    // bytes.size() as its end.
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
  }
  // Not known to the fixture, so the test deletes it itself, after the last use of the manager
  // slot.
  ScriptMapper* read = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
  {
    VectorCacheReader cacher(bytes);
    DirectBinaryRead reader(0);
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    read->TransferDirectBinaryRead(reader);
    reader.GetCachedReader().EndRead();
  }
  EXPECT_EQ(read->FindShaderObject(EngineString("Alpha")), a);
  EXPECT_EQ(read->FindShaderObject(EngineString("Beta")), b);
  TypeTree tree;
  GenerateTypeTree(*read, tree);
  EXPECT_EQ(tree.m_Type, "ScriptMapper");
  ASSERT_FALSE(tree.m_Children.empty());
  EXPECT_EQ(tree.m_Children.front().m_Name, "m_Shaders");
  EXPECT_EQ(tree.m_Children.front().m_Type, "NameToObjectMap");
  {
    // GetScriptMapper returns what the slot holds at the moment of the call: read here, null in
    // the next block.
    ScopedManagerSlot slot(kScriptMapperManager, read);
    EXPECT_EQ(GetScriptMapper(), read);
  }
  {
    ScopedManagerSlot slot(kScriptMapperManager, nullptr);
    EXPECT_EQ(GetScriptMapper(), nullptr);
  }
  DeleteObject(read);
}

// The stored fields of every navigation class, as their type trees name them: names,
// type names, order, the byte sizes the format gives and the flags it sets; and the
// settings' awake for no reason.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "NavMesh/NavSceneFixture.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
struct StoredField
{
  const char* name;
  const char* type;
  int byteSize;   // -1: not checked
  UInt32 metaFlags = 0;   // bits that must be set
};

// The class's own fields: from the first one in the list to the end of the tree.
void ExpectOwnFields(Object& object, const std::vector<StoredField>& fields)
{
  TypeTree tree;
  GenerateTypeTree(object, tree);
  auto child = tree.m_Children.begin();
  while (child != tree.m_Children.end() && child->m_Name != fields.front().name)
    ++child;
  for (const StoredField& field : fields)
  {
    ASSERT_NE(child, tree.m_Children.end()) << field.name << " is missing";
    EXPECT_EQ(std::string(child->m_Name.c_str()), field.name);
    EXPECT_EQ(std::string(child->m_Type.c_str()), field.type) << field.name;
    if (field.byteSize != -1)
    {
      EXPECT_EQ(child->m_ByteSize, field.byteSize) << field.name;
    }
    EXPECT_EQ(child->m_MetaFlag & field.metaFlags, field.metaFlags) << field.name;
    ++child;
  }
  EXPECT_EQ(child, tree.m_Children.end()) << "a field after " << fields.back().name;
}

class NavStoredFieldsTest : public NavSceneTest
{
protected:
  template<class T>
  T& Made(int classID)
  {
    Object* object = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    objects.push_back(object->GetInstanceID());
    return *static_cast<T*>(object);
  }
};
}

TEST_F(NavStoredFieldsTest, EveryNavigationClassStoresTheFieldsOfItsTable)
{
  const struct
  {
    int classID;
    std::vector<StoredField> fields;
  } classes[] = {
    {ClassID::NavMesh, {{"m_Name", "string", -1}, {"m_MeshData", "vector", -1}, {"m_Heightmaps", "vector", -1}}},
    {ClassID::NavMeshSettings, {{"m_NavMesh", "PPtr<NavMesh>", -1}}},
    {ClassID::NavMeshAgent,
     {{"m_Radius", "float", 4}, {"m_Speed", "float", 4}, {"m_Acceleration", "float", 4}, {"m_AngularSpeed", "float", 4},
      {"m_StoppingDistance", "float", 4}, {"m_AutoTraverseOffMeshLink", "bool", 1}, {"m_AutoRepath", "bool", 1}, {"m_Height", "float", 4},
      {"m_BaseOffset", "float", 4}, {"m_WalkableMask", "UInt32", 4}, {"m_ObstacleAvoidanceType", "int", 4}}},
    {ClassID::OffMeshLink,
     {{"m_Start", "PPtr<Transform>", -1}, {"m_End", "PPtr<Transform>", -1}, {"m_DtPolyRef", "unsigned int", 4, 1}, {"m_CostOverride", "float", 4},
      {"m_BiDirectional", "bool", 1}, {"m_Activated", "bool", 1}}},
  };
  for (const auto& c : classes)
  {
    SCOPED_TRACE(c.classID);
    ExpectOwnFields(Made<Object>(c.classID), c.fields);
  }
  // The NavMesh's arrays: bytes, and heightmap records of a position and a terrain.
  TypeTree tree;
  GenerateTypeTree(Made<Object>(ClassID::NavMesh), tree);
  const TypeTree* bytes = FindTypeTreeByPath(tree, "m_MeshData.Array.data");
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes->m_Type.c_str()), "UInt8");
  const TypeTree* heightmap = FindTypeTreeByPath(tree, "m_Heightmaps.Array.data");
  ASSERT_NE(heightmap, nullptr);
  EXPECT_EQ(std::string(heightmap->m_Type.c_str()), "HeightmapData");
  ASSERT_EQ(heightmap->m_Children.size(), 2u);
  EXPECT_EQ(std::string(heightmap->m_Children.front().m_Name.c_str()), "position");
  EXPECT_EQ(std::string(heightmap->m_Children.front().m_Type.c_str()), "Vector3f");
  EXPECT_EQ(std::string(heightmap->m_Children.back().m_Name.c_str()), "terrainData");
  EXPECT_EQ(std::string(heightmap->m_Children.back().m_Type.c_str()), "PPtr<Object>");
  // The layers: 32 records of a name, a cost and an edit type.
  TypeTree layersTree;
  GenerateTypeTree(*layers, layersTree);
  ASSERT_EQ(layersTree.m_Children.size(), 32u);
  for (const TypeTree& entry : layersTree.m_Children)
  {
    EXPECT_EQ(std::string(entry.m_Type.c_str()), "NavMeshLayerData");
    ASSERT_EQ(entry.m_Children.size(), 3u);
    const char* names[] = {"name", "cost", "editType"};
    const char* types[] = {"string", "float", "int"};
    int k = 0;
    for (const TypeTree& field : entry.m_Children)
    {
      EXPECT_EQ(std::string(field.m_Name.c_str()), names[k]);
      EXPECT_EQ(std::string(field.m_Type.c_str()), types[k]);
      ++k;
    }
  }
}

// An awake for no reason keeps the crowd the scene's NavMesh was given, whatever the
// settings name now; one after a load builds it again.
TEST_F(NavStoredFieldsTest, TheSettingsAwakeForNoReasonLeavesTheCrowd)
{
  LoadLevel(NavSceneGridSet(2, 2));
  ASSERT_NE(GetCrowdManagerPtr()->GetQuery(), nullptr);
  settings->SetNavMesh(nullptr);
  settings->Awake(kAwakeNoReason);
  EXPECT_NE(GetCrowdManagerPtr()->GetQuery(), nullptr);
  settings->Awake(kAwakeDidLoad);
  EXPECT_EQ(GetCrowdManagerPtr()->GetQuery(), nullptr);
}

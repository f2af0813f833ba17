// TerrainData as stored: every field back through the direct archives (the heights'
// padding included), old layouts through the safe reader.
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Support/SafeRead.h"
#include "Serialize/SerializeTestUtilities.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
// Reset fills in the class defaults, so a field that a later read does not touch still has a known
// value. The caller ends the object's life with DestroyTerrainData.
TerrainData* NewBlankTerrainData()
{
  EnsureMessageSystemReady();
  TerrainData* data = static_cast<TerrainData*>(CreateObjectOfClass(ClassID::TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
  data->Reset();
  return data;
}

// Runs the object's own direct write into a growing memory buffer. CompleteWriting comes before
// the return, so the buffer's size and bytes are final when the caller sees them.
MemoryStreamBuffer WriteObject(Object& object)
{
  MemoryStreamBuffer buffer;
  VectorCacheWriter cacher(buffer);
  DirectBinaryWrite writer(0);
  writer.GetCachedWriter().InitWrite(cacher);
  object.TransferDirectBinaryWrite(writer);
  EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
  return buffer;
}

// Returns the position at which reading ended. A caller compares it with the buffer's size to find
// out whether the read used exactly the bytes that were written.
size_t ReadObject(Object& object, const MemoryStreamBuffer& buffer)
{
  VectorCacheReader cacher(buffer);
  DirectBinaryRead reader(0);
  reader.GetCachedReader().InitRead(cacher, 0, buffer.size());
  object.TransferDirectBinaryRead(reader);
  return reader.GetCachedReader().EndRead();
}

TEST(TerrainDataTransfer, EveryFieldComesBackWithTheHeightsPaddedToFourBytes)
{
  TerrainData* data = MakeTerrainData(33, Vector3f(100, 30, 200));
  data->SetName("T");
  // The 33 x 33 samples get the values 0/1089 to 1088/1089, so no two are alike and all stay below
  // 1. A swapped row or column would show in the comparison.
  FillHeights(*data, [](int x, int y) { return float(x * 33 + y) / 1089.0f; });
  SplatPrototype splat;
  splat.tileSize = Vector2f(7, 9);
  splat.tileOffset = Vector2f(1, 2);
  data->GetSplatDatabase().m_Splats.push_back(splat);
  // The ID belongs to no texture made here; only the number itself has to survive the trip.
  data->GetSplatDatabase().m_AlphaTextures.push_back(PPtr<Texture2D>::FromInstanceID(1234));
  DetailDatabase& details = data->GetDetailDatabase();
  // One patch of one sample a side: three layers hold three counts (a read checks that
  // the counts agree with the patches).
  details.m_PatchCount = 1;
  details.m_PatchSamples = 1;
  DetailPatch patch;
  patch.layerIndices = {1, 2, 3};
  patch.numberOfObjects = {4, 5, 6};
  details.m_Patches.push_back(patch);
  DetailPrototype prototype;
  prototype.noiseSpread = 3;
  details.m_DetailPrototypes.push_back(prototype);
  TreeInstance tree;
  tree.position = Vector3f(0.25f, 0, 0.75f);
  tree.color = ColorRGBA32(1, 2, 3, 4);
  tree.index = 0;
  data->GetTreeDatabase().m_Instances.push_back(tree);
  data->GetTreeDatabase().m_Prototypes.push_back(TreePrototype());

  MemoryStreamBuffer bytes = WriteObject(*data);
  // The name 8, the splat part 48, the detail part 228, the heightmap 2284: 1089
  // heights take 2178 bytes and two of padding.
  EXPECT_EQ(bytes.size(), size_t(2568));

  TerrainData* copy = NewBlankTerrainData();
  // An equal count means reader and writer agree on the whole layout, padding included. A field
  // skipped on one side would shift everything after it.
  EXPECT_EQ(ReadObject(*copy, bytes), bytes.size());
  EXPECT_STREQ(copy->GetName(), "T");
  EXPECT_EQ(copy->GetHeightmap().m_Heights, data->GetHeightmap().m_Heights);
  EXPECT_EQ(copy->GetHeightmap().m_PrecomputedError, data->GetHeightmap().m_PrecomputedError);
  EXPECT_EQ(copy->GetHeightmap().m_MinMaxPatchHeights, data->GetHeightmap().m_MinMaxPatchHeights);
  EXPECT_EQ(copy->GetHeightmap().GetSize(), data->GetHeightmap().GetSize());
  // 33 samples are 32 quads a side, which makes two patches of 16; one halving leads from the root
  // to them, hence one level.
  EXPECT_EQ(copy->GetHeightmap().GetLevels(), 1);
  EXPECT_EQ(copy->GetSplatDatabase().m_Splats[0].tileOffset, Vector2f(1, 2));
  EXPECT_EQ(copy->GetSplatDatabase().m_AlphaTextures[0].GetInstanceID(), 1234);
  ASSERT_EQ(copy->GetDetailDatabase().m_Patches.size(), 1u);
  EXPECT_EQ(copy->GetDetailDatabase().m_Patches[0].numberOfObjects, (std::vector<UInt8>{4, 5, 6}));
  EXPECT_EQ(copy->GetDetailDatabase().m_DetailPrototypes[0].noiseSpread, 3);
  ASSERT_EQ(copy->GetTreeDatabase().m_Instances.size(), 1u);
  EXPECT_EQ(copy->GetTreeDatabase().m_Instances[0].position, Vector3f(0.25f, 0, 0.75f));
  EXPECT_EQ(copy->GetTreeDatabase().m_Instances[0].color.a, 4);
  EXPECT_EQ(copy->GetTreeDatabase().m_Prototypes.size(), 1u);

  // The type tree marks the heights for alignment and the three parts with flag 1.
  TypeTree typeTree;
  GenerateTypeTree(*data, typeTree);
  // Points into typeTree's own children, so it is good only while typeTree lives and is not
  // changed.
  const TypeTree* heightmap = nullptr;
  for (const TypeTree& child : typeTree.m_Children)
    if (child.m_Name == "m_Heightmap")
      heightmap = &child;
  // An assertion that ends the test, since the lines below dereference the pointer.
  ASSERT_NE(heightmap, nullptr);
  EXPECT_EQ(heightmap->m_MetaFlag & 1u, 1u);
  EXPECT_EQ(heightmap->m_Children.front().m_Name, "m_Heights");
  EXPECT_NE(heightmap->m_Children.front().m_MetaFlag & kAlignBytesFlag, 0u);
  DestroyTerrainData(copy);
  data->GetSplatDatabase().m_AlphaTextures.clear();
  DestroyTerrainData(data);
}

// A detail database of the first layout: prototypes of version 1, no patch sample
// count and no trees.
struct OldDetailPrototype
{
  PPtr<GameObject> prototype;
  PPtr<Texture2D> prototypeTexture;
  float minWidth = 3;
  // The old structs report the current type names, so that the generated tree looks like stored
  // data of the real classes and not of some other type.
  static const char* GetTypeString() { return "DetailPrototype"; }
  template<class T> void Transfer(T& transfer)
  {
    // The version is part of what the type tree records; it is what tells this layout from the
    // present one when the fields are matched.
    transfer.DeclareVersion(1);
    TRANSFER(prototype);
    TRANSFER(prototypeTexture);
    TRANSFER(minWidth);
  }
};

struct OldDetailDatabase
{
  std::vector<OldDetailPrototype> m_DetailPrototypes;
  // The expected value after the read is this 5, so a count that was not taken from the stored
  // data shows.
  int m_PatchCount = 5;
  static const char* GetTypeString() { return "DetailDatabase"; }
  template<class T> void Transfer(T& transfer)
  {
    TRANSFER(m_DetailPrototypes);
    TRANSFER(m_PatchCount);
  }
};

// Only the name and the detail database are stored. The splat, heightmap and tree parts are
// absent, which lets the test see what a read does with fields it finds no data for.
struct OldTerrainData
{
  EngineString m_Name = "Old";
  OldDetailDatabase m_DetailDatabase;
  static const char* GetTypeString() { return "TerrainData"; }
  template<class T> void Transfer(T& transfer)
  {
    TRANSFER(m_Name);
    // The three letters of the name do not end on a multiple of four bytes; the padding puts the
    // detail database back on one.
    transfer.AlignTo4();
    // Written out in full because this field passes a flag, which the TRANSFER lines have no place
    // for.
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kHideInEditorMask);
  }
};

TEST(TerrainDataTransfer, VersionOnePrototypesUseTheirMeshExactlyWhenItResolvesAndMissingFieldsKeepTheirDefaults)
{
  // Needed ahead of the first object: the GameObject below is made before NewBlankTerrainData gets
  // to make the same call.
  EnsureMessageSystemReady();
  GameObject* mesh = MakeTransformObject("Grass mesh");
  OldTerrainData old;
  // Three cases: a reference to a live object, a null one, and an ID that no object has. The last
  // shows that a nonzero ID alone is not enough to choose the mesh.
  OldDetailPrototype withMesh, without, dangling;
  withMesh.prototype = PPtr<GameObject>(mesh);
  dangling.prototype = PPtr<GameObject>::FromInstanceID(987654);
  old.m_DetailDatabase.m_DetailPrototypes = {withMesh, without, dangling};

  TerrainData* data = NewBlankTerrainData();
  // One tree is put in before the read, so that keeping the list can be told from clearing it.
  data->GetTreeDatabase().m_Instances.push_back(TreeInstance());
  // The tree describes the old layout and the bytes follow it. The safe reader needs both, as it
  // finds fields by the tree and not by the order in today's class.
  TypeTree tree = GenerateTree(old);
  MemoryStreamBuffer bytes = WriteDirect(old);
  SafeReadObject(*data, tree, bytes);

  const DetailDatabase& details = data->GetDetailDatabase();
  ASSERT_EQ(details.m_DetailPrototypes.size(), 3u);
  // This field is not in the old layout: its value has to be worked out from whether the prototype
  // reference resolves.
  EXPECT_EQ(details.m_DetailPrototypes[0].usePrototypeMesh, 1);
  EXPECT_EQ(details.m_DetailPrototypes[1].usePrototypeMesh, 0);
  EXPECT_EQ(details.m_DetailPrototypes[2].usePrototypeMesh, 0);
  EXPECT_EQ(details.m_DetailPrototypes[0].minWidth, 3);
  EXPECT_EQ(details.m_DetailPrototypes[0].maxWidth, 2);   // not stored: the default
  EXPECT_EQ(details.m_PatchCount, 5);
  // The old layout has no sample count, so the 8 cannot come from the bytes.
  EXPECT_EQ(details.m_PatchSamples, 8);
  // The stored data has no trees: the ones before stay (a field it lacks keeps its value).
  EXPECT_EQ(data->GetTreeDatabase().m_Instances.size(), 1u);
  EXPECT_STREQ(data->GetName(), "Old");
  DestroyTerrainData(data);
  DestroyHierarchy(mesh);
}
}

// The NavMesh asset (loading, its five queries), the project's layers and the
// height source over detail meshes and terrains.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include "NavMesh/NavFixtures.h"
#include "NavMesh/NavSceneFixture.h"
#include "Serialize/SerializeTestUtilities.h"
#include "Support/LogCapture.h"
#include "Terrain/TerrainTestSupport.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VectorCacheReader.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

class NavMeshAssetTest : public NavSceneTest
{
protected:
  dtAreaFilter all;
  // Every field holds 7, a value the queries below don't produce, so a test can tell whether a
  // query wrote to its output.
  NavSurfaceHit Untouched() const { return {Vector3f(7, 7, 7), Vector3f(7, 7, 7), 7.0f, 7u, 7}; }
};

TEST_F(NavMeshAssetTest, AnEmptyBlobBuildsNothingQuietlyAndItsQueriesLeaveTheirOutput)
{
  LogCapture log;
  LoadLevel({});
  EXPECT_EQ(navMesh->GetMesh(), nullptr);
  // An asset with no data is a normal state, unlike a blob that fails to load, so nothing is
  // logged.
  EXPECT_EQ(log.Text(), "");
  NavSurfaceHit hit = Untouched();
  EXPECT_FALSE(navMesh->SamplePosition(Vector3f(1, 0, 1), hit, all, 5.0f));
  EXPECT_EQ(hit.distance, 7.0f);
  NavMeshPath path;
  EXPECT_EQ(navMesh->CalculatePolygonPath(Vector3f(0, 0, 0), Vector3f(1, 0, 1), all, path), 0);
  EXPECT_EQ(path.status, kPathInvalid);
  EXPECT_EQ(GetCrowdManagerPtr()->GetQuery(), nullptr);
}

TEST_F(NavMeshAssetTest, ABlobThatDoesNotLoadLogsAndLeavesTheAssetEmpty)
{
  LogCapture log;
  std::vector<uint8_t> set = NavSceneGridSet(2, 2);
  // One inverted byte at the very start is enough for the loader to refuse the whole set.
  set[0] ^= 0xFF;
  LoadLevel(set);
  EXPECT_EQ(log.Count("Creating NavMesh failed"), 1u);
  EXPECT_EQ(navMesh->GetMesh(), nullptr);
  EXPECT_EQ(navMesh->GetQuery(), nullptr);
}

TEST_F(NavMeshAssetTest, ASetWhoseCellsHaveNoFiniteSizeIsRefusedAsDamaged)
{
  // The set's grid: the origin (three floats) at byte 12, the tile width at 24, the
  // height at 28.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each row overwrites one float of a good set. The width gets zero, a negative value, NaN and
  // infinity; the height gets zero; the origin gets NaN in its first float, at 12, and minus
  // infinity in its third, at 12 + 8 = 20.
  const struct { size_t at; float value; } cases[] = {{24, 0.0f}, {24, -2.0f}, {24, nan}, {24, kInf}, {28, 0.0f}, {12, nan}, {20, -kInf}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.at);
    LogCapture log;
    std::vector<uint8_t> set = NavSceneGridSet(2, 2);
    std::memcpy(set.data() + c.at, &c.value, 4);
    // From the second row on, the asset of the row before has to go before LoadLevel puts a new
    // one in its place.
    if (navMesh != nullptr)
      DeleteObject(navMesh);
    LoadLevel(set);
    // A message of its own, apart from the one for a blob that does not load.
    EXPECT_EQ(log.Count("NavMesh data is damaged"), 1u) << log.Text();
    EXPECT_EQ(navMesh->GetMesh(), nullptr);
    NavMeshPath path;
    EXPECT_EQ(navMesh->CalculatePolygonPath(Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 1.5f), all, path), 0);
  }
}

TEST_F(NavMeshAssetTest, TwoTilesFarApartStillAnswerWithoutWalkingTheCellsBetween)
{
  // Tiles in cells 0 and 654311424 (and the int's ends; the second tile's polygons lie
  // beside the first): a query in the first finds its tile, and one box over all walks
  // the two tiles, not the cells between.
  const int far[] = {654311424, 2147483647, -2147483647 - 1};
  for (int x : far)
  {
    SCOPED_TRACE(x);
    dtTileGridParams params = {{0, 0, 0}, 2.0f, 2.0f, 4, 64};
    NavTileSource near = NavSquareTile(), away = NavSquareTile();
    // Only the cell index is far away. The vertices set below stay at x = 4 to 6, so the cell and
    // the geometry disagree on purpose.
    away.x = x;
    away.vertices = {4, 0, 0, 4, 0, 2, 6, 0, 2, 6, 0, 0};
    away.boundsMin[0] = 4;
    away.boundsMax[0] = 6;
    for (NavTileSource* s : {&near, &away})
    {
      s->agentRadius = 0.3f;
      s->agentHeight = 2.0f;
      s->climbHeight = 0.4f;
    }
    LogCapture log;
    if (navMesh != nullptr)
      DeleteObject(navMesh);
    LoadLevel(BuildNavTileSet(params, {{NavTileSetTileId(params, 0), BuildNavTile(near)}, {NavTileSetTileId(params, 1), BuildNavTile(away)}}));
    ASSERT_NE(navMesh->GetQuery(), nullptr) << log.Text();
    NavMeshPath path;
    EXPECT_GT(navMesh->CalculatePolygonPath(Vector3f(0.2f, 0, 1.5f), Vector3f(1.5f, 0, 0.2f), all, path), 0);
    EXPECT_EQ(navMesh->CalculatePolygonPath(Vector3f(0.2f, 0, 1.5f), Vector3f(5, 0, 1), all, path), 0) << "not connected";
    dtPolyId polys[8];
    int count = 0;
    // Infinite extents make the box cover every cell, the case in which stepping from cell to cell
    // would take practically forever.
    const float centre[3] = {0, 0, 0}, extents[3] = {kInf, kInf, kInf};
    EXPECT_TRUE(dtSucceeded(navMesh->GetQuery()->queryPolys(centre, extents, all, polys, 8, count)));
    // Each tile is a square of two triangles, so 4 means that both tiles answered and 2 that only
    // the near one did.
    EXPECT_EQ(count, x == 654311424 ? 4 : 2) << "the far tile is past the clamped query cells at the int's ends";
  }
}

// A big-endian file holds the set in its own order: read back, it is converted; a
// blob whose conversion fails is never loaded, whatever the loader would make of it.
TEST_F(NavMeshAssetTest, ASwappedReadConvertsTheSetAndAFailedConversionLoadsNothing)
{
  for (bool convertible : {true, false})
  {
    SCOPED_TRACE(convertible);
    NavMesh* source = static_cast<NavMesh*>(CreateObjectOfClass(ClassID::NavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<uint8_t> set = NavSceneGridSet(2, 2);
    if (convertible)
    {
      // Swapping here makes the stored bytes match a big-endian file. In the other pass the set
      // stays in native order, so the conversion during the read meets data in the wrong order and
      // fails.
      ASSERT_TRUE(dtNavMeshSetSwapEndian(set.data(), set.size()));
    }
    source->SetMeshData(set);
    BigEndianTestWriter writer;
    source->Transfer(writer);
    DeleteObject(source);

    NavMesh* read = static_cast<NavMesh*>(CreateObjectOfClass(ClassID::NavMesh, 0, kMemBaseObject, kCreateObjectDefault));
    LogCapture log;
    VectorCacheReader cacher(writer.bytes);
    DirectBinaryReadSwapped reader;
    reader.GetCachedReader().InitRead(cacher, 0, writer.bytes.size());
    // The conversion runs during this read, and Awake afterwards builds the mesh only if it
    // succeeded.
    read->TransferDirectBinaryReadSwapped(reader);
    read->Awake(kAwakeInstantiateOrCreate);
    // The message is the text of the failed check itself, so rewording that expression in the
    // NavMesh code breaks this count.
    EXPECT_EQ(log.Count("!dtNavMeshSetSwapEndian (&data[0], data.size ())"), convertible ? 0u : 1u);
    EXPECT_EQ(read->GetMesh() != nullptr, convertible);
    if (convertible)
    {
      // Swapped once before writing and once on reading, the set must come back byte for byte.
      EXPECT_EQ(read->GetMeshData(), NavSceneGridSet(2, 2));
    }
    DeleteObject(read);
  }
}

TEST_F(NavMeshAssetTest, PolygonPathsAreCompletePartialOrLeaveThePathAsItWas)
{
  // Cells 2 and 7 of a 5 x 2 grid cut nothing; the column x = 3 cut off makes the
  // right end an island.
  LoadLevel(NavSceneGridSet(5, 2, {}, {3, 8}));
  NavMeshPath path;
  int count = navMesh->CalculatePolygonPath(Vector3f(0.2f, 0, 0.2f), Vector3f(2.8f, 0, 1.8f), all, path);
  EXPECT_GT(count, 0);
  EXPECT_EQ(path.polygonCount, count);
  EXPECT_EQ(path.status, kPathComplete);
  // The path records the link state counter of its search; a later change of any link makes the
  // two differ.
  EXPECT_EQ(path.timestamp, navMesh->GetMesh()->linkStateCounter());

  // With mask 1 the search can't cross column 3, so the right end is out of reach. The call still
  // returns polygons, and only the status tells that the path falls short.
  dtAreaFilter walkable(1);
  count = navMesh->CalculatePolygonPath(Vector3f(0.2f, 0, 0.2f), Vector3f(4.5f, 0, 0.5f), walkable, path);
  EXPECT_GT(count, 0);
  EXPECT_EQ(path.status, kPathPartial);

  NavMeshPath kept = path;
  // The end point is far off the mesh, so no search takes place, and the earlier partial path must
  // survive in the output. A caller has to look at the returned count, since the old status is
  // still there.
  EXPECT_EQ(navMesh->CalculatePolygonPath(Vector3f(0.2f, 0, 0.2f), Vector3f(40, 0, 40), all, path), 0);
  EXPECT_EQ(path.polygonCount, kept.polygonCount);
  EXPECT_EQ(path.status, kept.status);
}

TEST_F(NavMeshAssetTest, CornersComeOnlyFromAPathTheMeshKnows)
{
  LoadLevel(NavSceneGridSet(4, 4));
  NavMeshPath path;
  ASSERT_GT(navMesh->CalculatePolygonPath(Vector3f(0.2f, 0, 0.2f), Vector3f(3.8f, 0, 3.8f), all, path), 0);
  // The two places beyond the polygon limit leave room for the start and end points besides the
  // turns.
  Vector3f corners[kNavMeshPathMaxPolygons + 2];
  const int n = navMesh->CalculatePathCorners(path, corners, path.polygonCount + 2);
  // Even a straight path has two corners, its start and its end.
  ASSERT_GE(n, 2);
  EXPECT_FLOAT_EQ(corners[n - 1].x, 3.8f);
  // A script-made count past the record, or ids of no polygon, give no corners.
  NavMeshPath bad = path;
  bad.polygonCount = kNavMeshPathMaxPolygons + 1;
  EXPECT_EQ(navMesh->CalculatePathCorners(bad, corners, 5), 0);
  bad = path;
  // Only the first id is changed, to one that names no polygon of this mesh.
  bad.polygons[0] = 0xDEADBEEF;
  EXPECT_EQ(navMesh->CalculatePathCorners(bad, corners, 5), 0);
  // No room for corners gives 0, even for a good path.
  EXPECT_EQ(navMesh->CalculatePathCorners(path, corners, 0), 0);
}

TEST_F(NavMeshAssetTest, RaycastsMeasureFromTheCallersSourceAndStopAtWalls)
{
  LoadLevel(NavSceneGridSet(4, 1));
  NavSurfaceHit hit = Untouched();
  // The source floats 0.2 above the floor, and the distance counts from there rather than from its
  // projection: the root of 9 + 0.04, a little over 3. False means that the ray reached its end.
  EXPECT_FALSE(navMesh->Raycast(Vector3f(0.5f, 0.2f, 0.5f), Vector3f(3.5f, 0, 0.5f), hit, all));
  EXPECT_EQ(hit.position.x, 3.5f);
  EXPECT_FLOAT_EQ(hit.distance, Magnitude(Vector3f(3, -0.2f, 0)));
  EXPECT_EQ(hit.hit, 0);
  EXPECT_EQ(hit.normal.x, 0.0f);

  // The strip ends at x = 4, so the ray stops after 4 - 0.5 = 3.5, and the normal points back
  // towards the source.
  EXPECT_TRUE(navMesh->Raycast(Vector3f(0.5f, 0, 0.5f), Vector3f(6.0f, 0, 0.5f), hit, all));
  EXPECT_EQ(hit.hit, 1);
  EXPECT_NEAR(hit.position.x, 4.0f, 1e-4f);
  EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);

  hit = Untouched();
  // False again, but because the source is off the mesh. The untouched output is the only sign, so
  // false alone does not prove a free way.
  EXPECT_FALSE(navMesh->Raycast(Vector3f(30, 0, 30), Vector3f(1, 0, 0.5f), hit, all));
  EXPECT_EQ(hit.distance, 7.0f);
}

TEST_F(NavMeshAssetTest, SamplePositionSucceedsAtExactlyTheMaximumDistance)
{
  LoadLevel(NavSceneGridSet(2, 2));
  NavSurfaceHit hit = Untouched();
  // The point is exactly 0.5 above the floor, so the limit itself still counts as found.
  EXPECT_TRUE(navMesh->SamplePosition(Vector3f(1, 0.5f, 1), hit, all, 0.5f));
  EXPECT_FLOAT_EQ(hit.distance, 0.5f);
  EXPECT_EQ(hit.mask, 1u);
  EXPECT_EQ(hit.hit, 1);
  EXPECT_FALSE(navMesh->SamplePosition(Vector3f(1, 0.5f, 1), hit, all, 0.49f));
  // A miss on a loaded mesh writes infinity into the hit, whereas an asset without a mesh leaves
  // the hit as it was.
  EXPECT_EQ(hit.distance, kInf);
  EXPECT_EQ(hit.position.x, kInf);
  EXPECT_EQ(hit.hit, 0);
}

TEST_F(NavMeshAssetTest, TheClosestEdgeIsTheNearestBorder)
{
  LoadLevel(NavSceneGridSet(4, 4));
  NavSurfaceHit hit = Untouched();
  // The grid line at x = 1 is only 0.2 away, but it is shared by walkable cells and is no border.
  // The outer edge at x = 0 is the answer, 0.8 away.
  EXPECT_TRUE(navMesh->FindClosestEdge(Vector3f(0.8f, 0, 2.0f), hit, all));
  EXPECT_NEAR(hit.position.x, 0.0f, 1e-4f);
  EXPECT_NEAR(hit.distance, 0.8f, 1e-4f);
  EXPECT_EQ(hit.hit, 1);
}

TEST_F(NavMeshAssetTest, TheLayersStartFromTheirTableAndRefuseIndicesPast31)
{
  // Puts the layers back to their starting table, so the rows below don't depend on how the
  // fixture left them.
  layers->Reset();
  const struct { unsigned index; const char* name; float cost; int editType; } table[] = {
    {0, "Default", 1, 2}, {1, "Not Walkable", 1, 0}, {2, "Jump", 2, 2}, {3, "", 1, 3}, {31, "", 1, 3}};
  for (const auto& row : table)
  {
    EXPECT_STREQ(layers->GetLayer(int(row.index)).name.c_str(), row.name);
    EXPECT_EQ(layers->GetLayerCost(row.index), row.cost);
    EXPECT_EQ(layers->GetLayer(int(row.index)).editType, row.editType);
  }
  EXPECT_EQ(layers->GetNavMeshLayerFromName(EngineString("")), 3);
  // Names are compared with their case, and a name that is not found gives -1.
  EXPECT_EQ(layers->GetNavMeshLayerFromName(EngineString("default")), -1);
  EXPECT_EQ(layers->GetNavMeshLayerFromName(EngineString("Jump")), 2);
  LogCapture log;
  EXPECT_EQ(layers->GetLayerCost(32), 0.0f);
  // Wraps to the largest unsigned index, so it is refused and logged like 32 above.
  layers->SetLayerCost(unsigned(-1), 5.0f);
  EXPECT_EQ(log.Count("Index out of bounds"), 2u);
  layers->SetLayerCost(4, 5.0f);
  EXPECT_EQ(layers->GetLayerCost(4), 5.0f);
}

TEST_F(NavMeshAssetTest, TheLayersAreStoredUnderTheirBuiltInAndUserNames)
{
  TypeTree tree;
  GenerateTypeTree(*layers, tree);
  std::vector<std::string> names;
  // The tree also holds children of other types; only the layer entries are collected, in the
  // order they are stored.
  for (const TypeTree& child : tree.m_Children)
    if (child.m_Type == "NavMeshLayerData")
    {
      names.push_back(child.m_Name.c_str());
      ASSERT_EQ(child.m_Children.size(), 3u);
      EXPECT_EQ(child.m_Children.front().m_Name, "name");
      EXPECT_EQ(child.m_Children.back().m_Name, "editType");
      // Compared with the whole mask, because both bits must be set; one alone would not pass.
      EXPECT_EQ(child.m_Children.back().m_MetaFlag & 0x11u, 0x11u);
    }
  ASSERT_EQ(names.size(), 32u);
  EXPECT_EQ(names[0], "Built-in Layer 0");
  EXPECT_EQ(names[2], "Built-in Layer 2");
  // User layers count from 0 after the three built-in ones, so index 3 is User Layer 0 and index
  // 31 is User Layer 28. These names are part of the stored format.
  EXPECT_EQ(names[3], "User Layer 0");
  EXPECT_EQ(names[31], "User Layer 28");
}

// ---------------------------------------------------------------- heights

class HeightMeshQueryTest : public NavSceneTest
{
protected:
  // Two stacked floors over the same 2 x 2 square: y = 0 and y = 3.
  void LoadTwoFloors()
  {
    NavTileSource s;
    // The first four corners are the floor at y = 0 and the next four the one at y = 3. Polygons 0
    // and 1 make the lower floor, 2 and 3 the upper, and the link added below becomes polygon 4.
    s.vertices = {0, 0, 0, 0, 0, 2, 2, 0, 2, 2, 0, 0, 0, 3, 0, 0, 3, 2, 2, 3, 2, 2, 3, 0};
    s.polygons.resize(4);
    s.polygons[0].corners = {0, 1, 2};
    s.polygons[1].corners = {0, 2, 3};
    s.polygons[2].corners = {4, 5, 6};
    s.polygons[3].corners = {4, 6, 7};
    s.boundsMax[0] = 2, s.boundsMax[1] = 3, s.boundsMax[2] = 2;
    s.climbHeight = 0.4f;
    NavTileSource::OffMeshLink ladder = {{1, 0, 1}, {1, 3, 1}};
    s.offMeshLinks.push_back(ladder);
    dtTileGridParams params = {{0, 0, 0}, 2, 2, 1, 64};
    std::vector<uint8_t> tile = BuildNavTile(s);
    // The tile begins with its header, so the flag can be set in the finished bytes. With neither
    // this flag nor terrains, the crowd gets no height source.
    reinterpret_cast<dtTileHeader*>(tile.data())->flags |= 1;
    LoadLevel(BuildNavTileSet(params, {{NavTileSetTileId(params, 0), tile}}));
  }
  dtPolyId Poly(int k) const { return navMesh->GetMesh()->polyIdBase(navMesh->GetMesh()->tileAt(0)) | uint32_t(k); }
  // Dereferences without a check, so it may be used only after a level that has a height source.
  const HeightMeshQuery& Heights() { return *GetCrowdManagerPtr()->GetHeightMeshQuery(); }
};

TEST_F(HeightMeshQueryTest, TheCrowdsQueryGetsTheHeightSourceAndItsOffset)
{
  LoadTwoFloors();
  ASSERT_NE(GetCrowdManagerPtr()->GetHeightMeshQuery(), nullptr);
  EXPECT_EQ(Heights().GetQuery(), GetCrowdManagerPtr()->GetQuery());
  // A little above the climb height of 0.4 given to the tile.
  EXPECT_FLOAT_EQ(Heights().GetVerticalOffset(), 0.42f);
}

TEST_F(HeightMeshQueryTest, ThePolygonsTriangleNearestTheRaisedPointWins)
{
  LoadTwoFloors();
  // The offset of 0.42 is added to the point's y first. For polygon 3 that gives 2.9 + 0.42 =
  // 3.32, so the upper floor at 3 lies below the raised point. The tile has only polygons 0 to 4,
  // so 60 names none.
  const struct { int poly; float x, y, z; float expected; dtResult status; } cases[] = {
    {1, 1.2f, 0.0f, 0.6f, 0.0f, kDtSucceeded}, {3, 1.2f, 2.9f, 0.6f, 3.0f, kDtSucceeded},
    // The off-mesh ladder: between its ends by distance, from 1.08 + 0.42 halfway up.
    {4, 1.0f, 1.08f, 1.0f, 1.5f, kDtSucceeded},
    // No polygon: fails with the input height.
    {60, 1.2f, 1.25f, 0.6f, 1.25f, kDtFailed}};
  for (const auto& c : cases)
  {
    // No case expects -99, so a height that was not written can't pass for a result.
    float height = -99;
    const float p[3] = {c.x, c.y, c.z};
    EXPECT_EQ(Heights().polyHeight(Poly(c.poly), p, height), c.status) << c.poly;
    EXPECT_NEAR(height, c.expected, 1e-4f) << c.poly;
  }
}

TEST_F(HeightMeshQueryTest, ALinkWhoseEndsMeetAtThePointTakesItsStartHeight)
{
  LoadTwoFloors();
  // Both ends' distances 0 would be 0 / 0; with one end at the point the height is that end's.
  float height = -99;
  const float atStart[3] = {1, 0, 1};
  // Called directly, without the offset polyHeight adds, so the point coincides exactly with the
  // link's start and its distance there is 0.
  EXPECT_TRUE(Heights().GetMeshHeight(Poly(4), atStart, height));
  EXPECT_FALSE(std::isnan(height));
  EXPECT_NEAR(height, 0.0f, 1e-5f);
}

TEST_F(HeightMeshQueryTest, TerrainsBelowTheRaisedPointCountAndTheHighestWins)
{
  LoadTwoFloors();
  TerrainData* low = MakeTerrainData(5, Vector3f(4, 1, 4));
  TerrainData* high = MakeTerrainData(5, Vector3f(4, 1, 4));
  TerrainData* flat = MakeTerrainData(5, Vector3f(0, 1, 0));
  // This is the asset's own list, which the height source reads in place, so the new entries count
  // without loading the level again.
  std::vector<HeightmapData>& maps = navMesh->GetHeightmaps();
  maps = {{Vector3f(-1, 0.5f, -1), PPtr<Object>(low)}, {Vector3f(-1, 1.0f, -1), PPtr<Object>(high)},
          {Vector3f(-1, 0.8f, -1), PPtr<Object>(flat)}, {Vector3f(-1, 2.5f, -1), PPtr<Object>(high)}};
  float height = 0;
  // From y = 1.6: the 0.5 and 1.0 surfaces lie below, 2.5 above; the zero-size one is skipped.
  const float p[3] = {1, 1.6f, 1};
  EXPECT_TRUE(Heights().GetTerrainHeight(p, height));
  EXPECT_FLOAT_EQ(height, 1.0f);
  // u = 1 exactly is on the terrain, beyond it is not.
  const float edge[3] = {3, 1.6f, 1}, beyond[3] = {3.01f, 1.6f, 1};
  EXPECT_TRUE(Heights().GetTerrainHeight(edge, height));
  EXPECT_FALSE(Heights().GetTerrainHeight(beyond, height));
  // A terrain gone since the bake is skipped.
  DestroyTerrainData(high);
  // The list still has both entries for the destroyed terrain, so each lookup has to cope with one
  // that is gone. What remains below the point is the surface at 0.5.
  EXPECT_TRUE(Heights().GetTerrainHeight(p, height));
  EXPECT_FLOAT_EQ(height, 0.5f);
  // polyHeight: the mesh's floor at 0 against the terrain at 0.5, from 1.6 + 0.42.
  const float q[3] = {1.2f, 1.6f, 0.6f};
  // Floor and terrain both lie below the raised point, and the higher of the two is the result.
  EXPECT_EQ(Heights().polyHeight(Poly(1), q, height), kDtSucceeded);
  EXPECT_FLOAT_EQ(height, 0.5f);
  DestroyTerrainData(low);
  DestroyTerrainData(flat);
}

TEST_F(HeightMeshQueryTest, TheHeightSourceLetsGoOfTheListWithItsNavMesh)
{
  LoadTwoFloors();
  // The same address, not equal contents: the height source points into the asset, so it must let
  // go before the asset is deleted or it would read freed memory.
  ASSERT_EQ(Heights().GetHeightmaps(), &navMesh->GetHeightmaps());
  DeleteObject(navMesh);
  navMesh = nullptr;
  EXPECT_EQ(Heights().GetHeightmaps(), nullptr);
  EXPECT_EQ(Heights().GetQuery(), nullptr);
  EXPECT_EQ(GetCrowdManagerPtr()->GetQuery(), nullptr);
}

TEST_F(HeightMeshQueryTest, AMeshWithoutTerrainsOrTheFlagGetsNoHeightSource)
{
  LoadLevel(NavSceneGridSet(2, 2));
  // The crowd itself works on such a mesh; only the height source is left out.
  ASSERT_NE(GetCrowdManagerPtr()->GetQuery(), nullptr);
  const HeightMeshQuery* heights = GetCrowdManagerPtr()->GetHeightMeshQuery();
  // No object and an object without a query both count as no height source. The null test comes
  // first so that the second part never follows a null pointer.
  EXPECT_TRUE(heights == nullptr || heights->GetQuery() == nullptr);
}
}

/*
 * Answers the crowd query's question of how high the ground is at a point on a polygon. polyHeight
 * raises the point, asks the polygon's detail triangles and the terrains separately, and keeps
 * whichever surface is closer to the raised point. The query and the terrain list are borrowed, so
 * Init must come before use and Clear before either of them goes away.
 */
#include "Runtime/NavMesh/HeightMeshQuery.h"

#include <cmath>
#include <limits>
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/NavMesh/TileMesh/NavGeometry.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/Terrain/TerrainData.h"

void HeightMeshQuery::Init(const dtTileMeshQuery* query, const std::vector<HeightmapData>* heightmaps, float climbHeight)
{
  m_Query = query;
  m_Heightmaps = heightmaps;
  // The lift keeps surfaces up to one climb step above the point within reach: a climb height of
  // 0.4 raises it by 0.42.
  m_VerticalOffset = climbHeight * 1.05f;
}

void HeightMeshQuery::Clear()
{
  m_Query = nullptr;
  m_Heightmaps = nullptr;
}

bool HeightMeshQuery::GetTerrainHeight(const float* p, float& height) const
{
  if (m_Heightmaps == nullptr)
    return false;
  bool found = false;
  float best = -std::numeric_limits<float>::infinity();
  for (const HeightmapData& entry : *m_Heightmaps)
  {
    // A terrain destroyed since the bake is skipped.
    TerrainData* terrain = dynamic_instanceID_cast<TerrainData>(entry.terrainData.GetInstanceID());
    if (terrain == nullptr)
      continue;
    const Heightmap& heightmap = terrain->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // A terrain without extent covers no point (and must not divide by zero).
    if (!(size.x > 0.0f) || !(size.z > 0.0f))
      continue;
    // Position as a fraction of the terrain's extent: a terrain at x = 100 that is 200 wide puts x
    // = 150 at u = 0.25.
    const float u = (p[0] - entry.position.x) * (1.0f / size.x);
    const float v = (p[2] - entry.position.z) * (1.0f / size.z);
    // Written as a negated range test so that a NaN coordinate is skipped as well.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
      continue;
    const float h = heightmap.GetInterpolatedHeight(u, v) + entry.position.y;
    // Surfaces at or above p do not count, so with p at 10 and terrains at 4, 7 and 12 the result
    // is 7.
    if (h < p[1] && h > best)
    {
      best = h;
      found = true;
    }
  }
  if (found)
    height = best;
  return found;
}

bool HeightMeshQuery::GetMeshHeight(dtPolyId id, const float* p, float& height) const
{
  height = p[1];
  const dtTileMesh* mesh = m_Query != nullptr ? m_Query->mesh() : nullptr;
  const dtTile* tile;
  const dtPolygon* poly;
  if (mesh == nullptr || dtFailed(mesh->resolvePolyId(id, tile, poly)))
    return false;
  if (poly->isOffMesh())
  {
    // A link has no triangles, so its height is blended between its two ends by distance. With
    // ends at heights 0 and 4, and the point 1 from the first and 3 from the second, the height is
    // 1.
    const float* a = &tile->verts[poly->vertices[0] * 3];
    const float* b = &tile->verts[poly->vertices[1] * 3];
    const float da = std::sqrt((a[0] - p[0]) * (a[0] - p[0]) + (a[1] - p[1]) * (a[1] - p[1]) + (a[2] - p[2]) * (a[2] - p[2]));
    const float db = std::sqrt((b[0] - p[0]) * (b[0] - p[0]) + (b[1] - p[1]) * (b[1] - p[1]) + (b[2] - p[2]) * (b[2] - p[2]));
    // Both ends at the point: its start height, not 0 / 0.
    height = da + db > 0.0f ? a[1] + (b[1] - a[1]) * da / (da + db) : a[1];
    return true;
  }
  const dtDetailMesh& dm = tile->detailMeshes[poly - tile->polys];
  if (dm.triangleCount == 0)
    return false;
  bool found = false;
  float kept = std::numeric_limits<float>::infinity();
  for (int t = 0; t < dm.triangleCount; ++t)
  {
    // Triangles take four values each, of which the first three are corner indices. An index below
    // vertexCount names a polygon corner and the rest count into the detail vertices: with 4
    // corners, index 5 is detail vertex 1 of this polygon.
    const uint16_t* tri = &tile->detailTris[(dm.triangleBase + unsigned(t)) * 4];
    const float* v[3];
    for (int k = 0; k < 3; ++k)
      v[k] = tri[k] < poly->vertexCount ? &tile->verts[poly->vertices[tri[k]] * 3]
                                        : &tile->detailVerts[(dm.vertexBase + unsigned(tri[k] - poly->vertexCount)) * 3];
    float h;
    // The nearest height wins whether it lies above or below p. The infinite start value lets the
    // first finite height in.
    if (dtTriangleHeightAt(p, v[0], v[1], v[2], h) && std::fabs(p[1] - h) < std::fabs(p[1] - kept))
    {
      kept = h;
      found = true;
    }
  }
  if (found)
    height = kept;
  return found;
}

dtResult HeightMeshQuery::polyHeight(dtPolyId id, const float* pos, float& height) const
{
  const float raised[3] = {pos[0], pos[1] + m_VerticalOffset, pos[2]};
  float meshHeight = pos[1], terrainHeight = pos[1];
  const bool meshFound = GetMeshHeight(id, raised, meshHeight);
  const bool terrainFound = GetTerrainHeight(raised, terrainHeight);
  // On a tie the terrain wins. With the raised point at 1.42, a mesh height of 1.0 loses to a
  // terrain height of 1.2.
  if (meshFound && terrainFound)
    height = std::fabs(raised[1] - meshHeight) < std::fabs(raised[1] - terrainHeight) ? meshHeight : terrainHeight;
  else if (meshFound)
    height = meshHeight;
  else if (terrainFound)
    height = terrainHeight;
  else
  {
    // The caller gets its own height back along with the failure, not the raised one.
    height = pos[1];
    return kDtFailed;
  }
  return kDtSucceeded;
}

#include "Runtime/NavMesh/Crowd/NearWalls.h"
#include <cfloat>
#include <cstring>
#include "Runtime/NavMesh/TileMesh/NavGeometry.h"
#include "Runtime/NavMesh/TileMesh/TileMeshQuery.h"

void dtNearWalls::clear()
{
  m_Count = 0;
  m_Centre[0] = m_Centre[1] = m_Centre[2] = FLT_MAX;
}

void dtNearWalls::insert(float distance, const float* segment, uint8_t border)
{
  int slot;
  if (m_Count == 0)
    slot = 0;
  else if (distance >= m_Pieces[m_Count - 1].distance)
  {
    if (m_Count >= kMaxPieces)
      return;
    slot = m_Count;
  }
  else
  {
    slot = 0;
    while (slot < m_Count && m_Pieces[slot].distance < distance)
      ++slot;
    int move = m_Count - slot < kMaxPieces - 1 - slot ? m_Count - slot : kMaxPieces - 1 - slot;
    if (move > 0)
      std::memmove(&m_Pieces[slot + 1], &m_Pieces[slot], sizeof(dtWallPiece) * size_t(move));
  }
  dtWallPiece& w = m_Pieces[slot];
  std::memcpy(w.p, segment, 12);
  std::memcpy(w.q, segment + 3, 12);
  w.distance = distance;
  w.border = border;
  if (m_Count < kMaxPieces)
    ++m_Count;
}

void dtNearWalls::rebuild(dtPolyId poly, const float* pos, float range, const dtTileMeshQuery& query,
                          const dtAreaFilter& filter)
{
  if (poly == 0)
  {
    clear();
    return;
  }
  std::memcpy(m_Centre, pos, 12);
  m_Count = 0;
  const dtTileMesh* mesh = query.mesh();
  if (mesh == nullptr)
    return;
  dtPolyId polys[kMaxPolys];
  int polyCount = 0;
  query.localNeighbourhood(poly, pos, range, filter, polys, nullptr, kMaxPolys, polyCount);
  const float rangeSq = range * range;
  for (int n = 0; n < polyCount; ++n)
  {
    float segments[kMaxPiecesPerPoly * 6];
    dtPolyId across[kMaxPiecesPerPoly];
    int segmentCount = 0;
    query.polyWallSegments(polys[n], filter, segments, across, kMaxPiecesPerPoly, segmentCount);
    for (int k = 0; k < segmentCount; ++k)
    {
      const float* s = &segments[k * 6];
      if (across[k] != 0)
      {
        const dtTile* tile;
        const dtPolygon* beyond;
        mesh->resolvePolyIdUnchecked(across[k], tile, beyond);
        if (filter.passes(across[k], tile, beyond))
          continue;
      }
      float t;
      float d = dtDistPtSegSq2D(pos, s, s + 3, t);
      if (d > rangeSq)
        continue;
      insert(d, s, across[k] == 0 ? 1 : 0);
    }
  }
}

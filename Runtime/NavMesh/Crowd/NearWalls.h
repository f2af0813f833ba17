#pragma once
// A crowd member's cache of the wall pieces nearest to it, nearest first.
#include <cstdint>
#include "Runtime/NavMesh/TileMesh/NavMeshStatus.h"

class dtTileMeshQuery;
struct dtAreaFilter;

struct dtWallPiece
{
  float p[3];
  float q[3];
  float distance;   // squared 2D distance from the cache's centre
  uint8_t border;   // 1: nothing across; 0: a polygon the filter excludes
};

class dtNearWalls
{
public:
  static constexpr int kMaxPieces = 8;
  // Polygons looked at around the centre, and pieces taken from each.
  static constexpr int kMaxPolys = 16;
  static constexpr int kMaxPiecesPerPoly = 18;

  dtNearWalls() { clear(); }
  void clear();
  void insert(float distance, const float* segment, uint8_t border);
  void rebuild(dtPolyId poly, const float* pos, float range, const dtTileMeshQuery& query, const dtAreaFilter& filter);

  const float* centre() const { return m_Centre; }
  int count() const { return m_Count; }
  const dtWallPiece& piece(int i) const { return m_Pieces[i]; }

private:
  float m_Centre[3];
  dtWallPiece m_Pieces[kMaxPieces];
  int32_t m_Count;
};

#pragma once
// The cost and passability filter every navigation search shares: a cost per
// unit of distance for each of the 32 areas and polygon flag masks.
#include <cstdint>
#include "Runtime/NavMesh/TileMesh/NavTileData.h"
#include "Runtime/NavMesh/TileMesh/NavMeshStatus.h"

struct dtTile;

struct dtAreaFilter
{
  float areaCost[32];
  uint32_t includeMask;
  uint32_t excludeMask;
  float radius;

  dtAreaFilter() { reset(0xFFFFFFFF); }
  explicit dtAreaFilter(uint32_t include) { reset(include); }

  bool passesFlags(uint32_t flags) const { return (flags & includeMask) != 0 && (flags & excludeMask) == 0; }
  bool passes(dtPolyId id, const dtTile* tile, const dtPolygon* poly) const
  {
    return passesFlags(poly->flags) && (!poly->isOffMesh() || (poly->vertices[4] & kDtLinkActivated) != 0);
  }
  void setRadius(float r) { radius = r; }

private:
  void reset(uint32_t include)
  {
    for (float& c : areaCost)
      c = 1.0f;
    includeMask = include;
    excludeMask = 0;
    radius = 0.0f;
  }
};

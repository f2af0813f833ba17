#pragma once
// Small helpers the query files share.
#include <cmath>
#include <cstring>
#include "Runtime/NavMesh/TileMesh/TileMesh.h"

namespace navquery
{
inline void Copy3(float* out, const float* in)
{
  std::memcpy(out, in, 12);
}

inline bool Finite3(const float* p)
{
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

inline int CopyCorners(const dtTile* tile, const dtPolygon* poly, float* out)
{
  for (int i = 0; i < poly->vertexCount; ++i)
    Copy3(&out[i * 3], &tile->verts[poly->vertices[i] * 3]);
  return poly->vertexCount;
}

// The edge's neighbour as the circle and closest-edge searches see it: the target
// of the last link across the edge.
inline dtPolyId LastLinkAcross(const dtTile* tile, const dtPolygon* poly, int edge)
{
  dtPolyId n = 0;
  for (uint32_t l = poly->firstLink; l != kDtNullLink; l = tile->links[l].next)
    if (tile->links[l].edge == edge)
      n = tile->links[l].target;
  return n;
}
}

#pragma once
// Merges vertices with exactly equal positions and rewrites 16-bit indices to them.

#include "Runtime/Geometry/GeometryArrays.h"

// True after compacting positions and rewriting indices. False, with positions and
// indices unchanged, when no two vertices are equal or an index names no vertex (remap
// is then the identity), or when there are more vertices than 16-bit indices reach
// (remap is then empty).
bool WeldVertices(Vector3fArray& positions, UInt16Array& indices, UInt16Array& remap);

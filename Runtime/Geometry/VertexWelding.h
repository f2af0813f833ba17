#pragma once
// Merges vertices with exactly equal positions and rewrites 16-bit indices to them.

#include "Runtime/Geometry/GeometryArrays.h"

// True after compacting positions and rewriting indices. False, with positions and
// indices unchanged and remap the identity, when no two vertices are equal, when an
// index names no vertex, or when there are more vertices than 16-bit indices reach.
bool WeldVertices(Vector3fArray& positions, UInt16Array& indices, UInt16Array& remap);

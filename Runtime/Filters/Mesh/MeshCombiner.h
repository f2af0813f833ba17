#pragma once
// Builds one mesh out of several (mesh, submesh, matrix) entries: one submesh in
// all, or one per entry. Strips stay strips (joined by repeated indices) while
// every source is a strip; otherwise all become triangle lists.

#include "Runtime/Math/Matrix4x4.h"

class Mesh;

struct MeshCombineEntry
{
  Mesh* mesh;   // null: skipped
  int subMeshIndex;
  Matrix4x4f transform;
};

// False with an error logged (and the target unchanged) for a target among the
// sources, a submesh index out of range, or more vertices than 16-bit indices reach.
bool CombineMeshes(const MeshCombineEntry* entries, int count, Mesh& target, bool mergeSubMeshes, bool useMatrices);

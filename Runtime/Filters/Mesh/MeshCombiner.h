#pragma once
// Builds one mesh out of several (mesh, submesh, matrix) entries: one submesh in
// all, or one per entry. Strips stay strips (joined by repeated indices) while
// every source is a strip; otherwise all become triangle lists.

#include "Runtime/Math/Matrix4x4.h"

class Mesh;
class Renderer;
class GameObject;

struct MeshCombineEntry
{
  Mesh* mesh;   // null: skipped
  int subMeshIndex;
  Matrix4x4f transform;
};

// False with an error logged (and the target unchanged) for a target among the
// sources, a submesh index out of range, or more vertices than 16-bit indices reach.
bool CombineMeshes(const MeshCombineEntry* entries, int count, Mesh& target, bool mergeSubMeshes, bool useMatrices);

// The two halves of static batching: the renderers' meshes into one mesh in the
// batch root's space, then one submesh per (renderer, material).
struct BatchVertexSource
{
  Mesh* mesh;
  Renderer* renderer;        // carried, not read
  Matrix4x4f transform;      // source space to combined space
  float lightmapScaleOffset[4];   // scale x, scale y, offset x, offset y
};

struct BatchSubMeshSource
{
  Mesh* mesh;
  int vertexOffset;          // where the source's vertices start in the combined mesh
  GameObject* gameObject;    // carried, not read
  int subMeshIndex;
  bool reverseWinding;
};

// Sources and the target must exist. False (target kept) when the sources hold more
// vertices than 16-bit indices reach.
bool CombineVerticesForBatching(const BatchVertexSource* sources, int count, const char* name, Mesh& target);
void CombineIndicesForBatching(const BatchSubMeshSource* sources, int count, bool generateStrips, Mesh& target);

#pragma once
// Meshes made by code for the mesh tests, and their clean-up.

#include <gtest/gtest.h>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "BaseClasses/ObjectTestSupport.h"
#include <memory>
#include "Support/LogCapture.h"

// A mesh object made as a script's "new Mesh()" makes one (not awoken).
inline Mesh* NewTestMesh()
{
  EnsureEngineClassesRegistered();
  return static_cast<Mesh*>(CreateObjectOfClass(43, 0, kMemBaseObject, kCreateObjectDefault));
}

struct MeshDeleter
{
  void operator()(Mesh* mesh) const { DeleteObjectInternal(mesh); }
};
typedef std::unique_ptr<Mesh, MeshDeleter> MeshPtr;

inline MeshPtr MakeMesh() { return MeshPtr(NewTestMesh()); }

// n vertices along x (i, 2i, 3i).
inline std::vector<Vector3f> LineVertices(uint32_t n)
{
  std::vector<Vector3f> v;
  for (uint32_t i = 0; i < n; ++i)
    v.push_back(Vector3f(float(i), float(2 * i), float(3 * i)));
  return v;
}

// A unit cube of 8 shared corners and 12 triangles, outward winding.
inline void MakeCube(Mesh& mesh)
{
  std::vector<Vector3f> v;
  for (int i = 0; i < 8; ++i)
    v.push_back(Vector3f((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f));
  mesh.SetVertices(v.data(), uint32_t(v.size()));
  const uint32_t t[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  mesh.SetTrianglesOrStrip(t, 36, 0, false);
}

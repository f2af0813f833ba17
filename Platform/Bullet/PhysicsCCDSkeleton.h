#pragma once
// A closed triangle mesh that stands for a shape in continuous collision detection. The
// kit's own continuous mode sweeps a sphere from a body's centre of mass, so what the
// layer keeps of a skeleton is the radius of the largest sphere about its centre that
// stays inside it (the distance to its nearest face); the points and triangles are kept
// for the callers that look at them.

#include <cstdint>
#include <vector>
#include "Platform/Bullet/PhysicsScene.h"

struct PhysicsSimpleTriangleMesh
{
  uint32_t numVertices = 0;
  uint32_t numTriangles = 0;
  uint32_t pointStrideBytes = 12;      // three floats at least
  uint32_t triangleStrideBytes = 12;   // three 32-bit indices (16-bit with flag 1)
  const void* points = nullptr;
  const void* triangles = nullptr;
  uint32_t flags = 0;                  // 1: 16-bit indices
};

class PhysicsCCDSkeleton
{
public:
  const std::vector<PxVec3>& GetPoints() const { return m_Points; }
  const std::vector<uint32_t>& GetTriangles() const { return m_Triangles; }   // three per triangle
  PxVec3 GetCentre() const { return m_Centre; }
  float GetInnerRadius() const { return m_InnerRadius; }

private:
  friend PhysicsCCDSkeleton* CreatePhysicsCCDSkeleton(const PhysicsSimpleTriangleMesh& mesh);
  PhysicsCCDSkeleton() = default;
  std::vector<PxVec3> m_Points;
  std::vector<uint32_t> m_Triangles;
  PxVec3 m_Centre;
  float m_InnerRadius = 0;
};

// Null (with a message to the layer's sink) for a mesh without triangles, strides too
// small, an index past the vertices or a point that is not finite. A mesh of no volume
// has an inner radius of 0: its body does not sweep.
PhysicsCCDSkeleton* CreatePhysicsCCDSkeleton(const PhysicsSimpleTriangleMesh& mesh);
void ReleasePhysicsCCDSkeleton(PhysicsCCDSkeleton* skeleton);

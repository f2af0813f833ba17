/*
 * Builds a skeleton from a strided triangle mesh by copying and checking its points, averaging
 * them into a centre, and taking the smallest distance from that centre to the plane of a triangle
 * as the inner radius. Bad input is reported through Refuse and yields null. The caller owns the
 * result and hands it to ReleasePhysicsCCDSkeleton.
 */
#include "Platform/Bullet/PhysicsCCDSkeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
PxVec3 Sub(const PxVec3& a, const PxVec3& b) { return PxVec3(a.x - b.x, a.y - b.y, a.z - b.z); }
PxVec3 Cross(const PxVec3& a, const PxVec3& b) { return PxVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }
float Dot(const PxVec3& a, const PxVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

PhysicsCCDSkeleton* Refuse(const char* why)
{
  ReportPhysicsMessage(why);
  return nullptr;
}
}

PhysicsCCDSkeleton* CreatePhysicsCCDSkeleton(const PhysicsSimpleTriangleMesh& mesh)
{
  bool shortIndices = (mesh.flags & 1) != 0;
  uint32_t indexBytes = shortIndices ? 2 : 4;
  if (mesh.numVertices == 0 || mesh.numTriangles == 0 || mesh.points == nullptr || mesh.triangles == nullptr)
    return Refuse("PhysicsSDK::createCCDSkeleton: the mesh has no vertices or no triangles");
  if (mesh.pointStrideBytes < 12 || mesh.triangleStrideBytes < 3 * indexBytes)
    return Refuse("PhysicsSDK::createCCDSkeleton: a stride is too small");
  PhysicsCCDSkeleton* skeleton = new PhysicsCCDSkeleton;
  // Frees the half-built skeleton on each refusal below; release at the end passes it to the
  // caller. The constructor is private, so std::make_unique could not create it.
  std::unique_ptr<PhysicsCCDSkeleton> owner(skeleton);
  const unsigned char* points = static_cast<const unsigned char*>(mesh.points);
  skeleton->m_Points.resize(mesh.numVertices);
  PxVec3 sum;
  for (uint32_t i = 0; i < mesh.numVertices; ++i)
  {
    float p[3];
    std::memcpy(p, points + size_t(i) * mesh.pointStrideBytes, sizeof(p));
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
      return Refuse("PhysicsSDK::createCCDSkeleton: a point is not finite");
    skeleton->m_Points[i] = PxVec3(p[0], p[1], p[2]);
    sum = PxVec3(sum.x + p[0], sum.y + p[1], sum.z + p[2]);
  }
  // Every listed vertex weighs the same, whether or not a triangle uses it, so repeated vertices
  // pull the centre towards them.
  float inverse = 1.0f / float(mesh.numVertices);
  skeleton->m_Centre = PxVec3(sum.x * inverse, sum.y * inverse, sum.z * inverse);
  const unsigned char* triangles = static_cast<const unsigned char*>(mesh.triangles);
  skeleton->m_Triangles.resize(size_t(mesh.numTriangles) * 3);
  // The largest float stands for "no usable triangle yet" and becomes a radius of 0 at the end.
  float inner = std::numeric_limits<float>::max();
  for (uint32_t t = 0; t < mesh.numTriangles; ++t)
  {
    const unsigned char* record = triangles + size_t(t) * mesh.triangleStrideBytes;
    for (int k = 0; k < 3; ++k)
    {
      uint32_t index = 0;
      if (shortIndices)
      {
        uint16_t v;
        std::memcpy(&v, record + k * 2, 2);
        index = v;
      }
      else
        std::memcpy(&index, record + k * 4, 4);
      if (index >= mesh.numVertices)
        return Refuse("PhysicsSDK::createCCDSkeleton: a triangle names a vertex past the mesh");
      skeleton->m_Triangles[size_t(t) * 3 + size_t(k)] = index;
    }
    const PxVec3& a = skeleton->m_Points[skeleton->m_Triangles[size_t(t) * 3]];
    const PxVec3& b = skeleton->m_Points[skeleton->m_Triangles[size_t(t) * 3 + 1]];
    const PxVec3& c = skeleton->m_Points[skeleton->m_Triangles[size_t(t) * 3 + 2]];
    PxVec3 n = Cross(Sub(b, a), Sub(c, a));
    float length = std::sqrt(Dot(n, n));
    if (length <= 0)
      continue;   // a degenerate triangle bounds nothing
    // The cross product's length cancels out, leaving the plane distance. For a cube of side 2
    // about the origin, a face triangle with legs of 2 has a normal of length 4 and a dot product
    // of 4, so the distance is 1.
    inner = std::min(inner, std::fabs(Dot(n, Sub(skeleton->m_Centre, a))) / length);
  }
  // A flat or empty skeleton is kept but sweeps nothing.
  skeleton->m_InnerRadius = inner == std::numeric_limits<float>::max() ? 0.0f : inner;
  return owner.release();
}

void ReleasePhysicsCCDSkeleton(PhysicsCCDSkeleton* skeleton)
{
  delete skeleton;
}

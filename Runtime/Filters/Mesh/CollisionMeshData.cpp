/*
 * Turns a mesh's vertices and indices into physics meshes and keeps one unscaled triangle mesh and
 * one convex mesh for sharing. Extraction gathers and welds the geometry, cooking writes it to a
 * stream, and creation turns the stream into a physics mesh. Loading can do the cooking early:
 * PrecookCollisionData leaves finished streams in m_CollisionMesh, and CollisionMeshData::Awake
 * later consumes them. Without that, the shared getters run all the steps at first request. A step
 * that fails leaves a null pointer, so the next request tries again.
 */
#include "Runtime/Filters/Mesh/CollisionMeshData.h"

#include "Platform/Bullet/CollisionCooking.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Geometry/VertexWelding.h"
#include "Runtime/Graphics/Transform/Transform.h"

// Streams still waiting for the awake count as shared data, so a change of geometry before then is
// noticed too.
bool CollisionMeshData::HasSharedData() const
{
  return convexMesh != nullptr || triangleMesh != nullptr || convexStream != nullptr || triangleStream != nullptr;
}

void CollisionMeshData::Awake(AwakeReason reason)
{
  // Data present at a load awake came with the mesh; at any other awake it may predate the current
  // geometry.
  if (HasSharedData() && (reason & kAwakeDidLoad) == 0)
    isStale = true;
  if ((reason & kAwakeDidLoadThreaded) == 0)
    return;
  if (triangleStream != nullptr)
  {
    // A mesh that already exists is kept, and the stream is dropped either way. Clearing the
    // pointer keeps Release from deleting it twice.
    if (triangleMesh == nullptr)
      triangleMesh = CreateTriangleMesh(*triangleStream);
    delete triangleStream;
    triangleStream = nullptr;
  }
  if (convexStream != nullptr)
  {
    if (convexMesh == nullptr)
      convexMesh = CreateConvexMesh(*convexStream);
    delete convexStream;
    convexStream = nullptr;
  }
}

void CollisionMeshData::MarkStale()
{
  if (HasSharedData())
    isStale = true;
}

// The pointers are cleared so that the destructor can run this again after an explicit call.
void CollisionMeshData::Release()
{
  ReleaseTriangleMesh(triangleMesh);
  ReleaseConvexMesh(convexMesh);
  delete triangleStream;
  delete convexStream;
  triangleMesh = nullptr;
  convexMesh = nullptr;
  triangleStream = nullptr;
  convexStream = nullptr;
}

// ---------------------------------------------------------------- the mesh's side

bool Mesh::ExtractCollisionData(Vector3fArray& positions, UInt16Array& triangles, UInt16Array& remap) const
{
  const uint32_t vertexCount = GetVertexCount();
  if (vertexCount == 0 || !HasChannel(kShaderChannelVertex))
    return false;
  positions.resize(vertexCount);
  CopyVertices(positions.data());
  triangles.clear();
  const uint8_t* bytes = m_IndexBuffer.data();
  for (uint32_t s = 0; s < GetSubMeshCount(); ++s)
  {
    const SubMesh& sub = GetSubMesh(s);
    // firstByte is a byte offset and each index takes 2 bytes: a start of 12 with 6 indices needs
    // a buffer of at least 24 bytes. A submesh that reaches past the end is skipped, and the
    // others are still used.
    if (sub.indexCount == 0 || size_t(sub.firstByte) + size_t(sub.indexCount) * 2 > m_IndexBuffer.size())
      continue;
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(bytes + sub.firstByte);
    if (sub.isTriStrip)
    {
      // Degenerate triangles are dropped.
      const int count = CountStripTriangles16(indices, int(sub.indexCount));
      // Triangles of all submeshes share one list, so a strip is unpacked behind what is already
      // there.
      const size_t before = triangles.size();
      triangles.resize(before + size_t(count) * 3);
      if (count > 0)
        StripToTriangles16(indices, int(sub.indexCount), triangles.data() + before);
    }
    else
      triangles.insert(triangles.end(), indices, indices + sub.indexCount);
  }
  // One index past the vertices fails the whole mesh. This has to come before welding, which
  // follows the indices into positions.
  for (uint16_t index : triangles)
    if (index >= vertexCount)
      return false;
  // Welding edits both arrays in place, so callers must take the vertex count from
  // positions.size() afterwards, not from the mesh.
  WeldVertices(positions, triangles, remap);
  return true;
}

bool Mesh::CookCollisionMesh(bool convex, const Matrix4x4f& scale, UInt8 flags, PhysicsMemoryStream& out) const
{
  Vector3fArray positions(kMemDynamicArray);
  UInt16Array triangles(kMemDynamicArray);
  UInt16Array remap(kMemDynamicArray);
  if (!ExtractCollisionData(positions, triangles, remap))
    return false;
  if ((flags & (kUniformScaleTransform | kNonUniformScaleTransform)) != 0)
    for (Vector3f& p : positions)
      p = scale.MultiplyVector3(p);
  // A lone triangle is listed twice, so the cooker gets 2 triangles. The braces copy the three
  // indices before the insert can move the storage.
  if (triangles.size() == 3)
    triangles.insert(triangles.end(), {triangles[0], triangles[1], triangles[2]});
  // A convex mesh is cooked from the points alone; the triangles served only the checks and the
  // welding.
  if (convex)
  {
    CookingConvexMeshDesc desc;
    desc.numVertices = uint32_t(positions.size());
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.points = positions.data();
    desc.flags = kCookingComputeConvex;
    return CookConvexMesh(desc, out);
  }
  CookingTriangleMeshDesc desc;
  desc.numVertices = uint32_t(positions.size());
  desc.numTriangles = uint32_t(triangles.size() / 3);
  desc.pointStrideBytes = sizeof(Vector3f);
  desc.triangleStrideBytes = 3 * sizeof(uint16_t);
  desc.points = positions.data();
  desc.triangles = triangles.data();
  // A scale that mirrors the mesh reverses the winding of its triangles, so the normals are
  // flipped to face outwards again.
  desc.flags = kCooking16BitIndices | ((flags & kOddNegativeScaleTransform) != 0 ? uint32_t(kCookingFlipNormals) : 0u);
  return CookTriangleMesh(desc, out);
}

// The pointer's real type follows convex, and the caller must cast it back to that same type.
void* Mesh::CreateCollisionMesh(bool convex, const Matrix4x4f& scale, UInt8 flags) const
{
  PhysicsMemoryStream stream;
  if (!CookCollisionMesh(convex, scale, flags, stream))
    return nullptr;
  return convex ? static_cast<void*>(CreateConvexMesh(stream)) : static_cast<void*>(CreateTriangleMesh(stream));
}

// isStale is not consulted here: an existing mesh is returned even after the geometry has changed.
PhysicsTriangleMesh* Mesh::GetSharedTriangleMesh()
{
  if (m_CollisionMesh.triangleMesh == nullptr)
    m_CollisionMesh.triangleMesh = static_cast<PhysicsTriangleMesh*>(CreateCollisionMesh(false, Matrix4x4f::Identity(), kNoScaleTransform));
  return m_CollisionMesh.triangleMesh;
}

PhysicsConvexMesh* Mesh::GetSharedConvexMesh()
{
  if (m_CollisionMesh.convexMesh == nullptr)
    m_CollisionMesh.convexMesh = static_cast<PhysicsConvexMesh*>(CreateCollisionMesh(true, Matrix4x4f::Identity(), kNoScaleTransform));
  return m_CollisionMesh.convexMesh;
}

// Bit 0x4 of the usage flags asks for the triangle stream and bit 0x2 for the convex one; a value
// of 6 cooks both.
void Mesh::PrecookCollisionData()
{
  const Matrix4x4f identity = Matrix4x4f::Identity();
  if ((m_MeshUsageFlags & 0x4) != 0 && m_CollisionMesh.triangleStream == nullptr)
  {
    PhysicsMemoryStream* stream = new PhysicsMemoryStream();
    // The stream is stored only after a successful cook, so Awake never meets a half-written one.
    if (CookCollisionMesh(false, identity, kNoScaleTransform, *stream))
      m_CollisionMesh.triangleStream = stream;
    else
      delete stream;
  }
  if ((m_MeshUsageFlags & 0x2) != 0 && m_CollisionMesh.convexStream == nullptr)
  {
    PhysicsMemoryStream* stream = new PhysicsMemoryStream();
    if (CookCollisionMesh(true, identity, kNoScaleTransform, *stream))
      m_CollisionMesh.convexStream = stream;
    else
      delete stream;
  }
}

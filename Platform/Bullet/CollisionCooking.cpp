/*
 * Turns raw collision geometry into Bullet shapes in two stages joined by a PhysicsMemoryStream.
 * Cooking gathers strided input into packed arrays, checks it, and appends a magic word, counts
 * and data. Creation rewinds the stream, tests the magic word and the exact size, and builds a
 * mesh object that owns both the shape and the arrays behind it. Because cooking appends and
 * creation reads from byte 0, each cooked mesh needs a stream of its own that starts empty.
 */
#include "Platform/Bullet/CollisionCooking.h"

#include "Platform/Bullet/PhysicsScene.h"

#include <btBulletCollisionCommon.h>
#include <LinearMath/btConvexHullComputer.h>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// The first word tells the two creators apart and, for triangle meshes, also carries the flip
// state, so the format needs no flags field. Changing a value makes streams cooked earlier
// unreadable.
constexpr uint32_t kTriangleMagic = 0x4952545Au;   // "ZTRI"
constexpr uint32_t kFlippedTriangleMagic = 0x4652545Au;   // "ZTRF": every winding reversed
constexpr uint32_t kConvexMagic = 0x5856435Au;     // "ZCVX"
// Cooked meshes stay within 16-bit indices.
constexpr uint32_t kMaxVertices = 65536;
constexpr int kMaxHullPolygons = 256;

// Packs strided positions into three floats each: with a stride of 32, vertex 2 is read from byte
// 64. memcpy is used because the source need not be aligned for floats. On failure out may already
// be partly filled, so callers drop it.
bool ReadPoints(const void* points, uint32_t count, uint32_t stride, std::vector<float>& out)
{
  if (points == nullptr || count == 0 || count > kMaxVertices || stride < 12)
    return false;
  out.resize(size_t(count) * 3);
  const uint8_t* p = static_cast<const uint8_t*>(points);
  for (uint32_t i = 0; i < count; ++i)
  {
    std::memcpy(&out[size_t(i) * 3], p + size_t(i) * stride, 12);
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(out[size_t(i) * 3 + size_t(k)]))
        return false;
  }
  return true;
}

template<class T>
void WriteValue(PhysicsMemoryStream& s, const T& v) { s.Write(&v, sizeof(v)); }
}

// The shape holds a pointer to the array, and the array holds raw pointers into the two vectors.
// Neither vector may be resized once the shape exists.
class PhysicsTriangleMesh
{
public:
  std::vector<float> vertices;
  std::vector<uint16_t> indices;
  bool flipped = false;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

class PhysicsConvexMesh
{
public:
  std::unique_ptr<btConvexHullShape> shape;
};

// The read position is left alone, so a reader that was halfway through the borrowed bytes carries
// on at the same offset in the copy.
void PhysicsMemoryStream::Adopt()
{
  if (m_Borrowed == nullptr)
    return;
  m_Data.assign(m_Borrowed, m_Borrowed + m_BorrowedSize);
  m_Borrowed = nullptr;
  m_BorrowedSize = 0;
}

void PhysicsMemoryStream::Write(const void* data, size_t size)
{
  Adopt();
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  m_Data.insert(m_Data.end(), bytes, bytes + size);
}

// Comparing the remaining bytes by subtraction keeps a huge size from wrapping around. With 10
// bytes, position 8 and a size of 4, only 2 are left, so it returns false and the position stays
// at 8.
bool PhysicsMemoryStream::Read(void* out, size_t size)
{
  const size_t available = GetSize();
  if (m_ReadPosition > available || available - m_ReadPosition < size)
    return false;
  std::memcpy(out, GetBytes() + m_ReadPosition, size);
  m_ReadPosition += size;
  return true;
}

// The whole description is checked before the first write, so a failed call leaves out unchanged.
bool CookTriangleMesh(const CookingTriangleMeshDesc& desc, PhysicsMemoryStream& out)
{
  std::vector<float> points;
  if (!ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
    return false;
  const bool shortIndices = (desc.flags & kCooking16BitIndices) != 0;
  const uint32_t indexSize = shortIndices ? 2 : 4;
  if (desc.triangles == nullptr || desc.numTriangles == 0 || desc.triangleStrideBytes < 3 * indexSize ||
      desc.numTriangles > (1u << 24))
    return false;
  std::vector<uint16_t> indices(size_t(desc.numTriangles) * 3);
  const uint8_t* t = static_cast<const uint8_t*>(desc.triangles);
  const bool flip = (desc.flags & kCookingFlipNormals) != 0;
  for (uint32_t i = 0; i < desc.numTriangles; ++i)
  {
    uint32_t corner[3];
    for (int k = 0; k < 3; ++k)
    {
      const uint8_t* at = t + size_t(i) * desc.triangleStrideBytes + size_t(k) * indexSize;
      if (shortIndices)
      {
        uint16_t v;
        std::memcpy(&v, at, 2);
        corner[k] = v;
      }
      else
        std::memcpy(&corner[k], at, 4);
      // This test also makes the narrowing to 16 bits lossless: there are at most 65536 vertices,
      // so the largest index that passes is 65535.
      if (corner[k] >= desc.numVertices)
        return false;
    }
    // A mirrored mesh keeps its outside out by reversing each triangle's winding.
    if (flip)
      std::swap(corner[1], corner[2]);
    for (int k = 0; k < 3; ++k)
      indices[size_t(i) * 3 + size_t(k)] = uint16_t(corner[k]);
  }
  // The layout is a 12-byte header, 12 bytes per vertex and 6 per triangle. Four vertices and two
  // triangles give 12 + 48 + 12 = 72 bytes, which CreateTriangleMesh checks exactly.
  WriteValue(out, flip ? kFlippedTriangleMagic : kTriangleMagic);
  WriteValue(out, desc.numVertices);
  WriteValue(out, desc.numTriangles);
  out.Write(points.data(), points.size() * sizeof(float));
  out.Write(indices.data(), indices.size() * sizeof(uint16_t));
  return true;
}

// Only the hull's corners are stored, not its faces or the points inside it. A cube given as eight
// corners and a centre point cooks to 8 vertices, 8 + 96 = 104 bytes.
bool CookConvexMesh(const CookingConvexMeshDesc& desc, PhysicsMemoryStream& out)
{
  std::vector<float> points;
  if ((desc.flags & kCookingComputeConvex) == 0 || !ReadPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
    return false;
  btConvexHullComputer hull;
  if (hull.compute(points.data(), int(3 * sizeof(float)), int(desc.numVertices), 0.0f, 0.0f) < 0.0f || hull.vertices.size() == 0)
    return false;
  // The kit's hulls have at most 256 polygons.
  if (hull.faces.size() > kMaxHullPolygons)
  {
    ReportPhysicsMessage("Cooking::cookConvexMesh: the convex hull has more than 256 polygons");
    return false;
  }
  const uint32_t count = uint32_t(hull.vertices.size());
  WriteValue(out, kConvexMagic);
  WriteValue(out, count);
  for (int i = 0; i < hull.vertices.size(); ++i)
  {
    const float v[3] = {float(hull.vertices[i].x()), float(hull.vertices[i].y()), float(hull.vertices[i].z())};
    out.Write(v, sizeof(v));
  }
  return true;
}

PhysicsTriangleMesh* CreateTriangleMesh(PhysicsMemoryStream& stream)
{
  stream.Rewind();
  uint32_t magic = 0, vertexCount = 0, triangleCount = 0;
  // The order matters: the subtraction runs only after 12 bytes were read, so it cannot wrap. The
  // exact size match also bounds the allocations below by the bytes really present.
  if (!stream.Read(&magic, 4) || (magic != kTriangleMagic && magic != kFlippedTriangleMagic) || !stream.Read(&vertexCount, 4) || !stream.Read(&triangleCount, 4) ||
      vertexCount == 0 || vertexCount > kMaxVertices || triangleCount == 0 ||
      stream.GetSize() - stream.GetReadPosition() != size_t(vertexCount) * 12 + size_t(triangleCount) * 6)
    return nullptr;
  auto mesh = std::make_unique<PhysicsTriangleMesh>();
  mesh->flipped = magic == kFlippedTriangleMagic;
  mesh->vertices.resize(size_t(vertexCount) * 3);
  mesh->indices.resize(size_t(triangleCount) * 3);
  stream.Read(mesh->vertices.data(), mesh->vertices.size() * sizeof(float));
  stream.Read(mesh->indices.data(), mesh->indices.size() * sizeof(uint16_t));
  // Later lookups index the vertex array without a bounds test, so a bad index has to be refused
  // here.
  for (uint16_t index : mesh->indices)
    if (index >= vertexCount)
      return nullptr;
  btIndexedMesh part;
  part.m_numTriangles = int(triangleCount);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
  part.m_triangleIndexStride = 3 * int(sizeof(uint16_t));
  part.m_numVertices = int(vertexCount);
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
  part.m_vertexStride = 3 * int(sizeof(float));
  part.m_indexType = PHY_SHORT;
  part.m_vertexType = PHY_FLOAT;
  mesh->array = std::make_unique<btTriangleIndexVertexArray>();
  // addIndexedMesh replaces the part's index type with its own argument, which defaults to 32-bit,
  // so the 16-bit type has to be passed again.
  mesh->array->addIndexedMesh(part, PHY_SHORT);
  mesh->shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true, true);
  return mesh.release();
}

PhysicsConvexMesh* CreateConvexMesh(PhysicsMemoryStream& stream)
{
  stream.Rewind();
  uint32_t magic = 0, count = 0;
  if (!stream.Read(&magic, 4) || magic != kConvexMagic || !stream.Read(&count, 4) || count == 0 || count > kMaxVertices ||
      stream.GetSize() - stream.GetReadPosition() != size_t(count) * 12)
    return nullptr;
  std::vector<float> points(size_t(count) * 3);
  stream.Read(points.data(), points.size() * sizeof(float));
  auto mesh = std::make_unique<PhysicsConvexMesh>();
  mesh->shape = std::make_unique<btConvexHullShape>();
  // Passing false puts off the bounds update for each point; recalcLocalAabb then does it once for
  // all of them.
  for (uint32_t i = 0; i < count; ++i)
    mesh->shape->addPoint(btVector3(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]), false);
  mesh->shape->recalcLocalAabb();
  return mesh.release();
}

void ReleaseTriangleMesh(PhysicsTriangleMesh* mesh)
{
  if (mesh == nullptr)
    return;
  mesh->shape.reset();   // the shape reads the array, the array the vectors
  mesh->array.reset();
  delete mesh;
}

void ReleaseConvexMesh(PhysicsConvexMesh* mesh)
{
  delete mesh;
}

int GetTriangleMeshVertexCount(const PhysicsTriangleMesh& mesh) { return int(mesh.vertices.size() / 3); }
int GetTriangleMeshTriangleCount(const PhysicsTriangleMesh& mesh) { return int(mesh.indices.size() / 3); }

// The caller keeps i within 0 to the triangle count minus 1; it is not checked here.
void GetTriangleMeshTriangle(const PhysicsTriangleMesh& mesh, int i, float outCorners[9])
{
  for (int k = 0; k < 3; ++k)
    std::memcpy(outCorners + 3 * k, &mesh.vertices[size_t(mesh.indices[size_t(i) * 3 + size_t(k)]) * 3], 12);
}

bool IsTriangleMeshWindingFlipped(const PhysicsTriangleMesh& mesh) { return mesh.flipped; }

// Takes the margin back off: geometry spanning 0 to 1 with a margin of 0.04 comes from getAabb as
// -0.04 to 1.04 and is returned as 0 to 1.
void GetTriangleMeshBounds(const PhysicsTriangleMesh& mesh, float outBounds[6])
{
  btVector3 lo, hi;
  btTransform identity;
  identity.setIdentity();
  mesh.shape->getAabb(identity, lo, hi);
  // The kit pads its boxes by the collision margin.
  const btScalar margin = mesh.shape->getMargin();
  for (int k = 0; k < 3; ++k)
  {
    outBounds[k] = float(lo[k] + margin);
    outBounds[3 + k] = float(hi[k] - margin);
  }
}

int GetConvexMeshVertexCount(const PhysicsConvexMesh& mesh) { return mesh.shape->getNumPoints(); }

void GetConvexMeshVertex(const PhysicsConvexMesh& mesh, int i, float out[3])
{
  const btVector3& p = mesh.shape->getUnscaledPoints()[i];
  out[0] = float(p.x());
  out[1] = float(p.y());
  out[2] = float(p.z());
}

// The mesh keeps ownership, so the pointer is good only until the mesh is released. A void pointer
// must be cast back to the exact type held here, btBvhTriangleMeshShape or btConvexHullShape.
void* GetTriangleMeshShape(PhysicsTriangleMesh& mesh) { return mesh.shape.get(); }
void* GetConvexMeshShape(PhysicsConvexMesh& mesh) { return mesh.shape.get(); }

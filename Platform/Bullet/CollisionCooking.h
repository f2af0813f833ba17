#pragma once
// The cooking half of the physics layer: collision geometry described by the engine
// is checked, cooked into a memory stream and turned into the kit's meshes (triangle
// meshes as bounding-volume-tree shapes, convex hulls computed at cooking time).
// Plain floats and 16-bit indices only: this layer sees no engine types.

#include <cstddef>
#include <cstdint>
#include <vector>

// Cooked data in memory: written by cooking, read back from the start by creation. A
// stream can also read cooked bytes its maker keeps: it never frees nor copies them,
// unless something is stored into it, which first moves them into its own storage.
class PhysicsMemoryStream
{
public:
  PhysicsMemoryStream() = default;
  PhysicsMemoryStream(const void* borrowed, size_t size) : m_Borrowed(static_cast<const uint8_t*>(borrowed)), m_BorrowedSize(size) {}

  void Write(const void* data, size_t size);
  // False, and nothing read, when fewer than size bytes are left.
  bool Read(void* out, size_t size);
  // Values in memory order; a read past the end gives 0 and moves nothing.
  uint8_t ReadByte() { return ReadValue<uint8_t>(); }
  uint16_t ReadWord() { return ReadValue<uint16_t>(); }
  uint32_t ReadDword() { return ReadValue<uint32_t>(); }
  float ReadFloat() { return ReadValue<float>(); }
  double ReadDouble() { return ReadValue<double>(); }
  PhysicsMemoryStream& StoreByte(uint8_t v) { Write(&v, sizeof(v)); return *this; }
  PhysicsMemoryStream& StoreWord(uint16_t v) { Write(&v, sizeof(v)); return *this; }
  PhysicsMemoryStream& StoreDword(uint32_t v) { Write(&v, sizeof(v)); return *this; }
  PhysicsMemoryStream& StoreFloat(float v) { Write(&v, sizeof(v)); return *this; }
  PhysicsMemoryStream& StoreDouble(double v) { Write(&v, sizeof(v)); return *this; }
  void Rewind() { m_ReadPosition = 0; }
  // The stream's bytes, its own or the borrowed ones.
  const uint8_t* GetBytes() const { return m_Borrowed != nullptr ? m_Borrowed : m_Data.data(); }
  size_t GetSize() const { return m_Borrowed != nullptr ? m_BorrowedSize : m_Data.size(); }
  bool IsBorrowed() const { return m_Borrowed != nullptr; }
  // The stream's own bytes (none while it only borrows).
  const std::vector<uint8_t>& GetData() const { return m_Data; }
  std::vector<uint8_t>& GetDataForWriting() { Adopt(); return m_Data; }
  size_t GetReadPosition() const { return m_ReadPosition; }

private:
  template<class T> T ReadValue()
  {
    T v{};
    Read(&v, sizeof(v));
    return v;
  }
  void Adopt();
  std::vector<uint8_t> m_Data;
  const uint8_t* m_Borrowed = nullptr;
  size_t m_BorrowedSize = 0;
  size_t m_ReadPosition = 0;
};

enum CookingMeshFlags : uint32_t
{
  kCookingFlipNormals = 1,
  kCooking16BitIndices = 2,
  kCookingComputeConvex = 4
};

struct CookingTriangleMeshDesc
{
  uint32_t numVertices = 0;
  uint32_t numTriangles = 0;
  uint32_t pointStrideBytes = 0;
  uint32_t triangleStrideBytes = 0;
  const void* points = nullptr;
  const void* triangles = nullptr;
  uint32_t flags = 0;
  uint32_t materialIndexStride = 0;
  const void* materialIndices = nullptr;
  uint32_t heightFieldVerticalAxis = 255;   // none
  float heightFieldVerticalExtent = 0.0f;
  const void* pmap = nullptr;
  float convexEdgeThreshold = 0.001f;
};

struct CookingConvexMeshDesc
{
  uint32_t numVertices = 0;
  uint32_t numTriangles = 0;
  uint32_t pointStrideBytes = 0;
  uint32_t triangleStrideBytes = 0;
  const void* points = nullptr;
  const void* triangles = nullptr;
  uint32_t flags = 0;
};

// False for an empty or inconsistent description (no triangles, an index at or
// past the vertex count, strides too small, non-finite positions).
bool CookTriangleMesh(const CookingTriangleMeshDesc& desc, PhysicsMemoryStream& out);
bool CookConvexMesh(const CookingConvexMeshDesc& desc, PhysicsMemoryStream& out);

class PhysicsTriangleMesh;
class PhysicsConvexMesh;

// Read from the stream's start; null for data cooking did not write.
PhysicsTriangleMesh* CreateTriangleMesh(PhysicsMemoryStream& stream);
PhysicsConvexMesh* CreateConvexMesh(PhysicsMemoryStream& stream);
void ReleaseTriangleMesh(PhysicsTriangleMesh* mesh);
void ReleaseConvexMesh(PhysicsConvexMesh* mesh);

// What colliders and tests read back.
int GetTriangleMeshVertexCount(const PhysicsTriangleMesh& mesh);
int GetTriangleMeshTriangleCount(const PhysicsTriangleMesh& mesh);
// The three corners of triangle i, in the cooked (possibly flipped) winding.
void GetTriangleMeshTriangle(const PhysicsTriangleMesh& mesh, int i, float outCorners[9]);
// Whether cooking reversed every triangle (a mirrored mesh): the cooked corners 1 and 2
// are then the source triangle's corners 2 and 1.
bool IsTriangleMeshWindingFlipped(const PhysicsTriangleMesh& mesh);
// The shape's bounds as {min x, y, z, max x, y, z}.
void GetTriangleMeshBounds(const PhysicsTriangleMesh& mesh, float outBounds[6]);
int GetConvexMeshVertexCount(const PhysicsConvexMesh& mesh);
void GetConvexMeshVertex(const PhysicsConvexMesh& mesh, int i, float out[3]);
// The kit's shape objects, for the physics layer built over this one.
void* GetTriangleMeshShape(PhysicsTriangleMesh& mesh);
void* GetConvexMeshShape(PhysicsConvexMesh& mesh);

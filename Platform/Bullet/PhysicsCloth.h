#pragma once
// Cloth in the physics layer: a cooked cloth mesh (positions and 16-bit triangles,
// checked, in a memory stream of our own format) simulated as a btSoftBody that the
// scene steps after its rigid bodies. What the kit lacks is ours: receive buffers the
// caller owns (positions, normals, triangles and, when tearing, the parent of every
// vertex, written after each step), tearing (an edge stretched past the tear factor
// splits its vertex), attachments to shapes (pinned vertices that follow the shape and
// pull back on its body), one-way or two-way collision response, pressure, and a
// simple self collision between vertices that share no triangle.

#include "Platform/Bullet/CollisionCooking.h"
#include "Platform/Bullet/PhysicsScene.h"
#include "Platform/Bullet/PhysicsSkinnedClothSolver.h"

#include <cstdint>
#include <memory>
#include <vector>

enum CookingClothFlags : uint32_t
{
  kCookingCloth16BitIndices = 2,
  kCookingClothTearable = 0x100
};

// A cloth mesh is described as a hull is (counts, strides, points, 16-bit triangles),
// with the flags above.
using CookingClothMeshDesc = CookingConvexMeshDesc;

class PhysicsClothMesh;

// False for more than 65536 vertices, no triangles, an index at or past the vertex
// count, strides too small or 32-bit indices, or a position that is not finite.
bool CookClothMesh(const CookingClothMeshDesc& desc, PhysicsMemoryStream& out);
// Read from the stream's start; null for data cooking did not write.
PhysicsClothMesh* CreateClothMesh(PhysicsMemoryStream& stream);
void ReleaseClothMesh(PhysicsClothMesh* mesh);
int GetClothMeshVertexCount(const PhysicsClothMesh& mesh);
int GetClothMeshTriangleCount(const PhysicsClothMesh& mesh);

// Cloth flag bits (the values the engine stores).
enum PhysicsClothFlags : uint32_t
{
  kClothPressure = 0x1,
  kClothStatic = 0x2,
  kClothDisableCollision = 0x4,
  kClothSelfCollision = 0x8,
  kClothGravity = 0x20,
  kClothBending = 0x40,
  kClothDamping = 0x100,
  kClothCollisionTwoWay = 0x200,
  kClothTearable = 0x1000
};

enum PhysicsClothAttachmentFlags : uint32_t
{
  kClothAttachmentTwoWay = 1,
  kClothAttachmentTearable = 2
};

// Buffers the caller owns; the scene writes them after every step of the cloth.
struct PhysicsClothReceiveBuffers
{
  PxVec3* positions = nullptr;
  PxVec3* normals = nullptr;         // may be null
  uint32_t maxVertices = 0;
  uint32_t* vertexCount = nullptr;
  uint16_t* indices = nullptr;
  uint32_t maxIndices = 0;
  uint32_t* indexCount = nullptr;
  uint16_t* parentIndices = nullptr;  // may be null (no tearing room)
  uint32_t maxParentIndices = 0;
  uint32_t* parentIndexCount = nullptr;
};

struct PhysicsClothDesc
{
  PhysicsClothMesh* mesh = nullptr;   // not owned; must outlive the cloth
  PhysicsClothReceiveBuffers buffers;
  float density = 1;                  // mass per area
  float bendingStiffness = 1;
  float stretchingStiffness = 1;
  float dampingCoefficient = 0.5f;
  float thickness = 0.01f;
  float selfCollisionThickness = 0.2f;
  float friction = 0.5f;
  float pressure = 1;
  float tearFactor = 1.5f;
  float collisionResponseCoefficient = 0.2f;
  float attachmentResponseCoefficient = 0.2f;
  float attachmentTearFactor = 1.5f;
  PxVec3 externalAcceleration;
  uint32_t flags = kClothGravity;
  int group = 0;
  void* userData = nullptr;
};

class PhysicsCloth
{
public:
  void* GetUserData() const { return m_Desc.userData; }
  PhysicsScene& GetScene() const { return *m_Scene; }
  PhysicsClothMesh* GetClothMesh() const { return m_Desc.mesh; }
  uint32_t GetFlags() const { return m_Desc.flags; }
  void SetFlags(uint32_t flags);
  float GetDensity() const { return m_Desc.density; }
  // Values out of their range are refused (the kit's message) and the old one kept.
  void SetBendingStiffness(float v);
  void SetStretchingStiffness(float v);
  void SetDampingCoefficient(float v);
  void SetThickness(float v);
  void SetSelfCollisionThickness(float v);
  void SetFriction(float v);
  void SetPressure(float v);
  void SetTearFactor(float v);
  void SetCollisionResponseCoefficient(float v);
  void SetAttachmentResponseCoefficient(float v);
  void SetAttachmentTearFactor(float v);
  const PhysicsClothDesc& GetDesc() const { return m_Desc; }
  void SetExternalAcceleration(const PxVec3& a) { m_Desc.externalAcceleration = a; }
  PxVec3 GetExternalAcceleration() const { return m_Desc.externalAcceleration; }
  bool IsSleeping() const { return m_Sleeping; }
  void PutToSleep() { m_Sleeping = true; }
  void WakeUp(float wakeCounter = 0.4f);
  // Pins the vertices inside the shape to it; flags of PhysicsClothAttachmentFlags.
  void AttachToShape(PhysicsShape& shape, uint32_t flags);
  void DetachFromShape(const PhysicsShape& shape);
  int GetAttachedVertexCount() const;
  // A force spread over the vertices within radius of position (weight falling to 0 at
  // the radius), in the rigid bodies' force modes.
  void AddDirectedForceAtPos(const PxVec3& position, const PxVec3& force, float radius, int mode);
  int GetVertexCount() const;

  // Skinned cloth: the first of these calls hands the cloth to the skinned solver for
  // good (PhysicsSkinnedClothSolver.h: no collision, no tearing, no attachments); one
  // record per vertex, strides in bytes.
  void SetConstrainCoefficients(const PhysicsClothConstrainCoefficients* coefficients, uint32_t stride);
  void SetConstrainPositions(const PxVec3* positions, uint32_t stride);
  void SetConstrainNormals(const PxVec3* normals, uint32_t stride);
  // The particles jump to these positions, at rest.
  void SetPositions(const PxVec3* positions, uint32_t stride);
  bool IsSkinned() const { return m_Skinned != nullptr; }

private:
  friend class PhysicsScene;
  friend struct PhysicsClothSet;
  PhysicsCloth() = default;
  ~PhysicsCloth();
  struct Attachment
  {
    int node = 0;
    const PhysicsShape* shape = nullptr;
    PxVec3 local;             // in the shape's frame
    float mass = 0;           // the vertex's mass before it was pinned
    uint32_t flags = 0;
  };
  PhysicsScene* m_Scene = nullptr;
  PhysicsClothDesc m_Desc;
  void* m_Body = nullptr;          // btSoftBody
  void* m_WorldInfo = nullptr;     // btSoftBodyWorldInfo
  void* m_BendingMaterial = nullptr;
  std::vector<Attachment> m_Attachments;
  std::vector<uint16_t> m_Triangles;
  std::vector<uint16_t> m_Parents;
  std::vector<float> m_RestLengths;   // per kit link, the length it was made with
  float m_AverageEdge = 0;
  bool m_Sleeping = false;
  float m_WakeCounter = 0.4f;
  std::unique_ptr<PhysicsSkinnedClothSolver> m_Skinned;
  PhysicsSkinnedClothSolver& Skinned();
  bool Build();
  void ApplySettings();
  void Step(float dt);
  void Collide();
  void SelfCollide();
  void ApplyAttachments(float dt, bool afterSolve);
  void Tear();
  void WriteBuffers();
  void DetachActor(const PhysicsActor& actor);
};

// A scene's cloths (the scene owns it).
struct PhysicsClothSet
{
  explicit PhysicsClothSet(PhysicsScene& scene) : scene(scene) {}
  ~PhysicsClothSet();
  PhysicsScene& scene;
  std::vector<PhysicsCloth*> cloths;
  void DetachShape(const PhysicsShape& shape);
  void DetachActor(const PhysicsActor& actor);
  void Step(float dt);
};

/*
 * Cooks cloth meshes, builds a Bullet soft body from each and steps it, writing the results into
 * buffers the caller supplied. The scene's cloth set owns the cloths, and SimulateCloths steps
 * them one after another. A step predicts motion, places pinned vertices, gathers contacts,
 * solves, then handles self-collision, attachments and tearing before WriteBuffers publishes the
 * state. Once a constraint or position setter has created the skinned solver, that solver replaces
 * the soft body in each step. Links, faces and attachments refer to nodes by pointer or index, so
 * nodes are only ever appended, within room reserved at the start.
 */
#include "Platform/Bullet/PhysicsCloth.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletSoftBody/btSoftBody.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

namespace
{
constexpr uint32_t kClothMagic = 0x48544C43u;   // "CLTH"
constexpr uint32_t kMaxClothVertices = 65536;
// The kit's linear stiffness must stay above 0 (it divides by it): 0 is its softest.
constexpr float kMinStiffness = 1e-4f;
constexpr int kPositionIterations = 8;

btVector3 ToBt(const PxVec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion ToBt(const PxQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
btTransform ToBt(const PxPose& p) { return btTransform(ToBt(p.q), ToBt(p.p)); }
PxVec3 FromBt(const btVector3& v) { return PxVec3(v.x(), v.y(), v.z()); }
bool Finite(float v) { return std::isfinite(v); }
bool Finite(const PxVec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
void Report(const char* text) { ReportPhysicsMessage(text); }

btSoftBody* Soft(void* p) { return static_cast<btSoftBody*>(p); }
// Puts the smaller index in the high half, so an edge has one key whichever way it is walked: (5,
// 2) and (2, 5) both give 2 in the high 32 bits and 5 in the low.
uint64_t EdgeKey(int a, int b) { return a < b ? (uint64_t(uint32_t(a)) << 32) | uint32_t(b) : (uint64_t(uint32_t(b)) << 32) | uint32_t(a); }
}

// ---------------------------------------------------------------- the cooked mesh

class PhysicsClothMesh
{
public:
  std::vector<float> positions;     // 3 per vertex
  std::vector<uint16_t> triangles;  // 3 per triangle
  uint32_t flags = 0;
};

// Accepts 16-bit indices only and writes nothing until all the input has passed. Of the flags just
// the tearable one is stored. The header is 16 bytes, so 4 vertices and 2 triangles cook to 16 +
// 48 + 12 = 76 bytes.
bool CookClothMesh(const CookingClothMeshDesc& desc, PhysicsMemoryStream& out)
{
  if (desc.numVertices == 0 || desc.numVertices > kMaxClothVertices || desc.numTriangles == 0 || desc.points == nullptr ||
      desc.triangles == nullptr || (desc.flags & kCookingCloth16BitIndices) == 0 || desc.pointStrideBytes < 12 ||
      desc.triangleStrideBytes < 6)
    return false;
  const uint8_t* points = static_cast<const uint8_t*>(desc.points);
  const uint8_t* triangles = static_cast<const uint8_t*>(desc.triangles);
  std::vector<float> positions(size_t(desc.numVertices) * 3);
  for (uint32_t i = 0; i < desc.numVertices; ++i)
  {
    std::memcpy(&positions[size_t(i) * 3], points + size_t(i) * desc.pointStrideBytes, 12);
    for (int k = 0; k < 3; ++k)
      if (!Finite(positions[size_t(i) * 3 + size_t(k)]))
        return false;
  }
  std::vector<uint16_t> indices(size_t(desc.numTriangles) * 3);
  for (uint32_t t = 0; t < desc.numTriangles; ++t)
  {
    std::memcpy(&indices[size_t(t) * 3], triangles + size_t(t) * desc.triangleStrideBytes, 6);
    for (int k = 0; k < 3; ++k)
      if (indices[size_t(t) * 3 + size_t(k)] >= desc.numVertices)
        return false;
  }
  uint32_t header[4] = {kClothMagic, desc.flags & kCookingClothTearable, desc.numVertices, desc.numTriangles};
  out.Write(header, sizeof(header));
  out.Write(positions.data(), positions.size() * sizeof(float));
  out.Write(indices.data(), indices.size() * sizeof(uint16_t));
  return true;
}

// Repeats the checks made in cooking, because the stream may hold bytes from elsewhere. Build
// indexes nodes straight from these triangles, so an index past the vertex count must not get
// through.
PhysicsClothMesh* CreateClothMesh(PhysicsMemoryStream& stream)
{
  stream.Rewind();
  uint32_t header[4];
  if (!stream.Read(header, sizeof(header)) || header[0] != kClothMagic || header[2] == 0 || header[2] > kMaxClothVertices || header[3] == 0)
    return nullptr;
  const size_t left = stream.GetSize() - stream.GetReadPosition();
  if (left != size_t(header[2]) * 12 + size_t(header[3]) * 6)
    return nullptr;
  PhysicsClothMesh* mesh = new PhysicsClothMesh;
  mesh->flags = header[1];
  mesh->positions.resize(size_t(header[2]) * 3);
  mesh->triangles.resize(size_t(header[3]) * 3);
  stream.Read(mesh->positions.data(), mesh->positions.size() * sizeof(float));
  stream.Read(mesh->triangles.data(), mesh->triangles.size() * sizeof(uint16_t));
  bool valid = true;
  for (float v : mesh->positions)
    valid = valid && Finite(v);
  for (uint16_t i : mesh->triangles)
    valid = valid && i < header[2];
  if (!valid)
  {
    delete mesh;
    return nullptr;
  }
  return mesh;
}

void ReleaseClothMesh(PhysicsClothMesh* mesh) { delete mesh; }
int GetClothMeshVertexCount(const PhysicsClothMesh& mesh) { return int(mesh.positions.size() / 3); }
int GetClothMeshTriangleCount(const PhysicsClothMesh& mesh) { return int(mesh.triangles.size() / 3); }

// ---------------------------------------------------------------- the scene's side

PhysicsCloth* PhysicsScene::CreateCloth(const PhysicsClothDesc& desc)
{
  const PhysicsClothReceiveBuffers& b = desc.buffers;
  if (desc.mesh == nullptr)
  {
    Report("Scene::createCloth: the cloth has no cloth mesh");
    return nullptr;
  }
  const uint32_t vertices = uint32_t(GetClothMeshVertexCount(*desc.mesh));
  // The vertex and index buffers must hold at least the untorn cloth. The parent buffer is
  // optional, but if given it must cover maxVertices, since tearing can add vertices up to that
  // number.
  if (b.positions == nullptr || b.vertexCount == nullptr || b.maxVertices < vertices || b.indices == nullptr || b.indexCount == nullptr ||
      b.maxIndices < desc.mesh->triangles.size() || (b.parentIndices != nullptr && (b.parentIndexCount == nullptr || b.maxParentIndices < b.maxVertices)))
  {
    Report("Scene::createCloth: the receive buffers cannot hold the cloth");
    return nullptr;
  }
  const float values[] = {desc.density, desc.bendingStiffness, desc.stretchingStiffness, desc.dampingCoefficient, desc.thickness,
                          desc.selfCollisionThickness, desc.friction, desc.pressure, desc.tearFactor, desc.collisionResponseCoefficient,
                          desc.attachmentResponseCoefficient, desc.attachmentTearFactor};
  for (float v : values)
    if (!Finite(v))
    {
      Report("Scene::createCloth: a value of the description is not finite");
      return nullptr;
    }
  if (!(desc.density > 0) || desc.group < 0 || desc.group > 31 || !Finite(desc.externalAcceleration))
  {
    Report("Scene::createCloth: the density must be greater than 0 and the group within 0..31");
    return nullptr;
  }
  PhysicsCloth* cloth = new PhysicsCloth;
  cloth->m_Scene = this;
  // The copy holds the caller's buffer pointers, which WriteBuffers writes through after each
  // step, so those buffers must outlive the cloth. It has to be in place before Build, which reads
  // the mesh and settings from it.
  cloth->m_Desc = desc;
  cloth->Build();
  m_ClothSet->cloths.push_back(cloth);
  return cloth;
}

// Takes the cloth off the list before deleting it, so later steps and detach calls do not meet a
// dangling pointer.
void PhysicsScene::ReleaseCloth(PhysicsCloth* cloth)
{
  if (cloth == nullptr)
    return;
  std::vector<PhysicsCloth*>& cloths = m_ClothSet->cloths;
  cloths.erase(std::remove(cloths.begin(), cloths.end(), cloth), cloths.end());
  delete cloth;
}

int PhysicsScene::GetClothCount() const { return int(m_ClothSet->cloths.size()); }

PhysicsCloth* PhysicsScene::GetCloth(int index) const
{
  return index >= 0 && size_t(index) < m_ClothSet->cloths.size() ? m_ClothSet->cloths[size_t(index)] : nullptr;
}

int PhysicsScene::GetClothParticleCount() const
{
  int total = 0;
  for (const PhysicsCloth* c : m_ClothSet->cloths)
    total += c->GetVertexCount();
  return total;
}

void PhysicsScene::SimulateCloths(float dt)
{
  // Written as a negated comparison so that NaN is turned away too. A dt of 0 is accepted but
  // steps nothing.
  if (!(dt >= 0) || !Finite(dt))
    return;
  if (dt > 0)
    m_ClothSet->Step(dt);
}

PhysicsClothSet::~PhysicsClothSet()
{
  for (PhysicsCloth* c : cloths)
    delete c;
}

// Attachments hold raw shape pointers that each step follows, so a shape must be detached from
// every cloth before it is destroyed.
void PhysicsClothSet::DetachShape(const PhysicsShape& shape)
{
  for (PhysicsCloth* c : cloths)
    c->DetachFromShape(shape);
}

void PhysicsClothSet::DetachActor(const PhysicsActor& actor)
{
  for (PhysicsCloth* c : cloths)
    c->DetachActor(actor);
}

void PhysicsClothSet::Step(float dt)
{
  for (PhysicsCloth* c : cloths)
    c->Step(dt);
}

// ---------------------------------------------------------------- the cloth

PhysicsCloth::~PhysicsCloth()
{
  // The soft body keeps a pointer to its world info, so the body goes first.
  delete Soft(m_Body);
  delete static_cast<btSoftBodyWorldInfo*>(m_WorldInfo);
}

// Creates the soft body in a fixed order: nodes, faces and edge links, bending links, masses, rest
// lengths, then settings. Each stage reads what the one before it made.
bool PhysicsCloth::Build()
{
  const PhysicsClothMesh& mesh = *m_Desc.mesh;
  const int n = GetClothMeshVertexCount(mesh);
  btSoftBodyWorldInfo* info = new btSoftBodyWorldInfo;
  info->air_density = 0;
  info->m_sparsesdf.Initialize();
  m_WorldInfo = info;
  btSoftBody* body = new btSoftBody(info, 0, nullptr, nullptr);
  m_Body = body;
  // Room for the torn vertices up front: nodes never move, so the faces' pointers hold.
  body->m_nodes.reserve(int(std::max<uint32_t>(m_Desc.buffers.maxVertices, uint32_t(n))));
  // The mass of 1 is a placeholder that setTotalMass replaces below.
  for (int i = 0; i < n; ++i)
    body->appendNode(btVector3(mesh.positions[size_t(i) * 3], mesh.positions[size_t(i) * 3 + 1], mesh.positions[size_t(i) * 3 + 2]), 1);
  m_Triangles = mesh.triangles;
  // Each original vertex is its own parent; Tear appends an entry for each copy it makes.
  m_Parents.resize(size_t(n));
  for (int i = 0; i < n; ++i)
    m_Parents[size_t(i)] = uint16_t(i);

  body->m_materials[0]->m_kLST = 1;
  // Bending links get a material of their own so that ApplySettings can change their stiffness
  // without touching the edges.
  btSoftBody::Material* bending = body->appendMaterial();
  m_BendingMaterial = bending;
  // Edges (once each), the faces, and a bending link across every edge two faces share.
  std::unordered_map<uint64_t, int> edgeOpposite;   // edge -> the third corner of its first face
  std::vector<std::pair<int, int>> bendingPairs;
  for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
  {
    int c[3] = {m_Triangles[t], m_Triangles[t + 1], m_Triangles[t + 2]};
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
    {
      // A degenerate face still keeps its slot, so face f stays triangle f.
      body->appendFace(c[0], c[1], c[2]);
      continue;
    }
    body->appendFace(c[0], c[1], c[2]);
    for (int e = 0; e < 3; ++e)
    {
      int a = c[e], b = c[(e + 1) % 3], o = c[(e + 2) % 3];
      // The first face on an edge records its third corner and adds the link; the second pairs its
      // own corner with it. Triangles (0, 1, 2) and (2, 1, 3) share edge 1-2, which gives the
      // bending pair (0, 3). The -1 then marks the edge as used, so a third face on it adds no
      // pair.
      auto it = edgeOpposite.find(EdgeKey(a, b));
      if (it == edgeOpposite.end())
      {
        edgeOpposite.emplace(EdgeKey(a, b), o);
        body->appendLink(a, b);
      }
      else if (it->second >= 0 && it->second != o)
      {
        bendingPairs.emplace_back(it->second, o);
        it->second = -1;
      }
    }
  }
  // This runs after every edge has been linked, so checkLink can skip a pair already joined by an
  // edge or by an earlier bending link.
  for (const auto& p : bendingPairs)
    if (!body->checkLink(p.first, p.second))
    {
      body->appendLink(p.first, p.second, bending);
      body->m_links[body->m_links.size() - 1].m_bbending = 1;
    }
  // Mass per area; a mesh of zero area gets its density per vertex.
  float area = 0;
  for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
  {
    const btVector3& a = body->m_nodes[m_Triangles[t]].m_x;
    const btVector3& b = body->m_nodes[m_Triangles[t + 1]].m_x;
    const btVector3& c = body->m_nodes[m_Triangles[t + 2]].m_x;
    area += 0.5f * (b - a).cross(c - a).length();
  }
  // With area, the mass is spread over the vertices by the faces they touch: a 1 x 1 square at
  // density 0.5 weighs 0.5 in all. Without area, each vertex simply weighs the density.
  body->setTotalMass(area > 0 ? m_Desc.density * area : m_Desc.density * float(n), area > 0);
  body->m_cfg.piterations = kPositionIterations;
  // Contacts are found through signed distances between rigid shapes and the vertices. Cloth
  // against itself is handled by SelfCollide instead.
  body->m_cfg.collisions = btSoftBody::fCollision::SDF_RS;
  body->m_cfg.kKHR = 1;
  // The rest lengths come from the rest shape at the first step's constants.
  body->updateConstants();
  // Entry i belongs to link i. Tear depends on that pairing, so whatever appends a link after this
  // point must append a rest length too.
  m_RestLengths.resize(size_t(body->m_links.size()));
  float total = 0;
  int counted = 0;
  for (int i = 0; i < body->m_links.size(); ++i)
  {
    m_RestLengths[size_t(i)] = body->m_links[i].m_rl;
    if (body->m_links[i].m_bbending == 0)
    {
      total += body->m_links[i].m_rl;
      ++counted;
    }
  }
  // The mean length of the edge links, bending links left out; ApplyAttachments uses it as the
  // scale for tearing an attachment.
  m_AverageEdge = counted > 0 ? total / float(counted) : 0;
  // Appending links raised this flag. Left set, the next predictMotion would remake the constants
  // from the positions of that moment.
  body->m_bUpdateRtCst = false;
  ApplySettings();
  body->updateNormals();
  body->updateBounds();
  WriteBuffers();
  return true;
}

// Carries the description over to the soft body and can be called again after any change. With
// bending off, its links stay but drop to the softest stiffness. The link constants are refreshed
// last because they cache a value divided by the stiffness.
void PhysicsCloth::ApplySettings()
{
  btSoftBody* body = Soft(m_Body);
  const uint32_t f = m_Desc.flags;
  body->m_materials[0]->m_kLST = std::clamp(m_Desc.stretchingStiffness, kMinStiffness, 1.0f);
  static_cast<btSoftBody::Material*>(m_BendingMaterial)->m_kLST =
      (f & kClothBending) != 0 ? std::clamp(m_Desc.bendingStiffness, kMinStiffness, 1.0f) : kMinStiffness;
  body->m_cfg.kDP = (f & kClothDamping) != 0 ? std::clamp(m_Desc.dampingCoefficient, 0.0f, 1.0f) : 0.0f;
  body->m_cfg.kDF = std::clamp(m_Desc.friction, 0.0f, 1.0f);
  body->getCollisionShape()->setMargin(std::max(m_Desc.thickness, 0.0f));
  body->updateLinkConstants();
}

void PhysicsCloth::SetFlags(uint32_t flags)
{
  m_Desc.flags = flags;
  ApplySettings();
}

// Generates one setter per field. A value that is not finite or fails the check is reported and
// the old one stays: SetFriction(1.5) changes nothing. The message must be a string literal, since
// it is joined to the setter's name at compile time.
#define CLOTH_SETTER(Name, field, check, message) \
  void PhysicsCloth::Name(float v)                \
  {                                               \
    if (!Finite(v) || !(check))                   \
    {                                             \
      Report("Cloth::" #Name ": " message);       \
      return;                                     \
    }                                             \
    m_Desc.field = v;                             \
    ApplySettings();                              \
  }

CLOTH_SETTER(SetBendingStiffness, bendingStiffness, v >= 0 && v <= 1, "the value must be within 0..1")
CLOTH_SETTER(SetStretchingStiffness, stretchingStiffness, v >= 0 && v <= 1, "the value must be within 0..1")
CLOTH_SETTER(SetDampingCoefficient, dampingCoefficient, v >= 0 && v <= 1, "the value must be within 0..1")
CLOTH_SETTER(SetThickness, thickness, v >= 0, "the value must not be negative")
CLOTH_SETTER(SetSelfCollisionThickness, selfCollisionThickness, v >= 0, "the value must not be negative")
CLOTH_SETTER(SetFriction, friction, v >= 0 && v <= 1, "the value must be within 0..1")
CLOTH_SETTER(SetPressure, pressure, v >= 0, "the value must not be negative")
CLOTH_SETTER(SetTearFactor, tearFactor, v > 1, "the value must be greater than 1")
CLOTH_SETTER(SetCollisionResponseCoefficient, collisionResponseCoefficient, v >= 0, "the value must not be negative")
CLOTH_SETTER(SetAttachmentResponseCoefficient, attachmentResponseCoefficient, v >= 0 && v <= 1, "the value must be within 0..1")
CLOTH_SETTER(SetAttachmentTearFactor, attachmentTearFactor, v > 1, "the value must be greater than 1")
#undef CLOTH_SETTER

void PhysicsCloth::WakeUp(float wakeCounter)
{
  m_Sleeping = false;
  m_WakeCounter = wakeCounter;
}

// Counts the copies made by tearing too, so it can grow from step to step.
int PhysicsCloth::GetVertexCount() const { return Soft(m_Body)->m_nodes.size(); }

// A vertex is attached at most once, because AttachToShape skips pinned ones, so the length of the
// list is the number of vertices.
int PhysicsCloth::GetAttachedVertexCount() const { return int(m_Attachments.size()); }

// Pins each free vertex within reach of the shape by setting its inverse mass to 0, which stops
// the solver from moving it. The old mass and the position in the shape's own space are kept, the
// first to undo the pin, the second to carry the vertex along with the shape.
void PhysicsCloth::AttachToShape(PhysicsShape& shape, uint32_t flags)
{
  btSoftBody* body = Soft(m_Body);
  const btTransform pose = ToBt(shape.GetGlobalPose());
  const PhysicsShapeKind kind = shape.GetDesc().kind;
  PxVec3 mn, mx;
  shape.GetWorldBounds(mn, mx);
  const float reach = std::max(m_Desc.thickness, 1e-4f);
  bool changed = false;
  for (int i = 0; i < body->m_nodes.size(); ++i)
  {
    btSoftBody::Node& node = body->m_nodes[i];
    if (node.m_im == 0)
      continue;   // pinned already
    const PxVec3 x = FromBt(node.m_x);
    bool inside;
    // Meshes and height fields are tested by their world box only, so a vertex inside the box
    // attaches even if it is some way from the surface.
    if (kind == kPhysicsConvexMeshShape || kind == kPhysicsTriangleMeshShape || kind == kPhysicsHeightFieldShape)
      inside = x.x >= mn.x - reach && x.y >= mn.y - reach && x.z >= mn.z - reach && x.x <= mx.x + reach && x.y <= mx.y + reach && x.z <= mx.z + reach;
    else
      inside = shape.OverlapsSphere(x, reach);
    if (!inside)
      continue;
    Attachment a;
    a.node = i;
    a.shape = &shape;
    a.local = FromBt(pose.invXform(node.m_x));
    a.mass = 1.0f / node.m_im;
    a.flags = flags;
    node.m_im = 0;
    m_Attachments.push_back(a);
    changed = true;
  }
  // The link constants depend on the inverse masses of both ends, so they must be remade after
  // pinning or freeing a vertex.
  if (changed)
    body->updateLinkConstants();
}

void PhysicsCloth::DetachFromShape(const PhysicsShape& shape)
{
  btSoftBody* body = Soft(m_Body);
  bool changed = false;
  // The index moves on only when nothing was erased, because erasing shifts the next attachment
  // into the current place. The stored mass is finite and above 0, as only vertices with a nonzero
  // inverse mass were attached.
  for (size_t i = 0; i < m_Attachments.size();)
    if (m_Attachments[i].shape == &shape)
    {
      body->m_nodes[m_Attachments[i].node].m_im = 1.0f / m_Attachments[i].mass;
      m_Attachments.erase(m_Attachments.begin() + std::ptrdiff_t(i));
      changed = true;
    }
    else
      ++i;
  if (changed)
    body->updateLinkConstants();
}

void PhysicsCloth::DetachActor(const PhysicsActor& actor)
{
  for (int i = 0; i < actor.GetShapeCount(); ++i)
    DetachFromShape(*actor.GetShape(i));
}

// Pushes the free vertices within the radius, weaker with distance, and wakes the cloth. Impulses
// and velocity changes act on the velocity at once; the other modes add to the force that the next
// predictMotion uses.
void PhysicsCloth::AddDirectedForceAtPos(const PxVec3& position, const PxVec3& force, float radius, int mode)
{
  if (!Finite(position) || !Finite(force) || !Finite(radius) || radius < 0)
  {
    Report("Cloth::addDirectedForceAtPos: the values must be finite and the radius not negative");
    return;
  }
  btSoftBody* body = Soft(m_Body);
  const btVector3 p = ToBt(position), f = ToBt(force);
  for (int i = 0; i < body->m_nodes.size(); ++i)
  {
    btSoftBody::Node& node = body->m_nodes[i];
    if (node.m_im == 0)
      continue;
    const float d = (node.m_x - p).length();
    if (d > radius)
      continue;
    // The weight falls in a straight line: at distance 0.5 with radius 2 it is 0.75. A radius of 0
    // would divide by zero, so it gets full weight and reaches only vertices exactly at the point.
    const float w = radius > 0 ? 1 - d / radius : 1;
    switch (mode)
    {
    case kForceModeImpulse: node.m_v += f * (w * node.m_im); break;
    case kForceModeVelocityChange: node.m_v += f * w; break;
    // Dividing by the inverse mass multiplies by the mass, so light and heavy vertices gain the
    // same acceleration.
    case kForceModeAcceleration: node.m_f += f * (w / node.m_im); break;
    default: node.m_f += f * w; break;
    }
  }
  m_Sleeping = false;
}

// Creates the skinned solver on first use, starting from the soft body's current positions. From
// then on Step and WriteBuffers take the skinned branch, and nothing here switches back.
PhysicsSkinnedClothSolver& PhysicsCloth::Skinned()
{
  if (m_Skinned == nullptr)
  {
    const btSoftBody* body = Soft(m_Body);
    std::vector<float> positions(size_t(body->m_nodes.size()) * 3);
    for (int i = 0; i < body->m_nodes.size(); ++i)
    {
      const btVector3& x = body->m_nodes[i].m_x;
      positions[size_t(i) * 3] = x.x();
      positions[size_t(i) * 3 + 1] = x.y();
      positions[size_t(i) * 3 + 2] = x.z();
    }
    m_Skinned = std::make_unique<PhysicsSkinnedClothSolver>(positions.data(), uint32_t(body->m_nodes.size()), m_Triangles.data(), m_Triangles.size());
  }
  return *m_Skinned;
}

void PhysicsCloth::SetConstrainCoefficients(const PhysicsClothConstrainCoefficients* coefficients, uint32_t stride)
{
  Skinned().SetCoefficients(coefficients, stride);
}

void PhysicsCloth::SetConstrainPositions(const PxVec3* positions, uint32_t stride) { Skinned().SetConstraintPositions(positions, stride); }

void PhysicsCloth::SetConstrainNormals(const PxVec3* normals, uint32_t stride) { Skinned().SetConstraintNormals(normals, stride); }

void PhysicsCloth::SetPositions(const PxVec3* positions, uint32_t stride)
{
  Skinned().SetPositions(positions, stride);
  // Written at once, so the caller sees the new positions without waiting for a step, even while
  // the cloth sleeps.
  WriteBuffers();
}

void PhysicsCloth::Step(float dt)
{
  if (m_Sleeping || (m_Desc.flags & kClothStatic) != 0 || !(dt > 0))
    return;
  // The skinned branch returns early: collision, attachments, pressure and tearing belong to the
  // soft body path below.
  if (m_Skinned != nullptr)
  {
    PhysicsSkinnedClothSettings settings;
    const PxVec3 g = (m_Desc.flags & kClothGravity) != 0 ? m_Scene->GetGravity() : PxVec3(0, 0, 0);
    const PxVec3& a = m_Desc.externalAcceleration;
    settings.acceleration = PxVec3(g.x + a.x, g.y + a.y, g.z + a.z);
    settings.stretchingStiffness = std::max(m_Desc.stretchingStiffness, kMinStiffness);
    settings.bendingStiffness = (m_Desc.flags & kClothBending) != 0 ? m_Desc.bendingStiffness : 0.0f;
    settings.damping = (m_Desc.flags & kClothDamping) != 0 ? m_Desc.dampingCoefficient : 0.0f;
    m_Skinned->Step(dt, settings);
    WriteBuffers();
    return;
  }
  btSoftBody* body = Soft(m_Body);
  btSoftBodyWorldInfo& info = *static_cast<btSoftBodyWorldInfo*>(m_WorldInfo);
  info.m_gravity = (m_Desc.flags & kClothGravity) != 0 ? ToBt(m_Scene->GetGravity()) : btVector3(0, 0, 0);
  // Gravity goes through the world info and is applied in predictMotion, so only the extra
  // acceleration is added here, as velocity over dt.
  body->addVelocity(ToBt(m_Desc.externalAcceleration) * dt);
  // The kit divides the pressure by the enclosed volume: a flat or open cloth has none.
  body->m_cfg.kPR = 0;
  if ((m_Desc.flags & kClothPressure) != 0 && std::fabs(body->getVolume()) > 1e-6f)
    body->m_cfg.kPR = m_Desc.pressure;
  body->predictMotion(dt);
  // Must follow predictMotion, which moves the vertices, and come before the contacts and the
  // solve, so that both see the pinned vertices where their shapes are now.
  ApplyAttachments(dt, false);
  if ((m_Desc.flags & kClothDisableCollision) == 0)
    Collide();
  // One-way response: the bodies the cloth touched keep the velocities they had.
  std::vector<std::pair<btRigidBody*, std::pair<btVector3, btVector3>>> touched;
  // The velocities are saved before solveConstraints, which pushes the bodies it touches. Each
  // body is listed once even if many vertices touch it, and objects that are not rigid bodies are
  // passed over.
  for (int i = 0; i < body->m_rcontacts.size(); ++i)
    if (btRigidBody* rb = const_cast<btRigidBody*>(btRigidBody::upcast(body->m_rcontacts[i].m_cti.m_colObj)))
      if (std::find_if(touched.begin(), touched.end(), [rb](const auto& t) { return t.first == rb; }) == touched.end())
        touched.push_back({rb, {rb->getLinearVelocity(), rb->getAngularVelocity()}});
  body->solveConstraints();
  const float response = (m_Desc.flags & kClothCollisionTwoWay) != 0 ? std::min(m_Desc.collisionResponseCoefficient, 1.0f) : 0.0f;
  for (const auto& t : touched)
  {
    // Keeps only a share of the change the solver made: a body going from 0 to 3 with a
    // coefficient of 0.5 ends at 1.5. Without the two-way flag the share is 0, which restores the
    // saved velocity.
    t.first->setLinearVelocity(t.second.first + (t.first->getLinearVelocity() - t.second.first) * response);
    t.first->setAngularVelocity(t.second.second + (t.first->getAngularVelocity() - t.second.second) * response);
  }
  if ((m_Desc.flags & kClothSelfCollision) != 0)
    SelfCollide();
  ApplyAttachments(dt, true);
  body->integrateMotion();
  if ((m_Desc.flags & kClothTearable) != 0)
    Tear();
  body->updateNormals();
  // Drops the distance field cells that have gone unused for some time, so the cache does not keep
  // growing as bodies move.
  info.m_sparsesdf.GarbageCollect();
  WriteBuffers();
}

// Gathers contacts between the cloth and the convex child shapes of the scene's actors;
// solveConstraints resolves them afterwards. Shapes that are not convex, have no PhysicsShape
// behind them or are in a group that ignores the cloth's are skipped.
void PhysicsCloth::Collide()
{
  btSoftBody* body = Soft(m_Body);
  const btVector3 mn = body->m_bounds[0], mx = body->m_bounds[1];
  for (PhysicsActor* actor : m_Scene->m_Actors)
  {
    if (actor->m_CollisionDisabled || actor->m_Compound == nullptr)
      continue;
    const btCollisionObject* object = static_cast<const btCollisionObject*>(actor->m_Object);
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(actor->m_Compound);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
      const btCollisionShape* child = compound->getChildShape(i);
      const PhysicsShape* shape = static_cast<const PhysicsShape*>(child->getUserPointer());
      if (!child->isConvex() || shape == nullptr || !m_Scene->GetGroupCollisionFlag(m_Desc.group, shape->GetDesc().group))
        continue;
      // A child's transform is relative to its compound, so it is combined with the object's to
      // get a world pose.
      const btTransform pose = object->getWorldTransform() * compound->getChildTransform(i);
      btVector3 cmn, cmx;
      child->getAabb(pose, cmn, cmx);
      const float m = body->getCollisionShape()->getMargin();
      // A cheap box test, widened by the cloth's margin, spares the vertex-by-vertex handler for
      // shapes out of reach.
      if (cmn.x() > mx.x() + m || cmn.y() > mx.y() + m || cmn.z() > mx.z() + m || cmx.x() < mn.x() - m || cmx.y() < mn.y() - m ||
          cmx.z() < mn.z() - m)
        continue;
      btCollisionObjectWrapper wrapper(nullptr, child, object, pose, -1, i);
      body->defaultCollisionHandler(&wrapper);
    }
  }
}

void PhysicsCloth::SelfCollide()
{
  // Vertices closer than the self-collision thickness that share no edge are pushed
  // apart, half each (a spatial hash of cells one thickness wide).
  btSoftBody* body = Soft(m_Body);
  const float h = m_Desc.selfCollisionThickness;
  if (!(h > 0))
    return;
  std::unordered_map<uint64_t, std::vector<int>> cells;
  auto cellOf = [h](const btVector3& x, int dx, int dy, int dz) {
    // Rounding down keeps cells even across zero: with h = 0.1, x = 0.25 is in cell 2 and x =
    // -0.05 in cell -1, not 0. Two vertices closer than h are at most one cell apart on each axis,
    // so the 27 cells searched below are enough.
    const int64_t cx = int64_t(std::floor(x.x() / h)) + dx, cy = int64_t(std::floor(x.y() / h)) + dy, cz = int64_t(std::floor(x.z() / h)) + dz;
    // Different cells may hash to the same key. That only adds candidates, since the distance test
    // below decides.
    return (uint64_t(cx) * 73856093u) ^ (uint64_t(cy) * 19349663u) ^ (uint64_t(cz) * 83492791u);
  };
  const int n = body->m_nodes.size();
  for (int i = 0; i < n; ++i)
    cells[cellOf(body->m_nodes[i].m_x, 0, 0, 0)].push_back(i);
  std::unordered_map<uint64_t, bool> linked;
  // Bending links count as well as edges, so vertices joined by either are left to the solver and
  // not pushed apart here.
  for (int i = 0; i < body->m_links.size(); ++i)
    linked[EdgeKey(int(body->m_links[i].m_n[0] - &body->m_nodes[0]), int(body->m_links[i].m_n[1] - &body->m_nodes[0]))] = true;
  for (int i = 0; i < n; ++i)
  {
    btSoftBody::Node& a = body->m_nodes[i];
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz)
        {
          auto it = cells.find(cellOf(a.m_x, dx, dy, dz));
          if (it == cells.end())
            continue;
          for (int j : it->second)
          {
            // Taking only j above i keeps a pair from being handled once from each side.
            if (j <= i || linked.count(EdgeKey(i, j)) != 0)
              continue;
            btSoftBody::Node& b = body->m_nodes[j];
            btVector3 d = b.m_x - a.m_x;
            const float len = d.length();
            const float w = a.m_im + b.m_im;
            // Skips pairs far enough apart, coincident ones, which give no direction to push in,
            // and pairs where both ends are pinned.
            if (len >= h || len < 1e-9f || w == 0)
              continue;
            // The gap is shared by inverse mass, so a pinned vertex stays put and the other takes
            // it all. With h = 0.1, a distance of 0.06 and inverse masses of 1, d shrinks to
            // length 0.02 and each side moves 0.02, ending 0.1 apart.
            d *= (h - len) / (len * w);
            a.m_x -= d * a.m_im;
            b.m_x += d * b.m_im;
          }
        }
  }
}

// Runs twice in a step. Before the solve it moves pinned vertices with their shapes; after it, it
// measures how hard the cloth pulls on them, then tears attachments or passes the pull on.
void PhysicsCloth::ApplyAttachments(float dt, bool afterSolve)
{
  if (m_Attachments.empty())
    return;
  btSoftBody* body = Soft(m_Body);
  if (!afterSolve)
  {
    // Pinned vertices ride on their shape.
    for (const Attachment& a : m_Attachments)
    {
      btSoftBody::Node& node = body->m_nodes[a.node];
      node.m_x = ToBt(a.shape->GetGlobalPose()) * ToBt(a.local);
      // Measured from the position at the start of the step, so a pinned vertex carries the real
      // speed of its shape.
      node.m_v = (node.m_x - node.m_q) / dt;
    }
    return;
  }
  // The pull of the stretched edges on each pinned vertex: it tears a tearable
  // attachment past the factor, and a two-way one passes it to the shape's body.
  std::unordered_map<int, btVector3> pull;
  for (const Attachment& a : m_Attachments)
    pull[a.node] = btVector3(0, 0, 0);
  for (int i = 0; i < body->m_links.size(); ++i)
  {
    const btSoftBody::Link& l = body->m_links[i];
    if (l.m_bbending != 0)
      continue;
    const int n0 = int(l.m_n[0] - &body->m_nodes[0]), n1 = int(l.m_n[1] - &body->m_nodes[0]);
    const btVector3 d = l.m_n[1]->m_x - l.m_n[0]->m_x;
    const float len = d.length();
    if (len <= l.m_rl || len < 1e-9f)
      continue;
    // Only the length beyond rest counts: an edge of rest length 1 stretched to 1.2 pulls with
    // 0.2. It points from the first end to the second, hence the plus for one and the minus for
    // the other.
    const btVector3 stretch = d * ((len - l.m_rl) / len);
    if (auto it = pull.find(n0); it != pull.end())
      it->second += stretch;
    if (auto it = pull.find(n1); it != pull.end())
      it->second -= stretch;
  }
  bool changed = false;
  for (size_t i = 0; i < m_Attachments.size();)
  {
    Attachment& a = m_Attachments[i];
    const btVector3 p = pull[a.node];
    // With an attachment tear factor of 1.5 and an average edge of 0.1, the pin gives way once the
    // summed pull passes 0.05. Freeing the vertex restores its saved mass.
    if ((a.flags & kClothAttachmentTearable) != 0 && p.length() > (m_Desc.attachmentTearFactor - 1) * m_AverageEdge)
    {
      body->m_nodes[a.node].m_im = 1.0f / a.mass;
      m_Attachments.erase(m_Attachments.begin() + std::ptrdiff_t(i));
      changed = true;
      continue;
    }
    PhysicsActor& actor = a.shape->GetActor();
    // Only dynamic bodies that are not kinematic are pushed. Mass times stretch over dt is an
    // impulse: a pull of 0.02 on mass 0.1 with coefficient 0.5 and dt 0.02 gives 0.05.
    if ((a.flags & kClothAttachmentTwoWay) != 0 && actor.IsDynamic() && !actor.IsKinematic())
      actor.AddForceAtPos(FromBt(p * (a.mass * m_Desc.attachmentResponseCoefficient / dt)), FromBt(body->m_nodes[a.node].m_x),
                          kForceModeImpulse);
    ++i;
  }
  if (changed)
    body->updateLinkConstants();
}

// Splits a vertex at each overstretched edge, giving the faces on the far side a copy of it, and
// then rewires the links to match. It stops when the nodes reach maxVertices: going past the
// reserved room would move the nodes and break the pointers in links and faces.
void PhysicsCloth::Tear()
{
  btSoftBody* body = Soft(m_Body);
  const int capacity = int(m_Desc.buffers.maxVertices);
  const float factor = m_Desc.tearFactor;
  std::vector<int> torn;   // vertices split this step (each once)
  bool changed = false;
  // The count is taken up front, so links added by a split are not tested until the next step.
  const int links = body->m_links.size();
  for (int li = 0; li < links && body->m_nodes.size() < capacity; ++li)
  {
    const btSoftBody::Link& l = body->m_links[li];
    if (l.m_bbending != 0)
      continue;
    const btVector3 d = l.m_n[1]->m_x - l.m_n[0]->m_x;
    // With a rest length of 0.1 and a tear factor of 1.5, an edge tears once it is longer than
    // 0.15.
    if (d.length() <= m_RestLengths[size_t(li)] * factor)
      continue;
    // Split the first end that has faces on both sides of the plane across the edge
    // (a pinned border vertex has all its faces on one side: then the other end).
    int a = -1;
    btVector3 xa(0, 0, 0), normal(0, 1, 0);
    std::vector<int> moving, staying;
    for (int end = 0; end < 2 && a < 0; ++end)
    {
      const int v = int(l.m_n[end] - &body->m_nodes[0]);
      if (std::find(torn.begin(), torn.end(), v) != torn.end())
        continue;
      xa = body->m_nodes[v].m_x;
      // The plane's normal points from this vertex along the edge, so the faces towards the other
      // end are the ones that move to the copy.
      normal = (end == 0 ? d : -d).normalized();
      moving.clear();
      staying.clear();
      for (int f = 0; f < body->m_faces.size(); ++f)
      {
        const btSoftBody::Face& face = body->m_faces[f];
        if (face.m_n[0] != &body->m_nodes[v] && face.m_n[1] != &body->m_nodes[v] && face.m_n[2] != &body->m_nodes[v])
          continue;
        const btVector3 centre = (face.m_n[0]->m_x + face.m_n[1]->m_x + face.m_n[2]->m_x) / 3;
        ((centre - xa).dot(normal) > 0 ? moving : staying).push_back(f);
      }
      // If all the faces lie on one side, a split would separate nothing, so the other end is
      // tried.
      if (!moving.empty() && !staying.empty())
        a = v;
    }
    if (a < 0)
      continue;
    const btSoftBody::Node copyOf = body->m_nodes[a];
    body->appendNode(copyOf.m_x, copyOf.m_im > 0 ? 1.0f / copyOf.m_im : 0);
    const int c = body->m_nodes.size() - 1;
    btSoftBody::Node& copy = body->m_nodes[c];
    // appendNode sets only position and mass, so the remaining motion state is carried over for
    // the copy to go on moving like the original.
    copy.m_q = copyOf.m_q;
    copy.m_v = copyOf.m_v;
    copy.m_n = copyOf.m_n;
    copy.m_im = copyOf.m_im;
    // Parents refer to the original vertex, not to another copy: if 3 was split into 40 and 40 is
    // now split into 41, the parent of 41 is 3.
    m_Parents.push_back(m_Parents[size_t(a)] == uint16_t(a) ? uint16_t(a) : m_Parents[size_t(a)]);
    auto corners = [&](const std::vector<int>& faces, int v) {
      for (int f : faces)
        for (int k = 0; k < 3; ++k)
          if (body->m_faces[f].m_n[k] == &body->m_nodes[v])
            return true;
      return false;
    };
    for (int f : moving)
      for (int k = 0; k < 3; ++k)
        if (body->m_faces[f].m_n[k] == &body->m_nodes[a])
        {
          body->m_faces[f].m_n[k] = &body->m_nodes[c];
          // Face f and triangle f must change together, since the index buffer is written from the
          // triangles.
          m_Triangles[size_t(f) * 3 + size_t(k)] = uint16_t(c);
        }
    // Links of a follow the faces: to the copy, to both, or (bending links) by side.
    const int linkCount = body->m_links.size();
    for (int k = 0; k < linkCount; ++k)
    {
      btSoftBody::Link& link = body->m_links[k];
      int end = link.m_n[0] == &body->m_nodes[a] ? 0 : link.m_n[1] == &body->m_nodes[a] ? 1 : -1;
      if (end < 0)
        continue;
      const int other = int(link.m_n[1 - end] - &body->m_nodes[0]);
      bool toCopy, toOld;
      if (link.m_bbending != 0)
      {
        toCopy = (body->m_nodes[other].m_x - xa).dot(normal) > 0;
        toOld = !toCopy;
      }
      else
      {
        // An edge link belongs on each side where a face still uses its other end. An edge on the
        // cut itself is used by both sides, so it needs a link to the old vertex and one to the
        // copy.
        toCopy = corners(moving, other);
        toOld = corners(staying, other);
      }
      if (toCopy && !toOld)
        link.m_n[end] = &body->m_nodes[c];
      else if (toCopy && toOld)
      {
        // Read before appendLink, and taken from the saved list because the appended link would
        // get its current, stretched length. Adding the value to the list keeps it in step with
        // the links.
        const float rest = m_RestLengths[size_t(k)];
        body->appendLink(c, other, link.m_material);
        btSoftBody::Link& added = body->m_links[body->m_links.size() - 1];
        added.m_rl = rest;
        added.m_bbending = 0;
        m_RestLengths.push_back(rest);
      }
    }
    torn.push_back(a);
    changed = true;
  }
  if (!changed)
    return;
  // appendLink asks for the constants to be remade from the current (stretched) lengths;
  // the rest lengths are kept instead.
  body->m_bUpdateRtCst = false;
  for (int k = 0; k < body->m_links.size(); ++k)
    body->m_links[k].m_rl = m_RestLengths[size_t(k)];
  // Needed after the loop above, as the link constants hold the squared rest length.
  body->updateLinkConstants();
}

// Publishes the current state to the caller's buffers, cutting each count to its buffer's size.
// The indices are written every time because tearing changes them. The skinned branch leaves the
// parent buffer alone.
void PhysicsCloth::WriteBuffers()
{
  const btSoftBody* body = Soft(m_Body);
  PhysicsClothReceiveBuffers& b = m_Desc.buffers;
  if (m_Skinned != nullptr)
  {
    const uint32_t count = std::min(m_Skinned->GetVertexCount(), b.maxVertices);
    std::memcpy(b.positions, m_Skinned->GetPositions().data(), count * sizeof(PxVec3));
    if (b.normals != nullptr)
      std::memcpy(b.normals, m_Skinned->GetNormals().data(), count * sizeof(PxVec3));
    *b.vertexCount = count;
    const uint32_t indices = std::min(uint32_t(m_Triangles.size()), b.maxIndices);
    std::memcpy(b.indices, m_Triangles.data(), indices * sizeof(uint16_t));
    *b.indexCount = indices;
    return;
  }
  const uint32_t count = std::min(uint32_t(body->m_nodes.size()), b.maxVertices);
  for (uint32_t i = 0; i < count; ++i)
  {
    b.positions[i] = FromBt(body->m_nodes[int(i)].m_x);
    if (b.normals != nullptr)
    {
      btVector3 n = body->m_nodes[int(i)].m_n;
      // A vertex whose normal is close to zero cannot be normalized, so it gets straight up
      // instead.
      b.normals[i] = n.length2() > 1e-12f ? FromBt(n.normalized()) : PxVec3(0, 1, 0);
    }
  }
  *b.vertexCount = count;
  const uint32_t indices = std::min(uint32_t(m_Triangles.size()), b.maxIndices);
  std::memcpy(b.indices, m_Triangles.data(), indices * sizeof(uint16_t));
  *b.indexCount = indices;
  if (b.parentIndices != nullptr)
  {
    const uint32_t parents = std::min(uint32_t(m_Parents.size()), b.maxParentIndices);
    std::memcpy(b.parentIndices, m_Parents.data(), parents * sizeof(uint16_t));
    *b.parentIndexCount = parents;
  }
}

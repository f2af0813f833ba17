/*
 * Holds the engine side of a simulated cloth: its settings, its pause state and the buffers shared
 * with the physics layer. BuildMeshData welds the mesh into simulated vertices and, where needed,
 * separate render copies; FillClothDesc then cooks those buffers and describes the cloth, so it
 * must run second. The layer writes its results and counts straight into the members, and
 * UpdateMeshData carries them over to the render side. Settings changed between steps raise
 * m_SettingsChanged, which the next FixedUpdate turns into a wake-up. A cloth runs only while
 * m_PauseCount is zero.
 */
#include "Runtime/Dynamics/Cloth.h"

#include "Platform/Bullet/PhysicsCloth.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

IMPLEMENT_ABSTRACT_ENGINE_CLASS(Cloth, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Cloth)

namespace
{
constexpr LogSite kRangeSite = {"Runtime/Dynamics/DeformableMesh", 120};
constexpr LogSite kNormalsSite = {"Runtime/Dynamics/DeformableMesh", 260};
constexpr LogSite kCookingSite = {"Runtime/Dynamics/DeformableMesh", 330};
// One unit below the float nearest 0.4.
constexpr float kWakeCounter = 0.39999998f;
// The cloth's level generator (the first of the five).
constexpr int kClothRandom = 1;

// NaN compares unequal even to itself, so a NaN setting counts as a change on each call.
bool Differs(float a, float b) { return a != b || std::isnan(a); }
}

// Maps the low 23 bits of a draw to f between 0 and 1 and then to e * (1 - 2f), so each axis spans
// -e to e. With e = 10, f = 0 gives 10, f = 0.25 gives 5 and f = 1 gives -10.
Vector3f Cloth::RandomPointInsideCube(Rand& r, const Vector3f& extents)
{
  auto draw = [&r](float e) {
    const float f = float(r.Get() & 0x7FFFFFu) * 1.192093e-07f;
    return (1 - f) * e + f * (-e);
  };
  // The order z, y, x decides which draw lands on which axis; swapping the lines changes the
  // result for a given generator state.
  const float z = draw(extents.z);
  const float y = draw(extents.y);
  const float x = draw(extents.x);
  return Vector3f(x, y, z);
}

// Hands out a copy of the level's generator state. Draws made on it advance the shared generator
// only once ReleaseRandom writes the copy back.
Rand Cloth::AcquireRandom()
{
  const LevelRandomState& s = GetLevelRandomState(kClothRandom);
  Rand r(0);
  r.x = s.words[0];
  r.y = s.words[1];
  r.z = s.words[2];
  r.w = s.words[3];
  return r;
}

void Cloth::ReleaseRandom(const Rand& r)
{
  LevelRandomState& s = AccessLevelRandomState(kClothRandom);
  s.words[0] = r.x;
  s.words[1] = r.y;
  s.words[2] = r.z;
  s.words[3] = r.w;
}

// The three render source pointers start out aimed at this object's own simulated arrays, which is
// the layout for a mesh that needs no separate render copies.
Cloth::Cloth(MemoryLabel label, CreationKind kind)
  : Behaviour(label, kind), m_BendingStiffness(0), m_StretchingStiffness(1), m_Damping(0), m_Thickness(0.2f), m_UseGravity(true),
    m_SelfCollision(false), m_ExternalAcceleration(0, 0, 0), m_RandomAcceleration(0, 0, 0), m_KitCloth(nullptr), m_ClothScene(nullptr),
    m_KitClothMesh(nullptr), m_PauseCount(0), m_SleepingByEngine(false), m_SettingsChanged(false), m_VertexCount(0),
    m_ResultVertexCount(0), m_RenderVertexCount(0), m_IndexCount(0), m_ResultIndexCount(0), m_RenderIndexCount(0),
    m_ResultParentIndexCount(0), m_Vertices(kMemVertexData), m_RenderVertices(kMemVertexData), m_RenderVertexSource(&m_Vertices),
    m_Normals(kMemVertexData), m_RenderNormals(kMemVertexData), m_RenderNormalSource(&m_Normals), m_Indices(kMemVertexData),
    m_RenderIndices(kMemVertexData), m_RenderIndexSource(&m_Indices), m_Tangents(kMemVertexData), m_UV0(kMemVertexData),
    m_UV1(kMemVertexData), m_Colors(kMemVertexData), m_ParentIndices(kMemDynamicArray), m_WeldMap(kMemDynamicArray)
{
  InitUpdateListNode(m_UpdateNode);
}

Cloth::~Cloth()
{
  // The subclass destructors have released their cloth already; this is the last word.
  Cloth::DestroyCloth();
  // Unlinked here so that the update list is not left pointing at a destroyed node.
  m_UpdateNode.RemoveFromList();
}

void Cloth::Reset()
{
  Super::Reset();
  m_BendingStiffness = 0;
  m_StretchingStiffness = 1;
  m_Damping = 0;
  m_Thickness = 0.2f;
  m_UseGravity = true;
  m_SelfCollision = false;
  m_ExternalAcceleration = Vector3f(0, 0, 0);
  m_RandomAcceleration = Vector3f(0, 0, 0);
}

// Instance ID 0 means no mesh was assigned and gives null without a lookup.
Mesh* Cloth::ResolveMesh() const { return m_Mesh.GetInstanceID() != 0 ? m_Mesh.Get() : nullptr; }

bool Cloth::HasKitFlag(uint32_t flag) const { return m_KitCloth != nullptr && (m_KitCloth->GetFlags() & flag) != 0; }

void Cloth::SetKitFlag(uint32_t flag, bool on)
{
  if (m_KitCloth == nullptr)
    return;
  // Read, change one bit, write back: the cloth's other flags have to survive.
  const uint32_t flags = m_KitCloth->GetFlags();
  m_KitCloth->SetFlags(on ? flags | flag : flags & ~flag);
}

// ---------------------------------------------------------------- settings

float Cloth::ClampSetting(float value, bool zeroAllowed, bool upperBound, const LogSite& site) const
{
  // Out-of-range input is logged and replaced instead of refused: -0.5 becomes 0, and 1.5 becomes
  // 1 where an upper bound applies. With zeroAllowed false, 0 is reported as well, yet 0 is still
  // what the caller gets. NaN fails both comparisons and passes through.
  if (zeroAllowed ? value < 0 : value <= 0)
  {
    ENGINE_LOG_AT(site, zeroAllowed ? "value must be greater than or equal to 0" : "value must be greater than 0", kLogModeError, GetInstanceID());
    return 0;
  }
  if (upperBound && value > 1)
  {
    ENGINE_LOG_AT(site, "value must be smaller than or equal to 1", kLogModeError, GetInstanceID());
    return 1;
  }
  return value;
}

void Cloth::StoreSetting(float& field, float value)
{
  // Storing an equal value must not raise the flag, or scripts that set the same number each frame
  // would keep the cloth from falling asleep.
  if (Differs(value, field))
  {
    field = value;
    m_SettingsChanged = true;
  }
}

void Cloth::SetBendingStiffness(float value)
{
  value = ClampSetting(value, true, true, kRangeSite);
  StoreSetting(m_BendingStiffness, value);
  if (m_KitCloth == nullptr)
    return;
  // Zero is expressed by switching the bending flag off, not by sending a stiffness of 0; the
  // layer's last positive value stays in place behind the cleared flag.
  if (value > 0)
    m_KitCloth->SetBendingStiffness(value);
  SetKitFlag(kClothBending, value > 0);
}

void Cloth::SetStretchingStiffness(float value)
{
  value = ClampSetting(value, false, true, kRangeSite);
  StoreSetting(m_StretchingStiffness, value);
  // The layer takes 0 as its softest stiffness.
  if (m_KitCloth != nullptr)
    m_KitCloth->SetStretchingStiffness(value);
}

void Cloth::SetDamping(float value)
{
  value = ClampSetting(value, true, true, kRangeSite);
  StoreSetting(m_Damping, value);
  if (m_KitCloth == nullptr)
    return;
  // Same scheme as bending: the coefficient is sent only when positive, and the flag alone turns
  // damping off.
  if (value > 0)
    m_KitCloth->SetDampingCoefficient(value);
  SetKitFlag(kClothDamping, value > 0);
}

void Cloth::SetThickness(float value)
{
  value = ClampSetting(value, false, false, kRangeSite);
  StoreSetting(m_Thickness, value);
  if (m_KitCloth == nullptr)
    return;
  m_KitCloth->SetThickness(value);
  // One setting serves both distances, as in FillClothDesc.
  m_KitCloth->SetSelfCollisionThickness(value);
}

void Cloth::SetUseGravity(bool value)
{
  if (value != m_UseGravity)
  {
    m_UseGravity = value;
    m_SettingsChanged = true;
  }
  // Written even when the field did not change, so the layer's flag follows the field in any case.
  SetKitFlag(kClothGravity, value);
}

void Cloth::SetSelfCollision(bool value)
{
  if (value != m_SelfCollision)
  {
    m_SelfCollision = value;
    m_SettingsChanged = true;
  }
  SetKitFlag(kClothSelfCollision, value);
}

void Cloth::SetExternalAcceleration(const Vector3f& value)
{
  // Nothing is sent to the cloth here. FixedUpdate reads the field on its next step, and the flag
  // makes it wake a sleeping cloth for it.
  if (Differs(value.x, m_ExternalAcceleration.x) || Differs(value.y, m_ExternalAcceleration.y) || Differs(value.z, m_ExternalAcceleration.z))
  {
    m_ExternalAcceleration = value;
    m_SettingsChanged = true;
  }
}

void Cloth::SetRandomAcceleration(const Vector3f& value)
{
  if (Differs(value.x, m_RandomAcceleration.x) || Differs(value.y, m_RandomAcceleration.y) || Differs(value.z, m_RandomAcceleration.z))
  {
    m_RandomAcceleration = value;
    m_SettingsChanged = true;
  }
}

// ---------------------------------------------------------------- stepping and pausing

void Cloth::FixedUpdate()
{
  if (m_KitCloth != nullptr)
  {
    // Three numbers are drawn per step even when m_RandomAcceleration is zero, so each live cloth
    // advances the shared generator. The release must follow the draw, or the next user would get
    // the same numbers again.
    Rand r = AcquireRandom();
    const Vector3f a = m_ExternalAcceleration + RandomPointInsideCube(r, m_RandomAcceleration);
    ReleaseRandom(r);
    m_KitCloth->SetExternalAcceleration(PxVec3(a.x, a.y, a.z));
    // A paused cloth must not be woken by a changed setting. The flag is still dropped below,
    // which loses nothing, since ResumeCloth wakes the cloth itself.
    if (m_SettingsChanged && !m_SleepingByEngine)
      m_KitCloth->WakeUp(kWakeCounter);
  }
  m_SettingsChanged = false;
}

void Cloth::PauseCloth()
{
  // Only a cloth that is awake gets marked. One that had already come to rest stays unmarked, so
  // ResumeCloth will not wake it for no reason.
  if (m_KitCloth != nullptr && !m_KitCloth->IsSleeping())
  {
    m_SleepingByEngine = true;
    m_KitCloth->PutToSleep();
  }
}

void Cloth::ResumeCloth()
{
  if (m_SleepingByEngine)
  {
    // Cleared even when the cloth is gone, so the mark cannot carry over to a later cloth.
    m_SleepingByEngine = false;
    if (m_KitCloth != nullptr)
      m_KitCloth->WakeUp(kWakeCounter);
  }
}

void Cloth::PauseSimulation(bool pause)
{
  // Pauses nest, and a disabled component counts as one of them. Disabled and paused gives 2;
  // enabling it leaves 1 and the cloth still sleeps; ending the pause gives 0 and wakes it. Calls
  // with true and false must therefore balance. The count is kept up even while no cloth exists.
  m_PauseCount += pause ? 1 : -1;
  if (m_KitCloth == nullptr)
    return;
  if (m_PauseCount != 0)
    PauseCloth();
  else
    ResumeCloth();
}

void Cloth::SetEnabled(bool enabled)
{
  // Leaving early on an unchanged state keeps m_PauseCount right: a second disable would otherwise
  // add a pause that a single enable could not take back.
  if (enabled == GetEnabled())
    return;
  Behaviour::SetEnabled(enabled);
  m_PauseCount += enabled ? -1 : 1;
  if (m_KitCloth == nullptr)
    return;
  if (m_PauseCount != 0)
    PauseCloth();
  else
    ResumeCloth();
}

// ---------------------------------------------------------------- life

void Cloth::Awake(AwakeReason reason)
{
  if (m_KitCloth != nullptr)
  {
    // Going through the setters clamps the values and refreshes the layer's flags along with the
    // numbers.
    SetThickness(m_Thickness);
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetDamping(m_Damping);
    SetKitFlag(kClothGravity, m_UseGravity);
    SetKitFlag(kClothSelfCollision, m_SelfCollision);
    const Vector3f& e = m_ExternalAcceleration;
    const Vector3f& r = m_RandomAcceleration;
    if (std::isnan(e.x) || std::isnan(e.y) || std::isnan(e.z) || std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.z))
      m_SettingsChanged = true;
  }
  Behaviour::Awake(reason);
  GameObject* go = GetGameObjectPtr();
  if (go != nullptr && go->IsActive())
  {
    // An existing cloth is kept and only flagged, so the next FixedUpdate wakes it with the new
    // settings instead of rebuilding it.
    if (m_KitCloth == nullptr)
      CreateCloth();
    else
      m_SettingsChanged = true;
  }
  else
    DestroyCloth();
  // The count is assigned, not stepped, so repeated Awake calls do not add up. It comes after the
  // creation above so that a cloth created for a disabled component is put to sleep at once.
  if (GetEnabled())
    m_PauseCount = 0;
  else
  {
    m_PauseCount = 1;
    if (m_KitCloth != nullptr)
      PauseCloth();
  }
}

void Cloth::Deactivate(DeactivationKind kind)
{
  Behaviour::Deactivate(kind);
  DestroyCloth();
}

// May be called repeatedly: the pointers are null after the first pass. The cloth goes before the
// cooked mesh it was built from, and m_ClothScene is cleared last because the release needs it.
void Cloth::DestroyCloth()
{
  if (m_KitCloth != nullptr)
  {
    m_ClothScene->ReleaseCloth(m_KitCloth);
    m_KitCloth = nullptr;
  }
  ReleaseClothMesh(m_KitClothMesh);
  m_KitClothMesh = nullptr;
  m_ClothScene = nullptr;
  m_SleepingByEngine = false;
  // BuildMeshData takes m_ResultVertexCount into account when it sizes its buffers, so a count
  // left from the old cloth would inflate the next one. The arrays themselves keep their contents.
  m_VertexCount = m_ResultVertexCount = m_RenderVertexCount = 0;
  m_IndexCount = m_ResultIndexCount = m_RenderIndexCount = 0;
}

// ---------------------------------------------------------------- mesh data

bool Cloth::BuildMeshData(bool toWorld, bool simulationOnly, unsigned capacityFactor)
{
  // Fills the simulated buffers and, unless simulationOnly is set, those for drawing.
  // capacityFactor reserves room for vertices that tearing adds. Each false return comes before
  // any member is touched, so a failure leaves the previous data intact.
  Mesh* mesh = ResolveMesh();
  if (mesh == nullptr)
    return false;
  const uint32_t M = mesh->GetVertexCount();
  Vector3fArray positions(kMemDynamicArray);
  UInt16Array triangles(kMemDynamicArray);
  UInt16Array remap(kMemDynamicArray);
  // 16-bit indices reach 65536 vertices: more is refused (the weld map would be empty).
  if (!mesh->ExtractCollisionData(positions, triangles, remap) || remap.size() != M || positions.size() > 65536)
    return false;
  const size_t N = positions.size();
  const size_t I = triangles.size();
  m_VertexCount = unsigned(N);
  m_IndexCount = unsigned(I);

  m_Vertices.resize_uninitialized(0);
  m_Indices.resize_uninitialized(0);
  // One entry per mesh vertex, giving its welded vertex. Four mesh vertices of which the last sits
  // on the first give {0, 1, 2, 0} with N = 3 and M = 4.
  m_WeldMap.assign(remap.data(), remap.data() + remap.size());
  const bool hasUV0 = mesh->HasChannel(kShaderChannelTexCoord0), hasUV1 = mesh->HasChannel(kShaderChannelTexCoord1);
  const bool hasColors = mesh->HasChannel(kShaderChannelColor), hasNormals = mesh->HasChannel(kShaderChannelNormal);
  const bool hasTangents = mesh->HasChannel(kShaderChannelTangent);
  bool duplicates = false;
  if (!simulationOnly)
  {
    StrideIterator<Vector2f> uv0 = mesh->GetUVChannel(0), uv1 = mesh->GetUVChannel(1);
    StrideIterator<ColorRGBA32> colors = mesh->GetColorChannel();
    // A vertex beyond the first N is compared with the one it was welded to. In the example,
    // vertex 3 is held against vertex 0: a different UV or colour means both must be drawn, so
    // render copies are needed. Normals and tangents are not compared.
    for (size_t i = N; i < M && !duplicates; ++i)
    {
      const size_t w = m_WeldMap[i];
      if (hasUV0 && (uv0[w].x != uv0[i].x || uv0[w].y != uv0[i].y))
        duplicates = true;
      if (hasUV1 && (uv1[w].x != uv1[i].x || uv1[w].y != uv1[i].y))
        duplicates = true;
      if (hasColors && std::memcmp(&colors[w], &colors[i], sizeof(ColorRGBA32)) != 0)
        duplicates = true;
    }
    // Welding also reorders nothing only when it merged nothing: a mesh whose first N
    // vertices are not the welded ones needs the map to draw.
    for (size_t i = 0; i < N && !duplicates; ++i)
      if (m_WeldMap[i] != i)
        duplicates = true;
    // An empty map is the sign that rendering uses the simulated buffers directly; UpdateMeshData
    // tests for it.
    if (!duplicates)
      m_WeldMap.clear_dealloc();
  }

  const size_t V = std::max({N, size_t(m_ResultVertexCount), N * size_t(capacityFactor)});
  const size_t indexCapacity = std::max(I, I * size_t(capacityFactor));
  // The tail stays zero until the cloth tears into it (scripts read the whole buffer).
  m_Vertices.resize_initialized(V, Vector3f(0, 0, 0));
  std::copy(positions.begin(), positions.end(), m_Vertices.begin());
  m_Normals.resize_uninitialized(0);
  m_Normals.resize_initialized(V, Vector3f(0, 0, 0));
  m_Indices.resize_initialized(indexCapacity, 0);
  std::copy(triangles.begin(), triangles.end(), m_Indices.begin());
  // Parent indices exist only with room to tear; FillMeshData leaves them out when the array is
  // empty.
  if (capacityFactor > 1)
  {
    m_ParentIndices.resize_uninitialized(0);
    m_ParentIndices.resize_initialized(V, 0);
  }
  else
    m_ParentIndices.clear_dealloc();

  // R is the size of the render-side arrays. With N = 100, M = 120 and a factor of 2, V is 200,
  // while separate render copies need 100 + 120 = 220.
  size_t R = V;
  if (duplicates)
  {
    MeshIndexList meshTriangles;
    mesh->GetTriangles(meshTriangles);
    m_RenderIndices.resize_uninitialized(0);
    // The render triangles refer to mesh vertices, not welded ones, so they come from the mesh.
    // The unsigned subtraction relies on a capacityFactor of at least 1.
    m_RenderIndices.resize_initialized((capacityFactor - 1) * I + meshTriangles.size(), 0);
    for (size_t i = 0; i < meshTriangles.size(); ++i)
      m_RenderIndices[i] = UInt16(meshTriangles[i]);
    m_RenderIndexCount = unsigned(meshTriangles.size());
    R = (capacityFactor - 1) * N + M;
    m_RenderVertices.resize_uninitialized(0);
    m_RenderVertices.resize_initialized(R, Vector3f(0, 0, 0));
    m_RenderNormals.resize_uninitialized(0);
    m_RenderNormals.resize_initialized(R, Vector3f(0, 0, 0));
    // Counts the vertices in use, not the capacity R; torn vertices are appended from here on.
    m_RenderVertexCount = M;
    m_RenderVertexSource = &m_RenderVertices;
    m_RenderNormalSource = &m_RenderNormals;
    m_RenderIndexSource = &m_RenderIndices;
  }
  else
  {
    m_RenderVertices.clear_dealloc();
    m_RenderNormals.clear_dealloc();
    m_RenderIndices.clear_dealloc();
    m_RenderVertexSource = &m_Vertices;
    m_RenderNormalSource = &m_Normals;
    m_RenderIndexSource = &m_Indices;
    m_RenderVertexCount = unsigned(N);
    m_RenderIndexCount = unsigned(I);
  }

  // Missing normals are reported but do not stop the build; m_Normals then stays zero.
  if (!hasNormals)
    ENGINE_LOG_AT(kNormalsSite, "Cloth simulation requires normals!", kLogModeError, GetInstanceID());
  else
  {
    StrideIterator<Vector3f> normals = mesh->GetNormalChannel();
    // Several mesh vertices may write to one welded slot, and the last one wins: with {0, 1, 2,
    // 0}, slot 0 ends up with the normal of vertex 3.
    if (duplicates || simulationOnly || !m_WeldMap.empty())
    {
      for (size_t i = 0; i < M; ++i)
        m_Normals[m_WeldMap[i]] = normals[i];
    }
    else
      for (size_t i = 0; i < N; ++i)
        m_Normals[i] = normals[i];
  }

  if (!simulationOnly)
  {
    // A channel the mesh lacks gets its array freed, which is how UpdateMeshData knows to skip it.
    // The copy depends on m_RenderVertexCount, so that has to be set before this runs.
    auto fill = [&](auto& array, bool has, auto channel) {
      if (!has)
      {
        array.clear_dealloc();
        return;
      }
      array.resize_uninitialized(0);
      array.resize_initialized(R);
      for (size_t i = 0; i < m_RenderVertexCount; ++i)
        array[i] = channel[i];
    };
    fill(m_UV0, hasUV0, mesh->GetUVChannel(0));
    fill(m_UV1, hasUV1, mesh->GetUVChannel(1));
    fill(m_Colors, hasColors, mesh->GetColorChannel());
    fill(m_Tangents, hasTangents, mesh->GetTangentChannel());
  }

  if (toWorld)
  {
    Transform* t = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    if (t != nullptr)
    {
      const Matrix4x4f& m = t->GetLocalToWorldMatrix();
      for (size_t i = 0; i < N; ++i)
        m_Vertices[i] = m.MultiplyPoint3(m_Vertices[i]);
      if (hasNormals)
      {
        // Normals use the matrix without scale so that a scaled Transform does not change their
        // length. Only the first N entries are moved; the spare tail stays zero.
        Matrix4x4f rotation;
        t->GetLocalToWorldMatrixNoScale(rotation);
        for (size_t i = 0; i < N; ++i)
          m_Normals[i] = rotation.MultiplyVector3(m_Normals[i]);
      }
    }
    // Equal to m_VertexCount, so UpdateMeshData sees no tearing until the layer reports more
    // vertices.
    m_ResultVertexCount = unsigned(N);
  }
  return true;
}

// Cooks the counted part of the buffers, without the spare tail, so BuildMeshData must have run.
// Returns null after logging if cooking or creation fails.
PhysicsClothMesh* Cloth::CookClothMesh(bool tearable)
{
  CookingClothMeshDesc desc;
  desc.numVertices = m_VertexCount;
  desc.numTriangles = m_IndexCount / 3;
  // Three floats per point and three 16-bit indices per triangle; both strides must follow if the
  // array types change.
  desc.pointStrideBytes = 12;
  desc.triangleStrideBytes = 6;
  desc.points = m_Vertices.data();
  desc.triangles = m_Indices.data();
  desc.flags = kCookingCloth16BitIndices | (tearable ? uint32_t(kCookingClothTearable) : 0u);
  PhysicsMemoryStream stream;
  PhysicsClothMesh* mesh = nullptr;
  // The leading :: is required, as the member of the same name hides the free function.
  if (::CookClothMesh(desc, stream))
    mesh = CreateClothMesh(stream);
  if (mesh == nullptr)
    ENGINE_LOG_AT(kCookingSite, "Failed cooking cloth", kLogModeError, GetInstanceID());
  return mesh;
}

void Cloth::FillMeshData(PhysicsClothReceiveBuffers& out)
{
  static_assert(sizeof(Vector3f) == sizeof(PxVec3), "the layer writes the engine's vectors");
  // The layer gets raw addresses of the arrays and count members. Resizing an array while a cloth
  // uses it could move the storage and leave the cloth with a stale address.
  out.positions = reinterpret_cast<PxVec3*>(m_Vertices.data());
  out.normals = m_Normals.empty() ? nullptr : reinterpret_cast<PxVec3*>(m_Normals.data());
  out.maxVertices = unsigned(m_Vertices.size());
  out.vertexCount = &m_ResultVertexCount;
  out.indices = m_Indices.data();
  out.maxIndices = unsigned(m_Indices.size());
  out.indexCount = &m_ResultIndexCount;
  if (!m_ParentIndices.empty())
  {
    out.parentIndices = m_ParentIndices.data();
    out.maxParentIndices = unsigned(m_ParentIndices.size());
    out.parentIndexCount = &m_ResultParentIndexCount;
  }
}

bool Cloth::FillClothDesc(PhysicsClothDesc& desc, bool tearable)
{
  FillMeshData(desc.buffers);
  desc.group = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetLayer() : 0;
  // Kept in the member even if the caller then fails to create a cloth, so that DestroyCloth can
  // release it.
  m_KitClothMesh = CookClothMesh(tearable);
  desc.mesh = m_KitClothMesh;
  desc.bendingStiffness = m_BendingStiffness;
  desc.stretchingStiffness = m_StretchingStiffness;
  desc.dampingCoefficient = m_Damping;
  desc.thickness = m_Thickness;
  desc.selfCollisionThickness = m_Thickness;
  desc.userData = this;
  // The four bits governed by settings are cleared and set anew; other flags already in the
  // description stay.
  uint32_t flags = desc.flags & ~(kClothBending | kClothDamping | kClothGravity | kClothSelfCollision);
  if (m_BendingStiffness > 0)
    flags |= kClothBending;
  if (m_Damping > 0)
    flags |= kClothDamping;
  if (m_UseGravity)
    flags |= kClothGravity;
  if (m_SelfCollision)
    flags |= kClothSelfCollision;
  desc.flags = flags;
  // False means cooking failed; the remaining fields have been filled regardless.
  return desc.mesh != nullptr;
}

void Cloth::UpdateMeshData()
{
  // K is the count the layer wrote, N the count handled so far; a larger K means the cloth tore
  // since the last call.
  const unsigned K = m_ResultVertexCount;
  const unsigned N = m_VertexCount;
  if (K > N)
  {
    // Torn: the new vertices take their parents' attributes.
    for (unsigned i = 0; i < K - N; ++i)
    {
      // New vertices go behind the ones in use. With N = 100, 120 render vertices and K = 102, the
      // slots are 120 and 121, and their parents are read from entries 100 and 101.
      const size_t target = m_RenderVertexCount + i;
      const size_t parentSimulated = m_ParentIndices.size() > N + i ? m_ParentIndices[N + i] : 0;
      // With a weld map the render side is indexed by mesh vertex: the first mesh
      // vertex of the parent's group stands for it.
      size_t parent = parentSimulated;
      if (!m_WeldMap.empty())
        for (size_t m = 0; m < m_WeldMap.size(); ++m)
          if (m_WeldMap[m] == parentSimulated)
          {
            parent = m;
            break;
          }
      // The size test drops attributes for vertices beyond the reserved capacity instead of
      // writing past the array.
      if (!m_UV0.empty() && target < m_UV0.size())
        m_UV0[target] = m_UV0[parent];
      if (!m_UV1.empty() && target < m_UV1.size())
        m_UV1[target] = m_UV1[parent];
      if (!m_Colors.empty() && target < m_Colors.size())
        m_Colors[target] = m_Colors[parent];
      if (!m_Tangents.empty() && target < m_Tangents.size())
        m_Tangents[target] = m_Tangents[parent];
    }
    m_RenderVertexCount += K - N;
    // Taking over K makes the next call process only vertices torn after this one.
    m_VertexCount = K;
  }
  // A cloth built for simulation only (skinned) keeps its weld map but has no render
  // copies: a renderer that draws it anyway takes the simulated buffers as they are.
  if (!m_WeldMap.empty() && m_RenderVertices.size() >= m_WeldMap.size() && m_RenderNormals.size() >= m_WeldMap.size())
  {
    // Mesh vertices that share a welded vertex get the same position and normal: with {0, 1, 2,
    // 0}, simulated vertex 0 is copied to render vertices 0 and 3.
    const size_t M = m_WeldMap.size();
    for (size_t i = 0; i < M; ++i)
    {
      m_RenderVertices[i] = m_Vertices[m_WeldMap[i]];
      m_RenderNormals[i] = m_Normals[m_WeldMap[i]];
    }
  }
  else if (m_ResultIndexCount > m_IndexCount)
    m_IndexCount = m_RenderIndexCount = m_ResultIndexCount;
}

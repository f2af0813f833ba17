/*
 * Lets a cloth simulation take over the vertices of a skinned renderer. SetSkinnedVertices welds
 * the renderer's vertices, hands them to the kit cloth as constraint targets and remembers the
 * buffers; WriteBackSkinnedVertices later puts the cloth's vertices into those same buffers and
 * forgets them. LateUpdate turns the root bone's motion into an acceleration and moves m_Blend,
 * which scales how far vertices may stray from the skinned pose. The link to the renderer is held
 * on both sides and has to be cut whenever the cloth is disabled or goes away.
 */
#include "Runtime/Dynamics/SkinnedCloth.h"

#include "Platform/Bullet/PhysicsCloth.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/SkinnedClothRendererFunctions.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GameCode/BehaviourUpdateList.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_ENGINE_CLASS(SkinnedCloth, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedCloth)

namespace
{
// ApplyCoefficients casts between the two types. Only their size is checked here, so the order of
// their fields must be kept equal by hand.
static_assert(sizeof(ClothConstrainCoefficients) == sizeof(PhysicsClothConstrainCoefficients), "one record layout on both sides");
// Passed as the distance between records, so it must match the size of ClothConstrainCoefficients.
constexpr uint32_t kCoefficientStride = 16;

Vector3f Load(const uint8_t* p)
{
  // The address comes from an interleaved vertex buffer; copying bytes avoids any demand on its
  // alignment or type.
  Vector3f v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}
void Store(uint8_t* p, const Vector3f& v) { std::memcpy(p, &v, sizeof(v)); }
}

SkinnedCloth::SkinnedCloth(MemoryLabel label, CreationKind kind)
  : Cloth(label, kind), m_Blend(0), m_BlendTarget(1), m_BlendTime(0.1f), m_NeedPositions(true), m_SkinnedPositions(nullptr),
    m_SkinnedNormals(nullptr), m_SkinnedTangents(nullptr), m_SkinnedStride(0), m_RootRotation(0, 0, 0, 1), m_LastRootPosition(0, 0, 0),
    m_LastRootVelocity(0, 0, 0), m_WorldVelocityScale(0.5f), m_WorldAccelerationScale(1), m_LinkedRenderer(nullptr)
{
  InitUpdateListNode(m_LateUpdateNode);
}

SkinnedCloth::~SkinnedCloth()
{
  m_LateUpdateNode.RemoveFromList();
  // A renderer still linked to a destroyed cloth would feed freed memory next frame. The
  // GameObject's other components may be gone already: only the remembered one is asked.
  const SkinnedClothRendererFunctions* f = GetSkinnedClothRendererFunctions();
  // The renderer may carry another cloth by now, and that link must stay.
  if (m_LinkedRenderer != nullptr && f != nullptr && f->getCloth(*m_LinkedRenderer) == this)
    f->setCloth(*m_LinkedRenderer, nullptr);
}

void SkinnedCloth::OnRendererDestroyed(Component* renderer)
{
  // The buffers are borrowed from the linked renderer, so they are dropped together with it. News
  // of any other renderer changes nothing.
  if (renderer != m_LinkedRenderer)
    return;
  m_LinkedRenderer = nullptr;
  m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
}

void SkinnedCloth::Link(Component& renderer)
{
  // The function table is not tested here: callers get the renderer from FindRenderer, which
  // returns one only if the table exists.
  GetSkinnedClothRendererFunctions()->setCloth(renderer, this);
  m_LinkedRenderer = &renderer;
}

void SkinnedCloth::Reset()
{
  Super::Reset();
  m_WorldVelocityScale = 0.5f;
  m_WorldAccelerationScale = 1;
}

void SkinnedCloth::AddToUpdateLists() { GetLateUpdateBehaviours().Add(m_LateUpdateNode, -1); }

void SkinnedCloth::RemoveFromUpdateLists() { BehaviourUpdateList::Remove(m_LateUpdateNode); }

Component* SkinnedCloth::FindRenderer() const
{
  const SkinnedClothRendererFunctions* f = GetSkinnedClothRendererFunctions();
  GameObject* go = GetGameObjectPtr();
  return f != nullptr && go != nullptr ? f->find(*go) : nullptr;
}

void SkinnedCloth::LinkRenderer(bool link)
{
  if (Component* r = FindRenderer())
  {
    const SkinnedClothRendererFunctions* f = GetSkinnedClothRendererFunctions();
    if (link)
      Link(*r);
    else if (f->getCloth(*r) == this)
      f->setCloth(*r, nullptr);
  }
  // Runs even if no renderer was found, so no stale pointer is left for the destructor to ask.
  if (!link)
    m_LinkedRenderer = nullptr;
}

Vector3f SkinnedCloth::GetRootPosition() const
{
  Component* r = FindRenderer();
  Transform* root = r != nullptr ? GetSkinnedClothRendererFunctions()->getRootBone(*r) : nullptr;
  return root != nullptr ? root->GetPosition() : Vector3f(0, 0, 0);
}

// ---------------------------------------------------------------- coefficients

void SkinnedCloth::ApplyCoefficients()
{
  // Done before the test for a cloth, so that SetCoefficients finds an array of the right length
  // even while there is none.
  m_Coefficients.resize(m_VertexCount);
  if (m_KitCloth == nullptr)
    return;
  if (m_Blend == 1)
  {
    m_KitCloth->SetConstrainCoefficients(reinterpret_cast<const PhysicsClothConstrainCoefficients*>(m_Coefficients.data()), kCoefficientStride);
    return;
  }
  // Scales a copy, because the original distances are needed again at the next blend value. A
  // maxDistance of 0.4 at blend 0.5 is sent as 0.2; at blend 0 every vertex is held to its skinned
  // position.
  std::vector<ClothConstrainCoefficients> blended(m_Coefficients);
  for (ClothConstrainCoefficients& c : blended)
    c.maxDistance *= m_Blend;
  m_KitCloth->SetConstrainCoefficients(reinterpret_cast<const PhysicsClothConstrainCoefficients*>(blended.data()), kCoefficientStride);
}

void SkinnedCloth::SetCoefficients(const ClothConstrainCoefficients* coefficients)
{
  // The caller must supply as many records as m_Coefficients holds. Null keeps the present ones
  // and just sends them again.
  if (coefficients != nullptr)
    std::copy(coefficients, coefficients + m_Coefficients.size(), m_Coefficients.begin());
  ApplyCoefficients();
}

// ---------------------------------------------------------------- the kit cloth

void SkinnedCloth::CreateCloth()
{
  // The base version is named on purpose: this class's own DestroyCloth would also unlink the
  // renderer.
  Cloth::DestroyCloth();
  Component* renderer = FindRenderer();
  const SkinnedClothRendererFunctions* f = GetSkinnedClothRendererFunctions();
  Mesh* mesh = renderer != nullptr ? f->getMesh(*renderer) : nullptr;
  if (mesh == nullptr)
    return;
  Transform* root = f->getRootBone(*renderer);
  // Motion is measured from here with zero velocity, or the first LateUpdate would see a jump from
  // an old position.
  m_LastRootPosition = root != nullptr ? root->GetPosition() : Vector3f(0, 0, 0);
  m_LastRootVelocity = Vector3f(0, 0, 0);
  m_Mesh = mesh;
  Link(*renderer);
  PhysicsScene* scene = GetPhysicsManagerPtr() != nullptr ? GetPhysicsManager().GetClothScene() : nullptr;
  bool made = false;
  if (scene != nullptr && BuildMeshData(false, true, 1))
  {
    PhysicsClothDesc desc;
    if (FillClothDesc(desc, false))
    {
      desc.flags |= kClothDisableCollision;
      m_ClothScene = scene;
      m_KitCloth = scene->CreateCloth(desc);
      made = m_KitCloth != nullptr;
    }
  }
  if (!made)
  {
    // Without a cloth the renderer is skinned and drawn as usual (and nothing is cooked
    // again every frame).
    Cloth::DestroyCloth();
    LinkRenderer(false);
    return;
  }
  // A disabled cloth keeps its kit cloth but not the renderer; SetEnabled(true) links it again.
  if (!GetEnabled())
    LinkRenderer(false);
  ApplyCoefficients();
  m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
  m_SkinnedStride = 0;
}

void SkinnedCloth::DestroyCloth()
{
  Cloth::DestroyCloth();
  m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
  LinkRenderer(false);
}

// ---------------------------------------------------------------- per frame

void SkinnedCloth::SetSkinnedVertices(void* positions, void* normals, void* tangents, size_t stride)
{
  Component* renderer = FindRenderer();
  if (renderer == nullptr || positions == nullptr)
    return;
  const SkinnedClothRendererFunctions* f = GetSkinnedClothRendererFunctions();
  Mesh* mesh = f->getMesh(*renderer);
  if (mesh == nullptr)
    return;
  // A swapped mesh, a changed vertex count or a lack of a cloth leads to a rebuild. It must come
  // before the buffers are stored below, since CreateCloth clears those pointers.
  if (mesh->GetInstanceID() != m_Mesh.GetInstanceID() || mesh->GetVertexCount() != m_WeldMap.size() || m_KitCloth == nullptr)
    CreateCloth();
  // CreateCloth can fail, and the loop below reads one vertex for each weld map entry, so the
  // counts must agree to stay inside the buffer.
  if (m_KitCloth == nullptr || mesh->GetVertexCount() != m_WeldMap.size())
    return;
  uint8_t* p = static_cast<uint8_t*>(positions);
  uint8_t* n = static_cast<uint8_t*>(normals);
  const size_t M = m_WeldMap.size();
  for (size_t i = 0; i < M; ++i)
  {
    // Mesh vertices that share a position in the weld map write to one slot, and the last one
    // wins. With a map of 0, 1, 0, vertices 0 and 2 both feed slot 0, and both get its result on
    // the way back, which keeps the seam closed.
    m_Vertices[m_WeldMap[i]] = Load(p + i * stride);
    if (n != nullptr)
      m_Normals[m_WeldMap[i]] = Load(n + i * stride);
  }
  const PxVec3* kitPositions = reinterpret_cast<const PxVec3*>(m_Vertices.data());
  // Set at construction and on enabling, so the simulation starts from the current skinned pose.
  // After that only the constraint targets are moved.
  if (m_NeedPositions)
  {
    m_NeedPositions = false;
    m_KitCloth->SetPositions(kitPositions, 12);
  }
  m_KitCloth->SetConstrainPositions(kitPositions, 12);
  if (n != nullptr)
    m_KitCloth->SetConstrainNormals(reinterpret_cast<const PxVec3*>(m_Normals.data()), 12);
  // Borrowed until WriteBackSkinnedVertices runs; the renderer must keep this memory valid until
  // then.
  m_SkinnedPositions = p;
  m_SkinnedNormals = n;
  m_SkinnedTangents = static_cast<uint8_t*>(tangents);
  m_SkinnedStride = stride;
  Transform* root = f->getRootBone(*renderer);
  m_RootRotation = root != nullptr ? root->GetRotation() : Quaternionf(0, 0, 0, 1);
}

void SkinnedCloth::WriteBackSkinnedVertices()
{
  if (m_SkinnedPositions == nullptr)
    return;
  // For a unit quaternion the conjugate is the inverse. With the root turned 90 degrees about y, a
  // vector (1, 0, 0) becomes (0, 0, 1).
  const Quaternionf inverse = Conjugate(m_RootRotation);
  const size_t N = std::min<size_t>(m_VertexCount, m_Vertices.size());
  // Turned once per welded vertex, before the copy: inside the loop below, shared vertices would
  // be turned several times.
  for (size_t i = 0; i < N; ++i)
  {
    m_Vertices[i] = RotateVectorByQuat(inverse, m_Vertices[i]);
    if (i < m_Normals.size())
      m_Normals[i] = RotateVectorByQuat(inverse, m_Normals[i]);
  }
  const size_t M = m_WeldMap.size();
  for (size_t i = 0; i < M; ++i)
  {
    Store(m_SkinnedPositions + i * m_SkinnedStride, m_Vertices[m_WeldMap[i]]);
    if (m_SkinnedNormals != nullptr)
      Store(m_SkinnedNormals + i * m_SkinnedStride, m_Normals[m_WeldMap[i]]);
    // Tangents have no counterpart in the cloth, so the skinned ones are turned in place to match
    // the rest.
    if (m_SkinnedTangents != nullptr)
    {
      uint8_t* t = m_SkinnedTangents + i * m_SkinnedStride;
      Store(t, RotateVectorByQuat(inverse, Load(t)));
    }
  }
  // Makes a second call return at once; otherwise it would turn the vertices again.
  m_SkinnedPositions = m_SkinnedNormals = m_SkinnedTangents = nullptr;
}

void SkinnedCloth::LateUpdate()
{
  TimeManager* time = GetTimeManagerPtr();
  const float dt = time != nullptr ? time->GetDeltaTime() : 0;
  if (m_KitCloth != nullptr)
  {
    Rand r = AcquireRandom();
    Vector3f a = m_ExternalAcceleration + RandomPointInsideCube(r, m_RandomAcceleration);
    ReleaseRandom(r);
    const Vector3f p = GetRootPosition();
    const float invDt = time != nullptr ? time->GetInvDeltaTime() : 0;
    // The cloth has no root translation: the root's motion comes in as air drag
    // (against the velocity) and inertia (against the acceleration).
    const Vector3f v = (m_LastRootPosition - p) * invDt;
    // v is the last position minus the new one, so it points against the motion. If the root moves
    // 0.2 along x in 0.1 s, v is -2, and with the default scale of 0.5 the drag is -2 * 2 * 0.5 =
    // -2.
    a += v * Magnitude(v) * m_WorldVelocityScale;
    // Coming from rest in that same example, this adds -(0 + 2) * 10 = -20. At constant velocity
    // it adds nothing.
    a -= (m_LastRootVelocity - v) * invDt * m_WorldAccelerationScale;
    m_LastRootPosition = p;
    m_LastRootVelocity = v;
    m_KitCloth->SetExternalAcceleration(PxVec3(a.x, a.y, a.z));
  }
  if (m_Blend == m_BlendTarget)
    return;
  // A time of zero jumps to the target and avoids a division by zero. Otherwise 0.1 s with frames
  // of 0.02 s gives steps of 0.2. The clamps land exactly on the target, which the equality tests
  // here and in ApplyCoefficients depend on.
  if (m_BlendTime == 0)
    m_Blend = m_BlendTarget;
  else if (m_Blend > m_BlendTarget)
    m_Blend = std::max(m_BlendTarget, m_Blend - dt / m_BlendTime);
  else
    m_Blend = std::min(m_BlendTarget, m_Blend + dt / m_BlendTime);
  ApplyCoefficients();
  // End of a fade-out: only now is the component disabled and the renderer released.
  if (m_Blend == 0 && m_BlendTarget == 0)
    SetEnabled(false);
}

void SkinnedCloth::SetEnabled(bool enabled)
{
  // Without this return, enabling twice would restart the fade from 0.
  if (enabled == GetEnabled())
    return;
  Cloth::SetEnabled(enabled);
  Component* renderer = FindRenderer();
  if (renderer == nullptr)
    return;
  if (enabled)
  {
    m_Blend = 0;
    m_BlendTarget = 1;
    m_BlendTime = 0.1f;
    m_NeedPositions = true;
    // Only a made cloth feeds on the renderer (a link without one would skin for nothing).
    if (m_KitCloth != nullptr)
      LinkRenderer(true);
    // The root may have moved while the cloth was disabled; that distance must not count as one
    // frame's motion.
    m_LastRootPosition = GetRootPosition();
    m_LastRootVelocity = Vector3f(0, 0, 0);
  }
  else
    LinkRenderer(false);
}

void SkinnedCloth::SetEnabledFading(bool enabled, float interpolationTime)
{
  if (enabled)
  {
    // Must come before the time is set, because SetEnabled puts its own 0.1 s there. If a fade-out
    // is still running, m_Blend is kept and rises from where it stands.
    if (!GetEnabled())
      SetEnabled(true);
    m_BlendTime = interpolationTime;
    m_BlendTarget = 1;
  }
  else
  {
    // The cloth stays enabled for now; LateUpdate lowers the blend and disables it on reaching 0.
    m_BlendTime = interpolationTime;
    m_BlendTarget = 0;
  }
}

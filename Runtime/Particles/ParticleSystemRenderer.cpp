/*
 * Draws a particle system together with those sub-emitter systems that have no renderer of their
 * own. Render checks the mode and the mesh, gathers the systems into a list, fills one
 * ParticleRenderData and then draws them one by one, or as a single combined set when depth
 * sorting has to span several systems. The mesh and its indices are cached ahead of time by
 * UpdateCachedMesh, and the bounds come from outside through SetWorldAABB.
 */
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include <algorithm>
#include <set>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Flares/StripVertex.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(ParticleSystemRenderer, nullptr, nullptr)

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, CreationKind kind)
  : Renderer(kRendererParticle, label, kind), m_RenderMode(0), m_SortMode(0), m_MaxParticleSize(0.5f), m_CameraVelocityScale(0.0f),
    m_VelocityScale(0.0f), m_LengthScale(2.0f), m_SortingFudge(0.0f), m_CachedMesh(nullptr),
    m_StoredBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_Logged(false)
{
  // Hidden until UpdateSceneRegistration finds a ParticleSystem on the same GameObject.
  SetVisible(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::Reset()
{
  Super::Reset();
  m_RenderMode = 0;
  m_SortMode = 0;
  m_MaxParticleSize = 0.5f;
  m_CameraVelocityScale = 0.0f;
  m_VelocityScale = 0.0f;
  m_LengthScale = 2.0f;
  m_SortingFudge = 0.0f;
}

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_RenderMode, "m_RenderMode");
  transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
  transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
  transfer.Transfer(m_VelocityScale, "m_VelocityScale");
  transfer.Transfer(m_LengthScale, "m_LengthScale");
  transfer.Transfer(m_SortingFudge, "m_SortingFudge");
  transfer.Transfer(m_SortMode, "m_SortMode");
  transfer.TransferWithTypeString(m_Mesh, "m_Mesh", GetPPtrMeshTypeName());
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

void ParticleSystemRenderer::Awake(AwakeReason reason)
{
  // Transfer fills only the m_Mesh reference, so the cached pointer and the index list have to be
  // rebuilt from it here.
  Super::Awake(reason);
  UpdateCachedMesh();
}

void ParticleSystemRenderer::CheckConsistency()
{
  Super::CheckConsistency();
  m_MaxParticleSize = std::max(m_MaxParticleSize, 0.0f);
}

void ParticleSystemRenderer::SetWorldAABB(const AABB& box)
{
  m_StoredBounds = box;
  // The box is only stored here; UpdateTransformInfo reads it when the pending update is carried
  // out.
  SetPendingUpdate(true);
}

// The stored box is the particles' own, in world space: the Transform's scale plays no part.
void ParticleSystemRenderer::UpdateTransformInfo() { UpdateTransformInfoFromWorldBounds(m_StoredBounds); }

void ParticleSystemRenderer::UpdateSceneRegistration()
{
  GameObject* go = GetGameObjectPtr();
  if (go != nullptr && go->QueryComponent<ParticleSystem>() != nullptr)
  {
    SetVisible(true);
    MarkBoundsDirty();
  }
  else
    SetPendingUpdate(false);
  Renderer::UpdateSceneRegistration();
}

// Clearing the pointer first means that each early return leaves no mesh to draw.
// m_TriangleIndices has meaning only while m_CachedMesh is set: a missing mesh leaves the old list
// in place, and a mesh without exactly one sub-mesh empties it.
void ParticleSystemRenderer::UpdateCachedMesh()
{
  m_CachedMesh = nullptr;
  Mesh* mesh = m_Mesh.IsNull() ? nullptr : m_Mesh.Get();
  if (mesh == nullptr)
    return;
  m_TriangleIndices.clear();
  if (mesh->GetSubMeshCount() != 1)
    return;
  MeshIndexList indices;
  mesh->GetSubMeshTriangles(indices, 0);
  // Indices are narrowed to 16 bits and would wrap above 65535; the size test in Render comes
  // before a mesh is drawn with them.
  for (uint32_t i : indices)
    m_TriangleIndices.push_back(uint16_t(i));
  m_CachedMesh = mesh;
}

// One flag serves all messages, so the first one logged silences the others for this renderer too.
void ParticleSystemRenderer::LogOnce(const char* text)
{
  if (m_Logged)
    return;
  m_Logged = true;
  LogStringWithInstanceID(text, GetInstanceID());
}

void ParticleSystemRenderer::Render(int, const ChannelAssignments& channels)
{
  GameObject* go = GetGameObjectPtr();
  ParticleSystem* system = go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
  if (system == nullptr)
    return;
  if (m_RenderMode < kParticleRenderBillboard || m_RenderMode > kParticleRenderMesh)
  {
    LogOnce("ParticleSystemRenderer: unknown render mode, nothing drawn");
    return;
  }
  std::vector<ParticleSystem*> tree;
  CollectParticleSystemTree(*system, tree);
  if (m_RenderMode == kParticleRenderMesh)
  {
    // Done for the whole tree, since each system in it is drawn in this renderer's mode, and
    // before the mesh tests, so the axes exist even when nothing is drawn.
    for (ParticleSystem* s : tree)
      s->EnsureRotationAxes();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
      return;
    const uint32_t needed = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                            (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTangent);
    // Comparing with needed rather than with zero demands all five channels; a single missing one
    // stops the draw.
    if ((mesh->GetChannelMask() & needed) != needed)
    {
      LogOnce("ParticleSystemRenderer: the particle mesh needs normals, colours, uvs and tangents, nothing drawn");
      return;
    }
    if (ParticleMeshChunkSize(int(m_TriangleIndices.size()), int(mesh->GetVertexCount())) <= 0)
    {
      LogOnce("ParticleSystemRenderer: the particle mesh is too large (at most 16000 indices and 32768 vertices), nothing drawn");
      return;
    }
  }
  if (system->GetParticleCount() == 0)
    return;
  GfxDevice& device = GetGfxDevice();
  ParticleRenderData data;
  data.view = device.GetViewMatrix();
  // Particles simulated in world space already hold world positions, so identity keeps the
  // transform from being applied twice.
  data.particleToWorld = system->SimulatesInWorldSpace() ? Matrix4x4f::Identity() : system->GetLocalToWorld();
  RenderManager* manager = GetRenderManagerPtr();
  Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
  data.cameraVelocity = camera != nullptr ? camera->GetVelocity() : Vector3f(0, 0, 0);
  data.mesh = m_CachedMesh;
  data.meshIndices = m_TriangleIndices.data();
  data.meshIndexCount = int(m_TriangleIndices.size());
  data.renderMode = m_RenderMode;
  data.tilesX = system->GetTilesX();
  data.tilesY = system->GetTilesY();
  data.maxParticleSize = m_MaxParticleSize;
  data.cameraVelocityScale = m_CameraVelocityScale;
  data.lengthScale = m_LengthScale;
  data.velocityScale = m_VelocityScale;
  data.farPlaneWidth = camera != nullptr ? camera->GetFarPlaneWorldWidth() : 1.0f;
  data.farClip = camera != nullptr ? camera->GetFar() : 1000.0f;
  data.orthographic = camera != nullptr && camera->GetOrthographic();
  // Probes the device's byte order: a colour with only red set to 1 comes back with red 0 if red
  // and blue are swapped.
  data.bgraColors = ToDeviceVertexColor(ColorRGBA32(1, 0, 0, 0)).r != 1;

  // The owner supplies the draw-time modules and ps the particles; the two belong to different
  // objects when the combined set is drawn.
  auto draw = [&](const ParticleSystem& owner, const ParticleSystemParticles& ps) {
    if (ps.array_size() == 0)
      return;
    ParticleRenderArrays arrays;
    owner.ApplyRenderModules(ps, arrays);
    if (m_RenderMode == kParticleRenderMesh)
      DrawParticleMeshes(data, ps, arrays, channels);
    else
      DrawParticleQuads(data, ps, arrays, channels);
  };

  if (m_SortMode == 1)
  {
    Matrix4x4f m;
    MultiplyMatrices3x4(data.view, data.particleToWorld, m);
    size_t total = 0;
    for (ParticleSystem* s : tree)
      total += s->GetParticlesStorage().array_size();
    // Combining pays only if a system other than the root has particles. A root with 100 and a
    // child with 50 give 150 > 100 and are merged; with an empty child the root is sorted alone.
    if (tree.size() > 1 && total > system->GetParticlesStorage().array_size())
    {
      // One combined set, sorted as a whole and drawn with the root's draw-time modules.
      dynamic_array<float> buffer(total * ParticleSystemParticles::GetBytesPerParticle() / sizeof(float), kMemParticles);
      // Declared after buffer so that it is destroyed first, as its arrays point into that memory.
      ParticleSystemParticles combined;
      combined.hasAxisOfRotation = true;
      combined.hasEmitAccumulators = true;
      combined.AttachToBuffer(buffer.data(), total);
      size_t offset = 0;
      for (ParticleSystem* s : tree)
      {
        // These are copies, so the sort below leaves the order inside each system untouched.
        combined.CopyRangeFrom(s->GetParticlesStorage(), offset);
        offset += s->GetParticlesStorage().array_size();
      }
      SortParticles(combined, 1, m);
      draw(*system, combined);
      return;
    }
    // Sorts the root's own storage in place, so a particle's index may change with each draw.
    SortParticles(system->GetParticlesStorage(), 1, m);
  }
  for (ParticleSystem* s : tree)
    draw(*s, s->GetParticlesStorage());
}

void SortParticles(ParticleSystemParticles& ps, int mode, const Matrix4x4f& m)
{
  const size_t n = ps.array_size();
  if (n < 2)
    return;
  struct Pair
  {
    int32_t index, key;
  };
  std::vector<Pair> pairs(n);
  for (size_t i = 0; i < n; ++i)
  {
    float k;
    // Mode 1 sorts by view-space z, leaving out the translation because it adds the same amount to
    // each particle. Mode 2 negates the remaining lifetime: lifetimes 1 and 3 give keys -40000 and
    // -120000, so the longer one comes first. Other modes put the shortest first.
    if (mode == 1)
    {
      const Vector3f& p = ps.position[i];
      k = (m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z) * 40000.0f;
    }
    else
      k = ps.lifetime[i] * (mode == 2 ? -40000.0f : 40000.0f);
    // Kept within the key's range: a far particle sorts last rather than anywhere.
    k = std::clamp(k, -2147483520.0f, 2147483520.0f);
    // The clamp limit is the largest float below 2^31, so a finite key fits the cast. Values
    // beyond about 53687 units share one key, and so may values less than 1/40000 apart; the order
    // among equal keys is unspecified.
    pairs[i] = {int32_t(i), int32_t(k)};
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
  // destination[j]: where the particle now at j must go.
  std::vector<int32_t> destination(n);
  // Inverts the sorted list. Keys 30, 10, 20 sort to indices 1, 2, 0, which makes destination {2,
  // 0, 1}.
  for (size_t k = 0; k < n; ++k)
    destination[size_t(pairs[k].index)] = int32_t(k);
  // Follows each cycle with swaps, so no second set of arrays is needed. In the example, swapping
  // 0 with 2 gives keys 20, 10, 30 and destination {1, 0, 2}; swapping 0 with 1 finishes. Each
  // swap settles at least one particle, so the loop ends within n - 1 swaps.
  for (size_t j = 0; j < n; ++j)
    while (destination[j] != int32_t(j))
    {
      const size_t d = size_t(destination[j]);
      ps.SwapParticles(j, d);
      std::swap(destination[j], destination[d]);
    }
}

// Walks depth first from the root, which is always the first entry in out.
void CollectParticleSystemTree(ParticleSystem& root, std::vector<ParticleSystem*>& out)
{
  std::set<ParticleSystem*> visited;
  std::vector<ParticleSystem*> stack{&root};
  while (!stack.empty())
  {
    ParticleSystem* system = stack.back();
    stack.pop_back();
    // Sub-emitter references may form a loop or meet at one system; the set ends the walk there
    // and lists the system once.
    if (!visited.insert(system).second)
      continue;
    if (system != &root)
    {
      GameObject* go = system->GetGameObjectPtr();
      // Skips the system and does not descend through it, because its own renderer collects that
      // branch itself.
      if (go != nullptr && go->QueryComponent<ParticleSystemRenderer>() != nullptr)
        continue;
    }
    out.push_back(system);
    ParticleSystem* subs[kSubEmitterKindCount];
    GetSubEmitterSystems(system->m_Sub, subs);
    RemoveDuplicateSubEmitters(subs);
    // Pushed in reverse so the walk visits birth, death, collision in that order.
    for (int k = kSubEmitterKindCount - 1; k >= 0; --k)
      if (subs[k] != nullptr)
        stack.push_back(subs[k]);
  }
}

// Performs the axis step of Render's mesh branch without drawing. Systems that already have axes
// keep them, so repeating it changes nothing.
void PrepareParticleSystemTreeForMeshes(ParticleSystem& root)
{
  std::vector<ParticleSystem*> tree;
  CollectParticleSystemTree(root, tree);
  for (ParticleSystem* s : tree)
    s->EnsureRotationAxes();
}

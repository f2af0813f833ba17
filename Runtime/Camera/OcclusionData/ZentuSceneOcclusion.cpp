// The culling scene's precomputed visibility data: storing and reloading it, the
// static layout (the data's static objects at the first handles), the portal bits
// and the occlusion step of a culling pass. The data and the lists it refers to come
// from files: every index they hand out is checked before it is used.
#include <algorithm>
#include <memory>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Camera/OcclusionData/OcclusionPortal.h"
#include "Runtime/Camera/OcclusionData/OcclusionRuntime.h"
#include "Runtime/Camera/OcclusionData/PVSDataBlock.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
// The engine's own runtime from the start; tests may put a stand-in in its place.
constinit ServiceSlot<const OcclusionRuntime> g_OcclusionRuntime(&kPVSOcclusionRuntime);

// The live object of a reference, without loading anything.
template<class T>
T* FindLive(const PPtr<T>& reference)
{
  const int id = reference.GetInstanceID();
  Object* object = id != 0 ? FindObjectByInstanceID(id) : nullptr;
  return dynamic_pptr_cast<T>(object);
}
}

const OcclusionRuntime* SetOcclusionRuntime(const OcclusionRuntime* runtime) { return g_OcclusionRuntime.Install(runtime); }
const OcclusionRuntime* GetOcclusionRuntime() { return g_OcclusionRuntime.Get(); }

PVSData* LoadPVSData(const uint8_t* bytes, size_t length)
{
  const OcclusionRuntime* runtime = GetOcclusionRuntime();
  if (runtime == nullptr || runtime->loadPVSData == nullptr || bytes == nullptr || length == 0)
    return nullptr;
  return runtime->loadPVSData(bytes, length);
}

void FreePVSData(PVSData* data)
{
  delete data;
}

void Scene::LoadVisibilityData(const uint8_t* bytes, size_t length)
{
  ReleaseVisibilityData();
  if (bytes != m_PVSBytes.data())
    m_PVSBytes.assign(bytes, bytes + length);
  m_PVSData = LoadPVSData(bytes, length);
  if (m_PVSData != nullptr && m_PVSData->GetStaticObjectCount() < 0)
  {
    FreePVSData(m_PVSData);
    m_PVSData = nullptr;
  }
  m_StaticObjectCount = m_PVSData != nullptr ? m_PVSData->GetStaticObjectCount() : 0;
}

void Scene::ReleaseVisibilityData()
{
  delete m_OcclusionQuery;
  m_OcclusionQuery = nullptr;
  m_PortalState.clear();
  FreePVSData(m_PVSData);
  m_PVSData = nullptr;
  m_StaticObjectCount = 0;
}

void Scene::ResetOcclusionData()
{
  delete m_OcclusionQuery;
  m_OcclusionQuery = nullptr;
  m_PortalState.clear();
  for (SceneNode& node : m_Nodes)
    node.staticObjectIndex = -1;
  const int staticCount = m_StaticObjectCount;
  m_StaticObjectCount = 0;
  for (int h = 0; h < int(m_Nodes.size());)
  {
    if (m_Nodes[size_t(h)].renderer == nullptr && !m_Nodes[size_t(h)].isRemovalPending)
      RemoveRenderer(h);
    else
      ++h;
  }
  m_StaticObjectCount = staticCount;
}

void Scene::SwapNodes(SceneHandle a, SceneHandle b)
{
  std::swap(m_Nodes[size_t(a)], m_Nodes[size_t(b)]);
  std::swap(m_Boxes[size_t(a)], m_Boxes[size_t(b)]);
  std::swap(m_Visibility[size_t(a)], m_Visibility[size_t(b)]);
  if (BaseRenderer* r = m_Nodes[size_t(a)].renderer)
    r->SetSceneHandle(a);
  if (BaseRenderer* r = m_Nodes[size_t(b)].renderer)
    r->SetSceneHandle(b);
}

void Scene::RebuildStaticObjects()
{
  if (m_Guard > 0)
    return;
  UpdateDirtyNodes();
  ResetOcclusionData();
  if (m_PVSData == nullptr)
    return;
  const int s = m_PVSData->GetStaticObjectCount();
  const int existing = int(m_Nodes.size());
  for (int i = 0; i < s; ++i)
  {
    int handle = -1;
    const int k = m_PVSData->GetStaticObjectUserIndex(i);
    if (k >= 0 && k < int(m_PVSObjectsArray.size()))
    {
      Renderer* renderer = FindLive(m_PVSObjectsArray[size_t(k)]);
      const int h = renderer != nullptr ? renderer->GetSceneHandle() : -1;
      // A node another static object claimed already (the data listing one renderer
      // twice) gets no second index: that would leave a static slot without a node.
      if (h >= 0 && h < existing && m_Nodes[size_t(h)].renderer == renderer && m_Nodes[size_t(h)].staticObjectIndex == -1)
        handle = h;
    }
    if (handle == -1)
      handle = AddNode(nullptr, 0, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    m_Nodes[size_t(handle)].staticObjectIndex = i;
  }
  // Each index 0..s-1 is held by exactly one node, so this is a permutation sort.
  for (int i = 0; i < int(m_Nodes.size()); ++i)
  {
    for (int target = m_Nodes[size_t(i)].staticObjectIndex; target != -1 && target != i; target = m_Nodes[size_t(i)].staticObjectIndex)
      SwapNodes(i, target);
  }
  m_StaticObjectCount = s;
  m_OcclusionQuery = m_PVSData->CreateQuery();
  if (m_OcclusionQuery == nullptr)
    return;
  const int portals = m_PVSData->GetPortalCount();
  if (portals <= 0 || m_PVSPortalsArray.empty())
    return;
  m_PortalState.assign(m_PVSData->GetPortalStateSize() / 4, 0u);
  m_OcclusionQuery->SetPortalState(m_PortalState.data());
  for (int j = 0; j < portals; ++j)
  {
    // The portal's source entry counts the static objects first, then the portals.
    const unsigned entry = unsigned(m_PVSData->GetPortalUserIndex(j)) - unsigned(m_PVSObjectsArray.size());
    if (entry >= m_PVSPortalsArray.size())
      continue;
    OcclusionPortal* portal = FindLive(m_PVSPortalsArray[entry]);
    if (portal == nullptr)
      continue;
    portal->SetPortalIndex(j);
    if (portal->GetEffectiveOpen())
      m_PortalState[size_t(j) / 32] |= 1u << (j % 32);
  }
}

void Scene::SetPortalOpen(int portalIndex, bool open)
{
  if (m_OcclusionQuery == nullptr || m_PVSData == nullptr)
    return;
  const unsigned index = unsigned(portalIndex);
  if (index >= unsigned(m_PVSData->GetPortalCount()) || index / 32 >= m_PortalState.size())
  {
    constexpr LogSite kInvalidPortalSite = {"Runtime/Camera/ZentuScene", __LINE__};
    ENGINE_LOG_AT(kInvalidPortalSite, "Invalid portal index", kLogModeError, 0);
    return;
  }
  if (open)
    m_PortalState[index / 32] |= 1u << (index % 32);
  else
    m_PortalState[index / 32] &= ~(1u << (index % 32));
}

int Scene::CollectOcclusionCandidates(CullingParameters& p, int* candidates)
{
  const int n = int(m_Nodes.size());
  const int s = std::min(m_StaticObjectCount, n);
  std::unique_ptr<int[]> listed(new int[size_t(std::max(s, 1))]);
  OcclusionVisibleList visible(listed.get(), s);
  OcclusionFrustum frustum;
  if (p.cullingPlaneCount > 6)
    frustum.AddExtraPlanes(p.cullingPlanes + 6, std::min(p.cullingPlaneCount, int(kMaxCullingPlanes)) - 6);
  frustum.Setup(p.worldToClipMatrix, p.position);
  uint8_t* scratch = new uint8_t[kOcclusionScratchSize];
  if (const OcclusionRuntime* runtime = GetOcclusionRuntime(); runtime != nullptr && runtime->initScratch != nullptr)
    runtime->initScratch(scratch);
  delete[] static_cast<uint8_t*>(p.occlusionScratch);
  p.occlusionScratch = scratch;
  m_OcclusionQuery->SetScratch(scratch);
  m_OcclusionQuery->Run(m_QueryMode, visible, frustum);
  m_OcclusionQuery->SetScratch(nullptr);

  // The query's answer is checked like the data: a count beyond the list, an index
  // outside the static objects or one listed twice is dropped.
  const int listedCount = std::clamp(visible.GetCount(), 0, s);
  const bool culled = m_OcclusionQuery->ResultsAreFrustumCulled();
  m_VisibleScratch.resize_uninitialized(size_t(n));
  uint8_t* seen = m_VisibleScratch.data();
  std::fill(seen, seen + s, uint8_t(0));
  int count = 0;
  for (int i = 0; i < listedCount; ++i)
  {
    const int h = listed[size_t(i)];
    if (h < 0 || h >= s || seen[h])
      continue;
    seen[h] = 1;
    if (culled || TestAABBAgainstPlanes(m_Boxes[size_t(h)], p.cullingPlanes, p.cullingPlaneCount))
      candidates[count++] = h;
  }
  for (int h = s; h < n; ++h)
    if (IsBoxVisible(p, m_Boxes[size_t(h)]))
      candidates[count++] = h;
  return count;
}

template<class TransferFunction>
void Scene::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    // The stored bytes are kept as read, so data no runtime could load is written back
    // unchanged; an absent field keeps the current data.
    transfer.Transfer(m_PVSBytes, "m_PVSData");
    transfer.AlignTo4();
    if constexpr (TransferFunction::kIsReading)
      LoadVisibilityData(m_PVSBytes.data(), m_PVSBytes.size());
    transfer.Transfer(m_QueryMode, "m_QueryMode");
  }
  transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
  transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

IMPLEMENT_OBJECT_SERIALIZE(Scene)

/*
 * Keeps the enabled lights in a linked list threaded through the lights themselves, elects the
 * main light from it, and picks the lights that affect each object. For a camera,
 * StartLightCulling turns the list into m_CulledLights, inline or in a job, and
 * WaitForLightCulling makes the result readable. The per-object methods then filter and sort those
 * lights and write compact blocks into a MemoryBlock; they do not wait themselves, so the wait
 * must come first. ClearCulledLights ends the cycle. The job's input and output are shared by the
 * whole process, so one cull runs at a time.
 */
#include "Runtime/Camera/Lighting/LightManager.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Added to the importance so that render modes sort into separate bands: an important light of
// brightness 0.1 gets 1000.1 and precedes an auto light of 8. The fade code takes a gap of 1000 or
// more as a change of band.
float RenderModeBias(int mode)
{
  return mode == kLightRenderImportant ? 1000.0f : mode == kLightRenderNotImportant ? -1000.0f : 0.0f;
}

bool BoxesOverlap(const AABB& a, const AABB& b)
{
  // Strict and negated, so boxes that merely touch, or that contain NaN, do not overlap.
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(a.center[i] - b.center[i]) < a.extent[i] + b.extent[i]))
      return false;
  return true;
}

// Sums the squared overshoot on each axis and gives 0 inside the box. For a box of extent 1 at the
// origin, the point (3, 0, 0) gives 4.
float SqrDistanceToBox(const Vector3f& p, const AABB& box)
{
  float d = 0.0f;
  for (int i = 0; i < 3; ++i)
  {
    const float lo = box.center[i] - box.extent[i], hi = box.center[i] + box.extent[i];
    const float v = p[i] < lo ? lo - p[i] : p[i] > hi ? p[i] - hi : 0.0f;
    d += v * v;
  }
  return d;
}

// Records lights outside the view as well, with visible false, because they can still light an
// object per vertex or through spherical harmonics. It may run on a worker thread and writes only
// to out.
void CullLights(const ShadowCullData& data, Light* first, std::vector<CulledLight>& out)
{
  out.clear();
  for (Light* light = first; light != nullptr; light = light->m_ListNext)
  {
    // Baked-only lights and those that reach no layer are left out entirely.
    if (light->GetEffectiveLightmapping() == kLightmappingBakedOnly || light->GetCullingMask() == 0)
      continue;
    CulledLight c;
    c.light = light;
    if (light->GetType() == kLightDirectional || light->GetType() == kLightArea)
    {
      c.shadowsInRange = true;
      c.visible = true;
      c.viewDepth = -kInfinity;
      // Directional and area lights have no limited reach, so they get an infinite box and count
      // as visible.
      c.bounds = AABB(Vector3f(0, 0, 0), Vector3f(kInfinity, kInfinity, kInfinity));
      out.push_back(c);
      continue;
    }
    const Matrix4x4f lightToWorld = [&] {
      Matrix4x4f m = light->GetWorldToLocalMatrix();
      // World-to-light is a rigid transform: its inverse is the transpose of the rotation.
      Matrix4x4f inv = Matrix4x4f::Identity();
      for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
          inv.Get(r, col) = m.Get(col, r);
      inv.SetPosition(light->GetWorldPosition());
      return inv;
    }();
    const Vector3f p = light->GetWorldPosition();
    float r = light->GetRange();
    // Widens the radius to the distance from the tip to the rim of the cone's base: range 10 at 30
    // degrees gives 10.35.
    if (light->GetType() == kLightSpot)
      r *= light->GetSpotInvCosine();
    const float depth = Dot(p - data.eyePosition, data.viewDirection);
    bool visible = true;
    // Hides the light only if its bounding sphere lies wholly behind one plane, so a light near a
    // corner of the view may be kept without touching it.
    for (const Plane& plane : data.planes)
      if (plane.GetDistanceToPoint(p) + r < 0.0f)
        visible = false;
    float nearDepth;
    if (light->GetType() == kLightSpot)
    {
      const float r0 = light->GetRange();
      // Half the width of the cone's base, range times the tangent of the half angle: 10 / 3.73 =
      // 2.68. The tip and four corners form a pyramid around the cone.
      const float side = r0 / light->GetSpotCotangent();
      const Vector3f f = lightToWorld.GetAxisZ(), right = lightToWorld.GetAxisX(), up = lightToWorld.GetAxisY();
      Vector3f points[5] = {p, p + r0 * f + side * right + side * up, p + r0 * f - side * right + side * up,
                            p + r0 * f + side * right - side * up, p + r0 * f - side * right - side * up};
      nearDepth = kInfinity;
      MinMaxBox box;
      for (const Vector3f& q : points)
      {
        nearDepth = std::min(nearDepth, Dot(q - data.eyePosition, data.viewDirection));
        box.ExtendToPoint(q);
      }
      // Both values are lower limits for the nearest depth, so the larger one is the tighter.
      nearDepth = std::max(nearDepth, depth - r);
      if (nearDepth > data.farDistance)
        visible = false;
      c.bounds = AABB(box);
    }
    else
    {
      nearDepth = depth - r;
      c.bounds = AABB(p, Vector3f(r, r, r));
    }
    const float s = data.shadowDistance;
    // Shadows matter if the light's near side lies within the shadow distance. With distance 50
    // and depth 60, range 15 starts at 45 and counts, while range 5 starts at 55 and does not.
    c.shadowsInRange = !(s <= nearDepth || s <= 0.0f);
    // An auto light that gets here has been lightmapped, so beyond the shadow distance it is not
    // drawn in real time.
    if (light->GetEffectiveLightmapping() == kLightmappingAuto && !c.shadowsInRange)
      visible = false;
    c.visible = visible;
    c.viewDepth = depth;
    out.push_back(c);
  }
}
}

// ---- Memory blocks ----

MemoryBlock::MemoryBlock(size_t capacity)
  : m_Data(static_cast<uint8_t*>(std::aligned_alloc(8, (capacity + 7) & ~size_t(7)))), m_Capacity((capacity + 7) & ~size_t(7)), m_Used(0)
{
}

MemoryBlock::~MemoryBlock()
{
  std::free(m_Data);
}

// Returns an offset, not a pointer, because growing moves the data: pointers from At are invalid
// after an Allocate that grows the block. Starts are rounded up to 8, so with 13 bytes used a
// request for 10 starts at 16 and leaves 26 used.
size_t MemoryBlock::Allocate(size_t n)
{
  const size_t start = (m_Used + 7) & ~size_t(7);
  if (start + n > m_Capacity)
  {
    size_t capacity = std::max(m_Capacity * 2, 2 * (start + n));
    // aligned_alloc expects a size that is a multiple of the alignment.
    capacity = (capacity + 7) & ~size_t(7);
    uint8_t* data = static_cast<uint8_t*>(std::aligned_alloc(8, capacity));
    std::memcpy(data, m_Data, m_Used);
    std::free(m_Data);
    m_Data = data;
    m_Capacity = capacity;
  }
  m_Used = start + n;
  return start;
}

// ---- The list ----

LightManager::~LightManager()
{
  // A job still reading the list must end before the links go.
  WaitForLightCulling();
  // Clears each light's links so that surviving lights no longer count as listed and will not
  // point into a list that is gone. The next pointer is read before it is cleared.
  for (Light* light = m_Head; light != nullptr;)
  {
    Light* next = light->m_ListNext;
    light->m_ListPrev = light->m_ListNext = nullptr;
    light->m_InList = false;
    light = next;
  }
}

void LightManager::Unlink(Light& light)
{
  // Tests the flag and not the links, because a light alone in the list has both links null.
  if (!light.m_InList)
    return;
  (light.m_ListPrev != nullptr ? light.m_ListPrev->m_ListNext : m_Head) = light.m_ListNext;
  (light.m_ListNext != nullptr ? light.m_ListNext->m_ListPrev : m_Tail) = light.m_ListPrev;
  light.m_ListPrev = light.m_ListNext = nullptr;
  light.m_InList = false;
}

void LightManager::AddLight(Light& light)
{
  // Adding a light that is already listed moves it to the end instead of linking it twice.
  Unlink(light);
  light.m_ListPrev = m_Tail;
  light.m_ListNext = nullptr;
  (m_Tail != nullptr ? m_Tail->m_ListNext : m_Head) = &light;
  m_Tail = &light;
  light.m_InList = true;
  UpdateMainLight(light);
}

void LightManager::RemoveLight(Light& light)
{
  // Unlinks first so that the search for a new main light cannot find the one being removed.
  Unlink(light);
  if (m_MainLight == &light)
    FindMainLight();
}

// Call this whenever a light's brightness for the election may have changed. An equal brightness
// does not replace the current main light, so ties go to the one found first.
void LightManager::UpdateMainLight(Light& light)
{
  const float b = light.GetMainLightBrightness();
  // If the main light itself dimmed, any other may now be brighter, so the whole list is searched.
  // That search calls back here but starts with no main light and visits each light once, so it
  // does not come through this branch again.
  if (m_MainLight == &light && b < m_MainBrightness)
  {
    FindMainLight();
    return;
  }
  if ((m_MainLight == nullptr || b > m_MainBrightness) && b > 0.0f)
  {
    m_MainLight = &light;
    m_MainBrightness = b;
  }
}

// Leaves the main light null with brightness 0 if no listed light qualifies.
void LightManager::FindMainLight()
{
  m_MainLight = nullptr;
  m_MainBrightness = 0.0f;
  for (Light* light = m_Head; light != nullptr; light = light->m_ListNext)
    UpdateMainLight(*light);
}

// Returns a snapshot in list order, so the list may change while a caller walks the result; the
// lights remain owned elsewhere.
std::vector<Light*> LightManager::GetLights() const
{
  std::vector<Light*> lights;
  for (Light* light = m_Head; light != nullptr; light = light->m_ListNext)
    lights.push_back(light);
  return lights;
}

// ---- Culling ----

namespace
{
// Only one camera culls at a time: the job's input and output are process-wide.
struct LightCullingJob
{
  ShadowCullData data;
  Light* first = nullptr;
  // Filled by the job and swapped into m_CulledLights by WaitForLightCulling, so readers do not
  // meet a half-built list.
  std::vector<CulledLight> out;
  // -1 while no job is outstanding.
  int group = -1;
};
LightCullingJob g_CullingJob;

void* RunLightCullingJob(void* userData)
{
  LightCullingJob& job = *static_cast<LightCullingJob*>(userData);
  CullLights(job.data, job.first, job.out);
  return nullptr;
}
}

// Starts a cull for one camera. If threading is not requested, or no scheduler or job group can be
// had, the work is done before returning.
void LightManager::StartLightCulling(const ShadowCullData& data, bool threaded)
{
  // A cull left unwaited (a camera that never read it) ends before the slot is reused.
  WaitForLightCulling();
  m_Started = true;
  m_Threaded = threaded;
  m_Done = false;
  g_CullingJob.data = data;
  JobScheduler* scheduler = threaded ? GetJobSchedulerInstance() : nullptr;
  const int group = scheduler != nullptr ? scheduler->OpenJobGroup(1) : -1;
  if (group >= 0)
  {
    // The job walks the live list from here, so the links and the lights must stay unchanged until
    // WaitForLightCulling. The fields are set before queuing because the job may start at once.
    g_CullingJob.first = m_Head;
    g_CullingJob.group = group;
    scheduler->EnqueueJob(group, RunLightCullingJob, &g_CullingJob);
    return;
  }
  m_Threaded = false;
  // The inline path writes straight to m_CulledLights, and m_Done then keeps WaitForLightCulling
  // from swapping in the job's list.
  CullLights(data, m_Head, m_CulledLights);
  m_Done = true;
}

// Returns at once if nothing was started or the result was already taken, so it can be called
// before any access to the culled lights.
void LightManager::WaitForLightCulling()
{
  if (!m_Started || m_Done)
    return;
  if (g_CullingJob.group >= 0)
  {
    if (JobScheduler* scheduler = GetJobSchedulerInstance())
      scheduler->CompleteJobGroup(g_CullingJob.group);
    g_CullingJob.group = -1;
  }
  // The swap also hands the old vector to the job slot, where CullLights clears it and reuses its
  // storage.
  m_CulledLights.swap(g_CullingJob.out);
  m_Done = true;
}

// Waits first because a running job would still be writing to the vector cleared below. Afterwards
// no pointers to lights remain in either result list.
void LightManager::ClearCulledLights()
{
  WaitForLightCulling();
  m_Threaded = false;
  m_Started = false;
  m_Done = false;
  g_CullingJob.data = ShadowCullData();
  g_CullingJob.first = nullptr;
  g_CullingJob.out.clear();
  m_CulledLights.clear();
}

// ---- Per object ----

void SortObjectLights(ObjectLightEntry* entries, int count)
{
  // A NaN key would break the strict weak order std::sort relies on.
  for (int i = 0; i < count; ++i)
    if (std::isnan(entries[i].key))
      entries[i].key = kInfinity;
  // Highest key first. Entries with equal keys may come out in any order, as std::sort is not
  // stable; NaN keys, now infinite, move to the front.
  std::sort(entries, entries + count, [](const ObjectLightEntry& a, const ObjectLightEntry& b) { return a.key > b.key; });
}

// Collects the culled lights that reach one object as an array in scratch, sorted by key, and
// returns their number. The caller marks scratch beforehand and releases it after use.
int LightManager::GatherObjectLights(const TransformInfo& info, int layerMask, bool skipAutoLights, MemoryBlock& scratch, size_t& entriesOffset) const
{
  // Allocating nothing yields the aligned start of the array. The entries below follow one another
  // only because nothing else allocates from scratch during the loop.
  entriesOffset = scratch.Allocate(0);
  int count = 0;
  const Vector3f center = info.worldAABB.center;
  for (const CulledLight& culled : m_CulledLights)
  {
    Light& light = *culled.light;
    // Set for objects that already receive these lights from lightmaps or probes, which would
    // otherwise count them twice.
    if (skipAutoLights && light.GetEffectiveLightmapping() == kLightmappingAuto)
      continue;
    if ((light.GetCullingMask() & UInt32(layerMask)) == 0 || !light.IsValidToRender())
      continue;
    if (light.GetType() == kLightSpot || light.GetType() == kLightPoint)
    {
      if (!BoxesOverlap(info.worldAABB, culled.bounds))
        continue;
      if (light.GetType() == kLightPoint)
      {
        // Tests the light's sphere against the object's own box, which fits a rotated object
        // tighter than the world box. The axes carry the uniform scale, hence invScale squared: at
        // scale 2, an offset of 6 along x gives 12 * 0.25 = 3, and range 4 becomes radius 2.
        const float k = info.invScale;
        const Vector3f d = light.GetWorldPosition() - info.worldMatrix.GetPosition();
        const Vector3f local(k * k * Dot(d, info.worldMatrix.GetAxisX()), k * k * Dot(d, info.worldMatrix.GetAxisY()),
                             k * k * Dot(d, info.worldMatrix.GetAxisZ()));
        const float radius = k * light.GetRange();
        if (!(SqrDistanceToBox(local, info.localAABB) < radius * radius))
          continue;
      }
    }
    const size_t at = scratch.Allocate(sizeof(ObjectLightEntry));
    // Looked up anew for each entry, since the Allocate above may have moved the block.
    ObjectLightEntry* entry = reinterpret_cast<ObjectLightEntry*>(scratch.At(at));
    entry->light = &light;
    entry->key = light.GetImportance(center) + RenderModeBias(light.GetRenderMode());
    entry->visible = culled.visible;
    ++count;
  }
  SortObjectLights(reinterpret_cast<ObjectLightEntry*>(scratch.At(entriesOffset)), count);
  return count;
}

// Writes the strongest lights of one object as a count followed by pointers, and returns the
// offset in out. Use separate blocks for out and scratch, because scratch is rolled back at the
// end.
size_t LightManager::GetVertexLitObjectLights(const VisibleNode& node, bool skipAutoLights, MemoryBlock& out, MemoryBlock& scratch) const
{
  const size_t scratchUsed = scratch.GetUsed();
  size_t entriesOffset = 0;
  const int layer = node.renderer != nullptr ? node.renderer->GetLayer() : 0;
  const int count = GatherObjectLights(node.transformInfo, 1 << layer, skipAutoLights, scratch, entriesOffset);
  const int n = std::min(count, std::min(gGraphicsCaps.maxLights, 8));
  const size_t offset = out.Allocate(sizeof(VertexLitLightList) + sizeof(Light*) * size_t(std::max(n, 0)));
  VertexLitLightList* list = reinterpret_cast<VertexLitLightList*>(out.At(offset));
  const ObjectLightEntry* entries = reinterpret_cast<const ObjectLightEntry*>(scratch.At(entriesOffset));
  list->count = uint32_t(std::max(n, 0));
  list->padding = 0;
  for (int i = 0; i < n; ++i)
    list->GetLights()[i] = entries[i].light;
  scratch.Release(scratchUsed);
  return offset;
}

// Fades a light by how near it is to losing its place to the next one. Keys 3, 2, 1 give 1 /
// 2.001, about 0.5 for the middle one; a key equal to the next gives 0, so swapping the two causes
// no jump. The first and last lights, and neighbours 1000 or more apart, stay at 1.
float ComputeLightFade(const ObjectLightEntry* k, int count, int index)
{
  if (index > 0 && index < count - 1 && k[index - 1].key - k[index + 1].key < 1000.0f)
    return std::clamp((k[index].key - k[index + 1].key) / (k[index - 1].key - k[index + 1].key + 0.001f), 0.0f, 1.0f);
  return 1.0f;
}

// Returns null unless probe data exists and the node has an ordinary renderer that asks for
// probes; callers take null as no probe lighting.
Renderer* GetLightProbeUser(const VisibleNode& node, const LightProbes* probes)
{
  if (probes == nullptr || probes->GetCellCount() == 0 || node.renderer == nullptr || node.renderer->GetRendererType() == kRendererIntermediate)
    return nullptr;
  Renderer* renderer = dynamic_cast<Renderer*>(node.renderer);
  return renderer != nullptr && renderer->GetUseLightProbes() ? renderer : nullptr;
}

void AddLightProbesToSH(const LightProbes& probes, Renderer& renderer, const TransformInfo& info, float sh[27])
{
  float blend[kLightProbeCoefficientCount];
  int cell = -1;
  Vector4f weights;
  float t = 0.0f;
  probes.GetInterpolatedLightProbe(renderer.GetLightProbeInterpolationPosition(&info), &renderer, blend, cell, weights, t);
  // Adds to the array, so the ambient and the lights already in it are kept.
  for (int i = 0; i < kLightProbeCoefficientCount; ++i)
    sh[i] += blend[i];
}

// Splits an object's lights into a main light, pixel lights, up to four vertex lights, and a
// remainder folded into spherical harmonics. The block stores the pixel lights first and the
// vertex lights right behind them.
size_t LightManager::GetForwardObjectLights(const VisibleNode& node, bool lightmapped, bool lightmapsMode1, bool vertexOnly, int pixelCount,
                                            bool noPixel, const ColorRGBAf& ambient, MemoryBlock& out, MemoryBlock& scratch,
                                            const LightProbes* probes) const
{
  const size_t scratchUsed = scratch.GetUsed();
  const int layer = node.renderer != nullptr ? node.renderer->GetLayer() : 0;
  const int mask = 1 << layer;
  size_t entriesOffset = 0;
  Renderer* probeUser = GetLightProbeUser(node, probes);
  // Baked auto lights reach a probe-lit object through its probes (under dual
  // lightmaps they stay real-time near the camera).
  const bool probeLit = probeUser != nullptr && !lightmapsMode1;
  const int count = GatherObjectLights(node.transformInfo, mask, lightmapped || probeLit, scratch, entriesOffset);
  // Room for every light plus the one a fade may add, so the block never moves below.
  const size_t offset = out.Allocate(sizeof(ForwardLightsBlock) + sizeof(Light*) * size_t(count + 1));
  ForwardLightsBlock* block = reinterpret_cast<ForwardLightsBlock*>(out.At(offset));
  const ObjectLightEntry* entries = reinterpret_cast<const ObjectLightEntry*>(scratch.At(entriesOffset));
  // Allocate returns raw memory, so every field is set before the early return below.
  std::fill(block->sh, block->sh + 27, 0.0f);
  block->mainLight = nullptr;
  block->pixelLightCount = block->vertexLightCount = 0;
  block->pixelFade = block->vertexFade = 1.0f;
  Light** refs = block->GetLights();

  if (vertexOnly)
  {
    // The vertex-only path takes the strongest lights as they come; main light, ambient and probes
    // stay unset in the block.
    const int n = std::min(count, std::min(gGraphicsCaps.maxLights, 8));
    for (int i = 0; i < n; ++i)
      refs[i] = entries[i].light;
    block->vertexLightCount = n;
    scratch.Release(scratchUsed);
    return offset;
  }

  if (Light* main = m_MainLight)
    if ((main->GetCullingMask() & UInt32(mask)) != 0 && main->GetCookie() == nullptr &&
        !(probeLit && main->GetEffectiveLightmapping() == kLightmappingAuto))
      block->mainLight = main;

  // Assigned before the loop, since lights and probes are later added on top.
  block->sh[0] = ambient.r * 3.5449078f;
  block->sh[1] = ambient.g * 3.5449078f;
  block->sh[2] = ambient.b * 3.5449078f;

  // Pixel lights first, vertex lights kept apart and appended after.
  Light* vertexLights[5];
  // At most four are kept; the fifth place is room for a fading pixel light pushed in at the
  // front.
  int vertexCount = 0;
  int lastPixel = -1;
  for (int i = 0; i < count; ++i)
  {
    Light* x = entries[i].light;
    const int mode = x->GetRenderMode();
    const bool realtimeOnLightmapped = lightmapped && x->GetEffectiveLightmapping() == kLightmappingRealtimeOnly;
    // The main light has its own field and is not listed again. A real-time-only light on a
    // lightmapped object goes on to the pixel choice instead.
    if (x == block->mainLight && !realtimeOnLightmapped)
      continue;
    // Without an elected main light, the first suitable directional light takes the role; as
    // entries are sorted, that is the highest ranked for this object.
    if (block->mainLight == nullptr && x->GetType() == kLightDirectional && mode != kLightRenderNotImportant && x->GetCookie() == nullptr &&
        !realtimeOnLightmapped)
    {
      block->mainLight = x;
      continue;
    }
    // Important lights ignore the pixel limit but use it up: with a limit of 2, three important
    // lights are all drawn per pixel and no auto light joins them.
    bool pixelCandidate = mode == kLightRenderImportant || (mode == kLightRenderAuto && block->pixelLightCount < pixelCount);
    if (pixelCandidate && !noPixel)
    {
      // An unseen light is dropped without using up a pixel place.
      if (!entries[i].visible)
        continue;
      refs[block->pixelLightCount++] = x;
      // Remembers the auto light that took the last place, the only pixel light that fades.
      if (block->pixelLightCount == pixelCount && mode != kLightRenderImportant)
        lastPixel = i;
      continue;
    }
    if (lightmapped)
      continue;
    // Directional lights and those beyond the fourth are approximated in the spherical harmonics
    // at full strength.
    if (x->GetType() == kLightDirectional || vertexCount == 4)
      AddLightToSH(node.transformInfo, *x, block->sh, 1.0f);
    else
      vertexLights[vertexCount++] = x;
  }

  int v = block->pixelLightCount + vertexCount - 1;
  if (lastPixel > 0 && lastPixel < count - 1 && entries[lastPixel - 1].key - entries[lastPixel + 1].key < 1000.0f)
  {
    const float pixelFade = ComputeLightFade(entries, count, lastPixel);
    block->pixelFade = pixelFade;
    if (!lightmapped)
    {
      Light* x = entries[lastPixel].light;
      // What the fading pixel light loses is made up elsewhere. A directional one at fade 0.3 adds
      // 0.7 of itself to the harmonics; another type also becomes the first vertex light, which
      // pushes out the weakest if there were four.
      if (x->GetType() == kLightDirectional)
        AddLightToSH(node.transformInfo, *x, block->sh, 1.0f - pixelFade);
      else
      {
        std::copy_backward(vertexLights, vertexLights + vertexCount, vertexLights + vertexCount + 1);
        vertexLights[0] = x;
        if (++vertexCount > 4)
        {
          vertexCount = 4;
          --v;
        }
      }
    }
  }
  // A fading light can be in both parts of the array, which is why the block has room for count +
  // 1 pointers.
  for (int i = 0; i < vertexCount; ++i)
    refs[block->pixelLightCount + i] = vertexLights[i];
  block->vertexLightCount = vertexCount;
  if (vertexCount > 0)
    block->vertexFade = ComputeLightFade(entries, count, v);
  if (probeUser != nullptr)
    AddLightProbesToSH(*probes, *probeUser, node.transformInfo, block->sh);
  scratch.Release(scratchUsed);
  return offset;
}

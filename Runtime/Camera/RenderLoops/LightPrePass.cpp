/*
 * Draws opaque objects by deferred lighting in three stages. RenderBasePass writes normals to a
 * texture and marks each object's pixels in the target's stencil; RenderLighting then draws every
 * visible light into a light buffer, using the stencil to choose which objects it reaches;
 * RenderFinalPass draws the objects again with that buffer as their lighting. Run fixes this
 * order, and the stages share m_SubShaders, which is indexed like the sorted list, so the list
 * must not change between them. Entries without a pre-pass subshader come back as leftovers for
 * forward drawing. DeferredScreenTarget wraps the whole when the camera draws straight to the
 * screen, since the stages need a texture to work on.
 */
#include "Runtime/Camera/RenderLoops/LightPrePass.h"
#include "Runtime/Camera/ImageEffects/CameraDepthTextures.h"
#include "Runtime/Camera/ImageEffects/ReplacementRendering.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/RenderLoops/LightPrePassShaders.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"

namespace
{
// IntShader's render path slots of forward and pre-pass subshaders.
constexpr int kShaderPathForward = 2, kShaderPathPrePass = 3;
// Format numbers in the form GetTempBuffer takes them.
constexpr int kColorARGB32 = 0, kColorDepth = 1, kColorARGBHalf = 2;
constexpr int kDepthNone = 0, kDepth24Stencil = 2;
constexpr int kHideAndDontSave = 13;

// An unknown name is ignored, so callers need not know whether the device has the parameter.
void SetBuiltinVector(const char* name, const Vector4f& v)
{
  const int index = BuiltinVector(name);
  if (index >= 0)
    GetGfxDevice().GetBuiltinParamValues().SetVectorParam(index, v);
}

void SetBuiltinMatrix(const char* name, const Matrix4x4f& m)
{
  int index = -1;
  if (FindBuiltinMatrixParam(name, &index))
    GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(index, m);
}

// A null texture leaves the earlier binding in place instead of unbinding it.
void SetGlobalTexture(const char* name, Texture* texture)
{
  if (texture == nullptr)
    return;
  TexEnvTextureInfo info;
  MakeTexEnvTextureInfo(*texture, info);
  GetGlobalProperties().SetTexture(FastPropertyName(name).index, &info);
}

// The light mode sits in the upper 16 bits of the word: 0x00050002 gives 5.
int PassLightMode(const Pass& pass)
{
  return pass.GetLightModeWord() >> 16;
}

// Returns a created texture, so its surface handles can be bound at once, or null. Nearest
// filtering makes a lookup return one stored texel, not a blend of neighbouring depths or normals.
// The caller must pass the texture to KeepTemporary or release it.
RenderTexture* TakeTemporary(int width, int height, int depthFormat, int colorFormat)
{
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  if (pool == nullptr)
    return nullptr;
  RenderTexture* texture = pool->GetTempBuffer(width, height, depthFormat, colorFormat, false, false, 1);
  if (texture == nullptr)
    return nullptr;
  texture->SetFilterMode(kTexFilterNearest);
  if (!texture->IsCreated())
    texture->Create();
  return texture;
}

// Null is accepted, so the result of a failed take can be passed straight in.
void KeepTemporary(CameraRenderLoop& loop, RenderTexture* texture)
{
  // The loop's slots are few: a texture it cannot keep goes straight back (it stays
  // valid until the pool next hands it out, which nothing does before the frame ends).
  if (texture != nullptr && !loop.AddTemporaryTexture(texture))
    if (RenderBufferManager* pool = GetRenderBufferManagerPointer())
      pool->ReleaseTempBuffer(texture);
}

void SetDeviceWorldMatrix(const TransformInfo& info)
{
  GetGfxDevice().SetWorldMatrixAndType(info.worldMatrix, info.transformType);
}

int RendererLayer(const BaseRenderer& renderer)
{
  // Keeps the layer usable as an index into the 32-entry stencil table.
  return std::clamp(renderer.GetLayer(), 0, 31);
}

// The light's rectangle on the screen in viewport units, cut to the viewport.
Rectf LightScreenRect(const Camera& camera, const Light& light)
{
  if (light.GetType() == kLightDirectional)
    return Rectf(0, 0, 1, 1);
  // Bounds the sphere by projecting the eight corners of the cube around it, which may give a
  // rectangle larger than the sphere needs but never a smaller one.
  const Vector3f p = light.GetWorldPosition();
  const float r = light.GetRange();
  const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
  const Vector3f c = worldToCamera.MultiplyPoint3(p);
  // The camera inside (or nearly inside) the sphere: the whole screen.
  if (-c.z - r <= camera.GetProjectionNear())
    return Rectf(0, 0, 1, 1);
  const Matrix4x4f clip = camera.GetWorldToClipMatrix();
  // The bounds start inverted at the viewport's edges, so a light wholly off one side ends with
  // zero width: corners at u from -0.5 to -0.2 leave x0 clamped to 0 and x1 still 0. RenderLight
  // skips such a rectangle.
  float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
  for (int i = 0; i < 8; ++i)
  {
    // Each bit of i picks one axis's sign: i = 5 is +x, -y, +z.
    const Vector3f corner = p + Vector3f((i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r);
    const Vector4f h = clip.MultiplyVector4(Vector4f(corner.x, corner.y, corner.z, 1));
    // A corner at or behind the eye cannot be divided by w, so the answer widens to the whole
    // screen.
    if (h.w <= 0.00001f)
      return Rectf(0, 0, 1, 1);
    // Maps clip space from -1..1 to 0..1: 0.5 after the division becomes 0.75.
    const float u = h.x / h.w * 0.5f + 0.5f, v = h.y / h.w * 0.5f + 0.5f;
    x0 = std::min(x0, u);
    y0 = std::min(y0, v);
    x1 = std::max(x1, u);
    y1 = std::max(y1, v);
  }
  x0 = std::clamp(x0, 0.0f, 1.0f);
  y0 = std::clamp(y0, 0.0f, 1.0f);
  x1 = std::clamp(x1, 0.0f, 1.0f);
  y1 = std::clamp(y1, 0.0f, 1.0f);
  return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// Opaque pre-pass order: queue, static batches together, then material and nearest first.
void SortPrePass(std::vector<RenderQueueEntry>& list)
{
  // Instance IDs order shaders and materials the same way as long as the objects live, and a
  // missing one sorts as 0.
  auto id = [](const Object* o) { return o != nullptr ? o->GetInstanceID() : 0; };
  std::stable_sort(list.begin(), list.end(), [&](const RenderQueueEntry& a, const RenderQueueEntry& b) {
    if (a.queue != b.queue)
      return a.queue < b.queue;
    // Higher batch indices come first, and equal ones end up side by side.
    if (a.staticBatchIndex != b.staticBatchIndex)
      return a.staticBatchIndex > b.staticBatchIndex;
    if (id(a.shader) != id(b.shader))
      return id(a.shader) < id(b.shader);
    if (id(a.material) != id(b.material))
      return id(a.material) < id(b.material);
    return a.sortDistance > b.sortDistance;
  });
}

// The smaller of far plane and quality distance; without quality settings it is 0, so an object in
// front of the camera counts as beyond once its whole box is.
float ShadowDistanceOf(const Camera& camera)
{
  QualitySettings* q = GetQualitySettings();
  return std::min(camera.GetFar(), q != nullptr ? q->GetCurrent().shadowDistance : 0.0f);
}

ColorRGBAf AmbientOf(bool linear)
{
  RenderSettings* settings = GetRenderSettingsPtr();
  // Without render settings there is no ambient light at all.
  if (settings == nullptr)
    return ColorRGBAf(0, 0, 0, 0);
  const ColorRGBAf c = settings->GetAmbientLight();
  return linear ? GammaToLinearSpaceColorForLoops(c) : c;
}

// Rounds to the nearest pixel and never returns less than 1, so a rectangle 0.3 wide still gives a
// texture that can be created.
void PixelSize(const Camera& camera, int& width, int& height)
{
  const Rectf r = camera.GetPixelRect();
  width = std::max(1, int(std::floor(r.width + 0.5f)));
  height = std::max(1, int(std::floor(r.height + 0.5f)));
}
}

// Gives stencil bits 3 to 6 to the first four layers that at least one light excludes. Bits 0 to 2
// are used by PrePassStencilValue. If the lights together leave out layers 8 and 10, layer 8 gets
// bit 3 and layer 10 gets bit 4.
LayerStencilTable BuildLayerStencilTable(const std::vector<Light*>& lights)
{
  LayerStencilTable table;
  std::fill(table.bit, table.bit + 32, -1);
  uint32_t all = ~0u;
  // A light with an empty culling mask is left out: it would mark all 32 layers as excluded and
  // use up the four bits on layers 0 to 3.
  for (const Light* light : lights)
    if (light != nullptr && light->GetCullingMask() != 0)
      all &= light->GetCullingMask();
  int next = 3;
  // Once bit 6 is given out the search stops, and further excluded layers keep -1.
  for (int layer = 0; layer < 32 && next <= 6; ++layer)
    if ((all & (1u << layer)) == 0)
      table.bit[layer] = next++;
  // Covers every excluded layer, including those that got no bit.
  table.excludedMask = ~all;
  return table;
}

// Bit 0 is set for every object, so drawn pixels differ from the cleared 0. Bit 1 marks objects
// without lightmap or probe lighting, bit 2 those beyond the shadow distance, and higher bits the
// layer. A plain object within range on a layer with bit 3 gets 3 | 8 = 11.
int PrePassStencilValue(bool lightmappedOrProbeLit, bool beyondShadowDistance, int layer, const LayerStencilTable& table)
{
  int v = lightmappedOrProbeLit ? 1 : 3;
  if (beyondShadowDistance)
    v += 4;
  if (layer >= 0 && layer < 32 && table.bit[layer] >= 0)
    v |= 1 << table.bit[layer];
  return v;
}

bool IsBeyondShadowDistance(const Matrix4x4f& m, const AABB& bounds, float viewDepth, float shadowDistance)
{
  // The nearest point is never deeper than viewDepth, so an object whose depth is within the
  // distance needs no box test.
  if (!(shadowDistance < viewDepth))
    return false;
  // Elements 2, 6 and 10 turn a world position into view z, so their absolute values times the
  // extents give the box's half depth. Depth 50 with half depth 5 starts at 45: beyond a distance
  // of 40, but not beyond 47.
  const Vector3f e = bounds.extent;
  const float nearest = viewDepth - (std::fabs(m[2]) * e.x + std::fabs(m[6]) * e.y + std::fabs(m[10]) * e.z);
  return nearest > shadowDistance;
}

// Picks how often a light is drawn and which stencil values each draw accepts. A realtime-only
// light tests bit 0 alone and so reaches every pre-pass object; an auto light outside dual
// lightmaps needs bits 0 and 1, which leaves out lightmapped and probe-lit objects. Everything
// else takes two draws, the second with other fade values in RenderLight.
PrePassLightPasses GetPrePassLightPasses(int lmap, int lightmapsMode)
{
  if (lmap == kLightmappingRealtimeOnly)
    return PrePassLightPasses{1, {1, 0}, {1, 0}};
  if (lmap == kLightmappingAuto && lightmapsMode != 1)
    return PrePassLightPasses{1, {3, 0}, {3, 0}};
  return PrePassLightPasses{2, {3, 1}, {3, 7}};
}

// Adding a layer's bit to the read mask while the reference leaves it 0 rejects objects on that
// layer. With reference 3 and mask 3 | 8 = 11, a stencil value of 11 fails and 3 passes.
int AddExcludedLayerBits(int mask, uint32_t cullingMask, const LayerStencilTable& table)
{
  for (int layer = 0; layer < 32; ++layer)
    if ((cullingMask & (1u << layer)) == 0 && table.bit[layer] >= 0)
      mask |= 1 << table.bit[layer];
  return mask;
}

// Chooses a volume only when the camera is surely outside it; a screen quad works from any
// position.
PrePassLightShape ChoosePrePassLightShape(int type, float range, float cameraNear, float viewDepth)
{
  if (type != kLightPoint && type != kLightSpot)
    return kPrePassShapeQuad;
  const float nearPlane = cameraNear * 1.001f;
  // 1.7321 is about the square root of 3, the reach of a cube's corner for half-edge 1. Range 10
  // with near plane 0.3 needs a depth over about 17.6: a point light at 20 is drawn as a sphere,
  // one at 15 as a quad.
  const bool outside = range * 1.7321f + nearPlane < viewDepth;
  if (!outside)
    return kPrePassShapeQuad;
  return type == kLightPoint ? kPrePassShapeSphere : kPrePassShapeCube;
}

// ---- The loop ----

LightPrePassLoop::LightPrePassLoop() = default;

// The two materials are made on first use and owned by the loop, so they are deleted here.
LightPrePassLoop::~LightPrePassLoop()
{
  if (m_LightingMaterial != nullptr)
    DeleteObject(m_LightingMaterial);
  if (m_CollectorMaterial != nullptr)
    DeleteObject(m_CollectorMaterial);
}

// Draws an entry once for each pass of the subshader with the wanted light mode and returns how
// many draws were made. A pass the material cannot set is skipped and not counted, though before
// has already run for it.
template <class Before>
int LightPrePassLoop::DrawPasses(const RenderQueueEntry& e, int sub, int lightMode, Before&& before)
{
  SubShader& subShader = e.shader->GetRuntimeShader()->GetSubShader(sub);
  int draws = 0;
  for (int i = 0; i < subShader.GetPassCount(); ++i)
  {
    if (PassLightMode(*subShader.GetPass(i)) != lightMode)
      continue;
    // Runs ahead of SetPassWithShader so that keywords, constants and stencil state it sets are in
    // place when the pass is applied.
    before(i);
    if (const ShaderChannelAssigns* channels = e.material->SetPassWithShader(i, e.shader, sub))
    {
      SetDeviceWorldMatrix(e.node->transformInfo);
      e.node->renderer->Render(e.subsetIndex, channels->ToDeviceChannels());
      ++draws;
    }
  }
  return draws;
}

// Binds the buffer together with the depth surface the base pass wrote, because the lights test
// that surface's stencil. Without a source the buffer is bound alone.
RenderTexture* LightPrePassLoop::TakeLightBuffer(int width, int height, int colorFormat, RenderTexture* depthSource, bool hdr)
{
  RenderTexture* buffer = TakeTemporary(width, height, kDepthNone, colorFormat);
  if (buffer == nullptr)
    return nullptr;
  if (depthSource != nullptr)
  {
    RenderSurfaceHandle color = buffer->GetColorSurfaceHandle();
    SetActiveRenderSurfaces(1, &color, depthSource->GetDepthSurfaceHandle(), buffer, width, height, -1, 2);
  }
  else
    RenderTexture::SetActive(buffer);
  // The value that stands for no light: black in HDR, white otherwise. RenderFinalPass picks its
  // fallback texture by the same rule, so the two must change together.
  const float neutral = hdr ? 0.0f : 1.0f;
  const float clear[4] = {neutral, neutral, neutral, neutral};
  // Colour only: clearing the rest would erase the stencil marks the lights depend on.
  GetGfxDevice().Clear(kGfxClearColor, clear, 1.0f, 0);
  return buffer;
}

// The list is sorted in place and leftovers is emptied before it is refilled. The buffers of the
// last run are forgotten, not released; they were handed to the loop or the pool when made.
void LightPrePassLoop::Run(CameraRenderLoop& loop, std::vector<RenderQueueEntry>& list, std::vector<RenderQueueEntry>& leftovers, bool linear)
{
  m_Stats = Stats();
  m_Loop = &loop;
  m_List = &list;
  m_LightBuffer = nullptr;
  m_ScreenShadows = nullptr;
  m_DepthNormals = nullptr;
  m_Depth = nullptr;
  m_DepthComplete = false;
  leftovers.clear();
  // Must come before any index into the list is stored, as m_SubShaders relies on the final order.
  SortPrePass(list);
  // A base pass that finds no buffer draws nothing: the final pass then skips every entry.
  m_SubShaders.assign(list.size(), -1);
  Camera& camera = loop.GetCamera();
  GfxDevice& device = GetGfxDevice();

  Vector4f fade, fadeCenter;
  CalculateShadowFadeParams(camera, 1.0f, fade, fadeCenter);
  SetBuiltinVector("zentu_LightmapFade", fade);
  SetBuiltinVector("zentu_ShadowFadeCenterAndType", fadeCenter);
  const ColorRGBAf ambient = AmbientOf(linear);
  SetBuiltinVector("zentu_Ambient", Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));

  RenderTexture* target = dynamic_cast<RenderTexture*>(camera.GetCurrentTargetTexture());
  // The target has to exist before its depth surface can be bound in the base pass.
  if (target != nullptr && !target->IsCreated())
    target->Create();

  RenderSettings* settings = GetRenderSettingsPtr();
  // Built from all lights, not just the visible ones, and passed to both the base pass and the
  // lighting so that they agree on the bits.
  const LayerStencilTable table = BuildLayerStencilTable(settings != nullptr ? settings->GetLightManager().GetLights() : std::vector<Light*>());
  MinMaxBox receivers;
  receivers.Init();
  RenderTexture* normals = RenderBasePass(target, table, leftovers, receivers);
  // The target's depth is bound for the stencil tests while lighting, so GL cannot also
  // sample it: the base passes draw once more into a depth texture of their own.
  RenderTexture* depth = RenderSeparateDepthTexture(leftovers);
  // Without a separate depth texture the normals stand in, and m_DepthComplete records the
  // difference for AddToDepthTextures.
  m_Depth = depth != nullptr ? depth : normals;
  m_DepthComplete = depth != nullptr;
  const bool hdr = camera.IsHDRInUse();
  RenderLighting(target, depth, normals, table, hdr, fade, receivers);
  RenderFinalPass(target, hdr, linear);
  // Handed over only after the final pass has read it.
  KeepTemporary(loop, m_LightBuffer);
  // A camera that asks for depth and normals gets them packed from the buffers just made.
  if ((camera.GetDepthTextureMode() & 2) != 0)
  {
    m_DepthNormals = CombineDepthNormalsTexture(loop);
    // Combining bound another target, so the camera's is made active again for what follows.
    RenderTexture::SetActive(target);
  }
  // The lighting read the pre-pass objects' depth; image effects read the camera's own
  // depth texture, which holds the objects drawn forward as well.
  if (RenderTexture* own = camera.GetDepthTexture())
    SetGlobalTexture("_CameraDepthTexture", own);
  device.SetViewMatrix(loop.GetWorldToCamera());
  device.SetNormalizationMode(0, false);
}

// Uses the textures of the latest Run, so it must be called after that Run and while they are
// still valid.
void LightPrePassLoop::AddToDepthTextures(Camera& camera, const std::vector<RenderQueueEntry>& list, bool afterOpaque) const
{
  camera.RenderListIntoDepthTextures(m_Depth, m_DepthNormals, list, m_DepthComplete, afterOpaque);
}

// Returns the normals texture, or null if none could be had; in that case no entry is drawn and
// m_SubShaders stays at -1 throughout. The receivers box grows with each object drawn and is what
// the shadow maps must cover.
RenderTexture* LightPrePassLoop::RenderBasePass(RenderTexture* target, const LayerStencilTable& table, std::vector<RenderQueueEntry>& leftovers,
                                                MinMaxBox& receivers)
{
  Camera& camera = m_Loop->GetCamera();
  GfxDevice& device = GetGfxDevice();
  const float shadowDistance = ShadowDistanceOf(camera);
  device.SetNormalizationMode(0, false);
  GfxStencilState s;
  s.stencilEnable = true;
  s.readMask = 255;
  // Bits 0 to 6 are all PrePassStencilValue can use; bit 7 is never written.
  s.writeMask = 127;
  s.stencilFuncFront = s.stencilFuncBack = kFuncAlways;
  // Replace stores the object's value wherever it passes the depth test, so a nearer object
  // overwrites a farther one's mark.
  s.stencilPassOpFront = s.stencilPassOpBack = kStencilOpReplace;
  DeviceStencilState* baseState = device.CreateStencilState(s);

  int width = 0, height = 0;
  PixelSize(camera, width, height);
  RenderTexture* normals = TakeTemporary(width, height, kDepthNone, kColorARGB32);
  if (normals == nullptr)
    return nullptr;
  const bool dontClear = camera.GetClearFlags() == kCameraClearDontClear;
  const uint32_t flags = dontClear ? 2u : 6u;
  RenderSurfaceHandle color = normals->GetColorSurfaceHandle();
  // Normals are the colour output while depth and stencil go to the camera's own target, where the
  // lighting and final passes find them.
  SetActiveRenderSurfaces(1, &color, target != nullptr ? target->GetDepthSurfaceHandle() : nullptr, normals, normals->GetWidth(), normals->GetHeight(), -1,
                          flags);
  KeepTemporary(*m_Loop, normals);
  const float zero[4] = {0, 0, 0, 0};
  // A camera that does not clear keeps its depth and stencil; the normals are always cleared.
  device.Clear(dontClear ? kGfxClearColor : kGfxClearAll, zero, 1.0f, 0);
  device.SetViewMatrix(m_Loop->GetWorldToCamera());

  const Matrix4x4f& worldToCamera = m_Loop->GetWorldToCamera();
  // Probe-lit objects join the lightmapped ones, except under dual lightmaps.
  const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
  const LightProbes* probes = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1 ? nullptr : GetLightProbes();
  m_SubShaders.assign(m_List->size(), -1);
  leftovers.reserve(m_List->size() / 16);
  // A last pass of -1 matches no real pass, so the first draw always sets the stencil state.
  int lastPass = -1, lastStencil = 0;
  for (size_t k = 0; k < m_List->size(); ++k)
  {
    const RenderQueueEntry& e = (*m_List)[k];
    IntShader* runtime = e.shader != nullptr ? e.shader->GetRuntimeShader() : nullptr;
    const int sub = runtime != nullptr ? runtime->GetActiveSubShaderIndex(kShaderPathPrePass) : -1;
    const BaseRenderer& renderer = *e.node->renderer;
    const AABB& box = e.node->transformInfo.worldAABB;
    const bool beyond = IsBeyondShadowDistance(worldToCamera, box, e.viewDepth, shadowDistance);
    if (sub < 0)
    {
      // Leftovers are drawn forward, but the lights' shadow maps must reach them too.
      if (!beyond && renderer.GetReceiveShadows())
      {
        receivers.ExtendToPoint(box.GetMin());
        receivers.ExtendToPoint(box.GetMax());
      }
      leftovers.push_back(e);
      continue;
    }
    // Remembered so that the depth and final passes use the same subshader without choosing again.
    m_SubShaders[k] = sub;
    const bool probeLit = GetLightProbeUser(*e.node, probes) != nullptr;
    const int v = PrePassStencilValue(renderer.IsLightmapped() || probeLit, beyond, RendererLayer(renderer), table);
    SetObjectScaleAndLODFade(e.node->transformInfo.invScale, e.node->lodFade);
    m_Stats.basePassDraws += DrawPasses(e, sub, kLightModePrePassBase, [&](int i) {
      // The stencil state is set again only when the pass index or the value changes; the sorted
      // list makes long equal runs likely.
      if (i != lastPass || v != lastStencil)
      {
        device.SetStencilState(baseState, v);
        lastPass = i;
        lastStencil = v;
      }
      receivers.ExtendToPoint(box.GetMin());
      receivers.ExtendToPoint(box.GetMax());
    });
  }
  GfxStencilState off;
  // Turns the stencil off again, or the draws that follow would go on overwriting marks.
  device.SetStencilState(device.CreateStencilState(off), 0);
  return normals;
}

// Repeats the base draws with no stencil work into a texture that can be sampled. Null means no
// texture was available, and Run carries on without it.
RenderTexture* LightPrePassLoop::RenderSeparateDepthTexture(const std::vector<RenderQueueEntry>& leftovers)
{
  Camera& camera = m_Loop->GetCamera();
  GfxDevice& device = GetGfxDevice();
  int width = 0, height = 0;
  PixelSize(camera, width, height);
  RenderTexture* depth = TakeTemporary(width, height, kDepth24Stencil, kColorDepth);
  if (depth == nullptr)
    return nullptr;
  RenderTexture::SetActive(depth);
  KeepTemporary(*m_Loop, depth);
  const float zero[4] = {0, 0, 0, 0};
  device.Clear(kGfxClearAll, zero, 1.0f, 0);
  device.SetViewMatrix(m_Loop->GetWorldToCamera());
  for (size_t k = 0; k < m_List->size(); ++k)
  {
    // Skips the leftovers; those that matter for shadows are added at the end by another route.
    const int sub = m_SubShaders[k];
    if (sub < 0)
      continue;
    const RenderQueueEntry& e = (*m_List)[k];
    SetObjectScaleAndLODFade(e.node->transformInfo.invScale, e.node->lodFade);
    DrawPasses(e, sub, kLightModePrePassBase, [](int) {});
  }
  RenderLeftoverShadowReceivers(leftovers);
  return depth;
}

// The main directional light's shadows are collected from this depth, and the forward
// loop draws the leftovers with that collection: those that receive shadows are in it too.
void LightPrePassLoop::RenderLeftoverShadowReceivers(const std::vector<RenderQueueEntry>& leftovers)
{
  LightManager* lights = GetLightManagerPtr();
  const Light* main = lights != nullptr ? lights->GetMainLight() : nullptr;
  Shader* depthShader = GetCameraDepthTextureShader();
  // The extra draws pay off only if a directional main light casts shadows; in every other case
  // nothing is collected from this depth for them.
  if (leftovers.empty() || main == nullptr || main->GetType() != kLightDirectional || main->GetShadows() == 0 || depthShader == nullptr)
    return;
  m_LeftoverReceivers.clear();
  for (const RenderQueueEntry& e : leftovers)
  {
    IntShader* runtime = e.shader != nullptr ? e.shader->GetRuntimeShader() : nullptr;
    // An entry must be drawable by the forward path as well as receive shadows. The member vector
    // is reused to save allocations.
    if (runtime != nullptr && runtime->GetActiveSubShaderIndex(kShaderPathForward) >= 0 && e.node->renderer->GetReceiveShadows())
      m_LeftoverReceivers.push_back(e);
  }
  if (!m_LeftoverReceivers.empty())
    RenderQueueListWithReplacement(m_LeftoverReceivers, depthShader, "RenderType");
}

// Binds the base pass's results, draws all visible lights and leaves m_LightBuffer ready for the
// final pass. State shared by the lights travels in LightingPass, since RenderLight is called once
// per light.
void LightPrePassLoop::RenderLighting(RenderTexture* target, RenderTexture* depth, RenderTexture* normals, const LayerStencilTable& table, bool hdr,
                                      const Vector4f& fade, const MinMaxBox& receivers)
{
  GfxDevice& device = GetGfxDevice();
  // Created once and kept for later runs. If the shader is missing the material stays null and no
  // light is drawn.
  if (m_LightingMaterial == nullptr)
    if (Shader* shader = GetPrePassBuiltinShader(kPrePassLightingShader))
      m_LightingMaterial = Material::CreateWithShader(shader, kHideAndDontSave);
  SetGlobalTexture("_CameraDepthTexture", depth);
  SetGlobalTexture("_CameraNormalsTexture", normals);
  device.SetNormalizationMode(0, false);
  GfxStencilState offDesc;
  DeviceStencilState* off = device.CreateStencilState(offDesc);

  LightingPass pass;
  pass.target = target;
  pass.width = normals != nullptr ? normals->GetWidth() : 0;
  pass.height = normals != nullptr ? normals->GetHeight() : 0;
  pass.table = &table;
  pass.hdr = hdr;
  const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
  pass.lightmapsMode = lightmaps != nullptr ? lightmaps->GetLightmapsMode() : 0;
  QualitySettings* quality = GetQualitySettings();
  pass.qualityShadows = quality != nullptr && DeviceSupportsShadows() ? quality->GetCurrent().shadows : 0;
  // Soft shadows need both a quality level of 2 or more and a device that supports them.
  pass.softShadows = pass.qualityShadows >= 2 && !gGraphicsCaps.noSoftShadows;
  pass.work = m_Loop->GetShadowCullData();
  pass.receiverBounds = receivers;
  // An empty box is left alone: padding it could not make it valid, and RenderLight reads validity
  // as whether anything receives shadows.
  if (pass.receiverBounds.IsValid())
  {
    pass.receiverBounds.min -= Vector3f(0.01f, 0.01f, 0.01f);
    pass.receiverBounds.max += Vector3f(0.01f, 0.01f, 0.01f);
  }
  pass.fade = fade;
  // Kept for the whole pass: RenderLight returns to these matrices after each shadow map, and they
  // are restored at the end.
  pass.saved.Save();
  device.SetWorldMatrix(Matrix4x4f::Identity());

  LightManager* lights = GetLightManagerPtr();
  if (lights != nullptr && m_LightingMaterial != nullptr && normals != nullptr)
  {
    // The culled list may still be in the making, so it must be complete before it is read.
    lights->WaitForLightCulling();
    const Light* main = lights->GetMainLight();
    const CulledLight* mainRecord = nullptr;
    for (const CulledLight& culled : lights->GetCulledLights())
    {
      if (!culled.visible)
        continue;
      // The main light is held back and drawn last. Its collected shadow texture outlives the
      // lighting, while every other light's map is released as soon as that light is drawn.
      if (culled.light == main)
      {
        mainRecord = &culled;
        continue;
      }
      RenderLight(pass, culled, false);
    }
    if (mainRecord != nullptr)
    {
      m_ScreenShadows = RenderLight(pass, *mainRecord, true);
      KeepTemporary(*m_Loop, m_ScreenShadows);
    }
  }
  SetNoShadowKeywords();
  const bool dual = pass.lightmapsMode == 1;
  // Sets the fade for the final pass, replacing the per-light values. Only dual lightmaps keep the
  // distance fade in z and w; otherwise both are 1.
  SetBuiltinVector("zentu_LightmapFade", Vector4f(fade.x, fade.y, dual ? fade.z : 1.0f, dual ? fade.w : 1.0f));
  device.SetStencilState(off, 0);
  // If no light made a buffer, a tiny one holding the neutral value stands in. Its size does not
  // matter because all texels are equal.
  if (m_LightBuffer == nullptr)
  {
    m_LightBuffer = TakeLightBuffer(16, 16, kColorARGB32, nullptr, hdr);
    m_Stats.madeNeutralLightBuffer = m_LightBuffer != nullptr;
  }
  pass.saved.Restore();
}

// Draws one light into the light buffer, with its shadow map first if it needs one. Returns a
// texture only for the main light, and the caller then has to keep it; null also covers a light
// that is off screen or unshadowed.
RenderTexture* LightPrePassLoop::RenderLight(LightingPass& lp, const CulledLight& culled, bool isMain)
{
  Camera& camera = m_Loop->GetCamera();
  GfxDevice& device = GetGfxDevice();
  const Light& light = *culled.light;
  const int lmap = light.GetEffectiveLightmapping();
  const Vector3f p = light.GetWorldPosition();
  const Vector3f forward = NormalizeSafe(light.GetForward());
  const Rectf r = LightScreenRect(camera, light);
  // Leaves before the light buffer is made, so a frame with only off-screen lights falls back to
  // the small neutral one.
  if (r.width <= 0.00001f || r.height <= 0.00001f)
    return nullptr;
  // Soft shadows only where the quality level and the device allow them.
  int shadowType = culled.shadowsInRange && lp.receiverBounds.IsValid() ? light.GetShadows() : 0;
  // Soft is lowered to hard shadows, not switched off.
  if (shadowType == 2 && !lp.softShadows)
    shadowType = 1;

  // Made by the first light that gets this far; later lights add to the same buffer.
  if (m_LightBuffer == nullptr)
  {
    m_LightBuffer = TakeLightBuffer(lp.width, lp.height, lp.hdr ? kColorARGBHalf : kColorARGB32, lp.target, lp.hdr);
    if (m_LightBuffer == nullptr)
      return nullptr;
  }

  light.SetLightKeyword();
  const bool linear = GetActiveColorSpace() == 1;
  const ColorRGBAf base = linear ? GammaToLinearSpaceColorForLoops(light.GetColor()) : light.GetColor();
  // Intensity is doubled for the shader: 0.5 leaves the colour as it is.
  const float k = light.GetIntensity() * 2.0f;
  const Vector4f color(base.r * k, base.g * k, base.b * k, base.a * k);

  if (light.GetType() == kLightSpot)
  {
    Matrix4x4f toTexture, projection, scale;
    toTexture.MakeTranslation(Vector3f(0.5f, 0.5f, 0));
    projection.SetPerspectiveCotan(light.GetSpotCotangent(), 0.0f, light.GetRange());
    scale.MakeScale(Vector3f(-0.5f, -0.5f, 1));
    // Applied from right to left: into light space, halved and mirrored in x and y, projected,
    // then shifted by half of w. After the division the cone's axis lands on 0.5 and its edges on
    // 0 and 1.
    const Matrix4x4f product = toTexture * projection * scale * light.GetWorldToLocalMatrix();
    SetBuiltinMatrix("_LightMatrix0", product);
  }
  else if (light.GetType() == kLightDirectional && light.GetCookie() != nullptr)
  {
    // The light's xy plane in cookie tiles, centred on the light.
    Matrix4x4f toTexture, scale;
    toTexture.MakeTranslation(Vector3f(0.5f, 0.5f, 0));
    // One tile spans the cookie size: with size 10, a point 5 units off the axis moves half a
    // tile, from 0.5 to 1. Size 0 is treated as 1.
    const float size = light.GetCookieSize() != 0.0f ? 1.0f / light.GetCookieSize() : 1.0f;
    scale.MakeScale(Vector3f(size, size, 0));
    SetBuiltinMatrix("_LightMatrix0", toTexture * scale * light.GetWorldToLocalMatrix());
  }
  else if (light.GetType() == kLightPoint)
  {
    // Light space over the range: the distance the cube shadow map's casters stored
    // (a cookie's cube map is looked up by the direction alone).
    Matrix4x4f toLight;
    light.GetLightMatrix(light.GetWorldToLocalMatrix(), toLight);
    SetBuiltinMatrix("_LightMatrix0", toLight);
  }

  PropertySheet& props = m_LightingMaterial->GetProperties();
  Texture* cookie = light.GetCookie();
  // A spot light without a cookie borrows the scene's default one.
  if (cookie == nullptr && light.GetType() == kLightSpot)
    if (RenderSettings* settings = GetRenderSettingsPtr())
      cookie = settings->GetSpotCookie();
  if (cookie != nullptr)
    m_LightingMaterial->SetTexture(FastPropertyName("_LightTexture0").index, cookie);
  const float range = light.GetRange();
  // The inverse squared range lets the shader scale squared distances directly: range 10 gives
  // 0.01. A zero range gives 0 instead of a division by zero.
  props.SetVector(FastPropertyName("_LightPos").index, Vector4f(p.x, p.y, p.z, range > 0 ? 1.0f / (range * range) : 0.0f));
  props.SetVector(FastPropertyName("_LightDir").index, Vector4f(forward.x, forward.y, forward.z, 0));
  props.SetVector(FastPropertyName("_LightColor").index, color);
  m_LightingMaterial->SetTexture(FastPropertyName("_LightTextureB0").index, GetBuiltinAttenuationTexture());

  RenderTexture* shadows = nullptr;
  const float strength = light.GetShadowSettings().m_Strength;
  if (shadowType != 0 && lp.qualityShadows != 0)
  {
    SetShadowKeywords(light.GetType(), shadowType, false, true);
    device.SetViewMatrix(m_Loop->GetWorldToCamera());
    GfxStencilState offDesc;
    // The stencil is disabled first, so that the test of the previous light does not reject shadow
    // casters.
    device.SetStencilState(device.CreateStencilState(offDesc), 0);
    Matrix4x4f matrices[4];
    RenderTexture* map = RenderShadowMap(lp.work, lp.receiverBounds, false, light, matrices);
    if (map != nullptr)
    {
      // The first component is the light that remains in full shadow: strength 0.8 leaves 0.2.
      SetBuiltinShadowVector("_LightShadowData", Vector4f(1.0f - strength, 0, 0, 0));
      SetBuiltinShadowMatrix("_World2Shadow", matrices[0]);
      if (light.GetType() == kLightDirectional)
      {
        // The splits are read from lp.work after RenderShadowMap was given it, so this cannot move
        // ahead of that call.
        SetCascadeShaderConstants(matrices, lp.work.splitDistances, lp.work.splitSpheres);
        // Swaps the cascaded map for a screen texture. The map was taken over by the call, even
        // when it returns null.
        map = CollectMainLightShadows(map, light, shadowType == 2);
      }
      if (map != nullptr)
      {
        const float sw = float(std::max(map->GetWidth(), 1)), sh = float(std::max(map->GetHeight(), 1));
        SetBuiltinShadowVector("_ShadowOffsets0", Vector4f(-0.5f / sw, -0.5f / sh, 0, 0));
        SetBuiltinShadowVector("_ShadowOffsets1", Vector4f(0.5f / sw, -0.5f / sh, 0, 0));
        SetBuiltinShadowVector("_ShadowOffsets2", Vector4f(-0.5f / sw, 0.5f / sh, 0, 0));
        SetBuiltinShadowVector("_ShadowOffsets3", Vector4f(0.5f / sw, 0.5f / sh, 0, 0));
        // Set on the lighting material, together with offsets of half a texel in the size of
        // whichever texture is sampled, map or collected screen.
        m_LightingMaterial->SetTexture(FastPropertyName("_ShadowMapTexture").index, map);
        ++m_Stats.shadowMaps;
      }
      else
        SetNoShadowKeywords();
      shadows = map;
      RenderTexture* surface = m_LightBuffer != nullptr ? m_LightBuffer : lp.target;
      RenderSurfaceHandle colorSurface = surface != nullptr ? surface->GetColorSurfaceHandle() : nullptr;
      // Shadow rendering bound other surfaces; the light buffer goes back together with the
      // target's depth and its stencil marks.
      SetActiveRenderSurfaces(1, &colorSurface, lp.target != nullptr ? lp.target->GetDepthSurfaceHandle() : nullptr, surface, lp.width, lp.height, -1,
                              0);
    }
    else
      SetNoShadowKeywords();
    DeviceViewProjectionState vp;
    vp.view = lp.saved.view;
    vp.projection = lp.saved.projection;
    // Brings back the camera matrices saved before the first light, whether or not a map was made.
    RestoreViewProjection(vp);
    device.SetWorldMatrix(Matrix4x4f::Identity());
    device.SetNormalizationMode(0, false);
  }
  else
    SetNoShadowKeywords();

  const PrePassLightPasses passes = GetPrePassLightPasses(lmap, lp.lightmapsMode);
  // The second pass of the lighting shader serves HDR, if the shader has one.
  const int pass = lp.hdr && m_LightingMaterial->GetPassCount() > 1 ? 1 : 0;
  const PrePassLightShape shape = ChoosePrePassLightShape(light.GetType(), range, camera.GetProjectionNear(), culled.viewDepth);
  for (int i = 0; i < passes.count; ++i)
  {
    // Both vectors start from the camera's fade, and exactly one loses z and w per draw: the
    // shadow data on the second draw, the lightmap fade on the first. Two draws thus fade in
    // different ways over the same distance.
    Vector4f a = lp.fade, b = lp.fade;
    b.x = 1.0f - strength;
    if (i == 1 && lmap != kLightmappingRealtimeOnly)
      b.z = b.w = 0.0f;
    else
      a.z = a.w = 0.0f;
    SetBuiltinVector("zentu_LightmapFade", a);
    SetBuiltinVector("_LightShadowData", b);
    m_LightingMaterial->SetPass(pass, 0);
    GfxStencilState s;
    s.stencilEnable = true;
    // Starts from the mask of this draw and adds the layers the light leaves out.
    s.readMask = uint8_t(AddExcludedLayerBits(passes.readMask[i], light.GetCullingMask(), *lp.table));
    s.writeMask = 255;
    s.stencilFuncFront = s.stencilFuncBack = kFuncEqual;
    // Set after SetPass, so that nothing the pass applies can replace this stencil test.
    device.SetStencilState(device.CreateStencilState(s), passes.reference[i]);
    if (shape != kPrePassShapeQuad)
    {
      // The shape's far side (its faces wind inwards as the device culls), passing where
      // the scene lies in front of it: every point inside the shape is reached once.
      GfxDepthState behind;
      behind.depthWrite = false;
      behind.depthFunc = kFuncGEqual;
      device.SetDepthState(device.CreateDepthState(behind));
      device.SetRasterState(device.CreateRasterState(GfxRasterState()));
    }
    if (shape == kPrePassShapeSphere)
    {
      // Drawn around the light with its range as size, in world space, since the world matrix is
      // identity here.
      device.ImmediateShape(p.x, p.y, p.z, range, kImmediateShapeDodecahedron);
      ++m_Stats.spheres;
    }
    else if (shape == kPrePassShapeCube)
    {
      device.ImmediateShape(p.x, p.y, p.z, range, kImmediateShapeCube);
      ++m_Stats.cubes;
    }
    else
    {
      DeviceViewProjectionState vp;
      // The quad needs a flat projection, while volumes and the next light need the camera's, so
      // the matrices are saved and put back around it.
      SaveViewProjection(vp);
      LoadOrtho(0.0f, camera.GetProjectionFar(), true);
      const float nearPlane = camera.GetProjectionNear();
      // Covers only the light's rectangle, so a small light shades few pixels even as a quad.
      const float corners[4][2] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
      device.ImmediateBegin(kPrimitiveQuads);
      for (const auto& c : corners)
      {
        // The normal slot carries each corner's view ray through the near plane, from which a
        // position can be rebuilt with the stored depth.
        const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(c[0], c[1], nearPlane));
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(c[0], c[1], 0.0f);
      }
      device.ImmediateEnd();
      RestoreViewProjection(vp);
      ++m_Stats.quads;
    }
  }
  ++m_Stats.lightsDrawn;
  // Only the main light's texture leaves this method; others go back to the pool after their last
  // draw.
  if (shadows != nullptr && !isMain)
  {
    if (RenderBufferManager* pool = GetRenderBufferManagerPointer())
      pool->ReleaseTempBuffer(shadows);
    shadows = nullptr;
  }
  return shadows;
}

// Turns the cascaded map into shadows per screen pixel with one full-screen quad. It owns the map
// and releases it on both paths.
RenderTexture* LightPrePassLoop::CollectMainLightShadows(RenderTexture* map, const Light& light, bool soft)
{
  Camera& camera = m_Loop->GetCamera();
  GfxDevice& device = GetGfxDevice();
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  if (m_CollectorMaterial == nullptr)
    if (Shader* shader = GetPrePassBuiltinShader(kPrePassCollectShadowsShader))
      m_CollectorMaterial = Material::CreateWithShader(shader, kHideAndDontSave);
  const int shadowType = soft ? 2 : 1;
  // The fourth argument is false while collecting and true once the result is ready for the
  // lighting.
  SetShadowKeywords(kLightDirectional, shadowType, false, false);
  int width = 0, height = 0;
  PixelSize(camera, width, height);
  RenderTexture* screen = m_CollectorMaterial != nullptr ? TakeTemporary(width, height, kDepthNone, kColorARGB32) : nullptr;
  if (screen == nullptr)
  {
    // The pool itself may be what is missing, so it is checked before the map is handed back.
    if (pool != nullptr)
      pool->ReleaseTempBuffer(map);
    return nullptr;
  }
  RenderTexture::SetActive(screen);
  LoadOrtho(-1.0f, 100.0f);
  device.SetWorldMatrix(Matrix4x4f::Identity());
  m_CollectorMaterial->SetTexture(FastPropertyName("_ShadowMapTexture").index, map);
  m_CollectorMaterial->SetPass(0, 0);
  // Each corner's ray through the near plane: the shader scales it to the stored depth.
  const float nearPlane = camera.GetProjectionNear();
  const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  device.ImmediateBegin(kPrimitiveQuads);
  for (const auto& c : corners)
  {
    const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(c[0], c[1], nearPlane));
    device.ImmediateTexCoordAll(c[0], c[1], 0);
    device.ImmediateNormal(ray.x, ray.y, ray.z);
    device.ImmediateVertex(c[0], c[1], 0.1f);
  }
  device.ImmediateEnd();
  // No null check is needed: TakeTemporary yields a texture only when there is a pool. The map was
  // last read by the quad above.
  pool->ReleaseTempBuffer(map);
  // From here the light samples the screen texture instead of the cascades, which the third
  // argument selects.
  SetShadowKeywords(kLightDirectional, shadowType, true, true);
  m_Stats.collectedShadows = true;
  const ShadowSettings& settings = light.GetShadowSettings();
  if (soft)
    return BlurScreenSpaceShadows(screen, 2, camera.GetFar(), settings.m_Softness, settings.m_SoftnessFade);
  return screen;
}

// Draws each pre-pass entry a second time, now reading the finished light buffer. Returns with
// sRGB writing off.
void LightPrePassLoop::RenderFinalPass(RenderTexture* target, bool hdr, bool linear)
{
  GfxDevice& device = GetGfxDevice();
  device.SetNormalizationMode(0, false);
  RenderTexture::SetActive(target);
  // Gamma encoding on write is for linear rendering into a non-HDR target that asks for it, or
  // straight to the screen.
  device.SetSRGBWrite(!hdr && linear && (target == nullptr || target->GetSRGBReadWrite()));
  Texture* lightBuffer = m_LightBuffer;
  // Even the small buffer may have failed; the builtin texture then supplies the same neutral
  // value.
  if (lightBuffer == nullptr)
    lightBuffer = hdr ? GetBuiltinBlackTexture() : GetBuiltinWhiteTexture();
  SetGlobalTexture("_LightBuffer", lightBuffer);
  static const int hdrKeyword = GetShaderKeywordIndex(EngineString("HDR_LIGHT_PREPASS_ON"));
  if (hdr)
    EnableGlobalShaderKeyword(hdrKeyword);
  else
    DisableGlobalShaderKeyword(hdrKeyword);
  device.SetViewMatrix(m_Loop->GetWorldToCamera());

  // Ambient as the constant band of the harmonics (2 sqrt(pi) makes it a flat colour).
  const ColorRGBAf ambient = AmbientOf(linear);
  float sh[27] = {};
  // With ComputeSHShaderConstants the factor cancels out: ambient 0.5 gives 1.772, and times about
  // 0.2821 that is 0.5 again.
  sh[0] = ambient.r * 3.5449078f;
  sh[1] = ambient.g * 3.5449078f;
  sh[2] = ambient.b * 3.5449078f;
  const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
  const LightProbes* probes = GetLightProbes();
  float probeSH[27];
  for (size_t k = 0; k < m_List->size(); ++k)
  {
    const int sub = m_SubShaders[k];
    if (sub < 0)
      continue;
    const RenderQueueEntry& e = (*m_List)[k];
    SetObjectScaleAndLODFade(e.node->transformInfo.invScale, e.node->lodFade);
    const BaseRenderer& r = *e.node->renderer;
    const float* objectSH = sh;
    if (Renderer* user = GetLightProbeUser(*e.node, probes))
    {
      // Probes are added to a copy, so the plain ambient stays intact for the next object.
      std::copy(sh, sh + 27, probeSH);
      AddLightProbesToSH(*probes, *user, e.node->transformInfo, probeSH);
      objectSH = probeSH;
    }
    m_Stats.finalPassDraws += DrawPasses(e, sub, kLightModePrePassFinal, [&](int) {
      // Runs per pass, before the pass is set, because the lightmap keywords have to be in place
      // by then. Statically batched renderers use tiling 1 and offset 0 instead of their own.
      if (lightmaps != nullptr)
        lightmaps->SetupLightmapForRenderer(r.GetLightmapIndexByte(), r.GetStaticBatchIndex() != 0 ? Vector4f(1, 1, 0, 0) : r.GetLightmapTilingOffset(),
                                            false);
      else
        SetNoLightmapKeywords();
      SetSHShaderConstants(objectSH);
    });
  }
  device.SetSRGBWrite(false);
}

// ---- The stand-in screen target ----

DeferredScreenTarget::~DeferredScreenTarget()
{
  if (m_CopyMaterial == nullptr)
    return;
  // The shader must be fetched before its material is deleted. It was made from text for this
  // material alone, so it is deleted along with it.
  Shader* shader = m_CopyMaterial->GetShader();
  DeleteObject(m_CopyMaterial);
  if (shader != nullptr)
    DeleteObject(shader);
}

// Gives the camera a temporary texture to draw into when it has no target of its own. If it has
// one, or no texture is available, m_Target stays null and End does nothing.
void DeferredScreenTarget::Begin(Camera& camera)
{
  m_Target = nullptr;
  if (camera.GetCurrentTargetTexture() != nullptr)
    return;
  int width = 0, height = 0;
  PixelSize(camera, width, height);
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  m_Target = pool != nullptr ? pool->GetTempBuffer(width, height, kDepth24Stencil, kColorARGB32, false, false, 0) : nullptr;
  if (m_Target == nullptr)
    return;
  // Set on the camera, so that every stage asking it for a target finds the texture.
  camera.SetCurrentTargetTexture(m_Target);
  RenderTexture::SetActive(m_Target);
  GfxDevice& device = GetGfxDevice();
  const bool linear = GetActiveColorSpace() == 1;
  const ColorRGBAf bg = linear ? GammaToLinearSpaceColorForLoops(camera.GetBackgroundColor()) : camera.GetBackgroundColor();
  const float color[4] = {bg.r, bg.g, bg.b, bg.a};
  uint32_t clear = kGfxClearAll;
  // With a skybox to be drawn, or a camera that clears depth only, colour is left alone; depth and
  // stencil are cleared in each case.
  if ((camera.GetClearFlags() == kCameraClearSkybox && camera.GetSkyboxMaterial() != nullptr) || camera.GetClearFlags() == kCameraClearDepthOnly)
    clear = kGfxClearDepth | kGfxClearStencil;
  device.Clear(clear, color, 1.0f, 0);
}

// Copies the texture to the screen and releases it. Must be paired with Begin on the same camera.
void DeferredScreenTarget::End(Camera& camera)
{
  if (m_Target == nullptr)
    return;
  GfxDevice& device = GetGfxDevice();
  // The camera and device leave the texture before it is sampled, so the copy goes to the screen
  // and does not read its own target.
  camera.SetCurrentTargetTexture(nullptr);
  RenderTexture::SetActive(nullptr);
  SetGLViewport(camera.GetRenderRect());
  // Built on the first copy and reused. If that fails the copy is skipped, but the texture is
  // still returned below.
  if (m_CopyMaterial == nullptr)
    m_CopyMaterial = Material::CreateWithShaderText(
      EngineString("Shader \"Hidden/DeferredScreenCopy\" { SubShader { Pass { ZTest Always ZWrite Off Cull Off Fog { Mode Off } "
                   "SetTexture [_MainTex] { combine texture } } } }"),
      kHideAndDontSave);
  if (m_CopyMaterial != nullptr)
  {
    m_CopyMaterial->SetTexture(FastPropertyName("_MainTex").index, m_Target);
    DeviceMatrixState saved;
    // The full-screen quad replaces the matrices, so the camera's are kept and restored around it.
    saved.Save();
    device.SetWorldMatrix(Matrix4x4f::Identity());
    LoadOrtho(-1.0f, 100.0f);
    m_CopyMaterial->SetPass(0, 0);
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& c : corners)
    {
      device.ImmediateTexCoordAll(c[0], c[1], 0);
      device.ImmediateVertex(c[0], c[1], 0.1f);
    }
    device.ImmediateEnd();
    saved.Restore();
  }
  if (RenderBufferManager* pool = GetRenderBufferManagerPointer())
    pool->ReleaseTempBuffer(m_Target);
  m_Target = nullptr;
}

/*
 * Prepares shadows for one run of the forward loop and hands them to its passes. Begin resets the
 * run, AddEntry is then called per queue entry to gather receivers and the bounds each shadowed
 * light must cover, and RenderMaps turns those into textures. SetupBasePass and SetupAdditivePass
 * publish the matching texture, matrix and keywords for a draw, and End returns the textures to
 * the pool. Entries are known by their index k, so RenderMaps must get the same list, in the same
 * order, that AddEntry was fed from.
 */
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include <algorithm>
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"

namespace
{
// Zero turns shadows off and is also the answer without quality settings; Begin allows soft
// shadows from 2 upwards.
int QualityShadows()
{
  QualitySettings* q = GetQualitySettings();
  return q != nullptr ? q->GetCurrent().shadows : 0;
}

void SetGlobalShadowTexture(RenderTexture* map)
{
  static const FastPropertyName name("_ShadowMapTexture");
  // A null map leaves the texture that was bound before.
  if (map == nullptr)
    return;
  TexEnvTextureInfo info;
  MakeTexEnvTextureInfo(*map, info);
  GetGlobalProperties().SetTexture(name.index, &info);
}

bool DualLightmaps()
{
  const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
  return lightmaps != nullptr && lightmaps->IsDualLightmapsInForward();
}
}

void SetupShadowReceiving(const Camera& camera, RenderTexture* map, const Matrix4x4f& worldToShadow, float strength, bool zeroFade)
{
  Vector4f fade, center;
  CalculateShadowFadeParams(camera, strength, fade, center);
  SetupShadowReceiving(map, worldToShadow, fade, center, zeroFade);
}

// Fade is taken by value because it may be changed here after its first use. Without a device only
// the global texture is set; the built-in values are skipped.
void SetupShadowReceiving(RenderTexture* map, const Matrix4x4f& worldToShadow, Vector4f fade, const Vector4f& fadeCenter, bool zeroFade)
{
  // Set at every shadowed base pass: the names are looked up once.
  struct Indices
  {
    // The indices are members of one static object, so the lookups run on the first call only and
    // later calls just read them.
    int world2Shadow = BuiltinMatrix("_World2Shadow");
    int lightmapFade = BuiltinVector("zentu_LightmapFade");
    int lightShadowData = BuiltinVector("_LightShadowData");
    int fadeCenter = BuiltinVector("zentu_ShadowFadeCenterAndType");
    int offsets[4] = {BuiltinVector("_ShadowOffsets0"), BuiltinVector("_ShadowOffsets1"), BuiltinVector("_ShadowOffsets2"),
                      BuiltinVector("_ShadowOffsets3")};
  };
  static const Indices indices;
  BuiltinShaderParamValues* values = HasGfxDevice() ? &GetGfxDevice().GetBuiltinParamValues() : nullptr;
  auto vector = [&](int index, const Vector4f& value) {
    // A negative index means the name was not found, and its value is dropped.
    if (values != nullptr && index >= 0)
      values->SetVectorParam(index, value);
  };
  if (values != nullptr && indices.world2Shadow >= 0)
    values->SetMatrixParam(indices.world2Shadow, worldToShadow);
  SetGlobalShadowTexture(map);
  // Uploaded before z and w may be zeroed: zeroFade is meant for _LightShadowData alone, and
  // swapping the two steps would wipe the lightmap fade as well.
  vector(indices.lightmapFade, fade);
  if (zeroFade)
    fade.z = fade.w = 0.0f;
  vector(indices.lightShadowData, fade);
  vector(indices.fadeCenter, fadeCenter);
  // The four offsets reach half a texel to each side: a map 1024 wide gives about ±0.00049 in x.
  // The floor of 1 keeps the divisions defined for a missing or zero-sized map.
  const float w = map != nullptr ? float(std::max(map->GetWidth(), 1)) : 1.0f;
  const float h = map != nullptr ? float(std::max(map->GetHeight(), 1)) : 1.0f;
  vector(indices.offsets[0], Vector4f(-0.5f / w, -0.5f / h, 0, 0));
  vector(indices.offsets[1], Vector4f(0.5f / w, -0.5f / h, 0, 0));
  vector(indices.offsets[2], Vector4f(-0.5f / w, 0.5f / h, 0, 0));
  vector(indices.offsets[3], Vector4f(0.5f / w, 0.5f / h, 0, 0));
}

bool IsLightShadowBeyondDistance(const Light& light, const Matrix4x4f& worldToCamera, float shadowDistance)
{
  if (light.GetType() == kLightDirectional)
    return false;
  // The camera looks down negative z, so the negated z is the depth. A light 60 deep with range 10
  // starts at 50 and is beyond a distance of 40; a light behind the camera never is.
  return shadowDistance < -worldToCamera.MultiplyPoint3(light.GetWorldPosition()).z - light.GetRange();
}

void ForwardShadows::Begin(bool opaque, size_t entryCount)
{
  m_Enabled = opaque && DeviceSupportsShadows() && QualityShadows() != 0 && GetQualityShadowDistance() > 0.0f;
  m_Soft = !gGraphicsCaps.noSoftShadows && QualityShadows() >= 2 && GetQualityShadowDistance() > 0.0f;
  m_MainLight = nullptr;
  m_ReceiverBounds.Init();
  m_Receivers.clear();
  // One flag per entry, all off, so SetupBasePass and SetupAdditivePass refuse an entry that was
  // never added.
  m_ReceivesHere.assign(entryCount, 0);
  m_Screen = nullptr;
  m_ScreenGiven = false;
  m_Records.clear();
  // The cached fade belongs to the last run's camera and must be computed anew.
  m_FadeValid = false;
}

// The receive flag is stored even when shadows are off for the run. Collecting goes on only for
// entries in shadow range.
bool ForwardShadows::AddEntry(size_t k, const RenderQueueEntry& e, const ForwardLightsBlock& block, const ShadowCullData& cameraData, bool addReceives)
{
  const AABB& box = e.node->transformInfo.worldAABB;
  const bool inRange = IsObjectInShadowRange(cameraData, box);
  const bool receives = e.node->renderer->GetReceiveShadows() && inRange;
  m_ReceivesHere[k] = receives ? 1 : 0;
  if (!m_Enabled || !inRange)
    return receives;
  // Entries in range are listed for the collector pass even if they do not receive shadows; the
  // light bounds below grow only from those that do.
  m_Receivers.push_back(int32_t(k));
  if (!receives)
    return receives;
  if (block.mainLight != nullptr && block.mainLight->GetShadows() != 0)
  {
    // The first shadowed main light met becomes the run's main light. Entries with a different one
    // do not widen its bounds, and SetupBasePass later turns them away.
    if (m_MainLight == nullptr)
      m_MainLight = block.mainLight;
    if (m_MainLight == block.mainLight)
    {
      m_ReceiverBounds.ExtendToPoint(box.GetMin());
      m_ReceiverBounds.ExtendToPoint(box.GetMax());
    }
  }
  if (addReceives && cameraData.camera != nullptr)
    AddShadowLightReceiver(box, block, cameraData.camera->GetWorldToCameraMatrix(), GetQualityShadowDistance());
  return receives;
}

// Keeps one record per shadowed pixel light, found by pointer, whose bounds are the union of its
// receivers' boxes.
void ForwardShadows::AddShadowLightReceiver(const AABB& box, const ForwardLightsBlock& block, const Matrix4x4f& worldToCamera, float shadowDistance)
{
  for (int i = 0; i < block.pixelLightCount; ++i)
  {
    const Light* light = block.GetLights()[i];
    if (light->GetShadows() == 0)
      continue;
    auto it = std::find_if(m_Records.begin(), m_Records.end(), [&](const ShadowLightRecord& r) { return r.light == light; });
    if (it != m_Records.end())
    {
      it->bounds.ExtendToPoint(box.GetMin());
      it->bounds.ExtendToPoint(box.GetMax());
    }
    else if (!IsLightShadowBeyondDistance(*light, worldToCamera, shadowDistance))
    {
      // The distance test ran just before this, so a light too far away never gets a record and
      // costs no map. The map pointer stays null until RenderMaps.
      ShadowLightRecord record{Matrix4x4f::Identity(), MinMaxBox(), light, nullptr};
      record.bounds.Init();
      record.bounds.ExtendToPoint(box.GetMin());
      record.bounds.ExtendToPoint(box.GetMax());
      m_Records.push_back(record);
    }
  }
}

RenderTexture* ForwardShadows::RenderLightShadows(Camera& camera, ShadowCullData& work, const Light& light, Matrix4x4f& outMatrix,
                                                  const MinMaxBox& bounds, bool dual, const std::vector<RenderQueueEntry>& list)
{
  // Padding gives a flat receiver some thickness: a ground plane at y = 0 becomes a box from -0.01
  // to 0.01.
  MinMaxBox grown = bounds;
  grown.min -= Vector3f(0.01f, 0.01f, 0.01f);
  grown.max += Vector3f(0.01f, 0.01f, 0.01f);
  SetShadowKeywords(light.GetType(), light.GetShadows(), false, m_Soft);
  GetGfxDevice().SetViewMatrix(camera.GetWorldToCameraMatrix());
  Matrix4x4f matrices[4];
  RenderTexture* map = RenderShadowMap(work, grown, !dual, light, matrices);
  outMatrix = matrices[0];
  if (map != nullptr && light.GetType() == kLightDirectional)
  {
    // Set once more after the map was rendered, so that the collector pass runs with this light's
    // keywords whatever that rendering left behind. The collection then takes over the map and
    // releases it.
    SetShadowKeywords(kLightDirectional, light.GetShadows(), false, m_Soft);
    return CollectScreenSpaceShadows(camera, map, light, matrices, work, dual, list);
  }
  // A spot or point light's own map, which its additive passes sample.
  SetNoShadowKeywords();
  return map;
}

void ForwardShadows::RenderMaps(Camera& camera, const ShadowCullData& cameraData, const std::vector<RenderQueueEntry>& list,
                                RenderTexture* givenScreen)
{
  SetNoShadowKeywords();
  if (m_MainLight == nullptr && m_Records.empty())
    return;
  // RenderShadowMap gets a writable copy, reused for light after light; the caller's cull data
  // stays as it was.
  ShadowCullData work = cameraData;
  if (m_MainLight != nullptr && givenScreen != nullptr)
  {
    m_Screen = givenScreen;
    m_ScreenGiven = true;
  }
  else if (m_MainLight != nullptr)
  {
    m_Screen = RenderLightShadows(camera, work, *m_MainLight, m_MainMatrix, m_ReceiverBounds, DualLightmaps(), list);
    if (m_Screen != nullptr && m_MainLight->GetType() != kLightDirectional)
    {
      // Only a directional main light is received from the screen.
      if (RenderBufferManager* pool = GetRenderBufferManagerPointer())
        pool->ReleaseTempBuffer(m_Screen);
      m_Screen = nullptr;
    }
    // With no screen texture the main light is dropped, which makes SetupBasePass return false and
    // the base passes draw unshadowed.
    if (m_Screen == nullptr)
      m_MainLight = nullptr;
  }
  for (ShadowLightRecord& record : m_Records)
    record.map = RenderLightShadows(camera, work, *record.light, record.worldToShadow, record.bounds, false, list);
  // Rendering maps changed the target and view, so the camera's own state must be back before the
  // loop draws.
  RestoreCameraRenderState(camera);
  SetNoShadowKeywords();
}

// Draws the receivers from the camera into a screen-sized texture with the shader's collector
// pass. It owns the map from here on and gives it back to the pool on both the failing and the
// normal path.
RenderTexture* ForwardShadows::CollectScreenSpaceShadows(Camera& camera, RenderTexture* map, const Light& light, const Matrix4x4f matrices[4],
                                                         const ShadowCullData& work, bool dual, const std::vector<RenderQueueEntry>& list)
{
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  // Sorts indices, not entries, with the larger sortDistance first. m_Receivers loses its entry
  // order here, which is fine as long as it is used only as a set.
  std::sort(m_Receivers.begin(), m_Receivers.end(), [&](int32_t a, int32_t b) { return list[size_t(a)].sortDistance > list[size_t(b)].sortDistance; });
  RenderTexture* target = dynamic_pptr_cast<RenderTexture>(camera.GetCurrentTargetTexture());
  // A camera target that has depth lends it to the collection; otherwise the screen texture brings
  // its own.
  const bool ownDepth = !(target != nullptr && target->GetDepthFormat() != 0);
  if (target != nullptr && !target->IsCreated())
    target->Create();
  // The camera's pixel size, asked for directly: the pool's "current camera" query need not be installed.
  const Rectf pixels = camera.GetPixelRect();
  const int width = std::max(int(pixels.width + 0.5f), 1), height = std::max(int(pixels.height + 0.5f), 1);
  RenderTexture* screen = pool->GetTempBuffer(width, height, ownDepth ? 2 : 0, 0, false, false, 1);
  if (screen == nullptr)
  {
    pool->ReleaseTempBuffer(map);
    return nullptr;
  }
  if (!ownDepth)
  {
    if (!screen->IsCreated())
      screen->Create();
    RenderSurfaceHandle color = screen->GetColorSurfaceHandle();
    SetActiveRenderSurfaces(1, &color, target->GetDepthSurfaceHandle(), screen, target->GetWidth(), target->GetHeight(), -1, 0);
  }
  else
    RenderTexture::SetActive(screen, -1, 0);
  GfxDevice& device = GetGfxDevice();
  const float white[4] = {1, 1, 1, 0};
  // Borrowed depth must survive, so only colour is cleared then. Pixels no receiver covers stay
  // white.
  device.Clear(ownDepth ? kGfxClearAll : kGfxClearColor, white, 1.0f, 0);
  device.SetProjectionMatrix(camera.GetProjectionMatrix(), true);
  SetupShadowReceiving(camera, map, matrices[0], light.GetShadowSettings().m_Strength, dual);
  SetCascadeShaderConstants(matrices, work.splitDistances, work.splitSpheres);
  light.SetupShaderColorAndTexture(1.0f);
  device.SetViewMatrix(camera.GetWorldToCameraMatrix());
  // Receivers come sorted by distance, and neighbours mostly share material, shader and
  // scale: the pass is applied again only when one of them changes, as the forward loop
  // batches its draws (the pass's state and values would be the same).
  struct Applied
  {
    const Shader* shader = nullptr;
    const Material* material = nullptr;
    float invScale = 0.0f, lodFade = 0.0f;
    int rendererType = -1, transformType = -1;
    const ShaderChannelAssigns* channels = nullptr;
  } applied;
  for (int32_t k : m_Receivers)
  {
    const RenderQueueEntry& e = list[size_t(k)];
    if (e.shader == nullptr || !e.shader->HasShadowCollectorPass())
      continue;
    const TransformInfo& info = e.node->transformInfo;
    const int rendererType = static_cast<int>(e.node->renderer->GetRendererType());
    // Null channels mean nothing is applied yet or the last attempt failed, so the pass is tried
    // again for the next receiver.
    if (applied.channels == nullptr || applied.shader != e.shader || applied.material != e.material || applied.invScale != info.invScale ||
        applied.lodFade != e.node->lodFade || applied.rendererType != rendererType || applied.transformType != info.transformType)
    {
      SetObjectScaleAndLODFade(info.invScale, e.node->lodFade);
      applied = Applied{e.shader, e.material, info.invScale, e.node->lodFade, rendererType, info.transformType,
                        e.shader->ApplyShadowCollectorPass(e.material->GetProperties())};
    }
    if (applied.channels == nullptr)
      continue;
    device.SetWorldMatrixAndType(info.worldMatrix, info.transformType);
    e.node->renderer->Render(e.subsetIndex, applied.channels->ToDeviceChannels());
  }
  // Later passes sample the screen texture, so the light's map can go back to the pool now.
  pool->ReleaseTempBuffer(map);
  if (light.GetShadows() == 2 && m_Soft)
    return BlurScreenSpaceShadows(screen, 2, camera.GetFar(), light.GetShadowSettings().m_Softness, light.GetShadowSettings().m_SoftnessFade);
  return screen;
}

bool ForwardShadows::SetupBasePass(const Camera& camera, const ForwardLightsBlock& block, size_t k)
{
  if (m_MainLight == nullptr || block.mainLight != m_MainLight || !ReceivesHere(k))
    return false;
  const float strength = m_MainLight->GetShadowSettings().m_Strength;
  // The fade constants are recomputed only when the strength differs from the cached one or the
  // run has just begun.
  if (!m_FadeValid || strength != m_FadeStrength)
  {
    CalculateShadowFadeParams(camera, strength, m_Fade, m_FadeCenter);
    m_FadeStrength = strength;
    m_FadeValid = true;
  }
  SetupShadowReceiving(m_Screen, m_MainMatrix, m_Fade, m_FadeCenter, false);
  SetShadowKeywords(m_MainLight->GetType(), m_MainLight->GetShadows(), true, m_Soft);
  return true;
}

// True for every receiver of a shadowed light, even if no map was made for it; the caller then
// clears keywords that may not have been set, which costs little.
bool ForwardShadows::SetupAdditivePass(const Camera& camera, const Light& light, size_t k)
{
  if (!ReceivesHere(k) || light.GetShadows() == 0)
    return false;
  for (const ShadowLightRecord& record : m_Records)
    if (record.light == &light && record.map != nullptr)
    {
      SetupShadowReceiving(camera, record.map, record.worldToShadow, light.GetShadowSettings().m_Strength, false);
      SetShadowKeywords(light.GetType(), light.GetShadows(), light.GetType() == kLightDirectional, m_Soft);
      break;
    }
  return true;
}

void ForwardShadows::End()
{
  if (!m_Enabled && m_Screen == nullptr && m_Records.empty())
    return;
  SetNoShadowKeywords();
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  // A given screen texture still belongs to its provider, so it is only forgotten. Clearing the
  // pointers and records below keeps a repeated End from releasing anything twice.
  if (m_Screen != nullptr && !m_ScreenGiven && pool != nullptr)
    pool->ReleaseTempBuffer(m_Screen);
  for (ShadowLightRecord& record : m_Records)
    if (record.map != nullptr && pool != nullptr)
      pool->ReleaseTempBuffer(record.map);
  m_Records.clear();
  m_Screen = nullptr;
  m_ScreenGiven = false;
  m_MainLight = nullptr;
}

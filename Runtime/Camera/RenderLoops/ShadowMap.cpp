#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/Culler.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/TerrainCullHost.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuPixelFillrate.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"

namespace
{
ShadowMemoryCounters g_MemoryCounters = {nullptr, &RenderTexture::GetTotalSurfaceMemory};

enum { kKeyOff, kKeyDepth, kKeyScreen, kKeyCube, kKeySoft, kKeySplitSpheres, kKeyNative, kKeyCount };

const int* ShadowKeywordIndices()
{
  static int indices[kKeyCount];
  static bool made = false;
  if (!made)
  {
    const char* names[kKeyCount] = {"SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
    for (int i = 0; i < kKeyCount; ++i)
      indices[i] = GetShaderKeywordIndex(EngineString(names[i]));
    made = true;
  }
  return indices;
}

void Keyword(int which, bool on)
{
  const int index = ShadowKeywordIndices()[which];
  if (on)
    EnableGlobalShaderKeyword(index);
  else
    DisableGlobalShaderKeyword(index);
}

struct ShadowCasterCullData
{
  ShadowCullData* data;
  std::vector<ShadowCaster>* casters;
  std::vector<ShadowCasterPart>* parts;
  MinMaxBox* casterBounds;
  bool excludeLightmapped;
  uint32_t layerMask;
  Vector3f lightPosition;
  float lightRange;
  Plane spotPlanes[6];
  Matrix4x4f spotMatrix;   // world to the spot's clip space
};

bool IsShadowCasterCandidate(const ShadowCasterCullData& ud, const SceneNode& node, const AABB& box)
{
  const BaseRenderer* r = node.renderer;
  if (r == nullptr || !r->GetCastShadows())
    return false;
  if (ud.excludeLightmapped && r->HasLightmapIndex())
    return false;
  const int layer = r->GetLayer();
  if (layer < 0 || layer >= 32 || (ud.layerMask & (1u << layer)) == 0)
    return false;
  const ShadowCullData& d = *ud.data;
  const float limit = d.layerCullDistances[layer];
  if (limit == 0.0f)
    return true;
  if (d.layerCullSpherical)
    return SqrMagnitude(box.center - d.eyePosition) <= limit * limit;
  Plane far = d.shadowPlanes[kPlaneFrustumFar];
  far.distance = limit + d.farPlaneOffset;
  return TestAABBAgainstPlanes(box, &far, 1);
}

bool AddShadowCaster(SceneNode& node, const AABB& box, ShadowCasterCullData& ud, bool extendBounds)
{
  BaseRenderer* r = node.renderer;
  const int first = int(ud.parts->size());
  for (int j = 0; j < r->GetMaterialCount(); ++j)
  {
    Material* material = r->GetMaterial(j).Get();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader != nullptr && shader->HasShadowCasterPass())
      ud.parts->push_back(ShadowCasterPart{r->GetSubsetIndex(j), material});
  }
  const int end = int(ud.parts->size());
  if (end == first)
    return false;
  ud.casters->push_back(ShadowCaster{&node, &box, first, end, 1});
  if (extendBounds)
  {
    ud.casterBounds->ExtendToPoint(box.GetMin());
    ud.casterBounds->ExtendToPoint(box.GetMax());
  }
  return true;
}

bool PointLightCasterCullCallback(void* user, SceneNode& node, const AABB& box)
{
  ShadowCasterCullData& ud = *static_cast<ShadowCasterCullData*>(user);
  if (!IsShadowCasterCandidate(ud, node, box) || AABBSqrDistance(ud.lightPosition, box) >= ud.lightRange * ud.lightRange)
    return false;
  return AddShadowCaster(node, box, ud, true);
}

bool SpotLightCasterCullCallback(void* user, SceneNode& node, const AABB& box)
{
  ShadowCasterCullData& ud = *static_cast<ShadowCasterCullData*>(user);
  if (!IsShadowCasterCandidate(ud, node, box) || !TestAABBAgainstFrustum(box, ud.spotPlanes))
    return false;
  // The world box of a turned renderer is larger than the renderer: its own box is tested
  // against the cone brought into its local space.
  BaseRenderer* r = node.renderer;
  if (r->IsTransformOrBoundsDirty())
    r->UpdateTransformInfo();
  const TransformInfo& info = r->GetTransformInfo();
  Plane local[6];
  ExtractPlanesFromMatrix(ud.spotMatrix * info.worldMatrix, local);
  if (!TestAABBAgainstFrustum(info.localAABB, local))
    return false;
  return AddShadowCaster(node, box, ud, node.isIntermediate == 0);
}

bool DirectionalLightCasterCullCallback(void* user, SceneNode& node, const AABB& box)
{
  ShadowCasterCullData& ud = *static_cast<ShadowCasterCullData*>(user);
  if (!IsShadowCasterCandidate(ud, node, box))
    return false;
  // Casters outside the view may throw shadows in, but only those inside size the map.
  return AddShadowCaster(node, box, ud, TestAABBAgainstFrustum(box, ud.data->planes));
}

const float kBlurOffsets[8][2] = {{-0.957152f, -0.387798f}, {-0.799006f, 0.953368f}, {0.940856f, 0.726248f},  {0.59923f, -0.8810998f},
                                  {-0.288248f, -0.8555254f}, {0.038728f, 0.890072f}, {0.9541f, -0.130284f}, {-0.455428f, 0.317178f}};

int g_BlurMaterial = 0;
int g_RotatedBlurMaterial = 0;

Material* BlurMaterial(int& kept, const char* shaderName, const char* resourceName)
{
  if (Material* m = dynamic_instanceID_cast<Material>(kept))
    return m;
  kept = 0;
  ScriptMapper* mapper = GetScriptMapper();
  Shader* shader = mapper != nullptr ? mapper->FindShader(EngineString(shaderName)) : nullptr;
  // The game's own name map need not list the built-in shaders.
  if (shader == nullptr)
    shader = dynamic_pptr_cast<Shader>(GetBuiltinResourceManager().GetResource(ClassID::Shader, EngineString(resourceName)));
  if (shader == nullptr)
    return nullptr;
  Material* m = Material::CreateWithShader(shader, 13);
  kept = m != nullptr ? m->GetInstanceID() : 0;
  return m;
}
}

ShadowMemoryCounters SetShadowMemoryCounters(const ShadowMemoryCounters& counters)
{
  const ShadowMemoryCounters before = g_MemoryCounters;
  g_MemoryCounters = counters;
  return before;
}

int CalculateShadowMapBudgetKB()
{
  const uint64_t bytes = (g_MemoryCounters.textureBytes != nullptr ? g_MemoryCounters.textureBytes() : 0) +
                         (g_MemoryCounters.renderTextureBytes != nullptr ? g_MemoryCounters.renderTextureBytes() : 0);
  const int64_t used = int64_t(bytes / 1024);
  const double budget = (double(gGraphicsCaps.videoMemoryMB) * 1024.0 >= 9.2e18 ? 9.2e18 : double(int64_t(gGraphicsCaps.videoMemoryMB * 1024.0f))) - double(used);
  return int(std::clamp(budget * 0.3, -2147483648.0, 2147483647.0));
}

bool FitShadowMapToBudget(int& width, int& height, int colorFormat, bool cube, int budgetKB)
{
  for (;;)
  {
    if (width <= 4 || height <= 4)
      return false;
    if (int64_t(RenderTexture::EstimateMemory(width, height, colorFormat, 1, cube, false) / 1024) < budgetKB)
      return true;
    width /= 2;
    height /= 2;
  }
}

void SetBuiltinShadowVector(const char* name, const Vector4f& value)
{
  int index = -1;
  if (HasGfxDevice() && FindBuiltinVectorParam(name, &index))
    GetGfxDevice().GetBuiltinParamValues().SetVectorParam(index, value);
}

void SetBuiltinShadowMatrix(const char* name, const Matrix4x4f& value)
{
  int index = -1;
  if (HasGfxDevice() && FindBuiltinMatrixParam(name, &index))
    GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(index, value);
}

void SetShadowProjectionParams(float zNear, float zFar)
{
  static const FastPropertyName name("_ShadowProjectionParams");
  GetGlobalProperties().SetVector(name.index, Vector4f(0, zNear, zFar, 0));
}

void SetShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed)
{
  Keyword(kKeyOff, false);
  Keyword(kKeyNative, false);
  Keyword(kKeySoft, shadowType == 2 && softAllowed);
  Keyword(kKeySplitSpheres, lightType == kLightDirectional && shadowType != 0 && GetQualityShadowProjection() == 1);
  if (screenSpace)
  {
    Keyword(kKeyScreen, true);
    Keyword(kKeyCube, false);
    Keyword(kKeyDepth, false);
  }
  else if (lightType == kLightPoint)
  {
    Keyword(kKeyCube, true);
    Keyword(kKeyDepth, false);
    Keyword(kKeyScreen, false);
  }
  else
  {
    Keyword(kKeyDepth, true);
    Keyword(kKeyCube, false);
    Keyword(kKeyScreen, false);
    Keyword(kKeyNative, gGraphicsCaps.hasNativeShadowMaps);
  }
}

void SetNoShadowKeywords()
{
  Keyword(kKeyOff, true);
  for (int k = kKeyDepth; k < kKeyCount; ++k)
    Keyword(k, false);
}

bool DeviceSupportsShadows()
{
  return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.shaderLevel >= 20 && gGraphicsCaps.supportsRenderTextureFormat[1] &&
         gGraphicsCaps.hasRenderToCubemap && gGraphicsCaps.npotSupport != 0;
}

void SetCascadeShaderConstants(const Matrix4x4f matrices[4], const float splits[5], const Vector4f spheres[4])
{
  SetBuiltinShadowMatrix("_World2Shadow1", matrices[1]);
  SetBuiltinShadowMatrix("_World2Shadow2", matrices[2]);
  SetBuiltinShadowMatrix("_World2Shadow3", matrices[3]);
  SetBuiltinShadowVector("_LightSplitsNear", Vector4f(splits[0], splits[1], splits[2], splits[3]));
  SetBuiltinShadowVector("_LightSplitsFar", Vector4f(splits[1], splits[2], splits[3], splits[4]));
  const char* names[4] = {"zentu_ShadowSplitSpheres0", "zentu_ShadowSplitSpheres1", "zentu_ShadowSplitSpheres2", "zentu_ShadowSplitSpheres3"};
  for (int i = 0; i < 4; ++i)
    SetBuiltinShadowVector(names[i], spheres[i]);
  SetBuiltinShadowVector("zentu_ShadowSplitSqRadii", Vector4f(spheres[0].w, spheres[1].w, spheres[2].w, spheres[3].w));
}

void RestoreCameraRenderState(const Camera& camera)
{
  if (!HasGfxDevice())
    return;
  RenderTexture::SetActive(dynamic_pptr_cast<RenderTexture>(camera.GetCurrentTargetTexture()), -1, 0);
  SetGLViewport(camera.GetRenderRect());
  GfxDevice& device = GetGfxDevice();
  device.SetProjectionMatrix(camera.GetProjectionMatrix(), true);
  device.SetViewMatrix(camera.GetWorldToCameraMatrix());
}

void CullShadowCasters(const Light& light, MinMaxBox& casterBounds, std::vector<ShadowCaster>& casters, std::vector<ShadowCasterPart>& parts,
                       ShadowCullData& data, bool excludeLightmapped)
{
  const Camera& camera = *data.camera;
  if (camera.GetNear() >= data.shadowDistance)
    return;
  const uint32_t layerMask = camera.GetCullingMask() & light.GetCullingMask();
  if (layerMask == 0)
    return;
  Scene* scene = GetScenePtr();
  if (scene == nullptr)
    return;
  ShadowCullPlanes planes;
  CalculateShadowCullPlanes(data.shadowPlanes, data.clipToWorld, data.eyePosition, 1.0f, data.shadowDistanceFraction, light, planes);
  CullingParameters parameters;
  camera.SetupCullingParameters(parameters, false, planes.planes, planes.count);
  parameters.layerCull = kLayerCullNone;   // the candidate test applies the layer distances
  ShadowCasterCullData ud{&data, &casters, &parts, &casterBounds, excludeLightmapped, layerMask, light.GetWorldPosition(), light.GetRange(), {},
                         Matrix4x4f::Identity()};
  CullingCallback callback = nullptr;
  switch (light.GetType())
  {
  case kLightPoint: callback = &PointLightCasterCullCallback; break;
  case kLightDirectional: callback = &DirectionalLightCasterCullCallback; break;
  case kLightSpot:
  {
    Matrix4x4f flip, projection;
    flip.MakeScale(Vector3f(1, 1, -1));
    projection.SetPerspectiveCotan(light.GetSpotCotangent() != 0.0f ? light.GetSpotCotangent() : 1.0f, 0.0001f, light.GetRange());
    ud.spotMatrix = projection * flip * light.GetWorldToLocalMatrix();
    ExtractPlanesFromMatrix(ud.spotMatrix, ud.spotPlanes);
    callback = &SpotLightCasterCullCallback;
    break;
  }
  default: return;
  }
  scene->CullScene(parameters, callback, &ud, &const_cast<Camera&>(camera).GetIntermediateRenderers());
}

void CullCascadeCasters(std::vector<ShadowCaster>& casters, const ShadowCascadeInfo cascades[], int n, const Matrix4x4f& lightMatrix,
                        const ShadowCullData& data)
{
  const bool stable = GetQualityShadowProjection() == 1;
  if (!stable && n == 1)
    return;
  const Vector3f ax = NormalizeSafe(lightMatrix.GetAxisX()), ay = NormalizeSafe(lightMatrix.GetAxisY()), dir = NormalizeSafe(lightMatrix.GetAxisZ());
  float cx[4] = {}, cy[4] = {}, cr[4] = {};
  ShadowCullPlanes planes[4];
  const float zNear = data.camera->GetNear();
  for (int i = 0; i < n; ++i)
  {
    if (!cascades[i].valid)
      continue;
    if (stable)
    {
      cx[i] = Dot(cascades[i].splitCenter, ax);
      cy[i] = Dot(cascades[i].splitCenter, ay);
      cr[i] = cascades[i].splitRadius;
    }
    if (n > 1)
    {
      Plane slab[6];
      std::copy(data.shadowPlanes, data.shadowPlanes + 6, slab);
      slab[kPlaneFrustumNear].distance -= cascades[i].splitNear - zNear;
      slab[kPlaneFrustumFar].distance += cascades[i].splitFar - data.shadowDistance;
      const bool skip[6] = {true, true, true, true, i == 0, i == n - 1};
      CalculateShadowCullPlanesForLightVector(slab, data.clipToWorld, data.eyePosition, cascades[i].splitNear / data.projectionNear,
                                              cascades[i].splitFar / data.projectionFar, kLightDirectional, dir, skip, planes[i]);
    }
  }
  for (ShadowCaster& caster : casters)
  {
    caster.cascadeMask = (1 << n) - 1;
    const AABB& box = *caster.worldBounds;
    if (stable)
    {
      const float r = Magnitude(box.extent);
      const float t = Dot(box.center, ax), m = Dot(box.center, ay);
      for (int i = 0; i < n; ++i)
        if (cascades[i].valid && (t - cx[i]) * (t - cx[i]) + (m - cy[i]) * (m - cy[i]) > (r + cr[i]) * (r + cr[i]))
          caster.cascadeMask &= ~(1 << i);
    }
    if (n > 1)
      for (int i = 0; i < n; ++i)
        if (cascades[i].valid && (caster.cascadeMask & (1 << i)) != 0 && !TestAABBAgainstPlanes(box, planes[i].planes, planes[i].count))
          caster.cascadeMask &= ~(1 << i);
  }
}

void RenderShadowCasters(int cascade, const std::vector<ShadowCaster>& casters, const std::vector<ShadowCasterPart>& parts)
{
  GfxDevice& device = GetGfxDevice();
  const Matrix4x4f view = device.GetViewMatrix();
  const Matrix4x4f world = device.GetWorldMatrix();
  device.GetBuiltinParamValues().SetVectorParam(kBuiltinVectorScale, Vector4f(0, 0, 0, 1));
  int selected = 0;
  Material* lastMaterial = nullptr;
  const ShaderChannelAssigns* lastChannels = nullptr;
  for (const ShadowCaster& caster : casters)
  {
    if ((caster.cascadeMask & (1 << cascade)) == 0)
      continue;
    ++selected;
    BaseRenderer* r = caster.node->renderer;
    if (r->IsTransformOrBoundsDirty())
      r->UpdateTransformInfo();
    const TransformInfo& info = r->GetTransformInfo();
    device.SetWorldMatrixAndType(info.worldMatrix, info.transformType);
    for (int p = caster.firstPart; p < caster.endPart; ++p)
    {
      // Casters sharing a material draw with the pass already set: the keywords and the
      // material cannot change between them.
      Material* material = parts[size_t(p)].material;
      if (material != lastMaterial)
      {
        lastChannels = material->SetShadowCasterPass();
        lastMaterial = lastChannels != nullptr ? material : nullptr;
      }
      if (lastChannels != nullptr)
        r->Render(parts[size_t(p)].subsetIndex, lastChannels->ToDeviceChannels());
    }
  }
  GfxFrameStats& stats = device.GetFrameStats();
  if (stats.collecting)
    stats.shadowCasters += selected;
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
}

RenderTexture* RenderShadowMap(ShadowCullData& data, const MinMaxBox& receiverBounds, bool excludeLightmapped, const Light& light,
                               Matrix4x4f outMatrices[4])
{
  if (!receiverBounds.IsValid() || data.camera == nullptr || !HasGfxDevice())
    return nullptr;
  PrepareShadowCascades(data, light, outMatrices);
  const int size = CalculateShadowMapSize(data, light);
  const int type = light.GetType();
  const bool cube = type == kLightPoint;
  int width = size, height = size, colorFormat = 0;
  if (cube)
  {
    if (!gGraphicsCaps.hasRenderToCubemap)
      return nullptr;
  }
  else
  {
    height = data.cascadeCount == 2 ? size / 2 : size;
    colorFormat = gGraphicsCaps.hasNativeShadowMaps ? 3 : 1;
  }
  if (!FitShadowMapToBudget(width, height, colorFormat, cube, CalculateShadowMapBudgetKB()))
    return nullptr;
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  if (pool == nullptr)
    return nullptr;
  RenderTexture* rt = pool->GetTempBuffer(width, height, 1, colorFormat, cube, false, 1);
  if (rt == nullptr)
    return nullptr;
  rt->SetFilterMode(colorFormat == 3 ? 1 : 0);
  if (!rt->IsCreated() && !rt->Create())
  {
    pool->ReleaseTempBuffer(rt);
    return nullptr;
  }

  std::vector<ShadowCaster> casters;
  std::vector<ShadowCasterPart> parts;
  casters.reserve(64);
  parts.reserve(64);
  MinMaxBox casterBounds;
  IntermediateRendererList& oneFrame = const_cast<Camera&>(*data.camera).GetIntermediateRenderers();
  const size_t oneFrameLength = oneFrame.size();
  // Terrains add the casters their drawing left out for this camera (trees behind it).
  if (MonoMethod* terrainCasters = GetCommonScriptingClasses().cullAllTerrainsShadowCaster)
  {
    void* arguments[] = {GetOrCreateScriptWrapper(const_cast<Light*>(&light))};
    InvokeStaticMonoMethod(terrainCasters, arguments);
  }
  else if (const TerrainCullHost* host = GetTerrainCullHost(); host != nullptr && host->cullTerrainShadowCasters != nullptr)
    host->cullTerrainShadowCasters(const_cast<Camera&>(*data.camera), light, data.shadowDistance);
  CullShadowCasters(light, casterBounds, casters, parts, data, excludeLightmapped);
  if (casters.empty())
  {
    IntermediateRenderers::Clear(oneFrame, oneFrameLength);
    pool->ReleaseTempBuffer(rt);
    return nullptr;
  }
  if (!casterBounds.IsValid())
    casterBounds = receiverBounds;

  GfxDevice& device = GetGfxDevice();
  const float white[4] = {1, 1, 1, 1};
  // A depth map's colour is a stand-in buffer the device may add for the framebuffer's
  // sake; nothing samples it, so only its depth is cleared.
  const uint32_t mapClear = colorFormat == 0 ? kGfxClearAll : kGfxClearDepth | kGfxClearStencil;
  const Vector3f position = light.GetWorldPosition();
  if (cube)
  {
    SetBuiltinShadowVector("_LightPositionRange", Vector4f(position.x, position.y, position.z, 1.0f / light.GetRange()));
    for (int face = 0; face < 6; ++face)
    {
      RenderTexture::SetActive(rt, face, 0);
      device.Clear(kGfxClearAll, white, 1.0f, 0);
      Matrix4x4f viewProjection;
      Vector3f faceDirection;
      SetupCubeFaceShadowMatrices(position, light.GetRange(), face, viewProjection, faceDirection);
      Plane planes[6];
      ExtractPlanesFromMatrix(viewProjection, planes);
      for (ShadowCaster& c : casters)
        c.cascadeMask = TestAABBAgainstPlaneMask(*c.worldBounds, planes, 15) ? 1 : 0;
      RenderShadowCasters(0, casters, parts);
    }
  }
  else if (type == kLightDirectional)
  {
    RenderTexture::SetActive(rt, -1, 0);
    device.Clear(mapClear, white, 1.0f, 0);
    const int n = data.cascadeCount;
    const int columns = (n == 2 || n == 4) ? 2 : 1, rows = n == 4 ? 2 : 1;
    const int tileWidth = width / columns, tileHeight = height / rows;
    ShadowCascadeInfo infos[4];
    for (int i = 0; i < n; ++i)
    {
      infos[i].valid = CalculateDirectionalCascade(data, light, i, tileWidth, tileHeight, casterBounds, receiverBounds, infos[i]);
      outMatrices[i] = infos[i].shadowMatrix;
      // An invalid cascade's sphere holds nothing: its radius of -1e9 squared would hold everything.
      const float sqRadius = infos[i].valid ? infos[i].splitRadius * infos[i].splitRadius : -std::numeric_limits<float>::infinity();
      data.splitSpheres[i] = Vector4f(infos[i].splitCenter.x, infos[i].splitCenter.y, infos[i].splitCenter.z, sqRadius);
    }
    const Matrix4x4f lightMatrix = GetLightToWorldNoScale(light);
    CullCascadeCasters(casters, infos, n, lightMatrix, data);
    const int cells = (n == 2 || n == 4) ? n : 1;
    for (int i = 0; i < cells; ++i)
    {
      const ShadowCascadeInfo& info = infos[i];
      if (!info.valid)
      {
        outMatrices[i] = Matrix4x4f::Identity();
        continue;
      }
      const int c = i % columns, r = i / columns;
      device.SetProjectionMatrix(info.projection, true);
      device.SetViewMatrix(info.worldToLight);
      SetBuiltinShadowVector("zentu_LightShadowBias", Vector4f(device.GetProjectionMatrix()(2, 2) * -light.GetShadowSettings().m_Bias, 1, 0, 0));
      SetShadowProjectionParams(info.nearPlane, info.farPlane);
      Matrix4x4f tile = Matrix4x4f::Identity();
      tile(0, 0) = 1.0f / float(columns);
      tile(1, 1) = 1.0f / float(rows);
      tile(0, 3) = float(c) / float(columns);
      tile(1, 3) = float(r) / float(rows);
      outMatrices[i] = tile * info.shadowMatrix;
      const int x = c * tileWidth, y = r * tileHeight;
      if (n == 1)
        device.SetViewport(x + 1, y + 1, tileWidth - 2, tileHeight - 2);
      else
        device.SetViewport(x, y, tileWidth, tileHeight);
      RenderShadowCasters(i, casters, parts);
    }
  }
  else
  {
    RenderTexture::SetActive(rt, -1, 0);
    device.Clear(mapClear, white, 1.0f, 0);
    if (SetupSpotShadowMatrices(data, light, outMatrices[0]))
      RenderShadowCasters(0, casters, parts);
  }
  IntermediateRenderers::Clear(oneFrame, oneFrameLength);
  return rt;
}

void CleanupShadowBlurMaterials()
{
  for (int* kept : {&g_BlurMaterial, &g_RotatedBlurMaterial})
  {
    if (Material* m = dynamic_instanceID_cast<Material>(*kept))
      DeleteObject(m);
    *kept = 0;
  }
}

float ShadowBlurScreenFactor(float windowWidth, float windowHeight)
{
  const float s = (windowWidth / 640.0f) * (windowHeight / 480.0f);
  return s >= 1.0f ? std::min(s, 2.0f) : 1.0f;
}

RenderTexture* BlurScreenSpaceShadows(RenderTexture* collected, int, float cameraFar, float softness, float softnessFade)
{
  static const FastPropertyName blurParams("zentu_ShadowBlurParams");
  GetGlobalProperties().SetVector(blurParams.index, Vector4f(0.2f / cameraFar, (4.0f / cameraFar) * softnessFade, 0, 0));
  Material* plain = BlurMaterial(g_BlurMaterial, "Hidden/Shadow-ScreenBlur", "Shadow-ScreenBlur.shader");
  Material* rotated = BlurMaterial(g_RotatedBlurMaterial, "Hidden/Shadow-ScreenBlurRotated", "Shadow-ScreenBlurRotated.shader");
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  // Without the blur shader the hard shadows are used as collected.
  if (plain == nullptr && rotated == nullptr)
    return collected;
  if (pool == nullptr || collected == nullptr)
    return collected;
  collected->SetFilterMode(0);
  RenderTexture* dest = pool->GetTempBuffer(collected->GetWidth(), collected->GetHeight(), 0, 0, false, false, 1);
  if (dest == nullptr)
    return collected;
  RenderTexture::SetActive(dest, -1, 0);

  float s = 1.0f;
  if (RenderManager* manager = GetRenderManagerPtr())
    s = ShadowBlurScreenFactor(manager->GetWindowRect().width, manager->GetWindowRect().height);
  const int fill = LookupGpuPixelFillrate(gGraphicsCaps.vendorID, gGraphicsCaps.rendererID);
  const bool fast = fill >= 4000 || fill == -1;
  Material* material = plain;
  if (rotated != nullptr && rotated->GetShader() != nullptr && rotated->GetShader()->IsSupported() && fast)
  {
    material = rotated;
    softness *= 0.8f;
  }
  if (material == nullptr)
    material = rotated;
  static FastPropertyName offsetNames[8] = {FastPropertyName("_BlurOffsets0"), FastPropertyName("_BlurOffsets1"), FastPropertyName("_BlurOffsets2"),
                                            FastPropertyName("_BlurOffsets3"), FastPropertyName("_BlurOffsets4"), FastPropertyName("_BlurOffsets5"),
                                            FastPropertyName("_BlurOffsets6"), FastPropertyName("_BlurOffsets7")};
  for (int i = 0; i < 8; ++i)
    material->SetColor(offsetNames[i].index, ColorRGBAf(s * softness * collected->GetTexelSizeX() * kBlurOffsets[i][0],
                                                         s * softness * collected->GetTexelSizeY() * kBlurOffsets[i][1], 0, 0));
  static const FastPropertyName mainTex("_MainTex");
  material->SetTexture(mainTex.index, collected);
  GfxDevice& device = GetGfxDevice();
  DeviceMatrixState saved;
  saved.Save();
  LoadOrtho(-1.0f, 100.0f);
  if (material->SetPass(0, 0, true) != nullptr)
  {
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners)
    {
      device.ImmediateTexCoordAll(c[0], c[1], 0);
      device.ImmediateVertex(c[0], c[1], 0);
    }
    device.ImmediateEnd();
  }
  pool->ReleaseTempBuffer(collected);
  saved.Restore();
  return dest;
}

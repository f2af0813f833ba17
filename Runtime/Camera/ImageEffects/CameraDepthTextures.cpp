/*
 * Gives shaders a camera's depth and its view-space normals as global textures.
 * UpdateDepthTextures decides which are needed and has RenderDepthTexture draw the visible objects
 * again with a replacement shader; RenderListIntoDepthTextures adds objects drawn later, and
 * CombineDepthNormalsTexture builds the second texture from the light pre-pass's results instead.
 * In the mode, bit 1 asks for depth and bit 2 for depth-normals. The textures are borrowed from
 * the render buffer pool and have to be returned to it.
 */
#include "Runtime/Camera/ImageEffects/CameraDepthTextures.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageEffects/CameraBuiltinShaders.h"
#include "Runtime/Camera/ImageEffects/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/ImageEffects/ReplacementRendering.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TextureBinding.h"

namespace
{
// No device here samples a depth-stencil surface directly: depth always takes its own pass.
constexpr bool kHasSampledDepthStencil = false;
int s_CombineMaterial = 0;

void PublishGlobalTexture(const char* name, RenderTexture* texture)
{
  SetSheetTexture(GetGlobalProperties(), FastPropertyName(name).index, texture);
}

// Clears the caller's pointer even when the pool is already gone, so the slot never keeps a stale
// texture.
void ReleaseToPool(RenderTexture*& texture)
{
  if (texture != nullptr)
    if (RenderBufferManager* pool = GetRenderBufferManagerPointer())
      pool->ReleaseTempBuffer(texture);
  texture = nullptr;
}
}

Shader* GetCameraDepthTextureShader()
{
  return GetCameraBuiltinShader(kBuiltinDepthTexture);
}

Shader* GetCameraDepthNormalsTextureShader()
{
  return GetCameraBuiltinShader(kBuiltinDepthNormalsTexture);
}

// Works on a local copy of the mode, so the camera's own setting is left as it is.
void Camera::UpdateDepthTextures()
{
  const int softKeyword = GetShaderKeywordIndex(EngineString("SOFTPARTICLES_ON"));
  // The keyword is global and may still be on from another camera, so it starts off and is enabled
  // only where a depth texture is to be expected.
  DisableGlobalShaderKeyword(softKeyword);
  int mode = m_DepthTextureMode;
  QualitySettings* quality = GetQualitySettings();
  const bool soft = quality != nullptr && quality->GetCurrent().softParticles;
  const int path = GetRenderingPath();
  // Set ahead of the early returns below, because on this path the depth does not depend on the
  // pass drawn here.
  if (soft && path == 2)
    EnableGlobalShaderKeyword(softKeyword);
  if (path == 2)
  {
    // The light pre-pass makes these itself where it can.
    mode = kHasSampledDepthStencil ? mode & ~1 : mode | 1;
    mode &= ~2;
  }
  if (mode == 0 || !RenderTexture::IsEnabled() || gGraphicsCaps.shaderLevel < 20 || !gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth])
    return;
  // On the other paths soft particles need the depth pass below, so the keyword waits until the
  // mode and the device allow it.
  if (soft && (mode & 1) != 0)
    EnableGlobalShaderKeyword(softKeyword);
  if (!IsValidToRender())
    return;
  bool drawn = false;
  if ((mode & 1) != 0)
  {
    // White clears the depth to 1, the far end, so pixels that nothing covers read as farthest
    // away.
    RenderDepthTexture(m_DepthTexture, kRTFormatDepth, GetCameraDepthTextureShader(), ColorRGBAf(1, 1, 1, 1), "_CameraDepthTexture");
    drawn = true;
  }
  if ((mode & 2) != 0)
  {
    // A normal of (0, 0, 1) encodes to 0 / (1 + 1) * 0.28125 + 0.5 = 0.5 in red and green, so
    // empty pixels face the camera; blue and alpha at 1 put them at the far end.
    RenderDepthTexture(m_DepthNormalsTexture, kRTFormatARGB32, GetCameraDepthNormalsTextureShader(), ColorRGBAf(0.5f, 0.5f, 1, 1),
                       "_CameraDepthNormalsTexture");
    drawn = true;
  }
  if (drawn)
    RenderTexture::SetActive(nullptr);
}

void Camera::RenderDepthTexture(RenderTexture*& slot, int format, Shader* shader, const ColorRGBAf& clearColor, const char* property)
{
  if (shader == nullptr)
    return;
  // The previous texture goes back first, so the pool can hand it out again and the slot is null
  // if the request fails.
  ReleaseToPool(slot);
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  slot = pool != nullptr ? pool->GetTempBuffer(-1, -1, kDepthFormat16, format, false, false, 1) : nullptr;
  if (slot == nullptr)
    return;
  // The target is made active before the clear and the camera setup, which would otherwise hit
  // whatever was bound before.
  RenderTexture::SetActive(slot);
  GfxDevice& device = GetGfxDevice();
  const float color[4] = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
  device.Clear(kGfxClearAll, color, 1.0f, 0);
  SetupRenderTarget(0);
  device.SetProjectionMatrix(GetProjectionMatrix(), true);
  device.SetViewMatrix(GetWorldToCameraMatrix());
  SetCameraShaderProperties();
  // Raised for the nested draw only and lowered by the same amount right after, so the count
  // balances.
  AdjustCameraRenderDepth(1);
  // Uses the node list the camera has already culled, so culling has to come first. The RenderType
  // tag picks the subshader, and the built-in shaders here carry one for opaque objects only.
  RenderVisibleListWithReplacement(m_VisibleNodes, shader, "RenderType");
  AdjustCameraRenderDepth(-1);
  device.SetNormalizationMode(0, false);
  // Published last, so shaders see the new texture only once it is filled.
  PublishGlobalTexture(property, slot);
}

void Camera::ReleaseDepthTextures()
{
  ReleaseToPool(m_DepthTexture);
  ReleaseToPool(m_DepthNormalsTexture);
}

void Camera::RenderListIntoDepthTextures(RenderTexture* depth, RenderTexture* depthNormals, const std::vector<RenderQueueEntry>& list,
                                         bool depthIsComplete, bool afterOpaque)
{
  if (depth == nullptr || list.empty() || !HasGfxDevice())
    return;
  // The objects are tested against the scene's depth: without it they would cover what
  // stands in front of them (and a target with no depth draws to the screen instead).
  RenderTexture* target = dynamic_cast<RenderTexture*>(m_CurrentTargetTexture);
  // A target that is not a render texture, or has no depth, gives null and ends the call.
  RenderSurfaceHandle z = target != nullptr && target->GetDepthFormat() != kDepthFormatNone ? target->GetDepthSurfaceHandle() : nullptr;
  if (z == nullptr)
    return;
  const int width = target->GetDeviceWidth();
  const int height = target->GetDeviceHeight();
  // Back to the target the render loop draws into. Resolving it again from the camera
  // would lose one the loop took for this render (a deferred camera drawing to the screen).
  auto restore = [&]() {
    // A cubemap target needs the face being rendered; other targets take -1.
    RenderTexture::SetActive(target, target->GetIsCubemap() ? m_TargetCubeFace : -1);
    SetGLViewport(GetRenderRect());
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(GetProjectionMatrix(), true);
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetCameraShaderProperties();
  };
  if (!afterOpaque && kHasSampledDepthStencil && (m_DepthTextureMode & 1) != 0)
    if (Shader* shader = GetCameraDepthTextureShader())
    {
      if (depthIsComplete)
        RenderTexture::SetActive(depth);
      else
      {
        RenderSurfaceHandle color = depth->GetColorSurfaceHandle();
        SetActiveRenderSurfaces(1, &color, z, depth, width, height, -1, 0);
      }
      RenderQueueListWithReplacement(list, shader, "RenderType");
      restore();
    }
  if (depthNormals != nullptr && (m_DepthTextureMode & 2) != 0)
    if (Shader* shader = GetCameraDepthNormalsTextureShader())
    {
      // Colour goes to the depth-normals texture while depth stays the scene's own, so the added
      // objects are hidden by what already stands in front of them.
      RenderSurfaceHandle color = depthNormals->GetColorSurfaceHandle();
      SetActiveRenderSurfaces(1, &color, z, depthNormals, width, height, -1, 0);
      RenderQueueListWithReplacement(list, shader, "RenderType");
      // Leaves the loop's target and matrices bound again, as the caller goes on drawing into
      // them.
      restore();
    }
}

// The result is null on any failure, and then nothing is published. It changes the active render
// target and does not put the old one back.
RenderTexture* CombineDepthNormalsTexture(CameraRenderLoop& loop)
{
  Material* material = dynamic_instanceID_cast<Material>(s_CombineMaterial);
  // Made on the first call and found by its ID afterwards; a failure leaves 0, so the next call
  // tries again.
  if (material == nullptr)
  {
    Shader* shader = GetCameraBuiltinShader(kBuiltinCombineDepthNormals);
    material = shader != nullptr ? Material::CreateWithShader(shader, kHideRemovedComponent) : nullptr;
    s_CombineMaterial = material != nullptr ? material->GetInstanceID() : 0;
  }
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  if (material == nullptr || pool == nullptr || !HasGfxDevice())
    return nullptr;
  RenderTexture* texture = pool->GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, false, false, 0);
  if (texture == nullptr)
    return nullptr;
  RenderTexture::SetActive(texture);
  const float color[4] = {0.5f, 0.5f, 1.0f, 1.0f};
  GetGfxDevice().Clear(kGfxClearColor, color, 1.0f, 0);
  // No source is passed because the shader reads _CameraDepthTexture and _CameraNormalsTexture
  // itself, so both must be published before this call.
  ImageFilters::Blit(nullptr, texture, material, 0, false);
  // Once accepted, the loop keeps track of the texture. When it refuses, nobody else would return
  // it to the pool, so that happens here.
  if (!loop.AddTemporaryTexture(texture))
  {
    pool->ReleaseTempBuffer(texture);
    return nullptr;
  }
  PublishGlobalTexture("_CameraDepthNormalsTexture", texture);
  return texture;
}

void CleanupCameraDepthTextureMaterials()
{
  if (Material* material = dynamic_instanceID_cast<Material>(s_CombineMaterial))
    DeleteObject(material);
  // Forgetting the ID lets a later combine make a new material.
  s_CombineMaterial = 0;
}

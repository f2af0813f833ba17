// The camera's side of image effects: the script host's entries, the choice of the
// render target, and the render loop's effect stages.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageEffects/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptImageFilterHost.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
// A missing settings object counts as 0, so the callers see no multisampling rather than an error.
int AntiAliasing()
{
  QualitySettings* q = GetQualitySettings();
  return q != nullptr ? q->GetCurrent().antiAliasing : 0;
}

// The cast is unchecked: an ImageFilter with this callback must hold a MonoBehaviour.
// AddScriptImageFilter keeps that rule by taking one as its argument.
void InvokeScriptImageFilter(Object& behaviour, RenderTexture* source, RenderTexture* destination)
{
  static_cast<MonoBehaviour&>(behaviour).RenderImageFilter(source, destination);
}

Camera* CameraOf(MonoBehaviour& behaviour)
{
  GameObject* go = behaviour.GetGameObjectPtr();
  return go != nullptr ? go->QueryComponent<Camera>() : nullptr;
}

// Does nothing, without a message, when the behaviour has no game object or that object has no
// Camera.
void AddScriptImageFilter(MonoBehaviour& behaviour, bool transformsToLDR, bool opaque)
{
  if (Camera* camera = CameraOf(behaviour))
    camera->AddImageFilter(ImageFilter{&behaviour, &InvokeScriptImageFilter, transformsToLDR, opaque});
}

void RemoveScriptImageFilter(MonoBehaviour& behaviour)
{
  // The two false flags play no part here, because RemoveImageFilter matches on behaviour and
  // callback only. The callback has to be the same function that AddScriptImageFilter registered,
  // or no entry matches.
  if (Camera* camera = CameraOf(behaviour))
    camera->RemoveImageFilter(ImageFilter{&behaviour, &InvokeScriptImageFilter, false, false});
}

const ScriptImageFilterHost kScriptImageFilterHost = {&AddScriptImageFilter, &RemoveScriptImageFilter};

// The pool's size -1 is the pixel size of the camera being rendered.
bool CurrentCameraPixelSize(float& width, float& height)
{
  RenderManager* manager = GetRenderManagerPtr();
  Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
  if (camera == nullptr)
    return false;
  const Rectf rect = camera->GetPixelRect();
  width = rect.width;
  height = rect.height;
  return true;
}

// Fills x, y, width and height in that order, with fractions cut off. On false the caller's array
// is left untouched.
bool CurrentWindowRect(int rect[4])
{
  RenderManager* manager = GetRenderManagerPtr();
  if (manager == nullptr)
    return false;
  const Rectf window = manager->GetWindowRect();
  rect[0] = int(window.x);
  rect[1] = int(window.y);
  rect[2] = int(window.width);
  rect[3] = int(window.height);
  return true;
}

const RenderViewQueries kRenderViewQueries = {&CurrentCameraPixelSize, &CurrentWindowRect};
}

// Both tables are constants with static lifetime, so the installed pointers stay valid until a
// call with false sets them back to null.
void InstallCameraImageEffectHooks(bool install)
{
  SetScriptImageFilterHost(install ? &kScriptImageFilterHost : nullptr);
  SetRenderViewQueries(install ? &kRenderViewQueries : nullptr);
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
  m_RenderLoop->GetImageFilters().AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
  m_RenderLoop->GetImageFilters().RemoveImageFilter(filter);
}

// The order of the tests decides. Rendering path 2 answers true whatever the anti-aliasing; on
// another path, antiAliasing 4 on a multisampling device answers false even with opaque effects
// registered. Only then does the opaque list count.
bool Camera::UsesImageEffectTexture() const
{
  if (GetRenderingPath() == 2)
    return true;
  if (gGraphicsCaps.hasMultiSample && AntiAliasing() > 1)
    return false;
  return !m_RenderLoop->GetImageFilters().GetOpaqueFilters().empty();
}

// True means the scene is drawn straight to the screen and RunImageEffects copies it into a
// texture afterwards. A camera that has an image-effect texture or a RenderTexture target does not
// need that copy. The last test covers clear modes that keep colour already on the screen, which a
// temporary texture would not contain.
bool Camera::NeedsScreenGrabForImageEffects(bool usesImageEffectTexture) const
{
  if (usesImageEffectTexture || dynamic_cast<RenderTexture*>(GetTargetTexture()) != nullptr)
    return false;
  if (gGraphicsCaps.hasMultiSample && AntiAliasing() > 1)
    return true;
  return m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor;
}

void Camera::SetupRenderTarget(int renderFlags)
{
  ImageFilters& filters = m_RenderLoop->GetImageFilters();
  const bool intermediate = UsesImageEffectTexture();
  // Bit 4 has to be handled before a target is chosen: Prepare releases the old temporaries and
  // takes new ones, so a pointer read earlier could name a texture already back in the pool.
  if ((renderFlags & 4) != 0)
    filters.Prepare(intermediate, m_HDR && m_HDRPossible);
  RenderTexture* target = nullptr;
  if (!NeedsScreenGrabForImageEffects(intermediate))
  {
    // Bit 16 continues in the target the effects last left current; otherwise the scene starts in
    // the first target. When the chosen slot is empty, the camera's own target is used, and null
    // then means the screen.
    target = (renderFlags & 16) != 0 ? filters.GetCurrentTarget() : filters.GetFirstTarget();
    if (target == nullptr)
      target = dynamic_cast<RenderTexture*>(GetTargetTexture());
  }
  m_CurrentTargetTexture = target;
  RenderManager* manager = GetRenderManagerPtr();
  if (manager != nullptr)
    manager->SetCurrentViewport(RoundRectToPixels(GetScreenViewportRect()));
  if ((renderFlags & 2) != 0 && HasGfxDevice())
  {
    // The face index matters only for a cubemap target; -1 is passed for everything else.
    if (target == nullptr)
      RenderTexture::SetActive(nullptr, -1);
    else
      RenderTexture::SetActive(target, target->GetIsCubemap() ? m_TargetCubeFace : -1);
    SetGLViewport(target == nullptr ? GetScreenViewportRect() : GetRenderRect());
  }
  // Refreshed after Prepare has run, so a change in format support or anti-aliasing reaches the
  // choice of texture format at the next call.
  if (HasGfxDevice())
    m_HDRPossible = IsHDRPossible();
}

bool Camera::SupportsHDRRenderTextureFormat()
{
  if (!HasGfxDevice())
    return false;
  const int hdrFormat = GetGfxDevice().GetDefaultHDRRTFormat();
  // The range test comes first because the format is used as an index into the capability table.
  return hdrFormat >= 0 && hdrFormat < GraphicsCaps::kRenderTextureFormatFlags && gGraphicsCaps.supportsRenderTextureFormat[hdrFormat];
}

bool Camera::IsHDRPossible() const
{
  return SupportsHDRRenderTextureFormat() && (AntiAliasing() == 0 || GetRenderingPath() == 2);
}

bool CameraRenderLoop::RunImageEffects(RenderTexture* target, bool afterOpaque)
{
  Camera& camera = m_Camera;
  ImageFilters& filters = m_ImageFilters;
  const bool intermediate = camera.UsesImageEffectTexture();
  const bool grab = filters.HasAny() && camera.NeedsScreenGrabForImageEffects(intermediate);
  if (grab)
  {
    // The grab must land in the texture that DoRender will read as its source, so this choice
    // mirrors the one made there for the same stage.
    RenderTexture* source = afterOpaque ? filters.GetFirstTarget() : filters.GetSceneTarget(intermediate, grab);
    if (source != nullptr)
    {
      const PixelRect r = RoundRectToPixels(camera.GetScreenViewportRect());
      source->GrabPixels(r.x, r.y, r.width, r.height);
      source->SetTexelSizeYSign(false);
    }
  }
  // After false these filters no longer exist, so return without touching them, the loop or the
  // camera again.
  if (!filters.DoRender(target, intermediate, afterOpaque, grab, camera.IsHDRInUse()))
    return false;
  // Without targets (no effects) the camera keeps its own target.
  if (afterOpaque && !grab)
    if (RenderTexture* scene = filters.GetSceneTarget(intermediate, false))
      camera.SetCurrentTargetTexture(scene);
  return true;
}

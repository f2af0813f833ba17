// What a grab pass takes from the cameras: the current camera's screen rectangle copied
// into a temporary render texture of its size, published as a global texture sampled
// in screen space. Installed with the Camera class; the camera's render gives the grab
// textures back when its render loop ends.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/TextureBinding.h"

namespace
{
Camera* CurrentCamera()
{
  RenderManager* manager = GetRenderManagerPtr();
  return manager != nullptr ? manager->GetCurrentCamera() : nullptr;
}

bool HasCurrentCamera() { return CurrentCamera() != nullptr; }

bool RenderTexturesEnabled() { return RenderTexture::IsEnabled(); }

void* TakeGrabTexture()
{
  Camera* camera = CurrentCamera();
  RenderBufferManager* pool = GetRenderBufferManagerPointer();
  if (camera == nullptr || pool == nullptr)
    return nullptr;
  const PixelRect r = RoundRectToPixels(camera->GetScreenViewportRect());
  const int format = camera->IsHDRInUse() ? kRTFormatDefaultHDR : kRTFormatDefault;
  return pool->GetTempBuffer(r.width, r.height, kDepthFormat24, format, false, false, 0);
}

void ReleaseGrabTexture(void* texture)
{
  if (RenderBufferManager* pool = GetRenderBufferManagerPointer())
    pool->ReleaseTempBuffer(static_cast<RenderTexture*>(texture));
}

void GrabCameraPixels(void* texture)
{
  Camera* camera = CurrentCamera();
  if (camera == nullptr)
    return;
  RenderTexture* target = static_cast<RenderTexture*>(texture);
  const PixelRect r = RoundRectToPixels(camera->GetScreenViewportRect());
  target->GrabPixels(r.x, r.y, r.width, r.height);
  target->SetTexelSizeYSign(false);
}

// Eye-linear coordinates through the camera's projection and a bias into 0..1: a
// fixed-function pass samples the grabbed screen under each pixel.
void PublishGrabTexture(void* texture, int nameID)
{
  RenderTexture* grab = static_cast<RenderTexture*>(texture);
  grab->SetFilterMode(kTexFilterBilinear);
  TexEnv* env = SetSheetTexture(GetGlobalProperties(), nameID, grab);
  Camera* camera = CurrentCamera();
  if (env == nullptr || camera == nullptr || !HasGfxDevice())
    return;
  GfxDevice& device = GetGfxDevice();
  const float s = device.GetInvertProjectionMatrix() || device.UsesOpenGLConventions() ? 0.5f : -0.5f;
  Matrix4x4f bias = Matrix4x4f::Identity();
  bias.Get(0, 0) = 0.5f;
  bias.Get(0, 3) = 0.5f;
  bias.Get(1, 1) = s;
  bias.Get(1, 3) = 0.5f;
  bias.Get(2, 2) = 0.5f;
  bias.Get(2, 3) = 0.5f;
  env->SetTexGenMode(kTexGenEyeLinear);
  env->SetMatrix(bias * camera->GetProjectionMatrix());
}

const GrabPassServices kGrabPassServices = {&HasCurrentCamera, &RenderTexturesEnabled, &TakeGrabTexture,
                                            &ReleaseGrabTexture, &GrabCameraPixels, &PublishGrabTexture};
}

void InstallCameraGrabPassServices(bool install)
{
  if (install)
    SetGrabPassServices(&kGrabPassServices);
  else if (GetGrabPassServices() == &kGrabPassServices)
  {
    ResetGrabTextures();
    SetGrabPassServices(nullptr);
  }
}

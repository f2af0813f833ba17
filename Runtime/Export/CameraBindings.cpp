// Script access to cameras (ZentuEngine.Camera): settings, rectangles and point
// conversions. Values cross by address: Vector3 as x, y, z, Color as r, g, b, a,
// Rect as x, y, width, height.
#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  Camera& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Camera>(self); }

  float GetFieldOfView(MonoObject* self) { return Self(self).GetFov(); }
  void SetFieldOfView(MonoObject* self, float v) { Self(self).SetFov(v); }
  float GetNearClipPlane(MonoObject* self) { return Self(self).GetNear(); }
  void SetNearClipPlane(MonoObject* self, float v) { Self(self).SetNear(v); }
  float GetFarClipPlane(MonoObject* self) { return Self(self).GetFar(); }
  void SetFarClipPlane(MonoObject* self, float v) { Self(self).SetFar(v); }
  float GetOrthographicSize(MonoObject* self) { return Self(self).GetOrthographicSize(); }
  void SetOrthographicSize(MonoObject* self, float v) { Self(self).SetOrthographicSize(v); }
  bool GetOrthographic(MonoObject* self) { return Self(self).GetOrthographic(); }
  void SetOrthographic(MonoObject* self, bool v) { Self(self).SetOrthographic(v); }
  float GetDepth(MonoObject* self) { return Self(self).GetDepth(); }
  void SetDepth(MonoObject* self, float v) { Self(self).SetDepth(v); }
  float GetAspect(MonoObject* self) { return Self(self).GetAspect(); }
  void SetAspect(MonoObject* self, float v) { Self(self).SetAspect(v); }
  void ResetAspect(MonoObject* self) { Self(self).ResetAspect(); }
  int GetCullingMask(MonoObject* self) { return int(Self(self).GetCullingMask()); }
  void SetCullingMask(MonoObject* self, int v) { Self(self).SetCullingMask(UInt32(v)); }
  int GetClearFlags(MonoObject* self) { return Self(self).GetClearFlags(); }
  void SetClearFlags(MonoObject* self, int v) { Self(self).SetClearFlags(v); }
  void GetBackgroundColor(MonoObject* self, ColorRGBAf* out) { *out = Self(self).GetBackgroundColor(); }
  void SetBackgroundColor(MonoObject* self, const ColorRGBAf* v) { Self(self).SetBackgroundColor(*v); }
  void GetRect(MonoObject* self, Rectf* out) { *out = Self(self).GetNormalizedViewportRect(); }
  void SetRect(MonoObject* self, const Rectf* v) { Self(self).SetNormalizedViewportRect(*v); }
  void GetPixelRect(MonoObject* self, Rectf* out) { *out = Self(self).GetPixelRect(); }
  void SetPixelRect(MonoObject* self, const Rectf* v) { Self(self).SetPixelRect(*v); }
  float GetPixelWidth(MonoObject* self) { return Self(self).GetPixelRect().width; }
  float GetPixelHeight(MonoObject* self) { return Self(self).GetPixelRect().height; }
  void GetVelocity(MonoObject* self, Vector3f* out) { *out = Self(self).GetVelocity(); }

  void WorldToScreenPoint(MonoObject* self, const Vector3f* p, Vector3f* out) { *out = Self(self).WorldToScreenPoint(*p); }
  void WorldToViewportPoint(MonoObject* self, const Vector3f* p, Vector3f* out) { *out = Self(self).WorldToViewportPoint(*p); }
  void ViewportToWorldPoint(MonoObject* self, const Vector3f* p, Vector3f* out) { *out = Self(self).ViewportToWorldPoint(*p); }
  void ScreenToWorldPoint(MonoObject* self, const Vector3f* p, Vector3f* out) { *out = Self(self).ScreenToWorldPoint(*p); }
  void ScreenToViewportPoint(MonoObject* self, const Vector3f* p, Vector3f* out) { *out = Self(self).ScreenToViewportPoint(*p); }
  void ViewportToScreenPoint(MonoObject* self, const Vector3f* p, Vector3f* out) { *out = Self(self).ViewportToScreenPoint(*p); }

  void SetLayerCullDistances(MonoObject* self, MonoArray* values)
  {
    Camera& camera = Self(self);
    if (values == nullptr)
      RaiseNullReferenceException();
    if (GetMonoArrayLength(values) != 32)
      RaiseZentuException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    camera.SetLayerCullDistances(GetMonoArrayElements<float>(values), 32);
  }

  MonoArray* GetLayerCullDistances(MonoObject* self)
  {
    Camera& camera = Self(self);
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().floatSingle, 32);
    std::memcpy(GetMonoArrayElements<float>(array), camera.GetLayerCullDistances(), 32 * sizeof(float));
    return array;
  }

  bool GetLayerCullSpherical(MonoObject* self) { return Self(self).GetLayerCullSpherical(); }
  void SetLayerCullSpherical(MonoObject* self, bool v) { Self(self).SetLayerCullSpherical(v); }

  MonoObject* GetCurrent()
  {
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    return camera != nullptr ? GetOrCreateScriptWrapper(camera) : nullptr;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_fieldOfView", &GetFieldOfView);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_fieldOfView", &SetFieldOfView);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_nearClipPlane", &GetNearClipPlane);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_nearClipPlane", &SetNearClipPlane);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_farClipPlane", &GetFarClipPlane);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_farClipPlane", &SetFarClipPlane);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_orthographicSize", &GetOrthographicSize);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_orthographicSize", &SetOrthographicSize);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_orthographic", &GetOrthographic);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_orthographic", &SetOrthographic);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_depth", &GetDepth);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_depth", &SetDepth);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_aspect", &GetAspect);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_aspect", &SetAspect);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_CALL_ResetAspect", &ResetAspect);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_cullingMask", &GetCullingMask);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_cullingMask", &SetCullingMask);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_clearFlags", &GetClearFlags);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_clearFlags", &SetClearFlags);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_get_backgroundColor", &GetBackgroundColor);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_set_backgroundColor", &SetBackgroundColor);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_get_rect", &GetRect);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_set_rect", &SetRect);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_get_pixelRect", &GetPixelRect);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_set_pixelRect", &SetPixelRect);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_pixelWidth", &GetPixelWidth);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_pixelHeight", &GetPixelHeight);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_get_velocity", &GetVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_CALL_WorldToScreenPoint", &WorldToScreenPoint);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_CALL_WorldToViewportPoint", &WorldToViewportPoint);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint", &ViewportToWorldPoint);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint", &ScreenToWorldPoint);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint", &ScreenToViewportPoint);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_CALL_ViewportToScreenPoint", &ViewportToScreenPoint);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_current", &GetCurrent);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_layerCullDistances", &GetLayerCullDistances);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_layerCullDistances", &SetLayerCullDistances);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_layerCullSpherical", &GetLayerCullSpherical);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_layerCullSpherical", &SetLayerCullSpherical);

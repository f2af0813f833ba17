// Script access to cameras (ZentuEngine.Camera): settings, rectangles and point
// conversions. Values cross by address: Vector3 as x, y, z, Color as r, g, b, a,
// Rect as x, y, width, height.
#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameObjects/GameObjectQueries.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Turns the managed wrapper into the native camera for the instance bindings below. The result
  // is dereferenced without a null check, which relies on the resolve call raising a managed
  // exception instead of returning null. A binding that accepts a missing object uses
  // ResolveScriptObject instead and tests the pointer itself, as SetupCurrent and CopyFrom do for
  // their arguments.
  Camera& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Camera>(self); }

  // Scalars travel by value in both directions, so these accessors only resolve self and forward.
  // No range is applied on this side; the number from the script reaches the camera's setter as it
  // was given.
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
  // The mask is unsigned in the engine and signed in scripts, so both directions cast and keep the
  // bit pattern. A script value of -1 becomes 0xFFFFFFFF, all 32 bits set, and reads back as -1.
  int GetCullingMask(MonoObject* self) { return int(Self(self).GetCullingMask()); }
  void SetCullingMask(MonoObject* self, int v) { Self(self).SetCullingMask(UInt32(v)); }
  int GetClearFlags(MonoObject* self) { return Self(self).GetClearFlags(); }
  void SetClearFlags(MonoObject* self, int v) { Self(self).SetClearFlags(v); }
  // Structs come back through an address supplied by the caller instead of a return value. The
  // assignment runs only after self has been resolved, so when that raises, out keeps its former
  // contents. The setters take a const address and read it during the call.
  void GetBackgroundColor(MonoObject* self, ColorRGBAf* out) { *out = Self(self).GetBackgroundColor(); }
  void SetBackgroundColor(MonoObject* self, const ColorRGBAf* v) { Self(self).SetBackgroundColor(*v); }
  void GetRect(MonoObject* self, Rectf* out) { *out = Self(self).GetNormalizedViewportRect(); }
  void SetRect(MonoObject* self, const Rectf* v) { Self(self).SetNormalizedViewportRect(*v); }
  void GetPixelRect(MonoObject* self, Rectf* out) { *out = Self(self).GetPixelRect(); }
  void SetPixelRect(MonoObject* self, const Rectf* v) { Self(self).SetPixelRect(*v); }
  // Takes the width from the same rectangle that GetPixelRect returns, so the two agree for an
  // unchanged camera: a pixel rectangle of 0, 0, 400, 300 gives 400 here and 300 from
  // GetPixelHeight.
  float GetPixelWidth(MonoObject* self) { return Self(self).GetPixelRect().width; }
  float GetPixelHeight(MonoObject* self) { return Self(self).GetPixelRect().height; }
  void GetVelocity(MonoObject* self, Vector3f* out) { *out = Self(self).GetVelocity(); }

  // The six conversions share one shape: p is read, the camera computes, and the result is copied
  // to out. All three components go in and come out, unlike the ray functions further down, which
  // use only x and y.
  void WorldToScreenPoint(MonoObject* self, const Vector3f* p, Vector3f* out) { *out = Self(self).WorldToScreenPoint(*p); }
  void WorldToViewportPoint(MonoObject* self, const Vector3f* p, Vector3f* out) { *out = Self(self).WorldToViewportPoint(*p); }
  void ViewportToWorldPoint(MonoObject* self, const Vector3f* p, Vector3f* out) { *out = Self(self).ViewportToWorldPoint(*p); }
  void ScreenToWorldPoint(MonoObject* self, const Vector3f* p, Vector3f* out) { *out = Self(self).ScreenToWorldPoint(*p); }
  void ScreenToViewportPoint(MonoObject* self, const Vector3f* p, Vector3f* out) { *out = Self(self).ScreenToViewportPoint(*p); }
  void ViewportToScreenPoint(MonoObject* self, const Vector3f* p, Vector3f* out) { *out = Self(self).ViewportToScreenPoint(*p); }

  void SetLayerCullDistances(MonoObject* self, MonoArray* values)
  {
    // The argument, null and length, is checked before self.
    if (values == nullptr)
      RaiseNullReferenceExceptionFormat("(null)");
    // The length must match exactly, so 31 and 33 are both refused. The copy below passes a fixed
    // 32 and does not look at the array's length again, which makes this test the one that keeps
    // it within the array. The code after both tests counts on the raise calls not returning.
    if (GetMonoArrayLength(values) != 32)
      RaiseZentuException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    Camera& camera = Self(self);
    // Hands over a pointer straight into the managed array's storage, without a temporary copy.
    // The count must stay equal to the length tested above.
    camera.SetLayerCullDistances(GetMonoArrayElements<float>(values), 32);
  }

  MonoArray* GetLayerCullDistances(MonoObject* self)
  {
    // Resolved before the array is created, so an invalid self raises without allocating anything.
    Camera& camera = Self(self);
    // A new array is made on each call. Writing to its elements in a script therefore leaves the
    // camera unchanged until the array is assigned back through SetLayerCullDistances.
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().floatSingle, 32);
    // Copies 32 * 4 = 128 bytes in one block. This needs the element class chosen above to have
    // the size of a native float, and the camera's table to hold at least 32 entries. Changing the
    // count means changing it here, in the allocation and in the setter.
    std::memcpy(GetMonoArrayElements<float>(array), camera.GetLayerCullDistances(), 32 * sizeof(float));
    return array;
  }

  bool GetLayerCullSpherical(MonoObject* self) { return Self(self).GetLayerCullSpherical(); }
  void SetLayerCullSpherical(MonoObject* self, bool v) { Self(self).SetLayerCullSpherical(v); }

  // The stored path (-1: the player settings' one).
  int GetRenderingPath(MonoObject* self) { return Self(self).GetRenderingPathSetting(); }
  // Takes -1 like any other value, which hands the choice back to the player settings. What a
  // script writes here can differ from what GetActualRenderingPath reports, since that one returns
  // the resolved path.
  void SetRenderingPath(MonoObject* self, int v) { Self(self).SetRenderingPath(v); }
  // The path the player settings and the device leave (deferred where the device allows it).
  int GetActualRenderingPath(MonoObject* self) { return Self(self).GetRenderingPath(); }
  // Reports the effective state, not just the stored switch: both the camera's setting and
  // IsHDRPossible must hold. A script can therefore set true through SetHDR and still read false,
  // for example when the setting is on but HDR is not possible.
  bool GetHDR(MonoObject* self)
  {
    Camera& camera = Self(self);
    return camera.GetHDR() && camera.IsHDRPossible();
  }
  void SetHDR(MonoObject* self, bool v) { Self(self).SetHDR(v); }
  bool GetUseOcclusionCulling(MonoObject* self) { return Self(self).GetUseOcclusionCulling(); }
  void SetUseOcclusionCulling(MonoObject* self, bool v) { Self(self).SetUseOcclusionCulling(v); }
  int GetDepthTextureMode(MonoObject* self) { return Self(self).GetDepthTextureMode(); }
  void SetDepthTextureMode(MonoObject* self, int v) { Self(self).SetDepthTextureMode(v); }

  MonoObject* GetTargetTexture(MonoObject* self)
  {
    // The camera gives out its target as an instance ID, so the ID is first turned into a
    // RenderTexture and then into a script wrapper. The setter works the other way round with a
    // resolved pointer.
    return GetOrCreateScriptWrapper(dynamic_instanceID_cast<RenderTexture>(Self(self).GetTargetTextureInstanceID()));
  }
  void SetTargetTexture(MonoObject* self, MonoObject* texture)
  {
    // Resolved without raising, because no texture is a valid argument here: a null or destroyed
    // one reaches the camera as a null target. Only an invalid self raises.
    RenderTexture* target = ResolveScriptObject<RenderTexture>(texture);
    Self(self).SetTargetTexture(target);
  }

  // Read only for scripts: this matrix has no setter among the bindings, while the world-to-camera
  // and projection matrices each have a getter, a setter and a reset. Matrices cross as one whole
  // struct, so the managed layout has to match Matrix4x4f.
  void GetCameraToWorld(MonoObject* self, Matrix4x4f* out) { *out = Self(self).GetCameraToWorldMatrix(); }
  void GetWorldToCamera(MonoObject* self, Matrix4x4f* out) { *out = Self(self).GetWorldToCameraMatrix(); }
  void SetWorldToCamera(MonoObject* self, const Matrix4x4f* v) { Self(self).SetWorldToCameraMatrix(*v); }
  void ResetWorldToCamera(MonoObject* self) { Self(self).ResetWorldToCameraMatrix(); }
  void GetProjection(MonoObject* self, Matrix4x4f* out) { *out = Self(self).GetProjectionMatrix(); }
  void SetProjection(MonoObject* self, const Matrix4x4f* v) { Self(self).SetProjectionMatrix(*v); }
  void ResetProjection(MonoObject* self) { Self(self).ResetProjectionMatrix(); }

  // Only x and y are used and z is dropped, so the points 0.5, 0.5, 0 and 0.5, 0.5, 10 give the
  // same ray. The same holds for ScreenPointToRay.
  void ViewportPointToRay(MonoObject* self, const Vector3f* p, Ray* out) { *out = Self(self).ViewportPointToRay(Vector2f(p->x, p->y)); }
  void ScreenPointToRay(MonoObject* self, const Vector3f* p, Ray* out) { *out = Self(self).ScreenPointToRay(Vector2f(p->x, p->y)); }

  MonoObject* GetMain() { return GetOrCreateScriptWrapper(FindMainCamera()); }
  MonoArray* GetAllCameras()
  {
    // Without a render manager the local list stays empty, so the script receives an array of
    // length 0 and not null, and can loop over it without a test.
    RenderManager* manager = GetRenderManagerPtr();
    std::vector<Camera*> cameras;
    if (manager != nullptr)
      cameras = manager->GetAllCameras();
    // The length is taken from the local list, which does not change afterwards. The loop below
    // therefore fills each slot exactly once and in the order the manager listed the cameras.
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().camera, cameras.size());
    for (size_t i = 0; i < cameras.size(); ++i)
      GetMonoArrayElements<MonoObject*>(array)[i] = GetOrCreateScriptWrapper(cameras[i]);
    return array;
  }
  // Works without a camera, since the size belongs to the screen. Before a screen manager exists
  // both functions answer 0 instead of failing, so a caller that divides by the result must allow
  // for zero. Otherwise the size is converted to float, 1920 becoming 1920.0.
  float GetScreenWidth() { ScreenManager* screen = GetScreenManagerPtr(); return screen != nullptr ? float(screen->GetWidth()) : 0.0f; }
  float GetScreenHeight() { ScreenManager* screen = GetScreenManagerPtr(); return screen != nullptr ? float(screen->GetHeight()) : 0.0f; }

  void DoClear(MonoObject* self)
  {
    // Resolved ahead of the device test, so an invalid self raises even when there is no graphics
    // device. With a valid camera and no device, the call does nothing.
    Camera& camera = Self(self);
    if (HasGfxDevice())
      camera.Clear();
  }

  // Common path of Render, RenderDontRestore and RenderWithShader, which differ only in the flags
  // and in the optional shader and tag. The defaults stand for a render without a replacement
  // shader. The tag is a borrowed pointer and has to stay valid until RenderCameraNow returns.
  void RenderWithFlags(Camera& camera, int flags, Shader* replacement = nullptr, const char* tag = "")
  {
    RenderCameraNow(camera, flags, replacement, tag);
  }
  void Render(MonoObject* self) { RenderWithFlags(Self(self), 2); }
  // A missing cubemap is refused before self is resolved.
  bool RenderToCubemapTexture(MonoObject* self, MonoObject* cubemap, int faceMask)
  {
    // The wrapper must resolve to a Cubemap; RenderToCubemapRT is the counterpart for a
    // RenderTexture. A missing target is logged and answered with false, not raised, so a script
    // learns of it from the return value. The face mask goes through unchanged.
    Cubemap* target = ResolveScriptObject<Cubemap>(cubemap);
    if (target == nullptr)
    {
      ErrorString("Cubemap must not be null");
      return false;
    }
    return Self(self).RenderToCubemapTexture(target, faceMask);
  }
  bool RenderToCubemapRT(MonoObject* self, MonoObject* cubemap, int faceMask)
  {
    // Same order as for a Cubemap: the target is tested first, so with both arguments invalid the
    // script gets the logged error and false, and no exception from self.
    RenderTexture* target = ResolveScriptObject<RenderTexture>(cubemap);
    if (target == nullptr)
    {
      ErrorString("Cubemap must not be null");
      return false;
    }
    return Self(self).RenderToCubemap(target, faceMask);
  }
  // Passes 10, which is the 2 used by Render plus 8, so the two calls take the same path and
  // differ only in that added bit.
  void RenderDontRestore(MonoObject* self) { RenderWithFlags(Self(self), 10); }
  void RenderWithShader(MonoObject* self, MonoObject* shader, MonoString* tag)
  {
    // An explicit shader: no messages, effects or GUI; a null one renders normally.
    Shader* replacement = ResolveScriptObject<Shader>(shader);
    // The converted tag is a temporary string that lives until the end of this statement, which
    // covers the whole render. Splitting the statement and keeping only the c_str pointer would
    // leave it dangling.
    RenderWithFlags(Self(self), 2, replacement, MonoStringToEngineString(tag).c_str());
  }
  void SetReplacementShader(MonoObject* self, MonoObject* shader, MonoString* tag)
  {
    Camera& camera = Self(self);
    // Stores a choice on the camera instead of rendering at once, and names the shader by instance
    // ID where RenderWithShader passes a resolved pointer. The tag's characters are valid only
    // during this call, because the string behind them is a temporary.
    camera.SetReplacementShader(GetWrapperInstanceID(shader), MonoStringToEngineString(tag).c_str());
  }
  // Goes through the same camera setter as SetReplacementShader, with ID 0 in place of a shader,
  // so setting and resetting share one route.
  void ResetReplacementShader(MonoObject* self) { Self(self).SetReplacementShader(0, ""); }

  // A null or destroyed camera targets the back buffer with no current camera.
  void SetupCurrent(MonoObject* cam)
  {
    // Uses the resolve call that does not raise, because null is a meaningful argument here and
    // selects the back buffer branch below.
    Camera* camera = ResolveScriptObject<Camera>(cam);
    RenderManager* manager = GetRenderManagerPtr();
    // Done before the null test so that a null camera also replaces the previous one; GetCurrent
    // then returns null. If the early return came first, the old camera would remain current.
    if (manager != nullptr)
      manager->SetCurrentCamera(camera);
    if (camera == nullptr)
    {
      // Replaces the active render texture, which could otherwise still be the target of an
      // earlier camera. The return is required, since the setup below dereferences the camera.
      RenderTexture::SetActive(nullptr);
      return;
    }
    // Target, viewport, matrices and the camera's shader values, as a camera render sets them.
    camera->SetupRender(3);
  }

  void CopyFrom(MonoObject* self, MonoObject* other)
  {
    // The source is tested before self is resolved. A null or destroyed source is logged and
    // leaves self untouched, while an invalid self raises once the source has passed.
    Camera* source = ResolveScriptObject<Camera>(other);
    if (source == nullptr)
    {
      ErrorString("Camera to copy from must not be null");
      return;
    }
    Self(self).CopyFrom(*source);
  }

  // Ignores its argument and answers true without resolving it, so it does not raise even for a
  // destroyed camera.
  bool IsFiltered(MonoObject*) { return true; }

  MonoObject* GetCurrent()
  {
    RenderManager* manager = GetRenderManagerPtr();
    // Two cases lead to null: no render manager, or a manager with no current camera, as after
    // SetupCurrent with null. Both are settled here, and a wrapper is requested only for an
    // existing camera.
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    return camera != nullptr ? GetOrCreateScriptWrapper(camera) : nullptr;
  }
}

// Each string ties a managed method to one function above. The C++ function can be renamed freely,
// but the string must match the managed class and method name, and the parameters must match the
// managed declaration in order and type.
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
// The INTERNAL_get_ and INTERNAL_set_ names mark properties whose struct value crosses by address.
// Scalar properties use the plain get_ and set_ names, so changing how a value crosses also means
// changing its name here.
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
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_renderingPath", &GetRenderingPath);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_renderingPath", &SetRenderingPath);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_actualRenderingPath", &GetActualRenderingPath);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_hdr", &GetHDR);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_hdr", &SetHDR);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_useOcclusionCulling", &GetUseOcclusionCulling);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_useOcclusionCulling", &SetUseOcclusionCulling);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_depthTextureMode", &GetDepthTextureMode);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_depthTextureMode", &SetDepthTextureMode);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_targetTexture", &GetTargetTexture);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::set_targetTexture", &SetTargetTexture);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_get_cameraToWorldMatrix", &GetCameraToWorld);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_get_worldToCameraMatrix", &GetWorldToCamera);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_set_worldToCameraMatrix", &SetWorldToCamera);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_CALL_ResetWorldToCameraMatrix", &ResetWorldToCamera);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_get_projectionMatrix", &GetProjection);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_set_projectionMatrix", &SetProjection);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_CALL_ResetProjectionMatrix", &ResetProjection);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_CALL_ViewportPointToRay", &ViewportPointToRay);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_CALL_ScreenPointToRay", &ScreenPointToRay);
// The functions for main, allCameras, current and the screen size take no self, so their managed
// counterparts have to be static.
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_main", &GetMain);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::get_allCameras", &GetAllCameras);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::GetScreenWidth", &GetScreenWidth);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::GetScreenHeight", &GetScreenHeight);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::DoClear", &DoClear);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::Render", &Render);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::RenderDontRestore", &RenderDontRestore);
// Two names for two target types: the managed side chooses between Cubemap and RenderTexture by
// the method it calls, as each function resolves only its own type.
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::Internal_RenderToCubemapTexture", &RenderToCubemapTexture);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::Internal_RenderToCubemapRT", &RenderToCubemapRT);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::RenderWithShader", &RenderWithShader);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::SetReplacementShader", &SetReplacementShader);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::INTERNAL_CALL_ResetReplacementShader", &ResetReplacementShader);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::SetupCurrent", &SetupCurrent);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::CopyFrom", &CopyFrom);
REGISTER_INTERNAL_CALL("ZentuEngine.Camera::IsFiltered", &IsFiltered);

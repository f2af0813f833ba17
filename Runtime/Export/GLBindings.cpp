// Script access to the device in immediate mode (ZentuEngine.GL): matrices and their
// stacks, clears, the viewport, and vertices given between Begin and End.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Lighting/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Script modes (lines 1, triangles 4, strip 5, quads 7) as the device's primitives.
  int DevicePrimitive(int mode)
  {
    // The two numberings differ in order as well as in value, so a script mode must not reach the
    // device unmapped: triangles are 4 for a script and 0 for the device. Since 0 is a real
    // primitive, -1 marks an unknown mode.
    switch (mode)
    {
      case 1: return 3;
      case 4: return 0;
      case 5: return 1;
      case 7: return 2;
      default: return -1;
    }
  }

  void Begin(int mode)
  {
    const int primitive = DevicePrimitive(mode);
    // The mode is checked before the device, so a bad one raises even when there is no device.
    // Mode 2, for instance, maps to -1 and raises, while mode 7 maps to 2 and goes on.
    if (primitive < 0)
      RaiseZentuException("Invalid mode for GL.Begin");
    if (HasGfxDevice())
      GetGfxDevice().ImmediateBegin(primitive);
  }
  void End() { if (HasGfxDevice()) GetGfxDevice().ImmediateEnd(); }
  void Vertex3(float x, float y, float z) { if (HasGfxDevice()) GetGfxDevice().ImmediateVertex(x, y, z); }
  void Vertex(const Vector3f* v) { Vertex3(v->x, v->y, v->z); }
  void Color(const ColorRGBAf* c) { if (HasGfxDevice()) GetGfxDevice().ImmediateColor(c->r, c->g, c->b, c->a); }
  // Sets the coordinate through the device's call for all units at once; MultiTexCoord3 sets a
  // single unit. The two-component and vector forms end up here, with z as 0 when only x and y are
  // given.
  void TexCoord3(float x, float y, float z) { if (HasGfxDevice()) GetGfxDevice().ImmediateTexCoordAll(x, y, z); }
  void TexCoord2(float x, float y) { TexCoord3(x, y, 0.0f); }
  void TexCoord(const Vector3f* v) { TexCoord3(v->x, v->y, v->z); }
  // A unit the device does not have is left alone.
  void MultiTexCoord3(int unit, float x, float y, float z)
  {
    // With maxTexCoords at 8, units 0 to 7 pass, and -1 and 8 return without a raise.
    if (unit < 0 || unit >= gGraphicsCaps.maxTexCoords || !HasGfxDevice())
      return;
    GetGfxDevice().ImmediateTexCoord(unit, x, y, z);
  }
  void MultiTexCoord2(int unit, float x, float y) { MultiTexCoord3(unit, x, y, 0.0f); }
  void MultiTexCoord(int unit, const Vector3f* v) { MultiTexCoord3(unit, v->x, v->y, v->z); }

  void LoadOrthoCall() { LoadOrtho(-1.0f, 100.0f); }
  void LoadPixelMatrixCall()
  {
    // Without a render manager or a current camera nothing is loaded, and the matrices stay as
    // they were.
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera != nullptr)
      LoadPixelMatrix(camera->GetPixelRect(), true, false);
  }
  void LoadPixelMatrixArgs(float left, float right, float bottom, float top)
  {
    // The script gives edges but the rectangle takes an origin and a size: left 100, right 500,
    // bottom 50, top 350 become x 100, y 50, width 400, height 300. A top below the bottom gives a
    // negative height, which is passed on as it is.
    LoadPixelMatrix(Rectf(left, bottom, right - left, top - bottom), true, false);
  }
  void Viewport(const Rectf* rect) { SetGLViewport(*rect); }
  void LoadProjectionMatrix(const Matrix4x4f* m) { if (HasGfxDevice()) GetGfxDevice().SetProjectionMatrix(*m, true); }
  // Resets the view matrix only; the world matrix that MultMatrix sets and the projection are not
  // touched here.
  void LoadIdentity() { if (HasGfxDevice()) GetGfxDevice().SetViewMatrix(Matrix4x4f::Identity()); }
  void GetModelView(Matrix4x4f* out)
  {
    *out = Matrix4x4f::Identity();
    // The result was set to identity first, so a script without a device still reads a valid
    // matrix. With a device it reads world and view combined.
    if (HasGfxDevice())
      GetGfxDevice().GetWorldViewMatrix(*out);
  }
  void SetModelView(const Matrix4x4f* m) { if (HasGfxDevice()) GetGfxDevice().SetViewMatrix(*m); }
  void MultMatrix(const Matrix4x4f* m) { if (HasGfxDevice()) GetGfxDevice().SetWorldMatrix(*m); }
  void PushMatrix() { if (HasGfxDevice()) PushDeviceMatrices(); }
  void PopMatrix() { if (HasGfxDevice()) PopDeviceMatrices(); }

  void GetGPUProjectionMatrix(const Matrix4x4f* m, bool renderIntoTexture, Matrix4x4f* out)
  {
    *out = *m;
    // No device counts as OpenGL conventions. The last argument below is then false whatever the
    // script asked; it is true only for a device with other conventions that renders into a
    // texture.
    const bool openGL = !HasGfxDevice() || GetGfxDevice().UsesOpenGLConventions();
    MakeGPUProjectionMatrix(*out, openGL, !openGL && renderIntoTexture);
  }
  void SetRevertBackfacing(bool revert) { if (HasGfxDevice()) GetGfxDevice().SetUserBackfaceMode(revert); }
  void Clear(bool clearDepth, bool clearColor, const ColorRGBAf* c)
  {
    if (!HasGfxDevice())
      return;
    uint32_t flags = 0;
    if (clearColor)
      flags |= kGfxClearColor;
    // Stencil has no switch of its own for scripts: it is cleared along with depth, to the 0
    // passed below, while depth is cleared to 1.
    if (clearDepth)
      flags |= kGfxClearDepth | kGfxClearStencil;
    const float color[4] = {c->r, c->g, c->b, c->a};
    GetGfxDevice().Clear(flags, color, 1.0f, 0);
  }
  void InvalidateState()
  {
    if (!HasGfxDevice())
      return;
    // The matrices are saved around the invalidation and restored after it, so the script goes on
    // with those it had set. The push and the pop must stay paired.
    PushDeviceMatrices();
    GetGfxDevice().InvalidateState();
    PopDeviceMatrices();
  }
  void IssuePluginEvent(int eventID) { if (HasGfxDevice()) GetGfxDevice().IssuePluginEvent(eventID); }
  void ClearWithSkyboxCall(bool clearDepth, MonoObject* camera)
  {
    // The camera is resolved only when there is a device, and the result is passed on without a
    // check here.
    if (HasGfxDevice())
      ClearWithSkybox(clearDepth, ResolveScriptObject<Camera>(camera));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.GL::Vertex3", &Vertex3);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::INTERNAL_CALL_Vertex", &Vertex);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::INTERNAL_CALL_Color", &Color);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::INTERNAL_CALL_TexCoord", &TexCoord);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::TexCoord2", &TexCoord2);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::TexCoord3", &TexCoord3);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::MultiTexCoord2", &MultiTexCoord2);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::MultiTexCoord3", &MultiTexCoord3);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::INTERNAL_CALL_MultiTexCoord", &MultiTexCoord);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::Begin", &Begin);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::End", &End);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::LoadOrtho", &LoadOrthoCall);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::LoadPixelMatrix", &LoadPixelMatrixCall);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::LoadPixelMatrixArgs", &LoadPixelMatrixArgs);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::INTERNAL_CALL_Viewport", &Viewport);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::INTERNAL_CALL_LoadProjectionMatrix", &LoadProjectionMatrix);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::LoadIdentity", &LoadIdentity);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::INTERNAL_get_modelview", &GetModelView);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::INTERNAL_set_modelview", &SetModelView);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::INTERNAL_CALL_MultMatrix", &MultMatrix);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::PushMatrix", &PushMatrix);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::PopMatrix", &PopMatrix);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix", &GetGPUProjectionMatrix);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::SetRevertBackfacing", &SetRevertBackfacing);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::INTERNAL_CALL_Clear", &Clear);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::InvalidateState", &InvalidateState);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::IssuePluginEvent", &IssuePluginEvent);
REGISTER_INTERNAL_CALL("ZentuEngine.GL::ClearWithSkybox", &ClearWithSkyboxCall);

// Script access to GUI elements (ZentuEngine.GUIElement) and the camera's GUI layer
// (ZentuEngine.GUILayer): hit tests and screen rectangles in a camera's pixels.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUIText.h"

namespace
{
  // The camera's pixel rectangle; the whole window without a camera.
  Rectf RenderPixelRect(Camera* camera)
  {
    if (camera != nullptr)
      return camera->GetPixelRect();
    Vector2f window = GetGUIWindowSize();
    return Rectf(0, 0, window.x, window.y);
  }

  // The camera first, then self: a raise for self leaves nothing behind either way.
  bool HitTest(MonoObject* self, const Vector3f* screenPosition, MonoObject* cameraObject)
  {
    Camera* camera = ResolveScriptObject<Camera>(cameraObject);
    GUIElement& element = *ResolveScriptObjectOrRaise<GUIElement>(self);
    return element.HitTest(Vector2f(screenPosition->x, screenPosition->y), RenderPixelRect(camera));
  }

  void GetScreenRect(MonoObject* self, MonoObject* cameraObject, Rectf* value)
  {
    GUIElement& element = *ResolveScriptObjectOrRaise<GUIElement>(self);
    Camera* camera = ResolveScriptObject<Camera>(cameraObject);
    *value = element.GetScreenRect(RenderPixelRect(camera));
  }

  MonoObject* LayerHitTest(MonoObject* self, const Vector3f* screenPosition)
  {
    GUILayer& layer = *ResolveScriptObjectOrRaise<GUILayer>(self);
    return GetOrCreateScriptWrapper(layer.HitTest(Vector2f(screenPosition->x, screenPosition->y)));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.GUIElement::INTERNAL_CALL_HitTest", &HitTest);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIElement::INTERNAL_CALL_GetScreenRect", &GetScreenRect);
REGISTER_INTERNAL_CALL("ZentuEngine.GUILayer::INTERNAL_CALL_HitTest", &LayerHitTest);

/*
 * Draws GUI elements over a finished camera render and picks the topmost one under a point. The
 * camera's render-end callback leads to Render, which gathers the camera's rectangle, mask and
 * window size and passes them to the form with arguments; HitTest is split the same way. Both walk
 * the shared element set, whose members are instance IDs, and both use the same depth and layer
 * helpers.
 */
#include "Runtime/Camera/GUILayer.h"

#include <algorithm>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Graphics/Transform/ComponentTransform.h"

namespace
{
  constexpr int kIgnoreRaycastLayer = 2;

  float ElementZ(GUIElement& element)
  {
    // Depth is the local z, so a parent's position does not affect the order.
    Transform* transform = ComponentTransform(element);
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
  }

  bool InMask(GUIElement& element, UInt32 mask)
  {
    GameObject* go = element.GetGameObjectPtr();
    int layer = go != nullptr ? go->GetLayer() : 0;
    // The range check comes before the shift, which would be undefined for 32 or more. An element
    // without a game object counts as layer 0.
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
  }
}

void RenderCameraGUILayer(Camera& camera)
{
  GameObject* go = camera.GetGameObjectPtr();
  GUILayer* layer = go != nullptr ? go->QueryComponent<GUILayer>() : nullptr;
  // The callback runs for cameras without a GUILayer too, so a missing or disabled layer or a
  // missing device simply draws nothing.
  if (layer != nullptr && layer->GetEnabled() && HasGfxDevice())
    layer->Render();
}

namespace
{
  // Ties the callback to the class's lifetime: cleanup clears it so no camera calls in afterwards.
  void InitializeGUILayerClass() { SetCameraRenderEndCallback(&RenderCameraGUILayer); }
  void CleanupGUILayerClass() { SetCameraRenderEndCallback(nullptr); }
}

IMPLEMENT_ENGINE_CLASS(GUILayer, &InitializeGUILayerClass, &CleanupGUILayerClass)

GUILayer::~GUILayer() {}

namespace
{
  Vector2f WindowSize()
  {
    if (RenderManager* manager = GetRenderManagerPtr())
    {
      Rectf window = manager->GetWindowRect();
      return Vector2f(window.width, window.height);
    }
    return GetGUIWindowSize();
  }
}

void GUILayer::Render()
{
  GameObject* go = GetGameObjectPtr();
  Camera* camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr;
  if (camera == nullptr)
    return;
  Vector2f window = WindowSize();
  // Published before drawing, so code that asks for the GUI window size during the draw gets this
  // render's value.
  SetGUIWindowSize(window.x, window.y);
  Render(camera->GetPixelRect(), camera->GetCullingMask());
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
  GameObject* go = GetGameObjectPtr();
  Camera* camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr;
  if (camera == nullptr)
    return nullptr;
  Vector3f v = camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, camera->GetNear()));
  return HitTest(Vector2f(v.x, v.y), camera->GetPixelRect(), WindowSize(), camera->GetCullingMask());
}

void GUILayer::Render(const Rectf& cameraPixelRect, UInt32 cullingMask)
{
  GUIElementSet* set = GetGUIElementSet();
  if (set == nullptr)
    return;
  // Must come before the members are read, or elements enabled or disabled since the last draw
  // would show their old state.
  set->ApplyPendingChanges();
  if (set->GetMembers().empty())
    return;
  std::vector<std::pair<float, GUIElement*> > elements;
  for (int id : set->GetMembers())
    if (GUIElement* element = dynamic_instanceID_cast<GUIElement>(id))
      elements.push_back({ElementZ(*element), element});
  std::stable_sort(elements.begin(), elements.end(),
                   [](const std::pair<float, GUIElement*>& a, const std::pair<float, GUIElement*>& b) { return a.first < b.first; });
  for (const auto& entry : elements)
    if (InMask(*entry.second, cullingMask))
      entry.second->RenderInCamera(cameraPixelRect);
}

GUIElement* GUILayer::HitTest(const Vector2f& v, const Rectf& cameraPixelRect, const Vector2f& windowSize, UInt32 cullingMask)
{
  // The viewport is half open: 0 is inside, 1 is outside. The negated form also rejects NaN.
  if (!(v.x >= 0.0f && v.x < 1.0f && v.y >= 0.0f && v.y < 1.0f))
    return nullptr;
  GUIElementSet* set = GetGUIElementSet();
  if (set == nullptr)
    return nullptr;
  // Window pixels from the viewport fraction: 0.5 across an 800 wide window gives 400.
  Vector2f p(v.x * windowSize.x, v.y * windowSize.y);
  // Elements on layer 2 are drawn but cannot be hit: a full mask of 0xFFFFFFFF becomes 0xFFFFFFFB.
  UInt32 mask = cullingMask & ~(1u << kIgnoreRaycastLayer);
  GUIElement* best = nullptr;
  float bestZ = 0.0f;
  for (int id : set->GetMembers())
  {
    GUIElement* element = dynamic_instanceID_cast<GUIElement>(id);
    if (element == nullptr || !InMask(*element, mask) || !element->HitTest(p, cameraPixelRect))
      continue;
    float z = ElementZ(*element);
    // The highest z wins. The test is strict, so on equal z the element met first in the set
    // stays. The null check lets the first hit in even when its z is negative.
    if (best == nullptr || z > bestZ)
    {
      best = element;
      bestZ = z;
    }
  }
  return best;
}

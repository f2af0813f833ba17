#pragma once
// On a camera's game object: draws the enabled GUI elements of the layers the
// camera renders at the end of its render, and finds the element under a screen
// point. The forms with arguments take what the camera would give (its pixel
// rectangle, culling mask, the window size), for callers without one.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIElement;

class GUILayer : public Behaviour
{
  DECLARE_ENGINE_CLASS(GUILayer, Behaviour, 92)
public:
  GUILayer(MemoryLabel label, CreationKind kind) : Behaviour(label, kind) {}
  ~GUILayer() override;

  void AddToUpdateLists() override {}
  void RemoveFromUpdateLists() override {}

  // With the Camera of this game object (nothing without one).
  void Render();
  GUIElement* HitTest(const Vector2f& screenPoint);

  // Applies the queued enables and disables, then draws by ascending z (equal z
  // in set order, so pictures repeat).
  void Render(const Rectf& cameraPixelRect, UInt32 cullingMask);
  // viewportPoint: the screen point in the camera's viewport coordinates.
  GUIElement* HitTest(const Vector2f& viewportPoint, const Rectf& cameraPixelRect, const Vector2f& windowSize,
                      UInt32 cullingMask);
};

class Camera;
// The end of a camera's render: its enabled GUILayer draws (installed as the
// camera's render-end callback when the class starts).
void RenderCameraGUILayer(Camera& camera);

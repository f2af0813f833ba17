#pragma once
// On a camera's game object: draws the enabled GUI elements of the layers the
// camera renders at the end of its render, and finds the element under a screen
// point. Until Camera lands the caller passes what it would read from its
// camera: the pixel rectangle, the culling mask, the window size.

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

  // Applies the queued enables and disables, then draws by ascending z (equal z
  // in set order, so pictures repeat).
  void Render(const Rectf& cameraPixelRect, UInt32 cullingMask);
  // viewportPoint: the screen point in the camera's viewport coordinates.
  GUIElement* HitTest(const Vector2f& viewportPoint, const Rectf& cameraPixelRect, const Vector2f& windowSize,
                      UInt32 cullingMask);
};

#pragma once
// A component that culls by the visibility of the renderers of its hierarchy (an
// animation that culls by renderers). Each such renderer keeps the owner's instance ID
// and tells it when it becomes visible (after its own visibility message, since the owner
// may run scripts), when it becomes invisible or leaves the culling scene, and when it is
// destroyed. Main thread only.

class Renderer;

class CullingRendererOwner
{
public:
  virtual ~CullingRendererOwner() = default;
  virtual void CullingRendererBecameVisible() = 0;
  virtual void CullingRendererBecameInvisible() = 0;
  // The renderer is being destroyed: forget it (its link is its own business).
  virtual void CullingRendererDestroyed(Renderer& renderer) = 0;
};

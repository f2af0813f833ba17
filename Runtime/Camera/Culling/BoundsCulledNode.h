#pragma once
// A component the culling scene sees through a box of its own rather than through a
// renderer: an animation that culls by its bounds. The scene lists its node (whose data
// is this interface), tests its world box with each camera's culling and tells it whether
// a camera saw it in the frame. Main thread only.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/IntrusiveListNode.h"

class BoundsCulledNode
{
public:
  virtual ~BoundsCulledNode() = default;
  virtual AABB GetCullingWorldAABB() = 0;
  virtual int GetCullingLayer() const = 0;
  // The owning object: what the scene resolves again after calling out, since a call may
  // destroy other owners.
  virtual int GetCullingInstanceID() const = 0;
  virtual void SetSeenByCameras(bool seen) = 0;

  bool seenThisFrame = false;
};

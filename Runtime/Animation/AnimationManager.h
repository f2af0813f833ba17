#pragma once
// The animation manager (class 71, slot 8): two lists of Animation components, one
// updated once per frame and one in every fixed step (AnimatePhysics). A component is in
// a list only while it has something to do (enabled, active, with states, and visible or
// always animating). Visibility reaches the components from their renderers and from
// the culling scene, which tells bounds-culled ones what the cameras saw of their box.
// Main thread only.

#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Utilities/IntrusiveList.h"

class Animation;

class AnimationManager : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(AnimationManager, GlobalGameManager, 71)
public:
  AnimationManager(MemoryLabel label, CreationKind kind);
  ~AnimationManager() override;

  // Updates the physics list inside a fixed step, the normal list otherwise.
  void Update();
  // The frame's two steps (the fixed-step one and the per-frame one).
  static void InstallFrameSteps();
  static void RemoveFrameSteps();

  void Link(IntrusiveListNode& node, bool physics);
  IntrusiveList& GetList(bool physics) { return physics ? m_PhysicsList : m_NormalList; }

private:
  IntrusiveList m_NormalList;
  IntrusiveList m_PhysicsList;
};

AnimationManager* GetAnimationManagerPtr();

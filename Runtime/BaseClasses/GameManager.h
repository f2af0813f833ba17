#pragma once
// Base of the 23 singleton managers: the hooks the player loop calls on the
// managers of particular slots. Destroying a manager empties its slot.

#include "Runtime/BaseClasses/BaseObject.h"

class GameManager : public Object
{
  DECLARE_ENGINE_CLASS(GameManager, Object, 9)
public:
  GameManager(MemoryLabel label, CreationKind kind) : Object(label, kind) {}
  ~GameManager() override;

  virtual void SyncControllerTransforms() {}
  virtual void ResetInterpolations() {}
  virtual void UpdateSkinnedCloth() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void RecreateWorld() {}
  virtual void SimulateZeroStep() {}
  virtual void DisconnectOnQuit() {}
  virtual void NetworkUpdate() {}
};

#pragma once
// Base of the 23 singleton managers. Destroying a manager empties its slot. The
// frame reaches a manager's subsystem through the player loop's steps, never
// through this class.

#include "Runtime/BaseClasses/BaseObject.h"

class GameManager : public Object
{
  DECLARE_ENGINE_CLASS(GameManager, Object, 9)
public:
  GameManager(MemoryLabel label, CreationKind kind) : Object(label, kind) {}
  ~GameManager() override;
};

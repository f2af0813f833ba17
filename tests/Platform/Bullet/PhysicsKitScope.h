#pragma once
#include "Platform/Bullet/PhysicsScene.h"

// Scenes made without the engine need the kit's callbacks, which the physics manager
// installs at its class start-up: this installs them for its life unless they are in.
struct PhysicsKitScope
{
  PhysicsKitScope() : installed(InstallPhysicsKitCallbacks()) {}
  ~PhysicsKitScope()
  {
    if (installed)
      RemovePhysicsKitCallbacks();
  }
  PhysicsKitScope(const PhysicsKitScope&) = delete;
  PhysicsKitScope& operator=(const PhysicsKitScope&) = delete;
  bool installed;
};

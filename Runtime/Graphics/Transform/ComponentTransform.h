#pragma once
// The Transform of a component's GameObject, or null (no component, no GameObject).

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"

inline Transform* ComponentTransform(const Component* component)
{
  GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
  return go != nullptr ? go->QueryComponent<Transform>() : nullptr;
}

inline Transform* ComponentTransform(const Component& component)
{
  return ComponentTransform(&component);
}

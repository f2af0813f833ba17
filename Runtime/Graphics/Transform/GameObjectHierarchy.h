#pragma once
// The GameObjects of a hierarchy through the one Transform walk: enter(g) before
// the GameObjects below g (parents first, in child order), leave(g) after them.
// A Transform without a GameObject ends its branch; a root without a Transform is
// a hierarchy of one.

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"

template<class Enter, class Leave>
void WalkGameObjectHierarchy(GameObject& root, Enter&& enter, Leave&& leave)
{
  Transform* rootTransform = static_cast<Transform*>(root.FindComponentByExactClass(ClassID::Transform));
  if (rootTransform == nullptr)
  {
    enter(root);
    leave(root);
    return;
  }
  auto gameObjectOf = [&](Transform& t) { return &t == rootTransform ? &root : t.GetGameObjectPtr(); };
  Transform::WalkHierarchy(*rootTransform,
    [&](Transform& t) {
      GameObject* gameObject = gameObjectOf(t);
      if (gameObject == nullptr)
        return false;
      enter(*gameObject);
      return true;
    },
    [&](Transform& t) {
      if (GameObject* gameObject = gameObjectOf(t))
        leave(*gameObject);
    });
}

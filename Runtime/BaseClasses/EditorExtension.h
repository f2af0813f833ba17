#pragma once
// Base of GameObject, Component and NamedObject; adds one query to Object.

#include "Runtime/BaseClasses/BaseObject.h"

class EditorExtension : public Object
{
  DECLARE_ENGINE_CLASS(EditorExtension, Object, 18)
public:
  EditorExtension(MemoryLabel label, CreationKind kind) : Object(label, kind) {}

  virtual bool IsPrefabAsset() const { return false; }
};

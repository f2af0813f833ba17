#pragma once
// A component without data of its own, kept so that scenes that hold one load.

#include "Runtime/BaseClasses/Component.h"

class Pipeline : public Component
{
  DECLARE_ENGINE_CLASS(Pipeline, Component, 17)
  DECLARE_OBJECT_SERIALIZE()
public:
  Pipeline(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
};

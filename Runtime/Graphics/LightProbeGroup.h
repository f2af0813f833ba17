#pragma once
// Marks where probes were placed when the level was baked; the player keeps no
// positions (the baked asset holds them).

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Serialize/SerializeMacros.h"

class LightProbeGroup : public Component
{
  DECLARE_ENGINE_CLASS(LightProbeGroup, Component, 220)
  DECLARE_OBJECT_SERIALIZE()
public:
  LightProbeGroup(MemoryLabel label, CreationKind kind) : Component(label, kind) {}
};

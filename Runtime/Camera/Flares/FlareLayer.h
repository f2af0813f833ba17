#pragma once
// On a camera's GameObject: while enabled, the camera takes part in the lens flares
// (it keeps visibility values for every flare source and draws them after its scene).

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/SerializeMacros.h"

class Camera;

class FlareLayer : public Behaviour
{
  DECLARE_ENGINE_CLASS(FlareLayer, Behaviour, 124)
public:
  FlareLayer(MemoryLabel label, CreationKind kind) : Behaviour(label, kind) {}
  ~FlareLayer() override;

  void AddToUpdateLists() override;
  void RemoveFromUpdateLists() override;

private:
  // The camera that was registered: the one taken off again, even when that camera
  // component is gone by then (its address may be reused by a new camera).
  const Camera* m_Registered = nullptr;
};

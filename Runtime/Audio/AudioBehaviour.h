#pragma once
// The common base of the components that play or hear sound (sources and the listener).
#include "Runtime/GameCode/Behaviour.h"

class AudioBehaviour : public Behaviour
{
  DECLARE_ENGINE_CLASS(AudioBehaviour, Behaviour, 180)
public:
  AudioBehaviour(MemoryLabel label, CreationKind kind) : Behaviour(label, kind) {}
};

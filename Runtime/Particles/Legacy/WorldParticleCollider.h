#pragma once
// Bounces the legacy emitter's particles off the physics world (class 76): one ray per
// moving particle along the step it just took, cast through the physics manager; a hit
// puts it back at the contact, reflects and scales its velocity, takes energy and may
// kill it, and can tell both GameObjects ("OnParticleCollision"). The emitter's frame
// step calls it after the animator.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/BitField.h"

class ParticleEmitter;

class WorldParticleCollider : public Component
{
  DECLARE_ENGINE_CLASS(WorldParticleCollider, Component, 76)
  DECLARE_OBJECT_SERIALIZE()
public:
  WorldParticleCollider(MemoryLabel label, CreationKind kind);

  void Reset() override;
  // May run scripts ("OnParticleCollision"): returns early when they destroy this
  // component or the emitter.
  void UpdateParticleCollisions(ParticleEmitter& emitter, float deltaTime);

  float m_MinKillVelocity;
  float m_BounceFactor;
  float m_CollisionEnergyLoss;
  BitField m_CollidesWith;
  bool m_SendCollisionMessage;
};

#pragma once
// The records of the legacy particle components: the engine's particle (twelve words),
// the 60-byte form scripts see, and what the emitter hands its animator, collider and
// renderer each frame.

#include "Runtime/Geometry/MinMaxBox.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct Particle
{
  Vector3f position;
  Vector3f velocity;
  float size;
  float rotation;          // radians
  float angularVelocity;   // radians per second
  float energy;            // seconds left; dead at 0 or less
  float startEnergy;
  ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48, "twelve words");

// Angles in degrees, colour in 0..1.
struct ScriptParticle
{
  Vector3f position;
  Vector3f velocity;
  float size;
  float rotation;
  float angularVelocity;
  float energy;
  float startEnergy;
  ColorRGBAf color;
};
static_assert(sizeof(ScriptParticle) == 60, "fifteen floats");

struct PrivateParticleInfo
{
  MinMaxBox aabb;
  float maxEmitterParticleSize = 0.0f;
  float maxParticleSize = 0.0f;
  float maxEnergy = 0.0f;
  bool useWorldSpace = true;
  bool hadEverEmitted = false;
  bool isEmitting = false;
};

typedef dynamic_array<Particle> ParticleArray;

constexpr int kMaxLegacyParticles = 16250;

// The last particle takes the place of the one at index; the caller handles that index again.
inline void KillEmitterParticle(ParticleArray& particles, size_t index)
{
  particles[index] = particles[particles.size() - 1];
  particles.resize_uninitialized(particles.size() - 1);
}

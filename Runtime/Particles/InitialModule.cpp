/*
 * Gives new particles their start values and opens each step by clearing the per-step motion and
 * adding gravity. Spawn fills the slots from first to the end of the arrays, so the caller grows
 * them beforehand. Seed must precede Spawn for a predictable sequence, since Spawn draws from the
 * module's own generator.
 */
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleKernels.h"
#include "Runtime/Particles/ParticlePhysics.h"

namespace
{
  constexpr uint32_t kFirstSeedCounter = 4919;
  // Main thread only: systems are seeded when they awake.
  uint32_t s_InitialSeedCounter = kFirstSeedCounter;
  // Counted apart from the initial seeds, so seeding one kind does not shift the other; both start
  // by handing out the same value.
  uint32_t s_ShapeSeedCounter = kFirstSeedCounter;
}

void ResetParticleSeedCounters()
{
  s_InitialSeedCounter = kFirstSeedCounter;
  s_ShapeSeedCounter = kFirstSeedCounter;
}

uint32_t NextInitialModuleSeed() { return ++s_InitialSeedCounter; }
uint32_t NextShapeModuleSeed() { return ++s_ShapeSeedCounter; }

InitialModule::InitialModule() : ParticleSystemModule(true), gravityModifier(0.0f), inheritVelocity(0.0f), maxNumParticles(1000)
{
}

void InitialModule::Seed(uint32_t seed)
{
  random.SetSeed(seed != 0 ? seed : NextInitialModuleSeed());
}

void InitialModule::Spawn(const ParticleSystemMainSettings& settings, ParticleSystemParticles& ps, const Matrix4x4f& emitter, size_t first, float t)
{
  const float tn = t / settings.lengthInSec;
  const Vector3f position = emitter.GetPosition(), direction = emitter.GetAxisZ();
  const size_t count = ps.array_size();
  for (size_t i = first; i < count; ++i)
  {
    // One draw serves colour, size, lifetime and rotation, so these vary together. It is kept in
    // randomValue, and a second draw here would change every later particle of the same seed.
    const float r = random.GetFloat();
    ColorRGBA32::FromColorRGBAf(ps.color[i], startColor.Evaluate(tn, r));
    const float size = startSize.EvaluateWithConstants(tn, r);
    ps.size[i] = size > 0.0f ? size : 0.0f;
    const float lifetime = startLifetime.EvaluateWithConstants(tn, r);
    ps.lifetime[i] = ps.startLifetime[i] = lifetime > 0.0f ? lifetime : 0.0f;
    ps.rotation[i] = startRotation.EvaluateWithConstants(tn, r);
    ps.position[i] = position;
    // This is the emitter's z axis alone; startSpeed is not applied here.
    ps.velocity[i] = direction;
    ps.animatedVelocity[i] = Vector3f(0, 0, 0);
    ps.angularVelocity[i] = 0.0f;
    ps.randomValue[i] = r;
    if (ps.hasAxisOfRotation)
      ps.axisOfRotation[i] = Vector3f(0, 0, 1);
    if (ps.hasEmitAccumulators)
      ps.emitAccumulator[i] = 0.0f;
  }
}

// With moveWithTransform the vector is turned into the emitter's space; if the matrix cannot be
// inverted it stays in world space.
Vector3f InitialModule::GetGravity(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state) const
{
  Vector3f g = GetParticlePhysicsGravity() * gravityModifier;
  if (settings.moveWithTransform)
  {
    Matrix4x4f inverse;
    if (InvertAffineMatrix(state.localToWorld, inverse))
      g = inverse.MultiplyVector3(g);
  }
  return g;
}

void InitialModule::Update(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state, ParticleSystemParticles& ps,
                           size_t first, size_t end, float dt, bool resetAnimated, bool resetAngular, bool addGravity) const
{
  // A velocity change, not an acceleration: -9.81 with modifier 0.5 and dt 0.02 gives -0.0981.
  const Vector3f g = addGravity ? GetGravity(settings, state) * dt : Vector3f(0, 0, 0);
  ResetStepRun(addGravity ? ps.velocity.data() + first : nullptr, resetAnimated ? ps.animatedVelocity.data() + first : nullptr,
               resetAngular ? ps.angularVelocity.data() + first : nullptr, g, end - first);
}

void InitialModule::CheckConsistency()
{
  // The negated test also catches NaN, which a plain less-than would let through.
  if (!(startLifetime.scalar >= 0.05f))
    startLifetime.scalar = 0.05f;
  if (!(startSize.scalar >= 0.0f))
    startSize.scalar = 0.0f;
  // Runs after the limits so that it works on the corrected scalars.
  startLifetime.UpdateOptimized();
  startSize.UpdateOptimized();
}

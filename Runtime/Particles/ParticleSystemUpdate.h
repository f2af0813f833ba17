#pragma once
// The frame's pass over the active particle systems: main-thread preparation, one job
// per system on the job scheduler, then the sub-emitter particles and the bounds.

#include <vector>

class ParticleSystem;
class IntrusiveList;

// The systems the frame updates (joined on Awake, Play, Emit; left when finished).
IntrusiveList& GetActiveParticleSystems();

// The player loop's step: every active system for the time manager's frame time.
void UpdateAllParticleSystems();
void UpdateParticleSystemList(const std::vector<ParticleSystem*>& systems, float dt, bool fixedStep);
// Particle records per system and frame at most; triggers beyond are dropped.
constexpr int kMaxSubEmitterEventsPerSystem = 1024;
// Passes over a frame's sub-emitter records: a nested sub-emitter's triggers are spawned
// whatever its place in the list; a cycle of references stops here.
constexpr int kMaxSubEmitterSpawnPasses = 8;

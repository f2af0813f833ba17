/*
 * Keeps the per-particle arrays in step, so that one index names the same particle in each array
 * in use. Resizing, moving and swapping handle the axis of rotation and the emit accumulator only
 * while their flags are set, whereas the two script copies use both without asking. The storage is
 * either the arrays' own or a single flat buffer that the caller provides. A new attribute has to
 * be added to the resize, copy, swap, buffer and script paths alike, or it would drift away from
 * its particle.
 */
#include "Runtime/Particles/ParticleSystemParticles.h"
#include <utility>

ParticleSystemParticles::ParticleSystemParticles()
  : position(kMemParticles), velocity(kMemParticles), animatedVelocity(kMemParticles), axisOfRotation(kMemParticles),
    rotation(kMemParticles), angularVelocity(kMemParticles), size(kMemParticles), color(kMemParticles),
    randomValue(kMemParticles), lifetime(kMemParticles), startLifetime(kMemParticles), emitAccumulator(kMemParticles)
{
}

// Entries gained by growing are uninitialized, so the caller must write them before anything reads
// them.
void ParticleSystemParticles::Resize(size_t n)
{
  position.resize_uninitialized(n);
  velocity.resize_uninitialized(n);
  animatedVelocity.resize_uninitialized(n);
  rotation.resize_uninitialized(n);
  angularVelocity.resize_uninitialized(n);
  size.resize_uninitialized(n);
  color.resize_uninitialized(n);
  randomValue.resize_uninitialized(n);
  lifetime.resize_uninitialized(n);
  startLifetime.resize_uninitialized(n);
  // An optional array whose flag is clear keeps its old length, so it may be indexed only while
  // the flag is set.
  if (hasAxisOfRotation)
    axisOfRotation.resize_uninitialized(n);
  if (hasEmitAccumulators)
    emitAccumulator.resize_uninitialized(n);
}

// Sizes the array from the current particle count and gives all of them the up axis. A second call
// would overwrite existing axes, which is why EnsureRotationAxes tests the flag first.
void ParticleSystemParticles::AddRotationAxes()
{
  hasAxisOfRotation = true;
  axisOfRotation.resize_uninitialized(array_size());
  for (Vector3f& a : axisOfRotation)
    a = Vector3f(0, 1, 0);
}

void ParticleSystemParticles::AddEmitAccumulators()
{
  hasEmitAccumulators = true;
  emitAccumulator.resize_uninitialized(array_size());
  for (float& a : emitAccumulator)
    a = 0.0f;
}

// Overwrites dst and leaves src and the count as they were; both indices must be below
// array_size().
void ParticleSystemParticles::CopyParticle(size_t dst, size_t src)
{
  position[dst] = position[src];
  velocity[dst] = velocity[src];
  animatedVelocity[dst] = animatedVelocity[src];
  rotation[dst] = rotation[src];
  angularVelocity[dst] = angularVelocity[src];
  size[dst] = size[src];
  color[dst] = color[src];
  randomValue[dst] = randomValue[src];
  lifetime[dst] = lifetime[src];
  startLifetime[dst] = startLifetime[src];
  if (hasAxisOfRotation)
    axisOfRotation[dst] = axisOfRotation[src];
  if (hasEmitAccumulators)
    emitAccumulator[dst] = emitAccumulator[src];
}

void ParticleSystemParticles::SwapParticles(size_t a, size_t b)
{
  std::swap(position[a], position[b]);
  std::swap(velocity[a], velocity[b]);
  std::swap(animatedVelocity[a], animatedVelocity[b]);
  std::swap(rotation[a], rotation[b]);
  std::swap(angularVelocity[a], angularVelocity[b]);
  std::swap(size[a], size[b]);
  std::swap(color[a], color[b]);
  std::swap(randomValue[a], randomValue[b]);
  std::swap(lifetime[a], lifetime[b]);
  std::swap(startLifetime[a], startLifetime[b]);
  if (hasAxisOfRotation)
    std::swap(axisOfRotation[a], axisOfRotation[b]);
  if (hasEmitAccumulators)
    std::swap(emitAccumulator[a], emitAccumulator[b]);
}

// Offsets count 4-byte words, one attribute after another. With n = 10 and both flags set,
// position takes words 0 to 29, velocity 30 to 59, rotation starts at 90, startLifetime at 150,
// the axes at 160 and the accumulators at 190. That ends at word 200, which is 800 bytes or 80 per
// particle.
void ParticleSystemParticles::AttachToBuffer(void* buffer, size_t n)
{
  float* words = static_cast<float*>(buffer);
  auto vectors = [&](size_t word) { return dynamic_array<Vector3f>(reinterpret_cast<Vector3f*>(words + word), n, kMemParticles); };
  auto floats = [&](size_t word) { return dynamic_array<float>(words + word, n, kMemParticles); };
  position = vectors(0);
  velocity = vectors(3 * n);
  animatedVelocity = vectors(6 * n);
  rotation = floats(9 * n);
  angularVelocity = floats(10 * n);
  size = floats(11 * n);
  color = dynamic_array<ColorRGBA32>(reinterpret_cast<ColorRGBA32*>(words + 12 * n), n, kMemParticles);
  randomValue = floats(13 * n);
  lifetime = floats(14 * n);
  startLifetime = floats(15 * n);
  size_t next = 16 * n;
  // Without axes next stays at 16 * n, so the accumulators close the gap.
  if (hasAxisOfRotation)
  {
    axisOfRotation = vectors(next);
    next += 3 * n;
  }
  if (hasEmitAccumulators)
    emitAccumulator = floats(next);
}

void ParticleSystemParticles::CopyRangeFrom(const ParticleSystemParticles& source, size_t start)
{
  const size_t n = source.array_size();
  for (size_t i = 0; i < n; ++i)
  {
    const size_t d = start + i;
    position[d] = source.position[i];
    velocity[d] = source.velocity[i];
    animatedVelocity[d] = source.animatedVelocity[i];
    rotation[d] = source.rotation[i];
    angularVelocity[d] = source.angularVelocity[i];
    size[d] = source.size[i];
    color[d] = source.color[i];
    randomValue[d] = source.randomValue[i];
    lifetime[d] = source.lifetime[i];
    startLifetime[d] = source.startLifetime[i];
    // This object's flags decide what is written. A source lacking an optional array supplies the
    // same default that the Add methods use, so systems with and without it can be mixed in one
    // set.
    if (hasAxisOfRotation)
      axisOfRotation[d] = source.hasAxisOfRotation ? source.axisOfRotation[i] : Vector3f(0, 1, 0);
    if (hasEmitAccumulators)
      emitAccumulator[d] = source.hasEmitAccumulators ? source.emitAccumulator[i] : 0.0f;
  }
}

// Both optional arrays must exist and n must not exceed the particle count.
void ParticleSystemParticles::CopyToScriptParticles(ParticleSystemParticle* out, size_t n) const
{
  for (size_t i = 0; i < n; ++i)
  {
    ParticleSystemParticle& p = out[i];
    p.position = position[i];
    p.velocity = velocity[i];
    p.animatedVelocity = animatedVelocity[i];
    p.axisOfRotation = axisOfRotation[i];
    p.rotation = rotation[i];
    p.angularVelocity = angularVelocity[i];
    p.size = size[i];
    p.color = color[i];
    p.randomValue = randomValue[i];
    p.lifetime = lifetime[i];
    p.startLifetime = startLifetime[i];
    p.emitAccumulator = emitAccumulator[i];
  }
}

// Overwrites the first n particles without resizing, so the arrays, both optional ones included,
// must already hold n entries.
void ParticleSystemParticles::CopyFromScriptParticles(const ParticleSystemParticle* in, size_t n)
{
  for (size_t i = 0; i < n; ++i)
  {
    const ParticleSystemParticle& p = in[i];
    position[i] = p.position;
    velocity[i] = p.velocity;
    animatedVelocity[i] = p.animatedVelocity;
    axisOfRotation[i] = p.axisOfRotation;
    rotation[i] = p.rotation;
    angularVelocity[i] = p.angularVelocity;
    size[i] = p.size;
    color[i] = p.color;
    randomValue[i] = p.randomValue;
    lifetime[i] = p.lifetime;
    startLifetime[i] = p.startLifetime;
    emitAccumulator[i] = p.emitAccumulator;
  }
}

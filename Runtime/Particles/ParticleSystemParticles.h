#pragma once
// The live particles of one system as a structure of arrays of one length. The axis
// of rotation and the emit accumulator exist only once something asks for them. The
// arrays can also be laid over one borrowed flat buffer (the renderer's combined draw).

#include <cstdint>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// The script-facing copy of one particle: 80 bytes, packed, little-endian.
struct ParticleSystemParticle
{
  Vector3f position;
  Vector3f velocity;
  Vector3f animatedVelocity;
  Vector3f axisOfRotation;
  float rotation;
  float angularVelocity;
  float size;
  ColorRGBA32 color;
  float randomValue;
  float lifetime;
  float startLifetime;
  float emitAccumulator;
};
static_assert(sizeof(ParticleSystemParticle) == 80, "the script layout is 80 bytes");

class ParticleSystemParticles
{
public:
  ParticleSystemParticles();

  dynamic_array<Vector3f> position;
  dynamic_array<Vector3f> velocity;
  dynamic_array<Vector3f> animatedVelocity;
  dynamic_array<Vector3f> axisOfRotation;
  dynamic_array<float> rotation;
  dynamic_array<float> angularVelocity;
  dynamic_array<float> size;
  dynamic_array<ColorRGBA32> color;
  dynamic_array<float> randomValue;
  dynamic_array<float> lifetime;
  dynamic_array<float> startLifetime;
  dynamic_array<float> emitAccumulator;
  bool hasAxisOfRotation = false;
  bool hasEmitAccumulators = false;

  size_t array_size() const { return position.size(); }
  int GetParticleCount() const { return int(position.size()); }
  void Resize(size_t n);
  void AddRotationAxes();
  void AddEmitAccumulators();
  void CopyParticle(size_t dst, size_t src);
  void SwapParticles(size_t a, size_t b);
  static constexpr size_t GetBytesPerParticle() { return 80; }
  // Lays the arrays over buffer (at least 80 * n bytes); the flags are set before.
  void AttachToBuffer(void* buffer, size_t n);
  // Copies every particle of source to [start, start + source count); the room exists.
  void CopyRangeFrom(const ParticleSystemParticles& source, size_t start);
  void CopyToScriptParticles(ParticleSystemParticle* out, size_t n) const;
  void CopyFromScriptParticles(const ParticleSystemParticle* in, size_t n);
};

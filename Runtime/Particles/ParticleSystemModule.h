#pragma once
// The base of the fifteen particle system modules: an enabled flag, a name that is
// both the serialized field name and the type name, and the clamps run after a read.
// Modules never log: out-of-range stored values are clamped.

#include <cmath>
#include <cstring>
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Particles/ParticleSystemParticles.h"

class ParticleSystemModule
{
public:
  explicit ParticleSystemModule(bool enabled) : m_Enabled(enabled) {}
  virtual ~ParticleSystemModule() = default;
  virtual void CheckConsistency() {}
  virtual const char* GetName() const = 0;

  bool GetEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled) { m_Enabled = enabled; }

  bool m_Enabled;
};

// Every module's stored node starts with its enabled flag, padded to four bytes.
template<class TransferFunction>
void TransferModuleEnabled(TransferFunction& transfer, bool& enabled)
{
  transfer.Transfer(enabled, "enabled");
  transfer.AlignTo4();
}

#define PARTICLE_MODULE_NAME(NAME) \
  static const char* GetTypeString() { return #NAME; } \
  const char* GetName() const override { return #NAME; }

// The age over the start lifetime: 0 at birth, 1 at death (1 without a lifetime).
inline float NormalizedAge(const ParticleSystemParticles& ps, size_t i)
{
  const float start = ps.startLifetime[i];
  return start > 0.0f ? (start - ps.lifetime[i]) / start : 1.0f;
}

inline float AgeAt(const float* ages, const ParticleSystemParticles& ps, size_t i, size_t first)
{
  return ages != nullptr ? ages[i - first] : NormalizedAge(ps, i);
}

// The particle's random value and two draws of a Rand seeded with its bits: the weights
// of a per-axis module's y and z curves, the same in every step.
struct ParticleRandomSequence
{
  float r0, r1, r2;
  // Without needsDraws only r0 is set (the others stay 0): no curve of the caller uses them.
  explicit ParticleRandomSequence(float randomValue, bool needsDraws = true) : r0(randomValue), r1(0.0f), r2(0.0f)
  {
    if (!needsDraws)
      return;
    uint32_t bits;
    std::memcpy(&bits, &randomValue, 4);
    Rand r(bits);
    r1 = r.GetFloat();
    r2 = r.GetFloat();
  }
};


/*
 * Runs the per-particle loops of the colour, size, rotation and texture-sheet modules. The colour
 * and size loops multiply into what the render arrays already hold, so starting values must be
 * there first and the modules can stack; the sheet loop overwrites its frame. The rotation loops
 * add to the angular velocities of [first, end). When onZero is set, RotationModule has to run
 * before RotationBySpeedModule, or the latter's sum would count as zero.
 */
#include "Runtime/Particles/AppearanceModules.h"
#include <algorithm>
#include "Runtime/Particles/ParticleKernels.h"

void ColorModule::Apply(const ParticleSystemParticles& ps, ParticleRenderArrays& arrays) const
{
  const size_t n = ps.array_size();
  for (size_t i = 0; i < n; ++i)
    arrays.colors[i] = MultiplyColorRGBA32(arrays.colors[i], ColorRGBA32(gradient.Evaluate(NormalizedAge(ps, i), ps.randomValue[i])));
}

void ColorBySpeedModule::Apply(const ParticleSystemParticles& ps, ParticleRenderArrays& arrays) const
{
  const size_t n = ps.array_size();
  for (size_t i = 0; i < n; ++i)
    arrays.colors[i] = MultiplyColorRGBA32(arrays.colors[i], ColorRGBA32(gradient.Evaluate(SpeedInRange(ps, i, range), ps.randomValue[i])));
}

void SizeModule::Apply(const ParticleSystemParticles& ps, ParticleRenderArrays& arrays) const
{
  const size_t n = ps.array_size();
  // A curve that dips below zero gives a factor of 0, so the size vanishes instead of turning
  // negative.
  for (size_t i = 0; i < n; ++i)
    arrays.sizes[i] *= std::max(curve.EvaluateAny(NormalizedAge(ps, i), ps.randomValue[i]), 0.0f);
}

void SizeBySpeedModule::Apply(const ParticleSystemParticles& ps, ParticleRenderArrays& arrays) const
{
  const size_t n = ps.array_size();
  for (size_t i = 0; i < n; ++i)
    arrays.sizes[i] *= std::max(curve.EvaluateAny(SpeedInRange(ps, i, range), ps.randomValue[i]), 0.0f);
}

void RotationModule::Update(ParticleSystemParticles& ps, size_t first, size_t end, const float* ages, bool onZero) const
{
  const MinMaxCurveSampler s = curve.Sampler();
  float age[kParticleKernelRun], w[kParticleKernelRun];
  for (size_t from = first; from < end; from += kParticleKernelRun)
  {
    const size_t n = std::min(kParticleKernelRun, end - from);
    // The caller's ages start at particle first, not at particle 0: with first 100 and from 164
    // the run reads from ages + 64.
    const float* a = ages != nullptr ? ages + (from - first) : age;
    if (ages == nullptr)
      NormalizedAgesRun(ps.startLifetime.data() + from, ps.lifetime.data() + from, age, n);
    AddFloatsRun(ps.angularVelocity.data() + from, EvaluateCurveRun(s, false, a, ps.randomValue.data() + from, w, n), n, onZero);
  }
}

void RotationBySpeedModule::Update(ParticleSystemParticles& ps, size_t first, size_t end) const
{
  for (size_t i = first; i < end; ++i)
    ps.angularVelocity[i] += curve.EvaluateAny(SpeedInRange(ps, i, range), ps.randomValue[i]);
}

void UVModule::Apply(const ParticleSystemParticles& ps, ParticleRenderArrays& arrays) const
{
  const size_t n = ps.array_size();
  // Works out to 1 / tilesY, one row's share of the sheet. The product is taken in 64 bits because
  // 65535 * 65535 overflows an int.
  const float b = (1.0f / float(int64_t(tilesX) * int64_t(tilesY))) * float(tilesX);
  for (size_t i = 0; i < n; ++i)
  {
    const float r0 = ps.randomValue[i];
    const float c = frameOverTime.EvaluateWithConstants(NormalizedAge(ps, i), r0) * cycles;
    const float frac = c - std::floor(c);
    if (animationType == 0)
    {
      arrays.frames[i] = frac;
      continue;
    }
    float row = randomRow ? std::floor(float(tilesY) * r0) : std::floor(float(rowIndex) * b * float(tilesY));
    // A draw of exactly 1 would name the row past the sheet.
    row = std::min(row, float(tilesY - 1));
    // Blends from the row's start to its end by frac. On a 4 x 2 sheet b is 0.5, so row 1 with
    // frac 0.25 gives 0.25 + 0.375 = 0.625, which is tile 5 of 8.
    arrays.frames[i] = (row * b + b) * frac + (1.0f - frac) * (row * b);
  }
}

void UVModule::CheckConsistency()
{
  animationType = std::clamp(animationType, 0, 1);
  tilesX = std::clamp(tilesX, 1, kMaxSheetTiles);
  tilesY = std::clamp(tilesY, 1, kMaxSheetTiles);
  // Whole cycles, at least one; a stored NaN or a count past int's range is no cycle count.
  cycles = cycles >= 1.0f ? float(int(std::min(cycles, 2147483520.0f))) : 1.0f;
  // Comes after the clamp of tilesY, which keeps this upper bound from falling below 0.
  rowIndex = std::clamp(rowIndex, 0, tilesY - 1);
  frameOverTime.scalar = std::clamp(frameOverTime.scalar, 0.0f, 1.0f);
  frameOverTime.UpdateOptimized();
}

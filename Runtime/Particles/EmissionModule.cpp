#include "Runtime/Particles/EmissionModule.h"
#include <cmath>

EmissionModule::EmissionModule() : ParticleSystemModule(true), m_Type(0), m_BurstCount(0)
{
  for (int i = 0; i < kMaxBursts; ++i)
  {
    times[i] = 0.0f;
    counts[i] = 30;
  }
}

float EmissionModule::EvaluateRate(float cycleLength, float t, float span) const
{
  const float v = rate.EvaluateWithConstants(t / cycleLength, 1.0f);
  return (v > 0.0f ? v : 0.0f) * span;
}

int EmissionModule::CountBursts(float a, float b) const
{
  int n = 0;
  for (int i = 0; i < GetBurstCount(); ++i)
    if (a <= times[i] && times[i] < b)
      n += counts[i];
  return n;
}

void EmissionModule::Emit(EmissionCounter& counter, int& count, int& rateCount, const Vector3f& velocity, float t0, float t1, float dt,
                          float cycleLength) const
{
  float n;
  const float a = t0 > 0.0f ? t0 : 0.0f, b = t1 > 0.0f ? t1 : 0.0f;
  if (m_Type == 0)
    n = a > b ? EvaluateRate(cycleLength, b, b) + EvaluateRate(cycleLength, cycleLength, cycleLength - a) : EvaluateRate(cycleLength, b, b - a);
  else
    n = EvaluateRate(cycleLength, t1, dt) * Magnitude(velocity);
  counter.interval = n >= 0.0001f ? 1.0f / n : 1.0f;
  counter.accumulator += n;
  // Clamped in float before the conversion: a huge stored rate would overflow the int,
  // and particles past the cap are never made, so their fraction is not carried.
  if (!(counter.accumulator < kMaxEmitCount))
  {
    count = std::isnan(counter.accumulator) ? 0 : int(kMaxEmitCount);
    counter.accumulator = 0.0f;
  }
  else
  {
    count = int(counter.accumulator);
    counter.accumulator -= float(count);
  }
  rateCount = count;
  if (m_Type == 0)
    count += a > b ? CountBursts(0.0f, b) + CountBursts(a, cycleLength + 0.0001f) : CountBursts(a, b);
}

void EmissionModule::CheckConsistency()
{
  // The module holds four bursts: a stored count above that is cut.
  if (m_BurstCount > kMaxBursts)
    m_BurstCount = kMaxBursts;
  if (rate.scalar < 0.0f)
    rate.scalar = 0.0f;
  rate.UpdateOptimized();
  for (int i = 0; i < m_BurstCount; ++i)
    if (times[i] < 0.0f)
      times[i] = 0.0f;
}

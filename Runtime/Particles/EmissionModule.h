#pragma once
// How many particles a span of time makes: at a rate per second or per unit of
// distance, plus up to four bursts at fixed cycle times.

#include <cstdint>
#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleSystemModule.h"

// 1 / the particles of the last step (or 1), and the fraction of a particle carried on.
struct EmissionCounter
{
  float interval = 0.0f;
  float accumulator = 0.0f;
};

class EmissionModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(EmissionModule)
  static constexpr int kMaxBursts = 4;
  // The most particles one step's rate counts (2^24, exact in float).
  static constexpr float kMaxEmitCount = 16777216.0f;
  EmissionModule();

  int m_Type;   // 0 over time, 1 over distance
  MinMaxCurve rate;
  float times[kMaxBursts];
  uint16_t counts[kMaxBursts];
  uint8_t m_BurstCount;

  float EvaluateRate(float cycleLength, float t, float span) const;
  int CountBursts(float a, float b) const;
  // The particles of the step from t0 to t1; rateCount the part from the rate.
  void Emit(EmissionCounter& counter, int& count, int& rateCount, const Vector3f& velocity, float t0, float t1, float dt,
            float cycleLength) const;
  void CheckConsistency() override;
  int GetBurstCount() const { return m_BurstCount < kMaxBursts ? m_BurstCount : kMaxBursts; }

  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(rate, "rate");
    static const char* const kCounts[4] = {"cnt0", "cnt1", "cnt2", "cnt3"};
    static const char* const kTimes[4] = {"time0", "time1", "time2", "time3"};
    for (int i = 0; i < kMaxBursts; ++i)
      transfer.TransferWithTypeString(counts[i], kCounts[i], "UInt16");
    for (int i = 0; i < kMaxBursts; ++i)
      transfer.Transfer(times[i], kTimes[i]);
    transfer.TransferWithTypeString(m_BurstCount, "m_BurstCount", "UInt8");
    transfer.AlignTo4();
  }
};

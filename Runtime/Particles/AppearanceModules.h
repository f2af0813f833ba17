/*
 * Turns a particle's age or speed, together with its stored random value, into a colour or size
 * factor, an addition to its spin, or a sheet frame. The Apply methods take the particles as const
 * and write to the render arrays, so drawing leaves the simulation state alone, while the Update
 * methods change that state. The modules driven by speed share SpeedInRange, which relies on
 * CheckConsistency having set the ends of the range apart. Each module passes its stored fields
 * through Transfer, so CheckConsistency belongs after loading and before use.
 */
#pragma once
// Colour, size and rotation over the particle's life and by its speed. The colour and
// size modules work at draw time on the render arrays; the rotation modules add to the
// angular velocity in the update step.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleRenderArrays.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

// The speed of particle i within range, as 0 to 1.
inline float SpeedInRange(const ParticleSystemParticles& ps, size_t i, const Vector2f& range)
{
  const float s = Magnitude(ps.velocity[i] + ps.animatedVelocity[i]);
  // With range (2, 6) a speed of 3 gives 0.25; speeds below 2 give 0 and those above 6 give 1.
  // Equal ends would divide by zero.
  return Clamp01((s - range.x) / (range.y - range.x));
}

class ColorModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(ColorModule)
  ColorModule() : ParticleSystemModule(false) {}
  MinMaxGradient gradient;
  void Apply(const ParticleSystemParticles& ps, ParticleRenderArrays& arrays) const;
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    transfer.Transfer(gradient, "gradient");
  }
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(ColorBySpeedModule)
  ColorBySpeedModule() : ParticleSystemModule(false), range(0, 1) {}
  MinMaxGradient gradient;
  Vector2f range;
  void Apply(const ParticleSystemParticles& ps, ParticleRenderArrays& arrays) const;
  // Moves the lower end and keeps the upper one: (5, 3) becomes (2.999, 3), nearly a step at speed
  // 3. A NaN in range.x is replaced too, since fmin returns its other operand.
  void CheckConsistency() override { range.x = std::fmin(range.x, range.y - 0.001f); }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    transfer.Transfer(gradient, "gradient");
    transfer.Transfer(range, "range");
  }
};

class SizeModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(SizeModule)
  SizeModule() : ParticleSystemModule(false) {}
  MinMaxCurve curve;
  void Apply(const ParticleSystemParticles& ps, ParticleRenderArrays& arrays) const;
  // Scales the bound by the curve's scalar without evaluating the curve. The product builds up in
  // maxSize, so a second call on the same state applies the factor twice; maxSize needs a fresh
  // start value before each round.
  static void ScaleSizeBound(const MinMaxCurve& curve, ParticleSystemRuntimeState& state) { state.maxSize *= curve.scalar; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    transfer.Transfer(curve, "curve");
  }
};

class SizeBySpeedModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(SizeBySpeedModule)
  SizeBySpeedModule() : ParticleSystemModule(false), range(0, 1) {}
  MinMaxCurve curve;
  Vector2f range;
  void Apply(const ParticleSystemParticles& ps, ParticleRenderArrays& arrays) const;
  void CheckConsistency() override { range.x = std::fmin(range.x, range.y - 0.001f); }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    transfer.Transfer(curve, "curve");
    transfer.Transfer(range, "range");
  }
};

class RotationModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(RotationModule)
  RotationModule() : ParticleSystemModule(false) {}
  MinMaxCurve curve;
  // onZero: the angular velocities count as zero (the step's reset was left to this).
  void Update(ParticleSystemParticles& ps, size_t first, size_t end, const float* ages = nullptr, bool onZero = false) const;
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    transfer.Transfer(curve, "curve");
  }
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(RotationBySpeedModule)
  RotationBySpeedModule() : ParticleSystemModule(false), range(0, 1) {}
  MinMaxCurve curve;
  Vector2f range;
  void Update(ParticleSystemParticles& ps, size_t first, size_t end) const;
  // Here the upper end gives way, unlike in the colour and size modules: (5, 3) becomes (5,
  // 5.001).
  void CheckConsistency() override { range.y = std::fmax(range.y, range.x + 0.001f); }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    transfer.Transfer(curve, "curve");
    transfer.Transfer(range, "range");
  }
};

// The texture sheet: one frame value per particle (0 to below 1 over the tiles in use).
class UVModule : public ParticleSystemModule
{
public:
  PARTICLE_MODULE_NAME(UVModule)
  // Columns and rows of a sheet at most.
  static constexpr int kMaxSheetTiles = 65535;
  UVModule() : ParticleSystemModule(false), tilesX(1), tilesY(1), animationType(0), rowIndex(0), cycles(1.0f), randomRow(true) {}
  MinMaxCurve frameOverTime;
  // Both are at least 1 after CheckConsistency; Apply divides by their product.
  int tilesX, tilesY;
  int animationType;   // 0 whole sheet, 1 one row
  // Counted from 0 and read only when animationType is 1 and randomRow is off.
  int rowIndex;
  // A whole number after CheckConsistency, so a curve rising from 0 to 1 ends on a complete pass
  // through the frames.
  float cycles;
  // Takes the row from the particle's stored randomValue, so it keeps its row from draw to draw
  // while that value stands. The same value also feeds frameOverTime.
  bool randomRow;

  void Apply(const ParticleSystemParticles& ps, ParticleRenderArrays& arrays) const;
  // Frames are fractions of the whole sheet, so finding a tile from one takes these counts. They
  // are copies: call this again after the tile counts change or are clamped.
  void PublishTiles(ParticleSystemRuntimeState& state) const
  {
    state.tilesX = tilesX;
    state.tilesY = tilesY;
  }
  void CheckConsistency() override;
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    TransferModuleEnabled(transfer, m_Enabled);
    transfer.Transfer(frameOverTime, "frameOverTime");
    transfer.Transfer(tilesX, "tilesX");
    transfer.Transfer(tilesY, "tilesY");
    transfer.Transfer(animationType, "animationType");
    transfer.Transfer(rowIndex, "rowIndex");
    transfer.Transfer(cycles, "cycles");
    transfer.Transfer(randomRow, "randomRow");
    // The bool before this can leave the data off a four-byte boundary.
    transfer.AlignTo4();
  }
};

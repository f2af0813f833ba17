// Min-max curves and gradients, the random generator the modules draw from, and the
// particle storage.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemParticles.h"

namespace
{
// Curves are evaluated in a generic and an optimized form that must agree, gradients blend 8-bit
// colours, and the generator and the particle arrays are checked on exact values. UpdateOptimized
// builds the polynomials from the current keys, scalar and state, so a test calls it after setting
// those and before EvaluateOptimized. The storage tests cover removal, the byte offsets of the
// script struct and arrays laid over a caller's buffer.
void SetKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
  std::vector<Keyframe> k(keys);
  curve.Assign(k.data(), k.data() + k.size());
}
}

TEST(ParticleCurves, ANewCurveIsItsScalarAndTheInitialCurveGivesOne)
{
  MinMaxCurve c;
  EXPECT_EQ(c.EvaluateWithConstants(0.3f, 0.7f), 1.0f);
  c.scalar = 2.5f;
  c.minMaxState = kMinMaxCurve;
  // Only the scalar and the state were set, so the initial curve must be a constant 1 for both
  // forms to return 2.5.
  ASSERT_TRUE(c.UpdateOptimized());
  for (float t : {0.0f, 0.4f, 1.0f})
  {
    EXPECT_FLOAT_EQ(c.Evaluate(t, 0.0f), 2.5f);
    EXPECT_FLOAT_EQ(c.EvaluateOptimized(t, 0.0f), 2.5f);
  }
}

TEST(ParticleCurves, AThreeKeyCurveSplitsAtItsMiddleKeyAndMatchesTheGenericForm)
{
  MinMaxCurve c;
  c.scalar = 2.0f;
  c.minMaxState = kMinMaxCurve;
  SetKeys(c.maxCurve, {Keyframe(0, 0), Keyframe(0.5f, 1), Keyframe(1, 0)});
  ASSERT_TRUE(c.UpdateOptimized());
  EXPECT_EQ(c.maxPolynomial.splitTime, 0.5f);
  // The times cover both ends, the split itself and a point inside each half.
  for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f})
    EXPECT_NEAR(c.EvaluateOptimized(t, 1.0f), c.Evaluate(t, 1.0f), 1e-5f) << t;
  // The middle key's value 1 times the scalar 2.
  EXPECT_NEAR(c.EvaluateOptimized(0.5f, 1.0f), 2.0f, 1e-6f);
  EXPECT_NEAR(c.EvaluateOptimized(1.0f, 1.0f), 0.0f, 1e-6f);
}

TEST(ParticleCurves, OptimizableCurvesEndCloseToZeroAndOne)
{
  // An end at 0.99995 counts as 1, but 0.999 is too far off. Four keys are refused even with exact
  // ends, while an empty curve or a single key at any of these times passes.
  struct Case
  {
    std::vector<Keyframe> keys;
    bool optimizable;
  } cases[] = {
    {{}, true},
    {{Keyframe(0.3f, 2)}, true},
    {{Keyframe(0, 0), Keyframe(0.99995f, 1)}, true},
    {{Keyframe(0, 0), Keyframe(0.999f, 1)}, false},
    {{Keyframe(0, 0), Keyframe(0.3f, 1), Keyframe(0.6f, 1), Keyframe(1, 0)}, false},
  };
  for (const Case& c : cases)
  {
    AnimationCurve curve;
    curve.Assign(c.keys.data(), c.keys.data() + c.keys.size());
    EXPECT_EQ(MinMaxCurve::IsOptimizable(curve), c.optimizable) << c.keys.size();
  }
  MinMaxCurve fourKeys;
  fourKeys.minMaxState = kMinMaxCurve;
  SetKeys(fourKeys.maxCurve, {Keyframe(0, 0), Keyframe(0.3f, 1), Keyframe(0.6f, 1), Keyframe(1, 0)});
  // On refusal the flag stays false as well, so callers must use the generic form.
  EXPECT_FALSE(fourKeys.UpdateOptimized());
  EXPECT_FALSE(fourKeys.isOptimized);
}

TEST(ParticleCurves, RandomBetweenCurvesPicksTheLowerAtZeroAndTheUpperAtOne)
{
  for (int16_t state : {int16_t(kMinMaxRandomBetweenCurves), int16_t(kMinMaxRandomBetweenScalars)})
  {
    MinMaxCurve c;
    c.minMaxState = state;
    c.scalar = 3.0f;
    // The constant curves 1 and 2 times the scalar 3 give the bounds 3 and 6; a random value of
    // 0.5 gives 4.5.
    SetKeys(c.minCurve, {Keyframe(0, 1), Keyframe(1, 1)});
    SetKeys(c.maxCurve, {Keyframe(0, 2), Keyframe(1, 2)});
    ASSERT_TRUE(c.UpdateOptimized());
    // Both forms blend the two curves, whatever the state.
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f, 0.0f), 3.0f) << state;
    EXPECT_FLOAT_EQ(c.EvaluateOptimized(0.5f, 0.0f), 3.0f) << state;
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f, 1.0f), 6.0f) << state;
    EXPECT_FLOAT_EQ(c.EvaluateOptimized(0.5f, 1.0f), 6.0f) << state;
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f, 0.25f), c.EvaluateOptimized(0.5f, 0.25f)) << state;
    EXPECT_FLOAT_EQ(c.EvaluateWithConstants(0.9f, 0.5f), 4.5f) << state;
  }
}

TEST(ParticleCurves, TwoColoursBlendInTwoHundredFiftySixSteps)
{
  MinMaxGradient g;
  g.minMaxState = 2;
  g.minColor = ColorRGBA32(0, 0, 0, 0);
  g.maxColor = ColorRGBA32(255, 255, 255, 255);
  EXPECT_EQ(MinMaxGradient::BlendWords(g.minColor, g.maxColor, 0.5f), ColorRGBA32(127, 127, 127, 127));
  // The top weight acts as 255/256, so the upper colour is never quite reached: 255 * 255 / 256 is
  // cut to 254. Halfway, 255 * 128 / 256 = 127.5 is cut to 127.
  EXPECT_EQ(MinMaxGradient::BlendWords(g.minColor, g.maxColor, 1.0f), ColorRGBA32(254, 254, 254, 254));
  EXPECT_EQ(MinMaxGradient::BlendWords(g.minColor, g.maxColor, 0.0f), ColorRGBA32(0, 0, 0, 0));
  EXPECT_FLOAT_EQ(g.Evaluate(0, 0.5f).r, 127.0f / 255.0f);
}

TEST(ParticleCurves, AGradientFromRedToBlueMixesBothHalfway)
{
  MinMaxGradient g;
  g.minMaxState = 1;
  g.maxGradient.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
  g.maxGradient.m_Keys[1] = ColorRGBA32(0, 0, 255, 255);
  const ColorRGBAf c = g.Evaluate(0.5f, 0.0f);
  // The tolerance allows for 8-bit channels, where half is 127/255 or 128/255.
  EXPECT_NEAR(c.r, 0.5f, 0.01f);
  EXPECT_NEAR(c.b, 0.5f, 0.01f);
  EXPECT_EQ(c.a, 1.0f);
}

TEST(ParticleRandom, TheSeedTableAndTheExtremeDraws)
{
  // Each further word is the one before times 1812433253 plus 1, kept to 32 bits; from x = 1 that
  // gives y = 1812433254.
  Rand r(1);
  EXPECT_EQ(r.x, 1u);
  EXPECT_EQ(r.y, 1812433254u);
  EXPECT_EQ(r.z, 1900727103u);
  EXPECT_EQ(r.w, 3690981084u);
  // This matches a seed of 0: the chain starts one word earlier, so y, z and w here equal x, y and
  // z of seed 1.
  Rand unseeded;
  EXPECT_EQ(unseeded.y, 1u);
  EXPECT_EQ(unseeded.z, 0x6C078966u);
  EXPECT_EQ(unseeded.w, 0x714ACB3Fu);
  // Draws whose low 23 bits are all set or all clear.
  EXPECT_EQ(float(0x7FFFFF) * (1.0f / 8388607.0f), 1.0f);
  EXPECT_EQ(RandomRange(r, 5, 5), 5);
  const Rand before = r;
  RandomRange(r, 5, 5);
  // An empty range returns its bound without advancing the generator, so later draws are
  // unaffected.
  EXPECT_EQ(r.w, before.w);
  for (int i = 0; i < 50; ++i)
  {
    // With the bounds reversed, the first is still included and the second excluded: 5 down to 3,
    // never 2.
    const int v = RandomRange(r, 5, 2);
    EXPECT_GE(v, 3);
    EXPECT_LE(v, 5);
  }
}

TEST(ParticleRandom, EdgeWeightsLieOnOneEdge)
{
  Rand r(7);
  for (int i = 0; i < 100; ++i)
  {
    const BarycentricWeights w = RandomBarycentricOnEdge(r);
    EXPECT_NEAR(w.w[0] + w.w[1] + w.w[2], 1.0f, 1e-5f);
    EXPECT_TRUE(w.w[0] == 0.0f || w.w[1] == 0.0f || w.w[2] == 0.0f);
    const BarycentricWeights t = RandomBarycentricCoord(r);
    // A sum above 1 would make the third weight negative and put the point outside the triangle.
    EXPECT_LE(t.w[0] + t.w[1], 1.0f);
  }
}

TEST(ParticleStorage, RemovalMovesTheLastParticleAndOptionalArraysStartAsDefaults)
{
  ParticleSystemParticles ps;
  ps.Resize(3);
  for (size_t i = 0; i < 3; ++i)
    ps.lifetime[i] = float(i);
  // The arrays are added when three particles already exist, so the defaults must be filled in for
  // those.
  ps.AddRotationAxes();
  ps.AddEmitAccumulators();
  EXPECT_EQ(ps.axisOfRotation[2], Vector3f(0, 1, 0));
  EXPECT_EQ(ps.emitAccumulator[1], 0.0f);
  // Removal copies the last particle over the removed one before shrinking; the other order would
  // lose it. The particles' order is not kept.
  ps.CopyParticle(0, 2);
  ps.Resize(2);
  EXPECT_EQ(ps.GetParticleCount(), 2);
  EXPECT_EQ(ps.lifetime[0], 2.0f);
}

TEST(ParticleStorage, TheScriptLayoutHasItsOffsets)
{
  EXPECT_EQ(offsetof(ParticleSystemParticle, axisOfRotation), 36u);
  EXPECT_EQ(offsetof(ParticleSystemParticle, rotation), 48u);
  EXPECT_EQ(offsetof(ParticleSystemParticle, color), 60u);
  EXPECT_EQ(offsetof(ParticleSystemParticle, emitAccumulator), 76u);
  ParticleSystemParticle p;
  const unsigned char red[4] = {255, 0, 0, 255};
  // Writing raw bytes at offset 60 checks the colour's place and its red, green, blue, alpha byte
  // order together.
  std::memcpy(reinterpret_cast<unsigned char*>(&p) + 60, red, 4);
  EXPECT_EQ(p.color, ColorRGBA32(255, 0, 0, 255));
}

TEST(ParticleStorage, AFlatBufferHoldsEveryArrayAtItsWord)
{
  std::vector<float> buffer(20 * 4, -1.0f);
  ParticleSystemParticles ps;
  // The optional arrays are switched on before attaching, because they take part in dividing up
  // the buffer.
  ps.hasAxisOfRotation = true;
  ps.hasEmitAccumulators = true;
  ps.AttachToBuffer(buffer.data(), 4);
  ps.lifetime[2] = 9.0f;
  ps.axisOfRotation[1] = Vector3f(1, 2, 3);
  ps.emitAccumulator[3] = 5.0f;
  EXPECT_EQ(buffer[14 * 4 + 2], 9.0f);
  // Array k starts at float k * 4 for four particles. The axes start at 16 * 4 = 64 with three
  // floats each, so particle 1's x is at 67. They fill words 16 to 18, and the accumulators follow
  // at 19.
  EXPECT_EQ(buffer[16 * 4 + 3], 1.0f);
  EXPECT_EQ(buffer[19 * 4 + 3], 5.0f);
}

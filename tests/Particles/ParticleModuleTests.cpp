// The modules one by one: emission counts, shape directions, clamp and dampen, texture
// sheet frames, the collision bounce table.
#include <limits>
#include <gtest/gtest.h>
#include "Runtime/Particles/AppearanceModules.h"
#include "Runtime/Particles/ClampVelocityModule.h"
#include "Runtime/Particles/CollisionModule.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Particles/SubModule.h"

namespace
{
// Sets the arrays by hand so that a test does not depend on what Resize leaves in them. The
// particle is at age 0, since both lifetimes are equal, and its random value lies in the middle.
ParticleSystemParticles OneParticle(Vector3f position, Vector3f velocity, float lifetime = 1.0f)
{
  ParticleSystemParticles ps;
  ps.Resize(1);
  ps.position[0] = position;
  ps.velocity[0] = velocity;
  ps.animatedVelocity[0] = Vector3f(0, 0, 0);
  ps.lifetime[0] = ps.startLifetime[0] = lifetime;
  ps.randomValue[0] = 0.5f;
  ps.rotation[0] = ps.angularVelocity[0] = 0.0f;
  ps.size[0] = 1.0f;
  ps.color[0] = ColorRGBA32(255, 255, 255, 255);
  return ps;
}
}

TEST(ParticleEmission, ALowRateCarriesItsFractionAndAWrapCountsBothEnds)
{
  // At 10 per second a step of 0.05 s is worth half a particle. The counter carries the half over,
  // so a particle comes out once in two steps.
  EmissionModule e;
  e.rate.SetScalar(10.0f);
  EmissionCounter counter;
  int emitted[4];
  for (int i = 0; i < 4; ++i)
  {
    int count = 0, rate = 0;
    e.Emit(counter, count, rate, Vector3f(0, 0, 0), 0.05f * i, 0.05f * (i + 1), 0.05f, 5.0f);
    emitted[i] = count;
  }
  // The steps are checked as a pair, because rounding may decide which of the two emits.
  EXPECT_EQ(emitted[0] + emitted[1], 1);
  EXPECT_EQ(emitted[0] + emitted[1] + emitted[2] + emitted[3], 2);
  // 4.9 to 0.1 in a 5 s cycle: the rate at both ends for 0.1 s each.
  EmissionCounter wrap;
  e.rate.SetScalar(100.0f);
  e.m_BurstCount = 2;
  e.times[0] = 0.05f;
  e.counts[0] = 3;
  // This burst sits exactly on the end of the cycle and the other just after its start; a step
  // that wraps has to count both.
  e.times[1] = 5.0f;
  e.counts[1] = 4;
  int count = 0, rate = 0;
  e.Emit(wrap, count, rate, Vector3f(0, 0, 0), 4.9f, 0.1f, 0.2f, 5.0f);
  // The value is 19 and not 20 because 4.9f lies slightly above 4.9: the part before the wrap is
  // worth just under 10, and the sum just under 20 is cut to a whole number.
  EXPECT_EQ(rate, 19);
  EXPECT_EQ(count, 19 + 3 + 4);
}

TEST(ParticleEmission, BurstsBeyondTheCountAndNegativeRatesAreIgnored)
{
  EmissionModule e;
  e.rate.SetScalar(-5.0f);
  // Both bursts fall at time 0, but only the first is within the count. Counting the second as
  // well would give 60 below.
  e.m_BurstCount = 1;
  e.times[0] = 0.0f;
  e.times[1] = 0.0f;
  EmissionCounter counter;
  int count = 0, rate = 0;
  e.Emit(counter, count, rate, Vector3f(0, 0, 0), 0.0f, 0.1f, 0.1f, 5.0f);
  EXPECT_EQ(rate, 0);
  // The 30 is the default size of a burst, as counts is not set here; the negative rate takes
  // nothing away from it.
  EXPECT_EQ(count, 30);
  // Rate over distance at rest emits nothing.
  e.m_Type = 1;
  e.rate.SetScalar(50.0f);
  // count still holds 30 from the call above, so the 0 expected shows that Emit overwrites it. It
  // also shows that bursts are left out in this mode, since the one at time 0 is inside the step.
  e.Emit(counter, count, rate, Vector3f(0, 0, 0), 0.0f, 0.1f, 0.1f, 5.0f);
  EXPECT_EQ(count, 0);
  // A speed of 10 for 0.1 s covers 1 unit, which at 50 per unit gives 50.
  e.Emit(counter, count, rate, Vector3f(0, 0, 10), 0.0f, 0.1f, 0.1f, 5.0f);
  EXPECT_EQ(count, 50);
}

TEST(ParticleEmission, AStoredBurstCountAboveFourIsCut)
{
  EmissionModule e;
  e.m_BurstCount = 200;
  e.CheckConsistency();
  EXPECT_EQ(e.m_BurstCount, 4);
  // The bursts keep their default times, which all fall in the first second, so each of the four
  // remaining ones adds its default 30.
  EXPECT_EQ(e.CountBursts(0.0f, 1.0f), 4 * 30);
}

TEST(ParticleEmission, AHugeOrNonFiniteRateCountsAtMostTheCapAndCarriesNothing)
{
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const int cap = int(EmissionModule::kMaxEmitCount);
  // A stored fraction far past one counts the cap once; the next step the rate alone.
  const struct { float rate, carried; int first, second; } cases[] = {
      {1e9f, 0, cap, cap}, {3e38f, 0, cap, cap}, {inf, 0, cap, cap}, {nan, 0, 0, 0}, {100.0f, 3e38f, cap, 10}, {100.0f, nan, 0, 10}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.rate);
    EmissionModule e;
    e.rate.SetScalar(c.rate);
    // Without bursts the count is that of the rate alone.
    e.m_BurstCount = 0;
    EmissionCounter counter;
    // Seeds the fraction as if it had been left by an earlier step, including values that no
    // normal step leaves.
    counter.accumulator = c.carried;
    int count = 0, rate = 0;
    e.Emit(counter, count, rate, Vector3f(0, 0, 0), 0.0f, 0.1f, 0.1f, 5.0f);
    EXPECT_EQ(count, c.first);
    // Written as two comparisons joined by &&, so a NaN in the accumulator fails as well.
    EXPECT_TRUE(counter.accumulator >= 0.0f && counter.accumulator < 1.0f);
    // The second step uses the same counter, so any excess kept from the first would show here: a
    // rate of 100 over 0.1 s must give 10, not the cap again.
    e.Emit(counter, count, rate, Vector3f(0, 0, 0), 0.1f, 0.2f, 0.1f, 5.0f);
    EXPECT_EQ(count, c.second);
  }
}

TEST(ParticleShape, ShapesPointWhereTheyShould)
{
  struct Case
  {
    int type;
    float angle;
  } cases[] = {{kShapeHemisphere, 25}, {kShapeHemisphereShell, 25}, {kShapeCone, 0}, {kShapeCone, 90}, {kShapeBox, 25}};
  for (const Case& c : cases)
  {
    ShapeModule shape;
    shape.type = c.type;
    shape.angle = c.angle;
    // A box without depth puts each particle at z = 0 exactly, which the box check below relies
    // on.
    shape.boxZ = 0.0f;
    // The fixed seed makes the 200 spawned particles the same in each run.
    shape.random.SetSeed(3);
    ParticleSystemParticles ps;
    ps.Resize(200);
    for (size_t i = 0; i < 200; ++i)
    {
      ps.position[i] = Vector3f(0, 0, 0);
      // The start direction is along z. The box has to leave it alone, while the cone at 90
      // degrees has to turn it fully sideways.
      ps.velocity[i] = Vector3f(0, 0, 1);
    }
    shape.Spawn(ps, Matrix4x4f::Identity(), 0);
    for (size_t i = 0; i < 200; ++i)
    {
      const Vector3f p = ps.position[i], v = ps.velocity[i];
      if (c.type == kShapeHemisphere || c.type == kShapeHemisphereShell)
      {
        ASSERT_GE(p.z, 0.0f);
      }
      if (c.type == kShapeCone && c.angle == 0)
      {
        ASSERT_NEAR(v.z, 1.0f, 1e-6f);
      }
      if (c.type == kShapeCone && c.angle == 90)
      {
        ASSERT_NEAR(v.z, 0.0f, 1e-6f);
      }
      if (c.type == kShapeBox)
      {
        ASSERT_EQ(p.z, 0.0f);
        ASSERT_EQ(v, Vector3f(0, 0, 1));
      }
    }
  }
}

TEST(ParticleClamp, DampenMovesTheExcessDownAndAParticleAtRestStaysStill)
{
  struct Case
  {
    bool separate;
    float dampen, limit;
    Vector3f velocity, expected;
  } cases[] = {
    {false, 1.0f, 2.0f, Vector3f(0, 0, 10), Vector3f(0, 0, 2)},
    {false, 0.5f, 2.0f, Vector3f(0, 0, 10), Vector3f(0, 0, 6)},
    {false, 0.0f, 2.0f, Vector3f(0, 0, 10), Vector3f(0, 0, 10)},
    {true, 1.0f, 0.0f, Vector3f(3, -4, 5), Vector3f(0, 0, 0)},
    {true, 1.0f, 1.0f, Vector3f(3, -4, 0.5f), Vector3f(1, -1, 0.5f)},
  };
  for (const Case& c : cases)
  {
    // The speed above the limit is reduced by the dampen share: 10 against a limit of 2 at dampen
    // 0.5 becomes 10 - 8 * 0.5 = 6. With separate axes each component is held on its own and keeps
    // its sign, so -4 at limit 1 becomes -1 while 0.5 stays.
    ClampVelocityModule clamp;
    clamp.separateAxis = c.separate;
    clamp.dampen = c.dampen;
    // All four curves get the limit, so the same table serves both the separate axes and the
    // magnitude.
    for (MinMaxCurve* curve : {&clamp.x, &clamp.y, &clamp.z, &clamp.magnitude})
      curve->SetScalar(c.limit);
    ParticleSystemParticles ps = OneParticle(Vector3f(0, 0, 0), c.velocity);
    clamp.Update(ps, 0, 1);
    EXPECT_NEAR(ps.velocity[0].x, c.expected.x, 1e-5f);
    EXPECT_NEAR(ps.velocity[0].y, c.expected.y, 1e-5f);
    EXPECT_NEAR(ps.velocity[0].z, c.expected.z, 1e-5f);
  }
  ClampVelocityModule clamp;
  ParticleSystemParticles rest = OneParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  rest.animatedVelocity[0] = Vector3f(0, 0, 0);
  clamp.Update(rest, 0, 1);
  // A velocity of zero has no direction, and normalising it would give NaN, which would fail this
  // comparison.
  EXPECT_EQ(rest.velocity[0], Vector3f(0, 0, 0));
}

TEST(ParticleSheet, FramesCyclesAndRows)
{
  UVModule uv;
  uv.tilesX = 4;
  uv.tilesY = 4;
  uv.cycles = 2.7f;
  uv.CheckConsistency();
  // Cycles are cut to a whole number and are at least 1: 2.7 becomes 2, and 0.5 becomes 1 rather
  // than 0.
  EXPECT_EQ(uv.cycles, 2.0f);
  uv.cycles = 0.5f;
  uv.CheckConsistency();
  EXPECT_EQ(uv.cycles, 1.0f);
  // Stored nonsense: NaN is one cycle, a count past int's range stops at its end.
  uv.cycles = std::numeric_limits<float>::quiet_NaN();
  uv.CheckConsistency();
  EXPECT_EQ(uv.cycles, 1.0f);
  uv.cycles = 1e30f;
  uv.CheckConsistency();
  // 2147483520 is 2^31 - 128, the largest float below 2^31, so it still converts to int without
  // overflow.
  EXPECT_EQ(uv.cycles, 2147483520.0f);
  // Tile counts past the sheet's cap are cut; their product needs 64 bits.
  uv.tilesX = 2147483647;
  uv.tilesY = -5;
  uv.CheckConsistency();
  EXPECT_EQ(uv.tilesX, UVModule::kMaxSheetTiles);
  EXPECT_EQ(uv.tilesY, 1);
  uv.tilesX = uv.tilesY = 4;
  uv.cycles = 1.0f;
  uv.frameOverTime.SetScalar(0.5f);
  ParticleSystemParticles ps = OneParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
  ParticleRenderArrays arrays;
  // Apply writes one frame per particle, and frames is given its size by the caller beforehand.
  arrays.frames.resize_uninitialized(1);
  uv.Apply(ps, arrays);
  // Frames are fractions of the whole sheet, so 0.5 is halfway through the 16 tiles.
  EXPECT_FLOAT_EQ(arrays.frames[0], 0.5f);
  // One row: rowIndex 2 of 4 keeps every frame within the third row.
  uv.animationType = 1;
  uv.randomRow = false;
  uv.rowIndex = 2;
  uv.Apply(ps, arrays);
  // Row 2 of 4 covers 0.5 to 0.75 of the sheet, and halfway along it is 0.625.
  EXPECT_FLOAT_EQ(arrays.frames[0], (2.0f + 0.5f) / 4.0f);
  // A random value of exactly 1 stays on the last row.
  uv.randomRow = true;
  ps.randomValue[0] = 1.0f;
  uv.Apply(ps, arrays);
  // A random value of 1 times 4 rows would name row 4, one past the end; held to row 3 it gives
  // 0.875.
  EXPECT_FLOAT_EQ(arrays.frames[0], (3.0f + 0.5f) / 4.0f);
}

TEST(ParticleCollision, TheBounceTable)
{
  // The particle arrives with velocity (1, -1) on the plane y = 0. The rows agree with reversing
  // the normal part, scaling it by bounce, and then scaling the whole by 1 - dampen: dampen 2
  // turns the mirrored (1, 1) into (-1, -1).
  struct Case
  {
    float dampen, bounce;
    Vector3f velocity;
  } cases[] = {
    {0, 1, Vector3f(1, 1, 0)},     // mirror
    {0, 0, Vector3f(1, 0, 0)},     // slides along the plane
    {1, 1, Vector3f(0, 0, 0)},     // stops dead
    {2, 1, Vector3f(-1, -1, 0)},   // the tangential part reversed as well
  };
  ParticleSystemMainSettings settings;
  settings.moveWithTransform = false;
  for (const Case& c : cases)
  {
    CollisionModule collision;
    collision.dampen = c.dampen;
    collision.bounce = c.bounce;
    collision.AddPlane(Vector3f(0, 1, 0), 0.0f);
    ParticleSystemRuntimeState state;
    // Moved from (0, 0.5) to (1, -0.5) in a step of 1 s.
    ParticleSystemParticles ps = OneParticle(Vector3f(1, -0.5f, 0), Vector3f(1, -1, 0));
    size_t count = 1;
    // count is passed by reference and drops when a particle is killed, so it is checked before
    // the velocity is read.
    collision.Update(settings, state, ps, 0, 1, count, 1.0f);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(ps.velocity[0].x, c.velocity.x, 1e-5f) << c.dampen << " " << c.bounce;
    EXPECT_NEAR(ps.velocity[0].y, c.velocity.y, 1e-5f) << c.dampen << " " << c.bounce;
  }
}

TEST(ParticleCollision, EnergyLossKillsAndARestingParticleIsOnThePositiveSide)
{
  ParticleSystemMainSettings settings;
  settings.moveWithTransform = false;
  CollisionModule collision;
  collision.energyLossOnCollision = 1.0f;
  collision.AddPlane(Vector3f(0, 1, 0), 0.0f);
  ParticleSystemRuntimeState state;
  // Half of the start lifetime is left, less than the full loss of 1 takes away at the hit.
  ParticleSystemParticles ps = OneParticle(Vector3f(1, -0.5f, 0), Vector3f(1, -1, 0), 0.5f);
  ps.startLifetime[0] = 1.0f;
  size_t count = 1;
  collision.Update(settings, state, ps, 0, 1, count, 1.0f);
  EXPECT_EQ(count, 0u);
  ParticleSystemParticles resting = OneParticle(Vector3f(0, 0, 0), Vector3f(0, -1, 0));
  count = 1;
  // With a step of 0 the path starts and ends on the plane, so the velocity towards it must not
  // count as a hit.
  collision.Update(settings, state, resting, 0, 1, count, 0.0f);
  EXPECT_EQ(count, 1u) << "a path from 0 to 0 does not cross";
}

// Only type 0 collides: with a plane the particle crosses, any other type leaves it as
// it was.
TEST(ParticleCollision, AnyTypeButThePlanesLeavesTheParticlesAlone)
{
  ParticleSystemMainSettings settings;
  settings.moveWithTransform = false;
  CollisionModule collision;
  collision.AddPlane(Vector3f(0, 1, 0), 0.0f);
  ParticleSystemRuntimeState state;
  // The one collision module with its plane serves all types, while the particle is made afresh,
  // so type 0 cannot affect the later ones.
  for (int type : {0, 1, 2, -1})
  {
    collision.type = type;
    ParticleSystemParticles ps = OneParticle(Vector3f(1, -0.5f, 0), Vector3f(1, -1, 0));
    size_t count = 1;
    collision.Update(settings, state, ps, 0, 1, count, 1.0f);
    if (type == 0)
      EXPECT_NEAR(ps.velocity[0].y, 1.0f, 1e-6f);
    else
      EXPECT_EQ(ps.velocity[0], Vector3f(1, -1, 0)) << type;
  }
}

// The update step's runs four lanes at a time against the one-particle forms, bit for
// bit: curve states, the motion and rotation modules, and the bounds fold.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "Runtime/Particles/AppearanceModules.h"
#include "Runtime/Particles/ForceModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleKernels.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Particles/VelocityModule.h"

namespace
{
// 1031 is 257 lanes of four with 3 particles over.
constexpr size_t kCount = 1031;   // several runs and a tail that is not a whole lane
const float kNaN = std::numeric_limits<float>::quiet_NaN();

void SetKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
  std::vector<Keyframe> k(keys);
  curve.Assign(k.data(), k.data() + k.size());
}

// state 0 and 3 take the scalar and first keys; 1 and 2 the curves: of two keys, of
// three (split at the middle key) or of five (no closed form).
void MakeCurve(MinMaxCurve& c, int16_t state, int keys, float scalar)
{
  // Only the max curve follows the key count. The min curve has two keys in each case, so
  // kMinMaxRandomBetweenCurves with three keys blends two curves of unlike shape.
  c.minMaxState = state;
  if (keys == 2)
    SetKeys(c.maxCurve, {Keyframe(0, 0.5f, 1, 1), Keyframe(1, 1.5f, 1, 1)});
  else if (keys == 3)
    SetKeys(c.maxCurve, {Keyframe(0, 0), Keyframe(0.5f, 1), Keyframe(1, -0.25f)});
  else
    SetKeys(c.maxCurve, {Keyframe(0, 0), Keyframe(0.2f, 1), Keyframe(0.4f, -1), Keyframe(0.7f, 2), Keyframe(1, 0)});
  SetKeys(c.minCurve, {Keyframe(0, -1, 0.5f, 0.5f), Keyframe(1, 0.25f, 0.5f, 0.5f)});
  c.SetScalar(scalar);
}

// Ages before birth, past death, on the split, NaN; weights over [0, 1] with both ends.
void FillParticles(ParticleSystemParticles& ps)
{
  ps.Resize(kCount);
  for (size_t i = 0; i < kCount; ++i)
  {
    // Runs from exactly 0 at the first particle to exactly 1 at the last, as the divisor is kCount
    // - 1.
    const float f = float(i) / float(kCount - 1);
    // Particles 5, 102, 199 and so on get a start lifetime of 0, which would be a division by zero
    // in the age and needs its own branch.
    ps.startLifetime[i] = i % 97 == 5 ? 0.0f : 2.0f;
    // The slope from 2.4 to -0.4 against a start lifetime of 2 gives ages from -0.2 to 1.2. A
    // lifetime of 1 gives age 0.5, exactly the middle key of the three-key curve, and particle 7
    // carries a NaN through the curves.
    ps.lifetime[i] = i == 7 ? kNaN : i % 50 == 3 ? 1.0f : 2.4f - 2.8f * f;
    // The fmod spreads the other weights over [0, 1) out of step with the ages; it cannot yield 1,
    // so that end is set by hand.
    ps.randomValue[i] = i % 13 == 0 ? 1.0f : i % 17 == 0 ? 0.0f : std::fmod(f * 7.31f, 1.0f);
    // Negative zeros are mixed in because a bitwise comparison tells them from positive ones,
    // which catches an addition done in another way.
    ps.position[i] = Vector3f(f, -f, i % 3 == 0 ? -0.0f : 0.5f);
    ps.velocity[i] = Vector3f(i % 5 == 0 ? -0.0f : 2.0f * f, 1.0f - f, -3.0f);
    ps.animatedVelocity[i] = Vector3f(0, 0, 0);
    ps.rotation[i] = ps.angularVelocity[i] = 0.0f;
  }
}

void ExpectSameBits(const void* a, const void* b, size_t bytes, const char* what)
{
  // Comparing memory is stricter than ==: it tells -0 from +0, and it lets a NaN match a NaN of
  // the same bits, where == would fail.
  EXPECT_EQ(std::memcmp(a, b, bytes), 0) << what;
}
}

TEST(ParticleKernels, EveryCurveStateGivesTheBitsOfTheOneParticleForm)
{
  struct Case
  {
    int16_t state;
    int keys;
    bool weighted;
  } cases[] = {
    {kMinMaxScalar, 2, true},       {kMinMaxCurve, 2, false},  {kMinMaxCurve, 3, true}, {kMinMaxCurve, 5, true},
    {kMinMaxRandomBetweenCurves, 2, true}, {kMinMaxRandomBetweenCurves, 3, true}, {kMinMaxRandomBetweenScalars, 3, true},
    {kMinMaxRandomBetweenScalars, 2, false},
  };
  ParticleSystemParticles ps;
  FillParticles(ps);
  std::vector<float> t(kCount), out(kCount);
  // The ages are computed once and serve as input to each case; they are checked themselves at the
  // end of the test.
  NormalizedAgesRun(ps.startLifetime.data(), ps.lifetime.data(), t.data(), kCount);
  for (const Case& c : cases)
    for (bool withConstants : {true, false})
    {
      MinMaxCurve curve;
      MakeCurve(curve, c.state, c.keys, 1.75f);
      const MinMaxCurveSampler s = curve.Sampler();
      const float* r = c.weighted ? ps.randomValue.data() : nullptr;
      // The result comes back in one of two ways: values points at one float per particle, or it
      // is null and constant holds the value that all of them share. A caller has to look at
      // values first.
      const CurveRun run = EvaluateCurveRun(s, withConstants, t.data(), r, out.data(), kCount);
      for (size_t i = 0; i < kCount; ++i)
      {
        // A run without weights must equal the one-particle form at weight 0.
        const float w = r != nullptr ? r[i] : 0.0f;
        // Each setting of withConstants has its own scalar counterpart, so both forms are covered
        // for each state.
        const float expected = withConstants ? s.EvaluateWithConstants(t[i], w) : s.EvaluateAny(t[i], w);
        const float got = run.values != nullptr ? run.values[i] : run.constant;
        ASSERT_EQ(std::memcmp(&got, &expected, 4), 0) << "state " << c.state << ", " << c.keys << " keys, particle " << i << ": " << got
                                                      << " against " << expected;
      }
    }
  // The ages themselves: a start lifetime of 0 reads as age 1.
  for (size_t i = 0; i < kCount; ++i)
  {
    // The age is not clamped: a lifetime of 2.4 against a start of 2 must give -0.2, and the NaN
    // of particle 7 must stay NaN.
    const float expected = ps.startLifetime[i] > 0.0f ? (ps.startLifetime[i] - ps.lifetime[i]) / ps.startLifetime[i] : 1.0f;
    ASSERT_EQ(std::memcmp(&t[i], &expected, 4), 0) << i;
  }
}

TEST(ParticleKernels, TheModulesOverRunsGiveTheBitsOfAParticleAtATime)
{
  struct Case
  {
    bool convert, perFrame;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases)
  {
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    // The transform is turned as well as moved, so a conversion between spaces that was left out
    // would change the components and show up.
    state.localToWorld.MakeTRS(Vector3f(1, 2, 3), Quaternionf(0.2f, 0.4f, 0.1f, 0.8854377f), Vector3f(1, 1, 1));
    InitialModule initial;
    initial.gravityModifier = 0.7f;
    VelocityModule velocity;
    velocity.inWorldSpace = c.convert;
    MakeCurve(velocity.x, kMinMaxCurve, 3, 2.0f);
    MakeCurve(velocity.y, kMinMaxRandomBetweenScalars, 2, -1.5f);
    MakeCurve(velocity.z, kMinMaxRandomBetweenCurves, 3, 0.75f);
    ForceModule force;
    force.inWorldSpace = c.convert;
    force.randomizePerFrame = c.perFrame;
    // A fixed seed makes the random forces of the second case repeatable.
    force.random.SetSeed(77);
    MakeCurve(force.x, kMinMaxScalar, 2, 3.0f);
    MakeCurve(force.y, kMinMaxCurve, 2, -2.0f);
    MakeCurve(force.z, kMinMaxCurve, 5, 1.25f);
    RotationModule rotation;
    MakeCurve(rotation.curve, kMinMaxRandomBetweenCurves, 2, 4.0f);
    const float h = 0.02f;

    ParticleSystemParticles runs, single;
    FillParticles(runs);
    FillParticles(single);
    // The copy is taken after seeding and before either Update, so both modules start from the
    // same generator state. With one shared module the pass over runs would already have advanced
    // it.
    ForceModule singleForce = force;
    // The runs leave the zeroing of the animated and angular velocities and the gravity
    // to the modules.
    const Vector3f gravity = initial.GetGravity(settings, state) * h;
    initial.Update(settings, state, runs, 0, kCount, h, false, false, false);
    rotation.Update(runs, 0, kCount, nullptr, true);
    velocity.Update(settings, state, runs, 0, kCount, nullptr, true);
    force.Update(settings, state, runs, 0, kCount, h, nullptr, &gravity);
    // Here all four modules work on one particle before the next is touched, while above each
    // module covers all particles in turn. Rising index order matters, as singleForce keeps its
    // generator from call to call.
    for (size_t i = 0; i < kCount; ++i)
    {
      initial.Update(settings, state, single, i, i + 1, h);
      rotation.Update(single, i, i + 1);
      velocity.Update(settings, state, single, i, i + 1);
      singleForce.Update(settings, state, single, i, i + 1, h);
    }
    // 12 bytes are the three floats of a Vector3f.
    ExpectSameBits(runs.velocity.data(), single.velocity.data(), kCount * 12, "velocity");
    ExpectSameBits(runs.animatedVelocity.data(), single.animatedVelocity.data(), kCount * 12, "animated velocity");
    ExpectSameBits(runs.angularVelocity.data(), single.angularVelocity.data(), kCount * 4, "angular velocity");

    // The integration of a run without deaths; a run with one is left untouched.
    ParticleSystemParticles moved = runs;
    // The run starts at 8 to leave out the NaN lifetime of particle 7. Lifetimes in 8 to 50 stay
    // above 2.2, so none ends within a step of 0.02, and 43 particles make ten lanes and a tail of
    // 3.
    ASSERT_TRUE(IntegrateRunWithoutDeaths(moved.lifetime.data() + 8, moved.position.data() + 8, moved.rotation.data() + 8,
                                          moved.velocity.data() + 8, moved.animatedVelocity.data() + 8, moved.angularVelocity.data() + 8, h, 43));
    for (size_t i = 8; i < 51; ++i)
    {
      // The two velocities are summed before the multiplication by h. Multiplying each one by
      // itself could round differently and break the bitwise match.
      const Vector3f p = runs.position[i] + (runs.velocity[i] + runs.animatedVelocity[i]) * h;
      const float l = runs.lifetime[i] - h, rot = runs.rotation[i] + runs.angularVelocity[i] * h;
      ASSERT_EQ(std::memcmp(&moved.position[i], &p, 12), 0) << i;
      ASSERT_EQ(std::memcmp(&moved.lifetime[i], &l, 4), 0) << i;
      ASSERT_EQ(std::memcmp(&moved.rotation[i], &rot, 4), 0) << i;
    }
    const ParticleSystemParticles before = moved;
    // A lifetime of 0.01 ends within the step of 0.02. Particle 30 is the 23rd of the run, so
    // whole lanes before it hold no death, and those must stay unmoved too when the run is
    // refused.
    moved.lifetime[30] = 0.5f * h;
    EXPECT_FALSE(IntegrateRunWithoutDeaths(moved.lifetime.data() + 8, moved.position.data() + 8, moved.rotation.data() + 8,
                                           moved.velocity.data() + 8, moved.animatedVelocity.data() + 8, moved.angularVelocity.data() + 8, h, 43));
    ExpectSameBits(moved.position.data(), before.position.data(), kCount * 12, "positions after a refused run");
  }
}

TEST(ParticleKernels, TheBoundsAreTheFoldFromTheFirstPointWithSignedZerosAndNaNs)
{
  // The reference for PointBounds. It reads p[0] first, so the list must not be empty, and the
  // order of the points and of the arguments to Min and Max decides what happens with NaNs and
  // equal zeros.
  auto fold = [](const std::vector<Vector3f>& p, Vector3f& lo, Vector3f& hi) {
    lo = hi = p[0];
    for (size_t i = 1; i < p.size(); ++i)
    {
      // In the signed zeros case x is -0 at index 2, +0 at index 5 and 5 elsewhere, so lo.x must
      // end as +0. For y the zeros come the other way round, and hi.y must end as -0.
      lo = Min(lo, p[i]);
      hi = Max(hi, p[i]);
    }
  };
  struct Case
  {
    const char* name;
    size_t count;
    Vector3f (*point)(size_t);
  } cases[] = {
    {"spread", 1001, [](size_t i) { return Vector3f(float(i) - 500.5f, std::sin(float(i)) + 3.0f, -2.0f - float(i % 7)); }},
    // The fold keeps the later of two equal zeros, whatever their lanes.
    {"signed zeros as bounds", 16,
     [](size_t i) { return Vector3f(i == 2 ? -0.0f : i == 5 ? 0.0f : 5.0f, i == 1 ? 0.0f : i == 6 ? -0.0f : -5.0f, float(i % 5)); }},
    {"a NaN in the middle and at the end", 64, [](size_t i) { return Vector3f(i == 20 || i == 63 ? kNaN : float(i), 1.0f, -float(i)); }},
    {"an infinity", 40, [](size_t i) { return Vector3f(i == 9 ? INFINITY : 1.0f, float(i), 2.0f); }},
    {"fewer than a lane's worth", 5, [](size_t i) { return Vector3f(float(i), -float(i), 0.25f); }},
  };
  for (const Case& c : cases)
  {
    std::vector<Vector3f> p(c.count);
    for (size_t i = 0; i < c.count; ++i)
      p[i] = c.point(i);
    Vector3f lo, hi, expectedLo, expectedHi;
    PointBounds(p.data(), p.size(), lo, hi);
    fold(p, expectedLo, expectedHi);
    // A comparison with == would take the two zeros for equal and reject matching NaNs.
    EXPECT_EQ(std::memcmp(&lo, &expectedLo, 12), 0) << c.name;
    EXPECT_EQ(std::memcmp(&hi, &expectedHi, 12), 0) << c.name;
  }
}

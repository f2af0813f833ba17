// Curve evaluation: Hermite segments, wrap modes, stepped keys and time scaling.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Animation/Curves/AnimationCurve.h"

namespace
{
// Keys go in one at a time through AddKey, whose result is dropped here: a key at a time already
// taken is refused, so a list with duplicate times gives a shorter curve. Tests that need two keys
// at one time use Assign.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys)
{
  AnimationCurve curve;
  for (const Keyframe& key : keys)
    curve.AddKey(key);
  return curve;
}

TEST(AnimationCurve, EvaluatesHermiteSegmentsAndClampsOutsideItsKeys)
{
  // End slopes of 1 that match the rise make the Hermite segment a straight line, so ramp returns
  // its own time. Keys given without slopes are flat at both ends: ease at 0.25 is 2t³ - 3t² + 1 =
  // 0.03125 - 0.1875 + 1 = 0.84375.
  AnimationCurve ramp = MakeCurve({Keyframe(0, 0, 1, 1), Keyframe(2, 2, 1, 1)});
  AnimationCurve ease = MakeCurve({Keyframe(0, 1), Keyframe(1, 0)});
  // An infinite out slope makes a step: the value stays 3 right up to the next key and becomes 7
  // exactly at time 1.
  AnimationCurve step = MakeCurve({Keyframe(0, 3, 0, INFINITY), Keyframe(1, 7)});
  const struct { const AnimationCurve* curve; float t, expected; } cases[] = {
    {&ramp, 0.5f, 0.5f}, {&ramp, 1.5f, 1.5f}, {&ramp, -4, 0}, {&ramp, 9, 2},
    {&ease, 0.5f, 0.5f}, {&ease, 0.25f, 0.84375f},
    {&step, 0.99f, 3}, {&step, 1, 7},
  };
  for (auto c : cases)
    EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f) << c.t;
  EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
  EXPECT_EQ(MakeCurve({Keyframe(5, 0.25f)}).Evaluate(-100), 0.25f);
}

TEST(AnimationCurve, TheCacheNeverAnswersForAnotherSegmentOrAChangedKey)
{
  // The lookup at 2.0 comes between two lookups in the first segment, so a cached segment used
  // without checking its time range would give a wrong answer at 0.25.
  AnimationCurve curve = MakeCurve({Keyframe(0, 0, 1, 1), Keyframe(1, 1, 1, 1), Keyframe(2, 5, 0, 0)});
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(2.0f), 5.0f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(0.25f), 0.25f, 1e-5f);
  // The keys are edited in place and nothing here calls InvalidateCache, so access through GetKey
  // has to be enough to drop the cached segment. Both ends are now 1 with flat slopes, hence 1 at
  // 0.25; a stale segment would still give 0.25.
  curve.GetKey(0).value = 1;
  curve.GetKey(0).outSlope = 0;
  curve.GetKey(1).inSlope = 0;
  EXPECT_NEAR(curve.Evaluate(0.25f), 1.0f, 1e-5f);
}

TEST(AnimationCurve, WrapModesRepeatOrMirrorTheKeys)
{
  // The keys span one second. Looping takes 2.25 to 2.25 - 2 = 0.25. Ping-pong has a period of two
  // spans, so -0.25 mirrors to 0.25 and -1.25 falls on the way back, at 2 - 1.25 = 0.75.
  AnimationCurve curve = MakeCurve({Keyframe(0, 0, 1, 1), Keyframe(1, 1, 1, 1)});
  curve.SetPostInfinity(kCurveWrapLoop);
  curve.SetPreInfinity(kCurveWrapPingPong);
  EXPECT_NEAR(curve.Evaluate(2.25f), 0.25f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(-0.25f), 0.25f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(-1.25f), 0.75f, 1e-5f);
}

TEST(AnimationCurve, ScaleTimeStretchesTimesAndFlattensSlopes)
{
  AnimationCurve curve = MakeCurve({Keyframe(0, 0, 2, 2), Keyframe(10, 20, 2, 2)});
  float before = curve.Evaluate(2.5f);
  // Times are multiplied by the factor and slopes divided by it, which keeps the shape: the end
  // goes from 10 to 1, the slope from 2 to 2 / 0.1 = 20, and the value 5 that was at 2.5 is now at
  // 0.25.
  curve.ScaleTime(0.1f);
  float begin, end;
  curve.GetTimeRange(begin, end);
  EXPECT_FLOAT_EQ(end, 1.0f);
  EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope, 20.0f);
  EXPECT_NEAR(curve.Evaluate(0.25f), before, 1e-4f);
  curve.ScaleTime(0);   // refused: it would put every key at one time
  curve.GetTimeRange(begin, end);
  EXPECT_FLOAT_EQ(end, 1.0f);
}
}

namespace
{
// Both keys have flat slopes, so this is an S-shaped ease and not a line; it meets the straight
// ramp at 0, 0.5 and 1 only.
AnimationCurve Ramp01()
{
  return MakeCurve({Keyframe(0, 0), Keyframe(1, 1)});
}
}

TEST(AnimationCurve, ClampedRampAndEveryWrapCodeAtTheEnds)
{
  AnimationCurve clamp = Ramp01();
  const float times[] = {-5, 0.5f, 1, 7}, clamped[] = {0, 0.5f, 1, 1};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_NEAR(clamp.Evaluate(times[i]), clamped[i], 1e-6f) << times[i];
    EXPECT_NEAR(clamp.EvaluateClamp(times[i]), clamped[i], 1e-6f) << times[i];
  }
  AnimationCurve repeat = Ramp01();
  repeat.SetPostInfinity(kCurveWrapLoop);
  EXPECT_EQ(repeat.Evaluate(1), 0.0f);   // exactly the last key wraps to the first
  EXPECT_NEAR(repeat.Evaluate(3.5f), 0.5f, 1e-6f);
  EXPECT_EQ(repeat.EvaluateClamp(7), 1.0f);   // clamping ignores the wrap codes
  AnimationCurve ping = Ramp01();
  ping.SetPostInfinity(kCurveWrapPingPong);
  EXPECT_EQ(ping.Evaluate(1), 1.0f);
  // 1.25 mirrors to 0.75. The expected value runs from 0 to 1 with both slopes 0, which gives 3 *
  // 0.5625 - 2 * 0.421875 = 0.84375 and not 0.75.
  EXPECT_NEAR(ping.Evaluate(1.25f), HermiteInterpolate(0.75f, 0, 0, 0, 1), 1e-6f);
  // Scripts' wrap modes: 2 loop, 4 ping-pong, others clamp forever.
  EXPECT_EQ(repeat.GetPostWrapMode(), 2);
  EXPECT_EQ(ping.GetPostWrapMode(), 4);
  // A script's mode does not have to read back as it was set: 1 is stored as clamp, and clamp
  // reads back as 8.
  ping.SetPostWrapMode(1);
  EXPECT_EQ(ping.GetPostInfinity(), kCurveWrapClamp);
  EXPECT_EQ(ping.GetPostWrapMode(), 8);
}

TEST(AnimationCurve, RepeatOverKeysAtOneTimeAndEmptyCurvesGiveNoNaN)
{
  // Both keys lie at time 2, so the span to wrap over has length zero, and dividing by it would
  // give NaN. Only "not NaN" is required, not which of the two values comes out.
  AnimationCurve same;
  Keyframe keys[] = {Keyframe(2, 3), Keyframe(2, 5)};
  same.Assign(keys, keys + 2);
  same.SetPostInfinity(kCurveWrapLoop);
  same.SetPreInfinity(kCurveWrapPingPong);
  EXPECT_FALSE(std::isnan(same.Evaluate(4)));
  EXPECT_FALSE(std::isnan(same.Evaluate(0)));
  EXPECT_EQ(AnimationCurve().EvaluateClamp(1), 0.0f);
  // An empty rotation curve gives four zeros, which is not the identity rotation; a caller must
  // not use it as one.
  EXPECT_EQ(AnimationCurveQuat().EvaluateClamp(1), Quaternionf(0, 0, 0, 0));
  float begin, end;
  // The range of an empty curve is inverted, begin above end, so folding it into another range
  // with min and max changes nothing.
  AnimationCurve().GetTimeRange(begin, end);
  EXPECT_EQ(begin, INFINITY);
  EXPECT_EQ(end, -INFINITY);
}

TEST(AnimationCurve, SteppedSegmentsHoldPerComponentForVectorsAndWhollyForRotations)
{
  AnimationCurveVec3 vec;
  // Only x has an infinite out slope. It holds 0 halfway to 4, while y goes on interpolating
  // towards 1.
  KeyframeTpl<Vector3f> v[] = {KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(INFINITY, 1, 1)),
                               KeyframeTpl<Vector3f>(1, Vector3f(4, 1, 1))};
  vec.Assign(v, v + 2);
  Vector3f mid = vec.EvaluateClamp(0.5f);
  EXPECT_EQ(mid.x, 0.0f);
  EXPECT_GT(mid.y, 0.0f);
  AnimationCurveQuat rot;
  // One infinite component, here z, holds the whole rotation, even though the values that change
  // are x and w. Stepping a single component would leave a mix of two rotations.
  KeyframeTpl<Quaternionf> q[] = {KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, INFINITY, 0)),
                                  KeyframeTpl<Quaternionf>(1, Quaternionf(1, 0, 0, 0))};
  rot.Assign(q, q + 2);
  EXPECT_EQ(rot.EvaluateClamp(0.5f), Quaternionf(0, 0, 0, 1));
  // -infinity is no step.
  AnimationCurve minus = MakeCurve({Keyframe(0, 0, 0, -INFINITY), Keyframe(1, 1)});
  // A held segment would give exactly 0 here, so any other number passes, and so does the NaN that
  // arithmetic with infinity can produce.
  EXPECT_TRUE(std::isnan(minus.Evaluate(0.5f)) || minus.Evaluate(0.5f) != 0.0f);
}

TEST(AnimationCurve, CacheHitsAndSearchesGiveTheSameValuesAsAFreshCurve)
{
  AnimationCurve curve;
  for (int i = 0; i < 20; ++i)
    curve.AddKeySmoothed(float(i) * 0.5f, std::sin(float(i)));
  // The keys are 0.5 apart and the step is 0.37, so lookups either stay in a segment or move on to
  // the next, the pattern a cache serves. The range runs past both ends, 0 and 9.5.
  for (float t = -1; t < 11; t += 0.37f)
  {
    AnimationCurve fresh = curve;
    // The copy may carry the cached segment with it, so it is dropped to force a new search.
    // Results are compared for exact equality: a cached and a searched lookup must agree to the
    // last bit.
    fresh.InvalidateCache();
    EXPECT_EQ(curve.Evaluate(t), fresh.Evaluate(t)) << t;
    EXPECT_EQ(curve.EvaluateClamp(t), fresh.EvaluateClamp(t)) << t;
  }
  // The same going backwards, where the next segment needed lies before the cached one.
  for (float t = 10; t > -1; t -= 0.21f)
  {
    AnimationCurve fresh = curve;
    fresh.InvalidateCache();
    EXPECT_EQ(curve.EvaluateClamp(t), fresh.EvaluateClamp(t)) << t;
  }
}

TEST(AnimationCurve, KeyEditsKeepKeysApartAndSmooth)
{
  AnimationCurve curve = Ramp01();
  // AddKey returns the index of the new key, or -1 when the time is already taken; the existing
  // key is not replaced.
  EXPECT_EQ(curve.AddKey(Keyframe(1, 5)), -1);
  EXPECT_EQ(curve.AddKey(Keyframe(0.5f, 5)), 1);
  AnimationCurve smoothed;
  EXPECT_EQ(smoothed.AddKeySmoothed(0, 1), 0);
  EXPECT_EQ(smoothed.GetKey(0).inSlope, 0.0f);
  EXPECT_EQ(smoothed.AddKeySmoothed(2, 5), 1);
  // Adding a smoothed key also smooths its neighbour: key 0 had slope 0 while alone and now gets
  // (5 - 1) / 2 = 2, like the new key.
  EXPECT_EQ(smoothed.GetKey(0).outSlope, 2.0f);
  EXPECT_EQ(smoothed.GetKey(1).inSlope, 2.0f);

  AnimationCurve moved = MakeCurve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 2), Keyframe(3, 3)});
  EXPECT_EQ(moved.MoveKey(1, Keyframe(1.999995f, 7)), 1);   // too near key 2: keeps its time
  EXPECT_EQ(moved.GetKey(1).time, 1.0f);
  EXPECT_EQ(moved.GetKey(1).value, 7.0f);
  EXPECT_EQ(moved.MoveKey(1, Keyframe(3, 9)), -1);   // onto an end key: refused, and gone
  EXPECT_EQ(moved.GetKeyCount(), 3);

  AnimationCurve middle = MakeCurve({Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 5)});
  // The slopes on either side of key 1 are 1 and 4. Weight 0 averages them to 2.5; weight 1 takes
  // the left one alone, 1.
  middle.SmoothTangents(1, 0);
  EXPECT_EQ(middle.GetKey(1).inSlope, 2.5f);
  middle.SmoothTangents(1, 1);
  EXPECT_EQ(middle.GetKey(1).outSlope, 1.0f);
  // The end index is exclusive: keys 0 and 1 go and the key with value 5 stays.
  middle.RemoveKeys(0, 2);
  EXPECT_EQ(middle.GetKeyCount(), 1);
  EXPECT_EQ(middle.GetKey(0).value, 5.0f);
}

TEST(AnimationCurve, ClipToFramesKeepsTheRangeShiftedByTheRequestedFirstFrame)
{
  AnimationCurve curve;
  for (int f = 0; f <= 60; ++f)
    curve.AddKey(Keyframe(float(f) / 30, float(f)));
  // Each value is its key's frame number at 30 frames a second. Times shift by the first frame
  // asked for, not by the first key found: from -5, frame 0 lands at 5/30 and frame 10 at 15/30.
  // Both ends count, so 10 to 20 is 11 keys.
  const struct { int first, last; int keys; float firstTime, lastTime, firstValue; } cases[] = {
    {10, 20, 11, 0, 10.0f / 30, 10},
    {-5, 10, 11, 5.0f / 30, 15.0f / 30, 0},
  };
  for (auto c : cases)
  {
    AnimationCurve clipped = curve;
    ASSERT_TRUE(clipped.ClipToFrames(c.first, c.last, 30));
    EXPECT_EQ(clipped.GetKeyCount(), c.keys);
    EXPECT_NEAR(clipped.GetKey(0).time, c.firstTime, 1e-6f);
    EXPECT_NEAR(clipped.GetKeys().back().time, c.lastTime, 1e-6f);
    EXPECT_EQ(clipped.GetKey(0).value, c.firstValue);
  }
  AnimationCurve single = MakeCurve({Keyframe(0, 1)});
  // A result with fewer than two keys is a failure, and the curve is left empty rather than with
  // its one key.
  EXPECT_FALSE(single.ClipToFrames(0, 10, 30));
  EXPECT_EQ(single.GetKeyCount(), 0);
  AnimationCurve between = MakeCurve({Keyframe(0, 0, 1, 1), Keyframe(1, 1, 1, 1)});
  // Frames 15 and 45 at 60 a second are 0.25 s and 0.75 s. No key is there, so the ends get keys
  // with the values the line has at those times.
  ASSERT_TRUE(between.ClipToFrames(15, 45, 60));   // both ends fall between keys
  EXPECT_NEAR(between.GetKey(0).value, 0.25f, 1e-5f);
  EXPECT_NEAR(between.GetKeys().back().value, 0.75f, 1e-5f);
}

TEST(AnimationCurve, ClipToFramesDropsKeysWithoutAFrame)
{
  // Times that are not finite, or whose frame an int cannot hold, are dropped first.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // `keys` is what survives, or 0 when fewer than two do. In {0, 1e9} the second frame would be
  // 3e10, beyond an int, which leaves one key and so a refusal.
  const struct { std::vector<float> times; int keys; } cases[] = {
      {{0, 1, 2, 1e30f}, 3}, {{nan, 0, 1, 2}, 3}, {{-inf, 0, 1, inf}, 2}, {{-1e20f, 0, 2}, 2}, {{0, 1e9f}, 0}, {{nan, nan}, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.keys);
    std::vector<Keyframe> keys;
    for (float t : c.times)
      keys.push_back(Keyframe(t, 1));
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    const bool kept = curve.ClipToFrames(0, 60, 30);
    EXPECT_EQ(kept, c.keys >= 2);
    EXPECT_EQ(curve.GetKeyCount(), c.keys >= 2 ? c.keys : 0);
    for (const Keyframe& key : curve.GetKeys())
      EXPECT_TRUE(std::isfinite(key.time));
  }
}

TEST(AnimationCurve, MergeComponentCurveBuildsVectorsAndRotationsFromFloats)
{
  AnimationCurveVec3 position;
  AnimationCurve x = MakeCurve({Keyframe(0, 1), Keyframe(1, 2)});
  x.SetPostWrapMode(2);
  // The target is empty, so it takes its key times and its wrap mode from x.
  MergeComponentCurve(x, 0, position);
  AnimationCurve y = MakeCurve({Keyframe(0.5f, 7), Keyframe(1, 9)});
  // The key times become the union 0, 0.5 and 1. At the new time 0.5 the x already there is
  // evaluated, halfway between 1 and 2, so that adding y does not bend it.
  MergeComponentCurve(y, 1, position);
  ASSERT_EQ(position.GetKeyCount(), 3);
  EXPECT_EQ(position.GetKey(1).time, 0.5f);
  EXPECT_NEAR(position.GetKey(1).value.x, 1.5f, 1e-5f);
  EXPECT_EQ(position.GetKey(0).value.y, 7.0f);   // before the source's first key: its value
  EXPECT_EQ(position.GetKey(2).value.y, 9.0f);
  EXPECT_EQ(position.GetPostWrapMode(), 2);

  AnimationCurveQuat rotation;
  // Component 3 is w; the components that no curve has supplied stay 0.
  MergeComponentCurve(MakeCurve({Keyframe(0, 1)}), 3, rotation);
  ASSERT_EQ(rotation.GetKeyCount(), 1);
  EXPECT_EQ(rotation.GetKey(0).value, Quaternionf(0, 0, 0, 1));
}

TEST(AnimationCurve, QuaternionContinuityFlipsKeysOntoTheShortestPath)
{
  AnimationCurveQuat curve;
  Quaternionf q(0, 0.6f, 0, 0.8f);
  // q and -q are the same rotation, but their dot product is -1, so interpolating between
  // neighbours would pass through zero. After the call all four keys share one sign, that of the
  // last key.
  KeyframeTpl<Quaternionf> keys[] = {KeyframeTpl<Quaternionf>(0, q), KeyframeTpl<Quaternionf>(1, -q), KeyframeTpl<Quaternionf>(2, q),
                                     KeyframeTpl<Quaternionf>(3, -q)};
  curve.Assign(keys, keys + 4);
  curve.EnsureQuaternionContinuity();
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(curve.GetKey(i).value, -q) << i;
  // Frame 240 at 60 a second is 4 s, past the last key at 3 s, so a fifth key is appended.
  curve.AddLoopKey(240, 60);
  EXPECT_EQ(curve.GetKeyCount(), 5);
  EXPECT_EQ(curve.GetKeys().back().time, 4.0f);
  // Not normalised.
  AnimationCurveQuat blend;
  KeyframeTpl<Quaternionf> ab[] = {KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)), KeyframeTpl<Quaternionf>(1, Quaternionf(1, 0, 0, 0))};
  blend.Assign(ab, ab + 2);
  // The components are blended one by one, giving (0.5, 0, 0, 0.5) with a length of about 0.71.
  // Whoever needs a unit rotation must normalise the result.
  Quaternionf mid = blend.EvaluateClamp(0.5f);
  EXPECT_NEAR(mid.x, 0.5f, 1e-6f);
  EXPECT_NEAR(mid.w, 0.5f, 1e-6f);
}

// Curve evaluation: Hermite segments, wrap modes, stepped keys and time scaling.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Animation/Curves/AnimationCurve.h"

namespace
{
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys)
{
  AnimationCurve curve;
  for (const Keyframe& key : keys)
    curve.AddKey(key);
  return curve;
}

TEST(AnimationCurve, EvaluatesHermiteSegmentsAndClampsOutsideItsKeys)
{
  AnimationCurve ramp = MakeCurve({Keyframe(0, 0, 1, 1), Keyframe(2, 2, 1, 1)});
  AnimationCurve ease = MakeCurve({Keyframe(0, 1), Keyframe(1, 0)});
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
  AnimationCurve curve = MakeCurve({Keyframe(0, 0, 1, 1), Keyframe(1, 1, 1, 1), Keyframe(2, 5, 0, 0)});
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(2.0f), 5.0f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(0.25f), 0.25f, 1e-5f);
  curve.GetKey(0).value = 1;
  curve.GetKey(0).outSlope = 0;
  curve.GetKey(1).inSlope = 0;
  EXPECT_NEAR(curve.Evaluate(0.25f), 1.0f, 1e-5f);
}

TEST(AnimationCurve, WrapModesRepeatOrMirrorTheKeys)
{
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

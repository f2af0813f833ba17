/*
 * Checks the vector and rectangle helpers, mostly against results worked out by hand. Much of it
 * concerns input without a usable direction, such as zero, parallel or opposite vectors, where a
 * helper must fall back to a fixed choice. Equality is used where a result has to land on a given
 * value, and a tolerance where rounding is expected.
 */
#include <gtest/gtest.h>
#include <random>
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

TEST(Vector3, PerpendicularUnitVectorIsUnitAndPerpendicular)
{
  const Vector3f normals[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0.70710677f, 0.70710677f}, {0.6f, 0, -0.8f}, {0, 0, -1}};
  for (const Vector3f& n : normals)
  {
    Vector3f p = PerpendicularUnitVector(n);
    EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
    EXPECT_NEAR(Dot(p, n), 0.0f, 1e-6f);
  }
  // Many vectors are perpendicular to a given one; these lines pin which one is chosen.
  // OrthoNormalizePair below depends on the same choice.
  EXPECT_EQ(PerpendicularUnitVector(Vector3f(0, 0, 1)), Vector3f(0, -1, 0));
  EXPECT_EQ(PerpendicularUnitVector(Vector3f(1, 0, 0)), Vector3f(0, 1, 0));
}

TEST(Vector3, OrthoNormalizeFallbacks)
{
  Vector3f n(0, 0, 0), t(0, 2, 0);
  // A zero normal becomes the x axis. The tangent is already perpendicular to that and is only
  // scaled to length 1.
  OrthoNormalizePair(&n, &t);
  EXPECT_EQ(n, Vector3f(1, 0, 0));
  EXPECT_EQ(t, Vector3f(0, 1, 0));

  n = Vector3f(0, 3, 0);
  t = Vector3f(0, -5, 0);  // parallel: nothing left after the projection
  OrthoNormalizePair(&n, &t);
  EXPECT_EQ(n, Vector3f(0, 1, 0));
  EXPECT_EQ(t, PerpendicularUnitVector(n));

  n = Vector3f(0, 0, 2);
  t = Vector3f(1, 0, 1);
  Vector3f b(0, 0, 7);  // parallel to the normal
  // Removing the part of t along n turns (1, 0, 1) into (1, 0, 0). Nothing is left of b, so it
  // becomes the cross product of the other two.
  OrthoNormalizeTriple(&n, &t, &b);
  EXPECT_TRUE(CompareApproximately(n, Vector3f(0, 0, 1)));
  EXPECT_TRUE(CompareApproximately(t, Vector3f(1, 0, 0)));
  EXPECT_TRUE(CompareApproximately(b, Cross(n, t)));

  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(-1, 1);
  for (int i = 0; i < 100; ++i)
  {
    n = Vector3f(u(rng), u(rng), u(rng));
    t = Vector3f(u(rng), u(rng), u(rng));
    b = Vector3f(u(rng), u(rng), u(rng));
    OrthoNormalizeTriple(&n, &t, &b);
    EXPECT_NEAR(Dot(n, t), 0, 1e-4f);
    EXPECT_NEAR(Dot(n, b), 0, 1e-4f);
    EXPECT_NEAR(Dot(t, b), 0, 1e-4f);
    EXPECT_NEAR(Magnitude(b), 1, 1e-4f);
  }
}

TEST(Vector3, MoveTowardsLandsExactlyOnTheTarget)
{
  struct Case { float current, target, maxDelta, expected; };
  // The last two cases need the target itself returned once it is within reach. Adding the
  // difference would lose it: 1.5 - 1e8 rounds to -1e8 in float, so 1e8 plus that gives 0 instead
  // of 1.5.
  const Case cases[] = {{0, 1, 0.25f, 0.25f}, {1, 0, 0.25f, 0.75f}, {0.1f, 0.7f, 5, 0.7f}, {0.7f, 0.1f, 5, 0.1f}, {3, 3, 1, 3},
                       {0.1f, 0.3f, 0.3f - 0.1f, 0.3f}, {1e8f, 1.5f, 2e8f, 1.5f}};
  for (const Case& c : cases)
    EXPECT_EQ(MoveTowards(c.current, c.target, c.maxDelta), c.expected);

  EXPECT_EQ(MoveTowards(Vector3f(0.1f, 0.2f, 0.3f), Vector3f(1, 2, 3), 100), Vector3f(1, 2, 3));
  Vector3f step = MoveTowards(Vector3f(0, 0, 0), Vector3f(0, 10, 0), 2);
  EXPECT_TRUE(CompareApproximately(step, Vector3f(0, 2, 0)));
}

TEST(Vector3, RotateTowardsTurnsByAtMostTheLimit)
{
  // The vectors are 90 degrees apart with lengths 1 and 3. The two limits apply separately: the
  // angle stops at 0.5 radians and the length at 1 + 1 = 2.
  Vector3f r = RotateTowards(Vector3f(1, 0, 0), Vector3f(0, 3, 0), 0.5f, 1.0f);
  EXPECT_NEAR(std::atan2(r.y, r.x), 0.5f, 1e-5f);
  EXPECT_NEAR(Magnitude(r), 2.0f, 1e-5f);
  // Opposite vectors turn about a perpendicular axis.
  r = RotateTowards(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), kPI, 0.0f);
  EXPECT_TRUE(CompareApproximately(r, Vector3f(-1, 0, 0), 1e-5f));
  // A zero vector falls back to MoveTowards.
  r = RotateTowards(Vector3f(0, 0, 0), Vector3f(0, 0, 4), 1.0f, 1.0f);
  EXPECT_TRUE(CompareApproximately(r, Vector3f(0, 0, 1)));
}

TEST(Vector3, SlerpKeepsInterpolatedLength)
{
  // Direction and length are interpolated separately: halfway between 2 and 4 is 3, at 45 degrees.
  Vector3f s = SlerpVector3f(Vector3f(2, 0, 0), Vector3f(0, 4, 0), 0.5f);
  EXPECT_NEAR(Magnitude(s), 3.0f, 1e-5f);
  EXPECT_NEAR(std::atan2(s.y, s.x), kPI / 4, 1e-5f);
  // A straight blend of opposite vectors would pass through zero here; turning keeps the length at
  // 1.
  s = SlerpVector3f(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f);
  EXPECT_NEAR(Magnitude(s), 1.0f, 1e-5f);
  EXPECT_NEAR(s.x, 0.0f, 1e-5f);
  // A zero vector has no direction to turn from, so the result is the straight blend, 0.25 * 2 =
  // 0.5.
  EXPECT_EQ(SlerpVector3f(Vector3f(0, 0, 0), Vector3f(2, 0, 0), 0.25f), Vector3f(0.5f, 0, 0));
}

TEST(Vector3, StableNormalize)
{
  struct Case { Vector3f in, out; float invLength; };
  // Vectors too short to normalize give the y axis and an inverse length of 0, which tells the
  // caller that the fallback was used.
  const Case cases[] = {
    {{1e-6f, 0, 0}, {0, 1, 0}, 0}, {{3, -4, 0}, {0.6f, -0.8f, 0}, 0.2f}, {{0, 0, -2}, {0, 0, -1}, 0.5f},
    {{5, 5, 0}, {0.70710677f, 0.70710677f, 0}, 0.14142136f}, {{0, 0, 0}, {0, 1, 0}, 0},
  };
  for (const Case& c : cases)
  {
    // Starts at -1 so that an inverse length left unwritten would show.
    float inv = -1;
    Vector3f out = StableNormalize(c.in, inv);
    EXPECT_TRUE(CompareApproximately(out, c.out, 1e-6f)) << c.in.x << "," << c.in.y << "," << c.in.z;
    EXPECT_NEAR(inv, c.invLength, 1e-6f);
  }
  // Far outside the range where squaring would overflow.
  float inv;
  Vector3f big = StableNormalize(Vector3f(3e30f, 4e30f, 0), inv);
  EXPECT_TRUE(CompareApproximately(big, Vector3f(0.6f, 0.8f, 0), 1e-6f));
}

TEST(Vector3, WrapEulerAngles)
{
  struct Case { float in, out; };
  // Values are kept from -0.0001 up to 2 pi - 0.0001, about 6.28309. So 6.2830 stays, while 6.2831
  // drops to about -0.00009.
  const Case cases[] = {{-0.00005f, -0.00005f}, {-0.0002f, kTwoPI - 0.0002f}, {6.2831f, 6.2831f - kTwoPI}, {1.0f, 1.0f},
                        {6.2830f, 6.2830f}};
  for (const Case& c : cases)
  {
    Vector3f w = WrapEulerAngles(Vector3f(c.in, c.in, c.in));
    EXPECT_FLOAT_EQ(w.x, c.out) << c.in;
    EXPECT_FLOAT_EQ(w.z, c.out);
  }
}

TEST(Rect, IntersectWith)
{
  Rectf r;
  EXPECT_EQ(r, Rectf(0, 0, 0, 0));
  Rectf a(0, 0, 10, 10);
  // The arguments are x, y, width and height. The other rectangle covers x 5 to 15 and y -5 to 5,
  // so x 5 to 10 and y 0 to 5 remain.
  a.IntersectWith(Rectf(5, -5, 10, 10));
  EXPECT_EQ(a, Rectf(5, 0, 5, 5));
  Rectf disjoint(0, 0, 1, 1);
  // The larger left edge is 3 and the smaller right edge is 1; the width of -2 becomes 0, and the
  // height likewise.
  disjoint.IntersectWith(Rectf(3, 4, 1, 1));
  EXPECT_EQ(disjoint, Rectf(3, 4, 0, 0));
}

TEST(Vector, SmallVectorsBasics)
{
  EXPECT_EQ(NormalizeSafe(Vector2f(3, 4)), Vector2f(0.6f, 0.8f));
  // A vector that is too short gives zero, or the fallback passed as second argument.
  EXPECT_EQ(NormalizeSafe(Vector2f(0, 1e-6f)), Vector2f(0, 0));
  EXPECT_EQ(NormalizeSafe(Vector3f(0, 1e-6f, 0), Vector3f(0, 0, 1)), Vector3f(0, 0, 1));
  EXPECT_FLOAT_EQ(Dot(Vector4f(1, 2, 3, 4), Vector4f(4, 3, 2, 1)), 20.0f);
  EXPECT_EQ(Cross(Vector3f::xAxis(), Vector3f::yAxis()), Vector3f::zAxis());
}

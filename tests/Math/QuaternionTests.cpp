/*
 * Compares the quaternion functions with Eigen as an independent reference, and with properties
 * that must hold by themselves, such as round trips. Random inputs come from generators with
 * constant seeds. Where a result may come back as q or -q, which are the same rotation,
 * RotationDistance is used instead of a comparison by component.
 */
#include <gtest/gtest.h>
#include "MathTestHelpers.h"

TEST(Quaternion, HamiltonProductAndRotationMatchEigen)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  for (int i = 0; i < 200; ++i)
  {
    Quaternionf a = RandomRotation(rng), b = RandomRotation(rng);
    Quaternionf p;
    // The output comes first, then a * b. The product has one definite sign, so its components can
    // be compared with Eigen's directly.
    MultiplyQuaternions(p, a, b);
    Eigen::Quaternionf e = ToEigen(a) * ToEigen(b);
    EXPECT_NEAR(p.x, e.x(), 1e-5f);
    EXPECT_NEAR(p.y, e.y(), 1e-5f);
    EXPECT_NEAR(p.z, e.z(), 1e-5f);
    EXPECT_NEAR(p.w, e.w(), 1e-5f);

    Vector3f v(u(rng), u(rng), u(rng));
    // v can be about 5.2 long (3 * sqrt(3)), so its rounding error is larger than a unit
    // quaternion's and the tolerance is ten times wider.
    Vector3f r = RotateVectorByQuat(a, v);
    Eigen::Vector3f er = ToEigen(a) * ToEigen(v);
    EXPECT_NEAR(r.x, er.x(), 1e-4f);
    EXPECT_NEAR(r.y, er.y(), 1e-4f);
    EXPECT_NEAR(r.z, er.z(), 1e-4f);

    // q * r rotates by r first.
    Vector3f composed = RotateVectorByQuat(p, v);
    Vector3f stepwise = RotateVectorByQuat(a, RotateVectorByQuat(b, v));
    EXPECT_TRUE(CompareApproximately(composed, stepwise, 1e-4f));
  }
}

TEST(Quaternion, MatrixRoundTripGivesTheSameRotation)
{
  std::mt19937 rng(11);
  for (int i = 0; i < 500; ++i)
  {
    Quaternionf q = RandomRotation(rng);
    Matrix3x3f m;
    q.ToMatrix3x3(m);
    EXPECT_TRUE(ToEigen(m).isApprox(ToEigen(q).toRotationMatrix(), 1e-5f));
    Quaternionf back;
    QuaternionFromRotationMatrix(m, back);
    // The matrix cannot tell q from -q, so only the rotation is compared.
    EXPECT_LT(RotationDistance(q, back), 1e-6f) << i;
    EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
  }
  // Every branch of the trace test: half turns about each axis have trace -1.
  const Quaternionf halfTurns[] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.70710677f, 0.70710677f, 0, 0}};
  // With w = 0 the trace is 4*w*w - 1 = -1, so the conversion cannot divide by w and has to start
  // from a diagonal element. In the last case the x and y diagonal elements tie at 0 while z is
  // -1.
  for (const Quaternionf& q : halfTurns)
  {
    Matrix3x3f m;
    q.ToMatrix3x3(m);
    Quaternionf back;
    QuaternionFromRotationMatrix(m, back);
    EXPECT_LT(RotationDistance(q, back), 1e-6f);
  }
}

TEST(Quaternion, NormalizeFallsBackToIdentityBelowTheZeroLength)
{
  // The lengths are 0, 1e-6 and about 7.1e-6, all short enough to count as zero.
  const Quaternionf cases[] = {{0, 0, 0, 0}, {1e-6f, 0, 0, 0}, {0, 0, 5e-6f, 5e-6f}};
  for (const Quaternionf& q : cases)
  {
    // Starts from 9s so that an output left unwritten would show.
    Quaternionf out(9, 9, 9, 9);
    NormalizeQuaternionOrIdentity(out, q);
    EXPECT_EQ(out, Quaternionf::identity());
  }
  Quaternionf out;
  // The length is 5, so the result is 3/5 and 4/5.
  NormalizeQuaternionOrIdentity(out, Quaternionf(0, 3, 0, 4));
  EXPECT_FLOAT_EQ(out.y, 0.6f);
  EXPECT_FLOAT_EQ(out.w, 0.8f);
}

TEST(Quaternion, SlerpTakesTheShortWayAndMatchesEigen)
{
  std::mt19937 rng(3);
  for (int i = 0; i < 200; ++i)
  {
    Quaternionf a = RandomRotation(rng), b = RandomRotation(rng);
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f})
    {
      Quaternionf s, sNeg;
      SlerpQuaternion(s, a, b, t);
      SlerpQuaternion(sNeg, a, -b, t);
      // b and -b are one rotation, so both calls must pick the same short arc and give equal
      // components.
      EXPECT_EQ(s, sNeg);
      Eigen::Quaternionf e = ToEigen(a).slerp(t, ToEigen(b));
      Quaternionf eq(e.x(), e.y(), e.z(), e.w());
      // The near-parallel path is a normalised lerp: close to, not equal to, the arc.
      EXPECT_LT(RotationDistance(s, eq), 2e-4f);
    }
  }
}

TEST(Quaternion, SlerpAtDotExactlyPointNineFiveIsTheNormalisedLerp)
{
  // Quaternions with dot exactly 0.95 in float.
  Quaternionf a(0, 0, 0, 1);
  // z is about 0.3122, which makes b unit length; the dot product with the identity is then just
  // w.
  Quaternionf b(0, 0, std::sqrt(1.0f - 0.95f * 0.95f), 0.95f);
  // The test only says something about the limit if float rounding leaves the dot at exactly 0.95.
  ASSERT_EQ(Dot(a, b), 0.95f);
  Quaternionf s, l;
  SlerpQuaternion(s, a, b, 0.3f);
  LerpQuaternion(l, a, b, 0.3f);
  EXPECT_EQ(s, l);
  // Slerp does not clamp t.
  SlerpQuaternion(s, Quaternionf(0, 0, 0, 1), Quaternionf(0, 0, 0.70710677f, 0.70710677f), 2.0f);
  // The target is a quarter turn about z, so t = 2 gives a half turn, whose z is sin(90 degrees) =
  // 1.
  EXPECT_NEAR(s.z, 1.0f, 1e-5f);
}

TEST(Quaternion, EulerAnglesMeanYThenXThenZAndRoundTrip)
{
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> angle(0.0f, kTwoPI);
  std::uniform_real_distribution<float> pitch(-1.3f, 1.3f);  // away from the poles
  for (int i = 0; i < 500; ++i)
  {
    Vector3f e(pitch(rng), angle(rng), angle(rng));
    Quaternionf q;
    QuaternionFromEulerRad(q, e);
    const Eigen::Vector3f axisX(1, 0, 0), axisY(0, 1, 0), axisZ(0, 0, 1);
    // In a product the rightmost factor acts first: z, then x, then y about the fixed axes.
    Eigen::Quaternionf ref = Eigen::AngleAxisf(e.y, axisY) *
                             Eigen::AngleAxisf(e.x, axisX) *
                             Eigen::AngleAxisf(e.z, axisZ);
    EXPECT_LT(RotationDistance(q, Quaternionf(ref.x(), ref.y(), ref.z(), ref.w())), 1e-6f);

    Vector3f back;
    QuaternionToEulerRad(back, q);
    Quaternionf again;
    QuaternionFromEulerRad(again, back);
    // The angles themselves may differ: a pitch of -0.5 comes back as about 5.78. So the rebuilt
    // rotation is compared.
    EXPECT_LT(RotationDistance(q, again), 1e-5f) << i;
    for (int k = 0; k < 3; ++k)
    {
      // The range is one full turn shifted down by 0.0001, the same window that WrapEulerAngles
      // keeps.
      EXPECT_GE(back[k], -0.0001f);
      EXPECT_LE(back[k], 6.2830853f);
    }
  }
}

TEST(Quaternion, LookRotationBuildsAFrameOrFailsUntouched)
{
  Quaternionf q(1, 2, 3, 4);
  // A view parallel to up leaves no direction for the x axis, and a zero view has no direction at
  // all. Both must fail without writing to q.
  EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 2, 0), Vector3f(0, 1, 0), &q));
  EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &q));
  EXPECT_EQ(q, Quaternionf(1, 2, 3, 4));

  ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &q));
  EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(q, Vector3f::zAxis()), Vector3f(1, 0, 0)));
  EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(q, Vector3f::yAxis()), Vector3f(0, 1, 0)));

  std::mt19937 rng(9);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 0; i < 100; ++i)
  {
    Vector3f view(u(rng), u(rng), u(rng)), up(u(rng), u(rng), u(rng));
    // Skips pairs less than about 5.7 degrees from parallel (sine below 0.1), where the frame is
    // poorly determined.
    if (Magnitude(Cross(NormalizeSafe(view), NormalizeSafe(up))) < 0.1f)
      continue;
    ASSERT_TRUE(LookRotationToQuaternion(view, up, &q));
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(q, Vector3f::zAxis()), Normalize(view), 1e-4f));
    // up is seldom perpendicular to view, so the y axis need not match it; only the x axis must be
    // perpendicular to up.
    EXPECT_NEAR(Dot(RotateVectorByQuat(q, Vector3f::xAxis()), up), 0.0f, 1e-4f);
  }
}

TEST(Quaternion, FromToRotatesOntoTheTarget)
{
  struct Case { Vector3f from, to; };
  // Lengths differ on purpose, since only directions count. For opposite vectors the cross product
  // is zero, so the half turn needs another perpendicular axis.
  const Case cases[] = {
    {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 2}, {0, 0, 5}}, {{1, 0, 0}, {-1, 0, 0}},
    {{0, 1, 0}, {0, -3, 0}}, {{1, 2, 3}, {-1, 0.5f, 2}}, {{0, 0, 1}, {0, 0, -1}},
  };
  for (const Case& c : cases)
  {
    Quaternionf q;
    FromToQuaternion(q, c.from, c.to);
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(q, Normalize(c.from)), Normalize(c.to), 1e-5f))
      << c.from.x << "," << c.from.y << "," << c.from.z;
  }
  Quaternionf q;
  FromToQuaternion(q, Vector3f(0, 0, 0), Vector3f(1, 0, 0));
  EXPECT_EQ(q, Quaternionf::identity());
  // A length of 1e-6 is treated like the zero vector above: no direction, hence identity.
  FromToQuaternion(q, Vector3f(1, 0, 0), Vector3f(0, 1e-6f, 0));
  EXPECT_EQ(q, Quaternionf::identity());
}

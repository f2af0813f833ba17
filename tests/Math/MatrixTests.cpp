/*
 * Checks the 3x3 and 4x4 matrices against Eigen, through the ToEigen conversions, and against
 * elements worked out by hand. Random tests use fixed seeds, so a failure comes back on the next
 * run. In-place and batch forms are compared with the plain form of the same operation. Where an
 * inverse or a projection must fail, the test expects false together with a zeroed result.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include "MathTestHelpers.h"

// The tolerance is absolute and applies to each element, unlike Eigen's isApprox used elsewhere
// here, which is relative to the size of the whole matrix.
static void ExpectMatrixNear(const Eigen::Matrix4f& a, const Eigen::Matrix4f& b, float tolerance)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(a(r, c), b(r, c), tolerance) << "(" << r << ", " << c << ")";
}

TEST(Matrix4x4, LayoutIsColumnMajorWithTranslationAtTwelve)
{
  Matrix4x4f m;
  m.MakeTranslation(Vector3f(1, 2, 3));
  EXPECT_EQ(m.m_Data[12], 1.0f);
  EXPECT_EQ(m.m_Data[13], 2.0f);
  EXPECT_EQ(m.m_Data[14], 3.0f);
  // Row 0, column 3 is index 3 * 4 + 0 = 12. A point picks up this translation, a direction does
  // not, as the next two checks show.
  EXPECT_EQ(m.Get(0, 3), 1.0f);
  EXPECT_TRUE(CompareApproximately(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(2, 3, 4)));
  EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(Vector3f(1, 1, 1)), Vector3f(1, 1, 1)));
}

TEST(Matrix4x4, ProductsMatchEigen)
{
  std::mt19937 rng(1);
  for (int i = 0; i < 200; ++i)
  {
    Matrix4x4f a = RandomMatrix(rng), b = RandomMatrix(rng), out;
    Matrix4x4fProduct(a, b, out);
    ExpectMatrixNear(ToEigen(out), ToEigen(a) * ToEigen(b), 1e-5f);

    Matrix4x4f inPlace = a;
    inPlace.MultiplyInPlace(b);
    EXPECT_TRUE(MatricesNearlyEqual(inPlace, out, 1e-6f));

    // The affine product treats both last rows as (0, 0, 0, 1).
    Matrix4x4f affA = a, affB = b;
    // Only the copies get clean last rows. The call below receives a and b with their random ones,
    // so the results agree only if the function ignores those rows.
    affA(3, 0) = affA(3, 1) = affA(3, 2) = 0; affA(3, 3) = 1;
    affB(3, 0) = affB(3, 1) = affB(3, 2) = 0; affB(3, 3) = 1;
    Matrix4x4f affine;
    MultiplyMatrices3x4(a, b, affine);
    ExpectMatrixNear(ToEigen(affine), ToEigen(affA) * ToEigen(affB), 1e-5f);

    Matrix3x3f a3(a), b3(b);
    Matrix3x3f p3 = a3;
    p3.MultiplyInPlace(b3);
    EXPECT_TRUE(ToEigen(p3).isApprox(ToEigen(a3) * ToEigen(b3), 1e-5f));
  }
}

TEST(Matrix4x4, GeneralInverseTimesMatrixIsIdentity)
{
  std::mt19937 rng(2);
  int checked = 0;
  for (int i = 0; i < 300; ++i)
  {
    Matrix4x4f m = RandomMatrix(rng);
    Eigen::Matrix4f e = ToEigen(m);
    Eigen::JacobiSVD<Eigen::Matrix4f> svd(e);
    // Singular values come sorted from large to small, so this ratio is the condition number.
    // Above 1000 float rounding would swamp the comparison, and the matrix is skipped.
    float cond = svd.singularValues()(0) / svd.singularValues()(3);
    if (cond > 1e3f)
      continue;
    Matrix4x4f inv;
    ASSERT_TRUE(InvertGeneralMatrix(m, inv));
    ExpectMatrixNear(ToEigen(inv) * e, Eigen::Matrix4f::Identity(), 1e-3f);
    // The error of an inverse grows with the condition number, so the tolerance does too: 0.001
    // for a condition of 1, 0.1 for 100.
    ExpectMatrixNear(ToEigen(inv), e.inverse(), 1e-3f * cond);
    // In place gives the same.
    Matrix4x4f same = m;
    ASSERT_TRUE(InvertGeneralMatrix(same, same));
    EXPECT_TRUE(MatricesNearlyEqual(same, inv, 1e-6f));
    // The relative part suits large determinants; the fixed 1e-4 keeps the tolerance from
    // vanishing when the determinant is close to zero.
    EXPECT_NEAR(m.GetDeterminant(), static_cast<double>(e.determinant()), 1e-3 * std::fabs(e.determinant()) + 1e-4);
    ++checked;
  }
  // Guards the filter above: if nearly all matrices were skipped, the test would otherwise pass
  // without having checked much.
  EXPECT_GT(checked, 100);
}

TEST(Matrix4x4, SingularMatricesInvertToZeros)
{
  Matrix4x4f m;
  m.SetZero();
  m(0, 0) = 1; m(1, 1) = 1; m(2, 2) = 1;  // last row and column zero
  // Starts as identity so that the zeros checked below can only have been written by the failing
  // call.
  Matrix4x4f out = Matrix4x4f::Identity();
  EXPECT_FALSE(InvertGeneralMatrix(m, out));
  for (float f : out.m_Data)
    EXPECT_EQ(f, 0.0f);

  Matrix3x3f s;
  // The determinant is 1 * 0 * 2 = 0. This inverse works in place, so failure overwrites the
  // source matrix with zeros.
  s.SetScale(Vector3f(1, 0, 2));
  EXPECT_FALSE(s.Invert());
  for (float f : s.m_Data)
    EXPECT_EQ(f, 0.0f);
}

TEST(Matrix4x4, AffineInverseFailsOnATinyDeterminantWhereTheGeneralOneDoesNot)
{
  // Scale 1e-13 on x: det = 1e-13, det^2 = 1e-26 < 1e-25.
  Matrix4x4f m;
  m.MakeScale(Vector3f(1e-13f, 1, 1));
  Matrix4x4f out = Matrix4x4f::Identity();
  EXPECT_FALSE(InvertAffineMatrix(m, out));
  for (float f : out.m_Data)
    EXPECT_EQ(f, 0.0f);
  EXPECT_TRUE(InvertGeneralMatrix(m, out));
  // Floats near 1e13 are about 1e6 apart, so 1e7 allows some ten steps of rounding.
  EXPECT_NEAR(out(0, 0), 1e13f, 1e7f);
}

TEST(Matrix4x4, AffineAndTRInversesUndoTheTransform)
{
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> u(-5.0f, 5.0f);
  // Scales stay at 0.2 or more, so the determinant is at least 0.008 and its square stays far
  // above the limit at which the affine inverse gives up.
  std::uniform_real_distribution<float> s(0.2f, 3.0f);
  for (int i = 0; i < 200; ++i)
  {
    Vector3f pos(u(rng), u(rng), u(rng));
    Quaternionf rot = RandomRotation(rng);
    Matrix4x4f trs, inv;
    trs.MakeTRS(pos, rot, Vector3f(s(rng), s(rng), s(rng)));
    ASSERT_TRUE(InvertAffineMatrix(trs, inv));
    ExpectMatrixNear(ToEigen(inv) * ToEigen(trs), Eigen::Matrix4f::Identity(), 1e-4f);

    Matrix4x4f tr, invTR;
    tr.MakeTR(pos, rot);
    // Built from the same position and rotation, not by inverting tr, so the product checks two
    // separate constructions against each other.
    invTR.MakeInverseTR(pos, rot);
    ExpectMatrixNear(ToEigen(invTR) * ToEigen(tr), Eigen::Matrix4f::Identity(), 1e-4f);

    // TRS = translation * rotation * scale.
    Eigen::Affine3f ref = Eigen::Translation3f(ToEigen(pos)) * ToEigen(rot);
    ExpectMatrixNear(ToEigen(tr), ref.matrix(), 1e-5f);
  }
}

TEST(Matrix4x4, ProjectionsHaveTheirDocumentedElements)
{
  Matrix4x4f o;
  // Width and height are both 4, giving 2 / 4 = 0.5 on the diagonal. The y offset is -(3 - 1) / 4
  // = -0.5, and depth gives -2 / 10 = -0.2 and -(10.5 + 0.5) / 10 = -1.1.
  o.MakeOrtho(-2, 2, -1, 3, 0.5f, 10.5f);
  EXPECT_FLOAT_EQ(o(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(o(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(o(2, 2), -0.2f);
  EXPECT_FLOAT_EQ(o(0, 3), 0.0f);
  EXPECT_FLOAT_EQ(o(1, 3), -0.5f);
  EXPECT_FLOAT_EQ(o(2, 3), -1.1f);
  EXPECT_FLOAT_EQ(o(3, 3), 1.0f);

  Matrix4x4f p;
  // The angle is vertical: cot(45 degrees) = 1 for y, divided by the aspect of 2 for x. Depth
  // gives -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / 2 = -3. The view looks down -z, so the point at
  // -3 becomes (6 - 3) / 3 = 1.
  p.MakePerspective(90.0f, 2.0f, 1.0f, 3.0f);
  EXPECT_NEAR(p(0, 0), 0.5f, 1e-6f);
  EXPECT_NEAR(p(1, 1), 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(p(2, 2), -2.0f);
  EXPECT_FLOAT_EQ(p(2, 3), -3.0f);
  EXPECT_FLOAT_EQ(p(3, 2), -1.0f);
  EXPECT_EQ(p(3, 3), 0.0f);
  // The near plane maps to -1, the far plane to +1.
  Vector3f n, f;
  ASSERT_TRUE(p.PerspectiveTransformPoint(Vector3f(0, 0, -1), n));
  ASSERT_TRUE(p.PerspectiveTransformPoint(Vector3f(0, 0, -3), f));
  EXPECT_NEAR(n.z, -1.0f, 1e-6f);
  EXPECT_NEAR(f.z, 1.0f, 1e-6f);
}

TEST(Matrix4x4, PerspectiveTransformFailsAtTinyW)
{
  Matrix4x4f m = Matrix4x4f::Identity();
  // The last row leaves w equal to this element. 1e-7 must be refused and 2e-7 accepted, so the
  // limit lies between them or at the lower one.
  m(3, 3) = 1e-7f;
  Vector3f out(5, 5, 5);
  EXPECT_FALSE(m.PerspectiveTransformPoint(Vector3f(1, 2, 3), out));
  EXPECT_EQ(out, Vector3f(0, 0, 0));
  m(3, 3) = 2e-7f;
  EXPECT_TRUE(m.PerspectiveTransformPoint(Vector3f(1, 2, 3), out));
}

TEST(Matrix4x4, ClassifyScale)
{
  struct Case { Vector3f scale; int expected; float uniform; };
  // The expected codes are 1 for no scale, 3 for uniform and 5 for non-uniform. The uniform factor
  // stays 1 unless the code is 3. A scale of (-2, 2, 2) counts as uniform 2, so mirroring is not
  // reported here.
  const Case cases[] = {
    {{1, 1, 1}, 1, 1}, {{2, 2, 2}, 3, 2}, {{1, 1, 1.000005f}, 1, 1}, {{0, 1, 1}, 5, 1},
    {{1, 2, 3}, 5, 1}, {{0.5f, 0.5f, 0.5f}, 3, 0.5f}, {{-2, 2, 2}, 3, 2},
  };
  for (const Case& c : cases)
  {
    Matrix4x4f m;
    // The quaternion has unit length (0.36 + 0.64 = 1), so the rotation adds no scale of its own.
    m.MakeTRS(Vector3f(3, 4, 5), Quaternionf(0, 0.6f, 0, 0.8f), c.scale);
    float uniform = 1.0f;
    EXPECT_EQ(m.ClassifyScale(1e-5f, uniform), c.expected) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    EXPECT_NEAR(uniform, c.uniform, 1e-5f);
  }
}

TEST(Matrix4x4, IdentityChecksAreStrict)
{
  Matrix4x4f m = Matrix4x4f::Identity();
  EXPECT_TRUE(m.IsIdentity(1e-5f));
  // A difference exactly as large as the tolerance already counts as different.
  m(2, 1) = 1e-5f;
  EXPECT_FALSE(m.IsIdentity(1e-5f));
  EXPECT_TRUE(m.IsIdentity(2e-5f));
  EXPECT_FALSE(MatricesNearlyEqual(m, Matrix4x4f::Identity(), 1e-5f));
}

TEST(Matrix4x4, BatchTransformsMatchTheSingleOnes)
{
  std::mt19937 rng(6);
  std::uniform_real_distribution<float> u(-10.0f, 10.0f);
  Matrix4x4f m;
  m.MakeTRS(Vector3f(1, -2, 3), RandomRotation(rng), Vector3f(2, 0.5f, 1.5f));
  const int n = 11;  // four at a time plus a remainder
  Vector3f in[n], points[n], dirs[n];
  for (Vector3f& v : in)
    v = Vector3f(u(rng), u(rng), u(rng));
  m.TransformPoints(in, points, n);
  TransformDirectionsByMatrix(m, in, dirs, n);
  for (int i = 0; i < n; ++i)
  {
    // Compared for equality, not within a tolerance: the batch path has to give the same values as
    // the single one, for the groups of four and for the remainder.
    EXPECT_EQ(points[i], m.MultiplyPoint3(in[i]));
    EXPECT_EQ(dirs[i], m.MultiplyVector3(in[i]));
  }

  // In place over one array.
  Vector3f inPlace[n];
  std::copy(in, in + n, inPlace);
  m.TransformPoints(inPlace, inPlace, n);
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(inPlace[i], points[i]);

  // Interleaved vertices: position then two floats of something else.
  struct Vertex { Vector3f p; float uv[2]; };
  Vertex verts[n];
  for (int i = 0; i < n; ++i)
    verts[i] = {in[i], {float(i), -float(i)}};
  // Source and destination are the same array, and the step is a whole vertex. The uv check below
  // shows that writing a position does not spill into the floats behind it.
  m.TransformPointsStrided(verts, sizeof(Vertex), verts, sizeof(Vertex), n);
  for (int i = 0; i < n; ++i)
  {
    EXPECT_EQ(verts[i].p, points[i]);
    EXPECT_EQ(verts[i].uv[0], float(i));
  }
  Vector3f strided[n];
  m.TransformDirectionsStrided(in, sizeof(Vector3f), strided, sizeof(Vector3f), n);
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(strided[i], dirs[i]);
}

TEST(Matrix4x4, BasisSettersAndScaleColumns)
{
  Matrix4x4f m;
  // The three axes become columns: (0, 1, 0) selects the second, (0, 0, 1), and adding the
  // position gives (1, 2, 4).
  m.SetBasisAndPosition(Vector3f(1, 2, 3), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
  EXPECT_TRUE(CompareApproximately(m.MultiplyPoint3(Vector3f(0, 1, 0)), Vector3f(1, 2, 4)));
  Matrix4x4f t;
  // Here the axes become rows, so (0, 1, 0) collects their y components: 0, 0 and -1.
  t.SetBasisTransposed(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
  EXPECT_TRUE(CompareApproximately(t.MultiplyVector3(Vector3f(0, 1, 0)), Vector3f(0, 0, -1)));
  EXPECT_EQ(t.GetPosition(), Vector3f(0, 0, 0));

  Matrix4x4f s = Matrix4x4f::Identity();
  s.m_Data[3] = 7;  // the last row scales too
  // Column 0 is doubled including its last element, 7 to 14. Column 3 has no factor and keeps its
  // 1.
  s.ScaleColumns(Vector3f(2, 3, 4));
  EXPECT_EQ(s(0, 0), 2.0f);
  EXPECT_EQ(s(3, 0), 14.0f);
  EXPECT_EQ(s(2, 2), 4.0f);
  EXPECT_EQ(s(3, 3), 1.0f);

  std::mt19937 rng(8);
  Matrix4x4f tr = RandomMatrix(rng);
  Matrix4x4f orig = tr;
  tr.TransposeInPlace();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(tr(r, c), orig(c, r));
}

TEST(Matrix3x3, AxisAngleAndFromToMatchEigen)
{
  std::mt19937 rng(10);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 0; i < 200; ++i)
  {
    Vector3f axis = NormalizeSafe(Vector3f(u(rng), u(rng), u(rng)), Vector3f(0, 1, 0));
    // Stays within 3 radians either way, just short of a half turn.
    float angle = u(rng) * 3.0f;
    Matrix3x3f m;
    m.SetAxisAngle(axis, angle);
    EXPECT_TRUE(ToEigen(m).isApprox(Eigen::AngleAxisf(angle, ToEigen(axis)).toRotationMatrix(), 1e-5f));

    Vector3f from = NormalizeSafe(Vector3f(u(rng), u(rng), u(rng)), Vector3f(1, 0, 0));
    Vector3f to = NormalizeSafe(Vector3f(u(rng), u(rng), u(rng)), Vector3f(0, 0, 1));
    m.SetFromToRotation(from, to);
    EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(from), to, 1e-4f));
    // A reflection could also carry from onto to; a determinant of +1 rules that out.
    EXPECT_NEAR(ToEigen(m).determinant(), 1.0f, 1e-4f);
  }
}

TEST(Matrix3x3, FromToOppositeXUsesTheAlternativeAxis)
{
  float out[3][3];
  FromToRotationMatrix(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), out);
  // left = (0, 0, 1) and up = (0, 1, 0): a half turn about y, diag(-1, 1, -1).
  Eigen::Matrix3f m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      m(r, c) = out[r][c];
  EXPECT_TRUE(m.isApprox(Eigen::Vector3f(-1, 1, -1).asDiagonal().toDenseMatrix(), 1e-6f)) << m;
  // Equal vectors must give no rotation at all.
  FromToRotationMatrix(Vector3f(0, 1, 0), Vector3f(0, 1, 0), out);
  EXPECT_EQ(out[0][0], 1.0f);
  EXPECT_EQ(out[0][1], 0.0f);
}

TEST(Matrix3x3, EulerGimbalBranchAndWrap)
{
  // m12 = 0.999 exactly: the gimbal branch, x = -pi/2 wrapped to 3pi/2, z = 0, false.
  Matrix3x3f m;
  m.SetIdentity();
  m(1, 2) = 0.999f;
  Vector3f e;
  EXPECT_FALSE(EulerFromMatrix(m, e));
  EXPECT_NEAR(e.x, -kHalfPI + kTwoPI, 1e-6f);
  EXPECT_EQ(e.z, 0.0f);

  // Past the limit on the other side: x is +pi/2, already in range, so nothing is added.
  m(1, 2) = -0.9995f;
  EXPECT_FALSE(EulerFromMatrix(m, e));
  EXPECT_NEAR(e.x, kHalfPI, 1e-6f);

  Quaternionf q;
  // The x angle is well away from the gimbal branch, so all three angles must survive the trip
  // through quaternion and matrix.
  QuaternionFromEulerRad(q, Vector3f(0.3f, 0.2f, 0.1f));
  q.ToMatrix3x3(m);
  EXPECT_TRUE(EulerFromMatrix(m, e));
  EXPECT_NEAR(e.x, 0.3f, 1e-5f);
  EXPECT_NEAR(e.y, 0.2f, 1e-5f);
  EXPECT_NEAR(e.z, 0.1f, 1e-5f);
}

TEST(Matrix3x3, InvertTransposeIsTheNormalMatrix)
{
  Matrix3x3f m;
  m.SetScale(Vector3f(2, 4, 0.5f));
  Matrix3x3f r;
  r.SetAxisAngle(Vector3f(0, 0, 1), 0.7f);
  // Rotation times uneven scale, where the normal matrix differs from the matrix itself: the
  // rotation stays and the scales 2, 4 and 0.5 turn into 0.5, 0.25 and 2.
  Matrix3x3f rs = r * m;
  Matrix3x3f normal = rs;
  ASSERT_TRUE(normal.InvertTranspose());
  EXPECT_TRUE(ToEigen(normal).isApprox(ToEigen(rs).inverse().transpose(), 1e-5f));
}

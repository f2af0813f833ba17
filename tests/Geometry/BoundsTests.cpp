#include <gtest/gtest.h>
#include <limits>
#include <random>
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

static const float kInf = std::numeric_limits<float>::infinity();

TEST(MinMaxBox, ValidityAndUnion)
{
  MinMaxBox empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_FALSE(MinMaxBox(Vector3f(kInf, kInf, kInf), Vector3f(1, 1, 1)).IsValid());
  EXPECT_FALSE(MinMaxBox(Vector3f(0, 0, 0), Vector3f(-kInf, -kInf, -kInf)).IsValid());
  EXPECT_TRUE(MinMaxBox(Vector3f(kInf, 0, 0), Vector3f(1, 1, 1)).IsValid());

  MinMaxBox u = MinMaxBoxUnion(MinMaxBox(), MinMaxBox());
  EXPECT_FALSE(u.IsValid());
  EXPECT_EQ(u.min, Vector3f(kInf, kInf, kInf));
  MinMaxBox a(Vector3f(-1, 0, 2), Vector3f(1, 3, 4));
  u = MinMaxBoxUnion(MinMaxBox(), a);
  EXPECT_EQ(u.min, a.min);
  EXPECT_EQ(u.max, a.max);
  u = MinMaxBoxUnion(a, MinMaxBox(Vector3f(0, -5, 3), Vector3f(0, 0, 9)));
  EXPECT_EQ(u.min, Vector3f(-1, -5, 2));
  EXPECT_EQ(u.max, Vector3f(1, 3, 9));

  Vector3f corners[8];
  a.GetCorners(corners);
  EXPECT_EQ(corners[0], Vector3f(-1, 0, 2));
  EXPECT_EQ(corners[2], Vector3f(1, 3, 2));
  EXPECT_EQ(corners[7], Vector3f(-1, 3, 4));
}

TEST(AABB, ContainsIncludesFacesAndIntersectExcludesTouching)
{
  AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
  EXPECT_TRUE(box.ContainsPoint(Vector3f(1, 0, 0)));
  EXPECT_TRUE(box.ContainsPoint(Vector3f(-1, -2, 3)));
  EXPECT_FALSE(box.ContainsPoint(Vector3f(1.0001f, 0, 0)));
  EXPECT_FALSE(IntersectAABBAABB(box, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1))));
  EXPECT_TRUE(IntersectAABBAABB(box, AABB(Vector3f(1.9f, 0, 0), Vector3f(1, 1, 1))));

  box.ExtendToPoint(Vector3f(3, 0, 0));
  EXPECT_EQ(box.center, Vector3f(1, 0, 0));
  EXPECT_EQ(box.extent, Vector3f(2, 2, 3));
}

TEST(AABB, ClosestPointAndSqrDistance)
{
  AABB box(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
  struct Case { Vector3f p, closest; float sqrDistance; };
  const Case cases[] = {
    {{1.5f, 1.5f, 0.5f}, {1.5f, 1.5f, 0.5f}, 0}, {{4, 1, 1}, {2, 1, 1}, 4}, {{-1, -1, 1}, {0, 0, 1}, 2},
    {{3, 3, 3}, {2, 2, 2}, 3},
  };
  for (const Case& c : cases)
  {
    Vector3f closest;
    float d;
    CalculateClosestPointOnAABB(c.p, box, closest, d);
    EXPECT_EQ(closest, c.closest);
    EXPECT_EQ(d, c.sqrDistance);
    EXPECT_EQ(AABBSqrDistance(c.p, box), c.sqrDistance);
  }
  EXPECT_TRUE(IntersectAABBSphere(box, Sphere(Vector3f(4, 1, 1), 2.01f)));
  EXPECT_FALSE(IntersectAABBSphere(box, Sphere(Vector3f(4, 1, 1), 2.0f)));
  EXPECT_FLOAT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)), 3.0f);
  EXPECT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2)), 0.0f);
}

TEST(AABB, TransformsBoundTheTransformedCorners)
{
  std::mt19937 rng(3);
  std::normal_distribution<float> n(0, 1);
  for (int i = 0; i < 50; ++i)
  {
    AABB box(Vector3f(n(rng), n(rng), n(rng)), Abs(Vector3f(n(rng), n(rng), n(rng))));
    Quaternionf q(n(rng), n(rng), n(rng), n(rng));
    NormalizeQuaternionOrIdentity(q, q);
    Vector3f pos(n(rng), n(rng), n(rng));
    AABB tr, byMatrix, back;
    box.TransformByTR(pos, q, tr);
    Matrix4x4f m;
    m.MakeTR(pos, q);
    box.TransformByMatrix(m, byMatrix);
    EXPECT_TRUE(CompareApproximately(tr.center, byMatrix.center, 1e-5f));
    EXPECT_TRUE(CompareApproximately(tr.extent, byMatrix.extent, 1e-5f));

    // The tight box of the rotated corners equals abs(R) * extent.
    Vector3f corners[8];
    box.ToMinMaxBox().GetCorners(corners);
    MinMaxBox tight;
    for (const Vector3f& c : corners)
      tight.ExtendToPoint(m.MultiplyPoint3(c));
    EXPECT_TRUE(CompareApproximately(AABB(tight).center, tr.center, 1e-4f));
    EXPECT_TRUE(CompareApproximately(AABB(tight).extent, tr.extent, 1e-4f));

    tr.InverseTransformByTR(pos, q, back);
    EXPECT_TRUE(CompareApproximately(back.center, box.center, 1e-4f));
    for (int k = 0; k < 3; ++k)
      EXPECT_GE(back.extent[k], box.extent[k] - 1e-4f);
  }
}

TEST(Culling, PlaneTestsAndMasks)
{
  // Plane x >= 0 (in front when x >= 0).
  Plane planes[6] = {Plane(1, 0, 0, 0), Plane(-1, 0, 0, 10), Plane(0, 1, 0, 10),
                     Plane(0, -1, 0, 10), Plane(0, 0, 1, 10), Plane(0, 0, -1, 10)};
  AABB touching(Vector3f(-1, 0, 0), Vector3f(1, 1, 1));  // sum exactly 0
  EXPECT_TRUE(TestAABBAgainstPlanes(touching, planes, 1));
  AABB behind(Vector3f(-1.5f, 0, 0), Vector3f(1, 1, 1));
  EXPECT_FALSE(TestAABBAgainstPlanes(behind, planes, 1));
  EXPECT_FALSE(TestAABBAgainstFrustum(behind, planes));
  EXPECT_TRUE(TestAABBAgainstPlanes(behind, planes, 0));
  EXPECT_TRUE(TestAABBAgainstPlanes(behind, planes, -3));

  EXPECT_TRUE(TestPlanesAABB(planes, 0, behind));
  EXPECT_FALSE(TestPlanesAABB(planes, 6, behind));
  EXPECT_TRUE(TestAABBAgainstPlaneMask(behind, planes, 63u & ~1u));
  EXPECT_FALSE(TestAABBAgainstPlaneMask(behind, planes, 1u));
  AABB far(Vector3f(5, 0, 20), Vector3f(1, 1, 1));
  EXPECT_TRUE(TestPlanesAABB(planes, 4, far));
  EXPECT_FALSE(TestPlanesAABB(planes, 6, far));

  EXPECT_TRUE(TestSphereAgainstFrustum(Vector3f(-0.5f, 0, 0), 0.5f, planes));
  EXPECT_FALSE(TestSphereAgainstFrustum(Vector3f(-0.6f, 0, 0), 0.5f, planes));

  AABB boxes[3] = {touching, behind, far};
  uint8_t visible[3];
  TestAABBsAgainstFrustum(boxes, 3, planes, visible);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(visible[i] != 0, TestAABBAgainstFrustum(boxes[i], planes)) << i;
}

/*
 * Checks bounding boxes and plane culling against results worked out by hand and against a second
 * way of computing the same thing. Fixed cases pin the edges: empty boxes, touching faces and sums
 * of exactly zero. Random boxes come from generators with fixed seeds, so a failure repeats. The
 * batch culling tests take the single-box test as their reference, and that one is checked on its
 * own with hand-made boxes first.
 */
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

static const float kInf = std::numeric_limits<float>::infinity();

TEST(MinMaxBox, ValidityAndUnion)
{
  MinMaxBox empty;
  EXPECT_FALSE(empty.IsValid());
  // A box counts as empty when its whole minimum is plus infinity or its whole maximum is minus
  // infinity. A single infinite coordinate, as in the last case, does not make it invalid.
  EXPECT_FALSE(MinMaxBox(Vector3f(kInf, kInf, kInf), Vector3f(1, 1, 1)).IsValid());
  EXPECT_FALSE(MinMaxBox(Vector3f(0, 0, 0), Vector3f(-kInf, -kInf, -kInf)).IsValid());
  EXPECT_TRUE(MinMaxBox(Vector3f(kInf, 0, 0), Vector3f(1, 1, 1)).IsValid());

  // Joining two empty boxes must leave the infinities in place, so that the result can still be
  // extended correctly. Joined with a real box, an empty one changes nothing.
  MinMaxBox u = MinMaxBoxUnion(MinMaxBox(), MinMaxBox());
  EXPECT_FALSE(u.IsValid());
  EXPECT_EQ(u.min, Vector3f(kInf, kInf, kInf));
  MinMaxBox a(Vector3f(-1, 0, 2), Vector3f(1, 3, 4));
  u = MinMaxBoxUnion(MinMaxBox(), a);
  EXPECT_EQ(u.min, a.min);
  EXPECT_EQ(u.max, a.max);
  // Each axis is handled separately: the minimum takes -5 in y from the second box, and the
  // maximum takes 9 in z.
  u = MinMaxBoxUnion(a, MinMaxBox(Vector3f(0, -5, 3), Vector3f(0, 0, 9)));
  EXPECT_EQ(u.min, Vector3f(-1, -5, 2));
  EXPECT_EQ(u.max, Vector3f(1, 3, 9));

  Vector3f corners[8];
  a.GetCorners(corners);
  // Pins the corner order for callers that index it: 0 is the minimum, 2 has the larger x and y,
  // and 7 has the larger y and z.
  EXPECT_EQ(corners[0], Vector3f(-1, 0, 2));
  EXPECT_EQ(corners[2], Vector3f(1, 3, 2));
  EXPECT_EQ(corners[7], Vector3f(-1, 3, 4));
}

TEST(AABB, ContainsIncludesFacesAndIntersectExcludesTouching)
{
  // The second argument is half the size, so this box spans -1 to 1, -2 to 2 and -3 to 3.
  AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
  EXPECT_TRUE(box.ContainsPoint(Vector3f(1, 0, 0)));
  EXPECT_TRUE(box.ContainsPoint(Vector3f(-1, -2, 3)));
  EXPECT_FALSE(box.ContainsPoint(Vector3f(1.0001f, 0, 0)));
  // The other box starts at 2 - 1 = 1, exactly on this box's face, and sharing a face is not an
  // overlap. At 1.9 it starts at 0.9 and does overlap.
  EXPECT_FALSE(IntersectAABBAABB(box, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1))));
  EXPECT_TRUE(IntersectAABBAABB(box, AABB(Vector3f(1.9f, 0, 0), Vector3f(1, 1, 1))));

  // The x range grows from -1..1 to -1..3, which moves the centre to 1 and makes the half size 2;
  // y and z stay the same.
  box.ExtendToPoint(Vector3f(3, 0, 0));
  EXPECT_EQ(box.center, Vector3f(1, 0, 0));
  EXPECT_EQ(box.extent, Vector3f(2, 2, 3));
}

TEST(AABB, ClosestPointAndSqrDistance)
{
  AABB box(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
  struct Case { Vector3f p, closest; float sqrDistance; };
  // The box spans 0 to 2 on each axis. A point inside is its own closest point; outside, each
  // coordinate is clamped, so (-1, -1, 1) goes to (0, 0, 1) with squared distance 1 + 1 = 2.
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
  // The squared distance is 4. A radius of 2.01 gives 4.0401 and hits, while exactly 2 only
  // touches and does not count.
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
    // Four random numbers are not a rotation until they are scaled to unit length.
    NormalizeQuaternionOrIdentity(q, q);
    Vector3f pos(n(rng), n(rng), n(rng));
    AABB tr, byMatrix, back;
    // The same move is applied once from position and rotation and once through a matrix; both
    // must give the same box.
    box.TransformByTR(pos, q, tr);
    Matrix4x4f m;
    m.MakeTR(pos, q);
    box.TransformByMatrix(m, byMatrix);
    EXPECT_TRUE(CompareApproximately(tr.center, byMatrix.center, 1e-5f));
    EXPECT_TRUE(CompareApproximately(tr.extent, byMatrix.extent, 1e-5f));

    // The tight box of the rotated corners equals abs(R) * extent.
    Vector3f corners[8];
    box.ToMinMaxBox().GetCorners(corners);
    // Starts empty, so the first corner alone sets both ends.
    MinMaxBox tight;
    for (const Vector3f& c : corners)
      tight.ExtendToPoint(m.MultiplyPoint3(c));
    EXPECT_TRUE(CompareApproximately(AABB(tight).center, tr.center, 1e-4f));
    EXPECT_TRUE(CompareApproximately(AABB(tight).extent, tr.extent, 1e-4f));

    // Going back wraps a box around an already enlarged box. The centre returns, but the extent
    // may be larger than at the start, so it is only checked from below.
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
  // Against the first plane, -1.5 + 1 = -0.5, so the whole box lies behind it. The other five
  // planes would let it pass.
  AABB behind(Vector3f(-1.5f, 0, 0), Vector3f(1, 1, 1));
  EXPECT_FALSE(TestAABBAgainstPlanes(behind, planes, 1));
  EXPECT_FALSE(TestAABBAgainstFrustum(behind, planes));
  // The last argument is a count of planes. Zero or a negative count tests none of them, so even
  // this box passes.
  EXPECT_TRUE(TestAABBAgainstPlanes(behind, planes, 0));
  EXPECT_TRUE(TestAABBAgainstPlanes(behind, planes, -3));

  EXPECT_TRUE(TestPlanesAABB(planes, 0, behind));
  EXPECT_FALSE(TestPlanesAABB(planes, 6, behind));
  // Here the last argument is a bit mask. Clearing bit 0 skips the one plane that rejects the box.
  EXPECT_TRUE(TestAABBAgainstPlaneMask(behind, planes, 63u & ~1u));
  EXPECT_FALSE(TestAABBAgainstPlaneMask(behind, planes, 1u));
  // Only the last plane rejects this box: -20 + 1 + 10 = -9. The first four accept it, so the
  // count decides the result.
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

TEST(Culling, BatchTestAgreesWithThePerBoxTest)
{
  // Random boxes against a camera frustum, plus boxes that exactly touch a plane from
  // behind; odd count so that the tail after the groups of eight is used too.
  Matrix4x4f proj, view, viewProj;
  proj.MakePerspective(60, 1.5f, 0.3f, 100);
  view.MakeInverseTR(Vector3f(1, 2, 3), Quaternionf(0, 0.38268343f, 0, 0.9238795f));
  Matrix4x4fProduct(proj, view, viewProj);
  Plane frustum[6];
  ExtractProjectionPlanes(viewProj, frustum);
  Plane axisPlanes[6] = {Plane(1, 0, 0, 0), Plane(-1, 0, 0, 10), Plane(0, 1, 0, 10),
                         Plane(0, -1, 0, 10), Plane(0, 0, 1, 10), Plane(0, 0, -1, 10)};
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> pos(-60, 60), size(0, 5);
  std::vector<AABB> boxes;
  // Together with the 16 boxes below this makes 1017, which is 63 groups of 16, one group of 8 and
  // one single box.
  for (int i = 0; i < 1001; ++i)
    boxes.push_back(AABB(Vector3f(pos(rng), pos(rng), pos(rng)), Vector3f(size(rng), size(rng), size(rng))));
  // Centre -1 - i plus half size 1 + i is exactly 0 against the plane x >= 0, and whole numbers
  // this small carry no rounding error.
  for (int i = 0; i < 16; ++i)
    boxes.push_back(AABB(Vector3f(-1.0f - i, 0, 0), Vector3f(1.0f + i, 1, 1)));
  std::vector<uint8_t> visible(boxes.size());
  for (const Plane* planes : {frustum, axisPlanes})
  {
    TestAABBsAgainstFrustum(boxes.data(), static_cast<int>(boxes.size()), planes, visible.data());
    int shown = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
    {
      EXPECT_EQ(visible[i] != 0, TestAABBAgainstFrustum(boxes[i], planes)) << i;
      shown += visible[i];
    }
    // Guards against a run that proves nothing because nearly all boxes are in or nearly all are
    // out.
    EXPECT_GT(shown, 16);
    EXPECT_LT(shown, 1000);
  }
  // The results still in visible are those of the last pass, with the axis planes, and the
  // touching boxes start at index 1001.
  for (size_t i = 1001; i < boxes.size(); ++i)
    EXPECT_EQ(visible[i], 1) << i;
}

TEST(Culling, BatchTestAgreesOnZeroTinyHugeAndNonFiniteSums)
{
  // Sums that are exactly zero, below the smallest normal float, past the largest
  // one, infinite or NaN, against axis planes; every box in every lane of a block.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float big = std::numeric_limits<float>::max();
  Plane planes[6] = {Plane(1, 0, 0, 0), Plane(-1, 0, 0, 10), Plane(0, 1, 0, 10),
                     Plane(0, -1, 0, 10), Plane(0, 0, 1, 10), Plane(0, 0, -1, 10)};
  // Each pair is a centre and half size along x. For example -2 * tiny + tiny is -tiny, which is
  // below zero only if such small values are not flushed to zero, and -inf + inf is NaN.
  const struct { float cx, ex; } cases[] = {
      {-1, 1}, {-1, 0.99999994f}, {-2 * tiny, tiny}, {-2 * tiny, 2 * tiny}, {-tiny, 0},
      {tiny, 0}, {-0.0f, 0}, {-3 * tiny, -tiny}, {-big, -big}, {-big, big}, {big, -big},
      {-inf, 1}, {-inf, inf}, {inf, -inf}, {1, -inf}, {-1, inf}, {nan, 1}, {-1, nan},
      {-1e-38f, 1e-38f}, {-1.1754942e-38f, 1.1754941e-38f}, {2, -2}, {2, -2.0000002f}};
  std::vector<AABB> boxes;
  for (const auto& c : cases)
    boxes.push_back(AABB(Vector3f(c.cx, 0, 0), Vector3f(c.ex, 1, 1)));
  const int n = static_cast<int>(boxes.size());
  // Rotating the list by one each time moves every case through all 22 positions, both in the
  // block of 16 and among the 6 after it.
  for (int shift = 0; shift < n; ++shift)
  {
    std::vector<AABB> turned(boxes.begin() + shift, boxes.end());
    turned.insert(turned.end(), boxes.begin(), boxes.begin() + shift);
    std::vector<uint8_t> visible(n);
    TestAABBsAgainstFrustum(turned.data(), n, planes, visible.data());
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(visible[i], TestAABBAgainstFrustum(turned[i], planes) ? 1 : 0) << shift << " " << i;
  }
}

TEST(Culling, BatchTestAgreesAtEveryLengthAroundItsBlocks)
{
  // The batch goes 16 boxes, then 8, then one at a time: each length up to 40 uses a
  // different mix, and every box lands in every lane position of some block.
  Plane planes[6] = {Plane(1, 0, 0, 0), Plane(-1, 0, 0, 10), Plane(0, 1, 0, 10),
                     Plane(0, -1, 0, 10), Plane(0, 0, 1, 10), Plane(0, 0, -1, 10)};
  std::vector<AABB> boxes;
  // Every third box has centre -2 - 0.1 * i, so adding 1 still leaves it behind the first plane;
  // the others lie at 0 or beyond and are visible.
  for (int i = 0; i < 80; ++i)   // alternating in and out by varying margins
    boxes.push_back(AABB(Vector3f(i % 3 == 0 ? -2.0f - 0.1f * i : 0.05f * i, 0, 0), Vector3f(1, 1, 1)));
  // The starts are 0, 13, 26 and 39, and 39 + 40 = 79 stays within the 80 boxes.
  for (int start = 0; start < 40; start += 13)
  {
    for (int count = 0; count <= 40; ++count)
    {
      // One extra entry is added, and all are set to 7, a value the test never returns. It shows
      // both an entry left unwritten and a write past the end, also for a count of zero.
      std::vector<uint8_t> visible(count + 1, 7);
      TestAABBsAgainstFrustum(boxes.data() + start, count, planes, visible.data());
      for (int i = 0; i < count; ++i)
        ASSERT_EQ(visible[i], TestAABBAgainstFrustum(boxes[start + i], planes) ? 1 : 0) << start << " " << count << " " << i;
      ASSERT_EQ(visible[count], 7) << "written past the end at " << count;
    }
  }
}

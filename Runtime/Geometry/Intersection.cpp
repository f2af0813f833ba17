#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstring>
#include <limits>
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#endif

void CalculateClosestPointOnAABB(const Vector3f& point, const AABB& aabb, Vector3f& closest, float& sqrDistance)
{
  Vector3f offset = point - aabb.center;
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i)
  {
    float d = offset[i];
    float e = aabb.extent[i];
    if (d < -e)
    {
      sum += (d + e) * (d + e);
      offset[i] = -e;
    }
    else if (d > e)
    {
      sum += (d - e) * (d - e);
      offset[i] = e;
    }
  }
  if (sum != 0.0f)
  {
    closest = aabb.center + offset;
    sqrDistance = sum;
  }
  else
  {
    closest = point;
    sqrDistance = 0.0f;
  }
}

float AABBSqrDistance(const Vector3f& point, const AABB& aabb)
{
  Vector3f closest;
  float sqrDistance;
  CalculateClosestPointOnAABB(point, aabb, closest, sqrDistance);
  return sqrDistance;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
  Vector3f d = Abs(a.center - b.center);
  Vector3f s = a.extent + b.extent;
  return d.x < s.x && d.y < s.y && d.z < s.z;
}

bool IntersectAABBSphere(const AABB& aabb, const Sphere& sphere)
{
  return AABBSqrDistance(sphere.center, aabb) < sphere.radius * sphere.radius;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
  return Magnitude(Cross(b - a, c - a)) * 0.5f;
}

bool TestAABBAgainstPlaneMask(const AABB& aabb, const Plane* planes, uint32_t mask)
{
  for (int i = 0; i < 32 && mask != 0; ++i, mask >>= 1)
  {
    if ((mask & 1u) == 0)
      continue;
    const Plane& p = planes[i];
    if (Dot(p.normal, aabb.center) + p.distance + Dot(Abs(p.normal), aabb.extent) < 0.0f)
      return false;
  }
  return true;
}

bool TestPlanesAABB(const Plane* planes, int count, const AABB& aabb)
{
  if (count <= 0)
    return true;
  uint32_t mask = count >= 32 ? 0xFFFFFFFFu : ((1u << count) - 1u);
  return TestAABBAgainstPlaneMask(aabb, planes, mask);
}

bool TestSphereAgainstFrustum(const Vector3f& center, float radius, const Plane planes[6])
{
  for (int i = 0; i < 6; ++i)
    if (Dot(planes[i].normal, center) + planes[i].distance + radius < 0.0f)
      return false;
  return true;
}

namespace
{
typedef float Float4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));
typedef int Int8 __attribute__((vector_size(32)));  // lane masks

inline Float4 Load4(const float* p)
{
  Float4 v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

// Centre and extent lanes of four packed boxes (six floats each).
struct BoxLanes4
{
  Float4 cx, cy, cz, ex, ey, ez;
  explicit BoxLanes4(const float* f)
  {
    // Boxes 0 and 1 in l0..l2, boxes 2 and 3 in l3..l5.
    Float4 l0 = Load4(f), l1 = Load4(f + 4), l2 = Load4(f + 8);
    Float4 l3 = Load4(f + 12), l4 = Load4(f + 16), l5 = Load4(f + 20);
    Float4 pxy = __builtin_shufflevector(l0, l1, 0, 6, 1, 7), qxy = __builtin_shufflevector(l3, l4, 0, 6, 1, 7);
    Float4 pzx = __builtin_shufflevector(l0, l2, 2, 4, 3, 5), qzx = __builtin_shufflevector(l3, l5, 2, 4, 3, 5);
    Float4 pyz = __builtin_shufflevector(l1, l2, 0, 6, 1, 7), qyz = __builtin_shufflevector(l4, l5, 0, 6, 1, 7);
    cx = __builtin_shufflevector(pxy, qxy, 0, 1, 4, 5);
    cy = __builtin_shufflevector(pxy, qxy, 2, 3, 6, 7);
    cz = __builtin_shufflevector(pzx, qzx, 0, 1, 4, 5);
    ex = __builtin_shufflevector(pzx, qzx, 2, 3, 6, 7);
    ey = __builtin_shufflevector(pyz, qyz, 0, 1, 4, 5);
    ez = __builtin_shufflevector(pyz, qyz, 2, 3, 6, 7);
  }
};

// A macro rather than a function: a function passing 256-bit vectors by value would
// have a different call ABI in the two builds below.
#define JOIN_LANES(lo, hi) __builtin_shufflevector((lo), (hi), 0, 1, 2, 3, 4, 5, 6, 7)

// Eight boxes per step on the baseline instruction set (two 128-bit halves each).
int CullBoxes8(const AABB* boxes, int count, const Plane* planes, uint8_t* visible)
{
  Float8 nx[6], ny[6], nz[6], ax[6], ay[6], az[6], d[6];
  for (int p = 0; p < 6; ++p)
  {
    nx[p] = Float8{} + planes[p].normal.x;
    ny[p] = Float8{} + planes[p].normal.y;
    nz[p] = Float8{} + planes[p].normal.z;
    ax[p] = Float8{} + Abs(planes[p].normal.x);
    ay[p] = Float8{} + Abs(planes[p].normal.y);
    az[p] = Float8{} + Abs(planes[p].normal.z);
    d[p] = Float8{} + planes[p].distance;
  }
  int i = 0;
  for (; i + 8 <= count; i += 8)
  {
    BoxLanes4 lo(&boxes[i].center.x), hi(&boxes[i + 4].center.x);
    Float8 cx = JOIN_LANES(lo.cx, hi.cx), cy = JOIN_LANES(lo.cy, hi.cy), cz = JOIN_LANES(lo.cz, hi.cz);
    Float8 ex = JOIN_LANES(lo.ex, hi.ex), ey = JOIN_LANES(lo.ey, hi.ey), ez = JOIN_LANES(lo.ez, hi.ez);
    Int8 outside = Int8{};
#pragma GCC unroll 6
    for (int p = 0; p < 6; ++p)
    {
      // The same sums, in the same order, as TestAABBAgainstPlanes.
      Float8 s = ((nx[p] * cx + ny[p] * cy) + (nz[p] * cz + d[p])) + ((ax[p] * ex + ay[p] * ey) + az[p] * ez);
      outside |= s < Float8{};
    }
    for (int k = 0; k < 8; ++k)
      visible[i + k] = static_cast<uint8_t>(outside[k] + 1);  // -1 outside, 0 inside
  }
  return i;
}
#undef JOIN_LANES

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define ENGINE_CULL_BOXES_AVX2 1
// The visible bytes of eight boxes from the sign mask of their lanes, which hold
// boxes 0 2 1 3 4 6 5 7: byte k is 1 unless box k's lane is set.
struct VisibleBytes
{
  uint64_t bytes[256];
  constexpr VisibleBytes() : bytes()
  {
    const int lane[8] = {0, 2, 1, 3, 4, 6, 5, 7};
    for (int m = 0; m < 256; ++m)
      for (int k = 0; k < 8; ++k)
        if (((m >> lane[k]) & 1) == 0)
          bytes[m] |= uint64_t(1) << (8 * k);
  }
};
constexpr VisibleBytes kVisibleBytes;

#define PICK_IN_HALVES(a, b, i0, i1, i2, i3) _mm256_shuffle_ps((a), (b), _MM_SHUFFLE(i3, i2, i1, i0))

// Eight boxes per step with 256-bit vectors, where the CPU has them (picked once at
// run time). Boxes 0-3 fill the low halves and 4-7 the high ones; two rounds of
// in-half picks make one vector per component (lanes in box order 0 2 1 3): 12
// shuffles and 6 half loads, a third of the lane moves of a full transpose, which
// the shuffle ports of some CPUs made the limit. The step is bound by its float
// operations, so the last add of each plane is a compare instead: with rounding to
// nearest, d + r < 0 exactly when d < -r (a nonzero exact sum of two floats never
// rounds to 0, and both are false for NaN), and -r is summed from the negated
// magnitudes, which negates every product and sum exactly.
__attribute__((target("avx2")))
int CullBoxes8Avx2(const AABB* boxes, int count, const Plane* planes, uint8_t* visible)
{
  __m256 nx[6], ny[6], nz[6], ax[6], ay[6], az[6], d[6];
  for (int p = 0; p < 6; ++p)
  {
    nx[p] = _mm256_set1_ps(planes[p].normal.x);
    ny[p] = _mm256_set1_ps(planes[p].normal.y);
    nz[p] = _mm256_set1_ps(planes[p].normal.z);
    ax[p] = _mm256_set1_ps(-Abs(planes[p].normal.x));
    ay[p] = _mm256_set1_ps(-Abs(planes[p].normal.y));
    az[p] = _mm256_set1_ps(-Abs(planes[p].normal.z));
    d[p] = _mm256_set1_ps(planes[p].distance);
  }
  int i = 0;
  for (; i + 8 <= count; i += 8)
  {
    const float* f = &boxes[i].center.x;
    __m256 l0 = _mm256_loadu2_m128(f + 24, f), l1 = _mm256_loadu2_m128(f + 28, f + 4);
    __m256 l2 = _mm256_loadu2_m128(f + 32, f + 8), l3 = _mm256_loadu2_m128(f + 36, f + 12);
    __m256 l4 = _mm256_loadu2_m128(f + 40, f + 16), l5 = _mm256_loadu2_m128(f + 44, f + 20);
    __m256 cxy = PICK_IN_HALVES(l0, l3, 0, 1, 0, 1), czx = PICK_IN_HALVES(l0, l3, 2, 3, 2, 3);
    __m256 eyz = PICK_IN_HALVES(l1, l4, 0, 1, 0, 1), cxy1 = PICK_IN_HALVES(l1, l4, 2, 3, 2, 3);
    __m256 czx1 = PICK_IN_HALVES(l2, l5, 0, 1, 0, 1), eyz1 = PICK_IN_HALVES(l2, l5, 2, 3, 2, 3);
    __m256 cx = PICK_IN_HALVES(cxy, cxy1, 0, 2, 0, 2), cy = PICK_IN_HALVES(cxy, cxy1, 1, 3, 1, 3);
    __m256 cz = PICK_IN_HALVES(czx, czx1, 0, 2, 0, 2), ex = PICK_IN_HALVES(czx, czx1, 1, 3, 1, 3);
    __m256 ey = PICK_IN_HALVES(eyz, eyz1, 0, 2, 0, 2), ez = PICK_IN_HALVES(eyz, eyz1, 1, 3, 1, 3);
    __m256 out = _mm256_setzero_ps();
#pragma GCC unroll 6
    for (int p = 0; p < 6; ++p)
    {
      // The same sums, in the same order, as TestAABBAgainstPlanes.
      __m256 centre = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nx[p], cx), _mm256_mul_ps(ny[p], cy)),
                                    _mm256_add_ps(_mm256_mul_ps(nz[p], cz), d[p]));
      __m256 negReach = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(ax[p], ex), _mm256_mul_ps(ay[p], ey)), _mm256_mul_ps(az[p], ez));
      out = _mm256_or_ps(out, _mm256_cmp_ps(centre, negReach, _CMP_LT_OQ));
    }
    int outside = _mm256_movemask_ps(out);
    std::memcpy(visible + i, &kVisibleBytes.bytes[outside], 8);
  }
  return i;
}
#undef PICK_IN_HALVES
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define ENGINE_CULL_BOXES_16 1
typedef float Float16 __attribute__((vector_size(64)));
typedef int Int16 __attribute__((vector_size(64)));
typedef char Char16 __attribute__((vector_size(16)));

// Lane k of component j (0..5: centre x, y, z, extent x, y, z) of 16 packed boxes is
// float 6k + j of the 96 loaded as six 16-lane rows. Each component is picked from
// rows 0-1, 2-3 and 4-5 with one two-row permute each, then the three are merged.
constexpr int PickFrom(int j, int k, int base) { return 6 * k + j >= base && 6 * k + j < base + 32 ? 6 * k + j - base : 0; }
constexpr int MergeAt(int j, int k, int limit) { return 6 * k + j < limit ? k : 16 + k; }
#define LANES16(F, j, a) F(j, 0, a), F(j, 1, a), F(j, 2, a), F(j, 3, a), F(j, 4, a), F(j, 5, a), F(j, 6, a), F(j, 7, a), \
  F(j, 8, a), F(j, 9, a), F(j, 10, a), F(j, 11, a), F(j, 12, a), F(j, 13, a), F(j, 14, a), F(j, 15, a)
#define COMPONENT16(j) __builtin_shufflevector( \
  __builtin_shufflevector(__builtin_shufflevector(r0, r1, LANES16(PickFrom, j, 0)), \
                          __builtin_shufflevector(r2, r3, LANES16(PickFrom, j, 32)), LANES16(MergeAt, j, 32)), \
  __builtin_shufflevector(r4, r5, LANES16(PickFrom, j, 64)), LANES16(MergeAt, j, 64))

// Sixteen boxes per step with 512-bit vectors, where the CPU has them: the boxes are
// turned into one vector per component inside the step.
__attribute__((target("avx512f")))
int CullBoxes16(const AABB* boxes, int count, const Plane* planes, uint8_t* visible)
{
  // Per plane: normal x, y, z, their magnitudes, distance.
  float constants[6][7];
  for (int p = 0; p < 6; ++p)
  {
    constants[p][0] = planes[p].normal.x;
    constants[p][1] = planes[p].normal.y;
    constants[p][2] = planes[p].normal.z;
    constants[p][3] = Abs(planes[p].normal.x);
    constants[p][4] = Abs(planes[p].normal.y);
    constants[p][5] = Abs(planes[p].normal.z);
    constants[p][6] = planes[p].distance;
  }
  int i = 0;
  for (; i + 16 <= count; i += 16)
  {
    // The 42 constants do not fit the registers beside the boxes; read each as a
    // broadcast operand of the instruction using it (one 4-byte load) rather than
    // letting them be hoisted and spilled as full vectors (two 32-byte loads each).
    const float (*k)[7] = constants;
    asm("" : "+r"(k));
    const float* f = &boxes[i].center.x;
    Float16 r0, r1, r2, r3, r4, r5;
    std::memcpy(&r0, f, sizeof(r0));
    std::memcpy(&r1, f + 16, sizeof(r1));
    std::memcpy(&r2, f + 32, sizeof(r2));
    std::memcpy(&r3, f + 48, sizeof(r3));
    std::memcpy(&r4, f + 64, sizeof(r4));
    std::memcpy(&r5, f + 80, sizeof(r5));
    Float16 cx = COMPONENT16(0), cy = COMPONENT16(1), cz = COMPONENT16(2);
    Float16 ex = COMPONENT16(3), ey = COMPONENT16(4), ez = COMPONENT16(5);
    Int16 outside = Int16{};
#pragma GCC unroll 6
    for (int p = 0; p < 6; ++p)
    {
      // The same sums, in the same order, as TestAABBAgainstPlanes.
      Float16 s = ((k[p][0] * cx + k[p][1] * cy) + (k[p][2] * cz + k[p][6])) + ((k[p][3] * ex + k[p][4] * ey) + k[p][5] * ez);
      outside |= s < Float16{};
    }
    Char16 inside = __builtin_convertvector(outside, Char16) + 1;   // -1 outside, 0 inside
    std::memcpy(visible + i, &inside, sizeof(inside));
  }
  return i;
}
#undef COMPONENT16
#undef LANES16
#endif
}

void TestAABBsAgainstFrustum(const AABB* boxes, int count, const Plane planes[6], uint8_t* visible)
{
  static_assert(sizeof(AABB) == 6 * sizeof(float), "AABB is six packed floats");
  int i = 0;
#if ENGINE_CULL_BOXES_16
  static const bool s_Has512 = __builtin_cpu_supports("avx512f");
  if (s_Has512 && count >= 16)
    i = CullBoxes16(boxes, count, planes, visible);
#endif
#if ENGINE_CULL_BOXES_AVX2
  static const bool s_HasAvx2 = __builtin_cpu_supports("avx2");
  if (s_HasAvx2 && count - i >= 8)
    i += CullBoxes8Avx2(boxes + i, count - i, planes, visible + i);
#endif
  if (count - i >= 8)
    i += CullBoxes8(boxes + i, count - i, planes, visible + i);
  for (; i < count; ++i)
    visible[i] = TestAABBAgainstFrustum(boxes[i], planes) ? 1 : 0;
}

bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* outEnter, float* outExit)
{
  const float inf = std::numeric_limits<float>::infinity();
  float enter = -inf, exit = inf;
  Vector3f d = aabb.center - ray.origin;
  for (int i = 0; i < 3; ++i)
  {
    float dir = ray.direction[i];
    if (dir == 0.0f)
    {
      // Parallel to the slab: (d -/+ extent) / 0 would give 0 * inf = NaN at a face.
      // The axis only decides whether the origin lies between the two faces.
      if (Abs(d[i]) > aabb.extent[i])
        return false;
      continue;
    }
    float inv = 1.0f / dir;
    float t1 = (d[i] - aabb.extent[i]) * inv;
    float t2 = (d[i] + aabb.extent[i]) * inv;
    float lo = t1 < t2 ? t1 : t2;
    float hi = t1 < t2 ? t2 : t1;
    enter = lo > enter ? lo : enter;
    exit = hi < exit ? hi : exit;
    if (exit < enter || exit < 0.0f)
      return false;
  }
  // A zero direction throughout: the origin is inside and the ray never leaves.
  if (outEnter)
    *outEnter = enter;
  if (outExit)
    *outExit = exit;
  return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* enter)
{
  return IntersectRayAABB(ray, aabb, enter, nullptr);
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f* point)
{
  Vector3f ab = b - a;
  float m = Dot(plane.normal, ab);
  if (Abs(m) < 1e-6f)
    return false;
  float t = (-Dot(plane.normal, a) - plane.distance) / m;
  if (t < 0.0f || t > 1.0f)
    return false;
  *point = a + ab * t;
  return true;
}

bool RayExitFromMinMaxBox(Vector3f& point, const Vector3f& start, const Vector3f& direction, const MinMaxBox& box)
{
  const float kInfinity = 1e30f;
  const float kParallel = 1e-10f;
  float nearT = 0.0f, farT = kInfinity;
  // z first, then y, then x; for each axis the min plane, then the max plane.
  static const int kAxes[3] = {2, 1, 0};
  for (int a = 0; a < 3; ++a)
  {
    int axis = kAxes[a];
    float dir = direction[axis];
    float s = start[axis];
    for (int side = 0; side < 2; ++side)
    {
      float plane = side == 0 ? box.min[axis] : box.max[axis];
      bool parallel = dir <= kParallel && dir >= -kParallel;
      if (parallel)
      {
        if (side == 0 ? s < plane : s > plane)
          return false;
        continue;
      }
      float t = (plane - s) / dir;
      bool entering = side == 0 ? dir > 0.0f : dir < 0.0f;
      if (entering)
      {
        if (t > farT)
          return false;
        if (t > nearT)
          nearT = t;
      }
      else
      {
        if (t < nearT)
          return false;
        if (t < farT)
          farT = t;
      }
    }
  }
  point = start + direction * farT;
  return true;
}

bool ClipPolygonByPlane(int count, const Vector3f* vertices, const Plane& plane, int& outCount, Vector3f* outVertices,
                        int& newCount, Vector3f* newPoints)
{
  outCount = 0;
  if (count < 3 || count > kMaxPolygonVertices)
    return false;

  bool behind[kMaxPolygonVertices + 1];
  int i = 0;
  for (; i + 4 <= count; i += 4)
  {
    behind[i + 0] = plane.GetDistanceToPoint(vertices[i + 0]) < 0.0f;
    behind[i + 1] = plane.GetDistanceToPoint(vertices[i + 1]) < 0.0f;
    behind[i + 2] = plane.GetDistanceToPoint(vertices[i + 2]) < 0.0f;
    behind[i + 3] = plane.GetDistanceToPoint(vertices[i + 3]) < 0.0f;
  }
  for (; i < count; ++i)
    behind[i] = plane.GetDistanceToPoint(vertices[i]) < 0.0f;

  int written = 0;
  for (int j = 0; j < count; ++j)
  {
    int k = j + 1 == count ? 0 : j + 1;
    bool edgeCrosses = behind[j] != behind[k];
    if (edgeCrosses)
    {
      Vector3f hit;
      if (IntersectSegmentPlane(vertices[j], vertices[k], plane, &hit))
      {
        outVertices[written++] = hit;
        if (newPoints != nullptr)
          newPoints[newCount] = hit;
        ++newCount;
      }
    }
    if (!behind[k])
      outVertices[written++] = vertices[k];
  }
  outCount = written;
  return written != 0;
}

void CalculateProjectedPolygonBounds(const Vector3f* vertices, const uint8_t* counts, int polygonCount, const Plane& plane,
                                     const Matrix4x4f& matrix, MinMaxBox& bounds)
{
  const int kMaxClippedVertices = 128;
  const int kMaxPolygons = 64;
  Vector3f clipped[kMaxClippedVertices + kMaxPolygonVertices + 1];
  Vector3f capPoints[kMaxPolygonVertices + 1];
  int used = 0;
  const Vector3f* polygon = vertices;
  for (int p = 0; p < polygonCount && p < kMaxPolygons; ++p)
  {
    int count = counts[p];
    // Stop rather than overrun the buffer when the polygons hold more than it does.
    if (used + count + 1 > kMaxClippedVertices)
      break;
    int outCount = 0, capCount = 0;
    ClipPolygonByPlane(count, polygon, plane, outCount, clipped + used, capCount, capPoints);
    used += outCount;
    polygon += count;
  }
  for (int i = 0; i < used; ++i)
  {
    Vector3f projected;
    matrix.PerspectiveTransformPoint(clipped[i], projected);
    bounds.ExtendToPoint(projected);
  }
  bounds.min.x = bounds.min.x < -1.0f ? -1.0f : bounds.min.x;
  bounds.min.y = bounds.min.y < -1.0f ? -1.0f : bounds.min.y;
  bounds.max.x = bounds.max.x > 1.0f ? 1.0f : bounds.max.x;
  bounds.max.y = bounds.max.y > 1.0f ? 1.0f : bounds.max.y;
}

namespace
{
// Polygons back to back with their vertex counts.
struct PolygonSet
{
  static constexpr int kMaxVertices = 256;
  static constexpr int kMaxPolygons = 64;
  Vector3f vertices[kMaxVertices];
  int counts[kMaxPolygons];
  int polygonCount = 0;
  int vertexCount = 0;
};
}

void ClipFrustumAgainstBox(const Vector3f corners[8], const MinMaxBox& box, const Vector3f& direction, Vector3fArray& points)
{
  const Plane planes[6] = {
    Plane(0.0f, 1.0f, 0.0f, -box.min.y), Plane(0.0f, -1.0f, 0.0f, box.max.y),
    Plane(1.0f, 0.0f, 0.0f, -box.min.x), Plane(-1.0f, 0.0f, 0.0f, box.max.x),
    Plane(0.0f, 0.0f, 1.0f, -box.min.z), Plane(0.0f, 0.0f, -1.0f, box.max.z),
  };
  static const int kFaces[6][4] = {
    {0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2},
  };

  PolygonSet buffers[2];
  PolygonSet* current = &buffers[0];
  PolygonSet* next = &buffers[1];
  for (int f = 0; f < 6; ++f)
  {
    for (int k = 0; k < 4; ++k)
      current->vertices[f * 4 + k] = corners[kFaces[f][k]];
    current->counts[f] = 4;
  }
  current->polygonCount = 6;
  current->vertexCount = 24;

  Vector3f cut[PolygonSet::kMaxVertices];
  for (int p = 0; p < 6; ++p)
  {
    next->polygonCount = 0;
    next->vertexCount = 0;
    int cutCount = 0;
    const Vector3f* polygon = current->vertices;
    for (int i = 0; i < current->polygonCount; ++i)
    {
      int count = current->counts[i];
      // Room for the clipped polygon and for the cut points it may add.
      bool room = next->vertexCount + count + 1 <= PolygonSet::kMaxVertices &&
                  next->polygonCount + 1 < PolygonSet::kMaxPolygons &&
                  cutCount + 2 <= PolygonSet::kMaxVertices;
      if (room)
      {
        int outCount = 0;
        ClipPolygonByPlane(count, polygon, planes[p], outCount, next->vertices + next->vertexCount, cutCount, cut);
        if (outCount > 0)
        {
          next->counts[next->polygonCount++] = outCount;
          next->vertexCount += outCount;
        }
      }
      polygon += count;
    }
    // The cut closes the clipped volume; the last plane's cut is not needed.
    if (p < 5 && cutCount > 0 && next->vertexCount + cutCount <= PolygonSet::kMaxVertices &&
        next->polygonCount < PolygonSet::kMaxPolygons)
    {
      for (int i = 0; i < cutCount; ++i)
        next->vertices[next->vertexCount + i] = cut[i];
      next->counts[next->polygonCount++] = cutCount;
      next->vertexCount += cutCount;
    }
    PolygonSet* t = current;
    current = next;
    next = t;
    if (current->polygonCount == 0)
      return;
  }

  points.reserve(points.size() + 2 * current->vertexCount);
  Vector3f back = -direction;
  for (int i = 0; i < current->vertexCount; ++i)
  {
    const Vector3f& v = current->vertices[i];
    points.push_back(v);
    Vector3f exit;
    if (RayExitFromMinMaxBox(exit, v, back, box))
      points.push_back(exit);
  }
}

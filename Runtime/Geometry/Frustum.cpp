/*
 * Derives clip planes and corner points from a matrix, cuts slices out of the corners and fits a
 * sphere around them. The corner numbering set up by CalculateFrustumCorners is shared:
 * SliceFrustumCorners pairs corner i with i + 4, and CalculateBoundingSphereFromCorners reads
 * fixed indices. That last function tries two cheap spheres before CircumsphereOf4Points, which
 * itself turns to EnclosingSphereOfFewerPoints when its determinant is too small or its result is
 * not finite.
 */
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Math/Matrix4x4.h"

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane planes[6])
{
  // With p' = M * p the clip-space test -w <= x is (row3 + row0) . p >= 0, and so on.
  Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
  // The order must stay that of FrustumPlane. For example, x <= w becomes (row3 - row0) . p >= 0,
  // the right plane at index 1.
  const Vector4f rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i)
  {
    planes[i] = Plane(rows[i].x, rows[i].y, rows[i].z, rows[i].w);
    planes[i].NormalizeRobust();
  }
}

void CalculateFrustumCorners(const Matrix4x4f& matrix, Vector3f corners[8])
{
  static const float kCube[8][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},
  };
  // The inputs are clip-space points, so corners in view or world space need the inverse of the
  // projection or view-projection matrix.
  for (int i = 0; i < 8; ++i)
    matrix.PerspectiveTransformPoint(Vector3f(kCube[i]), corners[i]);
}

void SliceFrustumCorners(const Vector3f corners[8], float a, float b, Vector3f out[8])
{
  for (int i = 0; i < 4; ++i)
  {
    // These are references into the input, so out must not overlap corners: writing out[i] would
    // change what out[i + 4] is computed from. With near z 1, far z 101 and a = 0.1, the slice
    // starts at z 11.
    const Vector3f& nearCorner = corners[i];
    const Vector3f& farCorner = corners[i + 4];
    out[i] = nearCorner * (1.0f - a) + farCorner * a;
    out[i + 4] = nearCorner * (1.0f - b) + farCorner * b;
  }
}

namespace
{
bool HoldsAll(const Vector3f points[4], const Vector3f& center, float radius)
{
  // Slack for the rounding of the centre itself.
  float limit = radius * (1.0f + 1e-5f) + 1e-6f;
  for (int i = 0; i < 4; ++i)
    if (SqrMagnitude(points[i] - center) > limit * limit)
      return false;
  return true;
}

// The smallest sphere through two or three of the points that holds all four: for
// coplanar points one of these is the smallest enclosing sphere.
void EnclosingSphereOfFewerPoints(const Vector3f points[4], Vector3f& center, float& radius)
{
  bool found = false;
  float best = 0.0f;
  Vector3f bestCenter(0.0f, 0.0f, 0.0f);
  auto consider = [&](const Vector3f& c, float r) {
    if (IsFinite(c) && IsFinite(r) && (!found || r < best) && HoldsAll(points, c, r))
    {
      found = true;
      best = r;
      bestCenter = c;
    }
  };
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
    {
      Vector3f c = (points[i] + points[j]) * 0.5f;
      consider(c, Magnitude(points[i] - c));
    }
  for (int skip = 0; skip < 4; ++skip)
  {
    const Vector3f* t[3];
    int n = 0;
    for (int i = 0; i < 4; ++i)
      if (i != skip)
        t[n++] = &points[i];
    Vector3f ab = *t[1] - *t[0];
    Vector3f ac = *t[2] - *t[0];
    Vector3f normal = Cross(ab, ac);
    float nn = SqrMagnitude(normal);
    // Collinear or coincident points have no circumcircle and would divide by zero; the negated
    // test also skips NaN.
    if (!(nn > 0.0f))
      continue;
    // Circumcentre relative to t[0], so its length is the radius. For ab = (2,0,0) and ac =
    // (0,2,0), nn is 16 and the offset (0,32,0) + (32,0,0) over 32 is (1,1,0).
    Vector3f offset = (Cross(normal, ab) * SqrMagnitude(ac) + Cross(ac, normal) * SqrMagnitude(ab)) / (2.0f * nn);
    consider(*t[0] + offset, Magnitude(offset));
  }
  if (!found)
  {
    // Only for non-finite input: a centre and radius that at least are numbers.
    bestCenter = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
    best = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
      float r = Magnitude(points[i] - bestCenter);
      best = r > best ? r : best;
    }
  }
  center = bestCenter;
  radius = best;
}

double Det4(const double rows[4][4])
{
  Matrix4x4f m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      m(r, c) = static_cast<float>(rows[r][c]);
  return m.GetDeterminant();
}
}

bool CircumsphereOf4Points(const Vector3f p[4], Vector3f& center, float& radius)
{
  double rows[4][4];
  for (int i = 0; i < 4; ++i)
  {
    rows[i][0] = p[i].x;
    rows[i][1] = p[i].y;
    rows[i][2] = p[i].z;
    rows[i][3] = 1.0;
  }
  double a = Det4(rows);

  // a is six times the tetrahedron's volume: compare it with the cube of its size so
  // that nearly flat point sets count as coplanar at any scale.
  float longest = 0.0f;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
    {
      float d = SqrMagnitude(p[i] - p[j]);
      longest = d > longest ? d : longest;
    }
  double size = static_cast<double>(longest) * std::sqrt(static_cast<double>(longest));
  // Written as a negated comparison so that NaN, and four equal points where both sides are 0,
  // also take the fallback.
  if (!(std::fabs(a) > 1e-6 * size))
  {
    EnclosingSphereOfFewerPoints(p, center, radius);
    return false;
  }

  double s[4];
  for (int i = 0; i < 4; ++i)
    s[i] = static_cast<double>(p[i].x) * p[i].x + static_cast<double>(p[i].y) * p[i].y + static_cast<double>(p[i].z) * p[i].z;
  double dRows[4][4];
  double d[3];
  // Cramer's rule on 2 * centre . p + (r^2 - |centre|^2) = |p|^2, one row per point. Replacing
  // column k in place keeps the signs uniform, so d[k] / a is twice the centre's coordinate.
  for (int k = 0; k < 3; ++k)
  {
    for (int i = 0; i < 4; ++i)
    {
      for (int c = 0; c < 4; ++c)
        dRows[i][c] = rows[i][c];
      dRows[i][k] = s[i];
    }
    d[k] = Det4(dRows);
  }
  for (int i = 0; i < 4; ++i)
  {
    dRows[i][0] = s[i];
    dRows[i][1] = p[i].x;
    dRows[i][2] = p[i].y;
    dRows[i][3] = p[i].z;
  }
  // Here the squares come first instead of last, which is three column swaps and flips the sign;
  // hence r2 subtracts c / a.
  double c = Det4(dRows);
  double cx = d[0] * 0.5 / a, cy = d[1] * 0.5 / a, cz = d[2] * 0.5 / a;
  double r2 = cx * cx + cy * cy + cz * cz - c / a;
  center = Vector3f(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz));
  radius = static_cast<float>(std::sqrt(r2 > 0.0 ? r2 : 0.0));
  if (!IsFinite(center) || !IsFinite(radius))
  {
    EnclosingSphereOfFewerPoints(p, center, radius);
    return false;
  }
  return true;
}

void CalculateBoundingSphereFromCorners(const Vector3f corners[8], Vector3f& center, float& radius)
{
  // Corners 5 and 7 are diagonal on the far face. No sphere holding both can be smaller than this
  // one, so it is final if 0 and 3 fit too.
  Vector3f c = (corners[5] + corners[7]) * 0.5f;
  float r2 = SqrMagnitude(corners[5] - c);
  if (SqrMagnitude(corners[0] - c) <= r2 && SqrMagnitude(corners[3] - c) <= r2)
  {
    center = c;
    radius = Sqrt(r2);
    return;
  }
  c = (corners[0] + corners[3]) * 0.5f;
  r2 = SqrMagnitude(corners[0] - c);
  if (SqrMagnitude(corners[5] - c) <= r2 && SqrMagnitude(corners[7] - c) <= r2)
  {
    center = c;
    radius = Sqrt(r2);
    return;
  }
  const Vector3f points[4] = {corners[0], corners[3], corners[5], corners[7]};
  // The result can be ignored because center and radius are filled in on both outcomes.
  CircumsphereOf4Points(points, center, radius);
}

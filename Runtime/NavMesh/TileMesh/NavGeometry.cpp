/*
 * Answers distance, containment, clipping and sweep questions about points, segments and polygons,
 * without any shared state. The polygon overlap test rests on projecting both shapes onto edge
 * normals, and the circle sweep combines the segment distance, line and ray-circle routines. The
 * convex containment and clipping tests depend on corner order: the inside lies where it does for
 * (0,0), (0,1), (1,1) in (x, z).
 */
#include "Runtime/NavMesh/TileMesh/NavGeometry.h"
#include <cfloat>
#include <cmath>

namespace
{
float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Dot2(const float* a, const float* b) { return a[0] * b[0] + a[2] * b[2]; }
void Sub(float* out, const float* a, const float* b)
{
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}
void Mad(float* out, const float* a, const float* d, float s)
{
  out[0] = a[0] + d[0] * s;
  out[1] = a[1] + d[1] * s;
  out[2] = a[2] + d[2] * s;
}
}

float dtSquareRoot(float x)
{
  return std::sqrt(x);
}

void dtNormalize3(float* v)
{
  float len = dtSquareRoot(Dot3(v, v));
  if (!(len > 0.0f) || !std::isfinite(len))
    return;
  float inv = 1.0f / len;
  v[0] *= inv;
  v[1] *= inv;
  v[2] *= inv;
}

// Works out which corner, edge or face region p projects into, using dot products only. The order
// matters: each edge test relies on the corner tests before it having returned, which also keeps
// the edge divisions away from corner cases.
void dtClosestPointOnTriangle(float* out, const float* p, const float* a, const float* b, const float* c)
{
  float ab[3], ac[3], ap[3];
  Sub(ab, b, a);
  Sub(ac, c, a);
  Sub(ap, p, a);
  float d1 = Dot3(ab, ap), d2 = Dot3(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f)
  {
    out[0] = a[0], out[1] = a[1], out[2] = a[2];
    return;
  }
  float bp[3];
  Sub(bp, p, b);
  float d3 = Dot3(ab, bp), d4 = Dot3(ac, bp);
  if (d3 >= 0.0f && d4 <= d3)
  {
    out[0] = b[0], out[1] = b[1], out[2] = b[2];
    return;
  }
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
  {
    // The two projections give the fraction along ab. With a at the origin, b at x = 4 and p at x
    // = 1, d1 is 4 and d3 is -12, so the fraction is 4 / 16 = 0.25.
    Mad(out, a, ab, d1 / (d1 - d3));
    return;
  }
  float cp[3];
  Sub(cp, p, c);
  float d5 = Dot3(ab, cp), d6 = Dot3(ac, cp);
  if (d6 >= 0.0f && d5 <= d6)
  {
    out[0] = c[0], out[1] = c[1], out[2] = c[2];
    return;
  }
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
  {
    Mad(out, a, ac, d2 / (d2 - d6));
    return;
  }
  float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
  {
    float bc[3];
    Sub(bc, c, b);
    Mad(out, b, bc, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    return;
  }
  float sum = va + vb + vc;
  if (sum == 0.0f)
  {
    // A degenerate triangle that fell through every region: its first corner.
    out[0] = a[0], out[1] = a[1], out[2] = a[2];
    return;
  }
  // Inside the face, va, vb and vc are the unscaled weights of a, b and c; dividing by their sum
  // makes them add up to 1.
  float denom = 1.0f / sum;
  float v = vb * denom, w = vc * denom;
  out[0] = a[0] + ab[0] * v + ac[0] * w;
  out[1] = a[1] + ab[1] * v + ac[1] * w;
  out[2] = a[2] + ab[2] * v + ac[2] * w;
}

// Returns the squared distance and leaves in t the clamped position along ab. When a and b
// coincide in 2D, t stays 0 and the distance is measured to a.
float dtDistPtSegSq2D(const float* p, const float* a, const float* b, float& t)
{
  float dx = b[0] - a[0], dz = b[2] - a[2];
  float px = p[0] - a[0], pz = p[2] - a[2];
  float d = dx * dx + dz * dz;
  t = dx * px + dz * pz;
  if (d > 0.0f)
    t /= d;
  if (t < 0.0f)
    t = 0.0f;
  else if (t > 1.0f)
    t = 1.0f;
  float x = a[0] + t * dx - p[0];
  float z = a[2] + t * dz - p[2];
  return x * x + z * z;
}

// Solves for p as a + u * ca + v * ba in the (x, z) plane and applies the same weights to y. With
// a = (0,0,0), b = (0,2,1), c = (1,1,0) and p at x 0.25, z 0.5, u is 0.25, v is 0.5 and the height
// 1.25. The height is written only on success.
bool dtTriangleHeightAt(const float* p, const float* a, const float* b, const float* c, float& height)
{
  float ca[3], ba[3], pa[3];
  Sub(ca, c, a);
  Sub(ba, b, a);
  Sub(pa, p, a);
  float caca = Dot2(ca, ca), caba = Dot2(ca, ba), capa = Dot2(ca, pa);
  float baba = Dot2(ba, ba), bapa = Dot2(ba, pa);
  float det = caca * baba - caba * caba;
  // A triangle with no area in 2D lies under no point.
  if (det == 0.0f)
    return false;
  float inv = 1.0f / det;
  float u = (baba * capa - caba * bapa) * inv;
  float v = (caca * bapa - caba * capa) * inv;
  const float kEps = 0.0001f;
  const float kOne = 1.0001f;
  // The small slack lets a point on an edge shared by two triangles pass despite rounding, so it
  // doesn't fall between them.
  if (u >= -kEps && v >= -kEps && (u + v) <= kOne)
  {
    height = a[1] + ca[1] * u + ba[1] * v;
    return true;
  }
  return false;
}

// Rejects p as soon as it lies strictly on the outer side of one edge. A point exactly on an edge
// counts as inside; reversed corners would turn the test round.
bool dtPointInConvexPoly(const float* p, const float* verts, int n)
{
  for (int i = 0, j = n - 1; i < n; j = i++)
  {
    const float* vi = &verts[i * 3];
    const float* vj = &verts[j * 3];
    if ((p[2] - vj[2]) * (vi[0] - vj[0]) > (vi[2] - vj[2]) * (p[0] - vj[0]))
      return false;
  }
  return true;
}

// Containment counts edge crossings, so it works for either corner order. Entry j of ed and et
// belongs to the edge from corner j to corner j + 1, and both arrays need room for n values.
bool dtPolyEdgeDistances(const float* p, const float* verts, int n, float* ed, float* et)
{
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++)
  {
    const float* vi = &verts[i * 3];
    const float* vj = &verts[j * 3];
    if (((vi[2] > p[2]) != (vj[2] > p[2])) &&
        (p[0] < (vj[0] - vi[0]) * (p[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
      inside = !inside;
  }
  for (int j = 0; j < n; ++j)
    ed[j] = dtDistPtSegSq2D(p, &verts[j * 3], &verts[((j + 1) % n) * 3], et[j]);
  return inside;
}

// On a hit, t is a multiple of d and may exceed 1. From the origin along (2,0,0), a circle of
// radius 1 at x = 5 gives proj 5, e 1 and t = (5 - 1) / 2 = 2.
bool dtRayCircle2D(const float* o, const float* d, const float* c, float r, float& t)
{
  t = -1.0f;
  float len = std::sqrt(d[0] * d[0] + d[2] * d[2]);
  if (!(len > 0.0f))
    return false;
  float oc[3];
  Sub(oc, c, o);
  float proj = Dot2(oc, d) / len;
  float dist2 = Dot2(oc, oc);
  float r2 = r * r;
  // The first half drops a circle behind the origin unless the origin is inside it, the second a
  // line that passes too far from the centre. It also keeps the square root below from going
  // negative.
  if ((proj < 0.0f && r2 < dist2) || r2 < dist2 - proj * proj)
    return false;
  float e = std::sqrt(r2 - (dist2 - proj * proj));
  // From outside the near crossing is taken; from inside only the far one lies ahead.
  t = r2 < dist2 ? (proj - e) / len : (proj + e) / len;
  return true;
}

// Gives the line as nx * x + nz * z + k = 0 with a unit normal, so putting a point in yields its
// signed distance. For a = (0,3) and b = (2,3) in (x, z), the normal is (0,1) and k is -3; a point
// at z = 5 gives 2.
bool dtLineThrough2D(const float* a, const float* b, float& nx, float& k, float& nz)
{
  float x = a[2] - b[2], z = b[0] - a[0];
  float len = std::sqrt(x * x + z * z);
  if (!(len > 0.0f))
    return false;
  nx = x / len;
  nz = z / len;
  k = -(nx * a[0] + nz * a[2]);
  return true;
}

// Narrows the range tmin to tmax edge by edge. For a square from 0 to 2 crossed from x = -1 to x =
// 3, the range ends up as 0.25 to 0.75. segMin and segMax name the first corner of the edge
// crossed on the way in and out, and stay -1 where the segment starts or ends inside.
bool dtClipSegmentByPoly2D(const float* p0, const float* p1, const float* verts, int n,
                           float& tmin, float& tmax, int& segMin, int& segMax)
{
  const float kEps = 1e-8f;
  tmin = 0.0f;
  tmax = 1.0f;
  segMin = segMax = -1;
  float dir[3];
  Sub(dir, p1, p0);
  for (int i = 0, j = n - 1; i < n; j = i++)
  {
    const float* vi = &verts[i * 3];
    const float* vj = &verts[j * 3];
    float ex = vi[0] - vj[0], ez = vi[2] - vj[2];
    float num = ez * (p0[0] - vj[0]) - ex * (p0[2] - vj[2]);
    float den = dir[2] * ex - dir[0] * ez;
    if (std::fabs(den) < kEps)
    {
      // A segment parallel to the edge can't cross it, so it is either wholly outside or not
      // limited by this edge.
      if (num < 0.0f)
        return false;
      continue;
    }
    float t = num / den;
    // A negative den means the segment moves inwards across this edge, a positive one outwards.
    if (den < 0.0f)
    {
      if (t > tmin)
      {
        tmin = t;
        segMin = j;
        if (tmin > tmax)
          return false;
      }
    }
    else if (t < tmax)
    {
      tmax = t;
      segMax = j;
      if (tmax < tmin)
        return false;
    }
  }
  return true;
}

void dtProjectPoly2D(const float* axis, const float* verts, int n, float& rmin, float& rmax)
{
  rmin = rmax = axis[0] * verts[0] + axis[2] * verts[2];
  for (int i = 1; i < n; ++i)
  {
    float d = axis[0] * verts[i * 3] + axis[2] * verts[i * 3 + 2];
    rmin = d < rmin ? d : rmin;
    rmax = d > rmax ? d : rmax;
  }
}

namespace
{
// Looks for an edge normal of a on which the two projections don't overlap. Polygons that merely
// touch count as separated: spans of 0 to 1 and 1 to 2 pass the test because 1 > 0.9999. The
// normals aren't scaled to unit length, so the tolerance is relative to the edge length.
bool SeparatedByEdgesOf(const float* a, int nA, const float* b, int nB)
{
  const float kEps = 0.0001f;
  for (int i = 0, j = nA - 1; i < nA; j = i++)
  {
    const float* vi = &a[i * 3];
    const float* vj = &a[j * 3];
    float axis[3] = {vi[2] - vj[2], 0.0f, -(vi[0] - vj[0])};
    float aMin, aMax, bMin, bMax;
    dtProjectPoly2D(axis, a, nA, aMin, aMax);
    dtProjectPoly2D(axis, b, nB, bMin, bMax);
    if (aMin + kEps > bMax || bMin > aMax - kEps)
      return true;
  }
  return false;
}
}

bool dtPolysOverlap2D(const float* polyA, int nA, const float* polyB, int nB)
{
  if (nA <= 0 || nB <= 0)
    return false;
  // Both edge sets are needed, since the separating normal of two convex shapes may belong to
  // either one.
  return !SeparatedByEdgesOf(polyA, nA, polyB, nB) && !SeparatedByEdgesOf(polyB, nB, polyA, nA);
}

// Finds the fraction of the way from s to e at which a circle of radius r meets the edge; a circle
// that already touches it gives 0.
bool dtSweepCircleEdge(const float* a, const float* b, const float* s, const float* e, float r, float& t)
{
  float segT;
  if (dtDistPtSegSq2D(s, a, b, segT) < r * r + 1e-6f)
  {
    t = 0.0f;
    return true;
  }
  t = -1.0f;
  float d[3];
  Sub(d, e, s);
  if (d[0] * d[0] + d[2] * d[2] < 1e-6f)
    return false;
  float nx, k, nz;
  if (!dtLineThrough2D(a, b, nx, k, nz))
    return false;
  float dist0 = nx * s[0] + k + nz * s[2];
  float den = nx * d[0] + nz * d[2];
  float ab[3];
  Sub(ab, b, a);
  float len2 = Dot2(ab, ab);
  const float* endpoint;
  if (std::fabs(dist0) > r && len2 > 1e-6f)
  {
    if (std::fabs(den) < 1e-6f)
      return false;
    // These are the times at which the centre is r from the line on either side. Starting 5 away
    // with r = 1 and moving 8 straight towards it, t1 is 0.75 and t2 is 0.5, so contact comes at
    // 0.5.
    float t1 = -(dist0 + r) / den, t2 = -(dist0 - r) / den;
    if (t1 > 0.0f && t1 <= 1.0f)
      t = t1;
    // Compared with t1 even when t1 was not taken: the far side may come first.
    if (t2 > 0.0f && t2 < t1)
      t = t2;
    float q[3];
    Mad(q, s, d, t);
    float qa[3];
    Sub(qa, q, a);
    // u places the contact along the edge; outside 0 to 1 the line is met beyond an end, so the
    // corner there is tested as a circle instead.
    float u = Dot2(qa, ab) / len2;
    if (u > 1.0f)
      endpoint = b;
    else if (u < 0.0f)
      endpoint = a;
    else
      return t != -1.0f;
  }
  else
  {
    float da[3], db[3];
    Sub(da, a, s);
    Sub(db, b, s);
    endpoint = Dot2(db, db) < Dot2(da, da) ? b : a;
  }
  t = -1.0f;
  float hit;
  if (!dtRayCircle2D(s, d, endpoint, r, hit))
    return false;
  t = hit;
  return t != -1.0f;
}

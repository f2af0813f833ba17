#pragma once
// Clip-space kernels and the coverage and depth buffer operations, written once as
// templates over a kernel set (PVSKernels.h). Boxes are four floats a point (x, y, z,
// w); the grid is 128 x 128 pixels in 4 x 4 tiles.

#include <cstdint>
#include "Runtime/Occlusion/PVSCamera.h"
#include "Runtime/Occlusion/PVSKernels.h"

namespace Occlusion
{
constexpr int kGridSize = 128;
constexpr size_t kCoverageBytes = 16384;
constexpr size_t kDepthElements = 16384;

inline size_t PixelIndex(int x, int y)
{
  return size_t(((y >> 2) * 32 + (x >> 2)) * 16 + (y & 3) * 4 + (x & 3));
}

// Dequantisation of a portal's 16-bit coordinates in its owner's bounds.
struct DequantisationLanes
{
  float minimum[3];
  float scale[3];
};

namespace KernelDetail
{
template<class K>
struct Clip4
{
  typename K::F4 x, y, z, w;
};

template<class K>
Clip4<K> Transform(const PVSBuiltSetup& c, typename K::F4 xs, typename K::F4 ys, typename K::F4 zs)
{
  auto row = [&](int r) {
    return K::Add(K::Add(K::Mul(K::Splat(c.rows[r][0]), xs), K::Mul(K::Splat(c.rows[r][1]), ys)),
                  K::Add(K::Mul(K::Splat(c.rows[r][2]), zs), K::Splat(c.rows[r][3])));
  };
  return Clip4<K>{row(0), row(1), row(2), row(3)};
}

// The six clip tests as lane masks OR-ed over the groups given.
struct Outcode
{
  int left = 0, right = 0, bottom = 0, top = 0, nearPlane = 0, farPlane = 0;
  bool Passes() const { return left && right && bottom && top && nearPlane && farPlane; }
};

template<class K>
void AddOutcode(Outcode& o, const Clip4<K>& p, bool portal)
{
  const typename K::F4 zero = K::Splat(0.0f);
  o.left |= K::GreaterEqual(K::Add(p.x, p.w), zero);
  o.right |= K::LessEqual(p.x, p.w);
  o.bottom |= K::GreaterEqual(K::Add(p.y, p.w), zero);
  o.top |= K::LessEqual(p.y, p.w);
  o.nearPlane |= portal ? K::GreaterEqual(p.w, zero) : K::GreaterEqual(p.z, zero);
  o.farPlane |= K::LessEqual(p.z, p.w);
}

// Pixel positions 63.5 x / w + 63.5, clamped before the conversion so that a huge or
// undefined quotient never reaches it.
template<class K>
void Pixels(typename K::F4 v, typename K::F4 w, float lo, float hi, float out[4])
{
  const typename K::F4 p = K::Add(K::Mul(K::Mul(v, K::Reciprocal(w)), K::Splat(63.5f)), K::Splat(63.5f));
  K::Store(K::Clamp(p, lo, hi), out);
}

// Lower and upper inclusive pixel of four corners on one axis, grown into the rect.
template<class K>
void GrowInclusive(typename K::F4 v, typename K::F4 w, int& least, int& greatest)
{
  float pixel[4], vs[4], ws[4];
  Pixels<K>(v, w, 0.0f, 127.0f, pixel);
  int truncated[4];
  K::Truncate(K::Set(pixel[0], pixel[1], pixel[2], pixel[3]), truncated);
  K::Store(v, vs);
  K::Store(w, ws);
  for (int i = 0; i < 4; ++i)
  {
    const bool below = vs[i] + ws[i] < 0.0f, above = vs[i] > ws[i];
    const int lower = below ? 0 : (above ? 127 : truncated[i]);
    const int upper = above ? 127 : (below ? 0 : truncated[i]);
    least = lower < least ? lower : least;
    greatest = upper > greatest ? upper : greatest;
  }
}

inline void FinishRect(ScreenRect& r)
{
  r.x0 = r.x0 < 0 ? 0 : r.x0;
  r.y0 = r.y0 < 0 ? 0 : r.y0;
  r.x1 = r.x1 < 0 ? 0 : r.x1;
  r.y1 = r.y1 < 0 ? 0 : r.y1;
}
}

// 1 with the box's inclusive rectangle when it passes the frustum and the extra
// planes, else 0.
template<class K>
int ProjectBoxToScreenRect(const PVSBuiltSetup& c, ScreenRect& rect, const float lo[4], const float hi[4])
{
  using namespace KernelDetail;
  const typename K::F4 xs = K::Set(lo[0], hi[0], lo[0], hi[0]), ys = K::Set(lo[1], lo[1], hi[1], hi[1]);
  const Clip4<K> a = Transform<K>(c, xs, ys, K::Splat(lo[2])), b = Transform<K>(c, xs, ys, K::Splat(hi[2]));
  Outcode o;
  AddOutcode<K>(o, a, false);
  AddOutcode<K>(o, b, false);
  if (!o.Passes())
    return 0;
  for (int i = 6; i < c.planeCount; ++i)
  {
    float s = 0.0f;
    for (int k = 0; k < 4; ++k)
      s += c.planes[i][k] > 0.0f ? c.planes[i][k] * hi[k] : c.planes[i][k] * lo[k];
    if (s < 0.0f)
      return 0;
  }
  rect = {127, 127, 0, 0};
  GrowInclusive<K>(a.x, a.w, rect.x0, rect.x1);
  GrowInclusive<K>(b.x, b.w, rect.x0, rect.x1);
  GrowInclusive<K>(a.y, a.w, rect.y0, rect.y1);
  GrowInclusive<K>(b.y, b.w, rect.y0, rect.y1);
  FinishRect(rect);
  return 1;
}

// A portal record (four words) in its owner's lanes: 1 with its rectangle and depth
// key (the sum of its corners' w, 0 when not above 0) when it passes the frustum.
template<class K>
int ProjectPortalToScreenRect(const PVSBuiltSetup& c, ScreenRect& rect, float& depthKey, const uint32_t record[4],
                              const DequantisationLanes& lanes)
{
  using namespace KernelDetail;
  const uint32_t axisBits = record[0] >> 30;
  const int a = axisBits == 0 ? 0 : (axisBits == 1 ? 1 : 2), a1 = (a + 1) % 3, a2 = (a + 2) % 3;
  const float p = float(record[1] & 0xFFFFu), u = float(record[2] >> 16), v = float(record[2] & 0xFFFFu);
  const float s = float(record[3] >> 16), t = float(record[3] & 0xFFFFu);
  auto world = [&](int axis, float q) { return q * lanes.scale[axis] + lanes.minimum[axis]; };
  float corner[3][4];
  const float q1[4] = {u, v, v, u}, q2[4] = {s, s, t, t};
  for (int i = 0; i < 4; ++i)
  {
    corner[a][i] = world(a, p);
    corner[a1][i] = world(a1, q1[i]);
    corner[a2][i] = world(a2, q2[i]);
  }
  const Clip4<K> clip = Transform<K>(c, K::Set(corner[0][0], corner[0][1], corner[0][2], corner[0][3]),
                                     K::Set(corner[1][0], corner[1][1], corner[1][2], corner[1][3]),
                                     K::Set(corner[2][0], corner[2][1], corner[2][2], corner[2][3]));
  Outcode o;
  AddOutcode<K>(o, clip, true);
  if (!o.Passes())
    return 0;
  float ws[4];
  K::Store(clip.w, ws);
  const float sum = ws[0] + ws[1] + ws[2] + ws[3];
  depthKey = sum > 0.0f ? sum : 0.0f;
  rect = {127, 127, 0, 0};
  GrowInclusive<K>(clip.x, clip.w, rect.x0, rect.x1);
  GrowInclusive<K>(clip.y, clip.w, rect.y0, rect.y1);
  FinishRect(rect);
  return 1;
}

// The half-open rectangle a box may cover, for the depth test: 1 when every corner
// is in front of the camera, 2 when one is behind it (the rectangle then reaches the
// grid's edge on that side). It rejects nothing.
template<class K>
int ProjectBoxForDepthTest(const PVSBuiltSetup& c, ScreenRect& rect, const float lo[4], const float hi[4])
{
  using namespace KernelDetail;
  const typename K::F4 xs = K::Set(lo[0], hi[0], lo[0], hi[0]), ys = K::Set(lo[1], lo[1], hi[1], hi[1]);
  const Clip4<K> groups[2] = {Transform<K>(c, xs, ys, K::Splat(lo[2])), Transform<K>(c, xs, ys, K::Splat(hi[2]))};
  float least[2] = {1e30f, 1e30f}, greatest[2] = {-1e30f, -1e30f};
  bool behind = false;
  for (const Clip4<K>& g : groups)
  {
    float px[4], py[4];
    Pixels<K>(g.x, g.w, -2.0f, 130.0f, px);
    Pixels<K>(g.y, g.w, -2.0f, 130.0f, py);
    behind = behind || K::Less(g.w, K::Splat(0.0f)) != 0;
    for (int i = 0; i < 4; ++i)
    {
      least[0] = px[i] < least[0] ? px[i] : least[0];
      greatest[0] = px[i] > greatest[0] ? px[i] : greatest[0];
      least[1] = py[i] < least[1] ? py[i] : least[1];
      greatest[1] = py[i] > greatest[1] ? py[i] : greatest[1];
    }
  }
  rect = {int(least[0] - 0.5f), int(least[1] - 0.5f), int(greatest[0] + 1.5f), int(greatest[1] + 1.5f)};
  if (!behind)
    return 1;
  int lower[2] = {128, 128}, upper[2] = {0, 0};
  for (const Clip4<K>& g : groups)
    for (int axis = 0; axis < 2; ++axis)
    {
      float pixel[4], vs[4], ws[4];
      const typename K::F4 v = axis == 0 ? g.x : g.y;
      Pixels<K>(v, g.w, 0.0f, 128.0f, pixel);
      int truncated[4];
      K::Truncate(K::Set(pixel[0], pixel[1], pixel[2], pixel[3]), truncated);
      K::Store(v, vs);
      K::Store(g.w, ws);
      for (int i = 0; i < 4; ++i)
      {
        const bool below = vs[i] + ws[i] < 0.0f, above = vs[i] > ws[i];
        const int l = below ? 0 : (above ? 128 : truncated[i]);
        const int u = above ? 128 : (below ? 0 : truncated[i] + 1);
        lower[axis] = l < lower[axis] ? l : lower[axis];
        upper[axis] = u > upper[axis] ? u : upper[axis];
      }
    }
  rect = {lower[0], lower[1], upper[0], upper[1]};
  FinishRect(rect);
  return 2;
}

// Edge masks of a 4 x 4 tile (16 bytes, a pixel row per word).
struct TileMasks
{
  alignas(16) uint8_t left[4][16];
  alignas(16) uint8_t right[4][16];
  alignas(16) uint8_t top[4][16];
  alignas(16) uint8_t bottom[4][16];
  alignas(16) uint8_t all[16];
  alignas(16) uint8_t unit[16];
};
const TileMasks& GetTileMasks();

namespace KernelDetail
{
// Calls op(tile byte pointer, mask) for every tile of an inclusive rectangle with the
// AND of its edge masks; op returns false to stop.
template<class K, class Op>
void WalkRect(uint8_t* buffer, const ScreenRect& r, Op op)
{
  if (r.x1 < r.x0 || r.y1 < r.y0)
    return;
  const TileMasks& m = GetTileMasks();
  const int tx0 = r.x0 >> 2, txEnd = (r.x1 + 1) >> 2, rx = (r.x1 + 1) & 3;
  const int ty0 = r.y0 >> 2, tyEnd = (r.y1 + 1) >> 2, ry = (r.y1 + 1) & 3;
  const int txLast = rx != 0 ? txEnd : txEnd - 1, tyLast = ry != 0 ? tyEnd : tyEnd - 1;
  for (int ty = ty0; ty <= tyLast; ++ty)
  {
    typename K::I16 rowMask = K::Load(m.all);
    if (ty == ty0)
      rowMask = K::And(rowMask, K::Load(m.top[r.y0 & 3]));
    if (ty == tyEnd)
      rowMask = K::And(rowMask, K::Load(m.bottom[ry]));
    for (int tx = tx0; tx <= txLast; ++tx)
    {
      typename K::I16 mask = rowMask;
      if (tx == tx0)
        mask = K::And(mask, K::Load(m.left[r.x0 & 3]));
      if (tx == txEnd)
        mask = K::And(mask, K::Load(m.right[rx]));
      if (!op(buffer + size_t(ty * 32 + tx) * 16, mask))
        return;
    }
  }
}
}

template<class K>
bool CoverageTestRect(const uint8_t* coverage, const ScreenRect& r)
{
  bool open = false;
  KernelDetail::WalkRect<K>(const_cast<uint8_t*>(coverage), r, [&](uint8_t* tile, typename K::I16 mask) {
    open = !K::IsZero(K::And(K::Load(tile), mask));
    return !open;
  });
  return open;
}

// Adds 1 (up to 255) to every open pixel of the rectangle; whether any was open.
template<class K>
bool CoverageAddRect(uint8_t* coverage, const ScreenRect& r)
{
  typename K::I16 noted = K::Zero();
  const typename K::I16 unit = K::Load(GetTileMasks().unit);
  KernelDetail::WalkRect<K>(coverage, r, [&](uint8_t* tile, typename K::I16 mask) {
    const typename K::I16 count = K::Load(tile);
    const typename K::I16 inc = K::And(K::And(K::NonZeroBytes(count), mask), unit);
    K::StoreTile(tile, K::AddSaturated(count, inc));
    noted = K::Or(noted, inc);
    return true;
  });
  return !K::IsZero(noted);
}

template<class K>
void CoverageSubtractRect(uint8_t* coverage, const ScreenRect& r)
{
  const typename K::I16 unit = K::Load(GetTileMasks().unit);
  KernelDetail::WalkRect<K>(coverage, r, [&](uint8_t* tile, typename K::I16 mask) {
    K::StoreTile(tile, K::SubtractSaturated(K::Load(tile), K::And(mask, unit)));
    return true;
  });
}

// Raises every element of the touched tiles whose pixel is open to the key.
template<class K>
void DepthWriteMaxRect(const uint8_t* coverage, const ScreenRect& r, uint16_t* depth, uint16_t key)
{
  if (r.x1 < r.x0 || r.y1 < r.y0)
    return;
  for (int ty = r.y0 >> 2; ty <= r.y1 >> 2; ++ty)
    for (int tx = r.x0 >> 2; tx <= r.x1 >> 2; ++tx)
    {
      const size_t tile = size_t(ty * 32 + tx) * 16;
      K::MaxTile(depth + tile, coverage + tile, key);
    }
}
}

/*
 * Expands a polyline into strip vertices in camera space and blends their colours. BuildLineStrip
 * walks the points once, carrying the transformed next point over to the following pass, and
 * pushes two vertices sideways from each point. The colour comes from EvaluateStripGradient when a
 * gradient is set, otherwise from color1 and color2.
 */
#include "Runtime/Particles/Lines/LineBuilder.h"
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
uint32_t Word(ColorRGBA32 c)
{
  uint32_t w;
  std::memcpy(&w, &c, 4);
  return w;
}
}

ColorRGBA32 EvaluateStripGradient(const ColorRGBA32* keys, float t)
{
  // Fixed point: the top two bits pick the key, the next eight the blend. t = 0.5 gives 131071, so
  // n = 1 and f = 255, just short of key 2.
  const uint32_t k = uint32_t(int(t * 262143.0f));
  const uint32_t n = std::min<uint32_t>(k >> 16, 3u);
  const uint32_t f = (k >> 8) & 255u;
  const uint32_t a = Word(keys[n]), b = Word(keys[n + 1]);
  // Blends two channels in one multiply; the empty byte above each takes the overflow, which the
  // mask drops.
  const uint32_t rb = ((a & 0x00FF00FFu) + ((((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * f) >> 8)) & 0x00FF00FFu;
  const uint32_t ag = ((a & 0xFF00FF00u) + (((b >> 8) & 0x00FF00FFu) - ((a >> 8) & 0x00FF00FFu)) * f) & 0xFF00FF00u;
  const uint32_t w = rb | ag;
  ColorRGBA32 out;
  std::memcpy(&out, &w, 4);
  return out;
}

void BuildLineStrip(const LineParameters& params, const Vector3f* points, int count)
{
  const Matrix4x4f& m = params.cameraTransform;
  StripVertex* out = params.outVertices;
  const ColorRGBAf c1(params.color1.r / 255.0f, params.color1.g / 255.0f, params.color1.b / 255.0f, params.color1.a / 255.0f);
  const ColorRGBAf c2(params.color2.r / 255.0f, params.color2.g / 255.0f, params.color2.b / 255.0f, params.color2.a / 255.0f);
  Vector3f d = m.MultiplyPoint3(points[0]) - m.MultiplyPoint3(points[1]);
  Vector3f next = m.MultiplyPoint3(points[0]);
  for (int i = 0; i < count; ++i)
  {
    const float t = float(i) / float(count - 1);
    const Vector3f q = next;
    // The last point has no successor and keeps the direction of the segment before it.
    if (i + 1 < count)
    {
      next = m.MultiplyPoint3(points[i + 1]);
      d = q - next;
    }
    // The x and y of q cross d, perpendicular to both the segment and the sight line from the eye
    // at the origin.
    float sx = d.z * q.y - d.y * q.z, sy = d.x * q.z - d.z * q.x;
    const float l = sx * sx + sy * sy;
    // Coincident points, or a segment pointing straight at the eye, give zero here; both vertices
    // then fall on the point.
    if (l != 0.0f)
    {
      const float inv = 1.0f / std::sqrt(l);
      sx *= inv;
      sy *= inv;
    }
    const float h = ((1.0f - t) * params.startWidth + t * params.endWidth) * 0.5f;
    const float ox = sx * h, oy = sy * h;
    ColorRGBA32 color;
    if (params.gradient != nullptr)
      color = EvaluateStripGradient(params.gradient, t);
    else
      ColorRGBA32::FromColorRGBAf(color, ColorRGBAf(c1.r * (1.0f - t) + c2.r * t, c1.g * (1.0f - t) + c2.g * t, c1.b * (1.0f - t) + c2.b * t,
                                                    c1.a * (1.0f - t) + c2.a * t));
    if (params.bgraColors)
      std::swap(color.r, color.b);
    out[2 * i] = {Vector3f(q.x - ox, q.y - oy, q.z), color, t, 1.0f};
    out[2 * i + 1] = {Vector3f(q.x + ox, q.y + oy, q.z), color, t, 0.0f};
    params.outAABB->ExtendToPoint(points[i]);
  }
}

#include "Runtime/Animation/Curves/AnimationCurve.h"
#include <algorithm>
#include <cmath>

void AnimationCurve::CalculateSegmentCubic(const Keyframe& lhs, const Keyframe& rhs, float out[4])
{
  if (std::isinf(lhs.outSlope) || std::isinf(rhs.inSlope))
  {
    out[0] = out[1] = out[2] = 0;
    out[3] = lhs.value;
    return;
  }
  float dx = std::max(rhs.time - lhs.time, 0.0001f);
  float m0 = lhs.outSlope * dx;
  float m1 = rhs.inSlope * dx;
  float dv = rhs.value - lhs.value;
  out[0] = (m0 + m1 - 2 * dv) / (dx * dx * dx);
  out[1] = (3 * dv - 2 * m0 - m1) / (dx * dx);
  out[2] = lhs.outSlope;
  out[3] = lhs.value;
}

void AnimationCurve::GetTimeRange(float& begin, float& end) const
{
  if (m_Keys.empty())
  {
    begin = end = 0;
    return;
  }
  begin = m_Keys.front().time;
  end = m_Keys.back().time;
}

float AnimationCurve::WrapTime(float t) const
{
  float begin = m_Keys.front().time, end = m_Keys.back().time;
  float length = end - begin;
  int mode = t < begin ? m_PreInfinity : t > end ? m_PostInfinity : kCurveWrapClamp;
  if (!(length > 0) || mode == kCurveWrapClamp || !std::isfinite(t))
    return std::clamp(t, begin, end);
  float offset = std::fmod(t - begin, length);
  if (offset < 0)
    offset += length;
  if (mode == kCurveWrapPingPong)
  {
    float cycle = std::fmod(t - begin, 2 * length);
    if (cycle < 0)
      cycle += 2 * length;
    offset = cycle > length ? 2 * length - cycle : cycle;
  }
  else if (mode != kCurveWrapLoop)
    return std::clamp(t, begin, end);
  return begin + offset;
}

float AnimationCurve::EvaluateClamped(float t) const
{
  if (t >= m_CacheBegin && t < m_CacheEnd)
  {
    float x = t - m_CacheBegin;
    return ((m_CacheCoeff[0] * x + m_CacheCoeff[1]) * x + m_CacheCoeff[2]) * x + m_CacheCoeff[3];
  }
  if (t <= m_Keys.front().time)
    return m_Keys.front().value;
  if (t >= m_Keys.back().time)
    return m_Keys.back().value;
  // The first key after t: its segment starts at the key before it.
  auto after = std::upper_bound(m_Keys.begin(), m_Keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& rhs = *after;
  const Keyframe& lhs = *(after - 1);
  CalculateSegmentCubic(lhs, rhs, m_CacheCoeff);
  m_CacheBegin = lhs.time;
  m_CacheEnd = rhs.time;
  float x = t - lhs.time;
  return ((m_CacheCoeff[0] * x + m_CacheCoeff[1]) * x + m_CacheCoeff[2]) * x + m_CacheCoeff[3];
}

float AnimationCurve::Evaluate(float t) const
{
  if (m_Keys.empty())
    return 0;
  if (m_Keys.size() == 1)
    return m_Keys.front().value;
  return EvaluateClamped(WrapTime(t));
}

int AnimationCurve::AddKey(const Keyframe& key)
{
  InvalidateCache();
  auto at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key.time, [](const Keyframe& k, float v) { return k.time < v; });
  if (at != m_Keys.end() && at->time == key.time)
    return -1;   // one key per time
  return int(m_Keys.insert(at, key) - m_Keys.begin());
}

void AnimationCurve::ScaleTime(float factor)
{
  if (!(factor != 0) || !std::isfinite(factor))
    return;
  for (Keyframe& key : m_Keys)
  {
    key.time *= factor;
    key.inSlope /= factor;
    key.outSlope /= factor;
  }
  InvalidateCache();
}

void SetCurveToConstant(AnimationCurve& curve, float value)
{
  Keyframe key(0, value);
  curve.Assign(&key, &key + 1);
}

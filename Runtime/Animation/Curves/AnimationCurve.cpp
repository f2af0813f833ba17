/*
 * Samples, edits and merges keyframed curves by turning the segment between two keys into a cubic.
 * Evaluate and EvaluateClamp first try their own cached segment; on a miss they find the two
 * surrounding keys, store the polynomial with CalculateCacheData or a flat stretch with
 * SetConstantCache, and read the result through EvaluateCache. The searches are binary or start
 * from a remembered index, so the keys must stay sorted by time. Both caches are mutable state
 * derived from the keys and wrap codes, so an edit has to end with them invalidated, or sampling
 * would return the old shape.
 */
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include <algorithm>
#include <cmath>

namespace
{
  // Has two uses: as a slope it marks a stepped segment, and as a cache end it means "valid for
  // all later times".
  const float kInfinity = std::numeric_limits<float>::infinity();

  // Every value type is a run of floats: arithmetic goes component by component.
  template<class T> constexpr int Components() { return int(sizeof(T) / sizeof(float)); }
  template<class T> float* C(T& v) { return reinterpret_cast<float*>(&v); }
  template<class T> const float* C(const T& v) { return reinterpret_cast<const float*>(&v); }
  template<class T> constexpr bool kAllOrNothingSteps = Components<T>() == 4;   // quaternions step as a whole

  // Looks only at the two slopes that face the segment, lhs.outSlope and rhs.inSlope. Only
  // +infinity counts as a step; -infinity does not.
  template<class T> bool AnyStepped(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
  {
    for (int i = 0; i < Components<T>(); ++i)
      if (C(lhs.outSlope)[i] == kInfinity || C(rhs.inSlope)[i] == kInfinity)
        return true;
    return false;
  }
  template<class T> bool Stepped(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, int i)
  {
    if (kAllOrNothingSteps<T>)
      return AnyStepped(lhs, rhs);
    return C(lhs.outSlope)[i] == kInfinity || C(rhs.inSlope)[i] == kInfinity;
  }

  template<class T> float Dot(const T& a, const T& b)
  {
    float d = 0;
    for (int i = 0; i < Components<T>(); ++i)
      d += C(a)[i] * C(b)[i];
    return d;
  }
  template<class T> void Negate(T& v)
  {
    for (int i = 0; i < Components<T>(); ++i)
      C(v)[i] = -C(v)[i];
  }

  // Lower bound by time: the first key with time >= t, or the key count when all keys are earlier.
  // With keys at 0, 1, 2 and t = 1 it gives 1, where FirstAfter gives 2.
  template<class Keys> int FirstNotBefore(const Keys& keys, float t)
  {
    auto p = std::lower_bound(keys.begin(), keys.end(), t, [](const auto& k, float v) { return k.time < v; });
    return int(p - keys.begin());
  }
  template<class Keys> int FirstAfter(const Keys& keys, float t)
  {
    auto p = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const auto& k) { return v < k.time; });
    return int(p - keys.begin());
  }

  // The frames an int can hold, in float (2^31 itself is not one of them).
  constexpr float kLowestFrame = -2147483648.0f, kHighestFrame = 2147483520.0f;

  // NaN fails both comparisons, so a key with a NaN time has no frame here, although RoundToFrame
  // would map it to 0.
  bool HasFrame(float time, float rate)
  {
    const float v = time * rate + 0.5f;
    return v >= kLowestFrame + 1.0f && v <= kHighestFrame;
  }

  // Clamped in float before the conversion: NaN is frame 0.
  int RoundToFrame(float time, float rate)
  {
    float v = time * rate + 0.5f;
    if (std::isnan(v))
      return 0;
    // Converting a float outside int's range is undefined behaviour in C++, so the limits are
    // applied while the value is still a float.
    v = std::clamp(v, kLowestFrame + 1.0f, kHighestFrame);
    // The int conversion truncates toward zero, so negative values are first moved down by almost
    // one. For -1.2 frames v is -0.7, and -1.7 truncates to -1; without the shift the result would
    // be 0.
    return v >= 0 ? int(v) : int(v - 0.99999994f);
  }
}

// s runs from 0 at p0 to 1 at p1. m0 and m1 are slopes already multiplied by the segment's length,
// so callers pass dx * slope. With p0 = 0, p1 = 1 and flat tangents, s = 0.25 gives 0.15625 and s
// = 0.5 gives 0.5.
float HermiteInterpolate(float s, float p0, float m0, float m1, float p1)
{
  float s2 = s * s;
  float s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h11 = s3 - s2;
  float h01 = 3 * s2 - 2 * s3;
  return h10 * m0 + h00 * p0 + h11 * m1 + h01 * p1;
}

// The derivative is with respect to s, not time: it equals m0 at s = 0 and m1 at s = 1. A caller
// that wants value per time unit divides by the segment's length.
float HermiteDerivative(float s, float p0, float m0, float m1, float p1)
{
  float s2 = s * s;
  return m0 * (3 * s2 - 4 * s + 1) + p0 * (6 * s2 - 6 * s) + m1 * (3 * s2 - 2 * s) + p1 * (6 * s - 6 * s2);
}

float PingPong(float t, float first, float last)
{
  float r = last - first;
  if (!(r > 0))
    return first;   // no range to reflect in (the plain formula divides by 0)
  float x = t - first;
  // x is folded into one period of 2r and centred, so that fabs makes the reflection. For first =
  // 1, last = 3, t = 4: r = 2, x goes from 3 to 1, and the result is 2 - 1 + 1 = 2, which is 4
  // mirrored at 3.
  x = x - std::floor(x / (r * 2)) * (r * 2) - r;
  return r - std::fabs(x) + first;
}

float RepeatTime(float t, float first, float last)
{
  float r = last - first;
  if (!(r > 0))
    return first;   // first = last: the plain formula gives NaN
  // floor rather than truncation keeps times before first in range: with first = 1 and last = 3, t
  // = 6 and t = 0 both give 2. t = last wraps to first.
  return (t - first) - std::floor((t - first) / r) * r + first;
}

// Builds a new key at t that lies on the existing segment, with the curve's own slope on both
// sides. ClipToFrames uses it to cut a curve at a frame, and MergeComponentCurve to insert missing
// key times.
template<class T>
KeyframeTpl<T> InterpolateKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
  float dx = rhs.time - lhs.time;
  float s = (t - lhs.time) / dx;
  // Beyond the segment, apart from a small tolerance for rounding, the new key takes the nearer
  // end's value with zero slopes. MergeComponentCurve depends on this for source times outside the
  // target's range.
  if (s < -0.00001f)
    return KeyframeTpl<T>(t, lhs.value);
  if (s > 1.00001f)
    return KeyframeTpl<T>(t, rhs.value);
  KeyframeTpl<T> key;
  key.time = t;
  bool anyStep = AnyStepped(lhs, rhs);
  for (int i = 0; i < Components<T>(); ++i)
  {
    float m0 = dx * C(lhs.outSlope)[i];
    float m1 = dx * C(rhs.inSlope)[i];
    float p0 = C(lhs.value)[i], p1 = C(rhs.value)[i];
    bool componentStep = C(lhs.outSlope)[i] == kInfinity || C(rhs.inSlope)[i] == kInfinity;
    // HermiteDerivative is per unit of s, so dividing by dx gives a slope in time. A segment of
    // almost no length gets a fixed finite slope instead of that division.
    float slope = dx > 1.7453293e-7f ? HermiteDerivative(s, p0, m0, m1, p1) / dx : 5729578.0f;
    // An infinite slope on both sides of the new key keeps both halves of a split step stepped.
    // For a quaternion one infinite component is enough, because AnyStepped then holds the whole
    // value.
    if (componentStep)
      slope = kInfinity;
    float value = HermiteInterpolate(s, p0, m0, m1, p1);
    // A stepped component cannot use the Hermite result, which was computed from an infinite
    // tangent; it holds the left value.
    if (kAllOrNothingSteps<T> ? anyStep : componentStep)
      value = p0;
    C(key.value)[i] = value;
    C(key.inSlope)[i] = slope;
    C(key.outSlope)[i] = slope;
  }
  return key;
}

// Evaluates the cubic by Horner's rule, with time measured from the cache's start. It does not
// check that t lies in the cached interval; the callers see to that.
template<class T>
T AnimationCurveTpl<T>::EvaluateCache(const Cache& cache, float t) const
{
  float u = t - cache.time;
  T out;
  for (int i = 0; i < Components<T>(); ++i)
    C(out)[i] = ((C(cache.coeff[0])[i] * u + C(cache.coeff[1])[i]) * u + C(cache.coeff[2])[i]) * u + C(cache.coeff[3])[i];
  return out;
}

// Stores a flat stretch as a cubic whose first three coefficients are zero, so that EvaluateCache
// needs no special case. cache.index is left alone and stays the starting point of the next
// search.
template<class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, float begin, float end, const T& value) const
{
  cache.time = begin;
  cache.timeEnd = end;
  cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = T();
  cache.coeff[3] = value;
}

// Gives lhs and rhs with lhs.time <= t < rhs.time inside the curve. On or after the last key both
// are the last index, and before the first key both are 0. At least one key is required.
template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
  const int n = GetKeyCount();
  const int h = cache.index;
  // The remembered index is only a hint: it is range checked, and when it leads nowhere the binary
  // search below decides.
  if (h != -1 && h >= 0 && h < n)
  {
    if (t > m_Keys[std::size_t(h)].time)
    {
      // Tries the hinted segment and the two after it, which covers playback in small steps. With
      // the hint at 4 and t between keys 5 and 6, step 0 fails because key 5 is not after t, and
      // step 1 returns 5 and 6.
      for (int step = 0; step < 3; ++step)
      {
        int j = h + step;
        if (j + 1 < n && m_Keys[std::size_t(j + 1)].time > t)
        {
          lhs = j;
          rhs = std::min(j + 1, n - 1);
          return;
        }
      }
    }
    else
    {
      for (int step = 0; step < 3; ++step)
      {
        int j = h - step;
        if (j >= 0 && t >= m_Keys[std::size_t(j)].time)
        {
          lhs = j;
          rhs = std::min(j + 1, n - 1);
          return;
        }
      }
    }
  }
  int u = FirstAfter(m_Keys, t);
  lhs = std::max(u - 1, 0);
  rhs = std::min(u, n - 1);
}

// Rewrites the Hermite segment as a u^3 + b u^2 + c u + d, with u in time units since lhs. For
// keys (0, 0) and (2, 4) with zero slopes, a = -1 and b = 3, so u = 1 gives 2 and u = 2 gives 4.
template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhsIndex, int rhsIndex, float timeOffset) const
{
  const KeyType& lhs = m_Keys[std::size_t(lhsIndex)];
  const KeyType& rhs = m_Keys[std::size_t(rhsIndex)];
  cache.index = lhsIndex;
  // The offset moves the segment to the unwrapped time of the caller, so a looped curve can hit
  // the cache without wrapping t again.
  cache.time = timeOffset + lhs.time;
  cache.timeEnd = timeOffset + rhs.time;
  float dx = rhs.time - lhs.time;
  // When lhs and rhs are the same key dx is 0, and the minimum keeps the divisions below finite.
  // The cached interval is then empty, so the entry serves only the current call, at u = 0.
  if (0.0001f > dx)
    dx = 0.0001f;
  float inv = 1 / (dx * dx);
  bool anyStep = AnyStepped(lhs, rhs);
  for (int i = 0; i < Components<T>(); ++i)
  {
    float m1 = C(lhs.outSlope)[i] * dx;
    float m2 = C(rhs.inSlope)[i] * dx;
    float dv = C(rhs.value)[i] - C(lhs.value)[i];
    bool step = kAllOrNothingSteps<T> ? anyStep : (C(lhs.outSlope)[i] == kInfinity || C(rhs.inSlope)[i] == kInfinity);
    // Infinite slopes must not reach the coefficients, where they would produce infinities or NaN;
    // a held value needs only the constant term.
    if (step)
    {
      C(cache.coeff[0])[i] = C(cache.coeff[1])[i] = C(cache.coeff[2])[i] = 0;
      C(cache.coeff[3])[i] = C(lhs.value)[i];
      continue;
    }
    C(cache.coeff[0])[i] = ((m2 + m1 - dv - dv) * inv) / dx;
    C(cache.coeff[1])[i] = (dv + dv + dv - m1 - m1 - m2) * inv;
    C(cache.coeff[2])[i] = C(lhs.outSlope)[i];
    C(cache.coeff[3])[i] = C(lhs.value)[i];
  }
}

template<class T>
T AnimationCurveTpl<T>::Evaluate(float t) const
{
  // The interval is half open, so a time exactly on a key belongs to the segment that starts
  // there. An invalidated cache starts at +infinity and fails this test.
  if (t >= m_Cache.time && m_Cache.timeEnd > t)
    return EvaluateCache(m_Cache, t);
  const int n = GetKeyCount();
  if (n < 2)
    return n == 1 ? m_Keys[0].value : T();
  const float first = m_Keys.front().time, last = m_Keys.back().time;
  int lhs = 0, rhs = 0;
  // t equal to the last key's time already counts as past the end, because no segment starts
  // there. Under the loop code it therefore yields the value at the first key.
  if (t >= last || first > t)
  {
    const bool post = t >= last;
    const int code = post ? m_PostInfinity : m_PreInfinity;
    // A loop whose keys span no time has no period to repeat, so it is treated like a clamp.
    if (code == kCurveWrapClamp || (code == kCurveWrapLoop && !(last - first > 0)))
    {
      // After the end one entry serves all later times. Before the start the entry reaches from
      // 1000 below t up to the first key, so times further back than that refill it.
      if (post)
        SetConstantCache(m_Cache, last, kInfinity, m_Keys.back().value);
      else
        SetConstantCache(m_Cache, t - 1000, first, m_Keys.front().value);
    }
    else if (code == kCurveWrapLoop)
    {
      // Keys at 0 and 2 with t = 5 give w = 1 and an offset of 4, so the segment is cached as [4,
      // 6) and later calls in that lap hit it directly.
      float w = RepeatTime(t, first, last);
      FindIndexForSampling(m_Cache, w, lhs, rhs);
      CalculateCacheData(m_Cache, lhs, rhs, t - w);
    }
    else
      return EvaluateWithoutCache(t);
  }
  else
  {
    FindIndexForSampling(m_Cache, t, lhs, rhs);
    CalculateCacheData(m_Cache, lhs, rhs, 0);
  }
  return EvaluateCache(m_Cache, t);
}

// Handles ping-pong, where the mirrored laps run backwards and a polynomial in forward time would
// not fit. It wraps t and interpolates directly, reading m_Cache.index only as a search hint.
template<class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
  if (GetKeyCount() < 2)
    return GetKeyCount() == 1 ? m_Keys[0].value : T();
  float w = WrapTime(t);
  int lhsIndex = 0, rhsIndex = 0;
  FindIndexForSampling(m_Cache, w, lhsIndex, rhsIndex);
  const KeyType& lhs = m_Keys[std::size_t(lhsIndex)];
  const KeyType& rhs = m_Keys[std::size_t(rhsIndex)];
  float dx = rhs.time - lhs.time;
  bool anyStep = AnyStepped(lhs, rhs);
  T out;
  for (int i = 0; i < Components<T>(); ++i)
  {
    float s = 0, m0 = 0, m1 = 0;
    // dx is 0 when the wrapped time falls on the last key, since both indices are then the same. s
    // stays 0 and the result is that key's value.
    if (dx != 0)
    {
      m0 = dx * C(lhs.outSlope)[i];
      s = (w - lhs.time) / dx;
      m1 = dx * C(rhs.inSlope)[i];
    }
    bool step = kAllOrNothingSteps<T> ? anyStep : (C(lhs.outSlope)[i] == kInfinity || C(rhs.inSlope)[i] == kInfinity);
    C(out)[i] = step ? C(lhs.value)[i] : HermiteInterpolate(s, C(lhs.value)[i], m0, m1, C(rhs.value)[i]);
  }
  return out;
}

// Times from first to last, both included, come back unchanged; Evaluate differs by treating last
// as already outside. Any code other than clamp and ping-pong repeats.
template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
  if (m_Keys.empty())
    return t;
  const float first = m_Keys.front().time, last = m_Keys.back().time;
  if (first > t || t > last)
  {
    const bool post = t > last;
    const int code = post ? m_PostInfinity : m_PreInfinity;
    if (code == kCurveWrapClamp)
      return post ? last : first;
    if (code == kCurveWrapPingPong)
      return PingPong(t, first, last);
    return RepeatTime(t, first, last);
  }
  return t;
}

// Unlike Evaluate it needs no special case for a single key: before and after the key it caches a
// flat stretch, and exactly on it both indices are 0. t equal to last goes through the segment
// search.
template<class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t) const
{
  if (t >= m_ClampCache.time && m_ClampCache.timeEnd > t)
    return EvaluateCache(m_ClampCache, t);
  if (m_Keys.empty())
    return T();
  const float first = m_Keys.front().time, last = m_Keys.back().time;
  if (t > last)
    SetConstantCache(m_ClampCache, last, kInfinity, m_Keys.back().value);
  else if (first > t)
    SetConstantCache(m_ClampCache, t - 1000, first, m_Keys.front().value);
  else
  {
    int lhs = 0, rhs = 0;
    FindIndexForSampling(m_ClampCache, t, lhs, rhs);
    CalculateCacheData(m_ClampCache, lhs, rhs, 0);
  }
  return EvaluateCache(m_ClampCache, t);
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
  // The inverted range is neutral when ranges are combined with min and max, so an empty curve
  // does not widen the result.
  if (m_Keys.empty())
    return std::make_pair(kInfinity, -kInfinity);
  return std::make_pair(m_Keys.front().time, m_Keys.back().time);
}

template<class T>
int AnimationCurveTpl<T>::AddKey(const KeyType& key)
{
  InvalidateCache();
  int p = FirstNotBefore(m_Keys, key.time);
  if (p < GetKeyCount() && !(m_Keys[std::size_t(p)].time > key.time))
    return -1;   // one key per time (NaN times are refused too)
  // Asks for room for one more key instead of the vector's usual growth, so adding to a full curve
  // reallocates. The key passed in must therefore not be a reference into this curve's own keys.
  if (m_Keys.size() == m_Keys.capacity())
    m_Keys.reserve(m_Keys.size() + 1);
  m_Keys.insert(m_Keys.begin() + p, key);
  return p;
}

// A new key changes the secants of both neighbours, so their slopes are recomputed too. A refused
// key returns before any slope is touched.
template<class T>
int AnimationCurveTpl<T>::AddKeySmoothed(float time, const T& value)
{
  int i = AddKey(KeyType(time, value));
  if (i < 0)
    return i;
  if (i > 0)
    SmoothTangents(i - 1, 0);
  SmoothTangents(i, 0);
  if (i + 1 < GetKeyCount())
    SmoothTangents(i + 1, 0);
  return i;
}

template<class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
  InvalidateCache();
  first = std::clamp(first, 0, GetKeyCount());
  // Clamping last to at least first makes a reversed range erase nothing. With 5 keys, (3, 9)
  // erases keys 3 and 4, and (3, 1) erases none.
  last = std::clamp(last, first, GetKeyCount());
  m_Keys.erase(m_Keys.begin() + first, m_Keys.begin() + last);
}

template<class T>
int AnimationCurveTpl<T>::MoveKey(int index, const KeyType& moved)
{
  // Copied first because moved may refer to the very key that is erased below. index must be
  // valid, as it is used unchecked.
  KeyType key = moved;
  float old = m_Keys[std::size_t(index)].time;
  RemoveKeys(index, index + 1);
  const int n = GetKeyCount();
  int s = FindInnerSegment(key.time);
  // The search runs on the remaining keys. If the new time is within 0.00001 of a nearby key, the
  // key goes back to its old time but keeps its new value and slopes. The returned index can
  // differ from the one passed in.
  if (s >= 0)
  {
    auto near = [&](int j) { return std::fabs(key.time - m_Keys[std::size_t(j)].time) < 0.00001f; };
    bool collides = (s - 1 >= 0 && near(std::min(s - 1, n - 1))) || near(std::min(s, n - 1)) || (s + 1 < n && near(s + 1)) || near(n - 1);
    if (collides)
      key.time = old;
  }
  return AddKey(key);
}

template<class T>
void AnimationCurveTpl<T>::Assign(const KeyType* begin, const KeyType* end)
{
  // The searches rely on ascending times, so the order of the range is the caller's
  // responsibility.
  m_Keys.assign(begin, end);
  InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
  if (!(factor != 0) || !std::isfinite(factor))
    return;
  for (KeyType& key : m_Keys)
  {
    key.time = factor * key.time;
    for (int i = 0; i < Components<T>(); ++i)
    {
      // Slopes are value per time, so they shrink as time stretches: factor 2 moves a key from 1
      // to 2 and turns slope 3 into 1.5. With a positive factor an infinite slope stays infinite
      // and the segment stays stepped.
      C(key.inSlope)[i] = C(key.inSlope)[i] / factor;
      C(key.outSlope)[i] = C(key.outSlope)[i] / factor;
    }
  }
  InvalidateCache();
}

namespace
{
  // Blends the secants to both neighbours into one slope for both sides. Weight 0 averages them, 1
  // uses only the previous one and -1 only the next: secants 2 and 4 give 3, 2 and 4. A gap of
  // 0.00001 or less counts as flat.
  template<class T>
  void SmoothBetween(std::vector<KeyframeTpl<T> >& k, int prev, int i, int next, float w)
  {
    float dxPrev = k[std::size_t(i)].time - k[std::size_t(prev)].time;
    float dxNext = k[std::size_t(next)].time - k[std::size_t(i)].time;
    for (int c = 0; c < Components<T>(); ++c)
    {
      float v = C(k[std::size_t(i)].value)[c];
      float mPrev = std::fabs(dxPrev) > 0.00001f ? (v - C(k[std::size_t(prev)].value)[c]) / dxPrev : 0;
      float mNext = std::fabs(dxNext) > 0.00001f ? (C(k[std::size_t(next)].value)[c] - v) / dxNext : 0;
      float slope = (1 - w) * 0.5f * mNext + (w + 1) * 0.5f * mPrev;
      C(k[std::size_t(i)].inSlope)[c] = slope;
      C(k[std::size_t(i)].outSlope)[c] = slope;
    }
  }
}

template<class T>
void AnimationCurveTpl<T>::SmoothTangents(int i, float w)
{
  const int n = GetKeyCount();
  if (n < 2)
    return;
  // An end key has one neighbour, so it takes the plain secant to it and the weight is ignored.
  // The two times must differ, because the division has no guard.
  if (i == 0 || i == n - 1)
  {
    const KeyType& a = m_Keys[std::size_t(i == 0 ? 0 : i - 1)];
    const KeyType& b = m_Keys[std::size_t(i == 0 ? 1 : i)];
    KeyType& key = m_Keys[std::size_t(i)];
    for (int c = 0; c < Components<T>(); ++c)
    {
      float slope = (C(b.value)[c] - C(a.value)[c]) / (b.time - a.time);
      C(key.inSlope)[c] = slope;
      C(key.outSlope)[c] = slope;
    }
  }
  else
    SmoothBetween(m_Keys, i - 1, i, i + 1, w);
  InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SmoothTangentsLooped(int i, float w)
{
  const int n = GetKeyCount();
  if (n < 2)
    return;
  // In a loop the first and last key stand for the same point, so the search for a neighbour skips
  // the duplicate: with 5 keys, key 0 uses 3 as previous and key 4 uses 1 as next. With 2 keys one
  // neighbour is the key itself and counts as flat.
  int prev = i == 0 ? n - 2 : i - 1;
  int next = i + 1 == n ? 1 : i + 1;
  SmoothBetween(m_Keys, prev, i, next, w);
  InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::AddLoopKey(int frameCount, float sampleRate)
{
  if (GetKeyCount() < 2)
    return;
  // A copy, because AddKey can reallocate the keys.
  const KeyType first = m_Keys.front();
  // If a key already sits at that time AddKey refuses, and the smoothing below works on the
  // existing keys. The count is read again afterwards for that reason.
  AddKey(KeyType(float(frameCount) / sampleRate, first.value, first.outSlope, first.outSlope));
  SmoothTangentsLooped(0, 0);
  SmoothTangentsLooped(GetKeyCount() - 1, 0);
}

template<class T>
void AnimationCurveTpl<T>::EnsureLoopEndContinuity()
{
  const int n = GetKeyCount();
  if (n < 2)
    return;
  // A quaternion and its negative are the same rotation, so flipping the sign changes only the
  // path interpolated towards the key.
  if (Dot(m_Keys[std::size_t(n - 2)].value, m_Keys[std::size_t(n - 1)].value) < 0)
    Negate(m_Keys[std::size_t(n - 1)].value);
  SmoothTangentsLooped(n - 1, 0);
}

template<class T>
void AnimationCurveTpl<T>::EnsureQuaternionContinuity()
{
  const int n = GetKeyCount();
  if (n < 2)
    return;
  // Starting from the last key ties the first key's sign to the end of the curve; after that each
  // key follows the one before it, already corrected.
  T prev = m_Keys.back().value;
  for (KeyType& key : m_Keys)
  {
    if (Dot(prev, key.value) < 0)
      Negate(key.value);
    prev = key.value;
  }
  // Slopes come from neighbouring values, so they are computed only once all signs are settled.
  // This replaces every slope, infinite ones included.
  for (int i = 0; i < n; ++i)
    SmoothTangents(i, 0);
}

// Returns s with key s before t and key s + 1 at or after it; -1 on or outside either end. On an
// inner key it gives the segment that ends there: keys at 0, 1, 2 and t = 1 give 0.
template<class T>
int AnimationCurveTpl<T>::FindInnerSegment(float t) const
{
  const int n = GetKeyCount();
  if (n == 0 || t <= m_Keys.front().time || t >= m_Keys.back().time)
    return -1;
  int p = FirstNotBefore(m_Keys, t);
  return std::max(std::min(p - 1, n - 2), 0);
}

// The result is at most n - 2, so with two or more keys the caller can also read the key after it.
// On a key's exact time the answer may be the segment on either side, depending on the path taken,
// so MergeComponentCurve compares t with both ends.
template<class T>
int AnimationCurveTpl<T>::FindSegmentWithHint(int h, float t) const
{
  const int n = GetKeyCount();
  if (h != -1 && h >= 0 && h < n)
  {
    // The margin of three keys keeps the loop's j + 1 inside the array; nearer to the end the
    // binary search takes over.
    if (t > m_Keys[std::size_t(h)].time && h + 3 < n)
    {
      for (int j = h; j < h + 3; ++j)
        if (m_Keys[std::size_t(j + 1)].time > t)
          return j;
    }
    else if (t <= m_Keys[std::size_t(h)].time && h - 3 >= 0)
    {
      for (int j = h - 1; j >= h - 3; --j)
        if (t > m_Keys[std::size_t(j)].time)
          return j;
    }
  }
  int p = FirstNotBefore(m_Keys, t);
  return std::max(std::min(p - 1, n - 2), 0);
}

template<class T>
int AnimationCurveTpl<T>::FindFirstKeyAtOrAfterFrame(int frame, float rate) const
{
  const int n = GetKeyCount();
  if (n == 0)
    return -1;
  int p = FirstNotBefore(m_Keys, float(frame) / rate);
  // No key is at or after the frame's time, but the last may still round to it: at rate 10, a key
  // at 0.48 counts as frame 5.
  if (p == n)
    return RoundToFrame(m_Keys[std::size_t(n - 1)].time, rate) < frame ? -1 : n - 1;
  if (RoundToFrame(m_Keys[std::size_t(p)].time, rate) >= frame)
    return p;
  int j = std::max(p - 1, 0);
  return RoundToFrame(m_Keys[std::size_t(j)].time, rate) >= frame ? j : -1;
}

template<class T>
int AnimationCurveTpl<T>::FindLastKeyAtOrBeforeFrame(int frame, float rate) const
{
  const int n = GetKeyCount();
  if (n == 0)
    return -1;
  int p = FirstNotBefore(m_Keys, float(frame) / rate);
  if (p == n)
    return RoundToFrame(m_Keys[std::size_t(n - 1)].time, rate) > frame ? -1 : n - 1;
  // A key slightly after the frame's time still belongs to it if it rounds there: at rate 10, a
  // key at 0.52 is frame 5. Otherwise the key before it is the candidate.
  if (RoundToFrame(m_Keys[std::size_t(p)].time, rate) <= frame)
    return p;
  int j = std::max(p - 1, 0);
  return RoundToFrame(m_Keys[std::size_t(j)].time, rate) <= frame ? j : -1;
}

template<class T>
bool AnimationCurveTpl<T>::ClipToFrames(int firstFrame, int lastFrame, float rate)
{
  // Keys without a frame (a time that is not finite, or too far for an int) are dropped.
  const auto noFrame = [rate](const KeyType& key) { return !HasFrame(key.time, rate); };
  if (std::any_of(m_Keys.begin(), m_Keys.end(), noFrame))
  {
    m_Keys.erase(std::remove_if(m_Keys.begin(), m_Keys.end(), noFrame), m_Keys.end());
    InvalidateCache();
  }
  const int n = GetKeyCount();
  if (n < 2)
  {
    RemoveKeys();
    return false;
  }
  int cf = RoundToFrame(m_Keys.front().time, rate);
  int cl = RoundToFrame(m_Keys.back().time, rate);
  // The requested range is limited to the frames the curve covers: a curve on frames 0 to 30
  // clipped to 20 to 50 keeps 20 to 30. A range wholly outside collapses to a single frame and
  // empties the curve.
  int first = firstFrame < cf ? cf : std::min(firstFrame, cl);
  int last = lastFrame < cf ? cf : std::min(lastFrame, cl);
  if (first == last)
  {
    RemoveKeys();
    return false;
  }
  int l = FindFirstKeyAtOrAfterFrame(first, rate);
  int r = FindLastKeyAtOrBeforeFrame(last, rate);
  if (l < 0 || r < 0)
  {
    RemoveKeys();
    return false;
  }
  Keys keys;
  // r can be smaller than l when no key lies inside the range. Keys at frames 0 and 30 clipped to
  // 10 to 20 give l = 1 and r = 0, and both new ends are cut from that one segment.
  keys.reserve(std::size_t(std::max(r - l, 0) + 3));
  auto keyAtFrame = [&](int index, int frame) {
    // A key that already rounds to the wanted frame is kept as it is, with its exact time and
    // slopes; otherwise the old curve is sampled at the frame.
    if (RoundToFrame(m_Keys[std::size_t(index)].time, rate) == frame)
      return m_Keys[std::size_t(index)];
    float t = float(frame) / rate;
    int j = FindInnerSegment(t);
    if (j < 0)
      return m_Keys[std::size_t(index)];
    return InterpolateKeyframe(m_Keys[std::size_t(j)], m_Keys[std::size_t(j + 1)], t);
  };
  keys.push_back(l <= 0 ? m_Keys[std::size_t(l)] : keyAtFrame(l, first));
  for (int i = l + 1; i < r; ++i)
    keys.push_back(m_Keys[std::size_t(i)]);
  keys.push_back(keyAtFrame(r, last));
  // The shift uses the requested firstFrame, not the limited one, so a late start is preserved: at
  // rate 10, a curve starting at frame 10 and clipped from frame 5 begins at 0.5.
  const float shift = -(float(firstFrame) / rate);
  for (KeyType& key : keys)
    key.time = key.time + shift;
  m_Keys.swap(keys);
  InvalidateCache();
  return true;
}

// Works in two passes: first the target gains a key at each source time it lacks, then component c
// of every target key is read from the source. New keys are interpolated from the target, so the
// other components keep their course.
template<class T>
void MergeComponentCurve(const AnimationCurve& source, int c, AnimationCurveTpl<T>& target)
{
  typedef KeyframeTpl<T> TargetKey;
  // The wrap modes come from component 0 alone; those of the other sources are not used.
  if (c == 0)
  {
    target.SetPreWrapMode(source.GetPreWrapMode());
    target.SetPostWrapMode(source.GetPostWrapMode());
  }
  // The first source supplies the key times directly; components other than c stay zero until
  // their own merge.
  if (target.GetKeyCount() == 0)
  {
    std::vector<TargetKey> keys;
    keys.reserve(std::size_t(source.GetKeyCount()));
    for (const Keyframe& k : source.GetKeys())
    {
      TargetKey key;
      key.time = k.time;
      C(key.value)[c] = k.value;
      C(key.inSlope)[c] = k.inSlope;
      C(key.outSlope)[c] = k.outSlope;
      keys.push_back(key);
    }
    target.Assign(keys.data(), keys.data() + keys.size());
    return;
  }
  int hint = 0;
  for (const Keyframe& k : source.GetKeys())
  {
    const float t = k.time;
    // One key makes no segment to interpolate in, so it is duplicated at the new time.
    if (target.GetKeyCount() < 2)
    {
      TargetKey copy = target.GetKeys().front();
      copy.time = t;
      target.AddKey(copy);
      hint = 0;
      continue;
    }
    int j = target.FindSegmentWithHint(hint, t);
    hint = j;
    const TargetKey& a = target.GetKeys()[std::size_t(j)];
    const TargetKey& b = target.GetKeys()[std::size_t(j + 1)];
    // Times this close count as the same key, which avoids near-duplicate keys from rounding.
    if (std::fabs(t - a.time) < 0.000002f || std::fabs(t - b.time) < 0.000002f)
      continue;
    target.AddKey(InterpolateKeyframe(a, b, t));
    // Insertion shifts the indices, so the search starts again from the first key.
    hint = 0;
  }
  int sourceHint = 0;
  std::vector<TargetKey>& keys = target.GetKeysForWriting();
  for (TargetKey& key : keys)
  {
    Keyframe f;
    const int sn = source.GetKeyCount();
    if (sn >= 2)
    {
      int j = source.FindSegmentWithHint(sourceHint, key.time);
      sourceHint = j;
      const Keyframe& a = source.GetKey(j);
      const Keyframe& b = source.GetKey(j + 1);
      // On a matching source key its slopes are taken as stored, so different in and out slopes
      // survive; interpolation would give both sides the same slope. An empty source leaves zeros.
      if (std::fabs(key.time - a.time) < 0.000002f)
        f = a;
      else if (std::fabs(key.time - b.time) < 0.000002f)
        f = b;
      else
        f = InterpolateKeyframe(a, b, key.time);
    }
    else if (sn == 1)
      f = Keyframe(key.time, source.GetKey(0).value);
    C(key.value)[c] = f.value;
    C(key.inSlope)[c] = f.inSlope;
    C(key.outSlope)[c] = f.outSlope;
  }
  target.InvalidateCache();
}

void AnimationCurve::CalculateSegmentCubic(const Keyframe& lhs, const Keyframe& rhs, float out[4])
{
  if (lhs.outSlope == kInfinity || rhs.inSlope == kInfinity)
  {
    out[0] = out[1] = out[2] = 0;
    out[3] = lhs.value;
    return;
  }
  // The cache's polynomial (CalculateCacheData) of this one segment.
  float dx = rhs.time - lhs.time;
  // The same minimum as in the cache, so that both give the same polynomial for very short
  // segments.
  if (0.0001f > dx)
    dx = 0.0001f;
  const float m1 = lhs.outSlope * dx, m2 = rhs.inSlope * dx, dv = rhs.value - lhs.value, inv = 1 / (dx * dx);
  out[0] = ((m2 + m1 - dv - dv) * inv) / dx;
  out[1] = (dv + dv + dv - m1 - m1 - m2) * inv;
  out[2] = lhs.outSlope;
  out[3] = lhs.value;
}

void SetCurveToConstant(AnimationCurve& curve, float value)
{
  Keyframe key(0, value);
  // Evaluate returns a lone key's value at any time, so the wrap codes, which are left as they
  // were, do not matter.
  curve.Assign(&key, &key + 1);
}

// The template bodies are in this source file and the header declares these classes extern, so
// another value type needs its own instantiation here to link.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
template KeyframeTpl<float> InterpolateKeyframe(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
template KeyframeTpl<Vector3f> InterpolateKeyframe(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, float);
template KeyframeTpl<Quaternionf> InterpolateKeyframe(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&, float);
template void MergeComponentCurve(const AnimationCurve&, int, AnimationCurveTpl<Vector3f>&);
template void MergeComponentCurve(const AnimationCurve&, int, AnimationCurveTpl<Quaternionf>&);

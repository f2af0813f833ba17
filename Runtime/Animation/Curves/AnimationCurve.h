#pragma once
// A curve of keys {time, value, inSlope, outSlope} in ascending time order,
// evaluated as cubic Hermite segments, with wrap modes before the first and
// after the last key (2 clamp: the end key's value; 1 loop; 4 ping-pong).
// The last segment used is cached; every change drops the cache. Used by the
// audio distance curves and whatever else reads stored curves.

#include <vector>
#include "Runtime/Serialize/SerializeTraits.h"

struct Keyframe
{
  float time = 0, value = 0, inSlope = 0, outSlope = 0;
  Keyframe() = default;
  Keyframe(float t, float v) : time(t), value(v) {}
  Keyframe(float t, float v, float in, float out) : time(t), value(v), inSlope(in), outSlope(out) {}

  static const char* GetTypeString() { return "Keyframe"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
    transfer.Transfer(inSlope, "inSlope");
    transfer.Transfer(outSlope, "outSlope");
  }
};

// Four floats in a stream: a stored key count is checked against that.
template<>
struct SerializeTraits<Keyframe>
{
  static const char* GetTypeString(const Keyframe*) { return "Keyframe"; }
  template<class TransferFunction>
  static void Transfer(Keyframe& key, TransferFunction& transfer) { key.Transfer(transfer); }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 16;
  static constexpr size_t kSwapUnit = 0;
};

enum CurveWrapMode
{
  kCurveWrapLoop = 1,
  kCurveWrapPingPong = 4,
  kCurveWrapClamp = 2,
};

class AnimationCurve
{
public:
  typedef std::vector<Keyframe> Keys;

  // Cubic a x^3 + b x^2 + c x + d of the segment from key i to key j, x the
  // time since key i; a stepped key (infinite slope) holds key i's value.
  static void CalculateSegmentCubic(const Keyframe& lhs, const Keyframe& rhs, float out[4]);

  float Evaluate(float t) const;
  // (first key time, last key time); (0, 0) without keys.
  void GetTimeRange(float& begin, float& end) const;
  // Keeps the keys sorted; returns the index of the new key.
  int AddKey(const Keyframe& key);
  void RemoveKeys() { m_Keys.clear(); InvalidateCache(); }
  // Times multiplied by factor, slopes divided by it.
  void ScaleTime(float factor);
  void InvalidateCache() { m_CacheBegin = 1.0f; m_CacheEnd = 0.0f; }

  int GetKeyCount() const { return int(m_Keys.size()); }
  const Keyframe& GetKey(int index) const { return m_Keys[std::size_t(index)]; }
  Keyframe& GetKey(int index) { InvalidateCache(); return m_Keys[std::size_t(index)]; }
  const Keys& GetKeys() const { return m_Keys; }
  void Assign(const Keyframe* begin, const Keyframe* end) { m_Keys.assign(begin, end); InvalidateCache(); }
  int GetPreInfinity() const { return m_PreInfinity; }
  int GetPostInfinity() const { return m_PostInfinity; }
  void SetPreInfinity(int mode) { m_PreInfinity = mode; InvalidateCache(); }
  void SetPostInfinity(int mode) { m_PostInfinity = mode; InvalidateCache(); }

  static const char* GetTypeString() { return "AnimationCurve"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.DeclareVersion(2);
    transfer.Transfer(m_Keys, "m_Curve");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    InvalidateCache();
  }

private:
  float WrapTime(float t) const;
  float EvaluateClamped(float t) const;

  Keys m_Keys;
  int m_PreInfinity = kCurveWrapClamp;
  int m_PostInfinity = kCurveWrapClamp;
  // The segment of the last evaluation (empty while begin > end).
  mutable float m_CacheBegin = 1.0f, m_CacheEnd = 0.0f;
  mutable float m_CacheCoeff[4] = {};
};

// The curve becomes the single key (0, value).
void SetCurveToConstant(AnimationCurve& curve, float value);

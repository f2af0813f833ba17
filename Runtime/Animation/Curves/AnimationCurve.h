#pragma once
// Keyframed curves over float, Vector3f and Quaternionf: keys {time, value, inSlope,
// outSlope} in ascending time order, cubic Hermite segments (a slope of +infinity holds
// the left key's value), wrap codes before the first and after the last key (0 ping-pong,
// 1 repeat, 2 clamp) and two one-segment caches, one for Evaluate and one for
// EvaluateClamp, so that sampling at advancing times costs one cubic per call. Every
// change of keys or wrap codes drops both caches. Not thread safe: evaluation writes the
// caches. Used by the audio curves, animation clips, particles and scripts.

#include <cmath>
#include <limits>
#include <utility>
#include <vector>
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"

template<class T>
struct KeyframeTpl
{
  float time = 0;
  T value{}, inSlope{}, outSlope{};
  KeyframeTpl() = default;
  KeyframeTpl(float t, const T& v) : time(t), value(v), inSlope(), outSlope() {}
  KeyframeTpl(float t, const T& v, const T& in, const T& out) : time(t), value(v), inSlope(in), outSlope(out) {}

  static const char* GetTypeString() { return "Keyframe"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
    transfer.Transfer(inSlope, "inSlope");
    transfer.Transfer(outSlope, "outSlope");
  }
};

typedef KeyframeTpl<float> Keyframe;

// A key is its floats in a stream (16, 40 or 52 bytes): a stored count is checked against that.
template<class T>
struct SerializeTraits<KeyframeTpl<T> >
{
  static const char* GetTypeString(const KeyframeTpl<T>*) { return "Keyframe"; }
  template<class TransferFunction>
  static void Transfer(KeyframeTpl<T>& key, TransferFunction& transfer) { key.Transfer(transfer); }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 4 + 3 * sizeof(T);
  static constexpr size_t kSwapUnit = 0;
};

// The stored wrap codes of "m_PreInfinity" and "m_PostInfinity".
enum CurveWrapMode
{
  kCurveWrapPingPong = 0,
  kCurveWrapLoop = 1,
  kCurveWrapClamp = 2,
};

// One cached segment: inside [time, timeEnd) the value at t is ((a u + b) u + c) u + d
// with u = t - time. A time of +infinity never matches.
template<class T>
struct CurveCacheTpl
{
  int index = 0;
  float time = std::numeric_limits<float>::infinity();
  float timeEnd = 0;
  T coeff[4] = {};   // a, b, c, d
  void Invalidate() { index = 0; time = std::numeric_limits<float>::infinity(); }
};

template<class T>
class AnimationCurveTpl
{
public:
  typedef KeyframeTpl<T> KeyType;
  typedef std::vector<KeyType> Keys;
  typedef CurveCacheTpl<T> Cache;

  // Value at any time with the wrap codes applied (float curves), cached.
  T Evaluate(float t) const;
  // Both ends clamped whatever the wrap codes, cached apart; an empty curve gives zero.
  T EvaluateClamp(float t) const;
  // Evaluate's path for wrap codes other than repeat and clamp; the caches stay.
  T EvaluateWithoutCache(float t) const;
  float WrapTime(float t) const;

  // The segment containing t, searched from the cache's key; the cache is not written.
  void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
  // The segment's polynomial in absolute time (plus timeOffset).
  void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
  void InvalidateCache() const { m_Cache.Invalidate(); m_ClampCache.Invalidate(); }

  // (first key time, last key time); (+infinity, -infinity) without keys.
  std::pair<float, float> GetRange() const;
  void GetTimeRange(float& begin, float& end) const { std::pair<float, float> r = GetRange(); begin = r.first; end = r.second; }

  // Inserts in time order; -1 when a key has exactly that time (the caches are dropped anyway).
  int AddKey(const KeyType& key);
  // A key with zero slopes, then it and its neighbours smoothed.
  int AddKeySmoothed(float time, const T& value);
  // Erases [first, last).
  void RemoveKeys(int first, int last);
  void RemoveKeys() { m_Keys.clear(); InvalidateCache(); }
  // Replaces the key at index, keeping it apart from its neighbours; -1 when refused (the key is gone then).
  int MoveKey(int index, const KeyType& key);
  // Copies the range unchanged (unsorted, duplicates kept).
  void Assign(const KeyType* begin, const KeyType* end);
  // Times multiplied by factor, slopes divided by it; 0 and non-finite factors are refused.
  void ScaleTime(float factor);
  void SmoothTangents(int index, float weight);
  void SmoothTangentsLooped(int index, float weight);
  void AddLoopKey(int frameCount, float sampleRate);
  // Quaternion curves: the closing key in the hemisphere of the one before it; the shortest path for every key.
  void EnsureLoopEndContinuity();
  void EnsureQuaternionContinuity();
  // Keeps the frames [firstFrame, lastFrame], moved so that firstFrame is at time 0; false (and empty) when nothing is left.
  bool ClipToFrames(int firstFrame, int lastFrame, float sampleRate);
  int FindFirstKeyAtOrAfterFrame(int frame, float sampleRate) const;
  int FindLastKeyAtOrBeforeFrame(int frame, float sampleRate) const;
  int FindInnerSegment(float t) const;
  int FindSegmentWithHint(int hint, float t) const;

  // Wrap modes as scripts see them: 2 loop, 4 ping-pong, 8 clamp forever.
  int GetPreWrapMode() const { return CodeToWrapMode(m_PreInfinity); }
  int GetPostWrapMode() const { return CodeToWrapMode(m_PostInfinity); }
  void SetPreWrapMode(int mode) { m_PreInfinity = WrapModeToCode(mode); InvalidateCache(); }
  void SetPostWrapMode(int mode) { m_PostInfinity = WrapModeToCode(mode); InvalidateCache(); }
  static int CodeToWrapMode(int code) { return code == kCurveWrapLoop ? 2 : code == kCurveWrapPingPong ? 4 : 8; }
  static int WrapModeToCode(int mode) { return mode == 2 ? kCurveWrapLoop : mode == 4 ? kCurveWrapPingPong : kCurveWrapClamp; }

  int GetKeyCount() const { return int(m_Keys.size()); }
  const KeyType& GetKey(int index) const { return m_Keys[std::size_t(index)]; }
  KeyType& GetKey(int index) { InvalidateCache(); return m_Keys[std::size_t(index)]; }
  const Keys& GetKeys() const { return m_Keys; }
  Keys& GetKeysForWriting() { InvalidateCache(); return m_Keys; }
  // The raw wrap codes.
  int GetPreInfinity() const { return m_PreInfinity; }
  int GetPostInfinity() const { return m_PostInfinity; }
  void SetPreInfinity(int code) { m_PreInfinity = code; InvalidateCache(); }
  void SetPostInfinity(int code) { m_PostInfinity = code; InvalidateCache(); }

  static const char* GetTypeString() { return "AnimationCurve"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.DeclareVersion(2);
    transfer.Transfer(m_Keys, "m_Curve", kHideInEditorMask);
    transfer.Transfer(m_PreInfinity, "m_PreInfinity", kHideInEditorMask);
    transfer.Transfer(m_PostInfinity, "m_PostInfinity", kHideInEditorMask);
    InvalidateCache();
  }

private:
  T EvaluateCache(const Cache& cache, float t) const;
  void SetConstantCache(Cache& cache, float begin, float end, const T& value) const;

  mutable Cache m_Cache;
  mutable Cache m_ClampCache;
  Keys m_Keys;
  int m_PreInfinity = kCurveWrapClamp;
  int m_PostInfinity = kCurveWrapClamp;
};

// A class of its own (not a typedef) so that headers can declare it ahead.
class AnimationCurve : public AnimationCurveTpl<float>
{
public:
  // The cubic a x^3 + b x^2 + c x + d of the segment from lhs to rhs, x the time since
  // lhs (the cache's polynomial without its interval); a stepped key holds lhs's value.
  static void CalculateSegmentCubic(const Keyframe& lhs, const Keyframe& rhs, float out[4]);
};
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

float HermiteInterpolate(float s, float p0, float m0, float m1, float p1);
float HermiteDerivative(float s, float p0, float m0, float m1, float p1);
// Reflects t back and forth between first and last (first when they are equal).
float PingPong(float t, float first, float last);
// The loop formula: t wrapped into [first, last) (first when they are equal).
float RepeatTime(float t, float first, float last);
template<class T> KeyframeTpl<T> InterpolateKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t);
// Component c of target (0-2 of a vector, 0-3 of a quaternion) becomes the float curve source.
template<class T> void MergeComponentCurve(const AnimationCurve& source, int component, AnimationCurveTpl<T>& target);

// The curve becomes the single key (0, value).
void SetCurveToConstant(AnimationCurve& curve, float value);

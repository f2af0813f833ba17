#pragma once
// Scalar helpers shared by the vector, matrix and geometry code.

#include <cmath>
#include <cstdint>
#include <cstring>

constexpr float kPI = 3.14159265358979323846f;
constexpr float kTwoPI = 6.2831855f;
constexpr float kHalfPI = 1.5707964f;
constexpr float kDeg2Rad = kPI / 180.0f;
constexpr float kRad2Deg = 180.0f / kPI;

// Below this length a vector or quaternion counts as zero and takes a fixed fallback.
constexpr float kZeroLengthEpsilon = 1e-5f;

inline float Abs(float v) { return std::fabs(v); }
inline float Sqrt(float v) { return std::sqrt(v); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float from, float to, float t) { return from + (to - from) * t; }
inline float Deg2Rad(float deg) { return deg * kDeg2Rad; }
inline float Rad2Deg(float rad) { return rad * kRad2Deg; }

inline bool CompareApproximately(float a, float b, float epsilon = 1e-6f)
{
  return std::fabs(a - b) <= epsilon;
}

// Moves current towards target by at most maxDelta; lands exactly on target.
inline float MoveTowards(float current, float target, float maxDelta)
{
  float d = target - current;
  // Within reach the result is target itself: current + d may miss it by a rounding.
  if (d > 0.0f)
    return d <= maxDelta ? target : current + maxDelta;
  return -d <= maxDelta ? target : current - maxDelta;
}

// The bit pattern of a float as an integer (for hashing).
inline uint32_t FloatAsUInt32(float v)
{
  uint32_t u;
  std::memcpy(&u, &v, sizeof(u));
  return u;
}

inline bool IsFinite(float v) { return std::isfinite(v); }

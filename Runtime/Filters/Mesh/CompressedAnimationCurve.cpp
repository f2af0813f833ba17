/*
 * Packs a rotation curve's keys into small bit vectors and rebuilds the keys from them. Both
 * directions share one layout: times as running differences, four rotation components per key,
 * then all in-slopes followed, if needed, by all out-slopes. No flag records whether out-slopes
 * were stored; the reader tells from the slope count.
 */
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include <algorithm>
#include <cmath>
#include <limits>

void CompressedAnimationCurve::CompressQuatCurve(const AnimationCurveQuat& curve, const EngineString& path)
{
  const std::vector<KeyframeTpl<Quaternionf> >& keys = curve.GetKeys();
  const uint32_t n = uint32_t(keys.size());

  // Starts at 0, so only negative times move it; subtracting it keeps every time at or above 0 for
  // the unsigned form.
  float offset = 0;
  for (const auto& key : keys)
    offset = std::min(offset, key.time);
  std::vector<uint32_t> deltas(n);
  uint32_t previous = 0;
  for (uint32_t i = 0; i < n; ++i)
  {
    // Cut down to whole hundredths, not rounded. Times 0, 0.5 and 1.25 become 0, 50 and 125,
    // stored as 0, 50 and 75.
    uint32_t t = uint32_t(int64_t(100.0f * (keys[i].time - offset)));
    deltas[i] = t - previous;
    previous = t;
  }
  m_Times.PackInts(deltas.data(), n);

  std::vector<float> rotations(size_t(n) * 4);
  bool sharedSlopes = true;
  std::vector<float> slopes(size_t(n) * 8);
  for (uint32_t i = 0; i < n; ++i)
  {
    for (int c = 0; c < 4; ++c)
    {
      rotations[i * 4 + c] = keys[i].value[c];
      slopes[i * 4 + c] = keys[i].inSlope[c];
      // Out-slopes start after all n * 4 in-slopes: with 3 keys, component 2 of key 1 sits at 12 +
      // 4 + 2 = 18.
      slopes[size_t(n) * 4 + i * 4 + c] = keys[i].outSlope[c];
    }
    // A single key that differs makes every key store both slopes: 3 keys then take 24 values
    // instead of 12.
    if (!(keys[i].inSlope == keys[i].outSlope))
      sharedSlopes = false;
  }
  m_Values.PackQuats(rotations.data(), n);
  if (n == 0)
  {
    m_Slopes.Clear();
    m_Slopes.m_BitSize = 6;
    m_Slopes.m_Start = std::numeric_limits<float>::infinity();
    m_Slopes.m_Range = -std::numeric_limits<float>::infinity();
  }
  else
    m_Slopes.PackFloats(slopes.data(), 1, sizeof(float), int(sharedSlopes ? n * 4 : n * 8), 6, false);
  m_PreInfinity = curve.GetPreInfinity();
  m_PostInfinity = curve.GetPostInfinity();
  m_Path = path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(AnimationCurveQuat& curve, EngineString& path) const
{
  // Set before the check below, so a refused curve loses its keys but still gets its wrap modes
  // and path.
  curve.SetPreInfinity(m_PreInfinity);
  curve.SetPostInfinity(m_PostInfinity);
  path = m_Path;
  const uint32_t n = m_Times.Count();
  const uint32_t slopeCount = m_Slopes.Count();
  // Stored data that disagrees with itself is not guessed at. The rotations hold 32 bits
  // each, so they bound the key count; a vector of 0-bit items holds any count, so the
  // slopes must be 4 or 8 a key (none without keys).
  const uint64_t slopesPerKey4 = uint64_t(n) * 4, slopesPerKey8 = uint64_t(n) * 8;
  if (!m_Times.IsReadable() || !m_Values.IsReadable() || !m_Slopes.IsReadable() || m_Values.Count() != n ||
      (slopeCount != slopesPerKey4 && slopeCount != slopesPerKey8) || slopesPerKey8 > (uint64_t(1) << 28))
  {
    curve.RemoveKeys();
    return false;
  }
  // The limit above holds n to 33554432, so the 32-bit products of n from here on cannot overflow.
  std::vector<uint32_t> deltas(n);
  m_Times.UnpackInts(deltas.data());
  std::vector<float> rotations(size_t(n) * 4);
  m_Values.UnpackQuats(rotations.data());
  std::vector<float> slopes(slopeCount);
  if (slopeCount != 0)
    m_Slopes.UnpackFloats(slopes.data(), 1, sizeof(float), 0, -1);
  const bool separate = slopeCount == n * 8;

  std::vector<KeyframeTpl<Quaternionf> > keys(n);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < n; ++i)
  {
    // The sum undoes the differences: 0, 50, 75 gives 0, 50, 125, and the last key returns to
    // 1.25.
    sum += deltas[i];
    keys[i].time = float(double(sum) * 0.01);
    for (int c = 0; c < 4; ++c)
    {
      keys[i].value[c] = rotations[i * 4 + c];
      keys[i].inSlope[c] = slopes[i * 4 + c];
      keys[i].outSlope[c] = separate ? slopes[size_t(n) * 4 + i * 4 + c] : slopes[i * 4 + c];
    }
  }
  curve.Assign(keys.data(), keys.data() + keys.size());
  return true;
}

/*
 * Counts the triangles in strips, expands strips into triangle lists and builds a single strip
 * from a list. Counting and expansion skip the same degenerate windows, so three times the count
 * is exactly the number of refs the expansion writes; appending relies on this to size its array.
 * The way back runs a StripBuilder and copies the first strip of its result.
 */
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/Geometry/StripBuilder.h"

#include <immintrin.h>

template<class T>
static inline bool IsDegenerate(T a, T b, T c)
{
  return a == b || a == c || b == c;
}

int CountStripTriangles16(const uint16_t* strip, int count)
{
  // Eight windows at a time: a window is degenerate where any two of its refs match.
  // Each lane counts its degenerate windows (a match is -1), summed before it could
  // overflow: the target has no population count instruction.
  int triangles = 0;
  int k = 0;
  const __m128i ones = _mm_set1_epi16(1);
  // A block reads ten refs, strip[k] to strip[k + 9], because the third load starts two further
  // on. With count 10 one block covers all eight windows and the loop below has none left.
  while (k + 10 <= count)
  {
    __m128i degenerate = _mm_setzero_si128();
    int blocks = 0;
    // A lane gains at most one per block, so 0x7FFF blocks keep it within the signed 16 bits that
    // the multiply-add reads.
    for (; k + 10 <= count && blocks < 0x7FFF; k += 8, ++blocks)
    {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(strip + k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(strip + k + 1));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(strip + k + 2));
      const __m128i same = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, b), _mm_cmpeq_epi16(a, c)), _mm_cmpeq_epi16(b, c));
      degenerate = _mm_sub_epi16(degenerate, same);
    }
    // Adds neighbouring lanes into four 32-bit sums; the two shuffles then fold those into the
    // lowest lane.
    __m128i sums = _mm_madd_epi16(degenerate, ones);
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
    triangles += 8 * blocks - _mm_cvtsi128_si32(sums);
  }
  for (; k + 2 < count; ++k)
    if (!IsDegenerate(strip[k], strip[k + 1], strip[k + 2]))
      ++triangles;
  return triangles;
}

template<class Out>
static void StripToTriangles(const uint16_t* strip, int count, Out* out)
{
  for (int k = 0; k + 2 < count; ++k)
  {
    uint16_t a = strip[k], b = strip[k + 1], c = strip[k + 2];
    if (IsDegenerate(a, b, c))
      continue;
    // Parity follows k, not the triangles written, so a skipped window still flips the order.
    // Strip 0 1 2 3 gives (0, 1, 2), then (2, 1, 3).
    if (k & 1)
    {
      *out++ = b;
      *out++ = a;
    }
    else
    {
      *out++ = a;
      *out++ = b;
    }
    *out++ = c;
  }
}

void StripToTriangles16(const uint16_t* strip, int count, uint16_t* outTriangles)
{
  StripToTriangles(strip, count, outTriangles);
}

void StripToTriangles16To32(const uint16_t* strip, int count, uint32_t* outTriangles)
{
  StripToTriangles(strip, count, outTriangles);
}

void AppendStripAsTriangles(const uint16_t* strip, int count, UInt32Array& triangles)
{
  size_t oldSize = triangles.size();
  int added = CountStripTriangles16(strip, count);
  triangles.resize(oldSize + static_cast<size_t>(added) * 3, 0u);
  if (added > 0)
    StripToTriangles16To32(strip, count, triangles.data() + oldSize);
}

bool GenerateSingleStrip(const uint32_t* triangles, uint32_t indexCount, UInt32Array& out)
{
  uint32_t triangleCount = indexCount / 3;
  if (triangleCount == 0 || triangles == nullptr)
    return false;
  StripBuilder builder;
  StripResult result;
  if (!builder.Init(triangleCount, nullptr, triangles) || !builder.Compute(result))
    return false;
  UInt32Array strip(out.get_allocator());
  strip.reserve(result.lengths[0]);
  strip.assign(result.indices, result.indices + result.lengths[0]);
  out.swap(strip);
  return true;
}

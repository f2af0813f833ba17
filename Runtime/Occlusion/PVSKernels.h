#pragma once
// The two kernel sets every geometric and screen-buffer step is written against:
// PackedKernels (four lanes in SSE registers, the approximate reciprocal of w, SSE2
// integer operations on 16-byte buffer tiles) and ScalarKernels (one lane at a time,
// exact division, byte loops). The algorithms in PVSKernelOps.h are templates over
// them, so both sets run the same steps on the same layouts.

#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace Occlusion
{
struct ScalarKernels
{
  static constexpr bool kPacked = false;
  struct F4
  {
    float v[4];
  };
  // 16 bytes of a buffer tile (coverage) or 8 words (depth).
  struct I16
  {
    uint8_t b[16];
  };

  static F4 Set(float a, float b, float c, float d) { return F4{{a, b, c, d}}; }
  static F4 Splat(float a) { return F4{{a, a, a, a}}; }
  static F4 Add(F4 a, F4 b) { return F4{{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}}; }
  static F4 Sub(F4 a, F4 b) { return F4{{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}}; }
  static F4 Mul(F4 a, F4 b) { return F4{{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}}; }
  // Exact; 1 where w is exactly 0, as the packed set does.
  static F4 Reciprocal(F4 a)
  {
    F4 r;
    for (int i = 0; i < 4; ++i)
      r.v[i] = a.v[i] == 0.0f ? 1.0f : 1.0f / a.v[i];
    return r;
  }
  // Into [lo, hi]; NaN becomes lo.
  static F4 Clamp(F4 a, float lo, float hi)
  {
    for (float& x : a.v)
      x = x > lo ? (x < hi ? x : hi) : lo;
    return a;
  }
  static void Truncate(F4 a, int out[4])
  {
    for (int i = 0; i < 4; ++i)
      out[i] = int(a.v[i]);
  }
  // Lane masks as bits 0-3.
  static int GreaterEqual(F4 a, F4 b)
  {
    int m = 0;
    for (int i = 0; i < 4; ++i)
      m |= (a.v[i] >= b.v[i]) << i;
    return m;
  }
  static int LessEqual(F4 a, F4 b) { return GreaterEqual(b, a); }
  static int Less(F4 a, F4 b) { return 0xF & ~GreaterEqual(a, b) & ~Unordered(a, b); }
  static int Greater(F4 a, F4 b) { return Less(b, a); }
  static int Unordered(F4 a, F4 b)
  {
    int m = 0;
    for (int i = 0; i < 4; ++i)
      m |= (a.v[i] != a.v[i] || b.v[i] != b.v[i]) << i;
    return m;
  }
  static void Store(F4 a, float out[4]) { std::memcpy(out, a.v, 16); }

  static I16 Zero() { return I16{}; }
  static I16 Load(const uint8_t* p)
  {
    I16 r;
    std::memcpy(r.b, p, 16);
    return r;
  }
  static void StoreTile(uint8_t* p, I16 a) { std::memcpy(p, a.b, 16); }
  static I16 And(I16 a, I16 b)
  {
    for (int i = 0; i < 16; ++i)
      a.b[i] &= b.b[i];
    return a;
  }
  static I16 Or(I16 a, I16 b)
  {
    for (int i = 0; i < 16; ++i)
      a.b[i] |= b.b[i];
    return a;
  }
  // 0xFF where the byte is not 0.
  static I16 NonZeroBytes(I16 a)
  {
    for (uint8_t& x : a.b)
      x = x != 0 ? 0xFF : 0;
    return a;
  }
  static I16 AddSaturated(I16 a, I16 b)
  {
    for (int i = 0; i < 16; ++i)
      a.b[i] = uint8_t(a.b[i] + b.b[i] > 255 ? 255 : a.b[i] + b.b[i]);
    return a;
  }
  static I16 SubtractSaturated(I16 a, I16 b)
  {
    for (int i = 0; i < 16; ++i)
      a.b[i] = uint8_t(a.b[i] > b.b[i] ? a.b[i] - b.b[i] : 0);
    return a;
  }
  static bool IsZero(I16 a)
  {
    for (uint8_t x : a.b)
      if (x != 0)
        return false;
    return true;
  }
  // One 4 x 4 depth tile: raised to key where the coverage tile's pixel is open.
  static void MaxTile(uint16_t* depth, const uint8_t* coverage, uint16_t key)
  {
    for (int i = 0; i < 16; ++i)
      if (coverage[i] != 0 && depth[i] < key)
        depth[i] = key;
  }
};

struct PackedKernels
{
  static constexpr bool kPacked = true;
  using F4 = __m128;
  using I16 = __m128i;

  static F4 Set(float a, float b, float c, float d) { return _mm_setr_ps(a, b, c, d); }
  static F4 Splat(float a) { return _mm_set1_ps(a); }
  static F4 Add(F4 a, F4 b) { return _mm_add_ps(a, b); }
  static F4 Sub(F4 a, F4 b) { return _mm_sub_ps(a, b); }
  static F4 Mul(F4 a, F4 b) { return _mm_mul_ps(a, b); }
  // The processor's approximation (rcpps); 1 where w is exactly 0.
  static F4 Reciprocal(F4 a)
  {
    const __m128 zero = _mm_cmpeq_ps(a, _mm_setzero_ps());
    return _mm_or_ps(_mm_andnot_ps(zero, _mm_rcp_ps(a)), _mm_and_ps(zero, _mm_set1_ps(1.0f)));
  }
  // maxps gives its second operand for NaN, so NaN becomes lo.
  static F4 Clamp(F4 a, float lo, float hi) { return _mm_min_ps(_mm_max_ps(a, _mm_set1_ps(lo)), _mm_set1_ps(hi)); }
  static void Truncate(F4 a, int out[4]) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvttps_epi32(a)); }
  static int GreaterEqual(F4 a, F4 b) { return _mm_movemask_ps(_mm_cmpge_ps(a, b)); }
  static int LessEqual(F4 a, F4 b) { return _mm_movemask_ps(_mm_cmple_ps(a, b)); }
  static int Less(F4 a, F4 b) { return _mm_movemask_ps(_mm_cmplt_ps(a, b)); }
  static int Greater(F4 a, F4 b) { return _mm_movemask_ps(_mm_cmpgt_ps(a, b)); }
  static void Store(F4 a, float out[4]) { _mm_storeu_ps(out, a); }

  static I16 Zero() { return _mm_setzero_si128(); }
  static I16 Load(const uint8_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
  static void StoreTile(uint8_t* p, I16 a) { _mm_store_si128(reinterpret_cast<__m128i*>(p), a); }
  static I16 And(I16 a, I16 b) { return _mm_and_si128(a, b); }
  static I16 Or(I16 a, I16 b) { return _mm_or_si128(a, b); }
  static I16 NonZeroBytes(I16 a) { return _mm_andnot_si128(_mm_cmpeq_epi8(a, _mm_setzero_si128()), _mm_set1_epi8(-1)); }
  static I16 AddSaturated(I16 a, I16 b) { return _mm_adds_epu8(a, b); }
  static I16 SubtractSaturated(I16 a, I16 b) { return _mm_subs_epu8(a, b); }
  static bool IsZero(I16 a) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())) == 0xFFFF; }
  static void MaxTile(uint16_t* depth, const uint8_t* coverage, uint16_t key)
  {
    const __m128i open = NonZeroBytes(Load(coverage));
    MaxWords(depth, _mm_unpacklo_epi8(open, open), key);
    MaxWords(depth + 8, _mm_unpackhi_epi8(open, open), key);
  }
  // Unsigned 16-bit max through the signed one, both sides offset by 0x8000.
  static void MaxWords(uint16_t* depth, __m128i select, uint16_t key)
  {
    const __m128i bias = _mm_set1_epi16(short(0x8000));
    const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(depth));
    const __m128i k = _mm_and_si128(select, _mm_set1_epi16(short(key)));
    const __m128i m = _mm_xor_si128(_mm_max_epi16(_mm_xor_si128(d, bias), _mm_xor_si128(k, bias)), bias);
    _mm_store_si128(reinterpret_cast<__m128i*>(depth), m);
  }
};

// CPUID leaf 1, EDX bit 26, probed once.
bool HasSSE2();
// Tests and the force-scalar run ("ZENTU_OCCLUSION_SCALAR=1" in the environment)
// put every query and box test on the scalar set.
void SetForceScalarKernels(bool force);
bool UsePackedKernels();
}

/*
 * Runs the per-particle arithmetic four floats at a time, with scalar code for what is left over.
 * EvaluateCurveRun turns a curve into a CurveRun, either one constant or an array of values, and
 * the adding functions take such runs to update packed arrays. The remaining functions reset, age,
 * integrate and bound a run. No state is kept between calls: callers own the arrays, which need no
 * more than float alignment. The scalar tails follow the same steps as the lanes.
 */
#include "Runtime/Particles/ParticleKernels.h"
#include <cstdint>
#include <cstring>

// Floats() steps through vectors as x, y, z, x and so on, so padding in Vector3f would shift each
// later component.
static_assert(sizeof(Vector3f) == 12, "the kernels read Vector3f arrays as packed floats");

namespace
{
  typedef float Float4 __attribute__((vector_size(16)));
  typedef int32_t Int4 __attribute__((vector_size(16)));

  inline Float4 Load(const float* p)
  {
    // memcpy asks for no 16-byte alignment, so a run may start at any particle index.
    Float4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
  }
  inline void Store(float* p, Float4 v) { std::memcpy(p, &v, sizeof(v)); }
  inline Float4 Splat(float f) { return Float4{f, f, f, f}; }
  // mask lanes are all ones or all zeros (a comparison's result).
  inline Float4 Select(Int4 mask, Float4 a, Float4 b) { return Float4(((Int4)a & mask) | ((Int4)b & ~mask)); }
  inline bool AnyLane(Int4 mask) { return (mask[0] | mask[1] | mask[2] | mask[3]) != 0; }

  inline float* Floats(Vector3f* v) { return &v->x; }
  inline const float* Floats(const Vector3f* v) { return &v->x; }

  // One cubic segment pair as lanes: the segment after the split starts its own time at 0.
  struct PolynomialLanes
  {
    Float4 a[2], b[2], c[2], d[2], split;
    explicit PolynomialLanes(const OptimizedCurvePolynomial& p)
    {
      for (int s = 0; s < 2; ++s)
      {
        a[s] = Splat(p.segments[s][0]);
        b[s] = Splat(p.segments[s][1]);
        c[s] = Splat(p.segments[s][2]);
        d[s] = Splat(p.segments[s][3]);
      }
      split = Splat(p.splitTime);
    }
    // Only the first segment: every t of the run is at or before the split (or NaN).
    Float4 EvaluateFirst(Float4 t) const { return ((a[0] * t + b[0]) * t + c[0]) * t + d[0]; }
    Float4 Evaluate(Float4 t) const
    {
      const Int4 later = t > split;
      // With a split of 0.25, a lane at 0.75 uses the second segment at 0.5 while a neighbour at
      // 0.125 stays in the first. A NaN compares false and stays in the first, as in the scalar
      // Evaluate.
      const Float4 u = Select(later, t - split, t);
      return ((Select(later, a[1], a[0]) * u + Select(later, b[1], b[0])) * u + Select(later, c[1], c[0])) * u + Select(later, d[1], d[0]);
    }
  };

  inline Float4 Weights(const float* r, size_t i) { return r != nullptr ? Load(r + i) : Splat(0.0f); }

  // Calls lanes with the first index of each full group of four, then one for each leftover: n =
  // 10 gives lanes(0), lanes(4), one(8) and one(9).
  template<class Lanes, class One>
  void RunLanes(size_t n, const Lanes& lanes, const One& one)
  {
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
      lanes(i);
    for (; i < n; ++i)
      one(i);
  }

  // Four points as three vectors (x0 y0 z0 x1)(y1 z1 x2 y2)(z2 x3 y3 z3) from their lanes,
  // each shuffle one that SSE has.
  inline void Interleave(Float4 x, Float4 y, Float4 z, Float4& o0, Float4& o1, Float4& o2)
  {
    // The inner shuffles give x0 y0 x1 y1 and z0 z0 x1 x1; picking 0, 1, 4 and 6 leaves x0 y0 z0
    // x1. The next two lines work likewise.
    o0 = __builtin_shufflevector(__builtin_shufflevector(x, y, 0, 4, 1, 5), __builtin_shufflevector(z, x, 0, 0, 5, 5), 0, 1, 4, 6);
    o1 = __builtin_shufflevector(__builtin_shufflevector(y, z, 1, 2, 5, 6), __builtin_shufflevector(x, y, 2, 6, 3, 7), 0, 2, 4, 5);
    o2 = __builtin_shufflevector(__builtin_shufflevector(z, x, 2, 2, 7, 7), __builtin_shufflevector(y, z, 3, 3, 7, 7), 0, 2, 4, 6);
  }

  inline Float4 Lanes(const CurveRun& c, size_t i) { return c.values != nullptr ? Load(c.values + i) : Splat(c.constant); }
  inline float One(const CurveRun& c, size_t i) { return c.values != nullptr ? c.values[i] : c.constant; }
}

// The result has to be read through the returned CurveRun: a constant comes back with null values
// and out unwritten. A null r means weight 0. t and r must not overlap out, since a second pass
// may read them after out has been written.
CurveRun EvaluateCurveRun(const MinMaxCurveSampler& s, bool withConstants, const float* t, const float* r, float* out, size_t n)
{
  if (withConstants && s.state == kMinMaxScalar)
    return {nullptr, s.scalar};
  if (withConstants && s.state == kMinMaxRandomBetweenScalars)
  {
    const Float4 scalar = Splat(s.scalar), lo = Splat(s.minFirst), hi = Splat(s.maxFirst), one = Splat(1.0f);
    RunLanes(
      n,
      [&](size_t i) {
        const Float4 w = Weights(r, i);
        Store(out + i, scalar * (lo * (one - w) + hi * w));
      },
      [&](size_t i) { out[i] = s.EvaluateWithConstants(t[i], r != nullptr ? r[i] : 0.0f); });
    return {out, 0.0f};
  }
  if (!s.optimized)
  {
    for (size_t i = 0; i < n; ++i)
      out[i] = s.curve->Evaluate(t[i], r != nullptr ? r[i] : 0.0f);
    return {out, 0.0f};
  }
  const PolynomialLanes maxLanes(s.maxPolynomial), minLanes(s.minPolynomial);
  const Float4 one = Splat(1.0f);
  // Leftover particles get their segment chosen inside EvaluateAny, so they need not set later; a
  // second pass only writes them again with the same values.
  auto single = [&](size_t i) { out[i] = s.EvaluateAny(t[i], r != nullptr ? r[i] : 0.0f); };
  // Ages rarely pass a split (a curve's middle key or its end): the run is first taken
  // with the first segments only, and again with the segment selects if one did.
  const Float4 firstSplit = maxLanes.split < minLanes.split ? maxLanes.split : minLanes.split;
  // Gathers whether some lane passed the smaller of the two splits. With splits 0.4 and 1, a time
  // of 0.5 sends the whole run through the second pass.
  Int4 later = Int4{0, 0, 0, 0};
  // A single curve keeps the same polynomial on both sides of the blend: evaluated once.
  if (std::memcmp(&s.maxPolynomial, &s.minPolynomial, sizeof(OptimizedCurvePolynomial)) == 0)
  {
    auto blend = [&](size_t i, Float4 p) {
      const Float4 w = Weights(r, i);
      // The blend is kept although both sides are p, as p * (1 - w) + p * w can round differently
      // from p and the scalar path does the same sum.
      Store(out + i, p * (one - w) + p * w);
    };
    RunLanes(
      n,
      [&](size_t i) {
        const Float4 u = Load(t + i);
        later |= u > firstSplit;
        blend(i, maxLanes.EvaluateFirst(u));
      },
      single);
    if (AnyLane(later))
      RunLanes(
        n, [&](size_t i) { blend(i, maxLanes.Evaluate(Load(t + i))); }, single);
    return {out, 0.0f};
  }
  auto blend = [&](size_t i, Float4 lo, Float4 hi) {
    const Float4 w = Weights(r, i);
    Store(out + i, lo * (one - w) + hi * w);
  };
  RunLanes(
    n,
    [&](size_t i) {
      const Float4 u = Load(t + i);
      later |= u > firstSplit;
      blend(i, minLanes.EvaluateFirst(u), maxLanes.EvaluateFirst(u));
    },
    single);
  // The second pass starts from t and r again and overwrites the first one's output, which used
  // the first segment even for lanes past a split.
  if (AnyLane(later))
    RunLanes(
      n,
      [&](size_t i) {
        const Float4 u = Load(t + i);
        blend(i, minLanes.Evaluate(u), maxLanes.Evaluate(u));
      },
      single);
  return {out, 0.0f};
}

void NormalizedAgesRun(const float* startLifetime, const float* lifetime, float* out, size_t n)
{
  const Float4 zero = Splat(0.0f), one = Splat(1.0f);
  RunLanes(
    n,
    [&](size_t i) {
      const Float4 start = Load(startLifetime + i);
      // A lane with start 0 still does the division, but its quotient is dropped for 1. A start of
      // 4 with 3 left gives an age of 0.25.
      Store(out + i, Select(start > zero, (start - Load(lifetime + i)) / start, one));
    },
    [&](size_t i) { out[i] = startLifetime[i] > 0.0f ? (startLifetime[i] - lifetime[i]) / startLifetime[i] : 1.0f; });
}

// Null arrays are skipped. g is added as it is, with no time step, so it must already be the
// change for this step.
void ResetStepRun(Vector3f* velocity, Vector3f* animated, float* angular, const Vector3f& g, size_t n)
{
  if (animated != nullptr)
    std::memset(static_cast<void*>(animated), 0, n * sizeof(Vector3f));
  if (angular != nullptr)
    std::memset(angular, 0, n * sizeof(float));
  if (velocity == nullptr)
    return;
  float* v = Floats(velocity);
  // Four vectors fill exactly three registers, so g is rotated to line up with them: the second
  // register starts at the second vector's y.
  const Float4 g0{g.x, g.y, g.z, g.x}, g1{g.y, g.z, g.x, g.y}, g2{g.z, g.x, g.y, g.z};
  RunLanes(
    n / 4 * 4,
    [&](size_t i) {
      float* p = v + 3 * i;
      Store(p, Load(p) + g0);
      Store(p + 4, Load(p + 4) + g1);
      Store(p + 8, Load(p + 8) + g2);
    },
    [](size_t) {});
  for (size_t i = n / 4 * 4; i < n; ++i)
    velocity[i] = velocity[i] + g;
}

namespace
{
  // What the values are added to: the destination, zero (not read), or the destination
  // plus a vector added first.
  enum AddBase
  {
    kOnDestination,
    kOnZero,
    kOnDestinationPlusFirst
  };

  // A run's lanes with the constant axes known at compile time (no test per particle).
  template<bool kX, bool kY, bool kZ, bool kScaled, int kBase>
  void AddVectorLanes(Vector3f* dst, const CurveRun& x, const CurveRun& y, const CurveRun& z, float s, const Vector3f& first, size_t n)
  {
    float* d = Floats(dst);
    const Float4 f = Splat(s), cx = Splat(x.constant), cy = Splat(y.constant), cz = Splat(z.constant);
    const Float4 g0{first.x, first.y, first.z, first.x}, g1{first.y, first.z, first.x, first.y}, g2{first.z, first.x, first.y, first.z};
    // In the kOnZero case the destination is not read, so it may hold anything beforehand.
    auto base = [&](const float* p, Float4 g) {
      if constexpr (kBase == kOnZero)
        return Splat(0.0f);
      else if constexpr (kBase == kOnDestinationPlusFirst)
        return Load(p) + g;
      else
        return Load(p);
    };
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
      // The template flags must match the null tests on values, since a flagged axis is loaded
      // without looking; AddVectors picks the instance that fits.
      Float4 vx = kX ? Load(x.values + i) : cx, vy = kY ? Load(y.values + i) : cy, vz = kZ ? Load(z.values + i) : cz;
      if constexpr (kScaled)
      {
        vx *= f;
        vy *= f;
        vz *= f;
      }
      Float4 o0, o1, o2;
      Interleave(vx, vy, vz, o0, o1, o2);
      float* p = d + 3 * i;
      Store(p, base(p, g0) + o0);
      Store(p + 4, base(p + 4, g1) + o1);
      Store(p + 8, base(p + 8, g2) + o2);
    }
    for (; i < n; ++i)
    {
      const Vector3f v(One(x, i), One(y, i), One(z, i));
      const Vector3f b = kBase == kOnZero ? Vector3f(0, 0, 0) : kBase == kOnDestinationPlusFirst ? dst[i] + first : dst[i];
      dst[i] = kScaled ? b + v * s : b + v;
    }
  }

  template<bool kScaled, int kBase>
  void AddVectors(Vector3f* dst, const CurveRun& x, const CurveRun& y, const CurveRun& z, float s, const Vector3f& first, size_t n)
  {
    typedef void (*Lanes)(Vector3f*, const CurveRun&, const CurveRun&, const CurveRun&, float, const Vector3f&, size_t);
    static constexpr Lanes kLanes[8] = {&AddVectorLanes<false, false, false, kScaled, kBase>, &AddVectorLanes<true, false, false, kScaled, kBase>,
                                        &AddVectorLanes<false, true, false, kScaled, kBase>,  &AddVectorLanes<true, true, false, kScaled, kBase>,
                                        &AddVectorLanes<false, false, true, kScaled, kBase>,  &AddVectorLanes<true, false, true, kScaled, kBase>,
                                        &AddVectorLanes<false, true, true, kScaled, kBase>,   &AddVectorLanes<true, true, true, kScaled, kBase>};
    // Bit 0 is x, bit 1 y and bit 2 z, the order kLanes is laid out in: varying x and z with a
    // constant y gives 5, the <true, false, true> entry.
    const int k = (x.values != nullptr ? 1 : 0) | (y.values != nullptr ? 2 : 0) | (z.values != nullptr ? 4 : 0);
    kLanes[k](dst, x, y, z, s, first, n);
  }
}

void AddVectorsRun(Vector3f* dst, const CurveRun& x, const CurveRun& y, const CurveRun& z, size_t n, bool onZero)
{
  const Vector3f none(0, 0, 0);
  if (onZero)
    AddVectors<false, kOnZero>(dst, x, y, z, 1.0f, none, n);
  else
    AddVectors<false, kOnDestination>(dst, x, y, z, 1.0f, none, n);
}

// The vector behind first is added before the scaled values and is not itself multiplied by s.
void AddScaledVectorsRun(Vector3f* dst, const CurveRun& x, const CurveRun& y, const CurveRun& z, float s, size_t n, const Vector3f* first)
{
  if (first != nullptr)
    AddVectors<true, kOnDestinationPlusFirst>(dst, x, y, z, s, *first, n);
  else
    AddVectors<true, kOnDestination>(dst, x, y, z, s, Vector3f(0, 0, 0), n);
}

void AddFloatsRun(float* dst, const CurveRun& add, size_t n, bool onZero)
{
  if (onZero)
  {
    // What a zeroed destination would hold: 0 + value (a -0 value becomes +0).
    const Float4 zero = Splat(0.0f);
    if (add.values == nullptr)
    {
      const float v = 0.0f + add.constant;
      for (size_t i = 0; i < n; ++i)
        dst[i] = v;
      return;
    }
    RunLanes(
      n, [&](size_t i) { Store(dst + i, zero + Load(add.values + i)); }, [&](size_t i) { dst[i] = 0.0f + add.values[i]; });
    return;
  }
  if (add.values == nullptr)
  {
    const Float4 c = Splat(add.constant);
    RunLanes(
      n, [&](size_t i) { Store(dst + i, Load(dst + i) + c); }, [&](size_t i) { dst[i] += add.constant; });
    return;
  }
  RunLanes(
    n, [&](size_t i) { Store(dst + i, Load(dst + i) + Load(add.values + i)); }, [&](size_t i) { dst[i] += add.values[i]; });
}

// Either integrates the whole run or changes nothing. The lifetimes are all tested before the
// first write, so on false the caller still has the original state and can handle the run another
// way. A particle whose lifetime equals h ends at 0 and does not count as dying.
bool IntegrateRunWithoutDeaths(float* lifetime, Vector3f* position, float* rotation, const Vector3f* velocity, const Vector3f* animated,
                               const float* angular, float h, size_t n)
{
  const Float4 step = Splat(h), zero = Splat(0.0f);
  size_t i = 0;
  Int4 dies = Int4{0, 0, 0, 0};
  for (; i + 4 <= n; i += 4)
    dies |= (Load(lifetime + i) - step) < zero;
  bool any = AnyLane(dies);
  for (; i < n; ++i)
    any |= lifetime[i] - h < 0.0f;
  if (any)
    return false;
  float* p = Floats(position);
  const float* v = Floats(velocity);
  const float* a = Floats(animated);
  // The components all get the same formula, so the vectors are treated as 3 * n floats: n = 5
  // gives 15, three groups of four and three singles.
  RunLanes(
    3 * n, [&](size_t k) { Store(p + k, Load(p + k) + (Load(v + k) + Load(a + k)) * step); }, [&](size_t k) { p[k] = p[k] + (v[k] + a[k]) * h; });
  RunLanes(
    n,
    [&](size_t k) {
      Store(lifetime + k, Load(lifetime + k) - step);
      Store(rotation + k, Load(rotation + k) + Load(angular + k) * step);
    },
    [&](size_t k) {
      lifetime[k] -= h;
      rotation[k] += angular[k] * h;
    });
  return true;
}

namespace
{
  // Reads p[0] unchecked, so n must be at least 1; PointBounds passes short runs straight here and
  // so needs the same.
  void ScalarBounds(const Vector3f* p, size_t n, Vector3f& lo, Vector3f& hi)
  {
    lo = hi = p[0];
    for (size_t i = 1; i < n; ++i)
    {
      lo = Min(lo, p[i]);
      hi = Max(hi, p[i]);
    }
  }
}

void PointBounds(const Vector3f* p, size_t n, Vector3f& lo, Vector3f& hi)
{
  if (n < 8)
  {
    ScalarBounds(p, n, lo, hi);
    return;
  }
  // Lanes in the points' rotating pattern: (x y z x)(y z x y)(z x y z). Each fold step
  // is Min's and Max's comparison, which SSE's min and max make as they stand.
  const float* f = Floats(p);
  Float4 lo0 = Load(f), lo1 = Load(f + 4), lo2 = Load(f + 8);
  Float4 hi0 = lo0, hi1 = lo1, hi2 = lo2;
  // A NaN (or an infinity) anywhere leaves the running sum NaN or infinite.
  Float4 sum = lo0 + lo1 + lo2;
  // The first four points seeded the registers, so the loop starts at 4; with n = 10 it takes 4 to
  // 7 and the tail takes 8 and 9.
  const size_t whole = n / 4 * 4;
  for (size_t i = 4; i < whole; i += 4)
  {
    const Float4 v0 = Load(f + 3 * i), v1 = Load(f + 3 * i + 4), v2 = Load(f + 3 * i + 8);
    sum += (v0 + v1) + v2;
    lo0 = lo0 < v0 ? lo0 : v0;
    lo1 = lo1 < v1 ? lo1 : v1;
    lo2 = lo2 < v2 ? lo2 : v2;
    hi0 = hi0 > v0 ? hi0 : v0;
    hi1 = hi1 > v1 ? hi1 : v1;
    hi2 = hi2 > v2 ? hi2 : v2;
  }
  // Undoes the rotation: lanes 0 to 2 of the first register are one point, its lane 3 and the
  // second register's first two the next, and so on.
  lo = Min(Min(Vector3f(lo0[0], lo0[1], lo0[2]), Vector3f(lo0[3], lo1[0], lo1[1])), Min(Vector3f(lo1[2], lo1[3], lo2[0]), Vector3f(lo2[1], lo2[2], lo2[3])));
  hi = Max(Max(Vector3f(hi0[0], hi0[1], hi0[2]), Vector3f(hi0[3], hi1[0], hi1[1])), Max(Vector3f(hi1[2], hi1[3], hi2[0]), Vector3f(hi2[1], hi2[2], hi2[3])));
  for (size_t i = whole; i < n; ++i)
  {
    sum += Float4{p[i].x, p[i].y, p[i].z, 0.0f};
    lo = Min(lo, p[i]);
    hi = Max(hi, p[i]);
  }
  // The fold keeps the last of equal values: only a zero (+0 or -0) or a NaN makes that
  // order visible. A sum beyond float's range only sends it down the exact path too.
  const float total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
  const bool zero = lo.x == 0.0f || lo.y == 0.0f || lo.z == 0.0f || hi.x == 0.0f || hi.y == 0.0f || hi.z == 0.0f;
  // total - total is 0 for a finite total and NaN for an infinite or NaN one, so the negated test
  // catches both. ScalarBounds then starts over and overwrites lo and hi.
  if (!(total - total == 0.0f) || zero)
    ScalarBounds(p, n, lo, hi);
}

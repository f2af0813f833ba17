// The legacy renderer's back-to-front sort and the camera-facing strip, each beside a
// peer written here: std::stable_sort of the same keys, and a plain loop writing the
// same number of strip vertices.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>
#include "Runtime/Particles/Lines/LineBuilder.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"

namespace
{
constexpr size_t kSorted = 16250;
constexpr int kLinePoints = 10000;

// Farthest last: the order a camera turned round leaves.
void ReversedParticles(ParticleArray& particles, std::vector<float>& keys)
{
  // The resize leaves the elements unset, so the loop must write every particle in full before
  // setting its position.
  particles.resize_uninitialized(kSorted);
  keys.resize(kSorted);
  for (size_t i = 0; i < kSorted; ++i)
  {
    particles[i] = Particle{};
    particles[i].position = Vector3f(0, 0, -float(i));
    // Keys run from -16250 at index 0 to -1 at the last, with no two equal.
    keys[i] = -float(kSorted - i);
  }
}

void BM_legacyparticles_SortReversed16250(benchmark::State& state)
{
  ParticleArray particles(kMemParticles);
  std::vector<float> keys;
  for (auto _ : state)
  {
    state.PauseTiming();
    // The sort reorders its input in place, so each iteration needs the starting order again; it
    // is rebuilt with the clock stopped.
    ReversedParticles(particles, keys);
    state.ResumeTiming();
    SortLegacyParticlesByKey(particles, keys);
    benchmark::DoNotOptimize(particles.data());
  }
}
BENCHMARK(BM_legacyparticles_SortReversed16250)->Unit(benchmark::kMillisecond);

void BM_legacyparticles_SortReversed16250_StableSortPeer(benchmark::State& state)
{
  ParticleArray particles(kMemParticles);
  std::vector<float> keys;
  for (auto _ : state)
  {
    state.PauseTiming();
    ReversedParticles(particles, keys);
    state.ResumeTiming();
    // Moves the keys alone; the particles are filled but stay where they are, so this time holds
    // no particle copies.
    std::stable_sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(BM_legacyparticles_SortReversed16250_StableSortPeer)->Unit(benchmark::kMillisecond);

std::vector<Vector3f> LinePoints()
{
  std::vector<Vector3f> points(kLinePoints);
  // A wave in x that climbs from y = 0 to about 10, at a constant z of -10.
  for (int i = 0; i < kLinePoints; ++i)
    points[size_t(i)] = Vector3f(std::sin(float(i) * 0.01f), float(i) * 0.001f, -10.0f);
  return points;
}

void BM_legacyparticles_LineStrip10k(benchmark::State& state)
{
  const std::vector<Vector3f> points = LinePoints();
  // Two vertices per point, 20000 in all. The builder gets a bare pointer, so the room must be
  // there beforehand and the vector must not be resized afterwards.
  std::vector<StripVertex> out(points.size() * 2);
  MinMaxBox box;
  LineParameters p;
  p.outVertices = out.data();
  p.outAABB = &box;
  p.color1 = ColorRGBA32(255, 0, 0, 255);
  p.color2 = ColorRGBA32(0, 0, 255, 255);
  for (auto _ : state)
  {
    BuildLineStrip(p, points.data(), kLinePoints);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kLinePoints);
}
BENCHMARK(BM_legacyparticles_LineStrip10k);

// The same vertices from a loop that already knows the side vector's direction.
void BM_legacyparticles_LineStrip10k_PlainPeer(benchmark::State& state)
{
  const std::vector<Vector3f> points = LinePoints();
  std::vector<StripVertex> out(points.size() * 2);
  for (auto _ : state)
  {
    for (int i = 0; i < kLinePoints; ++i)
    {
      // Goes from 0 at the first point to 1 at the last, fading red (255, 0, 0) to blue (0, 0,
      // 255); the division needs at least two points.
      const float t = float(i) / float(kLinePoints - 1);
      const Vector3f& q = points[size_t(i)];
      const float h = 0.5f;
      const ColorRGBA32 c(uint8_t(255 * (1 - t)), 0, uint8_t(255 * t), 255);
      // Point i fills slots 2i and 2i + 1, so point 3 writes 6 and 7, half a unit to either side
      // along x.
      out[size_t(2 * i)] = {Vector3f(q.x - h, q.y, q.z), c, t, 1.0f};
      out[size_t(2 * i + 1)] = {Vector3f(q.x + h, q.y, q.z), c, t, 0.0f};
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Counts points, not vertices: 10000 per iteration, as in the builder's benchmark.
  state.SetItemsProcessed(state.iterations() * kLinePoints);
}
BENCHMARK(BM_legacyparticles_LineStrip10k_PlainPeer);
}

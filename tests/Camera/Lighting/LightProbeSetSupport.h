#pragma once
// Baked light probes made in code for tests: a block of jittered cubes split into
// tetrahedra, with outer cells over the hull, as a baker would lay them out.

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <vector>
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Math/Vector3.h"

// A baked probe set as a baker would make it: an n x n x n block of jittered cubes,
// each split into six tetrahedra around its main diagonal, one outer cell per hull
// triangle with rays pointing away from the block's centre.
struct ProbeSet
{
  std::vector<Vector3f> positions;
  std::vector<LightProbeCoefficients> coefficients;
  std::vector<Tetrahedron> cells;
  std::vector<Vector3f> rays;
  int innerCount = 0;
};


// Inverse of the matrix whose columns are a, b, c.
inline bool InvertColumns(const Vector3f& a, const Vector3f& b, const Vector3f& c, float out[3][3])
{
  const float det = Dot(a, Cross(b, c));
  if (std::fabs(det) < 1e-12f)
    return false;
  const Vector3f r0 = Cross(b, c) / det, r1 = Cross(c, a) / det, r2 = Cross(a, b) / det;
  for (int i = 0; i < 3; ++i)
  {
    out[0][i] = r0[i];
    out[1][i] = r1[i];
    out[2][i] = r2[i];
  }
  return true;
}

// Coefficients of the outer cell's polynomial in the ray parameter (see the walk):
// the point lies in the plane of the moved hull triangle.
inline void SetOuterMatrix(Tetrahedron& cell, const ProbeSet& set)
{
  const Vector3f p0 = set.positions[size_t(cell.indices[0])], p1 = set.positions[size_t(cell.indices[1])],
                 p2 = set.positions[size_t(cell.indices[2])];
  const Vector3f r0 = set.rays[size_t(cell.indices[0])], r1 = set.rays[size_t(cell.indices[1])], r2 = set.rays[size_t(cell.indices[2])];
  const Vector3f e1 = p1 - p0, e2 = p2 - p0, d1 = r1 - r0, d2 = r2 - r0;
  const Vector3f n0 = Cross(e1, e2), n1 = Cross(e1, d2) + Cross(d1, e2), n2 = Cross(d1, d2);
  const float k = -Dot(n2, r0);
  const Vector3f rows[3] = {n2, n1, n0};
  const float constants[3] = {-Dot(n2, p0) - Dot(n1, r0), -Dot(n1, p0) - Dot(n0, r0), -Dot(n0, p0)};
  const bool cubic = std::fabs(k) > 1e-4f;
  cell.indices[3] = cubic ? -1 : -2;
  const float scale = cubic ? 1.0f / k : 1.0f;
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
      cell.matrix.Get(r, c) = rows[r][c] * scale;
    cell.matrix.Get(r, 3) = constants[r] * scale;
  }
}

inline ProbeSet MakeProbeBlock(int n, float jitter, unsigned seed)
{
  ProbeSet set;
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> shake(-jitter, jitter);
  auto index = [n](int x, int y, int z) { return (z * (n + 1) + y) * (n + 1) + x; };
  for (int z = 0; z <= n; ++z)
    for (int y = 0; y <= n; ++y)
      for (int x = 0; x <= n; ++x)
        set.positions.push_back(Vector3f(x + shake(random), y + shake(random), z + shake(random)));
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (size_t i = 0; i < set.positions.size(); ++i)
  {
    LightProbeCoefficients c;
    for (float& f : c.sh)
      f = value(random);
    set.coefficients.push_back(c);
  }
  const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        for (const auto& perm : permutations)
        {
          int at[3] = {x, y, z};
          Tetrahedron cell;
          cell.indices[0] = index(at[0], at[1], at[2]);
          for (int k = 0; k < 3; ++k)
          {
            ++at[perm[k]];
            cell.indices[k + 1] = index(at[0], at[1], at[2]);
          }
          set.cells.push_back(cell);
        }
  set.innerCount = int(set.cells.size());
  for (Tetrahedron& cell : set.cells)
  {
    const Vector3f p3 = set.positions[size_t(cell.indices[3])];
    float m[3][3];
    InvertColumns(set.positions[size_t(cell.indices[0])] - p3, set.positions[size_t(cell.indices[1])] - p3,
                  set.positions[size_t(cell.indices[2])] - p3, m);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        cell.matrix.Get(r, c) = m[r][c];
  }
  // Faces: a face of an inner cell shared by no other inner cell is a hull triangle.
  std::map<std::array<int, 3>, std::vector<std::pair<int, int>>> faces;
  for (int c = 0; c < set.innerCount; ++c)
    for (int i = 0; i < 4; ++i)
    {
      std::array<int, 3> key;
      for (int k = 0, j = 0; k < 4; ++k)
        if (k != i)
          key[size_t(j++)] = set.cells[size_t(c)].indices[k];
      std::sort(key.begin(), key.end());
      faces[key].push_back({c, i});
    }
  const Vector3f centre(n * 0.5f, n * 0.5f, n * 0.5f);
  set.rays.assign(set.positions.size(), Vector3f(0, 0, 0));
  for (size_t i = 0; i < set.positions.size(); ++i)
    set.rays[i] = Normalize(set.positions[i] - centre);
  for (auto& [key, users] : faces)
  {
    if (users.size() == 2)
    {
      set.cells[size_t(users[0].first)].neighbors[users[0].second] = users[1].first;
      set.cells[size_t(users[1].first)].neighbors[users[1].second] = users[0].first;
      continue;
    }
    const auto [inner, face] = users[0];
    const Vector3f opposite = set.positions[size_t(set.cells[size_t(inner)].indices[face])];
    Tetrahedron outer;
    outer.indices[0] = key[0];
    outer.indices[1] = key[1];
    outer.indices[2] = key[2];
    const Vector3f a = set.positions[size_t(key[0])], b = set.positions[size_t(key[1])], c = set.positions[size_t(key[2])];
    if (Dot(Cross(b - a, c - a), opposite - a) < 0)
      std::swap(outer.indices[1], outer.indices[2]);
    outer.neighbors[3] = inner;
    set.cells[size_t(inner)].neighbors[face] = int(set.cells.size());
    set.cells.push_back(outer);
  }
  // Outer cells meet across hull edges.
  std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges;
  for (int c = set.innerCount; c < int(set.cells.size()); ++c)
  {
    SetOuterMatrix(set.cells[size_t(c)], set);
    for (int i = 0; i < 3; ++i)
    {
      int a = set.cells[size_t(c)].indices[(i + 1) % 3], b = set.cells[size_t(c)].indices[(i + 2) % 3];
      edges[{std::min(a, b), std::max(a, b)}].push_back({c, i});
    }
  }
  for (auto& [key, users] : edges)
  {
    EXPECT_EQ(users.size(), 2u);
    set.cells[size_t(users[0].first)].neighbors[users[0].second] = users[1].first;
    set.cells[size_t(users[1].first)].neighbors[users[1].second] = users[0].first;
  }
  return set;
}


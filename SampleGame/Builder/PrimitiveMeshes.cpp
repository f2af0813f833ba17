#include "SampleGame/Builder/PrimitiveMeshes.h"

#include <cmath>
#include <cstdint>
#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

namespace
{
struct Shape
{
  std::vector<Vector3f> vertices, normals;
  std::vector<Vector2f> uv;
  std::vector<uint32_t> triangles;

  // Four vertices of one face, so each face keeps its own normal.
  void Face(const Vector3f& n, const Vector3f& u, const Vector3f& v, float size)
  {
    const uint32_t first = uint32_t(vertices.size());
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& c : corners)
    {
      vertices.push_back((n * 0.5f + u * c[0] + v * c[1]) * size);
      normals.push_back(n);
      uv.push_back(Vector2f(c[0] + 0.5f, c[1] + 0.5f));
    }
    triangles.insert(triangles.end(), {first, first + 2, first + 1, first, first + 3, first + 2});
  }

  void Cube()
  {
    Face(Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), 1);
    Face(Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0), 1);
    Face(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0), 1);
    Face(Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), 1);
    Face(Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(1, 0, 0), 1);
    Face(Vector3f(0, 0, -1), Vector3f(1, 0, 0), Vector3f(0, 1, 0), 1);
  }

  // Facing up: a grid of cells x cells quads over size x size.
  void Grid(int cells, float size)
  {
    for (int z = 0; z <= cells; ++z)
      for (int x = 0; x <= cells; ++x)
      {
        const float u = float(x) / float(cells), v = float(z) / float(cells);
        vertices.push_back(Vector3f((u - 0.5f) * size, 0, (v - 0.5f) * size));
        normals.push_back(Vector3f(0, 1, 0));
        uv.push_back(Vector2f(u, v));
      }
    for (int z = 0; z < cells; ++z)
      for (int x = 0; x < cells; ++x)
      {
        const uint32_t a = uint32_t(z * (cells + 1) + x), b = a + 1, c = a + uint32_t(cells + 1), d = c + 1;
        triangles.insert(triangles.end(), {a, c, d, a, d, b});
      }
  }

  // Rings of a surface of revolution around y, each ring a radius and a height with the
  // normal's (radial, up) parts; the seam column is doubled for its texture coordinate.
  struct Ring
  {
    float radius, y, normalRadial, normalUp, v;
  };
  void Revolve(const std::vector<Ring>& rings, int segments)
  {
    const float kPi = 3.14159265358979f;
    const uint32_t first = uint32_t(vertices.size());
    for (const Ring& ring : rings)
      for (int s = 0; s <= segments; ++s)
      {
        const float angle = 2.0f * kPi * float(s) / float(segments);
        const float c = std::cos(angle), sn = std::sin(angle);
        vertices.push_back(Vector3f(ring.radius * c, ring.y, ring.radius * sn));
        normals.push_back(Vector3f(ring.normalRadial * c, ring.normalUp, ring.normalRadial * sn));
        uv.push_back(Vector2f(1.0f - float(s) / float(segments), ring.v));
      }
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
      for (int s = 0; s < segments; ++s)
      {
        const uint32_t a = first + uint32_t(r * (segments + 1) + s), b = a + 1;
        const uint32_t c = a + uint32_t(segments + 1), d = c + 1;
        triangles.insert(triangles.end(), {a, c, b, b, c, d});
      }
  }

  // Quarter-circle arcs from the equator to a pole (up > 0) or from a pole to it, centred
  // at centreY, for spheres and the capsule's caps.
  static void Arc(std::vector<Ring>& rings, float radius, float centreY, bool toTop, int steps, float v0, float v1)
  {
    const float kHalfPi = 1.57079632679f;
    for (int i = 0; i <= steps; ++i)
    {
      const float t = float(i) / float(steps);
      const float a = toTop ? t * kHalfPi : -kHalfPi + t * kHalfPi;
      rings.push_back({radius * std::cos(a), centreY + radius * std::sin(a), std::cos(a), std::sin(a), v0 + (v1 - v0) * t});
    }
  }

  void Sphere()
  {
    std::vector<Ring> rings;
    Arc(rings, 0.5f, 0, false, 8, 0, 0.5f);
    rings.pop_back();
    Arc(rings, 0.5f, 0, true, 8, 0.5f, 1);
    Revolve(rings, 24);
  }

  void Capsule()
  {
    std::vector<Ring> rings;
    Arc(rings, 0.5f, -0.5f, false, 6, 0, 0.25f);
    Arc(rings, 0.5f, 0.5f, true, 6, 0.75f, 1);
    Revolve(rings, 24);
  }

  // The side, then a flat disc at each end with its own normal.
  void Cylinder()
  {
    Revolve({{0.5f, -1, 1, 0, 0}, {0.5f, 1, 1, 0, 1}}, 24);
    for (float end : {-1.0f, 1.0f})
    {
      const uint32_t centre = uint32_t(vertices.size());
      vertices.push_back(Vector3f(0, end, 0));
      normals.push_back(Vector3f(0, end, 0));
      uv.push_back(Vector2f(0.5f, 0.5f));
      const float kPi = 3.14159265358979f;
      for (int s = 0; s <= 24; ++s)
      {
        const float angle = 2.0f * kPi * float(s) / 24.0f;
        vertices.push_back(Vector3f(0.5f * std::cos(angle), end, 0.5f * std::sin(angle)));
        normals.push_back(Vector3f(0, end, 0));
        uv.push_back(Vector2f(0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle)));
      }
      for (uint32_t s = 0; s < 24; ++s)
        if (end > 0)
          triangles.insert(triangles.end(), {centre, centre + s + 2, centre + s + 1});
        else
          triangles.insert(triangles.end(), {centre, centre + s + 1, centre + s + 2});
    }
  }

  // Per vertex, the direction its texture's u grows along the surface, square to the
  // normal, with w the side v grows on (the binormal is cross(normal, tangent) * w): what
  // normal maps need where a program has no screen derivatives to find it.
  std::vector<Vector4f> Tangents() const
  {
    std::vector<Vector3f> alongU(vertices.size(), Vector3f(0, 0, 0)), alongV(vertices.size(), Vector3f(0, 0, 0));
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
      const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
      const Vector3f e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
      const Vector2f t1 = uv[b] - uv[a], t2 = uv[c] - uv[a];
      const float det = t1.x * t2.y - t2.x * t1.y;
      if (std::fabs(det) < 1e-12f)
        continue;
      const float r = 1.0f / det;
      const Vector3f u = (e1 * t2.y - e2 * t1.y) * r, v = (e2 * t1.x - e1 * t2.x) * r;
      for (uint32_t k : {a, b, c})
      {
        alongU[k] += u;
        alongV[k] += v;
      }
    }
    std::vector<Vector4f> tangents(vertices.size());
    for (std::size_t k = 0; k < vertices.size(); ++k)
    {
      const Vector3f& n = normals[k];
      Vector3f t = alongU[k] - n * Dot(n, alongU[k]);
      // Where u does not grow (a pole), any direction square to the normal.
      if (SqrMagnitude(t) < 1e-12f)
        t = Cross(n, std::fabs(n.y) < 0.9f ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0));
      t = Normalize(t);
      const float w = Dot(Cross(n, t), alongV[k]) < 0.0f ? -1.0f : 1.0f;
      tangents[k] = Vector4f(t.x, t.y, t.z, w);
    }
    return tangents;
  }
};
}

bool MakePrimitiveMesh(Mesh& mesh, const std::string& shape)
{
  Shape made;
  if (shape == "plane")
    made.Face(Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), 1);
  else if (shape == "cube" || shape == "builtin cube")
    made.Cube();
  else if (shape == "builtin plane")
    made.Grid(10, 10);
  else if (shape == "builtin sphere")
    made.Sphere();
  else if (shape == "builtin capsule")
    made.Capsule();
  else if (shape == "builtin cylinder")
    made.Cylinder();
  else if (shape == "tree")
    // A trunk under a cone of leaves, standing on its pivot: 4 high, 2 across.
    made.Revolve({{0.15f, 0, 1, 0, 0}, {0.15f, 1, 1, 0, 0.2f}, {1.0f, 1, 0.6f, 0.8f, 0.2f}, {0.0f, 4, 0.6f, 0.8f, 1}}, 12);
  else
    return false;
  const uint32_t n = uint32_t(made.vertices.size());
  mesh.SetVertices(made.vertices.data(), n);
  mesh.SetNormals(made.normals.data(), n);
  mesh.SetUv(0, made.uv.data(), n);
  const std::vector<Vector4f> tangents = made.Tangents();
  mesh.SetTangents(tangents.data(), n);
  mesh.SetTrianglesOrStrip(made.triangles.data(), uint32_t(made.triangles.size()), 0, false);
  return true;
}

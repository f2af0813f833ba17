/*
 * Gives newly added particles a start offset, a direction and, for a mesh shape, a colour tint.
 * Spawn picks a point and direction in emitter space for each particle from first to the end of
 * the arrays, and ApplyPlacement turns them by the emitter matrix and merges them into the
 * particle. Mesh shapes depend on the pointer and triangle table that SetMesh prepares, so it must
 * run before Spawn and again when the mesh changes. All draws come from one generator, so their
 * order decides what a given seed produces.
 */
#include "Runtime/Particles/ShapeModule.h"
#include <algorithm>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

ShapeModule::ShapeModule()
  : ParticleSystemModule(true), type(kShapeCone), radius(1.0f), angle(25.0f), boxX(1.0f), boxY(1.0f), boxZ(1.0f), placementMode(0),
    randomDirection(false)
{
}

// A seed of 0 asks for a fresh one from NextShapeModuleSeed.
void ShapeModule::Init(uint32_t seed)
{
  SetMesh();
  random.SetSeed(seed != 0 ? seed : NextShapeModuleSeed());
}

void ShapeModule::SetMesh()
{
  // The node leaves the old mesh's user list before the pointer changes, and joins the new one
  // only if it carries an owner. The table is rebuilt for a null mesh too, which empties it.
  m_MeshNode.RemoveFromList();
  m_CachedMesh = m_Mesh.Get();
  if (m_CachedMesh != nullptr && m_MeshNode.GetData<void>() != nullptr)
    m_CachedMesh->AddObjectUser(m_MeshNode);
  BuildTriangleTable();
}

void ShapeModule::BuildTriangleTable()
{
  m_Triangles.clear();
  m_TotalArea = 0.0f;
  if (m_CachedMesh == nullptr || m_CachedMesh->GetSubMeshCount() == 0)
    return;
  MeshIndexList indices;
  m_CachedMesh->GetSubMeshTriangles(indices, 0);
  std::vector<Vector3f> vertices(m_CachedMesh->GetVertexCount());
  m_CachedMesh->CopyVertices(vertices.data());
  for (size_t t = 0; t + 2 < indices.size(); t += 3)
  {
    // SpawnOnMesh reads vertices by the stored indices without a check, so a triangle that points
    // past the vertices is left out of both the table and the total area.
    if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() || indices[t + 2] >= vertices.size())
      continue;
    MeshTriangleRecord record;
    record.area = TriangleArea(vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]);
    for (int k = 0; k < 3; ++k)
      record.indices[k] = uint16_t(indices[t + size_t(k)]);
    m_TotalArea += record.area;
    m_Triangles.push_back(record);
  }
  // Largest first, so the linear search in SpawnOnMesh tends to end after few steps.
  std::sort(m_Triangles.begin(), m_Triangles.end(), [](const MeshTriangleRecord& a, const MeshTriangleRecord& b) { return a.area > b.area; });
}

void ShapeModule::ApplyPlacement(ParticleSystemParticles& ps, size_t i, const Matrix4x4f& emitter, Vector3f p, Vector3f d)
{
  if (randomDirection)
    d = RandomUnitVector(random);
  d = NormalizeSafe(d);
  // The speed is read before the velocity is overwritten: the shape changes the direction and
  // keeps the magnitude, apart from any scale in emitter.
  const float speed = Magnitude(ps.velocity[i]);
  const Vector3f rotated = emitter.MultiplyVector3(p);
  // The offset is added to the position already stored, and emitter turns it as a vector, without
  // its translation.
  ps.position[i] = ps.position[i] + rotated;
  ps.velocity[i] = emitter.MultiplyVector3(d * speed);
  if (ps.hasAxisOfRotation)
  {
    // The axis is perpendicular to d in the XY plane. Within about 6 degrees of Z that vector is
    // too short (0.1 or less), as for d = (0.05, 0, 1), so the offset is tried the same way and
    // then plain Y. Normalize therefore never gets a zero vector.
    Vector3f a(-d.y, d.x, 0.0f);
    if (SqrMagnitude(a) <= 0.01f)
      a = Vector3f(-rotated.y, rotated.x, 0.0f);
    if (SqrMagnitude(a) <= 0.01f)
      a = Vector3f(0, 1, 0);
    ps.axisOfRotation[i] = Normalize(a);
  }
}

void ShapeModule::Spawn(ParticleSystemParticles& ps, const Matrix4x4f& emitter, size_t first)
{
  if (type == kShapeMesh)
  {
    SpawnOnMesh(ps, emitter, first);
    return;
  }
  const float a = angle * 6.2831855f / 360.0f;
  const float sinA = std::sin(a), cosA = std::cos(a);
  const size_t count = ps.array_size();
  for (size_t i = first; i < count; ++i)
  {
    Vector3f p, d;
    switch (type)
    {
      case kShapeSphere:
      case kShapeHemisphere:
        p = RandomPointInsideUnitSphere(random) * radius;
        // Mirroring the lower half upwards keeps the spread even without drawing again.
        if (type == kShapeHemisphere && p.z < 0.0f)
          p.z = -p.z;
        d = p;
        break;
      case kShapeSphereShell:
      case kShapeHemisphereShell:
        p = RandomUnitVector(random) * radius;
        if (type == kShapeHemisphereShell && p.z < 0.0f)
          p.z = -p.z;
        d = p;
        break;
      case kShapeCone:
      {
        const Vector2f c = RandomPointInsideUnitCircle(random);
        p = Vector3f(c.x * radius, c.y * radius, 0.0f);
        const Vector2f e = RandomPointInsideUnitCircle(random);
        // e lies in the unit circle, so d leans from Z by at most the cone's angle: at 25 degrees,
        // e = (1, 0) gives (0.423, 0, 0.906). The lean does not depend on where p lies on the
        // base.
        d = Vector3f(sinA * e.x, sinA * e.y, cosA);
        break;
      }
      default:
        p = RandomPointInsideCube(random, Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f));
        d = Vector3f(0, 0, 1);
        break;
    }
    ApplyPlacement(ps, i, emitter, p, d);
  }
}

void ShapeModule::SpawnOnMesh(ParticleSystemParticles& ps, const Matrix4x4f& emitter, size_t first)
{
  Mesh* mesh = m_CachedMesh;
  if (mesh == nullptr || mesh->GetVertexCount() == 0)
    return;
  const bool hasNormals = mesh->HasChannel(kShaderChannelNormal), hasColors = mesh->HasChannel(kShaderChannelColor);
  StrideIterator<Vector3f> vertices = mesh->GetVertexBegin();
  StrideIterator<Vector3f> normals = hasNormals ? mesh->GetNormalChannel() : StrideIterator<Vector3f>();
  StrideIterator<ColorRGBA32> colors = hasColors ? mesh->GetColorChannel() : StrideIterator<ColorRGBA32>();
  const int vertexCount = int(mesh->GetVertexCount());
  const size_t count = ps.array_size();
  for (size_t i = first; i < count; ++i)
  {
    Vector3f position, normal(0, 0, 0);
    ColorRGBA32 color(255, 255, 255, 255);
    // Mode 0 picks vertices; so do the other modes when the table holds no triangle.
    if (placementMode == 0 || m_Triangles.empty())
    {
      const int k = RandomRange(random, 0, vertexCount);
      position = vertices[size_t(k)];
      if (hasNormals)
        normal = normals[size_t(k)];
      if (hasColors)
        color = colors[size_t(k)];
    }
    else
    {
      // Chooses a triangle in proportion to its area. With areas 3 and 1, a draw of 0.1 gives u =
      // 3.6; the sums are 3, then 4, so the second is taken. The total was added up before the
      // sort, so rounding can leave the last sum just below u; t then stays 0, the largest
      // triangle.
      const float u = (1.0f - random.GetFloat()) * m_TotalArea;
      float sum = 0.0f;
      size_t t = 0;
      for (size_t j = 0; j < m_Triangles.size(); ++j)
      {
        sum += m_Triangles[j].area;
        if (sum >= u)
        {
          t = j;
          break;
        }
      }
      const MeshTriangleRecord& tri = m_Triangles[t];
      const BarycentricWeights w = placementMode == 2 ? RandomBarycentricCoord(random) : RandomBarycentricOnEdge(random);
      position = Vector3f(0, 0, 0);
      ColorRGBAf blended(0, 0, 0, 0);
      for (int k = 0; k < 3; ++k)
      {
        position = position + vertices[tri.indices[k]] * w.w[k];
        if (hasNormals)
          normal = normal + normals[tri.indices[k]] * w.w[k];
        if (hasColors)
          blended = blended + colors[tri.indices[k]].ToColorRGBAf() * w.w[k];
      }
      if (hasColors)
        ColorRGBA32::FromColorRGBAf(color, blended);
    }
    ApplyPlacement(ps, i, emitter, position, normal);
    ps.color[i] = MultiplyColorRGBA32(ps.color[i], color);
  }
}

void ShapeModule::CheckConsistency()
{
  // The type is brought into range first because it decides which of the other settings are
  // limited.
  type = std::clamp(type, 0, 6);
  if (type == kShapeMesh)
    placementMode = std::clamp(placementMode, 0, 2);
  else if (type <= kShapeHemisphereShell)
    radius = std::max(radius, 0.01f);
  else if (type == kShapeCone)
  {
    angle = std::clamp(angle, 0.0f, 90.0f);
    radius = std::max(radius, 0.0f);
  }
  else
  {
    boxX = std::max(boxX, 0.0f);
    boxY = std::max(boxY, 0.0f);
    boxZ = std::max(boxZ, 0.0f);
  }
}

// Two readers of outside data in the physics layer and manager, chosen by the first byte:
//   0: cooked mesh data as a mesh collider's stream holds it: [kind][bytes] made into a
//      triangle mesh (even kind) or a convex hull (odd), whose reads must stay in range;
//   1: the physics settings of a project file: [tree length: 4][tree][data] read by the
//      safe reader into a PhysicsManager, whose solver count must end within 1..100.
#include <cmath>
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Platform/Bullet/CollisionCooking.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

namespace
{
void WriteSeeds(FuzzSeeds& seeds)
{
  // A cooked cube, as a triangle mesh and as a hull.
  const float corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  const uint16_t triangles[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  CookingTriangleMeshDesc mesh;
  mesh.numVertices = 8;
  mesh.numTriangles = 12;
  mesh.pointStrideBytes = 12;
  mesh.triangleStrideBytes = 6;
  mesh.points = corners;
  mesh.triangles = triangles;
  mesh.flags = kCooking16BitIndices;
  PhysicsMemoryStream cooked;
  if (CookTriangleMesh(mesh, cooked))
  {
    FuzzBytes seed = {0, 0};
    seed.insert(seed.end(), cooked.GetData().begin(), cooked.GetData().end());
    seeds.Add(seed);
  }
  CookingConvexMeshDesc hull;
  hull.numVertices = 8;
  hull.pointStrideBytes = 12;
  hull.points = corners;
  hull.flags = kCookingComputeConvex;
  PhysicsMemoryStream hullCooked;
  if (CookConvexMesh(hull, hullCooked))
  {
    FuzzBytes seed = {0, 1};
    seed.insert(seed.end(), hullCooked.GetData().begin(), hullCooked.GetData().end());
    seeds.Add(seed);
  }
  // The settings of a fresh manager.
  Object* manager = MakeFuzzSeedObject(ClassID::PhysicsManager);
  if (manager == nullptr)
    return;
  TypeTree tree;
  GenerateTypeTree(*manager, tree);
  TypeTreeByteBuffer treeBytes;
  WriteTypeTree(tree, treeBytes, 9, false);
  FuzzBytes data = WriteFuzzObjectData(*manager);
  DeleteFuzzObject(manager);
  FuzzBytes seed = {1};
  AppendWord(seed, uint32_t(treeBytes.size()));
  seed.insert(seed.end(), treeBytes.begin(), treeBytes.end());
  seed.insert(seed.end(), data.begin(), data.end());
  seeds.Add(seed);
}

void CookedMesh(FuzzInput& input)
{
  const bool convex = (input.Byte() & 1) != 0;
  PhysicsMemoryStream stream;
  FuzzBytes bytes = input.Rest();
  stream.Write(bytes.data(), bytes.size());
  if (convex)
  {
    if (PhysicsConvexMesh* hull = CreateConvexMesh(stream))
    {
      float v[3];
      for (int i = 0; i < GetConvexMeshVertexCount(*hull); ++i)
        GetConvexMeshVertex(*hull, i, v);
      ReleaseConvexMesh(hull);
    }
    return;
  }
  if (PhysicsTriangleMesh* mesh = CreateTriangleMesh(stream))
  {
    float corners[9];
    for (int i = 0; i < GetTriangleMeshTriangleCount(*mesh); ++i)
      GetTriangleMeshTriangle(*mesh, i, corners);
    float bounds[6];
    GetTriangleMeshBounds(*mesh, bounds);
    ReleaseTriangleMesh(mesh);
  }
}

void Settings(FuzzInput& input)
{
  FuzzBytes treeBytes = input.Take(input.Word());
  TypeTree tree;
  const UInt8* at = treeBytes.data();
  if (!ReadTypeTree(tree, at, treeBytes.data() + treeBytes.size(), 9, false))
    return;
  FuzzBytes rest = input.Rest();
  MemoryStreamBuffer bytes;
  bytes.assign(rest.data(), rest.data() + rest.size());
  ResetFuzzGlobalState();
  PhysicsManager* manager = static_cast<PhysicsManager*>(MakeFuzzObject(ClassID::PhysicsManager));
  if (manager == nullptr)
    return;
  {
    VectorCacheReader cacher(bytes);
    SafeBinaryRead reader(tree, 0, bytes.size(), TransferFlags(0));
    reader.InitRead(cacher);
    manager->TransferSafeBinaryRead(reader);
    reader.EndRead();
  }
  if (manager->GetSolverIterationCount() < 1 || manager->GetSolverIterationCount() > 100)
    __builtin_trap();
  // Whatever was read, the matrix is applied without reading past its rows.
  manager->ApplyLayerCollisionMatrix();
  DeleteFuzzObject(manager);
}
}
ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzInput input(data, size);
  if (input.Byte() % 2 == 0)
    CookedMesh(input);
  else
    Settings(input);
  return 0;
}

#pragma once
// A mesh's shared collision meshes: one unscaled triangle mesh and one convex mesh,
// made at first use or cooked on the loading thread and created at the main-thread
// awake. A change of positions or indices after either exists marks them stale:
// they stay, but colliders made afterwards cook their own.

#include "Runtime/BaseClasses/BaseObject.h"

class PhysicsMemoryStream;
class PhysicsTriangleMesh;
class PhysicsConvexMesh;

class CollisionMeshData
{
public:
  CollisionMeshData() = default;
  ~CollisionMeshData() { Release(); }
  CollisionMeshData(const CollisionMeshData&) = delete;
  CollisionMeshData& operator=(const CollisionMeshData&) = delete;

  // Streams cooked while loading become meshes; a mesh made by code with shared
  // meshes already set has them marked stale.
  void Awake(AwakeReason reason);
  void MarkStale();
  void Release();
  bool HasSharedData() const;

  PhysicsConvexMesh* convexMesh = nullptr;
  PhysicsTriangleMesh* triangleMesh = nullptr;
  // Cooked on the loading thread, waiting for the awake.
  PhysicsMemoryStream* convexStream = nullptr;
  PhysicsMemoryStream* triangleStream = nullptr;
  bool isStale = false;
};

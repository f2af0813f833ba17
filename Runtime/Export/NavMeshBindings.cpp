// Script access to the level's navigation mesh and layers (ZentuEngine.NavMesh).
// Without a NavMesh the queries answer at once, as from a mesh that has nothing.
#include <limits>
#include "Runtime/Export/NavMeshPathSupport.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"

namespace
{
  // Answers navigation queries from the scene's NavMesh and reads or changes the layer settings.
  // Both are fetched again on each call and may be absent, so each function has a fallback that
  // gives the script a defined answer. Masks arrive as signed ints and are wrapped bit for bit in
  // an area filter, so -1 lets all 32 bits through.
  const float kInf = std::numeric_limits<float>::infinity();

  // The result for a search that found nothing: it fills the four fields, so the script does not
  // read leftovers, and the infinite distance compares as farther than any finite one.
  void Unreached(NavSurfaceHit* hit)
  {
    hit->position = Vector3f(kInf, kInf, kInf);
    hit->normal = Vector3f(0, 0, 0);
    hit->distance = kInf;
    hit->hit = 0;
  }

  bool Raycast(const Vector3f* source, const Vector3f* target, NavSurfaceHit* hit, int passableMask)
  {
    if (NavMesh* navMesh = GetSceneNavMesh())
      return navMesh->Raycast(*source, *target, *hit, dtAreaFilter(uint32_t(passableMask)));
    // With no mesh there is nothing to block the ray, so it ends at the target. From (0,0,0) to
    // (3,0,4) the distance is 5, and false means nothing was hit.
    hit->position = *target;
    hit->normal = Vector3f(0, 0, 0);
    hit->distance = Magnitude(*target - *source);
    hit->hit = 0;
    return false;
  }
  bool CalculatePath(const Vector3f* source, const Vector3f* target, int passableMask, MonoObject* path)
  {
    // Resolved before the mesh is looked up, so a null path raises even in a scene without a
    // NavMesh.
    NavMeshPath& native = WritablePathOrRaise(path);
    NavMesh* navMesh = GetSceneNavMesh();
    return navMesh != nullptr && navMesh->CalculatePolygonPath(*source, *target, dtAreaFilter(uint32_t(passableMask)), native) > 0;
  }
  bool FindClosestEdge(const Vector3f* source, NavSurfaceHit* hit, int passableMask)
  {
    if (NavMesh* navMesh = GetSceneNavMesh())
      return navMesh->FindClosestEdge(*source, *hit, dtAreaFilter(uint32_t(passableMask)));
    Unreached(hit);
    return false;
  }
  bool SamplePosition(const Vector3f* source, NavSurfaceHit* hit, float maxDistance, int allowedMask)
  {
    // The native call takes the filter before the distance, the reverse of the script's order.
    if (NavMesh* navMesh = GetSceneNavMesh())
      return navMesh->SamplePosition(*source, *hit, dtAreaFilter(uint32_t(allowedMask)), maxDistance);
    Unreached(hit);
    return false;
  }
  void SetLayerCost(int layer, float cost)
  {
    // Without layer settings the new cost is dropped silently, and GetLayerCost then answers 0.
    if (NavMeshLayers* layers = GetNavMeshLayers())
      layers->SetLayerCost(unsigned(layer), cost);
  }
  float GetLayerCost(int layer)
  {
    NavMeshLayers* layers = GetNavMeshLayers();
    return layers != nullptr ? layers->GetLayerCost(unsigned(layer)) : 0.0f;
  }
  int GetNavMeshLayerFromName(MonoString* name)
  {
    NavMeshLayers* layers = GetNavMeshLayers();
    // Without layer settings no name can be found, and -1 cannot be mistaken for a layer index.
    return layers != nullptr ? layers->GetNavMeshLayerFromName(MonoStringToEngineString(name)) : -1;
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.NavMesh::INTERNAL_CALL_Raycast", &Raycast);
REGISTER_INTERNAL_CALL("ZentuEngine.NavMesh::INTERNAL_CALL_CalculatePathInternal", &CalculatePath);
REGISTER_INTERNAL_CALL("ZentuEngine.NavMesh::INTERNAL_CALL_FindClosestEdge", &FindClosestEdge);
REGISTER_INTERNAL_CALL("ZentuEngine.NavMesh::INTERNAL_CALL_SamplePosition", &SamplePosition);
REGISTER_INTERNAL_CALL("ZentuEngine.NavMesh::SetLayerCost", &SetLayerCost);
REGISTER_INTERNAL_CALL("ZentuEngine.NavMesh::GetLayerCost", &GetLayerCost);
REGISTER_INTERNAL_CALL("ZentuEngine.NavMesh::GetNavMeshLayerFromName", &GetNavMeshLayerFromName);

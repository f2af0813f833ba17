// Script access to the physics world (ZentuEngine.Physics): the world settings and the
// scene queries. A direction of length 1e-5 or less never reaches the scene: rays and
// casts answer false (the hit's collider null) or an empty array.
#include <vector>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsScripting.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Gives scripts the global physics settings and the scene queries, all answered by the single
  // PhysicsManager. The settings are plain forwards with no object to resolve. Queries with a
  // direction first measure it against this limit, then divide by its length, so the scene
  // receives unit directions and the division never meets a length near zero. Results are
  // converted on the way out: one hit into the caller's ScriptRaycastHit, several hits or
  // colliders into a new managed array.
  constexpr float kShortDirection = 1e-5f;

  // The manager is fetched anew for each call, so no pointer to it is kept between script calls.
  PhysicsManager& Manager() { return GetPhysicsManager(); }

  // Gravity crosses by pointer, since it is a vector; the scalar settings below are passed and
  // returned by value.
  void GetGravity(Vector3f* out) { *out = Manager().GetGravity(); }
  void SetGravity(const Vector3f* value) { Manager().SetGravity(*value); }
  float GetMinPenetration() { return Manager().GetMinPenetrationForPenalty(); }
  void SetMinPenetration(float v) { Manager().SetMinPenetrationForPenalty(v); }
  float GetBounceThreshold() { return Manager().GetBounceThreshold(); }
  void SetBounceThreshold(float v) { Manager().SetBounceThreshold(v); }
  float GetSleepVelocity() { return Manager().GetSleepVelocity(); }
  void SetSleepVelocity(float v) { Manager().SetSleepVelocity(v); }
  float GetSleepAngularVelocity() { return Manager().GetSleepAngularVelocity(); }
  void SetSleepAngularVelocity(float v) { Manager().SetSleepAngularVelocity(v); }
  float GetMaxAngularVelocity() { return Manager().GetMaxAngularVelocity(); }
  void SetMaxAngularVelocity(float v) { Manager().SetMaxAngularVelocity(v); }
  int GetSolverIterationCount() { return Manager().GetSolverIterationCount(); }
  void SetSolverIterationCount(int v) { Manager().SetSolverIterationCount(v); }
  // This pair is detached from the manager: reading gives 0 whatever was written before, and a
  // written value is dropped.
  float GetPenetrationPenaltyForce() { return 0; }
  void SetPenetrationPenaltyForce(float) {}

  // Finds one hit along a ray and reports it through hit. Because the direction is normalised, its
  // length does not affect the reach: (0, 0, 2) and (0, 0, 1) both query along (0, 0, 1) with the
  // same distance. A direction such as (0, 0, 1e-6) returns false without a query.
  bool RaycastCall(const Vector3f* origin, const Vector3f* direction, ScriptRaycastHit* hit, float distance, int layerMask)
  {
    // Cleared before any early return, so a false result leaves no collider from an earlier call
    // in the caller's struct. The other fields of hit are written only on success.
    hit->collider = nullptr;
    float length = Magnitude(*direction);
    if (length <= kShortDirection)
      return false;
    // The query fills a native RaycastHit, which is converted only after success; on a miss its
    // content is never used.
    RaycastHit found;
    if (!Manager().Raycast(Ray(*origin, *direction / length), distance, found, layerMask))
      return false;
    *hit = ToScriptHit(found);
    return true;
  }

  // Works as RaycastCall does, but sweeps a capsule given by the points p1 and p2 and a radius.
  // Only the direction is normalised; points, radius and distance go to the manager as they came.
  bool CapsuleCastCall(const Vector3f* p1, const Vector3f* p2, float radius, const Vector3f* direction, ScriptRaycastHit* hit, float distance, int layerMask)
  {
    // A miss and a too short direction look alike to the script: both give false with a null
    // collider.
    hit->collider = nullptr;
    float length = Magnitude(*direction);
    if (length <= kShortDirection)
      return false;
    RaycastHit found;
    if (!Manager().CapsuleCast(*p1, *p2, radius, *direction / length, distance, found, layerMask))
      return false;
    *hit = ToScriptHit(found);
    return true;
  }

  // The yes or no form of the ray query: there is no hit struct to clear or fill, so the manager's
  // answer is returned directly.
  bool RaycastTestCall(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask)
  {
    float length = Magnitude(*direction);
    if (length <= kShortDirection)
      return false;
    return Manager().RaycastTest(Ray(*origin, *direction / length), distance, layerMask);
  }

  // Collects the hits along the ray into a new managed array. The caller gets an empty array, not
  // null, for a too short direction, so scripts can loop over the result without a check.
  MonoArray* RaycastAllCall(const Vector3f* origin, const Vector3f* direction, float distance, int layerMask)
  {
    float length = Magnitude(*direction);
    if (length <= kShortDirection)
      return RaycastHitsToScriptArray(std::vector<RaycastHit>());
    std::vector<RaycastHit> hits = Manager().RaycastAll(Ray(*origin, *direction / length), distance, layerMask);
    return RaycastHitsToScriptArray(hits);
  }

  // A sphere has no direction, so no length test is needed. The native list holds collider
  // pointers, which are turned into a managed array for the script.
  MonoArray* OverlapSphereCall(const Vector3f* position, float radius, int layerMask)
  {
    std::vector<Collider*> colliders = Manager().OverlapSphere(*position, radius, layerMask);
    return CollidersToScriptArray(colliders);
  }

  // The capsule counterpart of RaycastAllCall, with the same length test and the same empty array
  // when the direction is too short.
  MonoArray* CapsuleCastAllCall(const Vector3f* p1, const Vector3f* p2, float radius, const Vector3f* direction, float distance, int layerMask)
  {
    float length = Magnitude(*direction);
    if (length <= kShortDirection)
      return RaycastHitsToScriptArray(std::vector<RaycastHit>());
    std::vector<RaycastHit> hits = Manager().CapsuleCastAll(*p1, *p2, radius, *direction / length, distance, layerMask);
    return RaycastHitsToScriptArray(hits);
  }

  // The two overlap checks answer only whether something was found and build no array, which makes
  // them the lighter choice when the colliders themselves are not needed.
  bool CheckSphereCall(const Vector3f* position, float radius, int layerMask) { return Manager().CheckSphere(*position, radius, layerMask); }
  bool CheckCapsuleCall(const Vector3f* start, const Vector3f* end, float radius, int layerMask) { return Manager().CheckCapsule(*start, *end, radius, layerMask); }

  // Switches collisions between two particular colliders off or, with ignore false, on again. Both
  // wrappers must resolve before the manager is called, so a bad argument changes nothing.
  void IgnoreCollisionCall(MonoObject* collider1, MonoObject* collider2, bool ignore)
  {
    // The second collider is resolved first, so when both arguments are invalid the exception
    // raised is the one for collider2.
    Collider* second = ResolveScriptObjectOrRaise<Collider>(collider2);
    Collider* first = ResolveScriptObjectOrRaise<Collider>(collider1);
    Manager().IgnoreCollision(*first, *second, ignore);
  }

  // Layers are passed as indices, not as a mask like the layerMask of the queries, and any range
  // check is left to the manager.
  void IgnoreLayerCollisionCall(int layer1, int layer2, bool ignore) { Manager().IgnoreLayerCollision(layer1, layer2, ignore); }
  bool GetIgnoreLayerCollisionCall(int layer1, int layer2) { return Manager().GetIgnoreLayerCollision(layer1, layer2); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Physics::INTERNAL_get_gravity", &GetGravity);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::INTERNAL_set_gravity", &SetGravity);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::get_minPenetrationForPenalty", &GetMinPenetration);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::set_minPenetrationForPenalty", &SetMinPenetration);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::get_bounceThreshold", &GetBounceThreshold);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::set_bounceThreshold", &SetBounceThreshold);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::get_sleepVelocity", &GetSleepVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::set_sleepVelocity", &SetSleepVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::get_sleepAngularVelocity", &GetSleepAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::set_sleepAngularVelocity", &SetSleepAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::get_maxAngularVelocity", &GetMaxAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::set_maxAngularVelocity", &SetMaxAngularVelocity);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::get_solverIterationCount", &GetSolverIterationCount);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::set_solverIterationCount", &SetSolverIterationCount);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::INTERNAL_CALL_Internal_Raycast", &RaycastCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast", &CapsuleCastCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::INTERNAL_CALL_Internal_RaycastTest", &RaycastTestCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::INTERNAL_CALL_RaycastAll", &RaycastAllCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::INTERNAL_CALL_OverlapSphere", &OverlapSphereCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::INTERNAL_CALL_CapsuleCastAll", &CapsuleCastAllCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::INTERNAL_CALL_CheckSphere", &CheckSphereCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::INTERNAL_CALL_CheckCapsule", &CheckCapsuleCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::get_penetrationPenaltyForce", &GetPenetrationPenaltyForce);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::set_penetrationPenaltyForce", &SetPenetrationPenaltyForce);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::IgnoreCollision", &IgnoreCollisionCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::IgnoreLayerCollision", &IgnoreLayerCollisionCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Physics::GetIgnoreLayerCollision", &GetIgnoreLayerCollisionCall);

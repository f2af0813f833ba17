// Script access to navigation agents (ZentuEngine.NavMeshAgent): 57 calls in the
// order scripts register them. A null NavMeshPath argument raises "(null)".
#include "Runtime/Export/NavMeshPathSupport.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/NavMesh/NavMeshAgent.h"

namespace
{
  // Passes script calls to the native navigation agent, which Self finds again for each call, so
  // no agent state is kept here. Plain values travel by value, while vectors and hit results
  // travel through pointers that are dereferenced without a null check, so the script side must
  // supply valid addresses. Path arguments are script objects and are turned into native paths
  // after the agent has been resolved. The macro at the end ties the functions to their script
  // names, and each function's parameters and return type must agree with the script's
  // declaration.
  NavMeshAgent& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<NavMeshAgent>(self); }

  // Backs the SetDestination method, which hands the agent's yes or no answer back to the script.
  bool SetDestination(MonoObject* self, const Vector3f* target) { return Self(self).SetDestination(*target); }
  void GetDestination(MonoObject* self, Vector3f* out) { *out = Self(self).GetDestination(); }
  // Backs the destination property. It makes the same native call as SetDestination but drops the
  // result, because a property setter has no return value.
  void SetDestinationProperty(MonoObject* self, const Vector3f* target) { Self(self).SetDestination(*target); }
  float GetStoppingDistance(MonoObject* self) { return Self(self).GetStoppingDistance(); }
  void SetStoppingDistance(MonoObject* self, float v) { Self(self).SetStoppingDistance(v); }
  void GetVelocity(MonoObject* self, Vector3f* out) { *out = Self(self).GetVelocity(); }
  void SetVelocity(MonoObject* self, const Vector3f* v) { Self(self).SetVelocity(*v); }
  void GetNextPosition(MonoObject* self, Vector3f* out) { *out = Self(self).GetNextPosition(); }
  void SetNextPosition(MonoObject* self, const Vector3f* v) { Self(self).SetNextPosition(*v); }
  void GetSteeringTarget(MonoObject* self, Vector3f* out) { *out = Self(self).GetSteeringTarget(); }
  void GetDesiredVelocity(MonoObject* self, Vector3f* out) { *out = Self(self).GetDesiredVelocity(); }
  float GetRemainingDistance(MonoObject* self) { return Self(self).GetRemainingDistance(); }
  float GetBaseOffset(MonoObject* self) { return Self(self).GetBaseOffset(); }
  void SetBaseOffset(MonoObject* self, float v) { Self(self).SetBaseOffset(v); }
  bool GetIsOnOffMeshLink(MonoObject* self) { return Self(self).IsOnOffMeshLink(); }
  void ActivateCurrentOffMeshLink(MonoObject* self, bool activated) { Self(self).ActivateCurrentOffMeshLink(activated); }
  // The link data is returned by value as a struct, so its layout has to match the struct the
  // script declares.
  OffMeshLinkData GetCurrentOffMeshLinkData(MonoObject* self) { return Self(self).GetCurrentOffMeshLinkData(); }
  void CompleteOffMeshLink(MonoObject* self) { Self(self).CompleteOffMeshLink(); }
  bool GetAutoTraverseOffMeshLink(MonoObject* self) { return Self(self).GetAutoTraverseOffMeshLink(); }
  void SetAutoTraverseOffMeshLink(MonoObject* self, bool v) { Self(self).SetAutoTraverseOffMeshLink(v); }
  bool GetAutoRepath(MonoObject* self) { return Self(self).GetAutoRepath(); }
  void SetAutoRepath(MonoObject* self, bool v) { Self(self).SetAutoRepath(v); }
  bool GetHasPath(MonoObject* self) { return Self(self).HasPath(); }
  bool GetPathPending(MonoObject* self) { return Self(self).PathPending(); }
  bool GetIsPathStale(MonoObject* self) { return Self(self).IsPathStale(); }
  // The status crosses as a plain int, so its numbers have to agree with the values the script
  // side uses.
  int GetPathStatus(MonoObject* self) { return Self(self).GetPathStatus(); }
  void GetPathEndPosition(MonoObject* self, Vector3f* out) { *out = Self(self).GetPathEndPosition(); }
  void Move(MonoObject* self, const Vector3f* offset) { Self(self).Move(*offset); }
  void Stop(MonoObject* self, bool stopUpdates) { Self(self).Stop(stopUpdates); }
  void Resume(MonoObject* self) { Self(self).Resume(); }
  void ResetPath(MonoObject* self) { Self(self).ResetPath(); }
  // Gives the agent an existing path. The path is only handed over as input here, so
  // NativePathOrRaise is used and not the writable variant.
  bool SetPath(MonoObject* self, MonoObject* path)
  {
    // Resolving the agent in its own statement fixes the order of errors: with both a bad agent
    // and a null path, the agent's error is raised.
    NavMeshAgent& agent = Self(self);
    return agent.SetPath(NativePathOrRaise(path));
  }
  // The reverse of SetPath: the agent's current path is written into the script's path object,
  // which is why a writable native path is requested.
  void CopyPathTo(MonoObject* self, MonoObject* path)
  {
    NavMeshAgent& agent = Self(self);
    agent.CopyPathTo(WritablePathOrRaise(path));
  }
  // Scripts know this as FindClosestEdge, while the agent's function is called DistanceToEdge. The
  // details are written to the caller's hit, and the return value passes through.
  bool FindClosestEdge(MonoObject* self, NavSurfaceHit* hit) { return Self(self).DistanceToEdge(*hit); }
  // Takes only a target, as the agent itself is the start. The NavMesh version takes a source and
  // a layer mask as well.
  bool Raycast(MonoObject* self, const Vector3f* target, NavSurfaceHit* hit) { return Self(self).Raycast(*target, *hit); }
  // Computes a path to target and writes it into the script's path object. The agent is not told
  // to follow it here; that takes SetPath.
  bool CalculatePath(MonoObject* self, const Vector3f* target, MonoObject* path)
  {
    NavMeshAgent& agent = Self(self);
    // The native call returns a number and the script wants a bool: 0 or less becomes false, while
    // 3 becomes true.
    return agent.CalculatePolygonPath(*target, WritablePathOrRaise(path)) > 0;
  }
  bool SamplePathPosition(MonoObject* self, int passableMask, float maxDistance, NavSurfaceHit* hit)
  {
    // Scripts hold masks as signed ints. The cast keeps the bits, so -1 becomes 0xFFFFFFFF with
    // all 32 layer bits set.
    return Self(self).SamplePathPosition(uint32_t(passableMask), maxDistance, *hit);
  }
  // The layer is an index and not a mask. A negative one turns into a very large unsigned number,
  // so -1 arrives as 4294967295.
  void SetLayerCost(MonoObject* self, int layer, float cost) { Self(self).SetLayerCost(unsigned(layer), cost); }
  float GetLayerCost(MonoObject* self, int layer) { return Self(self).GetLayerCost(unsigned(layer)); }
  // A mask with its top bit set reaches the script as a negative number, so 0xFFFFFFFF reads as
  // -1. SetWalkableMask casts the other way, and a mask that is read and written back keeps its
  // bits.
  int GetWalkableMask(MonoObject* self) { return int(Self(self).GetWalkableMask()); }
  void SetWalkableMask(MonoObject* self, int mask) { Self(self).SetWalkableMask(uint32_t(mask)); }
  float GetSpeed(MonoObject* self) { return Self(self).GetSpeed(); }
  void SetSpeed(MonoObject* self, float v) { Self(self).SetSpeed(v); }
  float GetAngularSpeed(MonoObject* self) { return Self(self).GetAngularSpeed(); }
  void SetAngularSpeed(MonoObject* self, float v) { Self(self).SetAngularSpeed(v); }
  float GetAcceleration(MonoObject* self) { return Self(self).GetAcceleration(); }
  void SetAcceleration(MonoObject* self, float v) { Self(self).SetAcceleration(v); }
  bool GetUpdatePosition(MonoObject* self) { return Self(self).GetUpdatePosition(); }
  void SetUpdatePosition(MonoObject* self, bool v) { Self(self).SetUpdatePosition(v); }
  bool GetUpdateRotation(MonoObject* self) { return Self(self).GetUpdateRotation(); }
  void SetUpdateRotation(MonoObject* self, bool v) { Self(self).SetUpdateRotation(v); }
  float GetRadius(MonoObject* self) { return Self(self).GetRadius(); }
  void SetRadius(MonoObject* self, float v) { Self(self).SetRadius(v); }
  float GetHeight(MonoObject* self) { return Self(self).GetHeight(); }
  void SetHeight(MonoObject* self, float v) { Self(self).SetHeight(v); }
  // The avoidance type is an int in both directions and is not range checked here, so any number
  // the script sends reaches the agent.
  int GetObstacleAvoidanceType(MonoObject* self) { return Self(self).GetObstacleAvoidanceType(); }
  void SetObstacleAvoidanceType(MonoObject* self, int v) { Self(self).SetObstacleAvoidanceType(v); }
}

// Joins the class prefix and name as adjacent string literals, so name must be a literal and not a
// variable. For example, "get_speed" becomes "ZentuEngine.NavMeshAgent::get_speed". The function
// name is given without an ampersand, as the macro adds it.
#define NAVMESHAGENT_CALL(name, fn) REGISTER_INTERNAL_CALL("ZentuEngine.NavMeshAgent::" name, &fn)
NAVMESHAGENT_CALL("INTERNAL_CALL_SetDestination", SetDestination);
NAVMESHAGENT_CALL("INTERNAL_get_destination", GetDestination);
// The property needs the variant that returns nothing. The bool SetDestination is registered two
// lines above for the method.
NAVMESHAGENT_CALL("INTERNAL_set_destination", SetDestinationProperty);
NAVMESHAGENT_CALL("get_stoppingDistance", GetStoppingDistance);
NAVMESHAGENT_CALL("set_stoppingDistance", SetStoppingDistance);
NAVMESHAGENT_CALL("INTERNAL_get_velocity", GetVelocity);
NAVMESHAGENT_CALL("INTERNAL_set_velocity", SetVelocity);
NAVMESHAGENT_CALL("INTERNAL_get_nextPosition", GetNextPosition);
NAVMESHAGENT_CALL("INTERNAL_set_nextPosition", SetNextPosition);
NAVMESHAGENT_CALL("INTERNAL_get_steeringTarget", GetSteeringTarget);
NAVMESHAGENT_CALL("INTERNAL_get_desiredVelocity", GetDesiredVelocity);
NAVMESHAGENT_CALL("get_remainingDistance", GetRemainingDistance);
NAVMESHAGENT_CALL("get_baseOffset", GetBaseOffset);
NAVMESHAGENT_CALL("set_baseOffset", SetBaseOffset);
NAVMESHAGENT_CALL("get_isOnOffMeshLink", GetIsOnOffMeshLink);
NAVMESHAGENT_CALL("ActivateCurrentOffMeshLink", ActivateCurrentOffMeshLink);
// The script name ends in Internal and the C++ name does not. The string is what has to match the
// script's declaration.
NAVMESHAGENT_CALL("GetCurrentOffMeshLinkDataInternal", GetCurrentOffMeshLinkData);
NAVMESHAGENT_CALL("CompleteOffMeshLink", CompleteOffMeshLink);
NAVMESHAGENT_CALL("get_autoTraverseOffMeshLink", GetAutoTraverseOffMeshLink);
NAVMESHAGENT_CALL("set_autoTraverseOffMeshLink", SetAutoTraverseOffMeshLink);
NAVMESHAGENT_CALL("get_autoRepath", GetAutoRepath);
NAVMESHAGENT_CALL("set_autoRepath", SetAutoRepath);
NAVMESHAGENT_CALL("get_hasPath", GetHasPath);
NAVMESHAGENT_CALL("get_pathPending", GetPathPending);
NAVMESHAGENT_CALL("get_isPathStale", GetIsPathStale);
NAVMESHAGENT_CALL("get_pathStatus", GetPathStatus);
NAVMESHAGENT_CALL("INTERNAL_get_pathEndPosition", GetPathEndPosition);
NAVMESHAGENT_CALL("INTERNAL_CALL_Move", Move);
NAVMESHAGENT_CALL("Stop", Stop);
NAVMESHAGENT_CALL("Resume", Resume);
NAVMESHAGENT_CALL("ResetPath", ResetPath);
NAVMESHAGENT_CALL("SetPath", SetPath);
NAVMESHAGENT_CALL("CopyPathTo", CopyPathTo);
NAVMESHAGENT_CALL("FindClosestEdge", FindClosestEdge);
NAVMESHAGENT_CALL("INTERNAL_CALL_Raycast", Raycast);
// The names differ here too: CalculatePath serves the script's CalculatePathInternal.
NAVMESHAGENT_CALL("INTERNAL_CALL_CalculatePathInternal", CalculatePath);
NAVMESHAGENT_CALL("SamplePathPosition", SamplePathPosition);
NAVMESHAGENT_CALL("SetLayerCost", SetLayerCost);
NAVMESHAGENT_CALL("GetLayerCost", GetLayerCost);
NAVMESHAGENT_CALL("get_walkableMask", GetWalkableMask);
NAVMESHAGENT_CALL("set_walkableMask", SetWalkableMask);
NAVMESHAGENT_CALL("get_speed", GetSpeed);
NAVMESHAGENT_CALL("set_speed", SetSpeed);
NAVMESHAGENT_CALL("get_angularSpeed", GetAngularSpeed);
NAVMESHAGENT_CALL("set_angularSpeed", SetAngularSpeed);
NAVMESHAGENT_CALL("get_acceleration", GetAcceleration);
NAVMESHAGENT_CALL("set_acceleration", SetAcceleration);
NAVMESHAGENT_CALL("get_updatePosition", GetUpdatePosition);
NAVMESHAGENT_CALL("set_updatePosition", SetUpdatePosition);
NAVMESHAGENT_CALL("get_updateRotation", GetUpdateRotation);
NAVMESHAGENT_CALL("set_updateRotation", SetUpdateRotation);
NAVMESHAGENT_CALL("get_radius", GetRadius);
NAVMESHAGENT_CALL("set_radius", SetRadius);
NAVMESHAGENT_CALL("get_height", GetHeight);
NAVMESHAGENT_CALL("set_height", SetHeight);
NAVMESHAGENT_CALL("get_obstacleAvoidanceType", GetObstacleAvoidanceType);
NAVMESHAGENT_CALL("set_obstacleAvoidanceType", SetObstacleAvoidanceType);

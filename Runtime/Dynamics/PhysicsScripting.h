#pragma once
// Physics values in their script forms: the "Collision" object a script's OnCollision*
// handler receives (built from the event being delivered, seen from the receiver),
// RaycastHit records with their colliders' script objects, collider arrays.

#include <vector>
#include "Runtime/Dynamics/PhysicsManager.h"

class Collider;
struct MonoArray;
struct MonoObject;

// The managed RaycastHit's layout.
struct ScriptRaycastHit
{
  Vector3f point;
  Vector3f normal;
  UInt32 faceID;
  float distance;
  Vector2f uv;
  MonoObject* collider;
};

ScriptRaycastHit ToScriptHit(const RaycastHit& hit);
MonoArray* RaycastHitsToScriptArray(const std::vector<RaycastHit>& hits);
MonoArray* CollidersToScriptArray(const std::vector<Collider*>& colliders);

MonoObject* CollisionToScript(CollisionEvent& event);
// Installs and removes the scripting host's collision conversion.
void InstallCollisionScripting();
void RemoveCollisionScripting();

#pragma once
// The physics part of the game description (see GameDescription.h):
//   asset PhysicMaterial Bouncy   (dynamicFriction, staticFriction, bounciness,
//     bounciness = 0.9              frictionCombine and bounceCombine: 0 average,
//     bounceCombine = 3             1 minimum, 2 multiply, 3 maximum)
//   object ...
//     collider = box <x> <y> <z> [trigger]   (a BoxCollider of that size; or
//                                 "sphere <radius>", "capsule <radius> <height>")
//     physicMaterial = Bouncy    (the collider's shared material)
//     rigidbody = <mass> [kinematic] [continuous | continuousDynamic]
//                                 (a Rigidbody, after the collider; its collision
//                                 detection mode 1 or 2)
//     particleCollider = <bounce> [message]   (a WorldParticleCollider for the object's legacy
//                                 emitter: its bounce factor; "message" sends
//                                 "OnParticleCollision")

#include <functional>
#include <map>
#include <string>
#include <vector>
#include "SampleGame/Builder/GameDescription.h"

class Component;
class GameObject;
class Object;

typedef std::function<Object*(int classID)> MakeObjectFunction;

bool IsPhysicsObjectField(const std::string& key);
Object* MakeDescribedPhysicMaterial(const DescribedAsset& described, const MakeObjectFunction& make, std::string& problem);
// Adds the described collider and body to the GameObject; they are appended to components.
bool MakePhysicsComponents(const DescribedObject& described, const std::map<std::string, Object*>& named, const MakeObjectFunction& make,
                           GameObject& gameObject, std::vector<Component*>& components, std::string& problem);

#pragma once
// The primitive GameObjects (mesh, collider and renderer with the built-in
// resources reached through PrimitiveServices). Main thread only.

class Object;
class GameObject;

enum PrimitiveType
{
  kPrimitiveSphere = 0,
  kPrimitiveCapsule = 1,
  kPrimitiveCylinder = 2,
  kPrimitiveCube = 3,
  kPrimitivePlane = 4
};

// Null for a type outside PrimitiveType.
GameObject* CreatePrimitive(int type);
void ResetAndAwakeObject(Object* object);

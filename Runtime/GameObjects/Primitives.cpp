/*
 * Builds a primitive GameObject from a table row, then gives it a mesh, a freshly reset collider
 * and a material.
 */
#include "Runtime/GameObjects/Primitives.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/PrimitiveServices.h"

namespace
{
  struct PrimitiveRow
  {
    const char* name;
    const char* collider;
    const char* mesh;
  };
  // Indexed by PrimitiveType, so the row order must match the enum: type 3 gives "Cube" with a
  // BoxCollider.
  const PrimitiveRow kPrimitives[] = {
    { "Sphere", "SphereCollider", "New-Sphere.fbx" },
    { "Capsule", "CapsuleCollider", "New-Capsule.fbx" },
    { "Cylinder", "CapsuleCollider", "New-Cylinder.fbx" },
    { "Cube", "BoxCollider", "Cube.fbx" },
    { "Plane", "MeshCollider", "New-Plane.fbx" },
  };
}

void ResetAndAwakeObject(Object* object)
{
  if (object == nullptr)
    return;
  object->Reset();
  object->ResetFromContext();
  object->Awake(kAwakeNoReason);
}

GameObject* CreatePrimitive(int type)
{
  // The limit follows the table: five rows accept types 0 to 4.
  if (type < 0 || type >= int(sizeof(kPrimitives) / sizeof(kPrimitives[0])))
    return nullptr;
  const PrimitiveRow& row = kPrimitives[type];
  // The typed null ends the list of class names.
  GameObject* gameObject = CreateGameObjectWithComponents(MakeEngineString(row.name), "MeshFilter", row.collider, "MeshRenderer", static_cast<const char*>(nullptr));
  if (gameObject == nullptr)
    return nullptr;
  PrimitiveServices* services = GetPrimitiveServices();
  Component* filter = gameObject->FindComponentByClass(ClassID::MeshFilter);
  // Without services the GameObject is still returned, but with no mesh or material assigned.
  if (filter != nullptr && services != nullptr)
    services->SetSharedMesh(*filter, services->GetBuiltinResource(ClassID::Mesh, MakeEngineString(row.mesh)));
  // Runs after the mesh is set, so a Reset that looks at the mesh filter finds it there. The base
  // class lookup finds whichever collider the row named.
  ResetAndAwakeObject(gameObject->FindComponentByClass(ClassID::Collider));
  Component* renderer = gameObject->FindComponentByClass(ClassID::Renderer);
  if (renderer != nullptr && services != nullptr)
    services->SetMaterial(*renderer, services->GetBuiltinResource(ClassID::Material, MakeEngineString("Default-Diffuse.mat")), 0);
  return gameObject;
}

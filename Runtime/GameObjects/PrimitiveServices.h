#pragma once
// What primitives need from the resource, mesh and renderer code above this layer: the
// built-in resources by class and name, and handing the mesh and the material on.
// MeshFilter's class start-up installs them.

#include "Runtime/Utilities/EngineString.h"

class Object;
class Component;

class PrimitiveServices
{
public:
  virtual ~PrimitiveServices() {}
  // Null when there is no such built-in resource.
  virtual Object* GetBuiltinResource(int classID, const EngineString& name) = 0;
  virtual void SetSharedMesh(Component& meshFilter, Object* mesh) = 0;
  virtual void SetMaterial(Component& renderer, Object* material, int index) = 0;
};

// Null uninstalls.
void SetPrimitiveServices(PrimitiveServices* services);
PrimitiveServices* GetPrimitiveServices();

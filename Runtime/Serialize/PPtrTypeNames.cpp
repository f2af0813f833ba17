/*
 * Builds the type names of reference fields and defines one accessor for each listed class.
 */
#include "Runtime/Serialize/PPtrTypeNames.h"

EngineString MakePPtrTypeName(const char* className)
{
  EngineString name{STLAllocator<char>(kMemPermanent)};
  name += "PPtr<";
  name += className;
  name += ">";
  return name;
}

// CLASS is both pasted into the function name and turned into the string, so Mesh defines
// GetPPtrMeshTypeName. The static string keeps the returned pointer valid.
#define ENGINE_PPTR_TYPE_NAME_PROVIDER(CLASS) \
  const char* GetPPtr##CLASS##TypeName() \
  { \
    static const EngineString name = MakePPtrTypeName(#CLASS); \
    return name.c_str(); \
  }

ENGINE_PPTR_TYPE_NAME_PROVIDER(Object)
ENGINE_PPTR_TYPE_NAME_PROVIDER(MonoScript)
ENGINE_PPTR_TYPE_NAME_PROVIDER(Transform)
ENGINE_PPTR_TYPE_NAME_PROVIDER(Material)
ENGINE_PPTR_TYPE_NAME_PROVIDER(Texture)
ENGINE_PPTR_TYPE_NAME_PROVIDER(Texture2D)
ENGINE_PPTR_TYPE_NAME_PROVIDER(Mesh)
ENGINE_PPTR_TYPE_NAME_PROVIDER(AudioClip)
ENGINE_PPTR_TYPE_NAME_PROVIDER(Flare)
ENGINE_PPTR_TYPE_NAME_PROVIDER(PhysicMaterial)
ENGINE_PPTR_TYPE_NAME_PROVIDER(GameObject)
ENGINE_PPTR_TYPE_NAME_PROVIDER(Component)

// Script access to terrain colliders (ZentuEngine.TerrainCollider): the terrain data.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
  // Lets scripts read and replace the terrain data a native collider uses; both directions start
  // at Self, which raises for a missing collider.
  TerrainCollider& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<TerrainCollider>(self); }

  MonoObject* GetTerrainData(MonoObject* self)
  {
    TerrainData* data = Self(self).GetTerrainData();
    // A collider without data gives the script a plain null, with no wrapper made.
    return data != nullptr ? GetOrCreateScriptWrapper(data) : nullptr;
  }
  void SetTerrainData(MonoObject* self, MonoObject* data)
  {
    TerrainCollider& collider = Self(self);
    // Missing data does not raise here, unlike a missing collider.
    collider.SetTerrainData(ResolveScriptObject<TerrainData>(data));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.TerrainCollider::get_terrainData", &GetTerrainData);
REGISTER_INTERNAL_CALL("ZentuEngine.TerrainCollider::set_terrainData", &SetTerrainData);

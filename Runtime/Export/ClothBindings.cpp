// Script access to cloth (ZentuEngine.Cloth).
#include <cstring>
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Resolves the cloth for the accessors below and raises for an invalid object. VectorArray is
  // thus reached only with the buffer of a resolved cloth.
  Cloth& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Cloth>(self); }

  // The whole buffer, capacity included (its tail is zero until the cloth tears into it).
  MonoArray* VectorArray(const dynamic_array<Vector3f>& buffer)
  {
    // Without the managed vector class no array can be typed, so the script gets null in that
    // case. An empty buffer is different: it gives an array of length 0.
    MonoClass* klass = GetCommonScriptingClasses().vector3;
    if (klass == nullptr)
      return nullptr;
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, buffer.size());
    // The copy is skipped when the allocation gave nothing or there are no elements to copy.
    // Otherwise the bytes are moved in one block, 100 vectors of three floats being 100 * 12 =
    // 1200 bytes. That requires the managed vector to have exactly the size and field order of
    // Vector3f.
    if (array != nullptr && !buffer.empty())
      std::memcpy(GetMonoArrayElements<uint8_t>(array), buffer.data(), buffer.size() * sizeof(Vector3f));
    return array;
  }

  float GetBendingStiffness(MonoObject* self) { return Self(self).GetBendingStiffness(); }
  void SetBendingStiffness(MonoObject* self, float v) { Self(self).SetBendingStiffness(v); }
  float GetStretchingStiffness(MonoObject* self) { return Self(self).GetStretchingStiffness(); }
  void SetStretchingStiffness(MonoObject* self, float v) { Self(self).SetStretchingStiffness(v); }
  float GetDamping(MonoObject* self) { return Self(self).GetDamping(); }
  void SetDamping(MonoObject* self, float v) { Self(self).SetDamping(v); }
  float GetThickness(MonoObject* self) { return Self(self).GetThickness(); }
  void SetThickness(MonoObject* self, float v) { Self(self).SetThickness(v); }
  void GetExternalAcceleration(MonoObject* self, Vector3f* out) { *out = Self(self).GetExternalAcceleration(); }
  void SetExternalAcceleration(MonoObject* self, const Vector3f* v) { Self(self).SetExternalAcceleration(*v); }
  void GetRandomAcceleration(MonoObject* self, Vector3f* out) { *out = Self(self).GetRandomAcceleration(); }
  void SetRandomAcceleration(MonoObject* self, const Vector3f* v) { Self(self).SetRandomAcceleration(*v); }
  // The switches and stiffness values are scalars and cross by value, unlike the two accelerations
  // above, which use an address.
  bool GetUseGravity(MonoObject* self) { return Self(self).GetUseGravity(); }
  void SetUseGravity(MonoObject* self, bool v) { Self(self).SetUseGravity(v); }
  bool GetSelfCollision(MonoObject* self) { return Self(self).GetSelfCollision(); }
  void SetSelfCollision(MonoObject* self, bool v) { Self(self).SetSelfCollision(v); }
  bool GetEnabled(MonoObject* self) { return Self(self).GetEnabled(); }
  void SetEnabled(MonoObject* self, bool v) { Self(self).SetEnabled(v); }
  // Each read allocates a new array and copies the buffer, so a script should keep the result in a
  // variable instead of reading the property inside a loop. Changes to the array do not reach the
  // cloth, and there is no setter for vertices or normals.
  MonoArray* GetVertices(MonoObject* self) { return VectorArray(Self(self).GetVertices()); }
  // Normals go through the same copy, so here too the array's length is that of the buffer and can
  // exceed the number of vertices in use.
  MonoArray* GetNormals(MonoObject* self) { return VectorArray(Self(self).GetNormals()); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::get_bendingStiffness", &GetBendingStiffness);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::set_bendingStiffness", &SetBendingStiffness);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::get_stretchingStiffness", &GetStretchingStiffness);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::set_stretchingStiffness", &SetStretchingStiffness);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::get_damping", &GetDamping);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::set_damping", &SetDamping);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::get_thickness", &GetThickness);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::set_thickness", &SetThickness);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::INTERNAL_get_externalAcceleration", &GetExternalAcceleration);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::INTERNAL_set_externalAcceleration", &SetExternalAcceleration);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::INTERNAL_get_randomAcceleration", &GetRandomAcceleration);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::INTERNAL_set_randomAcceleration", &SetRandomAcceleration);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::get_useGravity", &GetUseGravity);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::set_useGravity", &SetUseGravity);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::get_selfCollision", &GetSelfCollision);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::set_selfCollision", &SetSelfCollision);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::get_enabled", &GetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::set_enabled", &SetEnabled);
// Arrays are returned as object references, so these two use the plain get_ name although their
// elements are structs.
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::get_vertices", &GetVertices);
REGISTER_INTERNAL_CALL("ZentuEngine.Cloth::get_normals", &GetNormals);

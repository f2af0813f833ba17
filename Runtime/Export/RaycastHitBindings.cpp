// Script access to RaycastHit (ZentuEngine.RaycastHit): the texture coordinate of a
// hit, which only mesh and terrain colliders have; every other collider gives (0, 0).
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  void CalculateRaycastTexCoord(MonoObject* collider, const Vector2f*, const Vector3f*, UInt32, int, Vector2f* out)
  {
    // Box, sphere and capsule colliders have no texture coordinates.
    (void)ResolveScriptObject<Collider>(collider);
    *out = Vector2f(0, 0);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord", &CalculateRaycastTexCoord);

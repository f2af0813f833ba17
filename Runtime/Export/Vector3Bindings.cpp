// The native side of ZentuEngine.Vector3: the operations that need more than arithmetic.
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  // Exposes the vector math helpers to scripts, taking inputs by address and either returning a
  // vector or changing the caller's vectors in place.
  Vector3f Vector3Slerp(const Vector3f* from, const Vector3f* to, float t)
  {
    // Clamping keeps the result between the two ends: a t of 1.5 acts as 1 and -0.2 as 0.
    return SlerpVector3f(*from, *to, Clamp01(t));
  }

  // Both vectors are input and output, so the script's own values are overwritten.
  void Vector3OrthoNormalize2(Vector3f* normal, Vector3f* tangent)
  {
    OrthoNormalizePair(normal, tangent);
  }

  void Vector3OrthoNormalize3(Vector3f* normal, Vector3f* tangent, Vector3f* binormal)
  {
    OrthoNormalizeTriple(normal, tangent, binormal);
  }

  Vector3f Vector3RotateTowards(const Vector3f* current, const Vector3f* target, float maxRadiansDelta, float maxMagnitudeDelta)
  {
    // Both limits are passed on unclamped.
    return RotateTowards(*current, *target, maxRadiansDelta, maxMagnitudeDelta);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Vector3::INTERNAL_CALL_Slerp", &Vector3Slerp);
REGISTER_INTERNAL_CALL("ZentuEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2", &Vector3OrthoNormalize2);
REGISTER_INTERNAL_CALL("ZentuEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3", &Vector3OrthoNormalize3);
REGISTER_INTERNAL_CALL("ZentuEngine.Vector3::INTERNAL_CALL_RotateTowards", &Vector3RotateTowards);

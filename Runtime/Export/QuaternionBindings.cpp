// The native side of ZentuEngine.Quaternion.
#include <cmath>
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Implements the quaternion calls as stateless functions that take their inputs by pointer. The
  // heavy work is done by the math library; this layer adds unit conversion, clamping of the blend
  // factor and fallbacks for input that has no direction. AngleAxis takes degrees, while AxisAngle
  // and ToAxisAngleRad work in radians.
  constexpr LogSite kZeroLookSite = {"Runtime/ExportGenerated/StandalonePlayer/Math", 53};

  Quaternionf QuaternionAxisAngle(const Vector3f* axis, float angle)
  {
    float length = Magnitude(*axis);
    // Written as a negated comparison so that a NaN length also ends in identity, as a near-zero
    // axis does, before the division below.
    if (!(length > 0.000001f))
      return Quaternionf::identity();
    Vector3f unit = *axis / length;
    // A quaternion holds half the angle. For axis (0, 2, 0) and an angle of pi, unit is (0, 1, 0),
    // s is 1 and the cosine is about 0, giving roughly (0, 1, 0, 0).
    float s = std::sin(angle * 0.5f);
    return Quaternionf(unit.x * s, unit.y * s, unit.z * s, std::cos(angle * 0.5f));
  }

  Quaternionf QuaternionAngleAxis(float degrees, const Vector3f* axis)
  {
    // Converts to radians, so 90 becomes about 1.5708; note that the two functions take their
    // arguments in opposite order.
    return QuaternionAxisAngle(axis, degrees * (2.0f * 3.1415927f / 360.0f));
  }

  Quaternionf QuaternionFromToRotation(const Vector3f* from, const Vector3f* to)
  {
    Quaternionf q;
    FromToQuaternion(q, *from, *to);
    return q;
  }

  Quaternionf QuaternionLookRotation(const Vector3f* forward, const Vector3f* up)
  {
    Quaternionf q = Quaternionf::identity();
    if (LookRotationToQuaternion(*forward, *up, &q))
      return q;
    // Reached when no rotation could be built from forward and up together. If forward still has a
    // usable length, up is ignored and +Z is simply turned onto it.
    float length = Magnitude(*forward);
    if (length > 0.00001f)
    {
      FromToQuaternion(q, Vector3f(0.0f, 0.0f, 1.0f), *forward / length);
      return q;
    }
    // A forward that is too short, or whose length is NaN, is reported as a plain log entry and
    // the script still gets a usable rotation.
    ENGINE_LOG_AT(kZeroLookSite, "Look rotation viewing vector is zero", kLogModeLog, 0);
    return Quaternionf::identity();
  }

  Quaternionf QuaternionSlerp(const Quaternionf* from, const Quaternionf* to, float t)
  {
    Quaternionf q;
    // A t of 1.5 is treated as 1, so the result does not run past the end rotation;
    // QuaternionUnclampedSlerp passes such a t through.
    SlerpQuaternion(q, *from, *to, Clamp01(t));
    return q;
  }

  Quaternionf QuaternionUnclampedSlerp(const Quaternionf* from, const Quaternionf* to, float t)
  {
    Quaternionf q;
    SlerpQuaternion(q, *from, *to, t);
    return q;
  }

  Quaternionf QuaternionLerp(const Quaternionf* from, const Quaternionf* to, float t)
  {
    Quaternionf q;
    LerpQuaternion(q, *from, *to, Clamp01(t));
    return q;
  }

  // The conjugate: scripts rely on unit quaternions, so no division by the norm.
  Quaternionf QuaternionInverse(const Quaternionf* q)
  {
    return Conjugate(*q);
  }

  Vector3f QuaternionToEulerRadCall(const Quaternionf* q)
  {
    Quaternionf unit;
    // The conversion to angles is given a normalised quaternion, so scripts may pass one of
    // another length.
    NormalizeQuaternionOrIdentity(unit, *q);
    Vector3f euler;
    QuaternionToEulerRad(euler, unit);
    return euler;
  }

  Quaternionf QuaternionFromEulerRadCall(const Vector3f* euler)
  {
    Quaternionf q;
    QuaternionFromEulerRad(q, *euler);
    return q;
  }

  // w is clamped: rounding can leave a normalised w just past 1, and acos would give NaN.
  void QuaternionToAxisAngleRad(const Quaternionf* q, Vector3f* axis, float* angle)
  {
    Quaternionf unit;
    NormalizeQuaternionOrIdentity(unit, *q);
    float w = Clamp(unit.w, -1.0f, 1.0f);
    *angle = 2.0f * std::acos(w);
    // A rotation of almost nothing has no meaningful axis, so the X axis is reported; the identity
    // (0, 0, 0, 1) takes this path.
    if (Abs(*angle) < 0.000001f)
    {
      *axis = Vector3f(1.0f, 0.0f, 0.0f);
      return;
    }
    // This is the sine of the half angle, and dividing by it recovers the axis. With unit (0.7071,
    // 0, 0, 0.7071), s is about 0.7071, the axis (1, 0, 0) and the angle pi/2. When w is -1 the
    // angle is 2 pi, so the early return is missed, and the test on s prevents a division by zero.
    float s = std::sqrt(std::fmax(0.0f, 1.0f - w * w));
    *axis = s > 0.0f ? Vector3f(unit.x, unit.y, unit.z) / s : Vector3f(1.0f, 0.0f, 0.0f);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Quaternion::INTERNAL_CALL_AngleAxis", &QuaternionAngleAxis);
REGISTER_INTERNAL_CALL("ZentuEngine.Quaternion::INTERNAL_CALL_FromToRotation", &QuaternionFromToRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Quaternion::INTERNAL_CALL_LookRotation", &QuaternionLookRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Quaternion::INTERNAL_CALL_Slerp", &QuaternionSlerp);
REGISTER_INTERNAL_CALL("ZentuEngine.Quaternion::INTERNAL_CALL_Lerp", &QuaternionLerp);
REGISTER_INTERNAL_CALL("ZentuEngine.Quaternion::INTERNAL_CALL_UnclampedSlerp", &QuaternionUnclampedSlerp);
REGISTER_INTERNAL_CALL("ZentuEngine.Quaternion::INTERNAL_CALL_Inverse", &QuaternionInverse);
REGISTER_INTERNAL_CALL("ZentuEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", &QuaternionToEulerRadCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", &QuaternionFromEulerRadCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad", &QuaternionToAxisAngleRad);
REGISTER_INTERNAL_CALL("ZentuEngine.Quaternion::INTERNAL_CALL_AxisAngle", &QuaternionAxisAngle);

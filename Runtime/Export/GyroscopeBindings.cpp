// ZentuEngine.Gyroscope: a desktop has none, so every reading is the neutral one.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  // Answers every Gyroscope call from constants and keeps no state: the vector readings are zero,
  // the sensor reports itself disabled with an interval of 0, and both setters drop their value,
  // so what a script sets is not read back. The int argument is ignored, so each index gets the
  // same answer.
  Vector3f GyroscopeZeroVector(int) { return Vector3f(0.0f, 0.0f, 0.0f); }
  // Identity is a valid rotation, so a script that multiplies by it keeps its own orientation.
  Quaternionf GyroscopeAttitude(int) { return Quaternionf::identity(); }
  bool GyroscopeGetEnabled(int) { return false; }
  void GyroscopeSetEnabled(int, bool) {}
  float GyroscopeGetUpdateInterval(int) { return 0.0f; }
  void GyroscopeSetUpdateInterval(int, float) {}
}

// One function serves four readings because their neutral value is the same.
REGISTER_INTERNAL_CALL("ZentuEngine.Gyroscope::rotationRate_Internal", &GyroscopeZeroVector);
REGISTER_INTERNAL_CALL("ZentuEngine.Gyroscope::rotationRateUnbiased_Internal", &GyroscopeZeroVector);
REGISTER_INTERNAL_CALL("ZentuEngine.Gyroscope::gravity_Internal", &GyroscopeZeroVector);
REGISTER_INTERNAL_CALL("ZentuEngine.Gyroscope::userAcceleration_Internal", &GyroscopeZeroVector);
REGISTER_INTERNAL_CALL("ZentuEngine.Gyroscope::attitude_Internal", &GyroscopeAttitude);
REGISTER_INTERNAL_CALL("ZentuEngine.Gyroscope::getEnabled_Internal", &GyroscopeGetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.Gyroscope::setEnabled_Internal", &GyroscopeSetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.Gyroscope::getUpdateInterval_Internal", &GyroscopeGetUpdateInterval);
REGISTER_INTERNAL_CALL("ZentuEngine.Gyroscope::setUpdateInterval_Internal", &GyroscopeSetUpdateInterval);

// ZentuEngine.Compass: the player's compass state, which a desktop never moves.
#include "Runtime/Input/InputState.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  // The headings, raw vector and timestamp are read from the shared compass state on each call;
  // the first parameter is unused.
  float CompassMagneticHeading(void*) { return GetCompassState().magneticHeading; }
  float CompassTrueHeading(void*) { return GetCompassState().trueHeading; }
  void CompassRawVector(void*, Vector3f* value) { *value = GetCompassState().rawVector; }
  double CompassTimestamp(void*) { return GetCompassState().timestamp; }
  // Reads false whatever was written: the setter below discards its argument, so a script that
  // sets enabled to true still gets false back.
  bool CompassGetEnabled(void*) { return false; }
  void CompassSetEnabled(void*, bool) {}
}

REGISTER_INTERNAL_CALL("ZentuEngine.Compass::get_magneticHeading", &CompassMagneticHeading);
REGISTER_INTERNAL_CALL("ZentuEngine.Compass::get_trueHeading", &CompassTrueHeading);
REGISTER_INTERNAL_CALL("ZentuEngine.Compass::INTERNAL_get_rawVector", &CompassRawVector);
REGISTER_INTERNAL_CALL("ZentuEngine.Compass::get_timestamp", &CompassTimestamp);
REGISTER_INTERNAL_CALL("ZentuEngine.Compass::get_enabled", &CompassGetEnabled);
REGISTER_INTERNAL_CALL("ZentuEngine.Compass::set_enabled", &CompassSetEnabled);

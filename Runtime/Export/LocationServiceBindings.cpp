// ZentuEngine.LocationService: no location device, so the service never runs.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // The managed LocationInfo: five floats and the timestamp.
  struct LocationInfoRecord
  {
    // Order and types must match the managed struct, since a script's record is written through
    // this layout. Five floats take 20 bytes, so where doubles align to 8 the timestamp sits at
    // offset 24.
    float latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy;
    double timestamp;
  };

  bool LocationIsEnabledByUser(void*) { return true; }
  int LocationStatus(void*) { return 0; }

  // The message is logged on each call, and the record is still filled with zeros so the script
  // never reads an unset struct.
  void LocationLastData(void*, LocationInfoRecord* value)
  {
    ConsolePrintf("Location service updates are not enabled. Check Handheld.locationServiceStatus before querying last location.\n");
    *value = LocationInfoRecord{};
  }

  // Start changes nothing, so LocationStatus still answers 0 afterwards and a script waiting for
  // another status needs its own timeout.
  void LocationStart(void*, float, float) {}
  void LocationStop(void*) {}
}

REGISTER_INTERNAL_CALL("ZentuEngine.LocationService::get_isEnabledByUser", &LocationIsEnabledByUser);
REGISTER_INTERNAL_CALL("ZentuEngine.LocationService::get_status", &LocationStatus);
REGISTER_INTERNAL_CALL("ZentuEngine.LocationService::INTERNAL_get_lastData", &LocationLastData);
REGISTER_INTERNAL_CALL("ZentuEngine.LocationService::Start", &LocationStart);
REGISTER_INTERNAL_CALL("ZentuEngine.LocationService::Stop", &LocationStop);

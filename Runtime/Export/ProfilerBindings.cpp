// ZentuEngine.Profiler: the player has no profiler, so reads answer nothing and the
// setters say so.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Binds the script class to a handful of stubs that keep no state: getters share
  // constant-returning functions picked by return type, while the three setters drop their
  // argument and log an error. A value that is set is never seen by a later read:
  // set_enabled(true) logs the error, and get_enabled still gives false.
  constexpr const char* kProfilerSource = "Runtime/ExportGenerated/StandalonePlayer/BaseClass";
  constexpr const char* kNotSupported = "Profiler is not supported in this build";

  bool ProfilerFalse() { return false; }
  // Through get_logFile a script receives a null reference, not an empty string.
  void* ProfilerNull() { return nullptr; }
  int ProfilerZero() { return 0; }
  void ProfilerNothing() {}

  // The argument stays an opaque pointer because nothing here reads it.
  void ProfilerSetLogFile(void*) { WriteLogEntry(kNotSupported, 0, kProfilerSource, 2142, kLogModeError); }
  void ProfilerSetEnableBinaryLog(bool) { WriteLogEntry(kNotSupported, 0, kProfilerSource, 2167, kLogModeError); }
  void ProfilerSetEnabled(bool) { WriteLogEntry(kNotSupported, 0, kProfilerSource, 2192, kLogModeError); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::get_supported", &ProfilerFalse);
REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::get_logFile", &ProfilerNull);
REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::set_logFile", &ProfilerSetLogFile);
REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::get_enableBinaryLog", &ProfilerFalse);
REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::set_enableBinaryLog", &ProfilerSetEnableBinaryLog);
REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::get_enabled", &ProfilerFalse);
REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::set_enabled", &ProfilerSetEnabled);
// Unlike the setters, this call and the sample calls below stay silent; BeginSample and EndSample
// can sit in code that runs each frame, where an error per call would flood the log.
REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::AddFramesFromFile", &ProfilerNothing);
REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::BeginSample", &ProfilerNothing);
REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::BeginSampleOnly", &ProfilerNothing);
REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::EndSample", &ProfilerNothing);
REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::get_usedHeapSize", &ProfilerZero);
REGISTER_INTERNAL_CALL("ZentuEngine.Profiler::GetRuntimeMemorySize", &ProfilerZero);

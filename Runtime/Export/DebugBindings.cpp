// Script log calls (ZentuEngine.Debug). Entries name the binding as their source,
// as every script entry in the player's log does.
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr LogSite kDebugLogSite = {"Runtime/ExportGenerated/StandalonePlayer/ZentuEngineDebug", 43};

  // Level 0 a message, 1 a warning, any other an error; the context is not resolved.
  int ScriptLogMode(int level)
  {
    int kind = level == 0 ? kLogModeScriptingLog : level == 1 ? kLogModeScriptingWarning : kLogModeScriptingError;
    return kind | kLogModeMayIgnoreLineNumber;
  }

  void DebugInternalLog(int level, MonoString* message, MonoObject* context)
  {
    EngineString text = MonoStringToEngineString(message);
    WriteLogEntryString(text, 0, kDebugLogSite.file, kDebugLogSite.line, ScriptLogMode(level), GetWrapperInstanceID(context));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Debug::Internal_Log", &DebugInternalLog);

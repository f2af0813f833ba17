// Script log calls (ZentuEngine.Debug). Entries name the binding as their source,
// as every script entry in the player's log does.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Settings/BuildSettings.h"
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

namespace
{
  // Lines are drawn by the editor's scene view only, and the player has no debugger
  // to break into.
  void DebugNothing() {}

  bool DebugIsDebugBuild()
  {
    BuildSettings* settings = GetBuildSettings();
    return settings != nullptr && settings->IsDebugBuild();
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Debug::INTERNAL_CALL_DrawLine", &DebugNothing);
REGISTER_INTERNAL_CALL("ZentuEngine.Debug::Break", &DebugNothing);
REGISTER_INTERNAL_CALL("ZentuEngine.Debug::DebugBreak", &DebugNothing);
REGISTER_INTERNAL_CALL("ZentuEngine.Debug::get_isDebugBuild", &DebugIsDebugBuild);

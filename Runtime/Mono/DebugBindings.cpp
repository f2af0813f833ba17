// Script log calls (ZentuEngine.Debug).
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  void DebugInternalLog(int level, MonoString* message, MonoObject* context)
  {
    int mode = level == 2 ? kLogModeScriptingError : level == 1 ? kLogModeScriptingWarning : kLogModeScriptingLog;
    EngineString text = MonoStringToEngineString(message);
    WriteLogEntryString(text, 0, "", 0, mode | kLogModeMayIgnoreLineNumber, GetWrapperInstanceID(context));
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Debug::Internal_Log", &DebugInternalLog);

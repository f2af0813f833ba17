// The native end of the scripts' standard output (ZentuEngine.ZentuLogWriter).
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  void WriteStringToZentuLog(MonoString* text)
  {
    if (text == nullptr)
      return;
    char* utf8 = gMono.mono_string_to_utf8(text);
    if (utf8 == nullptr)
      return;
    // The text goes in as an argument, not as the format, so a percent sign in it prints as
    // written.
    ConsolePrintf("%s", utf8);
    // Mono allocated the copy for the caller.
    gMono.g_free(utf8);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.ZentuLogWriter::WriteStringToZentuLog", &WriteStringToZentuLog);

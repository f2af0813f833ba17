// Script access to GUI events (ZentuEngine.Event): the event data lives inline in the
// managed object; these copy it and convert its command name.
#include <cstdlib>
#include "Runtime/Mono/GUIScriptLayouts.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  void CopyInternal(MonoObject* a, MonoObject* b)
  {
    if (a == nullptr || b == nullptr)
      RaiseNullReferenceException();
    CopyScriptEventData(ScriptEventFields(a), ScriptEventFields(b));
  }

  MonoString* ConvertCStringToString(const char* text) { return CreateMonoString(text != nullptr ? text : ""); }

  // A null string frees the old text and gives none.
  char* ConvertStringToCString(char* old, MonoString* text)
  {
    std::free(old);
    if (text == nullptr)
      return nullptr;
    EngineString utf8 = ConvertMonoStringToUTF8(text);
    return CopyCommandName(utf8.c_str());
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Event::CopyInternal", &CopyInternal);
REGISTER_INTERNAL_CALL("ZentuEngine.Event::ConvertCStringToString", &ConvertCStringToString);
REGISTER_INTERNAL_CALL("ZentuEngine.Event::ConvertStringToCString", &ConvertStringToCString);

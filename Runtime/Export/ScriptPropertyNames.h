#pragma once
// A shader property name from a script, as its int ID. Short ASCII names are copied
// onto the stack; others go through the runtime's UTF-8 copy, freed before anything can
// raise. A null name raises the empty NullReferenceException (nothing is owned then).

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"

inline int ScriptPropertyID(MonoString* name)
{
  if (name == nullptr)
    RaiseNullReferenceException();
  const std::size_t length = std::size_t(name->length);
  if (length < 256)
  {
    char buffer[256];
    if (TryCopyAsciiFromUTF16(buffer, name->chars, length))
    {
      buffer[length] = '\0';
      return FastPropertyName(buffer).index;
    }
  }
  char* utf8 = gMono.mono_string_to_utf8(name);
  const int id = FastPropertyName(utf8 != nullptr ? utf8 : "").index;
  if (utf8 != nullptr)
    gMono.g_free(utf8);
  return id;
}

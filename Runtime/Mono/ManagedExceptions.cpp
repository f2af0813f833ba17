#include "Runtime/Mono/ManagedExceptions.h"

#include <cstdio>
#include <cstdlib>
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
  enum ExceptionKind { kNullReference, kIndexOutOfRange, kArgument, kSecurity, kZentu };

  struct ExceptionClass
  {
    const char* nameSpace;
    const char* name;
  };
  const ExceptionClass kClasses[] = {
    {"System", "NullReferenceException"},
    {"System", "IndexOutOfRangeException"},
    {"System", "ArgumentException"},
    {"System.Security", "SecurityException"},
    {"ZentuEngine", "ZentuException"},
  };

  MonoException* Make(ExceptionKind kind, const char* message)
  {
    MonoImage* image = nullptr;
    if (kind == kZentu)
    {
      MonoManager* manager = GetMonoManager();
      image = manager != nullptr ? manager->GetEngineImage() : nullptr;
    }
    else
      image = gMono.mono_get_corlib();
    return gMono.mono_exception_from_name_msg(image, kClasses[kind].nameSpace, kClasses[kind].name, message);
  }

  MonoException* MakeV(ExceptionKind kind, const char* format, va_list arguments)
  {
    char buffer[kRaiseMessageBufferBytes];
    FormatRaiseMessage(buffer, format, arguments);
    return Make(kind, buffer);
  }
}

int FormatRaiseMessage(char (&buffer)[kRaiseMessageBufferBytes], const char* format, va_list arguments)
{
  int written = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
  if (written < 0)
  {
    buffer[0] = '\0';
    return 0;
  }
  if (written < int(sizeof(buffer)))
    return written;
  // Cut: drop a sequence whose trailing bytes did not fit.
  int length = int(sizeof(buffer)) - 1;
  int lead = length;
  while (lead > 0 && (static_cast<unsigned char>(buffer[lead - 1]) & 0xC0) == 0x80)
    --lead;
  if (lead > 0)
  {
    unsigned char c = static_cast<unsigned char>(buffer[lead - 1]);
    int needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (c >= 0x80 && length - (lead - 1) < needed)
      length = lead - 1;
  }
  buffer[length] = '\0';
  return length;
}

#define DEFINE_MAKER(NAME, KIND) \
  MonoException* NAME(const char* format, ...) \
  { \
    va_list arguments; \
    va_start(arguments, format); \
    MonoException* exception = MakeV(KIND, format, arguments); \
    va_end(arguments); \
    return exception; \
  }

DEFINE_MAKER(MakeNullReferenceException, kNullReference)
DEFINE_MAKER(MakeIndexOutOfRangeException, kIndexOutOfRange)
DEFINE_MAKER(MakeArgumentException, kArgument)
DEFINE_MAKER(MakeSecurityException, kSecurity)
DEFINE_MAKER(MakeZentuException, kZentu)

#define DEFINE_RAISER(NAME, KIND) \
  void NAME(const char* format, ...) \
  { \
    va_list arguments; \
    va_start(arguments, format); \
    MonoException* exception = MakeV(KIND, format, arguments); \
    va_end(arguments); \
    RaiseManagedException(exception); \
  }

DEFINE_RAISER(RaiseNullReferenceExceptionFormat, kNullReference)
DEFINE_RAISER(RaiseIndexOutOfRangeException, kIndexOutOfRange)
DEFINE_RAISER(RaiseArgumentException, kArgument)
DEFINE_RAISER(RaiseSecurityException, kSecurity)
DEFINE_RAISER(RaiseZentuException, kZentu)

void RaiseNullReferenceException()
{
  RaiseManagedException(Make(kNullReference, ""));
}

void RaiseManagedException(MonoException* exception)
{
  gMono.mono_raise_exception(exception);
  // The runtime never comes back here.
  std::abort();
}

#include "Runtime/Utilities/FormatToString.h"
#include <cstdio>

EngineString FormatToStringV(const char* format, va_list args)
{
  char buffer[10240];
  int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  if (n < 0)
    return EngineString();
  if (n >= (int)sizeof(buffer))
    n = (int)sizeof(buffer) - 1;
  return EngineString(buffer, (size_t)n);
}

EngineString FormatToString(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  EngineString result = FormatToStringV(format, args);
  va_end(args);
  return result;
}

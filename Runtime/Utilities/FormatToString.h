#pragma once
#include <cstdarg>
#include "Runtime/Utilities/EngineString.h"

// printf-style formatting into an EngineString (label STL) through a 10240-byte
// buffer; longer output is cut.
EngineString FormatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString FormatToStringV(const char* format, va_list args);

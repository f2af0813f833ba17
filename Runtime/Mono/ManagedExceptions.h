#pragma once
// Managed exceptions raised into the calling script by native bindings.
//
// Raising unwinds straight into the managed caller: no C++ destructor of the
// frames in between runs. A binding therefore builds the exception with a
// Make... function, lets every lock and owned buffer go out of scope, and only
// then calls RaiseManagedException (or a Raise... function, which hold nothing).

#include <cstdarg>
#include "Runtime/Mono/Binding/MonoTypes.h"

enum { kRaiseMessageBufferBytes = 5120 };

// printf-style into a 5120-byte buffer; a cut message never ends inside a UTF-8 sequence.
MonoException* MakeNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
MonoException* MakeIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
MonoException* MakeArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
MonoException* MakeSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
MonoException* MakeZentuException(const char* format, ...) __attribute__((format(printf, 1, 2)));

[[noreturn]] void RaiseManagedException(MonoException* exception);

[[noreturn]] void RaiseNullReferenceException();
[[noreturn]] void RaiseNullReferenceExceptionFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseZentuException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The message formatting alone: returns the length kept (at most 5119 bytes).
int FormatRaiseMessage(char (&buffer)[kRaiseMessageBufferBytes], const char* format, va_list arguments);

#pragma once
// Internal calls the runtime may call without switching the thread out of managed
// mode and back, which costs more than a short call itself. Only for calls that
// read or write engine state in place: no wait, no lock another thread may hold for
// long, no managed callbacks. Registered and listed as every other internal call.

#include "Runtime/Mono/InternalCalls.h"

struct RawInternalCallMark
{
  explicit RawInternalCallMark(const void* function);
  const void* function;
  RawInternalCallMark* next;
};

// Whether function was registered with REGISTER_RAW_INTERNAL_CALL.
bool IsRawInternalCall(const void* function);

#define REGISTER_RAW_INTERNAL_CALL(NAME, FUNCTION) \
  REGISTER_INTERNAL_CALL(NAME, FUNCTION); \
  static RawInternalCallMark INTERNAL_CALL_CONCAT(s_RawInternalCall_, __LINE__)(reinterpret_cast<const void*>(FUNCTION))

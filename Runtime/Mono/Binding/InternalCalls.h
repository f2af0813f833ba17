#pragma once
// The engine's internal calls: each binding module registers its native
// functions under their "ZentuEngine.Class::Method" names with
// REGISTER_INTERNAL_CALL in its own .cpp; the runtime start hands them all to the
// runtime before any managed code runs.

struct InternalCallRecord
{
  InternalCallRecord(const char* name, const void* function, const char* file = "", bool raw = false, int arity = -1);
  const char* name;
  const void* function;
  const char* file;   // the registering source, from the repository root
  int arity;          // the native function's parameter count (-1: not known)
  // Called without the runtime's switch to GC-safe mode and back: only for short calls
  // that never block, never call managed code and do not allocate managed objects.
  bool raw;
  InternalCallRecord* next;
};

// mono_add_internal_call for every registered record.
void RegisterAllInternalCalls();
// The function registered under that name, or null.
const void* FindRegisteredInternalCall(const char* name);
// The first record; each record's next is the one after it (for the binding check).
const InternalCallRecord* GetFirstInternalCallRecord();

// The parameter count the managed declaration must match (the instance counted for an
// instance method); checked against the engine assembly by the binding tests.
template<class Result, class... Arguments>
constexpr int InternalCallArity(Result (*)(Arguments...)) { return int(sizeof...(Arguments)); }
template<class Function>
constexpr int InternalCallArity(Function) { return -1; }

#define INTERNAL_CALL_CONCAT2(a, b) a##b
#define INTERNAL_CALL_CONCAT(a, b) INTERNAL_CALL_CONCAT2(a, b)
#define REGISTER_INTERNAL_CALL(NAME, FUNCTION) \
  static InternalCallRecord INTERNAL_CALL_CONCAT(s_InternalCall_, __LINE__)(NAME, reinterpret_cast<const void*>(FUNCTION), __FILE__, false, \
                                                                    InternalCallArity(FUNCTION))
#define REGISTER_RAW_INTERNAL_CALL(NAME, FUNCTION) \
  static InternalCallRecord INTERNAL_CALL_CONCAT(s_InternalCall_, __LINE__)(NAME, reinterpret_cast<const void*>(FUNCTION), __FILE__, true, \
                                                                    InternalCallArity(FUNCTION))

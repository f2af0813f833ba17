#include "Runtime/Mono/Binding/InternalCalls.h"

#include <cstring>
#include "Runtime/Mono/Binding/MonoFunctionTable.h"

namespace
{
  // Records are made by static constructors, so the list head is constant-initialised.
  InternalCallRecord* g_FirstRecord = nullptr;
}

InternalCallRecord::InternalCallRecord(const char* callName, const void* callFunction, const char* callFile, bool callRaw, int callArity)
  : name(callName), function(callFunction), file(callFile), arity(callArity), raw(callRaw), next(g_FirstRecord)
{
  g_FirstRecord = this;
}

void RegisterAllInternalCalls()
{
  for (InternalCallRecord* record = g_FirstRecord; record != nullptr; record = record->next)
    if (record->raw && gMono.addRawInternalCall != nullptr)
      gMono.addRawInternalCall(record->name, record->function);
    else
      gMono.mono_add_internal_call(record->name, record->function);
}

const void* FindRegisteredInternalCall(const char* name)
{
  for (InternalCallRecord* record = g_FirstRecord; record != nullptr; record = record->next)
    if (std::strcmp(record->name, name) == 0)
      return record->function;
  return nullptr;
}

const InternalCallRecord* GetFirstInternalCallRecord()
{
  return g_FirstRecord;
}

#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/RawInternalCalls.h"

#include <cstring>
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/RuntimeLibrary.h"

namespace
{
  // Records are made by static constructors, so the list head is constant-initialised.
  InternalCallRecord* g_FirstRecord = nullptr;
  RawInternalCallMark* g_FirstRawMark = nullptr;
}

RawInternalCallMark::RawInternalCallMark(const void* rawFunction) : function(rawFunction), next(g_FirstRawMark)
{
  g_FirstRawMark = this;
}

bool IsRawInternalCall(const void* function)
{
  for (RawInternalCallMark* mark = g_FirstRawMark; mark != nullptr; mark = mark->next)
    if (mark->function == function)
      return true;
  return false;
}

InternalCallRecord::InternalCallRecord(const char* callName, const void* callFunction, const char* callFile)
  : name(callName), function(callFunction), file(callFile), next(g_FirstRecord)
{
  g_FirstRecord = this;
}

void RegisterAllInternalCalls()
{
  typedef void AddRawCall(const char*, const void*);
  // Not among the bound entry points: runtimes without it call every function the
  // ordinary way.
  AddRawCall* addRaw = gMono.module != nullptr ? reinterpret_cast<AddRawCall*>(FindRuntimeLibrarySymbol(gMono.module, "mono_dangerous_add_raw_internal_call")) : nullptr;
  for (InternalCallRecord* record = g_FirstRecord; record != nullptr; record = record->next)
  {
    if (addRaw != nullptr && IsRawInternalCall(record->function))
      addRaw(record->name, record->function);
    else
      gMono.mono_add_internal_call(record->name, record->function);
  }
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

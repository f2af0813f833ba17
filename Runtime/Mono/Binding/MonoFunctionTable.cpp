#include "Runtime/Mono/Binding/MonoFunctionTable.h"

MonoFunctionTable gMono = {};

namespace
{
  const char* const kNames[] = {
#define MONO_FUNCTION(ret, name, params) #name,
#include "Runtime/Mono/Binding/MonoFunctionList.h"
#undef MONO_FUNCTION
  };
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == kMonoFunctionCount, "entry point list and count differ");
}

const char* const* GetMonoFunctionNames()
{
  return kNames;
}

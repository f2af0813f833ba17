#pragma once
// The process-wide table of the runtime's entry points. Filled once on the main
// thread before any other thread uses the runtime, read-only afterwards; every
// call into the runtime goes through it (gMono.mono_runtime_invoke(...)).

#include "Runtime/Mono/Binding/MonoTypes.h"

struct MonoFunctionTable
{
#define MONO_FUNCTION(ret, name, params) ret (*name) params;
#include "Runtime/Mono/Binding/MonoFunctionList.h"
#undef MONO_FUNCTION
  void* module;
  // Not among the bound entries: the library's registration of internal calls that run
  // without the switch to the runtime's GC-safe mode and back (null when it has none).
  void (*addRawInternalCall)(const char* name, const void* method);
  // Also optional: takes the calling thread out of the runtime's thread list. The
  // runtime's own detach keeps a native thread listed for the collector until the
  // thread ends, in the state it was attached in (null when the library has none).
  void (*threadInfoDetach)();
};

extern MonoFunctionTable gMono;

enum { kMonoFunctionCount = 164 };

// The names in binding order.
const char* const* GetMonoFunctionNames();

// True once every entry is bound (between a successful load and the unload).
inline bool IsScriptingRuntimeBound() { return gMono.module != nullptr; }

#pragma once
// Entry points that the stock runtime library does not export (hidden, removed,
// or additions of the runtime build a game ships) are filled with adapters built
// on the stock embedding API of the same library.

#include "Runtime/Mono/Binding/MonoTypes.h"

// Resolves what the adapters need from the loaded library; before binding.
void PrepareMonoAdapters(void* module);
// The adapter for an entry point of that name, or null when there is none or the
// stock functions it needs are missing too.
void* FindMonoAdapter(const char* name);
// Forgets the library (after it was released).
void ResetMonoAdapters();
// What the adapters use, kept aside while another library is tried.
struct MonoAdapterState;
MonoAdapterState* SaveMonoAdapters();
// Puts the saved state back and frees it.
void RestoreMonoAdapters(MonoAdapterState* state);
void DiscardSavedMonoAdapters(MonoAdapterState* state);

// Start-up steps the stock runtime needs beyond the bound entry points: reading
// its configuration file (library maps), and line information for stack traces.
void ParseRuntimeConfiguration();
// Maps the runtime's native helper libraries ("System.Native",
// "System.Net.Security.Native") to the file at path.
void MapRuntimeNativeHelper(const char* path);
// Releases the strings a parsed assembly name holds (mono_assembly_name_parse).
void ReleaseParsedAssemblyName(MonoAssemblyName* name);

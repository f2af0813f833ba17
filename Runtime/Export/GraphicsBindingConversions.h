#pragma once
// What the graphics bindings share for bulk data: native buffers into managed arrays.
// A null source always gives an array of length 0, never a null array, so that scripts
// can read the length of whatever a getter hands them.

#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Mono/Binding/MonoTypes.h"

// count elements of klass, each elementSize bytes copied from source, the source advancing
// by stride (a channel interleaved with others).
MonoArray* CreateMonoArrayFromStridedChannel(const void* source, size_t count, MonoClass* klass, size_t elementSize, size_t stride);
MonoArray* CreateMonoByteArray(const void* bytes, size_t count, MonoClass* klass);
MonoArray* CreateMonoVector3Array(const void* vectors, size_t count, MonoClass* klass);
// Element i is the wrapper of the i-th object (found, else loaded); 0 or a missing object
// is a null element, so the array keeps the list's length.
MonoArray* CreateScriptWrapperArrayFromInstanceIDs(const std::vector<int>& instanceIDs, int classID);
// The wrapper of the object (found, else loaded), or null for 0 or a missing object.
MonoObject* ScriptWrapperOfInstanceID(int instanceID);

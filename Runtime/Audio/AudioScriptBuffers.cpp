/*
 * Get maps a length to a garbage-collector handle, making the array on a miss, and the destructor
 * frees the handles.
 */
#include "Runtime/Audio/AudioScriptBuffers.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Mono/MonoManager.h"

AudioScriptBuffers::AudioScriptBuffers(int readerLength, int filterLength)
  : m_ReaderLength(readerLength), m_FilterLength(filterLength)
{
  Get(readerLength);
  Get(filterLength);
}

AudioScriptBuffers::~AudioScriptBuffers()
{
  if (!IsScriptingRuntimeBound())
    return;
  for (auto& entry : m_Handles)
    gMono.mono_gchandle_free(entry.second);
}

MonoArray* AudioScriptBuffers::Get(int count)
{
  if (count <= 0 || !IsScriptingRuntimeBound() || gMono.mono_domain_get() == nullptr)
    return nullptr;
  // Held across lookup and creation, so two threads asking for the same new length cannot each
  // make an array.
  std::lock_guard<std::mutex> hold(m_Lock);
  auto found = m_Handles.find(count);
  if (found != m_Handles.end())
    return reinterpret_cast<MonoArray*>(gMono.mono_gchandle_get_target(found->second));
  MonoClass* single = GetMonoManagerPtr() != nullptr ? GetMonoManagerPtr()->GetCommonClasses().floatSingle : nullptr;
  if (single == nullptr)
    return nullptr;
  MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), single, std::uintptr_t(count));
  if (array == nullptr)
    return nullptr;
  // The 1 asks Mono for a pinned handle: the array is neither moved nor collected while the handle
  // exists.
  m_Handles[count] = gMono.mono_gchandle_new(reinterpret_cast<MonoObject*>(array), 1);
  return array;
}

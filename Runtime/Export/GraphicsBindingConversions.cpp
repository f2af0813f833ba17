/*
 * Builds managed arrays and wrappers from native data. Byte and vector arrays both go through the
 * strided copy, with element size and stride fixed by the caller, while instance ID arrays fill
 * each slot through ScriptWrapperOfInstanceID. A missing element class gives a null array, not an
 * empty one.
 */
#include "Runtime/Export/GraphicsBindingConversions.h"
#include <cstring>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/StridedCopy.h"

MonoArray* CreateMonoArrayFromStridedChannel(const void* source, size_t count, MonoClass* klass, size_t elementSize, size_t stride)
{
  if (klass == nullptr)
    return nullptr;
  // A missing source becomes an empty array, whatever count was passed.
  if (source == nullptr)
    count = 0;
  MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, count);
  if (array == nullptr || count == 0)
    return array;
  // With elementSize 12 and stride 32, element 2 is read at byte 64 and written at byte 24.
  CopyStridedElements(GetMonoArrayElements<uint8_t>(array), elementSize, static_cast<const uint8_t*>(source), stride, count,
                      elementSize);
  return array;
}

MonoArray* CreateMonoByteArray(const void* bytes, size_t count, MonoClass* klass)
{
  return CreateMonoArrayFromStridedChannel(bytes, count, klass, 1, 1);
}

MonoArray* CreateMonoVector3Array(const void* vectors, size_t count, MonoClass* klass)
{
  return CreateMonoArrayFromStridedChannel(vectors, count, klass, 12, 12);
}

MonoArray* CreateScriptWrapperArrayFromInstanceIDs(const std::vector<int>& instanceIDs, int classID)
{
  MonoClass* klass = GetMonoClassForClassIDFromManager(classID);
  if (klass == nullptr)
    return nullptr;
  MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, instanceIDs.size());
  if (array == nullptr)
    return nullptr;
  // An ID that finds no object leaves null in its slot, so positions still match the ID list.
  for (size_t i = 0; i < instanceIDs.size(); ++i)
    GetMonoArrayElements<MonoObject*>(array)[i] = ScriptWrapperOfInstanceID(instanceIDs[i]);
  return array;
}

MonoObject* ScriptWrapperOfInstanceID(int instanceID)
{
  if (instanceID == 0)
    return nullptr;
  Object* object = FindObjectByInstanceID(instanceID);
  // An object not in memory is loaded, so this call can be slow.
  if (object == nullptr)
    object = LoadObjectByInstanceID(instanceID);
  return object != nullptr ? GetOrCreateScriptWrapper(object) : nullptr;
}

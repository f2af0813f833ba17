#pragma once
// What the terrain bindings share: the terrain data behind a script object, the native
// renderer held in a script holder's first field, and managed fields by name.

#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Terrain/TerrainData.h"

inline TerrainData& TerrainDataSelf(MonoObject* self)
{
  return *ResolveScriptObjectOrRaise<TerrainData>(self);
}

// The native object a TerrainRenderer, DetailRenderer or TreeRenderer script object holds.
template<class T>
T*& RendererSlot(MonoObject* self)
{
  return *static_cast<T**>(BoxedValueAddress(self));
}

template<class T>
T& RendererSelf(MonoObject* self)
{
  if (self == nullptr || RendererSlot<T>(self) == nullptr)
    RaiseNullReferenceException();
  return *RendererSlot<T>(self);
}

template<class T>
void SetManagedField(MonoObject* object, const char* name, const T& value)
{
  if (MonoClassField* field = gMono.mono_class_get_field_from_name(gMono.mono_object_get_class(object), name))
    gMono.mono_field_set_value(object, field, const_cast<T*>(&value));
}

inline void SetManagedReference(MonoObject* object, const char* name, MonoObject* value)
{
  if (MonoClassField* field = gMono.mono_class_get_field_from_name(gMono.mono_object_get_class(object), name))
    gMono.mono_field_set_value(object, field, value);
}

template<class T>
T GetManagedField(MonoObject* object, const char* name, const T& fallback)
{
  T value = fallback;
  if (MonoClassField* field = gMono.mono_class_get_field_from_name(gMono.mono_object_get_class(object), name))
    gMono.mono_field_get_value(object, field, &value);
  return value;
}

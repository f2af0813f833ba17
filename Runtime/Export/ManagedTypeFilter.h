#pragma once
// What the bindings that load assets for scripts share: a filter matching objects
// against a script's type, the type argument checked, an object's wrapper.

#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Resources/AssetBundleLoading.h"

// An object matches when its wrapper's class is the type or derives from it.
class ManagedTypeFilter : public AssetTypeFilter
{
public:
  ManagedTypeFilter(MonoClass* klass, bool interfaces) : m_Class(klass), m_Interfaces(interfaces) {}
  bool Matches(Object& object) const override
  {
    MonoObject* wrapper = GetOrCreateScriptWrapper(&object);
    return wrapper != nullptr && m_Class != nullptr && gMono.mono_class_is_subclass_of(gMono.mono_object_get_class(wrapper), m_Class, m_Interfaces);
  }

private:
  MonoClass* m_Class;
  bool m_Interfaces;
};

inline MonoClass* RequireType(MonoObject* type)
{
  if (type == nullptr)
    RaiseNullReferenceExceptionFormat("(null)");
  return GetMonoClassOfTypeObject(type);
}

inline MonoObject* WrapperOf(Object* object) { return object != nullptr ? GetOrCreateScriptWrapper(object) : nullptr; }

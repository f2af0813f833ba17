#pragma once
// Text between engine and scripts, managed arrays, and small reflection helpers
// over the runtime's entry points.

#include <cstddef>
#include <vector>
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Utilities/EngineString.h"

// Never null: text the runtime cannot take (null, invalid UTF-8) gives "".
MonoString* CreateMonoStringUTF8(const char* text);
inline MonoString* CreateMonoString(const char* text) { return CreateMonoStringUTF8(text); }
// The string ends at the first NUL inside the bytes.
MonoString* CreateMonoStringFromBytes(const char* bytes, std::size_t length);
MonoString* CreateMonoStringFromEngineString(const EngineString& text);
MonoString* EngineStringToMonoString(const EngineString& text);

// Null gives "". Short ASCII strings (at most 256 units) never call the runtime.
EngineString ConvertMonoStringToUTF8(MonoString* string);
inline EngineString MonoStringToEngineString(MonoString* string) { return ConvertMonoStringToUTF8(string); }
// Copies units as bytes while each is below 128; false at the first that is not.
bool TryCopyAsciiFromUTF16(char* out, const mono_unichar2* units, std::size_t count);

typedef std::vector<EngineString, STLAllocator<EngineString> > EngineStringList;
MonoArray* CreateMonoStringArray(const EngineStringList& strings);

inline int GetMonoArrayLength(MonoArray* array) { return int(static_cast<std::int32_t>(array->maxLength)); }
inline int GetMonoArrayLengthOrZero(MonoArray* array) { return array != nullptr ? GetMonoArrayLength(array) : 0; }
template<class T> T* GetMonoArrayElements(MonoArray* array) { return reinterpret_cast<T*>(array->vector); }
MonoArray* CreateMonoArray2D(MonoClass* elementClass, std::uintptr_t length0, std::uintptr_t length1);
MonoArray* CreateMonoArray3D(MonoClass* elementClass, std::uintptr_t length0, std::uintptr_t length1, std::uintptr_t length2);

EngineString GetMonoClassName(MonoClass* klass);
EngineString GetMonoClassNamespace(MonoClass* klass);
MonoClass* GetMonoClassParent(MonoClass* klass);
MonoClass* GetMonoClassOfTypeObject(MonoObject* typeObject);
const char* GetMonoMethodName(MonoMethod* method);
MonoClass* GetMonoMethodReturnClass(MonoMethod* method);
bool MonoMethodHasAttribute(MonoMethod* method, MonoClass* attributeClass);
bool IsBoxedTrue(MonoObject* object);
MonoMethod* FindMonoMethodInHierarchy(MonoClass* klass, const char* name, bool staticMethod);
MonoMethod* FindInstanceMethodBySuffix(MonoClass* klass, const char* suffix);
MonoMethod* FindParameterlessInstanceMethod(MonoClass* klass, const char* name);
MonoClassField* GetGenericListItemsField(int typeKind, MonoType* type);

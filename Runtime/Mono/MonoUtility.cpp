/*
 * Moves text between UTF-8 engine strings and managed strings, builds managed arrays and answers
 * small reflection questions, reaching the runtime through the gMono table. The functions that
 * make managed strings all end in CreateMonoStringUTF8, so its fallback to an empty string covers
 * them too. The three method searches share one walk, FindInHierarchy, and differ only in the test
 * they hand it. Nothing is remembered between calls, but the gMono entries have to be bound before
 * the functions that use them run.
 */
#include "Runtime/Mono/MonoUtility.h"

#include <cstring>
#include "Runtime/Mono/Binding/MonoFunctionTable.h"

namespace
{
  // Both the longest string tried on the fast path and the size of its stack buffer. An accepted
  // unit becomes one byte, so 256 units fill the buffer exactly.
  const std::size_t kAsciiFastPathUnits = 256;
}

MonoString* CreateMonoStringUTF8(const char* text)
{
  MonoString* string = text != nullptr ? gMono.mono_string_new_wrapper(text) : nullptr;
  // Reached for null text and also when the runtime returned null for the text it was given, so
  // callers need no null check of their own.
  if (string == nullptr)
    string = gMono.mono_string_new_wrapper("");
  return string;
}

MonoString* CreateMonoStringFromBytes(const char* bytes, std::size_t length)
{
  // The extra zero byte ends the text for CreateMonoStringUTF8, which takes no length. With a
  // length of 0 the copy is skipped, so bytes may then be null.
  std::vector<char> copy(length + 1, '\0');
  if (length != 0)
    std::memcpy(copy.data(), bytes, length);
  return CreateMonoStringUTF8(copy.data());
}

MonoString* CreateMonoStringFromEngineString(const EngineString& text)
{
  return CreateMonoStringUTF8(text.c_str());
}

MonoString* EngineStringToMonoString(const EngineString& text)
{
  return CreateMonoStringUTF8(text.c_str());
}

// On false, out already holds the units before the failing one, so the caller must discard it. For
// the units 65, 233 it writes 'A', then stops because 233 is not below 128. No terminator is
// written.
bool TryCopyAsciiFromUTF16(char* out, const mono_unichar2* units, std::size_t count)
{
  for (std::size_t i = 0; i < count; ++i)
  {
    if (units[i] >= 128)
      return false;
    out[i] = char(units[i]);
  }
  return true;
}

EngineString ConvertMonoStringToUTF8(MonoString* string)
{
  if (string == nullptr)
    return EngineString();
  std::size_t length = std::size_t(string->length);
  if (length <= kAsciiFastPathUnits)
  {
    char buffer[kAsciiFastPathUnits];
    if (TryCopyAsciiFromUTF16(buffer, string->chars, length))
      return EngineString(buffer, length);
  }
  // Null for text the runtime cannot encode (a lone surrogate): empty text.
  char* utf8 = gMono.mono_string_to_utf8(string);
  if (utf8 == nullptr)
    return EngineString();
  // The text is copied before the buffer goes back through the runtime's own g_free, which must
  // release it because the runtime allocated it.
  EngineString result(utf8);
  gMono.g_free(utf8);
  return result;
}

MonoArray* CreateMonoStringArray(const EngineStringList& strings)
{
  MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), gMono.mono_get_string_class(), strings.size());
  MonoString** elements = GetMonoArrayElements<MonoString*>(array);
  for (std::size_t i = 0; i < strings.size(); ++i)
    elements[i] = CreateMonoStringUTF8(strings[i].c_str());
  return array;
}

MonoArray* CreateMonoArray2D(MonoClass* elementClass, std::uintptr_t length0, std::uintptr_t length1)
{
  // One length per dimension, matching the rank of 2 asked for below. The null lower bounds make
  // both dimensions start at index 0.
  std::uintptr_t lengths[2] = {length0, length1};
  return gMono.mono_array_new_full(gMono.mono_domain_get(), gMono.mono_array_class_get(elementClass, 2), lengths, nullptr);
}

MonoArray* CreateMonoArray3D(MonoClass* elementClass, std::uintptr_t length0, std::uintptr_t length1, std::uintptr_t length2)
{
  std::uintptr_t lengths[3] = {length0, length1, length2};
  return gMono.mono_array_new_full(gMono.mono_domain_get(), gMono.mono_array_class_get(elementClass, 3), lengths, nullptr);
}

EngineString GetMonoClassName(MonoClass* klass)
{
  const char* name = gMono.mono_class_get_name(klass);
  return EngineString(name != nullptr ? name : "");
}

EngineString GetMonoClassNamespace(MonoClass* klass)
{
  const char* name = gMono.mono_class_get_namespace(klass);
  return EngineString(name != nullptr ? name : "");
}

MonoClass* GetMonoClassParent(MonoClass* klass)
{
  return gMono.mono_class_get_parent(klass);
}

MonoClass* GetMonoClassOfTypeObject(MonoObject* typeObject)
{
  if (typeObject == nullptr)
    return nullptr;
  return gMono.mono_class_from_mono_type(static_cast<MonoReflectionTypeObject*>(typeObject)->type);
}

const char* GetMonoMethodName(MonoMethod* method)
{
  return gMono.mono_method_get_name(method);
}

MonoClass* GetMonoMethodReturnClass(MonoMethod* method)
{
  MonoType* type = gMono.mono_signature_get_return_type(gMono.mono_method_signature(method));
  return type != nullptr ? gMono.mono_class_from_mono_type(type) : nullptr;
}

bool MonoMethodHasAttribute(MonoMethod* method, MonoClass* attributeClass)
{
  MonoCustomAttrInfo* info = gMono.mono_custom_attrs_from_method(method);
  if (info == nullptr)
    return false;
  bool has = gMono.mono_custom_attrs_has_attr(info, attributeClass);
  // The attribute info belongs to the caller and is freed here, after the answer has been read
  // from it.
  gMono.mono_custom_attrs_free(info);
  return has;
}

bool IsBoxedTrue(MonoObject* object)
{
  if (object == nullptr)
    return false;
  // The type is checked before the value is read, so a boxed integer 1 gives false instead of
  // having its first byte taken as a bool.
  if (gMono.mono_type_get_type(gMono.mono_class_get_type(gMono.mono_object_get_class(object))) != MONO_TYPE_BOOLEAN)
    return false;
  return *static_cast<unsigned char*>(BoxedValueAddress(object)) != 0;
}

namespace
{
  // Tests the class itself first and then its parents, so an override in a derived class is found
  // before the base method. The iterator starts from null again for each class, which restarts the
  // runtime's enumeration.
  template<class Accept>
  MonoMethod* FindInHierarchy(MonoClass* klass, Accept accept)
  {
    for (; klass != nullptr; klass = gMono.mono_class_get_parent(klass))
    {
      void* iterator = nullptr;
      while (MonoMethod* method = gMono.mono_class_get_methods(klass, &iterator))
        if (accept(method))
          return method;
    }
    return nullptr;
  }

  bool IsInstanceMethod(MonoMethod* method)
  {
    return gMono.mono_signature_is_instance(gMono.mono_method_signature(method));
  }
}

MonoMethod* FindMonoMethodInHierarchy(MonoClass* klass, const char* name, bool staticMethod)
{
  return FindInHierarchy(klass, [&](MonoMethod* method) {
    // The two flags must differ: with staticMethod true, only a method that is not an instance
    // method passes. Parameters are not compared, so among overloads the first one enumerated
    // wins.
    return IsInstanceMethod(method) != staticMethod && std::strcmp(gMono.mono_method_get_name(method), name) == 0;
  });
}

MonoMethod* FindInstanceMethodBySuffix(MonoClass* klass, const char* suffix)
{
  std::size_t suffixLength = std::strlen(suffix);
  return FindInHierarchy(klass, [&](MonoMethod* method) {
    if (!IsInstanceMethod(method))
      return false;
    const char* name = gMono.mono_method_get_name(method);
    std::size_t length = std::strlen(name);
    // The length test keeps the pointer from moving before the start of the name. For
    // "Run.MoveNext" (12) and the suffix "MoveNext" (8), the comparison starts at offset 4.
    return length >= suffixLength && std::strcmp(name + length - suffixLength, suffix) == 0;
  });
}

MonoMethod* FindParameterlessInstanceMethod(MonoClass* klass, const char* name)
{
  return FindInHierarchy(klass, [&](MonoMethod* method) {
    MonoMethodSignature* signature = gMono.mono_method_signature(method);
    // The parameter count is part of the test, so an overload that takes arguments is passed over
    // and the walk goes on, into the parents if need be.
    return gMono.mono_signature_is_instance(signature) && gMono.mono_signature_get_param_count(signature) == 0 &&
      std::strcmp(gMono.mono_method_get_name(method), name) == 0;
  });
}

MonoClassField* GetGenericListItemsField(int typeKind, MonoType* type)
{
  if (typeKind != MONO_TYPE_GENERICINST || type == nullptr)
    return nullptr;
  MonoClass* klass = gMono.mono_class_from_mono_type(type);
  if (klass == nullptr || std::strcmp(gMono.mono_class_get_name(klass), "List`1") != 0)
    return nullptr;
  // The name alone is not enough, since another assembly may declare a List`1 too. Only the one in
  // the runtime's core library has the field layout relied on below.
  if (gMono.mono_class_get_image(klass) != gMono.mono_get_corlib())
    return nullptr;
  // Both calls share the iterator: the first steps past the first field, and the second returns
  // the field after it. The result therefore depends on the declaration order in the core
  // library's list class.
  void* iterator = nullptr;
  gMono.mono_class_get_fields(klass, &iterator);
  return gMono.mono_class_get_fields(klass, &iterator);
}

// Script access to fonts (ZentuEngine.Font): the material, character coverage and,
// for dynamic fonts, the system font names.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Text/Font.h"

namespace
{
  Font& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Font>(self); }

  MonoObject* GetMaterial(MonoObject* self)
  {
    Object* material = Self(self).GetMaterial();
    return GetOrCreateScriptWrapper(material);
  }
  // The managed material's instance ID as it is, alive or not.
  void SetMaterial(MonoObject* self, MonoObject* material)
  {
    Font& font = Self(self);
    PPtr<Object> reference;
    reference.SetInstanceID(GetWrapperInstanceID(material));
    font.SetMaterial(reference);
  }
  bool HasCharacter(MonoObject* self, UInt16 c) { return Self(self).HasCharacter(c); }
  MonoArray* GetFontNames(MonoObject* self)
  {
    const Font::FontNames& names = Self(self).GetFontNames();
    EngineStringList list(names.begin(), names.end());
    return CreateMonoStringArray(list);
  }
  // Self first: a raise runs no destructors, so nothing may be converted yet.
  void SetFontNames(MonoObject* self, MonoArray* names)
  {
    Font& font = Self(self);
    Font::FontNames list;
    int count = GetMonoArrayLengthOrZero(names);
    MonoString** elements = count > 0 ? GetMonoArrayElements<MonoString*>(names) : nullptr;
    for (int i = 0; i < count; ++i)
      list.push_back(elements[i] != nullptr ? ConvertMonoStringToUTF8(elements[i]) : EngineString());
    font.SetFontNames(list);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Font::get_material", &GetMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.Font::set_material", &SetMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.Font::HasCharacter", &HasCharacter);
REGISTER_INTERNAL_CALL("ZentuEngine.Font::get_fontNames", &GetFontNames);
REGISTER_INTERNAL_CALL("ZentuEngine.Font::set_fontNames", &SetFontNames);

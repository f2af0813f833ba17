// Script access to GUIText (ZentuEngine.GUIText): its text, font, material and layout settings.
// Vector2 crosses by address as x, y.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/GUIText.h"

namespace
{
  // Every accessor below comes through here on each call, so the managed object is resolved afresh
  // and no native pointer is kept between calls. The result is dereferenced without a check, which
  // relies on the raising variant not returning null.
  GUIText& Text(MonoObject* self) { return *ResolveScriptObjectOrRaise<GUIText>(self); }

  MonoString* GetText(MonoObject* self) { return CreateMonoStringFromEngineString(Text(self).GetText()); }
  void SetText(MonoObject* self, MonoString* text) { Text(self).SetText(MonoStringToEngineString(text)); }
  // The GUIText's own material instance: made from the shared font material on the
  // first read and kept, so a second read gives the same one. None anywhere: null.
  MonoObject* GetMaterial(MonoObject* self)
  {
    GUIText& text = Text(self);
    // The cast gives null both for a text with no material and for an object that is not a
    // Material, and both cases take the built-in Font.mat instead.
    Material* shared = dynamic_cast<Material*>(text.GetMaterial());
    if (shared == nullptr)
      shared = dynamic_cast<Material*>(GetBuiltinResourceManager().GetResource(Material::kClassID, EngineString("Font.mat")));
    if (shared == nullptr)
      return nullptr;
    // The text is passed as the owner, which is how its own instance is told from a shared one. If
    // the pointer that comes back is the one passed in, there is nothing to store.
    Material* own = Material::InstantiateForOwner(shared, &text, false);
    // Storing the instance is what makes the next read find it. Without this, each read would
    // start again from the shared material.
    if (own != shared)
      text.SetMaterial(own);
    return GetOrCreateScriptWrapper(own);
  }
  void SetMaterial(MonoObject* self, MonoObject* material)
  {
    GUIText& text = Text(self);
    // Unlike self, the material is resolved without raising, so a script may assign null.
    text.SetMaterial(ResolveScriptObject<Material>(material));
  }
  MonoObject* GetFont(MonoObject* self) { return GetOrCreateScriptWrapper(Text(self).GetFont()); }
  // The managed font's instance ID as it is, alive or not.
  void SetFont(MonoObject* self, MonoObject* font) { Text(self).SetFontInstanceID(GetWrapperInstanceID(font)); }
  int GetAnchor(MonoObject* self) { return Text(self).GetAnchor(); }
  // The managed int is narrowed to 16 bits before it is stored: 4 stays 4, while 65537 would
  // arrive as 1.
  void SetAnchor(MonoObject* self, int v) { Text(self).SetAnchor(SInt16(v)); }
  int GetAlignment(MonoObject* self) { return Text(self).GetAlignment(); }
  // Narrowed to 16 bits in the same way as the anchor.
  void SetAlignment(MonoObject* self, int v) { Text(self).SetAlignment(SInt16(v)); }
  float GetLineSpacing(MonoObject* self) { return Text(self).GetLineSpacing(); }
  void SetLineSpacing(MonoObject* self, float v) { Text(self).SetLineSpacing(v); }
  float GetTabSize(MonoObject* self) { return Text(self).GetTabSize(); }
  void SetTabSize(MonoObject* self, float v) { Text(self).SetTabSize(v); }
  int GetFontSize(MonoObject* self) { return Text(self).GetFontSize(); }
  void SetFontSize(MonoObject* self, int v) { Text(self).SetFontSize(v); }
  int GetFontStyle(MonoObject* self) { return Text(self).GetFontStyle(); }
  void SetFontStyle(MonoObject* self, int v) { Text(self).SetFontStyle(v); }
  // The struct is written into the caller's storage, so out must point to a valid Vector2f.
  void GetPixelOffset(MonoObject* self, Vector2f* out) { *out = Text(self).GetPixelOffset(); }
  void SetPixelOffset(MonoObject* self, const Vector2f* v) { Text(self).SetPixelOffset(*v); }
}

// Mono finds these functions by the exact string, namespace, class and method, so a name here must
// change together with its managed declaration.
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::get_text", &GetText);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::set_text", &SetText);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::get_material", &GetMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::set_material", &SetMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::Internal_GetPixelOffset", &GetPixelOffset);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::INTERNAL_CALL_Internal_SetPixelOffset", &SetPixelOffset);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::get_font", &GetFont);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::set_font", &SetFont);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::get_anchor", &GetAnchor);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::set_anchor", &SetAnchor);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::get_alignment", &GetAlignment);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::set_alignment", &SetAlignment);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::get_lineSpacing", &GetLineSpacing);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::set_lineSpacing", &SetLineSpacing);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::get_tabSize", &GetTabSize);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::set_tabSize", &SetTabSize);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::get_fontSize", &GetFontSize);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::set_fontSize", &SetFontSize);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::get_fontStyle", &GetFontStyle);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::set_fontStyle", &SetFontStyle);

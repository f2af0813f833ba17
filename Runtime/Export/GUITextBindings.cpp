// Script access to GUIText (ZentuEngine.GUIText): its text and layout settings.
// Vector2 crosses by address as x, y.
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Text/GUIText.h"

namespace
{
  GUIText& Text(MonoObject* self) { return *ResolveScriptObjectOrRaise<GUIText>(self); }

  MonoString* GetText(MonoObject* self) { return CreateMonoStringFromEngineString(Text(self).GetText()); }
  void SetText(MonoObject* self, MonoString* text) { Text(self).SetText(MonoStringToEngineString(text)); }
  int GetAnchor(MonoObject* self) { return Text(self).GetAnchor(); }
  void SetAnchor(MonoObject* self, int v) { Text(self).SetAnchor(SInt16(v)); }
  int GetAlignment(MonoObject* self) { return Text(self).GetAlignment(); }
  void SetAlignment(MonoObject* self, int v) { Text(self).SetAlignment(SInt16(v)); }
  float GetLineSpacing(MonoObject* self) { return Text(self).GetLineSpacing(); }
  void SetLineSpacing(MonoObject* self, float v) { Text(self).SetLineSpacing(v); }
  float GetTabSize(MonoObject* self) { return Text(self).GetTabSize(); }
  void SetTabSize(MonoObject* self, float v) { Text(self).SetTabSize(v); }
  int GetFontSize(MonoObject* self) { return Text(self).GetFontSize(); }
  void SetFontSize(MonoObject* self, int v) { Text(self).SetFontSize(v); }
  int GetFontStyle(MonoObject* self) { return Text(self).GetFontStyle(); }
  void SetFontStyle(MonoObject* self, int v) { Text(self).SetFontStyle(v); }
  void GetPixelOffset(MonoObject* self, Vector2f* out) { *out = Text(self).GetPixelOffset(); }
  void SetPixelOffset(MonoObject* self, const Vector2f* v) { Text(self).SetPixelOffset(*v); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::get_text", &GetText);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::set_text", &SetText);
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
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::INTERNAL_get_pixelOffset", &GetPixelOffset);
REGISTER_INTERNAL_CALL("ZentuEngine.GUIText::INTERNAL_set_pixelOffset", &SetPixelOffset);

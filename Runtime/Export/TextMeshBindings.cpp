// Script access to TextMesh (ZentuEngine.TextMesh): its text and layout settings;
// each setter rebuilds the mesh only on a change.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Text/TextMesh.h"

namespace
{
  // The raising form of the lookup is what permits the dereference here. Every accessor below goes
  // through it, so none tests the object itself.
  TextMesh& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<TextMesh>(self); }

  // Script and engine strings are different types, so text is converted on each crossing; a script
  // that reads this property in a loop pays for a new conversion every time.
  MonoString* GetText(MonoObject* self) { return CreateMonoStringFromEngineString(Self(self).GetText()); }
  void SetText(MonoObject* self, MonoString* text) { Self(self).SetText(MonoStringToEngineString(text)); }
  // Goes from the native font to its script wrapper, whereas the setter works from the wrapper's
  // instance ID and never needs the native font.
  MonoObject* GetFont(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetFont()); }
  // The managed font's instance ID as it is, alive or not.
  void SetFont(MonoObject* self, MonoObject* font) { Self(self).SetFontInstanceID(GetWrapperInstanceID(font)); }
  int GetFontSize(MonoObject* self) { return Self(self).GetFontSize(); }
  // The number is passed on as it came from the script, with no range test at this level. The same
  // holds for the style and for the float settings below.
  void SetFontSize(MonoObject* self, int v) { Self(self).SetFontSize(v); }
  int GetFontStyle(MonoObject* self) { return Self(self).GetFontStyle(); }
  void SetFontStyle(MonoObject* self, int v) { Self(self).SetFontStyle(v); }
  float GetOffsetZ(MonoObject* self) { return Self(self).GetOffsetZ(); }
  void SetOffsetZ(MonoObject* self, float v) { Self(self).SetOffsetZ(v); }
  int GetAlignment(MonoObject* self) { return Self(self).GetAlignment(); }
  // The script side passes a full int, but the value is narrowed to 16 bits before it reaches the
  // mesh. Values from -32768 to 32767 arrive unchanged; 65537 would arrive as 1.
  void SetAlignment(MonoObject* self, int v) { Self(self).SetAlignment(SInt16(v)); }
  int GetAnchor(MonoObject* self) { return Self(self).GetAnchor(); }
  // Narrowed in the same way as the alignment, so the getter can return a different number than
  // was set if the value did not fit in 16 bits.
  void SetAnchor(MonoObject* self, int v) { Self(self).SetAnchor(SInt16(v)); }
  float GetCharacterSize(MonoObject* self) { return Self(self).GetCharacterSize(); }
  void SetCharacterSize(MonoObject* self, float v) { Self(self).SetCharacterSize(v); }
  float GetLineSpacing(MonoObject* self) { return Self(self).GetLineSpacing(); }
  void SetLineSpacing(MonoObject* self, float v) { Self(self).SetLineSpacing(v); }
  float GetTabSize(MonoObject* self) { return Self(self).GetTabSize(); }
  void SetTabSize(MonoObject* self, float v) { Self(self).SetTabSize(v); }
}

// A script property compiles to a get_ and a set_ method, so each property needs two entries here.
// Renaming one in the script class means changing both strings.
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::get_text", &GetText);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::set_text", &SetText);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::get_font", &GetFont);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::set_font", &SetFont);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::get_fontSize", &GetFontSize);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::set_fontSize", &SetFontSize);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::get_fontStyle", &GetFontStyle);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::set_fontStyle", &SetFontStyle);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::get_offsetZ", &GetOffsetZ);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::set_offsetZ", &SetOffsetZ);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::get_alignment", &GetAlignment);
// The registered function takes an int, as the script declaration does; the narrowing stays inside
// the function, so the call signature is not affected by it.
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::set_alignment", &SetAlignment);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::get_anchor", &GetAnchor);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::set_anchor", &SetAnchor);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::get_characterSize", &GetCharacterSize);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::set_characterSize", &SetCharacterSize);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::get_lineSpacing", &GetLineSpacing);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::set_lineSpacing", &SetLineSpacing);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::get_tabSize", &GetTabSize);
REGISTER_INTERNAL_CALL("ZentuEngine.TextMesh::set_tabSize", &SetTabSize);

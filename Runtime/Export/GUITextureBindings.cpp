// Script access to GUITexture (ZentuEngine.GUITexture): its texture, colour and pixel
// inset. Color crosses by address as r, g, b, a, Rect as x, y, width, height.
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Text/GUITexture.h"

namespace
{
  GUITexture& Picture(MonoObject* self) { return *ResolveScriptObjectOrRaise<GUITexture>(self); }

  MonoObject* GetTexture(MonoObject* self) { return GetOrCreateScriptWrapper(Picture(self).GetTexture()); }
  void SetTexture(MonoObject* self, MonoObject* texture)
  {
    // Null, or a texture that is gone, leaves the element without one.
    GUITexture& element = Picture(self);
    element.SetTexture(ResolveScriptObject<Texture>(texture));
  }
  void GetColor(MonoObject* self, ColorRGBAf* out) { *out = Picture(self).GetColor(); }
  void SetColor(MonoObject* self, const ColorRGBAf* v) { Picture(self).SetColor(*v); }
  void GetPixelInset(MonoObject* self, Rectf* out) { *out = Picture(self).GetPixelInset(); }
  void SetPixelInset(MonoObject* self, const Rectf* v) { Picture(self).SetPixelInset(*v); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.GUITexture::get_texture", &GetTexture);
REGISTER_INTERNAL_CALL("ZentuEngine.GUITexture::set_texture", &SetTexture);
REGISTER_INTERNAL_CALL("ZentuEngine.GUITexture::INTERNAL_get_color", &GetColor);
REGISTER_INTERNAL_CALL("ZentuEngine.GUITexture::INTERNAL_set_color", &SetColor);
REGISTER_INTERNAL_CALL("ZentuEngine.GUITexture::INTERNAL_get_pixelInset", &GetPixelInset);
REGISTER_INTERNAL_CALL("ZentuEngine.GUITexture::INTERNAL_set_pixelInset", &SetPixelInset);

// Script access to ZentuEngine.LineRenderer and ZentuEngine.TrailRenderer: the points,
// widths, colours and space of a line; the lifetime, widths and autodestruct of a trail.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Particles/Lines/LineRenderer.h"
#include "Runtime/Particles/Lines/TrailRenderer.h"

namespace
{
  // Resolves the managed wrapper anew on each call, so no binding here keeps a native pointer
  // between calls. The result is dereferenced without a test, so the accessors depend on the
  // resolver raising a managed exception rather than returning null.
  TrailRenderer& Trail(MonoObject* self) { return *ResolveScriptObjectOrRaise<TrailRenderer>(self); }
  LineRenderer& Line(MonoObject* self) { return *ResolveScriptObjectOrRaise<LineRenderer>(self); }

  float GetTime(MonoObject* self) { return Trail(self).GetTime(); }
  void SetTime(MonoObject* self, float v) { Trail(self).SetTime(v); }
  float GetStartWidth(MonoObject* self) { return Trail(self).GetStartWidth(); }
  void SetStartWidth(MonoObject* self, float v) { Trail(self).SetStartWidth(v); }
  float GetEndWidth(MonoObject* self) { return Trail(self).GetEndWidth(); }
  void SetEndWidth(MonoObject* self, float v) { Trail(self).SetEndWidth(v); }
  bool GetAutodestruct(MonoObject* self) { return Trail(self).GetAutodestruct(); }
  void SetAutodestruct(MonoObject* self, bool v) { Trail(self).SetAutodestruct(v); }

  // Both widths travel in one call, unlike the trail's separate start and end accessors, so a
  // script that changes one width has to pass the other again.
  void SetWidth(MonoObject* self, float start, float end) { Line(self).SetWidth(start, end); }
  // The colours arrive by address and are dereferenced at once, so the managed side must pass two
  // real structs, never null.
  void SetColors(MonoObject* self, const ColorRGBAf* start, const ColorRGBAf* end) { Line(self).SetColors(*start, *end); }
  void SetVertexCount(MonoObject* self, int count) { Line(self).SetVertexCount(count); }
  // The index goes through unchanged. Nothing here compares it with the count given to
  // SetVertexCount, so any range check is the renderer's.
  void SetPosition(MonoObject* self, int index, const Vector3f* position) { Line(self).SetPosition(index, *position); }
  bool GetUseWorldSpace(MonoObject* self) { return Line(self).GetUseWorldSpace(); }
  void SetUseWorldSpace(MonoObject* self, bool v) { Line(self).SetUseWorldSpace(v); }
}

// The string is the key by which a managed extern method finds its native function. Property
// accessors must use the get_ and set_ names that C# gives them, and each native signature must
// match the managed declaration, self first.
REGISTER_INTERNAL_CALL("ZentuEngine.TrailRenderer::get_time", &GetTime);
REGISTER_INTERNAL_CALL("ZentuEngine.TrailRenderer::set_time", &SetTime);
REGISTER_INTERNAL_CALL("ZentuEngine.TrailRenderer::get_startWidth", &GetStartWidth);
REGISTER_INTERNAL_CALL("ZentuEngine.TrailRenderer::set_startWidth", &SetStartWidth);
REGISTER_INTERNAL_CALL("ZentuEngine.TrailRenderer::get_endWidth", &GetEndWidth);
REGISTER_INTERNAL_CALL("ZentuEngine.TrailRenderer::set_endWidth", &SetEndWidth);
REGISTER_INTERNAL_CALL("ZentuEngine.TrailRenderer::get_autodestruct", &GetAutodestruct);
REGISTER_INTERNAL_CALL("ZentuEngine.TrailRenderer::set_autodestruct", &SetAutodestruct);
REGISTER_INTERNAL_CALL("ZentuEngine.LineRenderer::INTERNAL_CALL_SetWidth", &SetWidth);
REGISTER_INTERNAL_CALL("ZentuEngine.LineRenderer::INTERNAL_CALL_SetColors", &SetColors);
REGISTER_INTERNAL_CALL("ZentuEngine.LineRenderer::INTERNAL_CALL_SetVertexCount", &SetVertexCount);
REGISTER_INTERNAL_CALL("ZentuEngine.LineRenderer::INTERNAL_CALL_SetPosition", &SetPosition);
REGISTER_INTERNAL_CALL("ZentuEngine.LineRenderer::get_useWorldSpace", &GetUseWorldSpace);
REGISTER_INTERNAL_CALL("ZentuEngine.LineRenderer::set_useWorldSpace", &SetUseWorldSpace);

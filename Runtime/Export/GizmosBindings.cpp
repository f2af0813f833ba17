// Script access to Gizmos (ZentuEngine.Gizmos): the player draws no gizmos, so the
// drawing and setting calls do nothing and the reads give the defaults.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/Binding/MonoTypes.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  // The parameters are unnamed because nothing reads them, but their number and types must still
  // match the managed declarations, as the arguments are passed all the same.
  void DrawLine(const Vector3f*, const Vector3f*) {}
  void DrawSphere(const Vector3f*, float) {}
  void DrawCube(const Vector3f*, const Vector3f*) {}
  void DrawIcon(const Vector3f*, MonoString*) {}
  void DrawGUITexture(const Rectf*, MonoObject*, int, int, int, int, MonoObject*) {}
  void SetColor(const ColorRGBAf*) {}
  void SetMatrix(const Matrix4x4f*) {}
  void DrawFrustum(const Vector3f*, float, float, float, float) {}
  // Always white, whatever a script set before: SetColor drops its value, so setting red and
  // reading back gives 1, 1, 1, 1. The write is still needed, because the caller reads its storage
  // afterwards.
  void GetColor(ColorRGBAf* out) { *out = ColorRGBAf(1, 1, 1, 1); }
  // Identity for the same reason; a matrix set earlier is not remembered.
  void GetMatrix(Matrix4x4f* out) { out->ResetToIdentity(); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Gizmos::INTERNAL_CALL_DrawLine", &DrawLine);
// The wire and solid forms share one empty function, as the two cube calls do.
REGISTER_INTERNAL_CALL("ZentuEngine.Gizmos::INTERNAL_CALL_DrawWireSphere", &DrawSphere);
REGISTER_INTERNAL_CALL("ZentuEngine.Gizmos::INTERNAL_CALL_DrawSphere", &DrawSphere);
REGISTER_INTERNAL_CALL("ZentuEngine.Gizmos::INTERNAL_CALL_DrawWireCube", &DrawCube);
REGISTER_INTERNAL_CALL("ZentuEngine.Gizmos::INTERNAL_CALL_DrawCube", &DrawCube);
REGISTER_INTERNAL_CALL("ZentuEngine.Gizmos::INTERNAL_CALL_DrawIcon", &DrawIcon);
REGISTER_INTERNAL_CALL("ZentuEngine.Gizmos::INTERNAL_CALL_DrawGUITexture", &DrawGUITexture);
REGISTER_INTERNAL_CALL("ZentuEngine.Gizmos::INTERNAL_set_color", &SetColor);
REGISTER_INTERNAL_CALL("ZentuEngine.Gizmos::INTERNAL_set_matrix", &SetMatrix);
REGISTER_INTERNAL_CALL("ZentuEngine.Gizmos::INTERNAL_CALL_DrawFrustum", &DrawFrustum);
REGISTER_INTERNAL_CALL("ZentuEngine.Gizmos::INTERNAL_get_color", &GetColor);
REGISTER_INTERNAL_CALL("ZentuEngine.Gizmos::INTERNAL_get_matrix", &GetMatrix);

// The native side of ZentuEngine.Matrix4x4 (column-major, as the engine's).
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
  // A singular matrix leaves what the inversion left in the copy.
  Matrix4x4f Matrix4x4Inverse(const Matrix4x4f* m)
  {
    // The source belongs to the caller and must not change, so the inversion writes into a copy.
    // The success flag is dropped here; a script that needs it uses Matrix4x4Invert.
    Matrix4x4f copy = *m;
    InvertGeneralMatrix(m->GetPtr(), copy.GetPtr());
    return copy;
  }

  Matrix4x4f Matrix4x4Transpose(const Matrix4x4f* m)
  {
    Matrix4x4f copy = *m;
    // Works in place, which is why it is applied to the copy and not to the caller's matrix.
    copy.TransposeInPlace();
    return copy;
  }

  bool Matrix4x4Invert(const Matrix4x4f* in, Matrix4x4f* out)
  {
    // Writes straight into the caller's result and passes on whether the matrix could be inverted,
    // so the script should test the flag before using the output.
    return InvertGeneralMatrix(in->GetPtr(), out->GetPtr());
  }

  bool Matrix4x4IsIdentity(const Matrix4x4f* self)
  {
    // Compared with a tolerance, not exactly, so a matrix multiplied by its own inverse can still
    // count as identity despite rounding.
    return self->IsIdentity(0.00001f);
  }

  // Returns by value, while Ortho and Perspective below fill a caller's struct. The managed
  // declarations must follow the same split, as the two forms have different signatures.
  Matrix4x4f Matrix4x4TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale)
  {
    Matrix4x4f m;
    m.MakeTRS(*position, *rotation, *scale);
    return m;
  }

  void Matrix4x4Ortho(float left, float right, float bottom, float top, float zNear, float zFar, Matrix4x4f* value)
  {
    value->MakeOrtho(left, right, bottom, top, zNear, zFar);
  }

  void Matrix4x4Perspective(float fov, float aspect, float zNear, float zFar, Matrix4x4f* value)
  {
    // The arguments are not checked here, so degenerate ones, such as equal near and far planes,
    // go to MakePerspective as they are.
    value->MakePerspective(fov, aspect, zNear, zFar);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Matrix4x4::INTERNAL_CALL_Inverse", &Matrix4x4Inverse);
REGISTER_INTERNAL_CALL("ZentuEngine.Matrix4x4::INTERNAL_CALL_Transpose", &Matrix4x4Transpose);
REGISTER_INTERNAL_CALL("ZentuEngine.Matrix4x4::INTERNAL_CALL_Invert", &Matrix4x4Invert);
REGISTER_INTERNAL_CALL("ZentuEngine.Matrix4x4::get_isIdentity", &Matrix4x4IsIdentity);
REGISTER_INTERNAL_CALL("ZentuEngine.Matrix4x4::INTERNAL_CALL_TRS", &Matrix4x4TRS);
REGISTER_INTERNAL_CALL("ZentuEngine.Matrix4x4::INTERNAL_CALL_Ortho", &Matrix4x4Ortho);
REGISTER_INTERNAL_CALL("ZentuEngine.Matrix4x4::INTERNAL_CALL_Perspective", &Matrix4x4Perspective);

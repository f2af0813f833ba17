// Script access to transforms (ZentuEngine.Transform): poses in local and world
// space, the hierarchy, space conversions and rotations. Values cross by address:
// Vector3 as x, y, z, Quaternion as x, y, z, w, Matrix4x4 as 16 column-major floats.
#include <cstring>
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"

namespace
{
  // Carries transform calls from scripts to the native Transform. Self turns the managed object
  // into a reference, raising if it cannot be resolved, and the bindings call straight through it;
  // results that are transforms go back through WrapperOf as managed objects. Vectors, quaternions
  // and matrices travel through pointers to the script's own storage. Most bindings only forward,
  // while LookAt, DetachChildren, Find and GetChild add fallbacks, loop guards or range checks of
  // their own.
  Transform& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Transform>(self); }

  // There is no null test here, so whatever GetParent, Find or GetRoot yields goes straight to
  // GetOrCreateScriptWrapper.
  MonoObject* WrapperOf(Transform* transform) { return GetOrCreateScriptWrapper(transform); }

  // In this and the getters below, the output is written only after Self has resolved the object,
  // so a raise leaves the script's value unchanged.
  void GetPosition(MonoObject* self, Vector3f* out) { *out = Self(self).GetPosition(); }
  void SetPosition(MonoObject* self, const Vector3f* value) { Self(self).SetPosition(*value); }
  void GetLocalPosition(MonoObject* self, Vector3f* out) { *out = Self(self).GetLocalPosition(); }
  void SetLocalPosition(MonoObject* self, const Vector3f* value) { Self(self).SetLocalPosition(*value); }
  void GetLocalEulerAngles(MonoObject* self, Vector3f* out) { *out = Self(self).GetLocalEulerAngles(); }
  void SetLocalEulerAngles(MonoObject* self, const Vector3f* value) { Self(self).SetLocalEulerAngles(*value); }
  void GetRotation(MonoObject* self, Quaternionf* out) { *out = Self(self).GetRotation(); }
  void SetRotation(MonoObject* self, const Quaternionf* value) { Self(self).SetRotation(*value); }
  void GetLocalRotation(MonoObject* self, Quaternionf* out) { *out = Self(self).GetLocalRotation(); }
  void SetLocalRotation(MonoObject* self, const Quaternionf* value) { Self(self).SetLocalRotation(*value); }
  void GetLocalScale(MonoObject* self, Vector3f* out) { *out = Self(self).GetLocalScale(); }
  void SetLocalScale(MonoObject* self, const Vector3f* value) { Self(self).SetLocalScale(*value); }
  // Only a getter is registered for this scale; scripts change the scale through SetLocalScale.
  void GetLossyScale(MonoObject* self, Vector3f* out) { *out = Self(self).GetLossyScale(); }

  void GetWorldToLocalMatrix(MonoObject* self, Matrix4x4f* out)
  {
    // This accessor fills a matrix passed by reference, so the result is built in a local and then
    // copied out as raw bytes.
    Matrix4x4f matrix;
    Self(self).GetWorldToLocalMatrix(matrix);
    std::memcpy(out, &matrix, sizeof(Matrix4x4f));
  }

  void GetLocalToWorldMatrix(MonoObject* self, Matrix4x4f* out)
  {
    // This accessor returns a reference, so the matrix can be copied straight from it without a
    // local. The copy relies on Matrix4x4f having the same layout as the managed matrix.
    std::memcpy(out, &Self(self).GetLocalToWorldMatrix(), sizeof(Matrix4x4f));
  }

  MonoObject* GetParent(MonoObject* self) { return WrapperOf(Self(self).GetParent()); }

  void SetParent(MonoObject* self, MonoObject* parent)
  {
    // Null, or a parent that is gone, detaches to the root.
    Transform* newParent = ResolveScriptObject<Transform>(parent);
    // An unresolvable self raises, unlike an unresolvable parent. The result of SetParent is not
    // looked at here, so a refused move is not reported to the script by this binding.
    Self(self).SetParent(newParent, kWorldPositionStays);
  }

  void TransformDirection(MonoObject* self, const Vector3f* direction, Vector3f* out) { *out = Self(self).TransformDirection(*direction); }
  void InverseTransformDirection(MonoObject* self, const Vector3f* direction, Vector3f* out) { *out = Self(self).InverseTransformDirection(*direction); }
  void TransformPoint(MonoObject* self, const Vector3f* point, Vector3f* out) { *out = Self(self).TransformPoint(*point); }
  void InverseTransformPoint(MonoObject* self, const Vector3f* point, Vector3f* out) { *out = Self(self).InverseTransformPoint(*point); }

  // Tries a rotation that honours worldUp first. If none can be built, it falls back to turning
  // the z axis onto the target direction, and if there is no usable direction either, it leaves
  // the rotation alone.
  void LookAt(MonoObject* self, const Vector3f* worldPosition, const Vector3f* worldUp)
  {
    Transform& transform = Self(self);
    // Points from the transform to the target and is not normalised: from (1, 0, 0) to (1, 0, 5)
    // it is (0, 0, 5).
    Vector3f forward = *worldPosition - transform.GetPosition();
    Quaternionf rotation;
    if (LookRotationToQuaternion(forward, *worldUp, &rotation))
    {
      transform.SetRotation(rotation);
      return;
    }
    // Looking along the up vector, or at our own position.
    float length = Magnitude(forward);
    // The limit keeps the division below away from zero. A target at our own position has length 0
    // and changes nothing.
    if (length > 0.00001f)
    {
      Matrix3x3f turn;
      // The fallback ignores worldUp. Looking from the origin at (0, 5, 0) with up (0, 1, 0), the
      // length is 5, the direction becomes (0, 1, 0), and the turn takes (0, 0, 1) onto it.
      turn.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
      Quaternionf fallback;
      QuaternionFromRotationMatrix(turn, fallback);
      transform.SetRotation(fallback);
    }
  }

  MonoObject* GetRoot(MonoObject* self) { return WrapperOf(Self(self).GetRoot()); }
  int GetChildCount(MonoObject* self) { return Self(self).GetChildrenCount(); }

  void DetachChildren(MonoObject* self)
  {
    Transform& transform = Self(self);
    while (transform.GetChildrenCount() > 0)
    {
      // Index 0 is taken each time because a detached child leaves the list and the rest move up.
      // With three children the count goes 3, 2, 1, 0; stepping an index forward instead would
      // skip some.
      Transform* child = transform.GetChild(0);
      if (child == nullptr || !child->SetParent(nullptr, kWorldPositionStays))
        break;   // a child that cannot leave would keep this loop going
    }
  }

  MonoObject* Find(MonoObject* self, MonoString* path)
  {
    // Resolved before the path is converted, so a raise happens while there is no string to clean
    // up.
    Transform& transform = Self(self);
    Transform* found;
    {
      // The inner block ends the life of the converted path before the wrapper is made; only the
      // found pointer is carried out of it.
      EngineString text = MonoStringToEngineString(path);
      found = transform.FindByPath(text.c_str());
    }
    return WrapperOf(found);
  }

  bool IsChildOf(MonoObject* self, MonoObject* parent)
  {
    // The parent is resolved with the raising form, so a null or dead parent raises and does not
    // simply answer false. It is also checked before self.
    Transform& other = Self(parent);
    return Self(self).IsChildOf(&other);
  }

  void RotateAround(MonoObject* self, const Vector3f* axis, float radians) { Self(self).RotateAround(*axis, radians); }
  void RotateAroundLocal(MonoObject* self, const Vector3f* axis, float radians) { Self(self).RotateAroundLocal(*axis, radians); }

  MonoObject* GetChild(MonoObject* self, int index)
  {
    Transform& transform = Self(self);
    // With three children, 0 to 2 are accepted, while -1 and 3 raise. The raise has to leave the
    // function, since GetChild below is called with the index as it stands.
    if (index < 0 || index >= transform.GetChildrenCount())
      RaiseZentuException("Transform child out of bounds");
    return WrapperOf(transform.GetChild(index));
  }
}

// The string is the full managed name that the runtime looks up, so renaming a method or changing
// its parameters has to be done on both sides together.
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_get_position", &GetPosition);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_set_position", &SetPosition);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_get_localPosition", &GetLocalPosition);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_set_localPosition", &SetLocalPosition);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_get_localEulerAngles", &GetLocalEulerAngles);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_set_localEulerAngles", &SetLocalEulerAngles);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_get_rotation", &GetRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_set_rotation", &SetRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_get_localRotation", &GetLocalRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_set_localRotation", &SetLocalRotation);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_get_localScale", &GetLocalScale);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_set_localScale", &SetLocalScale);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::get_parent", &GetParent);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::set_parent", &SetParent);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_get_worldToLocalMatrix", &GetWorldToLocalMatrix);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_get_localToWorldMatrix", &GetLocalToWorldMatrix);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_CALL_LookAt", &LookAt);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_CALL_TransformDirection", &TransformDirection);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_CALL_InverseTransformDirection", &InverseTransformDirection);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_CALL_TransformPoint", &TransformPoint);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_CALL_InverseTransformPoint", &InverseTransformPoint);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::get_root", &GetRoot);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::get_childCount", &GetChildCount);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::DetachChildren", &DetachChildren);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::Find", &Find);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_get_lossyScale", &GetLossyScale);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::IsChildOf", &IsChildOf);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_CALL_RotateAround", &RotateAround);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::INTERNAL_CALL_RotateAroundLocal", &RotateAroundLocal);
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::GetChild", &GetChild);
// The same function also serves the get_childCount property above, so the method and the property
// agree.
REGISTER_INTERNAL_CALL("ZentuEngine.Transform::GetChildCount", &GetChildCount);

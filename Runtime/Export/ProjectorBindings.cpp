// Script access to projectors (ZentuEngine.Projector): plain reads and writes of the
// stored fields; none of them moves the projector to another render queue.
#include "Runtime/Camera/Projector.h"
#include "Runtime/Export/GraphicsBindingConversions.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Shaders/Material.h"

namespace
{
  // Turns script property calls into calls on the native Projector. Each accessor takes the script
  // object, passes it through Self to get the native one and forwards a single getter or setter,
  // so no state is held here. Self dereferences the resolved pointer without a null test and
  // relies on ResolveScriptObjectOrRaise not returning for an object it cannot resolve. The
  // material is the one property that needs translating, between a script object and an instance
  // ID.
  Projector& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Projector>(self); }

  float GetNear(MonoObject* self) { return Self(self).GetNearClipPlane(); }
  // The value is forwarded as given: nothing here compares it with the far plane or limits its
  // range.
  void SetNear(MonoObject* self, float v) { Self(self).SetNearClipPlane(v); }
  float GetFar(MonoObject* self) { return Self(self).GetFarClipPlane(); }
  void SetFar(MonoObject* self, float v) { Self(self).SetFarClipPlane(v); }
  float GetFieldOfView(MonoObject* self) { return Self(self).GetFieldOfView(); }
  void SetFieldOfView(MonoObject* self, float v) { Self(self).SetFieldOfView(v); }
  float GetAspectRatio(MonoObject* self) { return Self(self).GetAspectRatio(); }
  void SetAspectRatio(MonoObject* self, float v) { Self(self).SetAspectRatio(v); }
  bool GetOrthographic(MonoObject* self) { return Self(self).GetOrthographic(); }
  void SetOrthographic(MonoObject* self, bool v) { Self(self).SetOrthographic(v); }
  float GetOrthographicSize(MonoObject* self) { return Self(self).GetOrthographicSize(); }
  void SetOrthographicSize(MonoObject* self, float v) { Self(self).SetOrthographicSize(v); }
  // The mask is unsigned in the projector and signed in scripts, so the casts keep the bits and
  // change only the reading. A mask with just bit 31 set reads as -2147483648, and writing -1
  // stores 0xFFFFFFFF, which has all 32 bits set.
  int GetIgnoreLayers(MonoObject* self) { return int(Self(self).GetIgnoreLayers()); }
  void SetIgnoreLayers(MonoObject* self, int mask) { Self(self).SetIgnoreLayers(UInt32(mask)); }
  // The projector stores an instance ID and not a pointer, so the script object is looked up from
  // that ID on each read.
  MonoObject* GetMaterial(MonoObject* self) { return ScriptWrapperOfInstanceID(Self(self).GetMaterialInstanceID()); }
  void SetMaterial(MonoObject* self, MonoObject* material)
  {
    // This is the resolve call without the raise, so a null material is a valid argument that
    // clears the slot, while a bad self still goes through Self.
    Material* m = ResolveScriptObject<Material>(material);
    // ID 0 stands for no material; the null test has to come before GetInstanceID is called on m.
    Self(self).SetMaterialInstanceID(m != nullptr ? m->GetInstanceID() : 0);
  }
}

// The string names the script method and the function's parameters must line up with it. These are
// instance properties, so the runtime passes the object first, which is why each accessor begins
// with self.
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::get_nearClipPlane", &GetNear);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::set_nearClipPlane", &SetNear);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::get_farClipPlane", &GetFar);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::set_farClipPlane", &SetFar);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::get_fieldOfView", &GetFieldOfView);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::set_fieldOfView", &SetFieldOfView);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::get_aspectRatio", &GetAspectRatio);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::set_aspectRatio", &SetAspectRatio);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::get_orthographic", &GetOrthographic);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::set_orthographic", &SetOrthographic);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::get_orthographicSize", &GetOrthographicSize);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::set_orthographicSize", &SetOrthographicSize);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::get_ignoreLayers", &GetIgnoreLayers);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::set_ignoreLayers", &SetIgnoreLayers);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::get_material", &GetMaterial);
REGISTER_INTERNAL_CALL("ZentuEngine.Projector::set_material", &SetMaterial);

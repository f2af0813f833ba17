// The script side of Texture: size, texel size and sampling settings.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  template<class T>
  T* NativeOrRaise(MonoObject* self)
  {
    Object* object = GetNativeObjectOfWrapper(self);
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), T::kClassID))
      RaiseNullReferenceException();
    return static_cast<T*>(object);
  }

  int GetWidthCall(MonoObject* texture) { return NativeOrRaise<Texture>(texture)->GetDataWidth(); }
  int GetHeightCall(MonoObject* texture) { return NativeOrRaise<Texture>(texture)->GetDataHeight(); }
  void GetTexelSizeCall(MonoObject* texture, Vector2f* size)
  {
    Texture* native = NativeOrRaise<Texture>(texture);
    *size = Vector2f(native->GetTexelSizeX(), native->GetTexelSizeY());
  }
  int GetFilterModeCall(MonoObject* self) { return NativeOrRaise<Texture>(self)->GetFilterMode(); }
  void SetFilterModeCall(MonoObject* self, int mode) { NativeOrRaise<Texture>(self)->SetFilterMode(mode); }
  int GetAnisoLevelCall(MonoObject* self) { return NativeOrRaise<Texture>(self)->GetAnisoLevel(); }
  void SetAnisoLevelCall(MonoObject* self, int level) { NativeOrRaise<Texture>(self)->SetAnisoLevel(level); }
  int GetWrapModeCall(MonoObject* self) { return NativeOrRaise<Texture>(self)->GetWrapMode(); }
  void SetWrapModeCall(MonoObject* self, int mode) { NativeOrRaise<Texture>(self)->SetWrapMode(mode); }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Texture::Internal_GetWidth", &GetWidthCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::Internal_GetHeight", &GetHeightCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::Internal_GetTexelSize", &GetTexelSizeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::get_filterMode", &GetFilterModeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::set_filterMode", &SetFilterModeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::get_anisoLevel", &GetAnisoLevelCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::set_anisoLevel", &SetAnisoLevelCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::get_wrapMode", &GetWrapModeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::set_wrapMode", &SetWrapModeCall);

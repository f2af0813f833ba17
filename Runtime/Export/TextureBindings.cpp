// The script side of Texture: size, texel size and sampling settings.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // Forwards script calls on a texture object to the native Texture behind it. Each call that
  // takes an object goes through NativeOrRaise, which turns the managed wrapper into a typed
  // native pointer or raises a null reference exception, so the one-line bindings can use the
  // pointer without a test of their own. The texture limit and the anisotropic filtering mode take
  // no object and go to static Texture functions. The registrations at the end tie each managed
  // method name to its function, and two managed classes share the static ones.
  template<class T>
  T* NativeOrRaise(MonoObject* self)
  {
    Object* object = GetNativeObjectOfWrapper(self);
    // Both a wrapper with no native object and one whose object is of another class end here. The
    // class test has to come before the cast below, because static_cast checks nothing at run
    // time. The raise must not return, or a null or wrongly typed pointer would reach the callers.
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), T::kClassID))
      RaiseNullReferenceException();
    return static_cast<T*>(object);
  }

  int GetWidthCall(MonoObject* texture) { return NativeOrRaise<Texture>(texture)->GetDataWidth(); }
  int GetHeightCall(MonoObject* texture) { return NativeOrRaise<Texture>(texture)->GetDataHeight(); }
  void GetTexelSizeCall(MonoObject* texture, Vector2f* size)
  {
    // The wrapper is resolved before the output is touched, so a raise leaves the script's vector
    // as it was.
    Texture* native = NativeOrRaise<Texture>(texture);
    *size = Vector2f(native->GetTexelSizeX(), native->GetTexelSizeY());
  }
  int GetFilterModeCall(MonoObject* self) { return NativeOrRaise<Texture>(self)->GetFilterMode(); }
  // The mode is passed on as the script gave it; no range test is made at this level.
  void SetFilterModeCall(MonoObject* self, int mode) { NativeOrRaise<Texture>(self)->SetFilterMode(mode); }
  int GetAnisoLevelCall(MonoObject* self) { return NativeOrRaise<Texture>(self)->GetAnisoLevel(); }
  void SetAnisoLevelCall(MonoObject* self, int level) { NativeOrRaise<Texture>(self)->SetAnisoLevel(level); }
  int GetWrapModeCall(MonoObject* self) { return NativeOrRaise<Texture>(self)->GetWrapMode(); }
  void SetWrapModeCall(MonoObject* self, int mode) { NativeOrRaise<Texture>(self)->SetWrapMode(mode); }
  float GetMipMapBiasCall(MonoObject* self) { return NativeOrRaise<Texture>(self)->GetMipMapBias(); }
  void SetMipMapBiasCall(MonoObject* self, float bias) { NativeOrRaise<Texture>(self)->SetMipMapBias(bias); }
  // The texture materials bind, not the padded copy a non-power-of-two texture also has.
  int GetNativeTextureIDCall(MonoObject* self) { return int(NativeOrRaise<Texture>(self)->GetUnscaledTextureID()); }

  // Process-wide values, the same for Texture and QualitySettings.
  int GetMasterTextureLimitCall() { return Texture::GetMasterTextureLimit(); }
  // The second argument is fixed to true here, so scripts choose the limit and nothing else.
  void SetMasterTextureLimitCall(int limit) { Texture::SetMasterTextureLimit(limit, true); }
  int GetAnisotropicFilteringCall() { return Texture::GetAnisotropicFilteringMode(); }
  void SetAnisotropicFilteringCall(int mode) { Texture::SetAnisotropicFilteringMode(mode); }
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
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::get_mipMapBias", &GetMipMapBiasCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::set_mipMapBias", &SetMipMapBiasCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::GetNativeTextureID", &GetNativeTextureIDCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::get_masterTextureLimit", &GetMasterTextureLimitCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::set_masterTextureLimit", &SetMasterTextureLimitCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::get_anisotropicFiltering", &GetAnisotropicFilteringCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Texture::set_anisotropicFiltering", &SetAnisotropicFilteringCall);
// These four entries reuse the function pointers registered for Texture above, so a limit set
// through QualitySettings is the one Texture reads back. A change to one of these functions shows
// in both managed classes.
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_masterTextureLimit", &GetMasterTextureLimitCall);
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_masterTextureLimit", &SetMasterTextureLimitCall);
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::get_anisotropicFiltering", &GetAnisotropicFilteringCall);
REGISTER_INTERNAL_CALL("ZentuEngine.QualitySettings::set_anisotropicFiltering", &SetAnisotropicFilteringCall);

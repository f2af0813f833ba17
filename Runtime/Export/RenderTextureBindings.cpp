// The script side of RenderTexture: its description, creation and release, the
// active target, the global switch and the temporary pool.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Export/ScriptPropertyNames.h"
#include "Runtime/Export/ScriptRenderBuffers.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
  // Turns a script wrapper into its native texture or raises the managed null reference exception.
  // The raise must not come back, since the cast below it dereferences the pointer without another
  // test. Calls that go through here therefore need no check of their own.
  RenderTexture& Self(MonoObject* self)
  {
    Object* object = GetNativeObjectOfWrapper(self);
    // The null test has to stay first, because GetClassID is called on the object. The class test
    // accepts subclasses of RenderTexture too, which is what makes the static_cast valid.
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), RenderTexture::kClassID))
      RaiseNullReferenceException();
    return *static_cast<RenderTexture*>(object);
  }

  // The forgiving counterpart of Self: a null wrapper, a wrapper without a native object and an
  // object of another class all come back as nullptr. It serves the calls where having no texture
  // is an accepted argument, such as setting the active target.
  RenderTexture* OrNull(MonoObject* wrapper)
  {
    Object* object = wrapper != nullptr ? GetNativeObjectOfWrapper(wrapper) : nullptr;
    return object != nullptr && ClassDerivesFrom(object->GetClassID(), RenderTexture::kClassID) ? static_cast<RenderTexture*>(object) : nullptr;
  }

  // Maps the stored format to the bit count scripts see: 0 gives 0, 1 gives 16, and any other
  // value gives 24, so format 2 reads as 24.
  int BitsFromDepthFormat(int format) { return format == 0 ? 0 : format == 1 ? 16 : 24; }

  // Builds the native half of a wrapper that already exists on the script side. The steps run in a
  // fixed order: create, reset to defaults, bind, awake.
  void CreateRenderTextureCall(MonoObject* self)
  {
    Object* object = CreateObjectOfClass(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    // On failure the exception leaves before the binding, so the wrapper is not tied to anything
    // by this call.
    if (object == nullptr)
      RaiseZentuException("Failed to create render texture.");
    object->Reset();
    // Bound before Awake, so the object already has its script wrapper while Awake runs.
    BindScriptWrapper(self, object);
    object->Awake(kAwakeInstantiateOrCreate);
  }

  // The calls from here to the sRGB pair resolve self first, so a wrapper without a native texture
  // raises instead of returning a default.
  bool CreateCall(MonoObject* self) { return Self(self).Create(); }
  void ReleaseCall(MonoObject* self) { Self(self).Release(); }
  bool IsCreatedCall(MonoObject* self) { return Self(self).IsCreated(); }
  void DiscardContentsCall(MonoObject* self) { Self(self).DiscardContents(); }
  int GetWidthCall(MonoObject* self) { return Self(self).GetWidth(); }
  int GetHeightCall(MonoObject* self) { return Self(self).GetHeight(); }
  void SetWidthCall(MonoObject* self, int width) { Self(self).SetWidth(width); }
  void SetHeightCall(MonoObject* self, int height) { Self(self).SetHeight(height); }
  // Scripts speak of depth in bits while the texture keeps a format number, so the getter and the
  // setter each convert. A texture with depth format 1 reads as 16 here.
  int GetDepthCall(MonoObject* self) { return BitsFromDepthFormat(Self(self).GetDepthFormat()); }
  void SetDepthCall(MonoObject* self, int bits) { Self(self).SetDepthFormat(DepthFormatFromBits(bits)); }
  int GetFormatCall(MonoObject* self) { return Self(self).GetColorFormat(); }
  void SetFormatCall(MonoObject* self, int format) { Self(self).SetColorFormat(format); }
  bool GetIsCubemapCall(MonoObject* self) { return Self(self).GetIsCubemap(); }
  void SetIsCubemapCall(MonoObject* self, bool cube) { Self(self).SetIsCubemap(cube); }
  bool GetUseMipMapCall(MonoObject* self) { return Self(self).HasMipMap(); }
  void SetUseMipMapCall(MonoObject* self, bool mip) { Self(self).SetUseMipMap(mip); }
  void SetSRGBCall(MonoObject* self, bool srgb) { Self(self).SetSRGBReadWrite(srgb); }
  bool GetSRGBCall(MonoObject* self) { return Self(self).GetSRGBReadWrite(); }
  // A side of 0 counts as a power of two here.
  bool GetIsPowerOfTwoCall(MonoObject* self)
  {
    // Both sides must pass. The zero tests come first and skip IsPowerOfTwoSize, so 256 by 0 gives
    // the same answer as 256 alone.
    RenderTexture& texture = Self(self);
    return (texture.GetWidth() == 0 || IsPowerOfTwoSize(texture.GetWidth())) && (texture.GetHeight() == 0 || IsPowerOfTwoSize(texture.GetHeight()));
  }
  // Accepts the assignment and changes nothing. Self is not resolved either, so this setter raises
  // no exception even for a null wrapper.
  void SetIsPowerOfTwoCall(MonoObject*, bool) {}

  MonoObject* GetActiveCall()
  {
    // A null active target is reported to the script as null rather than being wrapped.
    RenderTexture* active = RenderTexture::GetActive();
    return active != nullptr ? GetOrCreateScriptWrapper(active) : nullptr;
  }
  void SetActiveCall(MonoObject* texture)
  {
    // Null is a valid argument here, and a wrapper whose native texture is gone is treated the
    // same way: both pass a null target on.
    RenderTexture* target = OrNull(texture);
    RenderTexture::SetActive(target, -1, 0);
    // The sRGB write state depends on the target, so it is set again after each switch, including
    // a switch to null.
    SetSRGBWriteForTarget(target);
  }
  bool GetEnabledCall() { return RenderTexture::IsEnabled(); }
  void SetEnabledCall(bool enabled) { RenderTexture::SetEnabled(enabled); }

  MonoObject* GetTemporaryCall(int width, int height, int depthBits, int format, int readWrite)
  {
    RenderBufferManager* pool = GetRenderBufferManagerPointer();
    if (pool == nullptr)
      return nullptr;
    // The script passes depth in bits, and the pool takes a format number, hence the conversion.
    // Width, height, format and readWrite go through as given.
    RenderTexture* texture = pool->GetTempBuffer(width, height, DepthFormatFromBits(depthBits), format, false, true, readWrite);
    // The pool may hand back nothing, in which case the script gets null, just as it does when
    // there is no pool.
    return texture != nullptr ? GetOrCreateScriptWrapper(texture) : nullptr;
  }
  void ReleaseTemporaryCall(MonoObject* texture)
  {
    RenderBufferManager* pool = GetRenderBufferManagerPointer();
    // The target is resolved in the if statement itself. Null, a dead wrapper or a missing pool
    // makes the release do nothing instead of raising.
    if (RenderTexture* target = OrNull(texture); pool != nullptr && target != nullptr)
      pool->ReleaseTempBuffer(target);
  }
}

namespace
{
  // A texture without surfaces gets them first; a missing self gives the null buffer.
  void GetBuffer(MonoObject* self, ScriptRenderBuffer* out, bool color)
  {
    *out = ScriptRenderBuffer{nullptr, nullptr};
    RenderTexture* texture = OrNull(self);
    // The output was cleared above, so leaving here hands back the null buffer.
    if (texture == nullptr)
      return;
    // The surfaces have to be requested before the handles are read below, so asking for a buffer
    // can itself trigger creation.
    if (!texture->IsCreated())
      texture->Create();
    // Stores the script wrapper, not the native pointer, so the buffer refers back to the texture
    // as the script knows it.
    out->renderTexture = self;
    out->surface = color ? texture->GetColorSurfaceHandle() : texture->GetDepthSurfaceHandle();
  }
  void GetColorBufferCall(MonoObject* self, ScriptRenderBuffer* out) { GetBuffer(self, out, true); }
  void GetDepthBufferCall(MonoObject* self, ScriptRenderBuffer* out) { GetBuffer(self, out, false); }

  void SetGlobalShaderPropertyCall(MonoObject* self, MonoString* name)
  {
    const int id = ScriptPropertyID(name);
    // Resolved before anything is written, so a dead texture raises and leaves the global property
    // as it was.
    RenderTexture& texture = Self(self);
    TexEnvTextureInfo info;
    // The property sheet is given a texture description instead of the texture, so one is filled
    // in first.
    MakeTexEnvTextureInfo(texture, info);
    GetGlobalProperties().SetTexture(id, &info);
  }

  // Half a texel only where the device samples at texel corners; self is not needed otherwise.
  void GetTexelOffsetCall(MonoObject* self, Vector2f* out)
  {
    *out = Vector2f(0.0f, 0.0f);
    // HasGfxDevice must be asked first, since GetGfxDevice is used only once a device is known to
    // exist. Leaving here keeps the zero offset.
    if (!HasGfxDevice() || !GetGfxDevice().UsesHalfTexelOffset())
      return;
    // Only this path needs a live texture. With a texel size of 0.25 by 0.5 the offset becomes
    // 0.125 by 0.25.
    RenderTexture& texture = Self(self);
    *out = Vector2f(0.5f * texture.GetTexelSizeX(), 0.5f * texture.GetTexelSizeY());
  }
}

// The string names the managed class and method, and the function's parameters must agree with
// that managed declaration. A rename or a changed signature has to be made on both sides.
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::GetColorBuffer", &GetColorBufferCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::GetDepthBuffer", &GetDepthBufferCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::SetGlobalShaderProperty", &SetGlobalShaderPropertyCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::Internal_GetTexelOffset", &GetTexelOffsetCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::Internal_CreateRenderTexture", &CreateRenderTextureCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::INTERNAL_CALL_Create", &CreateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::INTERNAL_CALL_Release", &ReleaseCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::INTERNAL_CALL_IsCreated", &IsCreatedCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::INTERNAL_CALL_DiscardContents", &DiscardContentsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::Internal_GetWidth", &GetWidthCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::Internal_SetWidth", &SetWidthCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::Internal_GetHeight", &GetHeightCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::Internal_SetHeight", &SetHeightCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::get_depth", &GetDepthCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::set_depth", &SetDepthCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::get_format", &GetFormatCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::set_format", &SetFormatCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::get_isCubemap", &GetIsCubemapCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::set_isCubemap", &SetIsCubemapCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::get_useMipMap", &GetUseMipMapCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::set_useMipMap", &SetUseMipMapCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::Internal_SetSRGBReadWrite", &SetSRGBCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::get_sRGB", &GetSRGBCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::get_isPowerOfTwo", &GetIsPowerOfTwoCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::set_isPowerOfTwo", &SetIsPowerOfTwoCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::get_active", &GetActiveCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::set_active", &SetActiveCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::get_enabled", &GetEnabledCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::set_enabled", &SetEnabledCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::GetTemporary", &GetTemporaryCall);
REGISTER_INTERNAL_CALL("ZentuEngine.RenderTexture::ReleaseTemporary", &ReleaseTemporaryCall);

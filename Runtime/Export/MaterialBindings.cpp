// Script access to materials (ZentuEngine.Material): the constructors, the shader,
// properties by name, the render queue, setting a pass, tags, blending and copying.
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/ScriptPropertyNames.h"
#include "Runtime/Export/ScriptSetPassState.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Loading/KeptObjects.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Used wherever a missing material must be an error. Where null is an acceptable argument, the
  // bindings call ResolveScriptObject and deal with null themselves.
  Material& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Material>(self); }

  int PropertyID(MonoString* name) { return ScriptPropertyID(name); }

  void CreateWithStringCall(MonoObject* self, MonoString* contents)
  {
    // The material is built from shader source text, so its shader comes into being with it and
    // has no other script-side owner at this point.
    Material* material = Material::CreateWithShaderText(MonoStringToEngineString(contents), 0);
    // The managed object already exists, since its constructor is what calls here, so the new
    // material is attached to it instead of being given a wrapper of its own.
    BindScriptWrapper(self, material);
    MarkDontDestroyOnLoad(material);
    // The shader is marked as well as the material. If only the material were kept, a scene load
    // could take away the shader it still draws with.
    MarkDontDestroyOnLoad(material->GetShader());
  }
  void CreateWithShaderCall(MonoObject* self, MonoObject* shader)
  {
    // Required: a material without a shader draws nothing and says nothing.
    Shader* resolved = ResolveScriptObjectOrRaise<Shader>(shader);
    Material* material = Material::CreateWithShader(resolved, 0);
    BindScriptWrapper(self, material);
    // Only the material is marked. The shader was supplied by the caller, so its lifetime is left
    // as it was, unlike in CreateWithStringCall.
    MarkDontDestroyOnLoad(material);
  }
  void CreateWithMaterialCall(MonoObject* self, MonoObject* source)
  {
    // Resolved before anything is created, so a bad source raises without leaving a half-made
    // material bound to self.
    Material* resolved = ResolveScriptObjectOrRaise<Material>(source);
    Material* material = Material::CreateWithMaterial(resolved, 0);
    BindScriptWrapper(self, material);
    MarkDontDestroyOnLoad(material);
  }

  MonoObject* GetShaderCall(MonoObject* self) { return GetOrCreateScriptWrapper(Self(self).GetShader()); }
  // Resolved without raising, so a null shader reaches SetShader as null. This differs from
  // construction, where a shader is required.
  void SetShaderCall(MonoObject* self, MonoObject* shader) { Self(self).SetShader(ResolveScriptObject<Shader>(shader)); }

  int GetRenderQueueCall(MonoObject* self) { return Self(self).GetRenderQueue(); }
  // Sets the material's custom queue, whereas the getter asks for GetRenderQueue, so what is read
  // back is the material's answer and not necessarily a stored copy of this argument.
  void SetRenderQueueCall(MonoObject* self, int queue) { Self(self).SetCustomRenderQueue(queue); }
  int GetPassCountCall(MonoObject* self) { return Self(self).GetPassCount(); }

  bool HasPropertyCall(MonoObject* self, MonoString* name)
  {
    // The name is turned into an id before the wrapper is resolved, and the other accessors that
    // take a property name keep the same order. Swapping the two steps could change which failure
    // a script sees when both arguments are bad.
    const int id = PropertyID(name);
    Material& material = Self(self);
    return material.HasProperty(id);
  }
  float GetFloatCall(MonoObject* self, MonoString* name)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    return material.GetFloat(id);
  }
  void SetFloatCall(MonoObject* self, MonoString* name, float value)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    material.SetFloat(id, value);
  }
  // The colour goes back through a pointer to the caller's struct. It is written only after both
  // the name and the material have been resolved, so a raise leaves the caller's value untouched.
  void GetColorCall(MonoObject* self, MonoString* name, ColorRGBAf* value)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    *value = material.GetColor(id);
  }
  // The slow path of SetColorCall, taken for a name not yet remembered or a wrapper without a
  // material pointer. It is kept out of line so that its work does not force a stack frame on the
  // fast path.
  __attribute__((noinline)) void SetColorFully(MonoObject* self, MonoString* name, const ColorRGBAf* color)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    material.SetColor(id, *color);
  }
  // Scripts set colours every frame: a remembered name on a wrapper that holds its
  // material ends in a jump into the material, with no frame of its own.
  void SetColorCall(MonoObject* self, MonoString* name, const ColorRGBAf* color)
  {
    // Reads the native pointer straight from the wrapper, with no resolving. A null self is
    // allowed here because it falls through to SetColorFully, where Self raises.
    Object* cached = self != nullptr ? WrapperFields(self)->cachedPtr : nullptr;
    int id;
    // The id is left unset until the lookup succeeds, so it may be read only inside this branch.
    // The pointer is tested first, which skips the lookup when the fast path is impossible anyway.
    if (cached != nullptr && TryCachedScriptPropertyID(name, id))
      return static_cast<Material*>(cached)->SetColor(id, *color);
    // Reached when either shortcut fails. It does the whole job from the start, so no result of
    // the failed attempt is carried over.
    SetColorFully(self, name, color);
  }
  void GetMatrixCall(MonoObject* self, MonoString* name, Matrix4x4f* value)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    *value = material.GetMatrix(id);
  }
  // The matrix is passed by address and read as the engine's own type, so the managed struct must
  // have the same sixteen-float layout.
  void SetMatrixCall(MonoObject* self, MonoString* name, const Matrix4x4f* matrix)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    material.SetMatrix(id, *matrix);
  }
  MonoObject* GetTextureCall(MonoObject* self, MonoString* name)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    // The script receives the texture's existing wrapper if it has one, so repeated reads give the
    // same managed object.
    return GetOrCreateScriptWrapper(material.GetTexture(id));
  }
  void SetTextureCall(MonoObject* self, MonoString* name, MonoObject* texture)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    // A null texture is a legal argument: it resolves to null and is handed on, which lets a
    // script clear the slot. A null material still raises, in Self above.
    material.SetTexture(id, ResolveScriptObject<Texture>(texture));
  }
  void GetTextureOffsetCall(MonoObject* self, MonoString* name, Vector2f* out)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    *out = material.GetTextureOffset(id);
  }
  void GetTextureScaleCall(MonoObject* self, MonoString* name, Vector2f* out)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    *out = material.GetTextureScale(id);
  }
  void GetTexturePivotCall(MonoObject* self, MonoString* name, Vector2f* out)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    *out = material.GetTexturePivot(id);
  }
  // Offset and scale are set by separate calls, each changing one half of the texture's transform,
  // so a script that wants both must make both calls.
  void SetTextureOffsetCall(MonoObject* self, MonoString* name, const Vector2f* offset)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    material.SetTextureOffset(id, *offset);
  }
  void SetTextureScaleCall(MonoObject* self, MonoString* name, const Vector2f* scale)
  {
    const int id = PropertyID(name);
    Material& material = Self(self);
    material.SetTextureScale(id, *scale);
  }

  // A pass the first subshader lacks is refused (SetPass logs it) and changes nothing;
  // so is one whose quality flags the current level does not meet.
  bool SetPassCall(MonoObject* self, int pass)
  {
    Material& material = Self(self);
    // Valid passes run from 0 to the count less one: with two passes, 0 and 1 go on while -1 and 2
    // are refused.
    if (pass < 0 || pass >= material.GetPassCount())
    {
      // Called only for the message it logs. Its result is ignored and the recorded state below is
      // not touched, so the last pass that was set stays the current one.
      material.SetPass(pass, 0, true);
      return false;
    }
    // This refusal is silent and comes before SetPass, so neither the device nor the recorded
    // state changes. A script learns of it only from the false result.
    if (!IsPassAllowedByQuality(pass, material))
      return false;
    // The returned channel assignments say which vertex data the pass reads. They are kept so that
    // later script drawing can use them through GetLiveScriptSetPassChannels.
    const ShaderChannelAssigns* channels = material.SetPass(pass, 0, true);
    ScriptSetPassState& state = GetScriptSetPassState();
    // The instance id is recorded rather than a pointer, because an id can be looked up later to
    // find out whether the material still exists.
    state.materialInstanceID = material.GetInstanceID();
    state.channels = channels;
    // A null result means the pass was not set. The state has been overwritten by then, so a
    // failure here also drops the channels of the earlier pass.
    return channels != nullptr;
  }

  MonoString* GetTagCall(MonoObject* self, MonoString* tag, bool searchFallbacks, MonoString* defaultValue)
  {
    Material& material = Self(self);
    // The script's flag asks for fallbacks to be searched and the native parameter asks for the
    // reverse, hence the negation: a script's true goes in as false. The default text is what
    // comes back when the tag is not found.
    return EngineStringToMonoString(material.GetTag(MonoStringToEngineString(tag), !searchFallbacks, MonoStringToEngineString(defaultValue)));
  }

  void LerpCall(MonoObject* self, MonoObject* start, MonoObject* end, float t)
  {
    // All three wrappers are resolved before the blend begins, so a null start or end raises while
    // the target is still unchanged.
    Material& material = Self(self);
    Material& from = Self(start);
    Material& to = Self(end);
    material.Lerp(from, to, t);
  }

  void CopyPropertiesFromMaterialCall(MonoObject* self, MonoObject* source)
  {
    Material& material = Self(self);
    // Resolved without raising, so that a null source ends in a logged error and a return. The
    // script carries on and the target keeps its properties, unlike CreateWithMaterialCall, which
    // raises for the same argument.
    Material* from = ResolveScriptObject<Material>(source);
    if (from == nullptr)
    {
      ErrorString("Trying to copy properties from null material.");
      return;
    }
    material.CopyPropertiesFromMaterial(*from);
  }
}

// Gives access to the one record of the last pass set by a script. It is a function-local static,
// created on first use, so it is ready whichever caller comes first, and SetPassCall writes to the
// same object that GetLiveScriptSetPassChannels reads.
ScriptSetPassState& GetScriptSetPassState()
{
  static ScriptSetPassState state;
  return state;
}

// Returns the recorded channels only while the material that set them still exists. The caller
// must treat null as no usable pass.
const ShaderChannelAssigns* GetLiveScriptSetPassChannels()
{
  const ScriptSetPassState& state = GetScriptSetPassState();
  // An id of 0 stands for no pass recorded. Otherwise the id is looked up again, and a destroyed
  // material gives null, which keeps a pointer that may have died with it from being handed out.
  if (state.materialInstanceID == 0 || dynamic_instanceID_cast<Material>(state.materialInstanceID) == nullptr)
    return nullptr;
  return state.channels;
}

REGISTER_INTERNAL_CALL("ZentuEngine.Material::Internal_CreateWithString", &CreateWithStringCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::Internal_CreateWithShader", &CreateWithShaderCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::Internal_CreateWithMaterial", &CreateWithMaterialCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::get_shader", &GetShaderCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::set_shader", &SetShaderCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::get_renderQueue", &GetRenderQueueCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::set_renderQueue", &SetRenderQueueCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::get_passCount", &GetPassCountCall);
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.Material::HasProperty", &HasPropertyCall);
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.Material::GetFloat", &GetFloatCall);
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.Material::SetFloat", &SetFloatCall);
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.Material::INTERNAL_CALL_GetColor", &GetColorCall);
// SetColorCall is the registered entry. SetColorFully is reached only through it and needs no
// registration.
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.Material::INTERNAL_CALL_SetColor", &SetColorCall);
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.Material::INTERNAL_CALL_GetMatrix", &GetMatrixCall);
REGISTER_RAW_INTERNAL_CALL("ZentuEngine.Material::INTERNAL_CALL_SetMatrix", &SetMatrixCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::GetTexture", &GetTextureCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::SetTexture", &SetTextureCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::Internal_GetTextureOffset", &GetTextureOffsetCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::Internal_GetTextureScale", &GetTextureScaleCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::Internal_GetTexturePivot", &GetTexturePivotCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::INTERNAL_CALL_SetTextureOffset", &SetTextureOffsetCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::INTERNAL_CALL_SetTextureScale", &SetTextureScaleCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::SetPass", &SetPassCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::GetTag", &GetTagCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::Lerp", &LerpCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Material::CopyPropertiesFromMaterial", &CopyPropertiesFromMaterialCall);

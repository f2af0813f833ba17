// Script access to shaders (ZentuEngine.Shader): lookup by name, support, levels of
// detail, keywords and the global shader properties.
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Export/ScriptPropertyNames.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Camera/RenderLoops/ShaderWarmup.h"

namespace
{
  // A string already remembered by its address is answered inline; others go through
  // LookUpAndRemember, which raises NullReferenceException for a null name. In the setters below
  // the ID is an argument, so that exception comes before any property changes.
  int PropertyID(MonoString* name) { return ScriptPropertyID(name); }

  // Only the name map is asked: a shader outside it is not found, whatever is loaded.
  MonoObject* FindCall(MonoString* name)
  {
    // Without a mapper the script gets null, the same answer it must expect for a name that is not
    // found.
    ScriptMapper* mapper = GetScriptMapper();
    if (mapper == nullptr)
      return nullptr;
    return GetOrCreateScriptWrapper(mapper->FindShaderObject(MonoStringToEngineString(name)));
  }

  // Looks in the built-in resources by class and name and never asks the script mapper, so the two
  // lookups can give different answers for one name.
  MonoObject* FindBuiltinCall(MonoString* name)
  {
    return GetOrCreateScriptWrapper(GetBuiltinResourceManager().GetResource(ClassID::Shader, MonoStringToEngineString(name)));
  }

  // Shared by the calls on one shader. It raises for a missing object instead of returning, so the
  // reference is valid wherever the callers go on; the global LOD calls are static and need no
  // object.
  Shader& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<Shader>(self); }
  bool GetIsSupportedCall(MonoObject* self) { return Self(self).IsSupported(); }
  int GetMaximumLODCall(MonoObject* self) { return Self(self).GetMaximumLOD(); }
  void SetMaximumLODCall(MonoObject* self, int lod) { Self(self).SetMaximumLOD(lod); }
  int GetGlobalMaximumLODCall() { return Shader::GetGlobalMaximumLOD(); }
  void SetGlobalMaximumLODCall(int lod) { Shader::SetGlobalMaximumLOD(lod); }
  int GetRenderQueueCall(MonoObject* self) { return Self(self).GetRenderQueue(); }

  // Keywords are passed by their text, not as property IDs, so the name cache plays no part here.
  void EnableKeywordCall(MonoString* name) { EnableGlobalShaderKeyword(MonoStringToEngineString(name)); }
  void DisableKeywordCall(MonoString* name) { DisableGlobalShaderKeyword(MonoStringToEngineString(name)); }

  void SetGlobalFloatCall(MonoString* name, float value) { GetGlobalProperties().SetFloat(PropertyID(name), value); }
  // The color arrives by pointer and is stored as a plain vector, r, g, b, a in x, y, z, w, with
  // no conversion: (1, 0.5, 0, 1) is stored as those same four numbers.
  void SetGlobalColorCall(MonoString* name, const ColorRGBAf* color)
  {
    GetGlobalProperties().SetVector(PropertyID(name), Vector4f(color->r, color->g, color->b, color->a));
  }
  void SetGlobalMatrixCall(MonoString* name, const Matrix4x4f* matrix) { GetGlobalProperties().SetMatrix(PropertyID(name), *matrix); }
  // Gives scripts the same ID that the setters here use for that name. It belongs to the current
  // name table, whose generation the cache checks on each hit.
  int PropertyToIDCall(MonoString* name) { return PropertyID(name); }

  // The texture is required; the name is converted first (it owns nothing by then).
  void SetGlobalTextureCall(MonoString* name, MonoObject* texture)
  {
    // With both arguments null, the name is the one that raises.
    const int id = PropertyID(name);
    Texture* native = ResolveScriptObject<Texture>(texture);
    // Only an int and a pointer are alive at this point. Keep objects that need a destructor below
    // this check, since raising a managed exception may leave the function without running it.
    if (native == nullptr)
      RaiseNullReferenceException();
    TexEnvTextureInfo info;
    // Filled from the native texture on each call, so the global property gets the texture's
    // values as they are now.
    MakeTexEnvTextureInfo(*native, info);
    GetGlobalProperties().SetTexture(id, &info);
  }
  // Both change a global texture environment, and do nothing before a global texture
  // of that name exists.
  void SetGlobalTexGenModeCall(MonoString* name, int mode)
  {
    // The name is converted before the search, so a null name raises even when no such global
    // texture exists.
    if (TexEnv* environment = GetGlobalProperties().FindTexEnv(PropertyID(name)))
      environment->SetTexGenMode(mode);
  }
  void SetGlobalTextureMatrixNameCall(MonoString* name, MonoString* matrixName)
  {
    // Both names are converted before the search: a null matrixName raises whether or not the
    // texture exists, and no environment pointer is held across a lookup that may raise or add a
    // name.
    const int id = PropertyID(name);
    const int matrixID = PropertyID(matrixName);
    // Only the matrix's ID is stored, its value is not read here. With "_Proj" as matrixName, the
    // environment refers to the property of that name.
    if (TexEnv* environment = GetGlobalProperties().FindTexEnv(id))
      environment->SetMatrixPropertyID(matrixID);
  }
}

// The text on the left is what the managed declaration is matched by; renaming a native function
// is free, renaming the text is not.
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::Find", &FindCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::FindBuiltin", &FindBuiltinCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::get_isSupported", &GetIsSupportedCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::get_maximumLOD", &GetMaximumLODCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::set_maximumLOD", &SetMaximumLODCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::get_globalMaximumLOD", &GetGlobalMaximumLODCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::set_globalMaximumLOD", &SetGlobalMaximumLODCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::get_renderQueue", &GetRenderQueueCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::EnableKeyword", &EnableKeywordCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::DisableKeyword", &DisableKeywordCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::SetGlobalFloat", &SetGlobalFloatCall);
// The INTERNAL_CALL_ entries here take their struct argument by pointer, so the managed side must
// pass the color or matrix by reference.
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::INTERNAL_CALL_SetGlobalColor", &SetGlobalColorCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::INTERNAL_CALL_SetGlobalMatrix", &SetGlobalMatrixCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::PropertyToID", &PropertyToIDCall);
// Registered directly, as it needs no argument converted.
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::WarmupAllShaders", &WarmupAllShaders);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::SetGlobalTexture", &SetGlobalTextureCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::SetGlobalTexGenMode", &SetGlobalTexGenModeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Shader::SetGlobalTextureMatrixName", &SetGlobalTextureMatrixNameCall);

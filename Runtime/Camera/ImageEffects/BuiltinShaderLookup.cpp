/*
 * Tries the cheapest sources of a shader first and builds one from text only as a last resort,
 * remembering it through the caller's ID.
 */
#include "Runtime/Camera/ImageEffects/BuiltinShaderLookup.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

Shader* FindOrMakeBuiltinShader(const BuiltinShaderSource& source, const char* text, int& madeID)
{
  Shader* shader = nullptr;
  if (source.mappedName != nullptr)
    if (ScriptMapper* mapper = GetScriptMapper())
      shader = mapper->FindShader(EngineString(source.mappedName));
  if (shader == nullptr && GetBuiltinResourceManager().IsInitialized())
    shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID::Shader, EngineString(source.resourceName)));
  // A shader made earlier is reused; one deleted since resolves to null and is made again.
  if (shader == nullptr)
    shader = dynamic_instanceID_cast<Shader>(madeID);
  if (shader == nullptr)
  {
    shader = static_cast<Shader*>(AssignRuntimeInstanceID(Shader::Produce(kMemBaseObject, kCreateObjectDefault)));
    if (shader == nullptr)
      return nullptr;
    shader->Reset();
    shader->SetHideFlags(kHideRemovedComponent);
    // The text has to be in place before Awake.
    shader->SetScript(EngineString(text));
    shader->Awake(kAwakeInstantiateOrCreate);
    madeID = shader->GetInstanceID();
  }
  // An unsupported shader yields null but is not deleted, so later calls find it again instead of
  // rebuilding it.
  return shader->IsSupported() ? shader : nullptr;
}

void DeleteMadeBuiltinShader(int& madeID)
{
  if (Shader* shader = dynamic_instanceID_cast<Shader>(madeID))
    DeleteObject(shader);
  madeID = 0;
}

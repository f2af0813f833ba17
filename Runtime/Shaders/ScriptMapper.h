#pragma once
// The shader name map (manager slot 4): finds Shader assets by name, with a table
// of former names for data that still uses them.

#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Shaders/NameToObjectMap.h"
#include "Runtime/Serialize/SerializeMacros.h"

class Shader;

class ScriptMapper : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(ScriptMapper, GlobalGameManager, 94)
  DECLARE_OBJECT_SERIALIZE()
public:
  ScriptMapper(MemoryLabel label, CreationKind kind);
  ~ScriptMapper() override;

  // The shader of that exact name (case and blanks count); when none, the shader of
  // the name's current spelling in the rename table. Null when neither resolves.
  Shader* FindShader(const EngineString& name) const;
  // The same without the type: what the table holds for that name.
  Object* FindShaderObject(const EngineString& name) const;
  void RemoveShader(const Object& shader);
  // For building data and tests: the table keeps a shader's first name.
  void AddShader(SInt32 instanceID, const EngineString& name) { m_Shaders.Add(instanceID, name); }

  const NameToObjectMap& GetShaders() const { return m_Shaders; }

private:
  NameToObjectMap m_Shaders;
};

// The current name of a former shader name, or null when the name is not a former one.
const char* GetRenamedShaderName(const EngineString& name);

// The manager of slot 4, or null when the slot is empty.
ScriptMapper* GetScriptMapper();

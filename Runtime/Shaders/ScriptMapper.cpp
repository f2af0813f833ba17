/*
 * Finds shader objects by name through a serialized name map, with a fixed table of former names
 * as a second chance. A look-up asks the map for the exact name, and after a miss translates the
 * name through the table and asks the map once more. The result is untyped here; FindShader
 * narrows it to a Shader. The manager itself is reached through its slot, so callers must be ready
 * for null.
 */
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <cstring>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"

IMPLEMENT_ENGINE_CLASS(ScriptMapper, nullptr, nullptr)

namespace
{
struct ShaderRename
{
  const char* oldName;
  const char* currentName;
};

// Former names, searched in order; the leading blanks belong to the names.
const ShaderRename kShaderRenames[] = {
  {" VertexLit", "VertexLit"},
  {" Diffuse", "Diffuse"},
  {" Glossy", "Specular"},
  {" Bumped", "Bumped Diffuse"},
  {" BumpedSpecular", "Bumped Specular"},
  {"ParallaxBump/Diffuse", "Parallax Diffuse"},
  {"ParallaxBump/Specular", "Parallax Specular"},
  {"Alpha/VertexLit", "Transparent/VertexLit"},
  {"Alpha/Diffuse", "Transparent/Diffuse"},
  {"Alpha/Glossy", "Transparent/Specular"},
  {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
  {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
  {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
  {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
  {"Reflective/Glossy", "Reflective/Specular"},
  {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
  {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
  {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
  {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
  {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
  {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
  {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
  {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
  {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
  {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
  {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
  {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
  {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
  {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
  {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
  {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
  {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
  {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
  {" DiffuseDetail", "Diffuse Detail"},
  {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
  {" Decal", "Decal"},
};
}

// Matches the whole name byte by byte, blanks included: " Glossy" (7 bytes) gives "Specular",
// while "Glossy" without the blank gives null. The result points to a string literal, so nobody
// has to free it.
const char* GetRenamedShaderName(const EngineString& name)
{
  // The length test comes first so that memcmp reads no further than either string reaches.
  for (const ShaderRename& row : kShaderRenames)
    if (name.size() == std::strlen(row.oldName) && std::memcmp(name.data(), row.oldName, name.size()) == 0)
      return row.currentName;
  return nullptr;
}

ScriptMapper::ScriptMapper(MemoryLabel label, CreationKind kind) : GlobalGameManager(label, kind) {}

ScriptMapper::~ScriptMapper() {}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_Shaders, "m_Shaders");
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

Object* ScriptMapper::FindShaderObject(const EngineString& name) const
{
  // The exact name has priority: a shader stored as "Lightmapped/Glossy" is found as itself, and
  // only a miss turns the request into "Legacy Shaders/Lightmapped/Specular".
  if (Object* found = m_Shaders.FindObjectByName(name))
    return found;
  // One hop only: a current name is not looked up in the table again.
  if (const char* current = GetRenamedShaderName(name))
    return m_Shaders.FindObjectByName(EngineString(current));
  return nullptr;
}

void ScriptMapper::RemoveShader(const Object& shader)
{
  // Removal goes by instance ID, so the name the shader was added under need not be known or still
  // be current.
  m_Shaders.RemoveObject(shader.GetInstanceID());
}

ScriptMapper* GetScriptMapper()
{
  Object* manager = GetManagerBySlot(kScriptMapperManager);
  // The class ID is compared before the static_cast, which checks nothing itself; an object of
  // another class in the slot gives null, just like an empty slot.
  if (manager == nullptr || manager->GetClassID() != ScriptMapper::kClassID)
    return nullptr;
  return static_cast<ScriptMapper*>(manager);
}

/*
 * Builds what the terrain tests share: terrain data and its clean-up, a component that records
 * terrain messages, and a shader name map filled from shader texts. Registering the component's
 * class runs an initialiser that routes each kTerrainChanged message into the receiver's flags
 * list, where tests read it. Terrain data is paired with DestroyTerrainData, which also deletes
 * the alpha maps, while the shader map pairs its constructor with its destructor. In both, the
 * order of release matters, because the objects refer to one another.
 */
#include "Terrain/TerrainTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Support/GlobalStateGuard.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

namespace
{
void RecordTerrainChanged(Object* receiver, int, MessageArgument& argument)
{
  // The cast is unchecked; it holds because the handler is registered for this component's class
  // id alone.
  static_cast<TerrainUserTestComponent*>(receiver)->flags.push_back(argument.GetInt());
}
void InitTerrainUserTestComponent()
{
  // The id must stay equal to the one in the component's DECLARE_ENGINE_CLASS, or the messages
  // would go to another class and flags would stay empty.
  RegisterMessageHandler(219, kTerrainChanged, &RecordTerrainChanged, kMessageParameterInt);
}
}

IMPLEMENT_ENGINE_CLASS(TerrainUserTestComponent, &InitTerrainUserTestComponent, nullptr)

TerrainData* MakeTerrainData(int resolution, const Vector3f& size)
{
  EnsureMessageSystemReady();
  TerrainData* data = TerrainData::CreateFromScript();
  data->GetHeightmap().SetResolution(resolution);
  data->GetHeightmap().SetSize(size);
  return data;
}

void DestroyTerrainData(TerrainData* data)
{
  if (data == nullptr)
    return;
  // The list is copied because it lives inside the data and is gone once the data is deleted.
  std::vector<PPtr<Texture2D>> alphas = data->GetSplatDatabase().m_AlphaTextures;
  DeleteObject(data);
  for (PPtr<Texture2D> t : alphas)
    if (Texture2D* texture = t.GetInstanceID() != 0 ? t.Get() : nullptr)
      DeleteObject(texture);
}

const char* const kSplatFirstPassShaderText =
  "Shader \"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass\" {\n"
  "Properties { _Control (\"Control\", 2D) = \"red\" {} _Splat0 (\"L0\", 2D) = \"white\" {} _Splat1 (\"L1\", 2D) = \"white\" {}\n"
  "  _Splat2 (\"L2\", 2D) = \"white\" {} _Splat3 (\"L3\", 2D) = \"white\" {} _MainTex (\"Base\", 2D) = \"white\" {} }\n"
  "SubShader { Tags { \"SplatCount\" = \"4\" } Pass { Lighting Off\n"
  "  SetTexture [_Splat0] { combine texture }\n"
  "  SetTexture [_Control] { combine previous * texture }\n"
  "} } }\n";
// The control map defaults to black here: a black product under Blend One One adds nothing, so a
// missing control map leaves the first pass's picture as it is.
const char* const kSplatAddPassShaderText =
  "Shader \"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass\" {\n"
  "Properties { _Control (\"Control\", 2D) = \"black\" {} _Splat0 (\"L0\", 2D) = \"white\" {} _Splat1 (\"L1\", 2D) = \"white\" {}\n"
  "  _Splat2 (\"L2\", 2D) = \"white\" {} _Splat3 (\"L3\", 2D) = \"white\" {} }\n"
  "SubShader { Tags { \"SplatCount\" = \"4\" } Pass { Lighting Off Blend One One\n"
  "  SetTexture [_Splat0] { combine texture }\n"
  "  SetTexture [_Control] { combine previous * texture }\n"
  "} } }\n";
// The constant supplies the alpha, so the result is opaque whatever alpha the base texture holds.
const char* const kDiffuseShaderText =
  "Shader \"Diffuse\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
  "SubShader { Pass { Lighting Off SetTexture [_MainTex] { constantColor (1,1,1,1) combine texture, constant } } } }\n";

TerrainShaderMapper::TerrainShaderMapper(std::initializer_list<const char*> texts)
{
  mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
  slot = new ScopedManagerSlot(kScriptMapperManager, mapper);
  for (const char* text : texts)
  {
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->AssignScriptText(EngineString(text));
    shader->Awake(kAwakeInstantiateOrCreate);
    // The shaders keep the order of the texts, so a test can pick one by its position in the list.
    shaders.push_back(shader);
    mapper->AddShader(shader->GetInstanceID(), EngineString(shader->GetName()));
  }
}

TerrainShaderMapper::~TerrainShaderMapper()
{
  // The slot goes before the mapper it was given, so it does not outlive the object it refers to.
  delete slot;
  DeleteObject(mapper);
  for (Shader* shader : shaders)
    DeleteObject(shader);
}

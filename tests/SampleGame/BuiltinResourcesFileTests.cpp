// The builder's additions to a game's shader map: the built-in shaders by the names
// their texts give them, after the game's own.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "../BaseClasses/ObjectTestSupport.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "SampleGame/Builder/BuiltinResourcesFile.h"

TEST(BuiltinResourcesFile, TheShaderMapGetsEveryFamilyButKeepsTheGamesOwnNames)
{
  EnsureEngineClassesRegistered();
  ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
  ASSERT_NE(mapper, nullptr);
  std::vector<Object*> made;
  // The game's own "Diffuse" (an instance ID the builder never hands out).
  Object* gameDiffuse = CreateObjectOfClass(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
  made.push_back(gameDiffuse);
  mapper->AddShader(gameDiffuse->GetInstanceID(), EngineString("Diffuse"));
  SerializedFileWriter writer;
  for (const std::string& folder : {std::string(ENGINE_SAMPLE_SHADERS), std::string()})
  {
    SCOPED_TRACE(folder.empty() ? "without the shader folder" : "with the shader folder");
    AddBuiltinShadersToScriptMapper(*mapper, folder, writer, [&made] {
      made.push_back(CreateObjectOfClass(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
      return made.back();
    });
    std::multimap<std::string, int> byName;
    for (const auto& entry : mapper->GetShaders().GetObjectToName())
      byName.insert({entry.second.c_str(), entry.first.instanceID});
    // A second run adds nothing: every name is taken by then.
    EXPECT_EQ(byName.count("Diffuse"), 1u);
    EXPECT_EQ(byName.find("Diffuse")->second, gameDiffuse->GetInstanceID());
    for (const char* name : {"VertexLit", "Transparent/Cutout/Bumped Specular", "Reflective/Parallax Diffuse", "Self-Illumin/VertexLit",
                             "Particles/Alpha Blended", "RenderFX/Skybox Cubed", "FX/Flare", "Decal", "Hidden/TerrainEngine/Details/Vertexlit",
                             "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Hidden/Internal-Halo"})
      EXPECT_EQ(byName.count(name), 1u) << name;
  }
  DeleteObject(mapper);
  for (Object* object : made)
    DeleteObject(object);
}

// The built-in resource table: exact names and classes, lazy loads, messages.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include "../Serialize/SerializedFileTestSupport.h"
#include "../Shaders/ShaderRuntimeTestSupport.h"
#include "../Support/LogCapture.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
enum { kMaterial = 21, kTexture = 27, kTexture2D = 28, kShader = 48, kFont = 128 };

// With the scripting runtime up (an earlier test in the same process), reading the
// skin makes its script object: the scripts made during a test go with it.
struct NewScriptsGo
{
  InstanceIDList before;
  NewScriptsGo() { Object::FindAllDerivedObjects(115, &before, false); }
  ~NewScriptsGo()
  {
    InstanceIDList after;
    Object::FindAllDerivedObjects(115, &after, false);
    for (int id : after)
      if (std::find(before.begin(), before.end(), id) == before.end())
        if (Object* script = FindObjectByInstanceID(id))
          DeleteObject(script);
  }
};

class BuiltinResourceManagerTest : public SerializedFileTest
{
protected:
  // A resources file with the font's three objects and "Soft.psd"; nothing else.
  void WriteResources()
  {
    SerializedFileWriter writer(9);
    const std::pair<int, int> objects[] = {{10001, kTexture2D}, {10100, kMaterial}, {10102, kFont}, {10103, kTexture2D}};
    for (const auto& o : objects)
      writer.AddObject(o.first, *Keep(CreateObjectOfClass(o.second, 0, kMemBaseObject, kCreateObjectDefault)));
    ASSERT_TRUE(writer.WriteToFile(Path("default resources")));
    for (int id : made.ids)
      if (Object* object = FindObjectByInstanceID(id))
        DeleteObjectInternal(object);
    made.ids.clear();
    manager->SetPathRemap(EngineString(kBuiltinResourcesPathName), EPath("default resources"));
  }
  // The build's own resources file (written by the sample game's builder), the table filled.
  void UseTheBuiltFile()
  {
    const std::string built = std::string(ZENTU_STAGED_RUNTIME_DATA) + "/Resources/zentu default resources";
    manager->SetPathRemap(EngineString(kBuiltinResourcesPathName), EngineString(built.c_str()));
    resources.InitializeResources();
  }
  Object* Get(int classID, const char* name)
  {
    Object* object = resources.GetResource(classID, EngineString(name));
    made.push_back(object);
    return object;
  }
  BuiltinResourceManager resources;
};
}

TEST_F(BuiltinResourceManagerTest, NothingIsFoundBeforeTheTableIsFilled)
{
  WriteResources();
  LogCapture log;
  EXPECT_EQ(Get(kShader, "Internal-Halo.shader"), nullptr);
  EXPECT_EQ(Get(kFont, "Arial.ttf"), nullptr);
  EXPECT_EQ(log.Text(), "");
}

TEST_F(BuiltinResourceManagerTest, TheTableIsSortedByNameThenClass)
{
  resources.InitializeResources();
  EXPECT_STREQ(resources.GetResourcePath().c_str(), "Library/zentu default resources");
  const auto& entries = resources.GetEntries();
  ASSERT_EQ(entries.size(), 120u);
  for (size_t i = 1; i < entries.size(); ++i)
  {
    int byName = std::strcmp(entries[i - 1].name, entries[i].name);
    EXPECT_TRUE(byName < 0 || (byName == 0 && entries[i - 1].classID < entries[i].classID)) << entries[i].name;
  }
  for (const BuiltinResourceEntry& entry : entries)
  {
    EXPECT_NE(entry.classID, -1) << entry.name;
    EXPECT_EQ(entry.instanceID, manager->InstanceIDForPathAndLocalID(EngineString("library/zentu default resources"), entry.localIdentifierInFile));
  }
}

TEST_F(BuiltinResourceManagerTest, LookupsNeedTheExactNameAndClass)
{
  WriteResources();
  resources.InitializeResources();
  struct Case { int classID; const char* name; bool found; const char* why; };
  const Case cases[] = {
    {kMaterial, "Arial.ttf", true, "the font's material"},
    {kFont, "Arial.ttf", true, "the font"},
    {kTexture2D, "Arial.ttf", true, "the font's texture"},
    {kTexture2D, "Soft.psd", true, "a texture"},
    {kShader, "Arial.ttf", false, "no such class under that name"},
    {kTexture, "Soft.psd", false, "a base class is not the entry's class"},
    {kFont, "arial.ttf", false, "case counts"},
    {kTexture2D, "GameSkin/slider thumb hover.png", false, "only the table's spelling"},
  };
  std::set<Object*> seen;
  LogCapture log;
  for (const Case& c : cases)
  {
    Object* object = Get(c.classID, c.name);
    EXPECT_EQ(object != nullptr, c.found) << c.why;
    if (object != nullptr)
    {
      EXPECT_EQ(object->GetClassID(), c.classID) << c.why;
      EXPECT_TRUE(seen.insert(object).second) << "each entry is its own object: " << c.why;
    }
  }
  EXPECT_EQ(log.Text(), "") << "misses are silent";
  Object* font = Get(kFont, "Arial.ttf");
  EXPECT_EQ(Get(kFont, "Arial.ttf"), font) << "a second request finds the live object";
}

TEST_F(BuiltinResourceManagerTest, AnEntryMissingFromTheFileIsReportedEveryTime)
{
  WriteResources();
  resources.InitializeResources();
  LogCapture log;
  EXPECT_EQ(Get(kTexture2D, "GameSkin/slidert humb hover.png"), nullptr);
  EXPECT_EQ(Get(kTexture2D, "GameSkin/slidert humb hover.png"), nullptr);
  EXPECT_EQ(log.Count("The resource GameSkin/slidert humb hover.png could not be loaded from the resource file!"), 2u) << log.Text();
}

// The build's own resources file (written by the sample game's builder) holds every
// texture of the game skin, readable and not empty, and the skin object itself.
TEST_F(BuiltinResourceManagerTest, TheBuiltFileHoldsTheGameSkinAndItsTextures)
{
  NewScriptsGo cleanup;
  UseTheBuiltFile();
  int textures = 0;
  for (const BuiltinResourceEntry& entry : resources.GetEntries())
  {
    if (std::strncmp(entry.name, "GameSkin/", 9) != 0 || entry.classID != kTexture2D)
      continue;
    ++textures;
    Texture2D* texture = dynamic_cast<Texture2D*>(Get(kTexture2D, entry.name));
    ASSERT_NE(texture, nullptr) << entry.name;
    EXPECT_GE(texture->GetDataWidth(), 8) << entry.name;
    EXPECT_GE(texture->GetDataHeight(), 8) << entry.name;
    // The middle of every panel is painted; only the cut corners are clear.
    const ColorRGBAf middle = texture->GetPixel(0, texture->GetDataWidth() / 2, texture->GetDataHeight() / 2);
    const ColorRGBAf corner = texture->GetPixel(0, 0, 0);
    EXPECT_GT(middle.a, 0.8f) << entry.name;
    EXPECT_EQ(corner.a, 0.0f) << entry.name;
  }
  EXPECT_EQ(textures, 26);
  Object* skin = Get(114, "GameSkin/GameSkin.guiskin");
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->GetClassID(), 114);
}

namespace
{
// The built file's shaders as a game expects them by table name: the name the game
// finds them by, their queue, and a property that name promises.
struct ExpectedShader
{
  const char* resource;
  const char* name;
  int queue;
  const char* property;
};
const ExpectedShader kExpectedShaders[] = {
    {"Normal-VertexLit.shader", "VertexLit", 2000, "_Shininess"},
    {"Normal-DiffuseFast.shader", "Legacy Shaders/Diffuse Fast", 2000, "_MainTex"},
    {"Normal-DiffuseDetail.shader", "Diffuse Detail", 2000, "_Detail"},
    {"Normal-Bumped.shader", "Bumped Diffuse", 2000, "_BumpMap"},
    {"Normal-ParallaxSpec.shader", "Parallax Specular", 2000, "_Parallax"},
    {"Illumin-Glossy.shader", "Self-Illumin/Specular", 2000, "_Illum"},
    {"Reflect-BumpNolight.shader", "Reflective/Bumped Unlit", 2000, "_Cube"},
    {"Reflect-BumpVertexLit.shader", "Reflective/Bumped VertexLit", 2000, "_ReflectColor"},
    {"Alpha-Diffuse.shader", "Transparent/Diffuse", 3000, "_Color"},
    {"Alpha-ParallaxSpec.shader", "Transparent/Parallax Specular", 3000, "_ParallaxMap"},
    {"AlphaTest-BumpSpec.shader", "Transparent/Cutout/Bumped Specular", 2450, "_Cutoff"},
    {"AlphaTest-SoftEdgeUnlit.shader", "Transparent/Cutout/Soft Edge Unlit", 2450, "_Cutoff"},
    {"Decal.shader", "Decal", 2000, "_DecalTex"},
    {"Flare.shader", "FX/Flare", 3000, "_MainTex"},
    {"skybox.shader", "RenderFX/Skybox", 1000, "_DownTex"},
    {"skybox cubed.shader", "RenderFX/Skybox Cubed", 1000, "_Tex"},
    {"Particle Add.shader", "Particles/Additive", 3000, "_TintColor"},
    {"Particle AddSmooth.shader", "Particles/Additive (Soft)", 3000, "_InvFade"},
    {"Particle VertexLit Blended.shader", "Particles/VertexLit Blended", 3000, "_EmisColor"},
    {"TerrainShaders/Details/VertexLit.shader", "Hidden/TerrainEngine/Details/Vertexlit", 2000, "_MainTex"},
    {"TerrainShaders/Details/WavingGrassBillboard.shader", "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", 2200, "_WavingTint"},
    {"TerrainShaders/Splats/AddPass.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", 1901, "_Splat3"},
};
}

// Every row of the table reads from the build's own resources file as an object of
// exactly its class, with no message: the shaders parse, the materials find their
// shaders, the pictures and meshes are there.
TEST_F(BuiltinResourceManagerTest, EveryRowOfTheBuiltFileLoadsAsAnObjectOfItsClass)
{
  NewScriptsGo cleanup;
  UseTheBuiltFile();
  ShaderTestDevice device;
  LogCapture log;
  std::map<std::string, Shader*> shaders;
  for (const BuiltinResourceEntry& entry : resources.GetEntries())
  {
    Object* object = Get(entry.classID, entry.name);
    ASSERT_NE(object, nullptr) << entry.name;
    EXPECT_EQ(object->GetClassID(), entry.classID) << entry.name;
    if (Shader* shader = dynamic_cast<Shader*>(object))
    {
      EXPECT_NE(shader->GetRuntimeShader(), nullptr) << entry.name;
      shaders[entry.name] = shader;
    }
  }
  EXPECT_EQ(log.Count("could not be loaded from the resource file"), 0u) << log.Text();
  for (const ExpectedShader& expected : kExpectedShaders)
  {
    SCOPED_TRACE(expected.resource);
    ASSERT_TRUE(shaders.count(expected.resource));
    Shader& shader = *shaders.at(expected.resource);
    EXPECT_STREQ(shader.GetName(), expected.name);
    EXPECT_EQ(shader.GetRenderQueue(), expected.queue);
    ASSERT_NE(shader.GetDefaultProperties(), nullptr);
    EXPECT_TRUE(shader.GetDefaultProperties()->HasProperty(FastPropertyName(expected.property).index)) << expected.property;
  }
  // The particle system's default material: the alpha-blended particle shader over the
  // soft round particle, opaque in the middle and clear at the corner.
  Material* particle = dynamic_cast<Material*>(Get(kMaterial, "Default-Particle.mat"));
  ASSERT_NE(particle, nullptr);
  ASSERT_NE(particle->GetShader(), nullptr);
  EXPECT_STREQ(particle->GetShader()->GetName(), "Particles/Alpha Blended");
  Texture2D* soft = dynamic_cast<Texture2D*>(particle->GetTexture(FastPropertyName("_MainTex").index));
  ASSERT_NE(soft, nullptr);
  EXPECT_STREQ(soft->GetName(), "Default-Particle.psd");
  EXPECT_GT(soft->GetPixel(0, soft->GetDataWidth() / 2, soft->GetDataHeight() / 2).a, 0.9f);
  EXPECT_EQ(soft->GetPixel(0, 0, 0).a, 0.0f);
  const float halfway = soft->GetPixel(0, soft->GetDataWidth() / 4, soft->GetDataHeight() / 2).a;
  EXPECT_GT(halfway, 0.1f);
  EXPECT_LT(halfway, 0.8f);
  // Gone while the device that holds their buffers and textures is still there.
  for (int id : made.ids)
    if (Object* object = FindObjectByInstanceID(id))
      DeleteObjectInternal(object);
  made.ids.clear();
}

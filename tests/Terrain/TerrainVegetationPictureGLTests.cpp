// Grass and trees drawn on the OpenGL device through the camera loop: grass patches of
// the detail renderer over half a terrain, and a row of trees running away from the
// camera, meshes near it fading into billboards from the imposter pictures.
#include <gtest/gtest.h>
#include <memory>
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/TerrainCullHost.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainDriver.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
// Side of the square picture in pixels. The column limits are derived from it, but the minimum
// pixel counts in the tests are plain numbers chosen for this size.
constexpr int kSize = 128;

// Counts the driver's mip-chain rebuilds while it lives.
class MipRebuildCount
{
public:
  // The GL entry is a plain function pointer with no room for an instance, so the replacement is a
  // static function and its state is static too. Keep one counter alive at a time: a second would
  // take Count for the real entry, and Count would then call itself.
  MipRebuildCount() : m_Real(gGL.glGenerateMipmapEXT)
  {
    s_Real = m_Real;
    // Each new counter starts from zero, so one made inside a loop measures that turn alone.
    s_Count = 0;
    gGL.glGenerateMipmapEXT = &Count;
  }
  ~MipRebuildCount() { gGL.glGenerateMipmapEXT = m_Real; }
  int Calls() const { return s_Count; }

private:
  static void Count(GLenum target)
  {
    ++s_Count;
    // The call is passed on, so the mip levels are really built and the picture under test is not
    // changed by the counting.
    s_Real(target);
  }
  decltype(gGL.glGenerateMipmapEXT) m_Real;
  static inline decltype(gGL.glGenerateMipmapEXT) s_Real = nullptr;
  static inline int s_Count = 0;
};

// The texture is multiplied by the vertex colour, which is where the tint of the grass arrives.
// Culling is off so that a blade shows from both sides.
const char* const kGrassShaderText =
  "Shader \"Hidden/TerrainEngine/Details/WavingDoublePass\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
  "SubShader { Pass { Cull Off Lighting Off BindChannels { Bind \"Color\", color Bind \"Vertex\", vertex Bind \"TexCoord\", texcoord }\n"
  "  SetTexture [_MainTex] { combine texture * primary } } } }\n";

// A tree lit by nothing: its colour times the instance tint, scaled by "_Scale".
const char* const kTreeShaderText =
  "Shader \"Test/Tree\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
  "SubShader { Pass { Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex\n"
  "\"!!GLSL\n#version 120\nuniform vec4 _Scale;\nuniform vec4 _Color;\nuniform vec4 _SquashPlaneNormal;\nuniform float _SquashAmount;\n"
  "#ifdef VERTEX\nvoid main() { vec3 v = gl_Vertex.xyz * _Scale.xyz;\n"
  "  float side = dot(_SquashPlaneNormal.xyz, v) + _SquashPlaneNormal.w; v -= _SquashPlaneNormal.xyz * side * (1.0 - _SquashAmount);\n"
  "  gl_Position = gl_ModelViewProjectionMatrix * vec4(v, 1.0); }\n#endif\n"
  "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(_Color.rgb, 1.0); }\n#endif\n\" } } } }\n"
  "Dependency \"BillboardShader\" = \"Test/TreeImposter\" }\n";

// What the imposter camera draws a tree with: its colour, flat.
const char* const kTreeImposterShaderText =
  "Shader \"Test/TreeImposter\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
  "SubShader { Pass { Cull Off Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex\n"
  "\"!!GLSL\n#version 120\nuniform vec4 _Color;\n"
  "#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
  "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(_Color.rgb, 1.0); }\n#endif\n\" } } } } }\n";

// Each corner starts at the tree's position and is moved along the camera's right by the second
// coordinate's x and upwards by its y, so the quad turns with the camera. The first coordinate's y
// is used by its sign alone, giving the bottom or the top of the picture. Texels with alpha below
// 0.5 are discarded, so the empty part around the tree does not cover what lies behind it.
const char* const kBillboardShaderText =
  "Shader \"Hidden/TerrainEngine/BillboardTree\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
  "SubShader { Pass { Cull Off Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 Bind \"texcoord1\" TexCoord1\n"
  "\"!!GLSL\n#version 120\nuniform vec4 _TreeBillboardCameraRight;\nuniform sampler2D _MainTex;\nvarying vec2 uv;\n"
  "#ifdef VERTEX\nvoid main() { vec3 p = gl_Vertex.xyz + _TreeBillboardCameraRight.xyz * gl_MultiTexCoord1.x + vec3(0.0, gl_MultiTexCoord1.y, 0.0);\n"
  "  gl_Position = gl_ModelViewProjectionMatrix * vec4(p, 1.0); uv = vec2(gl_MultiTexCoord0.x, gl_MultiTexCoord0.y > 0.0 ? 1.0 : 0.0); }\n#endif\n"
  "#ifdef FRAGMENT\nvoid main() { vec4 t = texture2D(_MainTex, uv); if (t.a < 0.5) discard; gl_FragColor = vec4(t.rgb, 1.0); }\n#endif\n\" } } } } }\n";

// The tree and its imposter with a second pass for soft vegetation only: it adds blue.
const char* const kSoftTreeShaderText =
  "Shader \"Test/SoftTree\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
  "SubShader { Pass { Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex\n"
  "\"!!GLSL\n#version 120\nuniform vec4 _Scale;\nuniform vec4 _Color;\n"
  "#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * vec4(gl_Vertex.xyz * _Scale.xyz, 1.0); }\n#endif\n"
  "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(_Color.rgb, 1.0); }\n#endif\n\" } } }\n"
  "Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } ZWrite Off ZTest LEqual Blend One One\n"
  "Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex\n"
  "\"!!GLSL\n#version 120\nuniform vec4 _Scale;\n"
  "#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * vec4(gl_Vertex.xyz * _Scale.xyz, 1.0); }\n#endif\n"
  "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0, 0.0, 0.8, 1.0); }\n#endif\n\" } } } }\n"
  "Dependency \"BillboardShader\" = \"Test/SoftTreeImposter\" }\n";

// The second pass matches the tree shader's, so meshes and billboards change colour alike. With
// PlantRow's colour, blue goes from 0.1 to 0.1 + 0.8 = 0.9, about 230 of 255, which turns a red
// tree magenta.
const char* const kSoftTreeImposterShaderText =
  "Shader \"Test/SoftTreeImposter\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
  "SubShader { Pass { Cull Off Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex\n"
  "\"!!GLSL\n#version 120\nuniform vec4 _Color;\n"
  "#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
  "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(_Color.rgb, 1.0); }\n#endif\n\" } } }\n"
  "Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } Cull Off Blend One One\n"
  "Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex\n"
  "\"!!GLSL\n#version 120\n"
  "#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
  "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0, 0.0, 0.8, 1.0); }\n#endif\n\" } } } } }\n";

// A flat terrain in front of the lit scene's camera. A test sets up grass or trees, calls the
// renderer's Render to queue them for that camera, and then Draw to run the camera loop and read
// the pixels back. Each test first asks GLSceneStarted and returns if there is no scene, since
// SetUp has then made none of the members.
class VegetationPictureGL : public LitSceneGLFixture
{
protected:
  void SetUp() override
  {
    if (!StartLitScene(kSize, true))
      return;
    // The scene's cube must not appear in the picture by itself; PlantRow uses the same object as
    // the tree prefab.
    m_Scene->renderer->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    // The order gives the indices PlantRow takes: 1 is the plain tree and 4 the soft one. Their
    // imposter shaders need no index, as they are named by the trees' "BillboardShader"
    // dependency, but they must be in the map to be found by name.
    m_ShaderMap = std::make_unique<TerrainShaderMapper>(std::initializer_list<const char*>{kGrassShaderText, kTreeShaderText, kBillboardShaderText, kTreeImposterShaderText,
                                                                                        kSoftTreeShaderText, kSoftTreeImposterShaderText});
    m_Data = MakeTerrainData(33, Vector3f(100, 10, 100));
    FillHeights(*m_Data, [](int, int) { return 0.0f; });
    Transform* t = TransformOf(m_Scene->camera->GetGameObjectPtr());
    // The eye stands 2 units before the terrain's near edge, midway across it and 4 units up.
    t->SetPosition(Vector3f(50, 4, -2));
    // The view drops 0.12 for each unit forward, so its centre line meets the ground 4 / 0.12,
    // about 33 units ahead, near z = 31.
    t->SetRotation(LookRotation(Vector3f(0, -0.12f, 1)));
    m_Scene->camera->SetFar(500);
  }
  void TearDown() override
  {
    // Without a scene the members are still empty, and only the scene's own stop below is needed.
    if (GLSceneStarted())
    {
      // The renderers go first because they were built on the terrain data that is deleted next.
      m_Details.reset();
      m_Trees.reset();
      DestroyTerrainData(m_Data);
      // The material goes before the shader map, which deletes the shader the material was created
      // with.
      if (m_Material != nullptr)
        DeleteObject(m_Material);
      if (m_Texture != nullptr)
        DeleteObject(m_Texture);
      m_ShaderMap.reset();
    }
    StopLitScene();
  }
  static const uint8_t* At(const std::vector<uint8_t>& p, int x, int y) { return PixelAt(p, kSize, x, y); }

  // The lit scene's cube with a tree material, stretched upwards by the trees' height
  // scale: a row of 12 trees running away from the camera.
  void PlantRow(int kinds = 1, size_t shader = 1)
  {
    // The shader argument is an index into the texts given in SetUp.
    m_Material = Material::CreateWithShader(m_ShaderMap->shaders[shader], 0);
    static FastPropertyName color("_Color");
    m_Material->SetColor(color.index, ColorRGBAf(0.9f, 0.2f, 0.1f, 1));
    // The material has to be on the cube before the cube becomes a prefab below, because building
    // the prototypes is where the tree's materials are collected.
    m_Scene->renderer->SetMaterial(PPtr<Material>(m_Material), 0);
    TreeDatabase& trees = m_Data->GetTreeDatabase();
    TreePrototype kind;
    kind.prefab = PPtr<GameObject>(m_Scene->renderer->GetGameObjectPtr());
    // Every kind is the same prefab, so more kinds change the number of imposter strips but not
    // the look of the trees.
    trees.SetTreePrototypes(std::vector<TreePrototype>(size_t(kinds), kind));
    std::vector<TreeInstance> row;
    for (int i = 0; i < 12; ++i)
    {
      TreeInstance t;
      // Positions are fractions of the terrain's 100 units. Tree 0 stands at x = 47, z = 8 and
      // tree 11 at x = 53, z = 85, in three columns 3 units apart, so that near trees do not hide
      // all the far ones.
      t.position = Vector3f(0.47f + 0.03f * float(i % 3), 0, 0.08f + 0.07f * float(i));
      t.widthScale = 2;
      t.heightScale = 6;
      // The kinds take turns along the row, so with three kinds each has four trees, near and far.
      t.index = i % kinds;
      row.push_back(t);
    }
    // The list is set directly, without AddTree's placing on the ground; the height 0 given above
    // is already the ground of this flat terrain.
    trees.GetInstances() = row;
    // Built last, so that it sees both the prototypes and the finished row.
    m_Trees = std::make_unique<TreeRenderer>(trees, Vector3f(0, 0, 0), -1);
    ASSERT_FALSE(m_Trees->IsInert());
  }

  std::unique_ptr<TerrainShaderMapper> m_ShaderMap;
  // The raw pointers are engine objects owned by the fixture and released in TearDown through the
  // engine's own deletion; for the texture and the material, null means the test made none.
  TerrainData* m_Data = nullptr;
  Texture2D* m_Texture = nullptr;
  Material* m_Material = nullptr;
  std::unique_ptr<DetailRenderer> m_Details;
  std::unique_ptr<TreeRenderer> m_Trees;
};

TEST_F(VegetationPictureGL, GrassPatchesStandOnTheLeftHalfOnly)
{
  if (!GLSceneStarted())
    return;
  m_Texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
  m_Texture->Reset();
  m_Texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
  // A white texture leaves the vertex tint unchanged, so the colour on screen is the prototype's.
  // The 16 entries are the 4 by 4 texels.
  std::vector<ColorRGBA32> white(16, ColorRGBA32(255, 255, 255, 255));
  m_Texture->SetPixels32(0, white.data(), 16);
  m_Texture->RebuildMipsAndUpload();
  DetailDatabase& details = m_Data->GetDetailDatabase();
  DetailPrototype grass;
  grass.prototypeTexture = PPtr<Texture2D>(m_Texture);
  grass.renderMode = 2;
  // Equal healthy and dry colours, and equal least and greatest sizes, leave nothing to vary
  // between blades. The green of 0.9 is about 230 and the red of 0.2 is 51, well clear of the
  // pixel limits 150 and 100 used below.
  grass.healthyColor = grass.dryColor = ColorRGBAf(0.2f, 0.9f, 0.2f, 1);
  grass.minWidth = grass.maxWidth = 1;
  grass.minHeight = grass.maxHeight = 1.5f;
  details.SetDetailPrototypes({grass});
  // 64 cells along each side of 100 units make a cell about 1.56 units wide.
  details.SetDetailResolution(64, 16);
  // One blade in each cell of 32 columns by 64 rows, which covers x from 0 to 50 along the
  // terrain's whole depth.
  std::vector<int> counts(32 * 64, 1);
  details.SetLayers(0, 0, 32, 64, 0, counts.data());
  m_Details = std::make_unique<DetailRenderer>(m_Data->GetInstanceID(), Vector3f(0, 0, 0), -1);
  // Render queues the patches for the camera; they reach the picture in the Draw below.
  m_Details->Render(m_Scene->camera, 60, 0, 1.0f);
  EXPECT_GT(m_Details->GetQueuedCount(), 0);
  const std::vector<uint8_t> picture = Draw();
  int leftGreen = 0, rightGreen = 0;
  for (int y = 0; y < kSize / 2; ++y)
    for (int x = 0; x < kSize; ++x)
    {
      const bool green = At(picture, x, y)[1] > 150 && At(picture, x, y)[0] < 100;
      // The columns from 60 to 96 count for neither side: the grass ends at x = 50, straight ahead
      // of the camera, and blades at that edge may reach a little past the middle.
      if (green && x < kSize / 2 - 4)
        ++leftGreen;
      else if (green && x > kSize * 3 / 4)
        ++rightGreen;
    }
  EXPECT_GT(leftGreen, 200);
  EXPECT_EQ(rightGreen, 0);
  ExpectMatchesReference("terrain_grass", picture, kSize, kSize);
}

TEST_F(VegetationPictureGL, NearTreesAreMeshesAndFarOnesBillboardsOfTheirPicture)
{
  if (!GLSceneStarted())
    return;
  PlantRow();
  m_Trees->Render(*m_Scene->camera, nullptr, 0, 20, 200, 10, 50, 0);
  EXPECT_GT(m_Trees->GetMeshTrees().size(), 0u);
  ASSERT_NE(m_Trees->GetImposter(), nullptr);
  // The imposter texture may be unavailable on a device, so the billboard checks depend on it,
  // while the mesh and pixel checks hold either way.
  if (m_Trees->GetImposter()->IsEnabled())
  {
    // A billboarded tree may be in either list, so the two are added together.
    EXPECT_GT(m_Trees->GetNearBillboards().size() + m_Trees->GetBillboardLeaves().size(), 0u);
    EXPECT_EQ(m_Trees->GetImposter()->GetRenderCount(), 1);
  }
  const std::vector<uint8_t> picture = Draw();
  int red = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      red += At(picture, x, y)[0] > 150 && At(picture, x, y)[1] < 100;
  // The tree colour gives red of about 230 and green of 51. Meshes and billboards share it, so
  // this counts both.
  EXPECT_GT(red, 100);
  ExpectMatchesReference("terrain_trees", picture, kSize, kSize);
  // The same camera again: the pictures stay as they are.
  m_Trees->Render(*m_Scene->camera, nullptr, 0, 20, 200, 10, 50, 0);
  // Neither the camera nor its angles changed, so the count must still be that of the first
  // Render.
  if (m_Trees->GetImposter()->IsEnabled())
  {
    EXPECT_EQ(m_Trees->GetImposter()->GetRenderCount(), 1);
  }
  Draw();
}

// A tree pass that needs soft vegetation is drawn, on the near tree meshes through the
// camera loop and into the far trees' imposter pictures, only under a quality level with
// soft vegetation.
TEST_F(VegetationPictureGL, SoftVegetationPassesDrawOnlyUnderAQualityLevelWithIt)
{
  if (!GLSceneStarted())
    return;
  // The test brings its own quality settings, so changing the level below leaves no trace for
  // other tests.
  QualitySettings* quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  quality->Reset();
  auto slot = std::make_unique<ScopedManagerSlot>(kQualitySettingsManager, quality);
  // Index 4 is the tree whose second pass asks for soft vegetation.
  PlantRow(1, 4);
  // The round without soft vegetation is repeated after the one with it, to show that the option's
  // effect goes away again.
  for (const bool soft : {false, true, false})
  {
    SCOPED_TRACE(soft ? "soft vegetation" : "no soft vegetation");
    quality->GetLevels()[size_t(quality->GetCurrentIndex())].softVegetation = soft;
    // A new renderer each time: the imposter pictures are drawn anew.
    m_Trees = std::make_unique<TreeRenderer>(m_Data->GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    m_Trees->Render(*m_Scene->camera, nullptr, 0, 20, 200, 10, 50, 0);
    ASSERT_GT(m_Trees->GetMeshTrees().size(), 0u);
    // An absent or disabled imposter, or no billboard in view, is accepted here; the flag decides
    // whether the picture count is checked at the end of the round.
    const bool billboards = m_Trees->GetImposter() != nullptr && m_Trees->GetImposter()->IsEnabled() &&
                            m_Trees->GetNearBillboards().size() + m_Trees->GetBillboardLeaves().size() > 0;
    const std::vector<uint8_t> picture = Draw();
    int red = 0, magenta = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
      {
        const uint8_t* p = At(picture, x, y);
        // The two tests differ in blue alone and cannot both hold: the first pass leaves about 26,
        // below 80, and the added pass brings it to about 230, above 180.
        red += p[0] > 150 && p[1] < 100 && p[2] < 80;
        magenta += p[0] > 150 && p[1] < 100 && p[2] > 180;
      }
    if (soft)
    {
      EXPECT_GT(magenta, 100);
      // No red at all means the added pass reached every tree pixel, billboards included; one kind
      // of tree missing it would leave red behind.
      EXPECT_EQ(red, 0);
    }
    else
    {
      EXPECT_GT(red, 100);
      EXPECT_EQ(magenta, 0);
    }
    if (billboards)
    {
      EXPECT_EQ(m_Trees->GetImposter()->GetRenderCount(), 1);
    }
  }
  // The renderer goes while the settings are still in place, then the slot, then the settings
  // object the slot refers to.
  m_Trees.reset();
  slot.reset();
  DeleteObject(quality);
}

TEST_F(VegetationPictureGL, ARedrawOfSeveralImposterStripsRebuildsTheMipsOnce)
{
  if (!GLSceneStarted())
    return;
  // Three kinds give the imposter texture three strips, which the area count below confirms.
  PlantRow(3);
  m_Trees->Render(*m_Scene->camera, nullptr, 0, 20, 200, 10, 50, 0);
  const ImposterRenderTexture* imposter = m_Trees->GetImposter();
  ASSERT_NE(imposter, nullptr);
  if (!imposter->IsEnabled())
    return;
  ASSERT_EQ(imposter->GetAreas().size(), 3u);
  // Without a mip chain there would be nothing to rebuild, and the count below would say nothing.
  ASSERT_TRUE(imposter->GetTexture()->HasMipMap());
  // The first picture is finished before any counting starts.
  Draw();
  Transform* t = TransformOf(m_Scene->camera->GetGameObjectPtr());
  // The sideways part grows by 0.0175 against a forward part of 1, so the view turns by about 1, 2
  // and 3 degrees from straight ahead, and each turn finds pictures drawn for another angle.
  for (int turn = 1; turn <= 3; ++turn)
  {
    // Each turn of a degree redraws the three strips as one batch.
    t->SetRotation(LookRotation(Vector3f(0.0175f * float(turn), -0.12f, 1)));
    // Made before Render, so that a rebuild in either Render or Draw is counted, and restored at
    // the end of each turn.
    MipRebuildCount rebuilds;
    m_Trees->Render(*m_Scene->camera, nullptr, 0, 20, 200, 10, 50, 0);
    Draw();
    // One from the Render before the loop and one for each turn: 2, 3 and 4.
    EXPECT_EQ(imposter->GetRenderCount(), 1 + turn);
    // One rebuild covers the whole texture, so three strips must not cause three.
    EXPECT_EQ(rebuilds.Calls(), 1) << "turn " << turn;
  }
}

TEST_F(VegetationPictureGL, ShadowCastersBeforeAnyRenderFindNone)
{
  if (!GLSceneStarted())
    return;
  PlantRow();
  // Render has not run on this renderer, so there are no trees chosen for the camera. The call
  // must cope with that and leave the tree list, the queued count and the tree distance at their
  // empty values.
  m_Trees->RenderShadowCasters(*m_Scene->sun, *m_Scene->camera, 100, 10, 0);
  EXPECT_TRUE(m_Trees->GetMeshTrees().empty());
  EXPECT_EQ(m_Trees->GetQueuedCount(), 0);
  EXPECT_EQ(m_Trees->GetSquaredTreeDistance(), 0.0f);
}
}

// The native terrain driver, as the player runs it for a terrain collider: its trees are
// lit by the scene's directional light, and for a shadow-casting light the trees behind
// the camera, which it does not draw, are queued as casters whose shadows fall into view.
TEST_F(VegetationPictureGL, TheDriverLightsItsTreesAndQueuesTheTreesBehindTheCameraAsCasters)
{
  if (!GLSceneStarted())
    return;
  // Shadows within 100 units.
  QualitySettings* quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  quality->Reset();
  quality->GetLevels()[size_t(quality->GetCurrentIndex())].shadowDistance = 100;
  auto slot = std::make_unique<ScopedManagerSlot>(kQualitySettingsManager, quality);
  PlantRow();
  // The driver makes a renderer of its own. The planted trees stay in the terrain data, which is
  // what the driver is given.
  m_Trees.reset();
  Light& sun = *m_Scene->sun;
  // Shining from beyond the trees toward the camera; the camera looks away from them.
  // Low sun from beyond the trees: the first trees' shadows reach in front of the camera.
  TransformOf(sun.GetGameObjectPtr())->SetLocalEulerAngles(Vector3f(25, 180, 0));
  // An intensity other than 1 shows that the light's colour is scaled by it before it reaches the
  // trees.
  sun.SetIntensity(0.8f);
  Transform* eye = TransformOf(m_Scene->camera->GetGameObjectPtr());
  // The nearest tree stands at z = 8, two units behind an eye at z = 6 that looks toward smaller
  // z. The light comes down at 25 degrees, so each unit of tree height throws about 2.1 units of
  // shadow that way, past the eye.
  eye->SetPosition(Vector3f(50, 4, 6));
  eye->SetRotation(LookRotation(Vector3f(0, -0.5f, -1)));
  GameObject* go = MakeTransformObject("Terrain");
  TerrainCollider* collider = AddTestComponent<TerrainCollider>(*go);
  go->Activate();
  // The collider gets the data that already holds the row; the Draw after it is what lets the
  // driver pick the terrain up.
  collider->SetTerrainData(m_Data);
  Draw();
  // The newest terrain is taken as the last one, so terrains driven before this test do not
  // matter.
  TreeRenderer* trees = GetDrivenTreeRenderer(GetDrivenTerrainCount() - 1);
  ASSERT_NE(trees, nullptr);
  ASSERT_FALSE(trees->IsInert()) << "loaded or made, the data has run-time prototypes";
  EXPECT_TRUE(trees->GetMeshTrees().empty()) << "nothing in view";
  static FastPropertyName colour0("_TerrainTreeLightColors0"), colour1("_TerrainTreeLightColors1");
  // The expected value is the sun's colour times 0.8, compared channel by channel.
  const ColorRGBAf lit = sun.GetColor() * sun.GetIntensity();
  const Vector4f c0 = GetGlobalProperties().GetVector(colour0.index);
  EXPECT_NEAR(c0.x, lit.r, 1e-5f);
  EXPECT_NEAR(c0.y, lit.g, 1e-5f);
  EXPECT_NEAR(c0.z, lit.b, 1e-5f);
  // The second light's entry must be cleared to zero, not left with an earlier value.
  EXPECT_EQ(GetGlobalProperties().GetVector(colour1.index), Vector4f(0, 0, 0, 0)) << "one light";

  const TerrainCullHost* host = GetTerrainCullHost();
  // The host is tested before its member is read, and a failure ends the test before the call
  // through the pointer below.
  ASSERT_TRUE(host != nullptr && host->cullTerrainShadowCasters != nullptr);
  IntermediateRendererList& oneFrame = m_Scene->camera->GetIntermediateRenderers();
  // The list may already hold other renderers, so the casters are measured as growth from this
  // length.
  const size_t length = oneFrame.size();
  // Called directly, as a shadow pass would, with the distance the quality level was given.
  host->cullTerrainShadowCasters(*m_Scene->camera, sun, 100);
  EXPECT_GT(trees->GetMeshTrees().size(), 0u);
  EXPECT_EQ(oneFrame.size(), length + size_t(trees->GetQueuedCount()));
  EXPECT_GT(trees->GetQueuedCount(), 0);
  // The casters from the direct call are cleared before the terrain they were queued for is
  // destroyed.
  IntermediateRenderers::Clear(oneFrame, length);
  DestroyHierarchy(go);
  // One more frame with the collider gone, which the driver has to get through without it.
  Draw();
  slot.reset();
  DeleteObject(quality);
}

// A terrain drawn on the OpenGL device through the camera loop, the patch renderer's
// three steps run for the camera before each frame: near patches with the splat pass,
// far ones with the base map blended from both layers.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainDriver.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Support/GlobalStateGuard.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
constexpr int kSize = 128;

// Near patches show layer 0 alone, so the picture tells the two materials apart.
const char* const kNearSplatShaderText =
  "Shader \"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass\" {\n"
  "Properties { _Control (\"Control\", 2D) = \"red\" {} _Splat0 (\"L0\", 2D) = \"white\" {} _Splat1 (\"L1\", 2D) = \"white\" {}\n"
  "  _Splat2 (\"L2\", 2D) = \"white\" {} _Splat3 (\"L3\", 2D) = \"white\" {} }\n"
  "SubShader { Tags { \"SplatCount\" = \"4\" } Pass { Lighting Off SetTexture [_Splat0] { combine texture } } } }\n";

class TerrainPictureGL : public LitSceneGLTest
{
protected:
  void SetUp() override
  {
    if (!StartGLScene(kSize, true))
      return;
    m_Scene = std::make_unique<LitScene>();
    m_Scene->Build(kSize);
    m_Scene->renderer->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    m_ShaderMap = std::make_unique<TerrainShaderMapper>(std::initializer_list<const char*>{kNearSplatShaderText, kSplatAddPassShaderText, kDiffuseShaderText});
    BuildTerrain();
  }
  void TearDown() override
  {
    if (GLSceneStarted())
    {
      m_Renderer.reset();
      DestroyTerrainData(m_Data);
      for (Texture2D* t : m_Textures)
        DeleteObject(t);
      m_ShaderMap.reset();
      m_Scene.reset();
    }
    StopGLScene();
  }
  Texture2D* Texture(int size, ColorRGBA32 a, ColorRGBA32 b)
  {
    Texture2D* t = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    t->Reset();
    t->InitTexture(size, size, kTexFormatRGBA32, kTexInitMipMap, 1);
    std::vector<ColorRGBA32> pixels(size_t(size * size));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        pixels[size_t(y * size + x)] = ((x / 4 + y / 4) & 1) ? a : b;
    t->SetPixels32(0, pixels.data(), int(pixels.size()));
    t->RebuildMipsAndUpload();
    m_Textures.push_back(t);
    return t;
  }
  // 257 x 257 samples over 200 x 200 units, gentle hills; grass on the left half,
  // earth on the right.
  void BuildTerrain()
  {
    m_Data = MakeTerrainData(257, Vector3f(200, 12, 200));
    FillHeights(*m_Data, [](int x, int y) { return 0.3f + 0.2f * std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.04f); });
    SplatDatabase& splats = m_Data->GetSplatDatabase();
    splats.SetAlphamapResolution(64);
    splats.SetBaseMapResolution(128);
    std::vector<SplatPrototype> layers(2);
    layers[0].texture = PPtr<Texture2D>(Texture(16, ColorRGBA32(40, 160, 40, 255), ColorRGBA32(20, 110, 30, 255)));
    layers[1].texture = PPtr<Texture2D>(Texture(16, ColorRGBA32(150, 100, 60, 255), ColorRGBA32(120, 80, 50, 255)));
    layers[0].tileSize = layers[1].tileSize = Vector2f(10, 10);
    splats.SetSplatPrototypes(layers);
    std::vector<float> weights(64 * 64 * 2);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        weights[size_t(y * 64 + x) * 2 + (x < 32 ? 0 : 1)] = 1;
    splats.SetAlphamaps(0, 0, 64, 64, weights.data());
    splats.RecalculateBasemapIfDirty();
    m_Renderer = std::make_unique<TerrainRenderer>(0, m_Data, Vector3f(-100, -6, -20), -1);
  }
  std::vector<uint8_t> Draw(const Vector3f& eye, const Vector3f& look, float baseMapDistance)
  {
    Transform* t = TransformOf(m_Scene->camera->GetGameObjectPtr());
    t->SetPosition(eye);
    t->SetRotation(LookRotation(look));
    m_Scene->camera->SetFar(1000);
    m_Renderer->RenderStep1(*m_Scene->camera, 0, 0.5f, baseMapDistance);
    m_Renderer->RenderStep2();
    m_Renderer->RenderStep3(m_Scene->camera, 0, false);
    m_Scene->RenderFrame();
    return ReadPixels(kSize, kSize);
  }
  static const uint8_t* At(const std::vector<uint8_t>& p, int x, int y) { return PixelAt(p, kSize, x, y); }

  std::unique_ptr<LitScene> m_Scene;
  std::unique_ptr<TerrainShaderMapper> m_ShaderMap;
  std::vector<Texture2D*> m_Textures;
  TerrainData* m_Data = nullptr;
  std::unique_ptr<TerrainRenderer> m_Renderer;
};

TEST_F(TerrainPictureGL, NearPatchesShowTheSplatLayerAndFarOnesTheBaseMap)
{
  if (!GLSceneStarted())
    return;
  const Vector3f eye(0, 20, -40), look(0, -0.35f, 1);
  // Everything near: layer 0's grass over the whole ground.
  const std::vector<uint8_t> near = Draw(eye, look, 10000);
  // Everything far: the base map, grass left and earth right.
  const std::vector<uint8_t> far = Draw(eye, look, 1);
  const uint8_t* nearRight = At(near, 100, 30);
  const uint8_t* farRight = At(far, 100, 30);
  const uint8_t* farLeft = At(far, 25, 30);
  EXPECT_GT(nearRight[1], nearRight[0] + 40) << "grass on the right too, near";
  EXPECT_GT(farRight[0], farRight[1]) << "earth on the right, far";
  EXPECT_GT(farLeft[1], farLeft[0] + 40) << "grass on the left, far";
  // The sky above the horizon stays the camera's colour.
  EXPECT_NEAR(At(near, 64, 125)[2], 77, 3);
  ExpectMatchesReference("terrain_near", near, kSize, kSize);
  ExpectMatchesReference("terrain_far", far, kSize, kSize);
}

TEST_F(TerrainPictureGL, ADistantCameraMixesBothAcrossTheBaseMapDistance)
{
  if (!GLSceneStarted())
    return;
  const std::vector<uint8_t> mixed = Draw(Vector3f(0, 25, -40), Vector3f(0, -0.3f, 1), 90);
  int nearLeaves = 0, farLeaves = 0;
  for (const TerrainPatch& p : m_Renderer->GetPatches())
    if (p.state == kPatchLeaf)
      (p.nearCamera ? nearLeaves : farLeaves) += 1;
  EXPECT_GT(nearLeaves, 0);
  EXPECT_GT(farLeaves, 0) << nearLeaves;
  ExpectMatchesReference("terrain_mixed", mixed, kSize, kSize);
}

TEST_F(TerrainPictureGL, ATerrainColliderIsDrawnByTheCamerasCullWithoutATerrainScript)
{
  if (!GLSceneStarted())
    return;
  Transform* eye = TransformOf(m_Scene->camera->GetGameObjectPtr());
  eye->SetPosition(Vector3f(0, 20, -40));
  eye->SetRotation(LookRotation(Vector3f(0, -0.35f, 1)));
  m_Scene->camera->SetFar(1000);
  m_Scene->RenderFrame();
  const std::vector<uint8_t> empty = ReadPixels(kSize, kSize);
  GameObject* go = MakeTransformObject("Terrain");
  TransformOf(go)->SetPosition(Vector3f(-100, -6, -20));
  TerrainCollider* collider = AddTestComponent<TerrainCollider>(*go);
  go->Activate();
  collider->SetTerrainData(m_Data);
  ASSERT_NE(collider->GetShape(), nullptr);
  const int before = GetDrivenTerrainCount();
  EXPECT_GE(before, 1);
  m_Scene->RenderFrame();
  const std::vector<uint8_t> drawn = ReadPixels(kSize, kSize);
  // The ground where the sky was; the far patches with the base map's grass and earth.
  EXPECT_NEAR(At(empty, 25, 30)[2], 77, 3);
  EXPECT_GT(At(drawn, 25, 30)[1], At(drawn, 25, 30)[2] + 40);
  DestroyHierarchy(go);
  m_Scene->RenderFrame();
  EXPECT_EQ(GetDrivenTerrainCount(), before - 1) << "a destroyed collider leaves the driver at the next cull";
}
}

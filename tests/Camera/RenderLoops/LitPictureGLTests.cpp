// The first lit picture on the OpenGL device: a cube lit by a directional light
// through the camera's render loop, on the forward and the vertex-lit path, and
// the same frame again and again.
#include <gtest/gtest.h>
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Filters/MeshRenderers/StaticBatching.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Support/LogCapture.h"

extern char** environ;

namespace
{
constexpr int kSize = 128;

uint64_t FrameHash(const std::vector<uint8_t>& pixels)
{
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : pixels)
    h = (h ^ b) * 1099511628211ull;
  return h;
}

const char* const kHashFileVariable = "LIT_PICTURE_HASH_FILE";

class LitPictureGL : public LitSceneGLTest
{
protected:
  void SetUp() override
  {
    if (!StartGLScene(kSize, false))
      return;
    m_Scene = std::make_unique<LitScene>();
  }
  void TearDown() override
  {
    if (m_Scene)
    {
      m_Scene.reset();
      m_QualitySlot.reset();
      if (m_Quality != nullptr)
        DeleteObject(m_Quality);
    }
    StopGLScene();
  }
  std::vector<uint8_t> Draw()
  {
    m_Scene->RenderFrame();
    return ReadPixels(kSize, kSize);
  }
  static int Luma(const std::vector<uint8_t>& rgba, int x, int y)
  {
    const uint8_t* p = PixelAt(rgba, kSize, x, y);
    return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
  }

  void SetPixelLightCount(int count)
  {
    m_Quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Quality->Reset();
    m_Quality->SetPixelLightCount(count);
    m_QualitySlot = std::make_unique<ScopedManagerSlot>(kQualitySettingsManager, m_Quality);
  }

  std::unique_ptr<LitScene> m_Scene;
  QualitySettings* m_Quality = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_QualitySlot;
};
}

TEST_F(LitPictureGL, ACubeLitByTheSun)
{
  m_Scene->Build(kSize);
  const std::vector<uint8_t> pixels = Draw();
  ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
  // The corner shows the background colour exactly.
  const uint8_t* corner = PixelAt(pixels, kSize, 2, 2);
  EXPECT_NEAR(corner[0], 26, 1);
  EXPECT_NEAR(corner[1], 38, 1);
  EXPECT_NEAR(corner[2], 77, 1);
  // The centre is the cube: orange, red above green above blue.
  const uint8_t* centre = PixelAt(pixels, kSize, kSize / 2, kSize / 2);
  EXPECT_GT(centre[0], centre[1]);
  EXPECT_GT(centre[1], centre[2]);
  // Lit faces differ: the top (lit from above) is brighter than the faces beside it.
  const int top = Luma(pixels, kSize / 2, kSize / 2 + 30);
  const int left = Luma(pixels, kSize / 2 - 20, kSize / 2 - 10);
  const int right = Luma(pixels, kSize / 2 + 20, kSize / 2 - 10);
  EXPECT_NE(left, right);
  EXPECT_GT(std::max(top, std::max(left, right)) - std::min(top, std::min(left, right)), 20);
  ExpectMatchesReference("lit_cube", pixels, kSize, kSize);
}

TEST_F(LitPictureGL, TheVertexLitPathGivesTheSamePixels)
{
  m_Scene->Build(kSize);
  const std::vector<uint8_t> forward = Draw();
  m_Scene->camera->SetRenderingPath(0);
  const std::vector<uint8_t> vertexLit = Draw();
  EXPECT_EQ(forward, vertexLit);
}

// Run only as the child of the test below: draws the first picture in a fresh process,
// whose rasteriser thread count was set before any context existed, and writes its hash.
TEST_F(LitPictureGL, DISABLED_WriteTheFirstPictureHash)
{
  const char* path = std::getenv(kHashFileVariable);
  ASSERT_NE(path, nullptr);
  m_Scene->Build(kSize);
  std::ofstream(path) << FrameHash(Draw()) << "\n";
}

TEST_F(LitPictureGL, TheFirstPictureDoesNotDependOnTheRasteriserThreads)
{
  m_Scene->Build(kSize);
  const uint64_t here = FrameHash(Draw());
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(FrameHash(Draw()), here);
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(length, 0);
  self[length] = 0;
  for (const char* threads : {"1", "8"})
  {
    const std::string path = testing::TempDir() + "lit_picture_hash_" + threads + "_" + std::to_string(getpid());
    std::remove(path.c_str());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0 && std::strncmp(*e, "GTEST_", 6) != 0)
        env.push_back(*e);
    env.push_back(std::string("LP_NUM_THREADS=") + threads);
    env.push_back(std::string(kHashFileVariable) + "=" + path);
    std::vector<char*> envp;
    for (std::string& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=LitPictureGL.DISABLED_WriteTheFirstPictureHash";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self, filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "threads " << threads;
    uint64_t there = 0;
    std::ifstream(path) >> there;
    std::remove(path.c_str());
    EXPECT_EQ(there, here) << "threads " << threads;
  }
}

TEST_F(LitPictureGL, WithoutTheSunOnlyTheAmbientLightsTheCube)
{
  m_Scene->Build(kSize);
  const std::vector<uint8_t> lit = Draw();
  m_Scene->sun->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  const std::vector<uint8_t> dark = Draw();
  // Ambient 0.2 reaches the device halved: 0.1 of the orange diffuse.
  const uint8_t* p = PixelAt(dark, kSize, kSize / 2, kSize / 2);
  EXPECT_NEAR(p[0], 26, 2);
  EXPECT_NEAR(p[1], 14, 2);
  EXPECT_GT(Luma(lit, kSize / 2, kSize / 2), Luma(dark, kSize / 2, kSize / 2) + 20);
}

TEST_F(LitPictureGL, RepeatedFramesAreIdentical)
{
  m_Scene->Build(kSize);
  const std::vector<uint8_t> first = Draw();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Draw(), first);
}

TEST_F(LitPictureGL, ASixColouredSkyboxMeetsAtItsEdges)
{
  m_Scene->Build(kSize);
  const char* sky = "Shader \"Test/Sky\" { SubShader { Tags { \"Queue\" = \"Background\" } "
                    "Pass { ZWrite Off Cull Off Color (1, 0, 0, 1) } Pass { ZWrite Off Cull Off Color (0, 1, 0, 1) } "
                    "Pass { ZWrite Off Cull Off Color (0, 0, 1, 1) } Pass { ZWrite Off Cull Off Color (1, 1, 0, 1) } "
                    "Pass { ZWrite Off Cull Off Color (0, 1, 1, 1) } Pass { ZWrite Off Cull Off Color (1, 0, 1, 1) } } }";
  Material* skybox = Material::CreateWithShaderText(EngineString(sky), 0);
  m_Scene->settings->SetSkyboxMaterial(skybox);
  m_Scene->camera->SetClearFlags(kCameraClearSkybox);
  // Looking 45 degrees down: the +z face (red) above the diagonal edge, -y (magenta)
  // below it; the cube shows at the top.
  TransformOf(m_Scene->camera->GetGameObject())->SetRotation(LookRotation(Vector3f(0, -1, 1)));
  const std::vector<uint8_t> pixels = Draw();
  struct Probe { int x, y, r, g, b; };
  const Probe probes[] = {{kSize - 3, kSize - 3, 255, 0, 0}, {2, kSize - 3, 255, 0, 0}, {kSize / 2, 2, 255, 0, 255}, {kSize - 3, 2, 255, 0, 255}};
  for (const Probe& p : probes)
  {
    const uint8_t* px = PixelAt(pixels, kSize, p.x, p.y);
    EXPECT_EQ(px[0], p.r) << p.x << "," << p.y;
    EXPECT_EQ(px[1], p.g) << p.x << "," << p.y;
    EXPECT_EQ(px[2], p.b) << p.x << "," << p.y;
  }
  ExpectMatchesReference("skybox_six_faces", pixels, kSize, kSize);
  m_Scene->settings->SetSkyboxMaterial(nullptr);
  Shader* shader = skybox->GetShader();
  DeleteObject(skybox);
  DeleteObject(shader);
}

TEST_F(LitPictureGL, TwoPointLightsAddOnTopOfTheBasePass)
{
  // The base pass lays down grey; each add pass adds its light's colour (half intensity,
  // so each light's share is visible and nothing clips) through a fragment program.
  SetPixelLightCount(2);
  m_Scene->Build(kSize, R"(Shader "Test/BaseAdd" { SubShader {
    Pass { Tags { "LightMode" = "ForwardBase" } Lighting Off Color (0.2, 0.2, 0.2, 1) }
    Pass { Tags { "LightMode" = "ForwardAdd" } Lighting Off ZWrite Off Blend One One
      Program "fp" { SubProgram "opengl " { Vector 0 [_LightColor0] "!!ARBfp1.0
MOV result.color, program.local[0];
END" } } } } })");
  m_Scene->sun->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  std::vector<GameObject*> points;
  const ColorRGBAf colors[2] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1)};
  for (int i = 0; i < 2; ++i)
  {
    GameObject* go = MakeTransformObject(i == 0 ? "Red" : "Blue");
    TransformOf(go)->SetPosition(Vector3f(i == 0 ? -1.0f : 1.0f, 0.5f, -1.0f));
    Light* light = AddTestComponent<Light>(*go);
    light->SetType(kLightPoint);
    light->SetRange(5.0f);
    light->SetColor(colors[i]);
    light->SetIntensity(0.5f);
    go->Activate();
    points.push_back(go);
  }
  const std::vector<uint8_t> pixels = Draw();
  const uint8_t* corner = PixelAt(pixels, kSize, 2, 2);
  EXPECT_NEAR(corner[0], 26, 1);
  EXPECT_NEAR(corner[2], 77, 1);
  const uint8_t* centre = PixelAt(pixels, kSize, kSize / 2, kSize / 2);
  EXPECT_NEAR(centre[0], 51 + 128, 1);
  EXPECT_NEAR(centre[1], 51, 1);
  EXPECT_NEAR(centre[2], 51 + 128, 1);
  ExpectMatchesReference("forward_two_point_lights", pixels, kSize, kSize);
  for (GameObject* go : points)
    DestroyHierarchy(go);
}

// A cube map texture filled from the camera's position: each face drawn into a flat
// temporary and read back into that face; faces left out of the mask keep their texels.
TEST_F(LitPictureGL, RenderToCubemapTextureReadsEachFaceIntoTheCubemap)
{
  m_Scene->Build(kSize);
  InitializeRenderBufferManager();
  m_Scene->RenderFrame();   // the renderers join the culling scene
  Camera& camera = *m_Scene->camera;
  const struct
  {
    int format;
    const char* message;
  } refused[] = {{-1, "Cubemap is null"}, {kTexFormatDXT1, "Unsupported cubemap format - needs to be ARGB32 or RGB24"}};
  for (const auto& r : refused)
  {
    Cubemap* bad = nullptr;
    if (r.format >= 0)
    {
      bad = static_cast<Cubemap*>(CreateObjectOfClass(Cubemap::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
      bad->Reset();
      ASSERT_TRUE(bad->InitTexture(16, 16, r.format, 0));
    }
    LogCapture log;
    EXPECT_FALSE(camera.RenderToCubemapTexture(bad, 63));
    EXPECT_EQ(log.Count(r.message), 1u) << r.message;
    if (bad != nullptr)
      DeleteObject(bad);
  }
  Cubemap* cube = static_cast<Cubemap*>(CreateObjectOfClass(Cubemap::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  cube->Reset();
  ASSERT_TRUE(cube->InitTexture(32, 32, kTexFormatARGB32, 0));
  const ColorRGBAf marker(1, 0, 1, 1);
  for (int face = 0; face < 6; ++face)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        cube->SetPixel(face, x, y, marker);
  // +Z looks at the cube in front of the camera, -Z away from it; +X is left out.
  EXPECT_TRUE(camera.RenderToCubemapTexture(cube, (1 << 4) | (1 << 5)));
  const ColorRGBAf front = cube->GetPixel(4, 16, 16), back = cube->GetPixel(5, 16, 16), skipped = cube->GetPixel(0, 16, 16);
  EXPECT_GT(front.r, front.g);   // the orange cube
  EXPECT_GT(front.g, front.b);
  EXPECT_NEAR(back.r * 255, 26, 1.5);   // the background colour
  EXPECT_NEAR(back.g * 255, 38, 1.5);
  EXPECT_NEAR(back.b * 255, 77, 1.5);
  EXPECT_EQ(skipped.r, 1.0f);
  EXPECT_EQ(skipped.g, 0.0f);
  EXPECT_EQ(camera.GetFov(), 60.0f);
  EXPECT_EQ(camera.GetTargetTextureInstanceID(), 0);
  EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
  EXPECT_EQ(cube->GetStoredColorSpace(), 1);
  DeleteObject(cube);
  CleanupRenderBufferManager();
}

namespace
{
// A unit quad in the xy plane of one vertex colour.
Mesh* MakeColouredQuad(const ColorRGBAf& colour)
{
  Mesh* mesh = NewTestMesh();
  mesh->Reset();
  const Vector3f v[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 0), Vector3f(-0.5f, 0.5f, 0)};
  const ColorRGBAf c[4] = {colour, colour, colour, colour};
  const Vector3f n[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
  const uint32_t t[6] = {0, 1, 2, 0, 2, 3};
  mesh->SetVertices(v, 4);
  mesh->SetNormals(n, 4);
  mesh->SetColors(c, 4);
  mesh->SetTrianglesOrStrip(t, 6, 0, false);
  mesh->RecalculateBounds();
  mesh->Awake(kAwakeInstantiateOrCreate);
  return mesh;
}
}

// Three half-transparent quads of one material in a row towards the camera, red far,
// green, blue near, all of one batch state; the far and the near one are statically
// batched, the middle one is not and, with dynamic batching off, is drawn at once. Each
// blends over the one behind it: far to near.
TEST_F(LitPictureGL, TransparentQuadsOfOneMaterialBlendFarToNearWhateverTheirBatching)
{
  BuildSettings* build = static_cast<BuildSettings*>(CreateObjectOfClass(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
  build->SetEnableDynamicBatching(false);
  ScopedManagerSlot buildSlot(kBuildSettingsManager, build);
  m_Scene->Build(kSize, R"(Shader "Test/TransparentVertexColour" { SubShader { Tags { "Queue" = "Transparent" }
    Pass { Lighting Off ZWrite Off Cull Off Blend SrcAlpha OneMinusSrcAlpha BindChannels { Bind "vertex", vertex Bind "normal", normal Bind "color", color } } } })");
  m_Scene->renderer->SetEnabled(false);
  const Vector3f eye(0, 0.6f, -2.6f);
  const Vector3f view = Normalize(Vector3f(0, -0.6f, 2.6f));
  struct Quad
  {
    ColorRGBAf colour;
    float distance;
    Vector2f offset;
    bool staticBatched;
  };
  const Quad quads[3] = {{ColorRGBAf(1, 0, 0, 0.5f), 3.0f, Vector2f(-0.15f, 0.15f), true},
                         {ColorRGBAf(0, 1, 0, 0.5f), 2.5f, Vector2f(0, 0), false},
                         {ColorRGBAf(0, 0, 1, 0.5f), 2.0f, Vector2f(0.15f, -0.15f), true}};
  std::vector<GameObject*> objects;
  std::vector<Mesh*> meshes;
  std::vector<MeshRenderer*> batched;
  for (const Quad& q : quads)
  {
    meshes.push_back(MakeColouredQuad(q.colour));
    GameObject* go = MakeTransformObject("Quad");
    const Quaternionf facing = LookRotation(view);
    TransformOf(go)->SetPosition(eye + view * q.distance + RotateVectorByQuat(facing, Vector3f(q.offset.x, q.offset.y, 0)));
    TransformOf(go)->SetRotation(facing);
    AddTestComponent<MeshFilter>(*go)->SetSharedMesh(PPtr<Mesh>(meshes.back()));
    MeshRenderer* renderer = AddTestComponent<MeshRenderer>(*go);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(m_Scene->material), 0);
    go->Activate();
    objects.push_back(go);
    if (q.staticBatched)
      batched.push_back(renderer);
  }
  const std::vector<Mesh*> combined = CombineRenderersForStaticBatching(batched, nullptr);
  ASSERT_EQ(combined.size(), 1u);
  meshes.push_back(combined[0]);
  UpdateAllRenderersOnUpdateList();
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(objects[size_t(k)]->QueryComponent<MeshRenderer>()->GetStaticBatchMeshID() != 0, quads[k].staticBatched);
  const std::vector<uint8_t> pixels = Draw();
  // Red, then green, then blue over the background (26, 38, 77), each at half.
  const uint8_t* centre = PixelAt(pixels, kSize, kSize / 2, kSize / 2);
  EXPECT_NEAR(centre[0], 35, 2);
  EXPECT_NEAR(centre[1], 69, 2);
  EXPECT_NEAR(centre[2], 137, 2);
  ExpectMatchesReference("transparent_quads_far_to_near", pixels, kSize, kSize);
  for (GameObject* go : objects)
    DestroyHierarchy(go);
  UpdateAllRenderersOnUpdateList();
  for (Mesh* mesh : meshes)
    DeleteObject(mesh);
  DeleteObject(build);
}

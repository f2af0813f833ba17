// The lit pictures on the trace device: what the render loop asks of the device
// (clears, ambient, fixed-function lights, the forward passes' built-in values and
// draws), so the call log of each picture is checked where pixels cannot be.
#include <gtest/gtest.h>
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "Filters/MeshRenderers/MeshRendererTestSupport.h"
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Support/LogCapture.h"

namespace
{
// The overrides note their arguments and then pass the call on to CountingDevice, so its call
// names and counts stay complete. The lists here grow until a test empties them: the device's own
// Clear() belongs to the base class and knows nothing of them.
class LightLogDevice : public CountingDevice
{
public:
  void SetLight(int index, const GfxVertexLight& light) override
  {
    lights.push_back({index, light});
    CountingDevice::SetLight(index, light);
  }
  void SetAmbient(const float color[4]) override
  {
    ambient = Vector4f(color[0], color[1], color[2], color[3]);
    CountingDevice::SetAmbient(color);
  }
  // The colour and the state of the vertex-lit loop's flag are pushed together, so entry i of one
  // list belongs to entry i of the other. A test that clears one list must clear both.
  void SetColor(const float color[4]) override
  {
    colors.push_back(Vector4f(color[0], color[1], color[2], color[3]));
    colorsInVertexLitLoop.push_back(IsVertexLitLoopDrawing());
    CountingDevice::SetColor(color);
  }
  std::vector<std::pair<int, GfxVertexLight> > lights;
  std::vector<Vector4f> colors;
  std::vector<bool> colorsInVertexLitLoop;
  // Holds the last ambient set. The start value of -1 is no real colour, so a picture that never
  // sets the ambient cannot pass a check by chance.
  Vector4f ambient = Vector4f(-1, -1, -1, -1);
};

// Reads a built-in vector back from the current device through the index its name maps to. The
// value is what the last set-up left there, so call it after the frame and pass a name the lookup
// knows.
Vector4f Builtin(const char* name)
{
  int index = -1;
  FindBuiltinVectorParam(name, &index);
  return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index);
}

// The set-up makes an empty LitScene; the tests call Build themselves, because they choose the
// shader and may need settings in place first.
class LitPictureTrace : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    m_Device = std::make_unique<ScopedCurrentDevice<LightLogDevice> >();
    // Programs make the forward path available (the null caps have none).
    gGraphicsCaps.hasVertexPrograms = gGraphicsCaps.hasFragmentPrograms = true;
    // Started once the device is current and the caps are set. LitScene comes last: its
    // constructor saves the global shader keywords, which its destructor puts back while the
    // shader system still runs.
    InitializeShaderSystem();
    CreateDefaultShader();
    m_Scene = std::make_unique<LitScene>();
  }
  // Undoes SetUp in reverse. The scene deletes its shader and material while the shader system and
  // the device still exist, and the quality slot lets go of m_Quality before that object is
  // deleted.
  void TearDown() override
  {
    m_Scene.reset();
    m_QualitySlot.reset();
    if (m_Quality != nullptr)
      DeleteObject(m_Quality);
    CleanupShaderSystem();
    m_Device.reset();
  }
  LightLogDevice& Device() { return m_Device->device(); }
  // A cube of the scene's mesh with the given material (the scene's own by default), not
  // yet active.
  GameObject* MakeCube(const char* name, const Vector3f& position, Material* material = nullptr)
  {
    GameObject* go = MakeTransformObject(name);
    TransformOf(go)->SetPosition(position);
    // The scene's mesh is shared, not copied into a new one, so Build must have run first. The
    // cube is not in the scene's own object list: the test that makes it destroys it before the
    // fixture takes the mesh away.
    AddTestComponent<MeshFilter>(*go)->SetSharedMesh(PPtr<Mesh>(m_Scene->mesh));
    MeshRenderer* renderer = AddTestComponent<MeshRenderer>(*go);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material != nullptr ? material : m_Scene->material), 0);
    return go;
  }
  // Puts a fresh QualitySettings into its manager slot until TearDown. Call it once per test at
  // most, since m_Quality keeps just one object for deletion.
  void SetPixelLightCount(int count)
  {
    m_Quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Quality->Reset();
    m_Quality->SetPixelLightCount(count);
    m_QualitySlot = std::make_unique<ScopedManagerSlot>(kQualitySettingsManager, m_Quality);
  }

  std::unique_ptr<ScopedCurrentDevice<LightLogDevice> > m_Device;
  std::unique_ptr<LitScene> m_Scene;
  QualitySettings* m_Quality = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_QualitySlot;
};
}

TEST_F(LitPictureTrace, TheFirstPictureSetsTheSunAsVertexLightZeroAndDrawsOnce)
{
  m_Scene->Build(128);
  // Drops what Build may have logged, so that the order checked below is that of one frame.
  Device().Clear();
  Device().lights.clear();
  m_Scene->RenderFrame();
  EXPECT_EQ(Device().counts.vboDraws, 1);
  ASSERT_EQ(Device().lights.size(), 1u);
  EXPECT_EQ(Device().lights[0].first, 0);
  const GfxVertexLight& sun = Device().lights[0].second;
  EXPECT_EQ(sun.type, 1);
  EXPECT_EQ(sun.position.w, 0.0f);
  // The vertex light carries the sun's forward direction itself, with w = 0 for a light without a
  // place. The forward path's _WorldSpaceLightPos0 holds the opposite direction.
  const Vector3f forward = m_Scene->sun->GetForward();
  EXPECT_NEAR(sun.position.x, forward.x, 1e-6f);
  EXPECT_NEAR(sun.position.y, forward.y, 1e-6f);
  // Green is 0.95 in the sun's colour (1, 0.95, 0.85), so a plain white light would fail here.
  EXPECT_NEAR(sun.color.y, 0.95f, 1e-6f);
  // The default ambient 0.2 reaches the device halved.
  EXPECT_NEAR(Device().ambient.x, 0.1f, 1e-6f);
  const std::vector<std::string> names = Device().Names();
  const auto clear = std::find(names.begin(), names.end(), "Clear");
  const auto light = std::find(names.begin(), names.end(), "SetLight");
  // The search begins at the SetLight, so an earlier DisableLights does not count. A call that is
  // missing leaves its iterator at the end, and the chain of comparisons below then fails.
  const auto disable = std::find(light, names.end(), "DisableLights");
  EXPECT_TRUE(clear < light && light < disable && disable != names.end());
}

TEST_F(LitPictureTrace, ForwardBaseCarriesTheMainLightAndAmbientSH)
{
  m_Scene->Build(128, "Shader \"Test/Base\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } } }");
  m_Scene->RenderFrame();
  EXPECT_EQ(Device().counts.vboDraws, 1);
  // The forward path hands its light to the shader as built-in values, so no fixed-function light
  // may reach the device.
  EXPECT_TRUE(Device().lights.empty());
  const Vector4f color = Builtin("_LightColor0");
  EXPECT_NEAR(color.y, 0.95f, 1e-6f);
  const Vector4f position = Builtin("_WorldSpaceLightPos0");
  // Points towards the sun, hence the minus sign; w = 0 again marks a direction.
  const Vector3f back = -m_Scene->sun->GetForward();
  EXPECT_NEAR(position.x, back.x, 1e-6f);
  EXPECT_NEAR(position.z, back.z, 1e-6f);
  EXPECT_EQ(position.w, 0.0f);
  // The constant term of the red SH row carries the ambient 0.2 in full, where the vertex-lit path
  // gives the device half of it.
  EXPECT_NEAR(Builtin("zentu_SHAr").w, 0.2f, 1e-6f);
  EXPECT_EQ(Builtin("zentu_SHC").w, 1.0f);
  EXPECT_TRUE(IsGlobalShaderKeywordEnabled(1));   // DIRECTIONAL
}

TEST_F(LitPictureTrace, ForwardAddDrawsOncePerPixelLight)
{
  // Two pixel lights leave room for both point lights below; the sun is the main light of the base
  // pass.
  SetPixelLightCount(2);
  m_Scene->Build(128, "Shader \"Test/BaseAdd\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } "
                      "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One Color (1, 1, 1, 1) } } }");
  std::vector<GameObject*> points;
  for (int i = 0; i < 2; ++i)
  {
    GameObject* go = MakeTransformObject(i == 0 ? "Red" : "Blue");
    // The lights stand at (-1, 0.5, -1) and (1, 0.5, -1), 1.5 from the cube's centre, so the range
    // of 5 reaches it from both sides.
    TransformOf(go)->SetPosition(Vector3f(i == 0 ? -1.0f : 1.0f, 0.5f, -1.0f));
    Light* light = AddTestComponent<Light>(*go);
    light->SetType(kLightPoint);
    light->SetRange(5.0f);
    go->Activate();
    points.push_back(go);
  }
  m_Scene->RenderFrame();
  // One ForwardBase draw for the sun and one ForwardAdd draw for each of the two point lights: 1 +
  // 2 = 3.
  EXPECT_EQ(Device().counts.vboDraws, 3);
  // The built-in values stay as the last additive draw left them: w = 1 means a light with a
  // position, not a direction.
  const Vector4f last = Builtin("_WorldSpaceLightPos0");
  EXPECT_EQ(last.w, 1.0f);
  EXPECT_TRUE(IsGlobalShaderKeywordEnabled(3));   // POINT
  for (GameObject* go : points)
    DestroyHierarchy(go);
}

// Under the sun alone objects share light lists, but a layer the sun skips breaks the run:
// near to far a lit cube, one on the skipped layer, a lit one and the scene's own cube.
TEST_F(LitPictureTrace, ALayerTheSunSkipsGetsNoLightsBetweenLitCubes)
{
  m_Scene->Build(128);
  // Clears bit 8 alone, so the sun still lights the other layers.
  m_Scene->sun->SetCullingMask(~(1u << 8));
  std::vector<GameObject*> cubes;
  for (int i = 0; i < 3; ++i)
  {
    // The depths are -1.5, -1.0 and -0.5, with the scene's cube behind them at 0 and the camera in
    // front at -2.6. This puts the cube of layer 8 second in the near-to-far order.
    GameObject* go = MakeCube("Cube", Vector3f(0.0f, 0.0f, -1.5f + 0.5f * float(i)));
    if (i == 1)
      go->SetLayer(8);
    go->Activate();
    cubes.push_back(go);
  }
  Device().lights.clear();
  m_Scene->RenderFrame();
  // The skipped cube is still drawn, just without lights: three cubes here and the scene's own.
  EXPECT_EQ(Device().counts.vboDraws, 4);
  // The sun goes to the first cube and again to the third after the skipped one.
  EXPECT_EQ(Device().lights.size(), 2u);
  for (GameObject* go : cubes)
    DestroyHierarchy(go);
}

TEST_F(LitPictureTrace, AThousandEqualCubesShareOnePassSetUp)
{
  m_Scene->Build(128);
  std::vector<GameObject*> cubes;
  for (int i = 0; i < 999; ++i)
  {
    // Offsets stay below 0.1 in x and y, so the cubes nearly coincide and all of them are in view,
    // near the sun's same light list.
    GameObject* go = MakeCube("Cube", Vector3f(float(i % 10) * 0.01f, float(i / 10) * 0.001f, 0.0f));
    go->Activate();
    cubes.push_back(go);
  }
  Device().lights.clear();
  m_Scene->RenderFrame();
  // 999 cubes made here and the one from Build.
  EXPECT_EQ(Device().counts.vboDraws, 1000);
  // The lights are set once: every cube has the same light list and state.
  EXPECT_EQ(Device().lights.size(), 1u);
  for (GameObject* go : cubes)
    DestroyHierarchy(go);
}

// The forward loop's base pass: equal material, lights and SH make one pass set-up for
// a thousand draws.
TEST_F(LitPictureTrace, AThousandEqualCubesMakeOneForwardBasePass)
{
  m_Scene->Build(128, "Shader \"Test/Base\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } } }");
  std::vector<GameObject*> cubes;
  for (int i = 0; i < 999; ++i)
  {
    GameObject* go = MakeCube("Cube", Vector3f(float(i % 10) * 0.01f, float(i / 10) * 0.001f, 0.0f));
    go->Activate();
    cubes.push_back(go);
  }
  // This first frame goes by unchecked; the log and the draw count are then emptied, so the
  // figures below belong to the second frame alone.
  m_Scene->RenderFrame();
  Device().Clear();
  Device().counts.vboDraws = 0;
  m_Scene->RenderFrame();
  EXPECT_EQ(Device().counts.vboDraws, 1000);
  // SetShaders stands for a pass set-up: 1 for 1000 draws means that the state was kept from cube
  // to cube.
  EXPECT_EQ(Device().CountOf("SetShaders"), 1);
  for (GameObject* go : cubes)
    DestroyHierarchy(go);
}

// Both lit loops hand runs of equal state to the draw batcher: with dynamic batching on,
// ten equal lit cubes and the scene's one draw as one batch; a cube with its own property
// block is drawn alone, through its renderer.
TEST_F(LitPictureTrace, EqualLitCubesDrawAsOneBatchOnBothLoops)
{
  BuildSettings* build = static_cast<BuildSettings*>(CreateObjectOfClass(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
  build->SetEnableDynamicBatching(true);
  ScopedManagerSlot buildSlot(kBuildSettingsManager, build);
  m_Scene->Build(128);
  std::vector<GameObject*> cubes;
  for (int i = 0; i < 11; ++i)
  {
    // The last is the farthest: the opaque order draws it last.
    GameObject* go = MakeCube("Cube", Vector3f(float(i % 4) * 0.05f, float(i / 4) * 0.05f, i == 10 ? 5.0f : 0.1f * float(i)));
    go->Activate();
    cubes.push_back(go);
  }
  // The property block goes on the farthest cube, at z = 5. Drawn last, it leaves the eleven equal
  // cubes before it in one unbroken run; in the middle it would split them into two batches.
  MeshRenderer* own = cubes.back()->QueryComponent<MeshRenderer>();
  struct Case
  {
    const char* what;
    int path;
    bool ownBlock;
    int batches, singles;
  };
  // The order matters: the block is added when the first ownBlock case comes up and is not taken
  // off again, so the cases without it must run first.
  const Case cases[] = {
    {"vertex-lit loop", 0, false, 1, 0},
    {"forward loop (the vertex-lit subshader)", 1, false, 1, 0},
    {"vertex-lit loop, one cube with its own block", 0, true, 1, 1},
    {"forward loop, one cube with its own block", 1, true, 1, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    m_Scene->camera->SetRenderingPath(c.path);
    if (c.ownBlock)
      own->GetCustomProperties().AddFloat(FastPropertyName("_Own").index, 1.0f);
    m_Scene->RenderFrame();
    Device().Clear();
    Device().counts = DrawCounts();
    m_Scene->RenderFrame();
    EXPECT_EQ(Device().CountOf("EndBatch"), c.batches);
    // Batched cubes show up as an EndBatch and not as a vboDraw, so this counts just the cubes
    // drawn alone: 0 for twelve equal ones, 1 once a cube has its own block.
    EXPECT_EQ(Device().counts.vboDraws, c.singles);
  }
  for (GameObject* go : cubes)
    DestroyHierarchy(go);
  DeleteObject(build);
}

// A lightmapped cube whose shader has vertex-lit passes alone draws its VertexLMRGBM pass
// where the device keeps lightmaps RGBM-encoded and has three texture units, else its
// VertexLM pass, never its Vertex pass; on both loops.
TEST_F(LitPictureTrace, ALightmappedVertexLitObjectDrawsThePassTheRGBMCapsChoose)
{
  // The three passes differ in their constant colour, so the colour the device receives names the
  // pass drawn: red for VertexLM, green for VertexLMRGBM, blue for Vertex.
  m_Scene->Build(128, "Shader \"Test/LM\" { SubShader { "
                      "Pass { Tags { \"LightMode\" = \"VertexLM\" } Color (1, 0, 0, 1) } "
                      "Pass { Tags { \"LightMode\" = \"VertexLMRGBM\" } Color (0, 1, 0, 1) } "
                      "Pass { Tags { \"LightMode\" = \"Vertex\" } Color (0, 0, 1, 1) } } }");
  LightmapSettings* lightmaps = static_cast<LightmapSettings*>(CreateObjectOfClass(ClassID::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
  lightmaps->Reset();
  Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
  texture->Reset();
  texture->InitTexture(4, 4, 4, 0, 1);
  LightmapData data;
  data.m_Lightmap = texture;
  lightmaps->SetLightmaps({data});
  {
    // The inner block ends the slot's hold on the lightmap settings before they are deleted below.
    ScopedManagerSlot lightmapSlot(kLightmapSettingsManager, lightmaps);
    // Index 0 is the single entry set above; it is what makes the cube count as lightmapped.
    m_Scene->renderer->SetLightmapIndex(0);
    const GraphicsCaps saved = gGraphicsCaps;
    struct Case
    {
      int path, units;
      bool rgbm;
      Vector4f color;
    };
    const Vector4f red(1, 0, 0, 1), green(0, 1, 0, 1);
    // Green needs both conditions. With RGBM on, 4 units give green but 2 units fall back to red;
    // with RGBM off, 4 units do not help. Both paths must choose alike.
    const Case cases[] = {
      {0, 4, true, green}, {0, 2, true, red}, {0, 4, false, red},
      {1, 4, true, green}, {1, 2, true, red}, {1, 4, false, red},
    };
    for (const Case& c : cases)
    {
      SCOPED_TRACE(testing::Message() << "path " << c.path << ", " << c.units << " units, RGBM " << c.rgbm);
      gGraphicsCaps.maxTexUnits = c.units;
      gGraphicsCaps.supportsRGBMLightmaps = c.rgbm;
      m_Scene->camera->SetRenderingPath(c.path);
      Device().colors.clear();
      Device().colorsInVertexLitLoop.clear();
      m_Scene->RenderFrame();
      // Exactly one colour means that exactly one of the three passes was drawn.
      ASSERT_EQ(Device().colors.size(), 1u);
      EXPECT_EQ(Device().colors[0], c.color);
      // The vertex-lit loop's flag is up while it draws, down after.
      EXPECT_EQ(Device().colorsInVertexLitLoop[0], c.path == 0);
      EXPECT_FALSE(IsVertexLitLoopDrawing());
    }
    gGraphicsCaps.maxTexUnits = saved.maxTexUnits;
    gGraphicsCaps.supportsRGBMLightmaps = saved.supportsRGBMLightmaps;
  }
  DeleteObject(lightmaps);
  DeleteObject(texture);
}

TEST_F(LitPictureTrace, RenderToCubemapDrawsTheMaskedFacesAndPutsTheCameraBack)
{
  m_Scene->Build(128);
  gGraphicsCaps.hasCubeMaps = gGraphicsCaps.hasRenderToTexture = gGraphicsCaps.hasRenderToCubemap = true;
  // Left without SetIsCubemap, this texture serves as the target that must be refused, with one
  // logged message.
  RenderTexture* flat = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
  flat->Reset();
  RenderTexture* cube = static_cast<RenderTexture*>(CreateObjectOfClass(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
  cube->Reset();
  cube->SetWidth(16);
  cube->SetHeight(16);
  cube->SetIsCubemap(true);
  m_Scene->RenderFrame();   // the renderers join the culling scene
  Camera& camera = *m_Scene->camera;
  // Kept to compare with after the faces are drawn, since each face needs a view of its own.
  const Matrix4x4f view = camera.GetWorldToCameraMatrix();
  {
    LogCapture log;
    EXPECT_FALSE(camera.RenderToCubemap(flat, 63));
    EXPECT_EQ(log.Count("Render texture must be a cubemap"), 1u);
  }
  auto clears = [&] {
    const std::vector<std::string> names = Device().Names();
    return std::count(names.begin(), names.end(), std::string("Clear"));
  };
  Device().Clear();
  // An empty mask is a success that draws nothing, not an error.
  EXPECT_TRUE(camera.RenderToCubemap(cube, 0));
  EXPECT_EQ(clears(), 0);
  Device().Clear();
  Device().counts.vboDraws = 0;
  // Bit i selects face i in the order +X, -X, +Y, -Y, +Z, -Z: bits 4 and 1, a mask of 18, ask for
  // +Z and -X. Each face drawn clears once, hence 2 clears.
  EXPECT_TRUE(camera.RenderToCubemap(cube, (1 << 4) | (1 << 1)));
  EXPECT_EQ(clears(), 2);
  // +Z looks at the cube (1.6 in front); -X looks away from it.
  EXPECT_EQ(Device().counts.vboDraws, 1);
  // Build sets no field of view, so 60 is the camera's own value, back in place after the faces.
  EXPECT_EQ(camera.GetFov(), 60.0f);
  EXPECT_EQ(camera.GetTargetTextureInstanceID(), 0);
  EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(camera.GetWorldToCameraMatrix()[i], view[i]) << i;
  DeleteObject(cube);
  DeleteObject(flat);
}

namespace
{
// Notes how many draws the device had made when the probe was run. It holds a reference to the
// live counts, not a copy, so the device must outlive it; an empty list means that Render was
// never called.
class DrawCountProbe : public CustomRenderObject
{
public:
  explicit DrawCountProbe(const DrawCounts& counts) : m_Counts(counts) {}
  void Render() override { drawsBefore.push_back(m_Counts.vboDraws); }
  std::vector<int> drawsBefore;

private:
  const DrawCounts& m_Counts;
};
}

TEST_F(LitPictureTrace, CustomRenderObjectsRunAtTheirQueues)
{
  m_Scene->Build(128);
  // Besides the cube of queue 2000: one of 3000 and one of 6000, drawn in that order.
  std::vector<GameObject*> cubes;
  std::vector<Material*> materials;
  // Overlay is queue 4000, so "Overlay+2000" gives 6000.
  const char* queues[2] = {"Transparent", "Overlay+2000"};
  for (int i = 0; i < 2; ++i)
  {
    const std::string text = std::string("Shader \"Test/Q") + char('0' + i) + "\" { SubShader { Tags { \"Queue\" = \"" + queues[i] +
                             "\" } Pass { Tags { \"LightMode\" = \"Vertex\" } Lighting On } } }";
    Material* material = Material::CreateWithShaderText(EngineString(text.c_str()), 0);
    materials.push_back(material);
    GameObject* go = MakeCube("Queued", Vector3f(0.2f * float(i + 1), 0, 0), material);
    go->Activate();
    cubes.push_back(go);
  }
  struct Case { int queue; std::vector<int> drawsBefore; };
  // A probe runs before the meshes of its own queue: at 2000 it sees 0 draws and at 6000 it sees
  // 2, though a cube sits in each queue. 2500 and 2501 both fall between the cubes of 2000 and
  // 3000 and see 1. The probe at 7000 is expected not to run at all.
  const Case cases[] = {{0, {0}}, {2000, {0}}, {2500, {1}}, {2501, {1}}, {4999, {2}}, {6000, {2}}, {7000, {}}};
  std::vector<std::unique_ptr<DrawCountProbe> > probes;
  for (const Case& c : cases)
  {
    probes.push_back(std::make_unique<DrawCountProbe>(Device().counts));
    m_Scene->renderManager->AddCustomRenderObject(*probes.back(), c.queue);
  }
  // The probes read this same counter, so it has to start the frame at 0 for their figures to
  // hold.
  Device().counts.vboDraws = 0;
  m_Scene->RenderFrame();
  EXPECT_EQ(Device().counts.vboDraws, 3);
  for (size_t i = 0; i < probes.size(); ++i)
  {
    EXPECT_EQ(probes[i]->drawsBefore, cases[i].drawsBefore) << "queue " << cases[i].queue;
    m_Scene->renderManager->RemoveCustomRenderObject(*probes[i]);
  }
  for (GameObject* go : cubes)
    DestroyHierarchy(go);
  for (Material* material : materials)
  {
    // The shader is reached through the material, so fetch it before the material is deleted.
    Shader* shader = material->GetShader();
    DeleteObject(material);
    DeleteObject(shader);
  }
}

TEST_F(LitPictureTrace, RenderingPathsFallBackByTheDeviceCaps)
{
  m_Scene->Build(128);
  Camera& camera = *m_Scene->camera;
  struct Case { int path; bool programs; bool deferredCaps; int actual; };
  // Path 2 drops to 1 without the deferred caps and to 0 without programs, even when the deferred
  // caps are there. Path 1 needs programs alone, path 0 needs nothing, and the unknown value 7
  // comes back unchanged.
  const Case cases[] = {{2, true, true, 2}, {2, true, false, 1}, {2, false, true, 0}, {1, true, false, 1}, {1, false, false, 0}, {0, true, true, 0}, {7, true, true, 7}};
  for (const Case& c : cases)
  {
    gGraphicsCaps.hasVertexPrograms = gGraphicsCaps.hasFragmentPrograms = c.programs;
    gGraphicsCaps.hasRenderToTexture = gGraphicsCaps.hasRenderTargetStencil = gGraphicsCaps.hasTwoSidedStencil = c.deferredCaps;
    gGraphicsCaps.supportsRenderTextureFormat[1] = c.deferredCaps;
    camera.SetRenderingPath(c.path);
    // Deferred cannot be expected where render textures are disabled, so that case is passed over.
    if (c.actual == 2 && !RenderTexture::IsEnabled())
      continue;
    EXPECT_EQ(camera.GetRenderingPath(), c.actual) << c.path << " " << c.programs << " " << c.deferredCaps;
  }
  // The last case left the deferred caps on, so the fall from 2 to 1 below comes from the
  // orthographic projection alone.
  camera.SetOrthographic(true);
  gGraphicsCaps.hasVertexPrograms = gGraphicsCaps.hasFragmentPrograms = true;
  camera.SetRenderingPath(2);
  EXPECT_EQ(camera.GetRenderingPath(), 1) << "an orthographic camera never lights deferred";
}

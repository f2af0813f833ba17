// Image effects, blits, replacement shaders and the depth textures on the OpenGL
// device: the lit cube of LitSceneSupport drawn through effects that invert it, the
// pool's textures counted, the depth texture read back through a blit.
#include <gtest/gtest.h>
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include <functional>
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/Camera/ImageEffects/CameraBuiltinShaders.h"
#include "Runtime/Camera/ImageEffects/CameraDepthTextures.h"
#include "Runtime/Camera/ImageEffects/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/ImageEffects/ReplacementRendering.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector2.h"
#include "Support/LogCapture.h"

namespace
{
constexpr int kSize = 128;

// Inverts the colour and passes alpha through. Depth test, depth writes, culling, lighting and fog
// are off, so nothing but the source texture decides the result.
const char kInvertShader[] = R"(Shader "Test/Invert" {
  Properties { _MainTex ("Base", 2D) = "white" {} }
  SubShader { Pass { ZTest Always Cull Off ZWrite Off Lighting Off Fog { Mode Off }
    SetTexture [_MainTex] { combine one - texture, texture } } } })";
// Passes the texture through unchanged. Tests use it to bring a texture onto the screen, where
// ReadPixels can fetch it.
const char kCopyShader[] = R"(Shader "Test/Copy" {
  Properties { _MainTex ("Base", 2D) = "white" {} }
  SubShader { Pass { ZTest Always Cull Off ZWrite Off Lighting Off Fog { Mode Off }
    SetTexture [_MainTex] { combine texture } } } })";

// What the effect callbacks see and do; one effect per probe component.
struct EffectRun
{
  Object* behaviour;
  RenderTexture* source;
  // Null stands for the screen.
  RenderTexture* destination;
};
// An effect is a plain function pointer without room for test data, so the runs and the body sit
// in function-local statics shared by the callback and the fixture. They outlive a test, which is
// why SetUp and TearDown both clear them.
std::vector<EffectRun>& Runs()
{
  static std::vector<EffectRun> runs;
  return runs;
}
std::function<void(RenderTexture*, RenderTexture*)>& EffectBody()
{
  static std::function<void(RenderTexture*, RenderTexture*)> body;
  return body;
}
// Records the call before running the body, so an effect without a body is still counted, though
// it then draws nothing into its destination.
void RecordingEffect(Object& behaviour, RenderTexture* source, RenderTexture* destination)
{
  Runs().push_back({&behaviour, source, destination});
  if (EffectBody())
    EffectBody()(source, destination);
}

class ImageEffectsGL : public LitSceneGLFixture
{
protected:
  void SetUp() override
  {
    // When the scene does not start, the rest is left out, and TearDown tests m_Scene for the same
    // reason.
    if (!StartLitScene(kSize, true))
      return;
    Runs().clear();
    EffectBody() = nullptr;
  }
  void TearDown() override
  {
    if (m_Scene)
    {
      // The body may hold references to locals of the test that has just ended, so it is dropped
      // before the rest is taken down.
      EffectBody() = nullptr;
      Runs().clear();
      for (Material* m : m_Materials)
      {
        // Read from the material before that is deleted; both were made together by MakeMaterial
        // and go together.
        Shader* shader = m->GetShader();
        DeleteObject(m);
        DeleteObject(shader);
      }
      m_Scene.reset();
      // No render texture may stay active once the device is stopped. The filter materials are
      // likewise released while it still runs.
      RenderTexture::SetActive(nullptr);
      CleanupImageFilterMaterials();
    }
    StopLitScene();
  }
  // The fixture owns the material and its shader and deletes both in TearDown, so a test must not
  // delete them itself. A renderer using one has to be given another material if it is to outlive
  // it.
  Material* MakeMaterial(const char* text)
  {
    Material* m = Material::CreateWithShaderText(EngineString(text), 0);
    m_Materials.push_back(m);
    return m;
  }
  ImageFilters& Filters() { return m_Scene->camera->GetRenderLoop().GetImageFilters(); }
  // An effect on a new component of the camera's game object.
  ImageFilter AddEffect(bool opaque = false)
  {
    // A fresh component per effect: the behaviour identifies an effect when it is removed, and its
    // place among the components decides when it runs.
    CameraEventProbe* probe = AddTestComponent<CameraEventProbe>(*m_Scene->camera->GetGameObjectPtr());
    ImageFilter filter{probe, &RecordingEffect, false, opaque};
    m_Scene->camera->AddImageFilter(filter);
    // The caller gets a copy of the entry, which is what RemoveImageFilter takes.
    return filter;
  }
  static const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y) { return PixelAt(pixels, kSize, x, y); }
  RenderBufferManager& Pool() { return *GetRenderBufferManagerPointer(); }

  std::vector<Material*> m_Materials;
};
}

TEST_F(ImageEffectsGL, AnInvertEffectGivesTheComplementOfEveryPixel)
{
  // Drawn before the effect is added, as the picture to compare with.
  const std::vector<uint8_t> plain = Draw();
  Material* invert = MakeMaterial(kInvertShader);
  AddEffect();
  EffectBody() = [&](RenderTexture* source, RenderTexture* destination) { ImageFilters::Blit(source, destination, invert, -1, true); };
  const std::vector<uint8_t> inverted = Draw();
  ASSERT_EQ(inverted.size(), plain.size());
  int worst = 0;
  // Steps over pixels of four bytes and compares red, green and blue, leaving alpha out. Keeping
  // the largest deviation gives one number to report instead of thousands of failures.
  for (size_t i = 0; i < plain.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      worst = std::max(worst, std::abs(int(inverted[i + c]) - (255 - int(plain[i + c]))));
  // One step is allowed for rounding on the way through the texture.
  EXPECT_LE(worst, 1);
  ExpectMatchesReference("image_effect_invert", inverted, kSize, kSize);
}

TEST_F(ImageEffectsGL, OneRegularEffectReadsTheSceneTargetAndWritesTheScreenWithoutATemporary)
{
  // No body is set, so the effect records its textures and draws nothing; this test looks at the
  // textures, not at the picture.
  AddEffect();
  Draw();
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_NE(Runs()[0].source, nullptr);
  EXPECT_EQ(Runs()[0].destination, nullptr);
  // Only the two targets were taken from the pool, and both went back.
  EXPECT_EQ(Pool().GetTakenCount(), 0);
  // A temporary between effects would show up as a third free texture.
  EXPECT_EQ(Pool().GetFreeCount(), 2);
  // The camera must let go of its targets after the render, since the pool may hand the same
  // textures to someone else.
  EXPECT_EQ(Filters().GetFirstTarget(), nullptr);
  EXPECT_EQ(Filters().GetSecondTarget(), nullptr);
  EXPECT_EQ(m_Scene->camera->GetCurrentTargetTexture(), nullptr);
}

// The first effect writes to a temporary and the second reads it and writes the screen. Inverting
// twice gives 255 - (255 - x) = x, apart from rounding.
TEST_F(ImageEffectsGL, TwoEffectsPassThePictureThroughATemporaryAndTwoInversionsCancel)
{
  const std::vector<uint8_t> plain = Draw();
  Material* invert = MakeMaterial(kInvertShader);
  AddEffect();
  AddEffect();
  EffectBody() = [&](RenderTexture* source, RenderTexture* destination) { ImageFilters::Blit(source, destination, invert, -1, true); };
  const std::vector<uint8_t> twice = Draw();
  ASSERT_EQ(Runs().size(), 2u);
  EXPECT_EQ(Runs()[0].destination, Runs()[1].source);
  EXPECT_NE(Runs()[1].source, nullptr);
  // The temporary is not the scene target, so the first effect does not write to the texture it is
  // reading.
  EXPECT_NE(Runs()[1].source, Runs()[0].source);
  EXPECT_EQ(Runs()[1].destination, nullptr);
  EXPECT_EQ(Pool().GetTakenCount(), 0);
  // Compares two heights in the middle column, near the edge and at the centre. The tolerance is 2
  // because both inversions can be off by one step.
  for (int y : {2, kSize / 2})
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(At(twice, kSize / 2, y)[c], At(plain, kSize / 2, y)[c], 2);
}

TEST_F(ImageEffectsGL, EffectsRunInComponentOrderWhateverTheOrderTheyWereAdded)
{
  GameObject& go = *m_Scene->camera->GetGameObjectPtr();
  // Created in order, so the index in this vector is the component order the effects must follow.
  std::vector<CameraEventProbe*> probes;
  for (int i = 0; i < 3; ++i)
    probes.push_back(AddTestComponent<CameraEventProbe>(go));
  // Added out of order.
  const int order[] = {2, 0, 1};
  for (int i : order)
    m_Scene->camera->AddImageFilter(ImageFilter{probes[size_t(i)], &RecordingEffect, false, false});
  // A reference to the live list: the removal further down shows through it without another call.
  const std::vector<ImageFilter>& list = Filters().GetRegularFilters();
  ASSERT_EQ(list.size(), 3u);
  // The list is already sorted before anything is drawn, so the order is set when effects are
  // added.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(list[size_t(i)].behaviour, probes[size_t(i)]) << i;
  Draw();
  ASSERT_EQ(Runs().size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Runs()[size_t(i)].behaviour, probes[size_t(i)]) << i;
  // Removing takes every entry of the behaviour from both lists.
  m_Scene->camera->RemoveImageFilter(ImageFilter{probes[1], &RecordingEffect, false, false});
  ASSERT_EQ(list.size(), 2u);
  // Probes 0 and 2 remain, still in component order.
  EXPECT_EQ(list[1].behaviour, probes[2]);
}

TEST_F(ImageEffectsGL, BlitPassNumbers)
{
  // Two passes, each adding a quarter of white: -1 draws both.
  Material* two = MakeMaterial(R"(Shader "Test/Two" { SubShader {
    Pass { ZTest Always Cull Off ZWrite Off Lighting Off Blend One One SetTexture [_Dummy] { constantColor (0.25, 0.25, 0.25, 1) combine constant } }
    Pass { ZTest Always Cull Off ZWrite Off Lighting Off Blend One One SetTexture [_Dummy] { constantColor (0.25, 0.25, 0.25, 1) combine constant } } } })");
  struct Case { int pass; int expected; bool error; };
  // One pass adds 0.25 x 255 = 63.75, read as 64, and two add up to about 128. 2 lies past the
  // last pass and -2 is not the special value -1, so both log an error and leave the black screen
  // as it was.
  const Case cases[] = {{-1, 128, false}, {0, 64, false}, {1, 64, false}, {2, 0, true}, {-2, 0, true}};
  for (const Case& c : cases)
  {
    // Makes the screen the target that is cleared and read back.
    RenderTexture::SetActive(nullptr);
    GetGfxDevice().SetViewport(0, 0, kSize, kSize);
    const float black[4] = {0, 0, 0, 1};
    // The passes add to what is there, so without a clear the result of one case would leak into
    // the next.
    GetGfxDevice().Clear(kGfxClearAll, black, 1.0f, 0);
    // A new capture per case, so the count belongs to this one blit.
    LogCapture log;
    // Neither pass samples the source, so a null one does here.
    ImageFilters::Blit(nullptr, nullptr, two, c.pass, true);
    const std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
    EXPECT_NEAR(At(pixels, kSize / 2, kSize / 2)[0], c.expected, 1) << c.pass;
    EXPECT_EQ(log.Count("Invalid pass number for Graphics.Blit"), c.error ? 1u : 0u) << c.pass;
  }
}

TEST_F(ImageEffectsGL, WithoutRenderTexturesTheCameraRendersNormallyAndSaysSoOnce)
{
  const std::vector<uint8_t> plain = Draw();
  AddEffect();
  // A static switch that outlasts the test, so it is turned on again before the checks.
  RenderTexture::SetEnabled(false);
  const char* message = "can't use image filters (npot-RT are not supported or RT are disabled completely)";
  std::vector<uint8_t> first, second;
  size_t firstCount = 0, secondCount = 0;
  {
    // Separate captures for the two frames, to tell the first report from a repeated one.
    LogCapture log;
    first = Draw();
    firstCount = log.Count(message);
  }
  {
    LogCapture log;
    second = Draw();
    secondCount = log.Count(message);
  }
  RenderTexture::SetEnabled(true);
  // The effect stays in the list but is not called.
  EXPECT_TRUE(Runs().empty());
  // Compared byte for byte: without effects the picture has to be exactly that of the plain
  // camera.
  EXPECT_EQ(first, plain);
  EXPECT_EQ(second, plain);
  // Once per process: this test may not be the first to meet it.
  EXPECT_LE(firstCount, 1u);
  EXPECT_EQ(secondCount, 0u);
}

// The camera's target through the opaque stage and after the render: its own target
// texture when no effect runs, even after a frame that had effects.
TEST_F(ImageEffectsGL, WithoutEffectsTheCameraKeepsItsOwnTarget)
{
  RenderTexture* target = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  target->Reset();
  target->SetWidth(kSize);
  target->SetHeight(kSize);
  target->Awake(kAwakeInstantiateOrCreate);
  m_Scene->camera->SetTargetTexture(target);
  // Drawn by the render manager in the middle of a frame, where it notes which target the camera
  // has at that moment.
  struct Probe : CustomRenderObject
  {
    Camera* camera = nullptr;
    // Starts at a value that is neither null nor the target, so a Render() that did not run cannot
    // pass for a right answer. It is compared, not dereferenced.
    Texture* seen = reinterpret_cast<Texture*>(1);
    void Render() override { seen = camera->GetCurrentTargetTexture(); }
  } probe;
  probe.camera = m_Scene->camera;
  m_Scene->renderManager->AddCustomRenderObject(probe, 3000);
  // The first frame runs with this effect and the second without it, so a target left over from
  // the effect frame would show.
  ImageFilter effect = AddEffect();
  // A camera with a target texture is an off-screen one.
  auto frame = [&]() {
    m_Scene->scene->EndVisibilityFrame();
    UpdateAllRenderersOnUpdateList();
    m_Scene->renderManager->RenderTextureCameras();
  };
  frame();
  m_Scene->camera->RemoveImageFilter(effect);
  frame();
  // Each frame overwrites the value, so this is the one from the second frame.
  EXPECT_EQ(probe.seen, target);
  EXPECT_EQ(m_Scene->camera->GetCurrentTargetTexture(), target);
  // The probe lives on the stack and must leave the render manager before the test returns.
  m_Scene->renderManager->RemoveCustomRenderObject(probe);
  // The camera and the active slot both drop the texture before it is deleted.
  m_Scene->camera->SetTargetTexture(nullptr);
  RenderTexture::SetActive(nullptr);
  DeleteObject(target);
}

TEST_F(ImageEffectsGL, ReplacementPicksSubShadersByTheFirstSubShadersTag)
{
  Material* opaque = MakeMaterial(R"(Shader "Test/OpaqueTagged" { SubShader { Tags { "RenderType" = "Opaque" } Pass { Color (1, 0, 0, 1) } } })");
  // The tag sits on the second subshader. Selection looks at the first one, so this material finds
  // no match.
  Material* late = MakeMaterial(R"(Shader "Test/LateTag" { SubShader { Pass { Color (1, 0, 0, 1) } }
    SubShader { Tags { "RenderType" = "Opaque" } Pass { Color (1, 0, 0, 1) } } })");
  // The Transparent subshader comes first, so index 1 can only come from matching the tag and not
  // from a default.
  Material* replacementHolder = MakeMaterial(R"(Shader "Test/Replacement" {
    SubShader { Tags { "RenderType" = "Transparent" } Pass { Lighting Off Color (0, 0, 1, 1) } }
    SubShader { Tags { "RenderType" = "Opaque" } Pass { Lighting Off Color (0, 1, 0, 1) } } })");
  Shader& replacement = *replacementHolder->GetShader();
  struct Case { Material* material; const char* tag; int expected; };
  // Opaque matches the replacement's second subshader, index 1. An empty tag name skips the
  // matching and gives subshader 0. A tag that the material's first subshader does not carry gives
  // -1, which means not drawn.
  const Case cases[] = {{opaque, "RenderType", 1}, {opaque, "", 0}, {late, "RenderType", -1}, {opaque, "Missing", -1}};
  for (const Case& c : cases)
    EXPECT_EQ(FindReplacementSubShader(*c.material, replacement, c.tag), c.expected) << c.tag;

  // The whole camera with the replacement: the cube in the Opaque subshader's green, and
  // no image effect runs for a render with an explicit shader.
  AddEffect();
  // The material itself is red, so a green centre shows that the replacement was used.
  m_Scene->renderer->SetMaterial(PPtr<Material>(opaque), 0);
  m_Scene->scene->EndVisibilityFrame();
  UpdateAllRenderersOnUpdateList();
  m_Scene->renderManager->SetCurrentCamera(m_Scene->camera);
  m_Scene->camera->Cull();
  m_Scene->camera->Render(2, &replacement, "RenderType");
  std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
  EXPECT_EQ(At(pixels, kSize / 2, kSize / 2)[0], 0);
  EXPECT_EQ(At(pixels, kSize / 2, kSize / 2)[1], 255);
  // A material whose first subshader has no tag is not drawn: only the background shows.
  m_Scene->renderer->SetMaterial(PPtr<Material>(late), 0);
  m_Scene->camera->Cull();
  m_Scene->camera->Render(2, &replacement, "RenderType");
  pixels = ReadPixels(kSize, kSize);
  // Blue 77 and green 38 are the background colour where the cube would have been.
  EXPECT_NEAR(At(pixels, kSize / 2, kSize / 2)[2], 77, 1);
  EXPECT_NEAR(At(pixels, kSize / 2, kSize / 2)[1], 38, 1);
  // Covers both explicit renders: the effect was added before them and must not have run.
  EXPECT_TRUE(Runs().empty());
  // The camera's own replacement shader draws in the camera loop, effects and all.
  m_Scene->renderer->SetMaterial(PPtr<Material>(opaque), 0);
  m_Scene->camera->SetReplacementShader(replacement.GetInstanceID(), "RenderType");
  Material* copy = MakeMaterial(kCopyShader);
  // With effects running, the camera draws into a texture, so the effect has to copy the picture
  // for it to reach the screen.
  EffectBody() = [&](RenderTexture* source, RenderTexture* destination) { ImageFilters::Blit(source, destination, copy, -1, true); };
  pixels = Draw();
  m_Scene->camera->SetReplacementShader(0, "");
  EXPECT_EQ(At(pixels, kSize / 2, kSize / 2)[0], 0);
  EXPECT_EQ(At(pixels, kSize / 2, kSize / 2)[1], 255);
  EXPECT_NEAR(At(pixels, 2, 2)[2], 77, 1);
  EXPECT_EQ(Runs().size(), 1u);
  // The fixture deletes the tagged material before the scene, so the renderer gets the scene's own
  // one back first.
  m_Scene->renderer->SetMaterial(PPtr<Material>(m_Scene->material), 0);
}

namespace
{
// The camera straight in front of an unturned cube: its front face 2 units away.
void FaceTheCube(LitScene& scene, float nearPlane, float farPlane)
{
  TransformOf(scene.renderer->GetGameObjectPtr())->SetLocalEulerAngles(Vector3f(0, 0, 0));
  // The unit cube's front face is at z = -0.5, and 2.5 - 0.5 = 2 units remain to the camera.
  TransformOf(scene.camera->GetGameObjectPtr())->SetPosition(Vector3f(0, 0, -2.5f));
  TransformOf(scene.camera->GetGameObjectPtr())->SetRotation(LookRotation(Vector3f(0, 0, 1)));
  scene.camera->SetNear(nearPlane);
  scene.camera->SetFar(farPlane);
  // Replacement rendering matches on the RenderType tag and leaves out materials without it, so
  // the cube needs a tagged material to be picked up.
  Material* tagged = Material::CreateWithShaderText(
    EngineString(R"(Shader "Test/LitOpaque" { SubShader { Tags { "RenderType" = "Opaque" } Pass { Tags { "LightMode" = "Vertex" }
      Material { Diffuse (1, 0.55, 0.2, 1) } Lighting On } } })"),
    0);
  // The renderer moves to the new material before the old one and its shader are deleted.
  scene.renderer->SetMaterial(PPtr<Material>(tagged), 0);
  Shader* old = scene.material->GetShader();
  DeleteObject(scene.material);
  DeleteObject(old);
  // The scene now owns the new material. It is not in the fixture's m_Materials, which would
  // delete it a second time.
  scene.material = tagged;
}
}

TEST_F(ImageEffectsGL, TheDepthTextureHoldsTheAnalyticDepthOfTheFace)
{
  FaceTheCube(*m_Scene, 1.0f, 5.0f);
  m_Scene->camera->SetDepthTextureMode(1);
  Material* copy = MakeMaterial(kCopyShader);
  AddEffect();
  RenderTexture* seen = nullptr;
  // The depth texture exists only during the render, so it is fetched and copied to the screen
  // inside the effect.
  EffectBody() = [&](RenderTexture*, RenderTexture* destination) {
    seen = m_Scene->camera->GetDepthTexture();
    ImageFilters::Blit(seen, destination, copy, -1, true);
  };
  const std::vector<uint8_t> pixels = Draw();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->GetColorFormat(), kRTFormatDepth);
  // Given back by the end of the render, so the camera no longer offers it.
  EXPECT_EQ(m_Scene->camera->GetDepthTexture(), nullptr);
  // Window depth of a plane at distance d: (1/n - 1/d) / (1/n - 1/f) = 0.625 for n 1, d 2, f 5.
  const uint8_t* centre = At(pixels, kSize / 2, kSize / 2);
  // (1 - 0.5) / (1 - 0.2) = 0.625, which is about 159 of 255.
  EXPECT_NEAR(centre[0], 0.625 * 255, 2);
  // Nothing drawn beside the cube: the cleared far depth.
  EXPECT_GE(At(pixels, 2, 2)[0], 254);
  ExpectMatchesReference("depth_texture_face", pixels, kSize, kSize);
}

TEST_F(ImageEffectsGL, TheDepthNormalsTextureEncodesTheFacingNormalAndTheLinearDepth)
{
  FaceTheCube(*m_Scene, 1.0f, 5.0f);
  // Mode 2 asks for depth and normals in one texture, where mode 1 in the test above asks for
  // depth alone.
  m_Scene->camera->SetDepthTextureMode(2);
  Material* copy = MakeMaterial(kCopyShader);
  AddEffect();
  // Reads the texture during the render, as with the depth texture.
  EffectBody() = [&](RenderTexture*, RenderTexture* destination) {
    ImageFilters::Blit(m_Scene->camera->GetDepthNormalsTexture(), destination, copy, -1, true);
  };
  const std::vector<uint8_t> pixels = Draw();
  const uint8_t* centre = At(pixels, kSize / 2, kSize / 2);
  // Normal (0, 0, 1): 0.5, 0.5; depth 2 / far 5 = 0.4 in the high byte.
  EXPECT_NEAR(centre[0], 128, 2);
  EXPECT_NEAR(centre[1], 128, 2);
  // 0.4 x 255 = 102. This depth is linear in the distance, unlike the 0.625 the depth texture
  // holds for the same face.
  EXPECT_NEAR(centre[2], 102, 2);
  // The cleared value beside the cube.
  EXPECT_NEAR(At(pixels, 2, 2)[0], 128, 1);
  // Blue at 255 puts the background at the far plane, and red at 128 gives it the facing normal.
  EXPECT_NEAR(At(pixels, 2, 2)[2], 255, 1);
}

TEST_F(ImageEffectsGL, TheBuiltinShadersAreTheEnginesOwnAndRunHere)
{
  for (CameraBuiltinShader which : {kBuiltinDepthTexture, kBuiltinDepthNormalsTexture, kBuiltinBlitCopy, kBuiltinCombineDepthNormals})
    EXPECT_NE(GetCameraBuiltinShader(which), nullptr) << which;
  for (const char* name : {"Camera-DepthTexture.shader", "Camera-DepthNormalTexture.shader", "Internal-BlitCopy.shader",
                           "Internal-CombineDepthNormals.shader"})
    EXPECT_NE(GetCameraBuiltinShaderText(name), nullptr) << name;
  // The halo shader is not among the camera's shaders, so its name gives null here.
  EXPECT_EQ(GetCameraBuiltinShaderText("Internal-Halo.shader"), nullptr);
}

TEST_F(ImageEffectsGL, MultiTapOffsetsMoveEachTapByTexels)
{
  // Two texels, red then green, sampled without filtering and wrapped.
  Texture2D* source = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  source->Reset();
  // Two texels across, so one texel of offset moves the picture by half its width.
  ASSERT_TRUE(source->InitTexture(2, 1, kTexFormatRGBA32, 0, 1));
  source->SetPixel(0, 0, 0, ColorRGBAf(1, 0, 0, 1));
  source->SetPixel(0, 1, 0, ColorRGBAf(0, 1, 0, 1));
  source->SetFilterMode(0);
  source->Apply(false, false);
  Material* copy = MakeMaterial(kCopyShader);
  struct Case { float offset; int leftRed, leftGreen; };
  // At offset 0 the left half is red. An offset of 1 samples a quarter of the way in at 0.25 + 0.5
  // = 0.75, the green texel, and an offset of 2 wraps around to red.
  const Case cases[] = {{0.0f, 255, 0}, {1.0f, 0, 255}, {2.0f, 255, 0}};
  for (const Case& c : cases)
  {
    const Vector2f offsets[1] = {Vector2f(c.offset, 0)};
    // One tap with its offset given in texels. The material keeps that number unscaled, so after
    // the last case the red component of _BlurOffsets is 2.
    ImageFilters::BlitMultiTap(source, nullptr, copy, 1, offsets);
    const std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
    // A quarter and three quarters of the width are the centres of the two texels, so no sample
    // falls on the border between them.
    EXPECT_EQ(At(pixels, kSize / 4, kSize / 2)[0], c.leftRed) << c.offset;
    EXPECT_EQ(At(pixels, kSize / 4, kSize / 2)[1], c.leftGreen) << c.offset;
    // The right half shows the other texel, so its green is the opposite of the left half's.
    EXPECT_EQ(At(pixels, 3 * kSize / 4, kSize / 2)[1], 255 - c.leftGreen) << c.offset;
  }
  // The first offset reaches the material as "_BlurOffsets".
  EXPECT_EQ(copy->GetColor(FastPropertyName("_BlurOffsets").index).r, 2.0f);
  DeleteObject(source);
}

TEST_F(ImageEffectsGL, AnEffectThatTransformsToLDRHandsLaterEffectsLDRTextures)
{
  if (!gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf])
    GTEST_SKIP() << "no half-float render textures";
  m_Scene->camera->SetHDR(true);
  Draw();   // the render setup finds HDR possible
  // AddEffect has no argument for this flag. The list holds its own copy of the entry, so changing
  // the returned one would have no effect; it is removed, changed and added again.
  ImageFilter toLDR = AddEffect();
  m_Scene->camera->RemoveImageFilter(toLDR);
  toLDR.transformsToLDR = true;
  m_Scene->camera->AddImageFilter(toLDR);
  // These two components are newer than the converting effect's, so both run after it.
  AddEffect();
  AddEffect();
  Draw();
  ASSERT_EQ(Runs().size(), 3u);
  ASSERT_NE(Runs()[0].source, nullptr);
  // The converting effect still reads the half-float scene; what it writes, and what follows, has
  // the default format.
  EXPECT_EQ(Runs()[0].source->GetColorFormat(), kRTFormatARGBHalf);
  for (size_t i : {1u, 2u})
  {
    ASSERT_NE(Runs()[i].source, nullptr) << i;
    EXPECT_EQ(Runs()[i].source->GetColorFormat(), GetGfxDevice().GetDefaultRTFormat()) << i;
  }
  EXPECT_EQ(Pool().GetTakenCount(), 0);
}

// Feeds the combine step with flat textures, so the expected bytes can be worked out by hand and
// match those of the rendered depth and normals texture.
TEST_F(ImageEffectsGL, TheLightPrePassBuffersCombineIntoTheDepthNormalsEncoding)
{
  // Depth 0.6235 (159) with near 1 and far 5 is 2 units away, 0.4 of far; the normal
  // buffer's (0.5, 0.5, 1) faces the camera.
  m_Scene->camera->SetNear(1.0f);
  m_Scene->camera->SetFar(5.0f);
  m_Scene->renderManager->SetCurrentCamera(m_Scene->camera);
  // Hands the camera's values to the shaders, after near and far have been set, since turning
  // window depth into distance depends on both.
  m_Scene->camera->SetCameraShaderProperties();
  // Makes a 4 x 4 texture of one colour, so the place where it is sampled does not matter. The
  // caller owns it and deletes it at the end.
  auto flat = [](const ColorRGBAf& c) {
    Texture2D* t = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    t->Reset();
    t->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        t->SetPixel(0, x, y, c);
    t->Apply(false, false);
    return t;
  };
  Texture2D* depth = flat(ColorRGBAf(159 / 255.0f, 159 / 255.0f, 159 / 255.0f, 1));
  Texture2D* normals = flat(ColorRGBAf(0.5f, 0.5f, 1, 1));
  const int depthID = FastPropertyName("_CameraDepthTexture").index, normalsID = FastPropertyName("_CameraNormalsTexture").index;
  // CombineDepthNormalsTexture gets nothing but the loop, so its inputs are passed through the
  // global properties.
  SetSheetTexture(GetGlobalProperties(), depthID, depth);
  SetSheetTexture(GetGlobalProperties(), normalsID, normals);
  CameraRenderLoop& loop = m_Scene->camera->GetRenderLoop();
  RenderTexture* combined = CombineDepthNormalsTexture(loop);
  ASSERT_NE(combined, nullptr);
  // The loop keeps count of the result as a temporary and releases it, so the test must not delete
  // it.
  EXPECT_EQ(loop.GetTemporaryTextureCount(), 1);
  EXPECT_EQ(combined->GetWidth(), kSize);
  // ReadPixels reads the active target, so the texture is made active for the read and let go
  // before it returns to the pool.
  RenderTexture::SetActive(combined);
  const std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
  RenderTexture::SetActive(nullptr);
  const uint8_t* centre = At(pixels, kSize / 2, kSize / 2);
  EXPECT_NEAR(centre[0], 128, 2);
  EXPECT_NEAR(centre[1], 128, 2);
  // 1 / distance = 1 - 0.6235 x 0.8 = 0.501, so the distance is 1.995 and 1.995 / 5 x 255 comes to
  // about 102.
  EXPECT_NEAR(centre[2], 102, 2);
  // The loop gives it back at the end of the render.
  loop.ReleaseTemporaryTextures();
  EXPECT_EQ(Pool().GetTakenCount(), 0);
  // Cleared before the textures are deleted, or the global properties would keep pointers to
  // deleted objects for later tests.
  SetSheetTexture(GetGlobalProperties(), depthID, nullptr);
  SetSheetTexture(GetGlobalProperties(), normalsID, nullptr);
  DeleteObject(depth);
  DeleteObject(normals);
}

// The frame as games draw it, on the OpenGL device: a second camera in a viewport clears
// only its own pixels, cameras that cannot render leave the picture alone, a script's
// Graphics.DrawMesh draws through the camera loop like a mesh renderer, OnRenderObject
// reaches scripts after each camera, a grab pass sees the screen behind it, a TextMesh shows through its MeshRenderer, and Camera.Render from a script gives the caller
// its viewport and matrices back.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
// Side of the square picture in pixels. The quadrant and pixel counts below derive from it, and
// the stored reference pictures are drawn at this size.
constexpr int kSize = 128;

// Each test draws the lit cube scene, changes something and compares whole frames byte by byte.
// Added objects go into m_Extra and scripts into m_Scripts, so that TearDown can remove them even
// when an ASSERT leaves the test early.
class CameraFrameGL : public LitSceneGLFixture
{
protected:
  void SetUp() override
  {
    StartLitScene(kSize, true);
  }
  void TearDown() override
  {
    // The host exists only in tests that called StartScripts. The script objects describe classes
    // of the running host, so they are deleted before it stops.
    if (m_Host)
    {
      for (MonoScript* script : m_Scripts)
        DeleteObject(script);
      m_Host->Stop();
      m_Host.reset();
    }
    // Added objects go before the scene is stopped, while the managers and the device they
    // registered with still stand.
    m_Extra.clear();
    StopLitScene();
  }
  // Another camera in front of the first, clearing to red, looking away from the cube.
  Camera* AddRedCamera(const Rectf& viewport)
  {
    GameObject* go = MakeTransformObject("Other");
    TransformOf(go)->SetPosition(Vector3f(0, 0, 50));
    Camera* camera = AddTestComponent<Camera>(*go);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    camera->SetNormalizedViewportRect(viewport);
    // The higher depth makes this camera draw after the scene's own, so its clear falls on a
    // finished picture.
    camera->SetDepth(1);
    // Activation comes last, so the camera joins the scene with all its settings in place.
    go->Activate();
    // m_Extra owns the object and destroys it with its components. The camera returned here is
    // therefore valid only until m_Extra is cleared.
    m_Extra.push_back(std::unique_ptr<GameObject, void (*)(GameObject*)>(go, &DestroyHierarchy));
    return camera;
  }
  // Has to run before Run, AddScript or any script wrapper is used, because those work through the
  // started host.
  void StartScripts()
  {
    m_Host = std::make_unique<HeldMonoManager>();
    m_Host->Start();
  }
  // Calls a static method of the FrameProbe script class. The result is taken for a string without
  // a check, so the method must return a string or nothing; nothing gives "". Arguments are object
  // pointers, passed in order.
  std::string Run(const char* method, std::initializer_list<void*> arguments)
  {
    // The call wants a writable array and an initializer list is read-only, hence the copy.
    std::vector<void*> list(arguments);
    MonoObject* result = m_Host->InvokeStatic("FrameProbe", method, list.data());
    return result != nullptr ? std::string(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(result)).c_str()) : "";
  }
  MonoBehaviour* AddScript(GameObject& go, const char* className)
  {
    MonoScript* script = CreateMonoScriptForClass(m_Host->ScriptClass(className));
    // The game object owns the behaviour but not its script, so the script is noted here for
    // TearDown.
    m_Scripts.push_back(script);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetScript(PPtr<MonoScript>(script));
    // Callers add the script while the object is still inactive and activate it afterwards, so the
    // behaviour starts with its class already set.
    go.AddComponentInternal(behaviour);
    return behaviour;
  }

  std::vector<std::unique_ptr<GameObject, void (*)(GameObject*)> > m_Extra;
  std::unique_ptr<HeldMonoManager> m_Host;
  std::vector<MonoScript*> m_Scripts;
};

// Exact comparison without a tolerance: the matrices should be put back as they were, not worked
// out again.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b) { return std::equal(a.GetPtr(), a.GetPtr() + 16, b.GetPtr()); }

// Rows count from the bottom, as viewports do, so this matches Rectf(0.5, 0, 0.5, 0.5): x from 64
// to 127 and y from 0 to 63.
bool InLowerRightQuadrant(int x, int y) { return x >= kSize / 2 && y < kSize / 2; }
}

TEST_F(CameraFrameGL, ASecondCameraClearsOnlyItsViewport)
{
  // Without a GL scene the test ends here and counts as passed, having compared nothing.
  if (!GLSceneStarted())
    return;
  const std::vector<uint8_t> alone = Draw();
  AddRedCamera(Rectf(0.5f, 0, 0.5f, 0.5f));
  const std::vector<uint8_t> pixels = Draw();
  int kept = 0, red = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
    {
      const uint8_t* p = PixelAt(pixels, kSize, x, y);
      // Each pixel adds 0 or 1 to one of the two counts. Inside the quarter it must be pure red;
      // outside, all four channels must equal the first camera's picture.
      if (InLowerRightQuadrant(x, y))
        red += p[0] == 255 && p[1] == 0 && p[2] == 0;
      else
        kept += std::equal(p, p + 4, PixelAt(alone, kSize, x, y));
    }
  // For 128 by 128 pixels that is 4096 red ones and 12288 kept ones, so a viewport off by a single
  // row or column fails both checks.
  EXPECT_EQ(red, kSize * kSize / 4) << "the second camera fills its own quarter";
  EXPECT_EQ(kept, kSize * kSize * 3 / 4) << "and leaves the first camera's pixels";
  ExpectMatchesReference("two_cameras_in_viewports", pixels, kSize, kSize);
}

TEST_F(CameraFrameGL, CamerasThatCannotRenderLeaveThePicture)
{
  if (!GLSceneStarted())
    return;
  const std::vector<uint8_t> alone = Draw();
  struct Case
  {
    const char* what;
    Rectf viewport;
    float nearClip, farClip, fov;
  };
  // Each row breaks one thing and keeps the rest usable, so a failure points to its cause. A
  // viewport starting at 1.2 lies wholly to the right of the screen, whose edge is at 1.
  const Case cases[] = {
    {"near beyond far", Rectf(0, 0, 1, 1), 10.0f, 5.0f, 60.0f},
    {"near equal to far", Rectf(0, 0, 1, 1), 5.0f, 5.0f, 60.0f},
    {"no width", Rectf(0, 0, 0, 1), 0.3f, 100.0f, 60.0f},
    {"off the screen", Rectf(1.2f, 0, 1, 1), 0.3f, 100.0f, 60.0f},
    {"no field of view", Rectf(0, 0, 1, 1), 0.3f, 100.0f, 0.0f},
  };
  for (const Case& c : cases)
  {
    Camera* other = AddRedCamera(c.viewport);
    other->SetNear(c.nearClip);
    other->SetFar(c.farClip);
    other->SetFov(c.fov);
    // The camera would clear to red, so even a clear without any drawing would change the picture.
    EXPECT_TRUE(Draw() == alone) << c.what;
    // Destroys the camera, so that the next case again starts from the scene's camera alone.
    m_Extra.clear();
  }
}

TEST_F(CameraFrameGL, AScriptsDrawMeshDrawsLikeAMeshRendererForOneFrame)
{
  if (!GLSceneStarted())
    return;
  StartScripts();
  const std::vector<uint8_t> withRenderer = Draw();
  GameObject& cube = *m_Scene->renderer->GetGameObjectPtr();
  cube.Deactivate(kNormalDeactivate);
  const std::vector<uint8_t> empty = Draw();
  // The cube must be visible to begin with; otherwise the equalities below would hold with nothing
  // drawn.
  ASSERT_FALSE(empty == withRenderer);
  // The cube is inactive, but its transform still gives the place where the mesh should appear.
  Run("DrawMeshAt", {GetOrCreateScriptWrapper(m_Scene->mesh), GetOrCreateScriptWrapper(m_Scene->material), GetOrCreateScriptWrapper(TransformOf(&cube))});
  // Every Draw is a frame of its own: the first one uses up the queued mesh and the second must be
  // back to the empty picture.
  EXPECT_TRUE(Draw() == withRenderer) << "the queued mesh shows where the renderer was, lit the same";
  EXPECT_TRUE(Draw() == empty) << "for one frame only";
  // Queued for another camera, the mesh stays out of this one.
  Camera* other = AddRedCamera(Rectf(0.5f, 0, 0.5f, 0.5f));
  // A new baseline that includes the red quarter, so the comparison below tests the queued mesh
  // and not the added camera.
  const std::vector<uint8_t> twoCameras = Draw();
  // The other camera looks away from the cube, so it shows nothing of the mesh either. Any change
  // would mean that the first camera drew it.
  Run("DrawMeshFor", {GetOrCreateScriptWrapper(m_Scene->mesh), GetOrCreateScriptWrapper(m_Scene->material), GetOrCreateScriptWrapper(TransformOf(&cube)),
                      GetOrCreateScriptWrapper(other)});
  EXPECT_TRUE(Draw() == twoCameras);
}

TEST_F(CameraFrameGL, OnRenderObjectReachesScriptsAfterEachCamera)
{
  if (!GLSceneStarted())
    return;
  StartScripts();
  GameObject* go = MakeTransformObject("Counter");
  m_Extra.push_back(std::unique_ptr<GameObject, void (*)(GameObject*)>(go, &DestroyHierarchy));
  MonoBehaviour* counter = AddScript(*go, "RenderObjectCounter");
  go->Activate();
  Draw();
  // The count runs on through the test: one camera gives 1, a frame with two cameras adds 2 and
  // gives 3, the disabled frame adds none, and the last frame adds 2 and gives 5.
  EXPECT_EQ(Run("CallsOf", {counter->GetInstance()}), "1");
  AddRedCamera(Rectf(0.5f, 0, 0.5f, 0.5f));
  Draw();
  EXPECT_EQ(Run("CallsOf", {counter->GetInstance()}), "3") << "once per camera";
  counter->SetEnabled(false);
  Draw();
  EXPECT_EQ(Run("CallsOf", {counter->GetInstance()}), "3") << "a disabled behaviour is off the list";
  counter->SetEnabled(true);
  Draw();
  EXPECT_EQ(Run("CallsOf", {counter->GetInstance()}), "5");
}

TEST_F(CameraFrameGL, CameraRenderFromAScriptGivesBackTheViewportAndMatrices)
{
  if (!GLSceneStarted())
    return;
  StartScripts();
  Camera* other = AddRedCamera(Rectf(0.5f, 0, 0.5f, 0.5f));
  // One ordinary frame first, so that the direct render below is compared with settled device
  // state.
  Draw();
  // A caller mid-way through its own drawing: the first camera current, its own
  // viewport and world matrix.
  m_Scene->renderManager->SetCurrentCamera(m_Scene->camera);
  // Odd numbers that match neither camera's viewport, so finding them afterwards means they were
  // put back.
  m_Device->SetViewport(3, 5, 40, 30);
  Matrix4x4f world;
  world.MakeTranslation(Vector3f(1, 2, 3));
  m_Device->SetViewMatrix(m_Scene->camera->GetWorldToCameraMatrix());
  m_Device->SetWorldMatrix(world);
  // The expected values are read from the device and not from the camera, so any adjustment the
  // device makes on setting cancels out in the comparison.
  const Matrix4x4f view = m_Device->GetViewMatrix(), projection = m_Device->GetProjectionMatrix();
  Run("RenderNow", {GetOrCreateScriptWrapper(other)});
  int viewport[4] = {0, 0, 0, 0};
  m_Device->GetViewport(viewport);
  EXPECT_EQ(viewport[0], 3);
  EXPECT_EQ(viewport[1], 5);
  EXPECT_EQ(viewport[2], 40);
  EXPECT_EQ(viewport[3], 30);
  EXPECT_TRUE(SameMatrix(m_Device->GetViewMatrix(), view));
  EXPECT_TRUE(SameMatrix(m_Device->GetWorldMatrix(), world));
  EXPECT_TRUE(SameMatrix(m_Device->GetProjectionMatrix(), projection));
  EXPECT_EQ(m_Scene->renderManager->GetCurrentCamera(), m_Scene->camera);
  // The render drew the other camera's quarter only.
  const std::vector<uint8_t> pixels = ReadPixels(kSize, kSize);
  // Pixel (100, 20) lies in the second camera's quarter, so full red there shows that the render
  // took place and state was not merely left untouched.
  EXPECT_EQ(PixelAt(pixels, kSize, 100, 20)[0], 255);
}

TEST_F(CameraFrameGL, ATextMeshIsDrawnByTheMeshRendererBesideIt)
{
  if (!GLSceneStarted())
    return;
  m_Scene->renderer->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  const std::vector<uint8_t> empty = Draw();
  // A table font whose 'a' is a cell 10 font units square: 1 unit at character size 1.
  Font* font = static_cast<Font*>(CreateObjectOfClass(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  font->Reset();
  font->SetGrid(false, 16, 16);
  font->SetLineSpacing(10.0f);
  CharacterInfo glyph;
  glyph.index = UInt16('a');
  // The height is negative: the cell runs from y 0 down to -10.
  glyph.vert = Rectf(0.0f, 0.0f, 10.0f, -10.0f);
  glyph.uv = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
  glyph.width = 10.0f;
  font->GetCharacterRects().push_back(glyph);
  font->Awake(kAwakeDidLoad);
  // Fixed colour without lighting, so the expected bytes follow directly: 0.9 * 255 = 229.5 and
  // 0.1 * 255 = 25.5. That is why the checks allow 230 and 26 to be off by one.
  Material* yellow = Material::CreateWithShaderText(EngineString("Shader \"Test/Letters\" { SubShader { Pass { Cull Off Color (1, 0.9, 0.1, 1) } } }"), 0);
  // The null pointer ends the list of component names. No MeshFilter is among them: the renderer
  // has to get its mesh from the TextMesh.
  GameObject* go = CreateGameObjectWithComponents(EngineString("Sign"), "Transform", "MeshRenderer", "TextMesh", nullptr);
  m_Extra.push_back(std::unique_ptr<GameObject, void (*)(GameObject*)>(go, &DestroyHierarchy));
  MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
  renderer->SetMaterialCount(1);
  renderer->SetMaterial(PPtr<Material>(yellow), 0);
  TextMesh* text = go->QueryComponent<TextMesh>();
  text->SetFont(font);
  text->SetAnchor(4);
  text->SetText(MakeEngineString("aa"));
  // The renderer refers to the text's own generated mesh, not to a copy, so later text changes
  // reach it.
  EXPECT_EQ(renderer->GetSharedMesh().GetInstanceID(), text->GetMesh()->GetInstanceID());
  const std::vector<uint8_t> pixels = Draw();
  const uint8_t* centre = PixelAt(pixels, kSize, kSize / 2, kSize / 2);
  EXPECT_EQ(centre[0], 255);
  EXPECT_NEAR(centre[1], 230, 1);
  EXPECT_NEAR(centre[2], 26, 1);
  // A pixel near the corner still shows the background, so the letters did not simply cover the
  // whole picture.
  EXPECT_TRUE(std::equal(PixelAt(pixels, kSize, 2, 2), PixelAt(pixels, kSize, 2, 2) + 4, PixelAt(empty, kSize, 2, 2)));
  ExpectMatchesReference("text_mesh_in_the_scene", pixels, kSize, kSize);
  // The sign goes first because it uses the material and the font. The shader is fetched before
  // its material is deleted, since it is reached through it.
  m_Extra.clear();
  Shader* shader = yellow->GetShader();
  DeleteObject(yellow);
  DeleteObject(shader);
  DeleteObject(font);
}

TEST_F(CameraFrameGL, AGrabPassSeesTheScreenBehindItAndGivesItsTextureBack)
{
  if (!GLSceneStarted())
    return;
  const std::vector<uint8_t> behind = Draw();
  // A pane of "glass" over a corner of the cube showing the grabbed screen under each of
  // its pixels: the picture stays as it was only when the grab copied the right pixels.
  Material* glass = Material::CreateWithShaderText(
    EngineString("Shader \"Test/Glass\" { SubShader { Tags { \"Queue\" = \"Transparent\" } GrabPass { } "
                 "Pass { Lighting Off ZWrite Off SetTexture [_GrabTexture] { combine texture } } } }"),
    0);
  ASSERT_NE(glass, nullptr);
  GameObject* pane = MakeTransformObject("Pane");
  m_Extra.push_back(std::unique_ptr<GameObject, void (*)(GameObject*)>(pane, &DestroyHierarchy));
  // In front of the cube, and flattened to a thin pane by the scale below. The Transparent queue
  // makes it draw after the opaque cube, so there is a picture to grab.
  TransformOf(pane)->SetPosition(Vector3f(0.25f, 0.5f, -1.2f));
  TransformOf(pane)->SetLocalScale(Vector3f(0.4f, 0.4f, 0.05f));
  AddTestComponent<MeshFilter>(*pane)->SetSharedMesh(PPtr<Mesh>(m_Scene->mesh));
  MeshRenderer* renderer = AddTestComponent<MeshRenderer>(*pane);
  renderer->SetMaterialCount(1);
  renderer->SetMaterial(PPtr<Material>(glass), 0);
  pane->Activate();
  {
    // Without the cameras' grab the pane shows whatever the unset texture gives.
    const GrabPassServices* services = SetGrabPassServices(nullptr);
    const std::vector<uint8_t> ungrabbed = Draw();
    SetGrabPassServices(services);
    int changed = 0;
    // Steps pixel by pixel and compares only the three colour bytes. More than 200 changed pixels
    // prove that the pane is in view; otherwise the match below would hold without any glass.
    for (size_t i = 0; i < ungrabbed.size(); i += 4)
      changed += !std::equal(&ungrabbed[i], &ungrabbed[i] + 3, &behind[i]);
    EXPECT_GT(changed, 200) << "the pane covers pixels";
  }
  const std::vector<uint8_t> pixels = Draw();
  int far = 0;
  // Goes over every channel, alpha included. Up to 3 levels of difference pass as rounding in the
  // copy and the texture lookup.
  for (size_t i = 0; i < pixels.size(); ++i)
    far += std::abs(int(pixels[i]) - int(behind[i])) > 3;
  EXPECT_EQ(far, 0) << "channels that differ from the picture behind the glass";
  // The two counts belong together: none taken alone would also be true if no grab had happened,
  // and a free buffer shows that one was made and returned.
  EXPECT_EQ(GetRenderBufferManagerPointer()->GetTakenCount(), 0) << "the grab texture went back after the camera";
  EXPECT_GT(GetRenderBufferManagerPointer()->GetFreeCount(), 0) << "a grab texture was taken";
  m_Extra.clear();
  Shader* shader = glass->GetShader();
  DeleteObject(glass);
  DeleteObject(shader);
}

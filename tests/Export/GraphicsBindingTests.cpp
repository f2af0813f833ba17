// The renderer, mesh filter, camera, GL and Graphics bindings seen from C#, through the
// probes of tests/Mono/Scripts/GraphicsBindingScripts.cs, on a recording null device.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "../Camera/CameraTestSupport.h"
#include "BaseClasses/MessageTestSupport.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Export/ScriptSetPassState.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Loading/KeptObjects.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Camera/Culling/LODGroupManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Support/LogCapture.h"

namespace
{
// Runs probes of the C# class GraphicsProbe on a game object, gets a line of text back from each,
// and compares it with what the bindings should answer. SetUp builds a box with a mesh filter and
// renderer and an eye with a camera, around a render manager held in its manager slot. What the
// script's text cannot show is checked on the engine side, through the recording device, captured
// log messages or the objects themselves. The matrix stacks, the SetPass state and the global
// properties outlive a single test, so they are reset in SetUp or put back by the test that
// changes them.
class GraphicsBindingTest : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    MonoManagerFixture::SetUp();
    InitializeShaderSystem();
    CreateDefaultShader();
    renderManager = static_cast<RenderManager*>(CreateObjectOfClass(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault));
    // The slot is filled before the camera below is added and activated, so whatever the camera
    // asks of the render manager reaches this one.
    slot = std::make_unique<ScopedManagerSlot>(kRenderManager, renderManager);
    renderManager->SetWindowRect(Rectf(0, 0, 200, 100));
    // The stacks belong to the device, not to a test: a push left over here would upset the depth
    // of 1 that the GL test expects after its overflow and underflow.
    GetDeviceViewMatrixStack().Reset();
    GetDeviceWorldMatrixStack().Reset();
    GetDeviceProjectionMatrixStack().Reset();
    GetScriptSetPassState() = ScriptSetPassState();

    box = MakeTransformObject("box");
    AddTestComponent<MeshFilter>(*box);
    renderer = AddTestComponent<MeshRenderer>(*box);
    // The list starts empty, so a material seen by a test is one its probe put there.
    renderer->SetMaterialCount(0);
    box->Activate();
    eye = MakeTransformObject("eye");
    // Away from the origin on purpose: the shader value test zeroes the camera position first and
    // could not tell a published origin from an untouched one.
    TransformOf(eye)->SetPosition(Vector3f(0, 0, -10));
    camera = AddTestComponent<Camera>(*eye);
    eye->Activate();
  }
  void TearDown() override
  {
    // Cleared before the eye is destroyed, since probes such as SetupCurrentEye may leave its
    // camera current and the manager would keep a pointer to a dead object.
    renderManager->SetCurrentCamera(nullptr);
    DestroyHierarchy(box);
    DestroyHierarchy(eye);
    ClearDontDestroyOnLoad();
    // Materials go first and shaders last, so no material is left referring to a shader already
    // destroyed. Asking for Texture also finds the derived kinds, such as Texture2D.
    for (int classID : {int(ClassID::Material), int(ClassID::Mesh), int(ClassID::Texture), int(ClassID::Shader)})
    {
      InstanceIDList made;
      Object::FindAllDerivedObjects(classID, &made, false);
      // The IDs are looked up again one by one, because destroying one object may take another in
      // the list with it; such an ID then finds null and is skipped. The default shader is spared
      // here and left to CleanupShaderSystem.
      for (int id : made)
        if (Object* object = FindObjectByInstanceID(id); object != nullptr && !IsDefaultShader(dynamic_cast<Shader*>(object)))
          DestroyObjectImmediate(object);
    }
    // The slot lets go of the manager before the manager is deleted; the other order would leave
    // the slot naming freed memory.
    slot.reset();
    DeleteObject(renderManager);
    CleanupShaderSystem();
    MonoManagerFixture::TearDown();
  }
  std::string Probe(const char* probe, GameObject* target)
  {
    return RunProbe("GraphicsProbe", probe, {target});
  }
  std::string Probe(const char* probe) { return Probe(probe, box); }

  // As the first member it is current before SetUp runs and is destroyed after the other members,
  // so engine calls made in SetUp and TearDown still find a device.
  ScopedCurrentDevice<RecordingGfxDevice> device;
  RenderManager* renderManager = nullptr;
  std::unique_ptr<ScopedManagerSlot> slot;
  GameObject* box = nullptr;
  GameObject* eye = nullptr;
  MeshRenderer* renderer = nullptr;
  Camera* camera = nullptr;
};

// The cast is unchecked and holds only while the fixture's recording device is the current one.
RecordingGfxDevice& Recorder() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
}

TEST_F(GraphicsBindingTest, RenderersHandOutSharedMaterialsAndTheirOwnCopies)
{
  struct Case { const char* probe; const char* expected; };
  // The order matters at the end: the checks after the loop read the subset list that the last
  // case leaves on the renderer.
  const Case cases[] = {
    {"SharedMaterialOfAnEmptyRenderer", "null 0 1 Tint"},
    {"MaterialHandsOutOneInstance", "Tint (Instance) True True 1 0"},
    {"MaterialReplacesOnlySlotZero", "3 D B C"},
    {"MaterialsAreAllInstanced", "2 A (Instance) B (Instance) True"},
    {"DestroyedMaterialIsANullSlot", "2 null B"},
    {"NullMaterialArray", "NullReferenceException: material array is null"},
    {"SubsetIndexGrowsTheList", "5"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.probe);
    // The cases share one renderer, so materials set by the case before are dropped first.
    renderer->SetMaterialCount(0);
    EXPECT_EQ(Probe(c.probe), c.expected);
  }
  // The subset list became the identity with entry 4 set; the negative index changed nothing.
  ASSERT_EQ(renderer->GetSubsetIndices().size(), 5u);
  EXPECT_EQ(renderer->GetSubsetIndex(3), 3);
  // Entry 3 keeps its own index from the growth to five entries, while entry 4 holds the 1 that
  // was set, which shows that filling and setting are separate steps.
  EXPECT_EQ(renderer->GetSubsetIndex(4), 1);
}

TEST_F(GraphicsBindingTest, MeshFiltersKeepOneCopyOfTheirMesh)
{
  EXPECT_EQ(Probe("MeshFilterOwnsOneCopy"), "Pyramid Instance True True 3 True");
  EXPECT_EQ(renderer->GetSharedMesh().GetInstanceID(), box->QueryComponent<MeshFilter>()->GetSharedMesh().GetInstanceID())
    << "the renderer draws the filter's copy";
}

TEST_F(GraphicsBindingTest, CamerasAreFoundByTagAndSetUpByScript)
{
  EXPECT_EQ(Probe("MainCamera"), "null") << "no camera is tagged yet";
  GameObject* second = MakeTransformObject("second");
  Camera* disabled = AddTestComponent<Camera>(*second);
  second->Activate();
  // Tagged but disabled, this camera competes with the eye: a search that looked at the tag alone
  // could return it.
  second->SetTag(kMainCameraTag);
  disabled->SetEnabled(false);
  eye->SetTag(kMainCameraTag);
  EXPECT_EQ(Probe("MainCamera"), "eye 1") << "the disabled tagged camera is passed over";
  // The fixture does not know this object, so TearDown would not destroy it.
  DestroyHierarchy(second);

  EXPECT_EQ(Probe("SetupCurrentNull", eye), "eye null null");
  EXPECT_EQ(renderManager->GetCurrentCamera(), nullptr);
  EXPECT_EQ(Probe("CameraMatrices", eye), "5 -10 1") << "a reset view follows the Transform again";
  LogCapture log;
  EXPECT_EQ(Probe("CopyFromNothing", eye), "done");
  EXPECT_EQ(log.Count("Camera to copy from must not be null"), 1u) << log.Text();
}

TEST_F(GraphicsBindingTest, GLMapsItsModesAndGuardsItsStacks)
{
  // Runs before the valid modes, because the recorder keeps adding to one list and could not show
  // afterwards that the refused mode began nothing.
  EXPECT_EQ(Probe("BadBeginMode"), "ZentuException: Invalid mode for GL.Begin");
  EXPECT_TRUE(Recorder().begins.empty()) << "a refused mode begins nothing";
  EXPECT_EQ(Probe("LinesAndQuads"), "drawn");
  // These are the device's own mode numbers, in the order the probe began them. Four begins must
  // be matched by four ends.
  EXPECT_EQ(Recorder().begins, (std::vector<int>{3, 2, 0, 1}));
  EXPECT_EQ(Recorder().ends, 4);
  ASSERT_EQ(Recorder().vertices.size(), 2u);
  EXPECT_EQ(Recorder().vertices[1].y, 1.0f);

  EXPECT_EQ(Probe("ModelViewRoundTrip"), "2 3 0 2") << "the pop brings back the model-view of the push";
  LogCapture log;
  EXPECT_EQ(Probe("StackLimits"), "done");
  EXPECT_GE(log.Count("Matrix stack full depth reached"), 1u) << log.Text();
  EXPECT_GE(log.Count("Matrix stack empty"), 1u) << log.Text();
  // Overflowing and then emptying the stack must leave its bottom entry in place, so the depth
  // ends at 1, not 0.
  EXPECT_EQ(GetDeviceViewMatrixStack().GetDepth(), 1);
  // OpenGL clip depth runs from -w to w. Mapping it to 0..w sends -w to 0 and leaves w where it
  // is.
  EXPECT_EQ(Probe("GPUProjection"), "1.5 2.5") << "the null device is no OpenGL device: clip depth is mapped to 0..w";
}

TEST_F(GraphicsBindingTest, ScriptDrawingNeedsALivePass)
{
  // One capture spans the three probes, so its counts add up: the DrawMesh message stands at 1
  // after the first two and reaches 2 with the stale draw at the end.
  LogCapture log;
  EXPECT_EQ(Probe("DrawMeshNowWithoutPass"), "done");
  EXPECT_EQ(Probe("RenderWithoutPass"), "done");
  EXPECT_EQ(log.Count("DrawMesh requires material.SetPass before!"), 1u) << log.Text();
  EXPECT_EQ(log.Count("Render requires material.SetPass before!"), 1u) << log.Text();
  // After a pass: out-of-range submeshes draw nothing and raise nothing; once the
  // material is gone the pass is stale again.
  EXPECT_EQ(Probe("DrawMeshNowAfterPass"), "True");
  EXPECT_EQ(log.Count("DrawMesh requires material.SetPass before!"), 2u) << log.Text();
}

TEST_F(GraphicsBindingTest, DrawMeshNowRescalesNormalsUnderAScriptsMatrix)
{
  EXPECT_EQ(Probe("DrawMeshNowWithAMatrix"), "done");
  EXPECT_EQ(Recorder().normalization, 2) << "transform type 2 (uniform scale): the normals are rescaled";
  EXPECT_EQ(Probe("DrawMeshNowAtAPlace"), "done");
  // Checked after the scaled draw, so the 0 also shows that the earlier 2 does not stick to the
  // device.
  EXPECT_EQ(Recorder().normalization, 0) << "transform type 1: a position and rotation do not scale";
}

TEST_F(GraphicsBindingTest, PropertyNamesGiveOneIDWhateverTheirLength)
{
  // Each path of the conversion (stack copy, runtime UTF-8) gives the engine's own ID.
  const std::string longName = "_" + std::string(300, 'x');
  // The expected IDs are asked of the engine at run time, since an index depends on which names
  // were registered before. The long name has 301 characters, and the bytes c3 b6 are the UTF-8
  // form of one non-ASCII letter.
  const std::string expected = "2.5 1.5 " + std::to_string(FastPropertyName(longName.c_str()).index) + " " +
                               std::to_string(FastPropertyName("_Gl\xc3\xb6ss").index) + " " + std::to_string(FastPropertyName("_Short").index);
  EXPECT_EQ(Probe("LongAndWideNamesShareIDs"), expected);
  EXPECT_EQ(Probe("NullPropertyName"), "NullReferenceException: ");
  EXPECT_EQ(Probe("TextureTransformsOfAMissingProperty"), "1,1 0,0 0,0");
}

TEST_F(GraphicsBindingTest, TexturePixelsRefuseBadBlocksLevelsAndArrays)
{
  // Shared by the whole table: the totals after the loop cover every case, so an extra message
  // from any of them would break the count.
  LogCapture log;
  struct Case { const char* probe; const char* expected; };
  const Case cases[] = {
    {"HugeAndNegativePixelBlocks", "null null 0"},
    {"Pixels32MipSizes", "2 1 1 1024"},
    {"ShortPixels32", "20"},
    {"UnreadableTexture", "ZentuException: Texture 'Crest' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings."},
    {"BadTextureSize", "ZentuException: Failed to create texture because of invalid parameters."},
    {"CubemapFaces", "5 64 0 1 1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.probe);
    EXPECT_EQ(Probe(c.probe), c.expected);
  }
  // The short and null arrays, and the negative levels, were logged and wrote nothing.
  EXPECT_EQ(log.Count("Array size must be at least width*height"), 2u) << log.Text();
  EXPECT_EQ(log.Count("Invalid mip level"), 2u) << log.Text();
}

TEST_F(GraphicsBindingTest, QualityAndTextureGlobalsShareTheirValues)
{
  EXPECT_EQ(Probe("TextureGlobals"), "1 2 0.5");
  EXPECT_EQ(Probe("QueuedFrames"), "10 -1");
  QualitySettings* empty = static_cast<QualitySettings*>(CreateObjectOfClass(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
  empty->GetLevels().clear();
  {
    // The inner block ends the slot's hold before the settings object is deleted below.
    ScopedManagerSlot quality(kQualitySettingsManager, empty);
    EXPECT_EQ(Probe("QualityWithoutLevels"), "1 0 0") << "no level -1 is read or written";
  }
  DeleteObject(empty);
}

namespace
{
// Carries out the switches the frame hands it, as the shell's screen does.
class SwitchingScreen : public ScreenManager
{
public:
  std::vector<std::string> switches;
  bool SetResolution(int width, int height, bool fullScreen, int refreshRate) override
  {
    // A windowed switch reads "640x480 75" and a full-screen one "640x480 full 75".
    switches.push_back(std::to_string(width) + "x" + std::to_string(height) + (fullScreen ? " full " : " ") + std::to_string(refreshRate));
    // Keeps the base class's size in step with the switch, because GetCurrentResolution answers
    // from it.
    SetWidthAndHeight(width, height);
    return true;
  }
  // The rate is fixed, and the quality test expects the same 75 in the switch it records.
  Resolution GetCurrentResolution() override { return Resolution{GetWidth(), GetHeight(), 75}; }
};
}

// The engine's class initialisation lets a script's quality change reach the LOD group
// manager and ask the screen for its resolution again, once per frame.
TEST_F(GraphicsBindingTest, QualityChangesReachTheLODGroupsAndTheScreen)
{
  EnsureMessageSystemReady();   // the class initialisation the engine runs at start-up
  SwitchingScreen* screen = new SwitchingScreen();
  InitScreenManager(screen);
  // Sets the size directly and not through SetResolution, so the list of switches is still empty
  // when the probe runs.
  screen->SetWidthAndHeight(640, 480);
  // The LOD and texture settings are process-wide and the quality change writes to them. They are
  // saved here and put back at the end, or later tests would run with a bias of 2.5.
  const float bias = GetLODGroupManager().GetLODBias();
  const int maximum = GetLODGroupManager().GetMaximumLODLevel();
  const int filtering = Texture::GetAnisotropicFilteringMode(), limit = Texture::GetMasterTextureLimit();
  QualitySettings* quality = static_cast<QualitySettings*>(CreateObjectOfClass(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
  quality->Reset();
  {
    // This local slot hides the fixture's member of the same name; the render manager stays
    // installed in its own slot meanwhile.
    ScopedManagerSlot slot(kQualitySettingsManager, quality);
    EXPECT_EQ(Probe("QualityOfLODsAndScreen"), "2.5 2");
    EXPECT_EQ(GetLODGroupManager().GetLODBias(), 2.5f);
    EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), 2);
    EXPECT_TRUE(screen->switches.empty()) << "applied with the frame's screen update";
    screen->UpdateScreenManager();
    // Comparing the whole list also proves that one update made exactly one switch, at the
    // unchanged size.
    EXPECT_EQ(screen->switches, std::vector<std::string>{"640x480 75"});
  }
  GetLODGroupManager().SetLODBias(bias);
  GetLODGroupManager().SetMaximumLODLevel(maximum);
  Texture::SetMasterTextureLimit(limit, false);
  Texture::SetAnisotropicFilteringMode(filtering);
  DeleteObject(quality);
  ReleaseScreenManager();
}

TEST_F(GraphicsBindingTest, ScreenRequestsWaitForTheEndOfTheFrame)
{
  InitScreenManager();
  GetScreenManager().SetWidthAndHeight(320, 240);
  EXPECT_EQ(Probe("ScreenState"), "320x240 320x240 0 False True False -1 0");
  EXPECT_TRUE(GetScreenManager().GetStateFlag(4));
  EXPECT_FALSE(GetScreenManager().GetStateFlag(1));
  // The request is recorded, not applied: the size and the mode stay until the frame ends.
  EXPECT_EQ(Probe("ScreenResolutionRequest"), "320x240 False");
  ReleaseScreenManager();
}

TEST_F(GraphicsBindingTest, RenderTargetsTakeColourAndDepthFromOneKind)
{
  LogCapture log;
  // Colour and depth must both come from the screen or both from a render texture. The probe tries
  // the mix in both directions, and each direction has its own message, logged once.
  EXPECT_EQ(Probe("RenderTargetMixes"), "null True");
  EXPECT_EQ(log.Count("You're trying to set depth buffer from the screen."), 1u) << log.Text();
  EXPECT_EQ(log.Count("You're trying to set color buffer from the screen."), 1u) << log.Text();
  EXPECT_EQ(log.Count("Invalid color buffer count for SetRenderTarget"), 2u) << "five buffers and a null array";
}

TEST_F(GraphicsBindingTest, CombiningAndGlobalTexturesTakeMissingInputs)
{
  EXPECT_EQ(Probe("CombineWithNulls"), "6 6") << "a null array combines nothing, null meshes are skipped";
  EXPECT_EQ(Probe("GlobalTextureSettings"), "refused");
  EXPECT_EQ(GetGlobalProperties().FindTexEnv(FastPropertyName("_NeverSetProbe").index), nullptr)
    << "no environment is made for a texture never set";
  // The lookup goes through the engine's own ID for the name, the key the script's setting must
  // have been stored under.
  TexEnv* environment = GetGlobalProperties().FindTexEnv(FastPropertyName("_ProbeGlobal").index);
  ASSERT_NE(environment, nullptr);
  EXPECT_EQ(environment->GetTexGen(), 3);
  // The global sheet outlives the test, so the probe's texture entry is removed before TearDown
  // destroys the textures.
  GetGlobalProperties().Clear();
}

TEST_F(GraphicsBindingTest, DownloadsDropHeadersWithLineBreaksAndRefuseUseAfterDispose)
{
  LogCapture log;
  EXPECT_EQ(Probe("DisposedDownload"), "WWW request was cancelled|WWW class has already been disposed.");
  EXPECT_EQ(log.Count("WWW header \"X-Split\" holds a line break and is not sent"), 1u) << log.Text();
  // Counts any message naming the header, so zero means it was not mentioned in the log at all.
  EXPECT_EQ(log.Count("X-Probe"), 0u) << "a clean header is not refused";
}

// What a script hands a native plugin is the texture the device draws with, not the
// padded copy kept beside it.
TEST_F(GraphicsBindingTest, TheNativeIDOfAnUnevenTextureIsTheOneMaterialsBind)
{
  const std::string id = Probe("NativeIDOfANonPowerOfTwoTexture");
  InstanceIDList made;
  Object::FindAllDerivedObjects(int(ClassID::Texture2D), &made, false);
  Texture2D* texture = nullptr;
  // The probe hands back only a number, so the texture is found again by the name the script gave
  // it.
  for (int instance : made)
    if (Texture2D* found = dynamic_cast<Texture2D*>(FindObjectByInstanceID(instance)); found != nullptr && std::string(found->GetName()) == "Uneven")
      texture = found;
  ASSERT_NE(texture, nullptr);
  // Without a padded copy there would be no second texture to confuse with the first, and the
  // comparison of IDs would prove nothing.
  ASSERT_TRUE(texture->HasPaddedTwin());
  EXPECT_NE(texture->GetUnscaledTextureID(), texture->GetPaddedTextureID());
  // Both sides are compared as signed decimal text, the form in which the probe returns the ID.
  EXPECT_EQ(id, std::to_string(int(texture->GetUnscaledTextureID())));
}

// A script's SetupCurrent publishes the camera's shader values as a camera render does.
TEST_F(GraphicsBindingTest, SetupCurrentPublishesTheCamerasShaderValues)
{
  int index = -1;
  ASSERT_TRUE(FindBuiltinVectorParam("_WorldSpaceCameraPos", &index));
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  // Zeroed first, so that a position left by an earlier render cannot pass for a published one.
  // With the eye set up at (0, 0, -10), it is z that tells the two apart.
  values.SetVectorParam(index, Vector4f(0, 0, 0, 0));
  EXPECT_EQ(Probe("SetupCurrentEye", eye), "eye");
  // Read after the probe, so the comparison holds for wherever the eye stands once the script has
  // run.
  const Vector3f position = eye->QueryComponent<Transform>()->GetPosition();
  const Vector4f& published = values.GetVectorParam(index);
  EXPECT_FLOAT_EQ(published.x, position.x);
  EXPECT_FLOAT_EQ(published.y, position.y);
  EXPECT_FLOAT_EQ(published.z, position.z);
  EXPECT_NE(position, Vector3f(0, 0, 0)) << "the fixture's eye stands away from the origin";
}

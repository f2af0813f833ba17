// Projectors: the queue they register at, their three matrices, which receivers they
// draw (on the trace device) and, on OpenGL, the square a blob projector throws.
#include <gtest/gtest.h>
#include "Camera/RenderLoops/LitSceneGLSupport.h"
#include "Camera/ProjectorSupport.h"
#include "Filters/MeshRenderers/MeshRendererTestSupport.h"
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Serialize/SerializeTestUtilities.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Support/SafeRead.h"

namespace
{
class ProjectorTest : public CameraFixture
{
};

// Checks the matrices against values worked out by hand. Distance is depth over the far plane, 50
// / 100 = 0.5; clip runs from 0 at the near plane, (50 - 10) / (100 - 10) = 40 / 90.
TEST_F(ProjectorTest, MatricesMapDistanceAndTheOrthographicFrustum)
{
  GameObject* go = MakeObject("P", Vector3f(0, 0, 0));
  Projector* p = AddTestComponent<Projector>(*go);
  go->Activate();
  p->SetFarClipPlane(100);
  p->SetNearClipPlane(10);
  p->SetOrthographic(true);
  p->SetOrthographicSize(10);
  p->SetAspectRatio(2);
  Matrix4x4f projector, distance, clip, frustum;
  p->GetProjectorMatrices(projector, distance, clip, frustum);
  const Vector3f ahead(0, 0, 50);
  EXPECT_NEAR(distance.MultiplyPoint3(ahead).x, 0.5f, 1e-6f);
  EXPECT_NEAR(clip.MultiplyPoint3(ahead).x, 40.0f / 90.0f, 1e-6f);
  EXPECT_NEAR(clip.MultiplyPoint3(Vector3f(0, 0, 10)).x, 0.0f, 1e-6f);
  struct Corner { Vector3f point; float u, v; };
  // Size 10 is half the height and aspect 2 makes half the width 20. The point (10, -5, 20) gives
  // u = (10 + 20) / 40 = 0.75 and v = (-5 + 10) / 20 = 0.25. The depths vary because they must not
  // matter to an orthographic projector.
  for (const Corner& c : {Corner{Vector3f(-20, -10, 50), 0, 0}, Corner{Vector3f(20, 10, 50), 1, 1}, Corner{Vector3f(0, 0, 30), 0.5f, 0.5f},
                          Corner{Vector3f(10, -5, 20), 0.75f, 0.25f}})
  {
    const Vector3f t = projector.MultiplyPoint3(c.point);
    EXPECT_NEAR(t.x, c.u, 1e-5f);
    EXPECT_NEAR(t.y, c.v, 1e-5f);
  }
  // Turned to look down -y, a point below it is ahead.
  TransformOf(go)->SetLocalEulerAngles(Vector3f(90, 0, 0));
  p->GetProjectorMatrices(projector, distance, clip, frustum);
  EXPECT_NEAR(distance.MultiplyPoint3(Vector3f(0, -50, 0)).x, 0.5f, 1e-5f);
}

// A projector reads its material's queue when it is activated and keeps that number until it
// registers again. Without a material, or with queue 2000, it registers at 2501; 2001 is already
// taken as it stands.
TEST_F(ProjectorTest, TheQueueComesFromTheMaterialWhenItIsAdded)
{
  InitializeShaderSystem();
  CreateDefaultShader();
  struct Case { int materialQueue; int queue; };
  // -1 stands for no material at all.
  for (const Case& c : {Case{2000, 2501}, Case{3000, 3000}, Case{2001, 2001}, Case{-1, 2501}})
  {
    GameObject* go = MakeObject("P", Vector3f(0, 0, 0));
    Projector* p = AddTestComponent<Projector>(*go);
    Material* m = nullptr;
    if (c.materialQueue >= 0)
    {
      m = static_cast<Material*>(CreateObjectOfClass(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
      m->Reset();
      m->SetCustomRenderQueue(c.materialQueue);
      p->SetMaterialInstanceID(m->GetInstanceID());
    }
    go->Activate();
    EXPECT_EQ(p->GetRegisteredQueue(), c.queue) << c.materialQueue;
    // 0 is no expected queue, so a projector missing from the render manager fails the comparison
    // below.
    int found = 0;
    for (const auto& [queue, object] : renderManager->GetCustomRenderObjects())
      if (object == p)
        found = queue;
    EXPECT_EQ(found, c.queue);
    // A later change of the material's queue waits for the next registration.
    if (m != nullptr)
    {
      m->SetCustomRenderQueue(3100);
      EXPECT_EQ(p->GetRegisteredQueue(), c.queue);
    }
    go->Deactivate(kNormalDeactivate);
    for (const auto& entry : renderManager->GetCustomRenderObjects())
      EXPECT_NE(entry.second, p) << "a deactivated projector leaves the render manager";
    go->Activate();
    // Registering again picks up the 3100 set above; without a material the result is the same as
    // before.
    EXPECT_EQ(p->GetRegisteredQueue(), m != nullptr ? 3100 : 2501);
    DestroyObject(go);
    if (m != nullptr)
      DeleteObject(m);
  }
  EXPECT_TRUE(renderManager->GetCustomRenderObjects().empty());
  CleanupShaderSystem();
}

// Counts draw calls on a device that records them, so receivers can be checked without looking at
// pixels.
class ProjectorTrace : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    // The device comes first because shaders and scene are created on the current device; TearDown
    // undoes the steps in reverse, the projector before the scene it refers to.
    m_Device = std::make_unique<ScopedCurrentDevice<CountingDevice> >();
    InitializeShaderSystem();
    CreateDefaultShader();
    m_Scene = std::make_unique<LitScene>();
    m_Scene->Build(64);
    m_Projector = std::make_unique<ProjectorScene>(*m_Scene);
  }
  void TearDown() override
  {
    m_Projector.reset();
    m_Scene.reset();
    CleanupShaderSystem();
    m_Device.reset();
  }
  // Clears the counter before rendering, so the result covers one frame and not the setup or
  // earlier frames.
  int Draws()
  {
    m_Device->device().counts.vboDraws = 0;
    m_Scene->RenderFrame();
    return m_Device->device().counts.vboDraws;
  }
  std::unique_ptr<ScopedCurrentDevice<CountingDevice> > m_Device;
  std::unique_ptr<LitScene> m_Scene;
  std::unique_ptr<ProjectorScene> m_Projector;
};

TEST_F(ProjectorTrace, ReceiversAreChosenByBothFrustaAndTheIgnoredLayers)
{
  m_Projector->Build();
  // The cube and the ground, then both again under the projector (the turned cube's box
  // reaches into its frustum).
  EXPECT_EQ(Draws(), 4);
  struct Case
  {
    const char* name;
    std::function<void(ProjectorScene&, LitScene&)> change;
    int draws;
  };
  // Two draws mean that the projector added none, just the cube and the ground. The third case
  // gives 3: the camera draws the cube alone, then the projector draws both the cube and the
  // ground, since the camera's mask hides the ground but does not stop it from receiving.
  const Case cases[] = {
    {"the ground's layer ignored", [](ProjectorScene& p, LitScene&) { p.projector->SetIgnoreLayers(1u << 0); }, 2},
    {"the projector on a layer the camera does not render",
     [](ProjectorScene& p, LitScene& s) {
       p.projector->GetGameObjectPtr()->SetLayer(5);
       s.camera->SetCullingMask(~(1u << 5));
     }, 2},
    {"the ground on a layer the camera does not render still receives",
     [](ProjectorScene& p, LitScene& s) {
       p.groundRenderer->GetGameObjectPtr()->SetLayer(6);
       s.camera->SetCullingMask(~(1u << 6));
     }, 3},
    {"no material", [](ProjectorScene& p, LitScene&) { p.projector->SetMaterialInstanceID(0); }, 2},
    {"disabled", [](ProjectorScene& p, LitScene&) { p.projector->SetEnabled(false); }, 2},
  };
  for (const Case& c : cases)
  {
    // Each case changes layers, masks or components for good, so it gets a new scene. The
    // projector scene goes first, as it holds a reference to the lit one.
    m_Projector.reset();
    m_Scene.reset();
    m_Scene = std::make_unique<LitScene>();
    m_Scene->Build(64);
    m_Projector = std::make_unique<ProjectorScene>(*m_Scene);
    m_Projector->Build();
    c.change(*m_Projector, *m_Scene);
    EXPECT_EQ(Draws(), c.draws) << c.name;
  }
}

// The tag is judged for each material slot, not for the renderer as a whole.
TEST_F(ProjectorTrace, ASlotWhoseShaderIgnoresProjectorsIsSkippedAlone)
{
  m_Projector->Build();
  // A second slot on the ground with a shader tagged to ignore projectors.
  Material* ignoring = Material::CreateWithShaderText(EngineString(GroundShaderText(true)), 0);
  m_Projector->groundRenderer->SetMaterialCount(2);
  m_Projector->groundRenderer->SetMaterial(PPtr<Material>(ignoring), 1);
  // The cube and the ground's two slots, then the cube and only the ground's first slot
  // under the projector.
  EXPECT_EQ(Draws(), 5);
  // Now both ground slots ignore projectors: the cube and two slots in the normal pass, then only
  // the cube under the projector, 1 + 2 + 1 = 4.
  m_Projector->groundRenderer->SetMaterial(PPtr<Material>(ignoring), 0);
  EXPECT_EQ(Draws(), 4);
  m_Projector->groundRenderer->SetMaterialCount(1);
  Shader* s = ignoring->GetShader();
  DeleteObject(ignoring);
  DeleteObject(s);
}

constexpr int kSize = 128;

class ProjectorGL : public LitSceneGLFixture
{
protected:
  void SetUp() override
  {
    // When the scene cannot be started there is nothing to attach a projector to, which is why
    // TearDown checks m_Scene as well.
    if (!StartLitScene(kSize, false))
      return;
    m_Projector = std::make_unique<ProjectorScene>(*m_Scene);
  }
  void TearDown() override
  {
    if (m_Scene)
    {
      m_Projector.reset();
    }
    StopLitScene();
  }
  std::unique_ptr<ProjectorScene> m_Projector;
};

// Pixels of the ground darker than its plain grey (0.8 x 255).
int DarkGroundPixels(const std::vector<uint8_t>& rgba)
{
  int n = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
    {
      const uint8_t* p = PixelAt(rgba, kSize, x, y);
      // Equal channels pick out grey, and the range separates the square from the bare ground: 204
      // * 64 / 255 is about 51 and lies inside, while the plain 204 lies well outside.
      n += p[0] == p[1] && p[1] == p[2] && p[0] > 40 && p[0] < 80;
    }
  return n;
}
}

TEST_F(ProjectorGL, ABlobProjectorThrowsASquareOnTheGround)
{
  m_Projector->Build();
  const std::vector<uint8_t> pixels = Draw();
  // The counting below reads every pixel by its position, so a short buffer has to stop the test
  // here.
  ASSERT_EQ(pixels.size(), size_t(kSize * kSize * 4));
  // Grey times the cookie's dark centre (64 / 255): 0.8 x 0.25 of full.
  const int dark = DarkGroundPixels(pixels);
  // A loose lower bound that shows the square is there; its place and shape are left to the
  // reference image.
  EXPECT_GT(dark, 150);
  ExpectMatchesReference("projector_square", pixels, kSize, kSize);
}

TEST_F(ProjectorGL, AGroundThatIgnoresProjectorsShowsNoSquare)
{
  m_Projector->Build(true);
  // Zero also shows that nothing else in the scene falls into the grey range, so the count in the
  // test above comes from the square.
  EXPECT_EQ(DarkGroundPixels(Draw()), 0);
}

namespace
{
// Older projectors: version 1 kept the projection in one "Viewport" record (which very
// old data lacks altogether).
template<bool kWithViewport>
struct ProjectorVersion1
{
  static const char* GetTypeString() { return "Projector"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(gameObject, "m_GameObject");
    transfer.Transfer(enabled, "m_Enabled");
    transfer.AlignTo4();
    transfer.DeclareVersion(1);
    // Leaves the record out of both the tree and the bytes when false, so the reader finds no such
    // field at all.
    if constexpr (kWithViewport)
      transfer.Transfer(viewport, "m_Viewport");
    transfer.Transfer(material, "m_Material");
    transfer.Transfer(ignore, "m_IgnoreLayers");
  }
  // Holds three settings only. Far plane, aspect ratio and orthographic size have no place in it,
  // so the reader has to supply them.
  struct Viewport
  {
    static const char* GetTypeString() { return "Viewport"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
      transfer.Transfer(nearClip, "nearClip");
      transfer.Transfer(fov, "fov");
      // The field name, spaces included, is part of the stored format, and the reader looks it up
      // by exactly this text.
      transfer.Transfer(orthographic, "is ortho graphic");
      transfer.AlignTo4();
    }
    float nearClip = 2.0f;
    float fov = 33.0f;
    bool orthographic = true;
  };
  PPtr<Object> gameObject;
  UInt8 enabled = 1;
  Viewport viewport;
  PPtr<Object> material;
  // Bits 4 and 5. The mask is stored outside the viewport, so it must arrive with or without that
  // record.
  BitField ignore = BitField(0x30);
};

// Takes the tree and the bytes from one object, so the layout described always agrees with the
// data read into the projector.
template<class Old>
void ReadOld(Projector& projector)
{
  Old old;
  ReadObjectSafely(projector, GenerateTree(old), WriteDirect(old));
}
}

// Reads version 1 data without and then with the viewport record. The first projector must end up
// with the default for every projection setting, the second with the record's three values and
// defaults for the rest.
TEST_F(ProjectorTest, VersionOneDataIsReadThroughItsViewport)
{
  Projector* bare = AddTestComponent<Projector>(*MakeObject("bare", Vector3f(0, 0, 0)));
  ReadOld<ProjectorVersion1<false> >(*bare);
  EXPECT_FLOAT_EQ(bare->GetNearClipPlane(), 0.1f);
  EXPECT_FLOAT_EQ(bare->GetFarClipPlane(), 1000.0f);
  EXPECT_FLOAT_EQ(bare->GetFieldOfView(), 47.0f);
  EXPECT_FLOAT_EQ(bare->GetAspectRatio(), 1.0f);
  EXPECT_FALSE(bare->GetOrthographic());
  EXPECT_FLOAT_EQ(bare->GetOrthographicSize(), 100.0f);
  EXPECT_EQ(bare->GetIgnoreLayers(), 0x30u);
  Projector* partial = AddTestComponent<Projector>(*MakeObject("partial", Vector3f(0, 0, 0)));
  ReadOld<ProjectorVersion1<true> >(*partial);
  // 2, 33 and true differ from the 0.1, 47 and false seen without the record, so they can only
  // have come from it.
  EXPECT_FLOAT_EQ(partial->GetNearClipPlane(), 2.0f);
  EXPECT_FLOAT_EQ(partial->GetFieldOfView(), 33.0f);
  EXPECT_TRUE(partial->GetOrthographic());
  EXPECT_FLOAT_EQ(partial->GetFarClipPlane(), 1000.0f) << "absent from the record: its default";
  EXPECT_FLOAT_EQ(partial->GetOrthographicSize(), 100.0f);
}

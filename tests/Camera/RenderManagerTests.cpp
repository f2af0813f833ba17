/*
 * Runs whole frames with several cameras and checks which of them render, in what order, and what
 * the manager lists afterwards. A probe on each camera's object logs its messages under the
 * camera's name, and the tests read the order back from the OnPreRender entries. That log grows
 * across frames, so a test that renders twice clears it in between. Listeners hooked to the probes
 * enable, disable or destroy cameras while the loop is running, which checks that it copes with
 * its lists changing under it.
 */
#include "CameraTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
class RenderManagerTest : public CameraFixture
{
protected:
  void TearDown() override
  {
    // The base teardown comes first, so the textures outlive whatever it still does with cameras
    // that target them.
    CameraFixture::TearDown();
    for (Texture2D* t : textures)
      DeleteObject(t);
  }
  Texture2D* MakeTexture()
  {
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    EXPECT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1));
    textures.push_back(texture);
    return texture;
  }
  Camera* Eye(const char* name, float depth)
  {
    Camera* camera = MakeCamera(name, Vector3f(0, 0, -5), Vector3f(0, 0, 0), depth);
    AddProbe(*camera->GetGameObject(), name);
    return camera;
  }
  // Cuts the 12 characters of ":OnPreRender" off each matching entry and keeps log order:
  // "a:OnPreRender" gives "a". Other messages are skipped, and so is an entry with no name before
  // the colon.
  std::vector<std::string> Rendered()
  {
    std::vector<std::string> out;
    for (const std::string& e : CameraEvents())
      if (e.size() > 12 && e.compare(e.size() - 12, 12, ":OnPreRender") == 0)
        out.push_back(e.substr(0, e.size() - 12));
    return out;
  }
  std::vector<Texture2D*> textures;
};
}

TEST_F(RenderManagerTest, CamerasRenderByDepthThenEnablingOrder)
{
  Camera* a = Eye("a", 0);
  Eye("b", -1);
  Eye("c", 0);
  Camera* d = Eye("d", 5);
  // With a target texture d belongs to the off-screen loop, which runs first, so it leads in spite
  // of having the greatest depth. On screen b comes first with -1, then a and c, equal at 0, in
  // the order they were enabled.
  d->SetTargetTexture(MakeTexture());
  RunFrame();
  EXPECT_EQ(Rendered(), (std::vector<std::string>{"d", "b", "a", "c"}));

  // Leaving and joining again puts a behind the others of its depth.
  a->SetEnabled(false);
  a->SetEnabled(true);
  CameraEvents().clear();
  RunFrame();
  EXPECT_EQ(Rendered(), (std::vector<std::string>{"d", "b", "c", "a"}));
}

TEST_F(RenderManagerTest, CameraEnabledDuringTheOffscreenLoopDrawsOnScreenTheSameFrame)
{
  Camera* offscreen = Eye("offscreen", 0);
  offscreen->SetTargetTexture(MakeTexture());
  Camera* late = Eye("late", 0);
  late->SetEnabled(false);
  Camera* later = Eye("later", 1);
  later->SetEnabled(false);
  CameraEventProbe* probe = offscreen->GetGameObject()->QueryComponent<CameraEventProbe>();
  // The off-screen loop is already running when late joins, but the on-screen loop has yet to
  // start and picks it up. The camera called later joins during the on-screen loop and has to
  // wait.
  probe->onMessage = [&](const std::string& message) {
    if (message == "OnPreCull")
      late->SetEnabled(true);
  };
  CameraEventProbe* lateProbe = late->GetGameObject()->QueryComponent<CameraEventProbe>();
  lateProbe->onMessage = [&](const std::string& message) {
    if (message == "OnPreCull")
      later->SetEnabled(true);
  };
  RunFrame();
  // Enabled during the on-screen loop: from the next frame on.
  EXPECT_EQ(Rendered(), (std::vector<std::string>{"offscreen", "late"}));
  CameraEvents().clear();
  RunFrame();
  EXPECT_EQ(Rendered(), (std::vector<std::string>{"offscreen", "late", "later"}));
}

TEST_F(RenderManagerTest, CameraDisabledInItsPreCullIsNotRendered)
{
  Camera* eye = Eye("eye", 0);
  BoxTestRenderer* box = MakeRenderer("box", Vector3f(0, 0, 0));
  (void)box;
  eye->GetGameObject()->QueryComponent<CameraEventProbe>()->onMessage = [&](const std::string& message) {
    if (message == "OnPreCull")
      eye->SetEnabled(false);
  };
  RunFrame();
  EXPECT_TRUE(Rendered().empty());
  // The box stands in front of the camera, so an empty list shows that the cull was skipped or its
  // result dropped.
  EXPECT_TRUE(eye->GetVisibleNodes().empty());
}

// A listener destroys the first camera from inside its cull or render, from its own
// messages or from those of the box it sees: the loop goes on with the next camera.
TEST_F(RenderManagerTest, ACameraDestroyedInsideItsOwnCullOrRenderLetsTheNextOneRender)
{
  struct Case
  {
    const char* message;
    bool heardByTheBox;
    // Cameras expected in the log for the frame of the destruction. Up to OnWillRenderObject the
    // eye is gone before its OnPreRender; from OnPreRender on its name has been logged.
    std::vector<std::string> rendered;
  };
  const Case cases[] = {
    {"OnPreCull", false, {"other"}},
    {"OnBecameVisible", true, {"other"}},
    {"OnWillRenderObject", true, {"other"}},
    {"OnPreRender", false, {"eye", "other"}},
    {"OnPostRender", false, {"eye", "other"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.message);
    Camera* eye = Eye("eye", 0);
    Camera* other = Eye("other", 1);
    BoxTestRenderer* box = MakeRenderer("box", Vector3f(0, 0, 0));
    CameraEventProbe* boxProbe = AddProbe(*box->GetGameObject(), "box");
    boxProbe->wantsWillRender = true;
    // The flag was changed after the probe was added, so the object has to work out again which
    // messages it takes.
    box->GetGameObject()->SupportedMessagesChanged();
    GameObject* eyeObject = eye->GetGameObject();
    // The camera pointer dangles once the object is destroyed, so the checks go by instance ID.
    const int eyeID = eye->GetInstanceID();
    CameraEventProbe* listener = c.heardByTheBox ? boxProbe : eyeObject->QueryComponent<CameraEventProbe>();
    listener->onMessage = [&, eyeObject](const std::string& message) {
      // The box hears the same message again for the other camera and in the second frame; the
      // lookup keeps the object from being destroyed twice.
      if (message == c.message && FindObjectByInstanceID(eyeID) != nullptr)
        DestroyObject(eyeObject);
    };
    CameraEvents().clear();
    RunFrame();
    EXPECT_EQ(FindObjectByInstanceID(eyeID), nullptr);
    EXPECT_EQ(Rendered(), c.rendered);
    CameraEvents().clear();
    RunFrame();
    EXPECT_EQ(Rendered(), (std::vector<std::string>{"other"}));
    DestroyObject(other->GetGameObject());
    DestroyObject(box->GetGameObject());
    // Flushes the renderer update list, so the next case doesn't start with this case's box
    // pending.
    UpdateAllRenderersOnUpdateList();
  }
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnScreenOneCurrent)
{
  Camera* a = Eye("a", 0);
  Camera* b = Eye("b", 1);
  renderManager->SetCurrentCamera(b);
  b->SetEnabled(false);
  EXPECT_EQ(renderManager->GetCurrentCamera(), a);
  a->SetEnabled(false);
  EXPECT_EQ(renderManager->GetCurrentCamera(), nullptr);
}

TEST_F(RenderManagerTest, CopyFromListsTheCameraWhereItsTargetAndDepthPutIt)
{
  Camera* source = Eye("source", 3);
  source->SetTargetTexture(MakeTexture());
  Camera* other = Eye("other", 1);
  Camera* copy = Eye("copy", 0);
  copy->CopyFrom(*source);
  EXPECT_EQ(copy->GetTargetTextureInstanceID(), source->GetTargetTextureInstanceID());
  // The copy started on screen at depth 0. Taking over the target and depth 3 moves it to the
  // off-screen list, behind the source that was there first at the same depth.
  EXPECT_EQ(renderManager->GetOffscreenCameras(), (std::vector<int>{source->GetInstanceID(), copy->GetInstanceID()}));
  EXPECT_EQ(renderManager->GetOnscreenCameras(), std::vector<int>{other->GetInstanceID()});
  EXPECT_FLOAT_EQ(copy->GetDepth(), 3.0f);
}

TEST_F(RenderManagerTest, DepthChangeResorts)
{
  Camera* a = Eye("a", 0);
  Camera* b = Eye("b", 1);
  a->SetDepth(2);
  EXPECT_EQ(renderManager->GetOnscreenCameras(), (std::vector<int>{b->GetInstanceID(), a->GetInstanceID()}));
  std::vector<Camera*> all = renderManager->GetAllCameras();
  EXPECT_EQ(all, (std::vector<Camera*>{b, a}));
}

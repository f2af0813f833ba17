/*
 * Plays web cam textures against a fake webcam kit whose cameras, frames, resizes and disconnects
 * are triggered by hand. A test adds cameras, grants authorization, calls Play, delivers a frame
 * and then calls UpdateAllVideoTextures, the step in which a texture takes the frame or notices a
 * disconnect. The kit pointer, the device count and the authorization are shared beyond one test,
 * so the fixture sets them up and puts them back around each one.
 */
#include "VideoTestSupport.h"
#include "Platform/WebcamKit/FakeWebcamKit.h"
#include "Runtime/Application/UserAuthorizationManager.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Video/WebCamTexture.h"
#include "Support/LogCapture.h"

class WebCamTextureTest : public VideoTextureTest
{
protected:
  void SetUp() override
  {
    VideoTextureTest::SetUp();
    // SetWebcamKit hands back the kit it replaces. It must be reinstalled in TearDown, because
    // this fake one is a member and dies with the fixture.
    m_Previous = WebcamKit::SetWebcamKit(&kit);
    WebCamTexture::ResetDeviceCount();
    GetUserAuthorizationManager().ResetForTests();
  }
  void TearDown() override
  {
    // Textures are deleted first, while the fake kit is still installed, since a texture that is
    // still playing has one of its cameras open.
    VideoTextureTest::TearDown();
    WebcamKit::SetWebcamKit(m_Previous);
    WebCamTexture::ResetDeviceCount();
    GetUserAuthorizationManager().ResetForTests();
  }
  // Asks and answers in one go: the reply has to follow the request it settles. A returned
  // operation carries a reference that is given back here; null means there is nothing to give
  // back.
  void Authorize()
  {
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    AsyncOperation* operation = manager.RequestUserAuthorization(kUserAuthorizationWebCam);
    manager.ReplyToUserAuthorizationRequest(true);
    if (operation != nullptr)
      operation->RemoveReference();
  }

  WebcamKit::FakeWebcamKit kit;
  WebcamKit::Kit* m_Previous = nullptr;
};

// A suffix is added to the name as it stands so far, not to the original. The third "Front" first
// becomes "Front 1", which is taken, and then "Front 1 2".
TEST_F(WebCamTextureTest, DuplicateNamesAreMadeUniqueAndOpenTheirOwnCamera)
{
  kit.AddCamera("Front", 32, 16);
  kit.AddCamera("Front", 64, 32);
  kit.AddCamera("Front", 8, 8);
  std::vector<WebCamDeviceName> names;
  WebCamTexture::GetDeviceNames(names, true);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].name, "Front");
  EXPECT_EQ(names[1].name, "Front 1");
  EXPECT_EQ(names[2].name, "Front 1 2");
  // The names were listed before this call, so listing needs no authorization; only Play does.
  Authorize();
  WebCamTexture* t = Make<WebCamTexture>();
  t->SetDevice("Front 1");
  t->Play();
  ASSERT_TRUE(t->IsPlaying());
  EXPECT_EQ(t->GetDeviceIndex(), 1);
  EXPECT_EQ(t->GetDataWidth(), 64);
  EXPECT_TRUE(kit.GetCamera(1).started);
}

TEST_F(WebCamTextureTest, RefusalsLogTheirMessagesAndLeaveTheTextureStopped)
{
  WebCamTexture* t = Make<WebCamTexture>();
  {
    LogCapture log;
    kit.AddCamera("Cam", 16, 16);
    // A camera is present at this point, which leaves the missing authorization as the only reason
    // to refuse.
    t->Play();
    EXPECT_EQ(log.Count("Cannot use web cam, since the user has not authorized this!"), 1u);
    EXPECT_FALSE(t->IsPlaying());
  }
  Authorize();
  {
    LogCapture log;
    t->SetDevice("Nowhere");
    t->Play();
    EXPECT_EQ(log.Count("Cannot find webcam device Nowhere."), 1u);
    EXPECT_FALSE(t->IsPlaying());
  }
  {
    WebcamKit::FakeWebcamKit empty;
    WebcamKit::SetWebcamKit(&empty);
    // The kept count may still describe the other kit; without this reset the empty kit might not
    // be asked.
    WebCamTexture::ResetDeviceCount();
    LogCapture log;
    WebCamTexture* other = Make<WebCamTexture>();
    other->Play();
    EXPECT_EQ(log.Count("No available webcams are found. Either there is no webcam connected, or they are all in use by other applications (like Skype)."), 1u);
    EXPECT_FALSE(other->IsPlaying());
    // The empty kit is a local of this block, so the fixture's kit has to be back in place before
    // the block ends.
    WebcamKit::SetWebcamKit(&kit);
  }
}

TEST_F(WebCamTextureTest, FramesFollowTheReportedSizeAndADisconnectStops)
{
  Authorize();
  const int cam = kit.AddCamera("Cam", 20, 10);
  WebCamTexture* t = Make<WebCamTexture>();
  t->SetRequestedWidth(640);
  t->SetRequestedHeight(480);
  t->SetRequestedFPS(15.0f);
  t->Play();
  ASSERT_TRUE(t->IsPlaying());
  EXPECT_EQ(kit.GetCamera(cam).requestedWidth, 640);
  EXPECT_FLOAT_EQ(kit.GetCamera(cam).idealFrameRate, 15.0f);
  // The buffer follows the size the camera reports, not the one asked.
  EXPECT_EQ(t->GetDataWidth(), 20);
  EXPECT_EQ(t->GetDataHeight(), 10);
  BaseVideoTexture::UpdateAllVideoTextures();
  EXPECT_FALSE(t->DidUpdateThisFrame());   // no frame yet
  kit.DeliverFrame(cam, 0xFF102030u);
  // Drops anything uploaded so far, so that the count below covers this one frame.
  device().uploads.clear();
  BaseVideoTexture::UpdateAllVideoTextures();
  EXPECT_TRUE(t->DidUpdateThisFrame());
  // 0xFF102030 is read back as alpha 0xFF (255), then 0x10, 0x20 and 0x30, in byte order.
  EXPECT_EQ(PixelBytes(*t, 3, 3), (std::vector<int>{255, 0x10, 0x20, 0x30}));
  ASSERT_EQ(device().uploads.size(), 1u);
  // A camera that changes size never writes past the buffer.
  kit.Resize(cam, 200, 100);
  kit.DeliverFrame(cam, 0xFF405060u);
  BaseVideoTexture::UpdateAllVideoTextures();
  // (19, 9) is the last pixel of the 20 by 10 picture. It shows the new colour, so the 200 by 100
  // frame is still taken, but only within the size fixed at Play.
  EXPECT_EQ(PixelBytes(*t, 19, 9), (std::vector<int>{255, 0x40, 0x50, 0x60}));
  // Pause keeps capturing without updates; a disconnect stops with the message.
  t->Pause();
  kit.DeliverFrame(cam, 0xFF000000u);
  BaseVideoTexture::UpdateAllVideoTextures();
  EXPECT_FALSE(t->DidUpdateThisFrame());
  t->Play();
  kit.Disconnect(cam);
  // The capture starts after the disconnect and before the update, which proves that the update is
  // what logs the message.
  LogCapture log;
  BaseVideoTexture::UpdateAllVideoTextures();
  EXPECT_EQ(log.Count("Error capturing camera feed. Maybe the camera has been disconnected?"), 1u);
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_FALSE(t->IsCapturing());
  EXPECT_FALSE(kit.GetCamera(cam).started);
  BaseVideoTexture::UpdateAllVideoTextures();
  EXPECT_FALSE(t->DidUpdateThisFrame());
}

TEST_F(WebCamTextureTest, AnEmptyNameOpensCameraZeroAndStopKeepsTheLastImage)
{
  Authorize();
  kit.AddCamera("First", 8, 8);
  kit.AddCamera("Second", 16, 16);
  WebCamTexture* t = Make<WebCamTexture>();
  // No SetDevice call comes before this, so the device name is still empty.
  t->Play();
  EXPECT_EQ(t->GetDeviceIndex(), 0);
  kit.DeliverFrame(0, 0xFF00FF00u);
  BaseVideoTexture::UpdateAllVideoTextures();
  ASSERT_TRUE(t->DidUpdateThisFrame());
  // Taken before Stop, to show that later updates upload nothing more for the stopped texture.
  const size_t uploads = device().uploads.size();
  t->Stop();
  EXPECT_FALSE(t->IsPlaying());
  // The CPU copy goes; the device texture keeps showing the last frame.
  EXPECT_EQ(t->GetFrameBuffer(), nullptr);
  EXPECT_TRUE(device().deletes.empty());
  BaseVideoTexture::UpdateAllVideoTextures();
  EXPECT_EQ(device().uploads.size(), uploads);
  EXPECT_FALSE(kit.GetCamera(0).started);
  // The kept count is not asked again without a refresh.
  const int calls = kit.GetListCalls();
  std::vector<WebCamDeviceName> names;
  WebCamTexture::GetDeviceNames(names, false);
  EXPECT_EQ(kit.GetListCalls(), calls);
  WebCamTexture::GetDeviceNames(names, true);
  EXPECT_EQ(kit.GetListCalls(), calls + 1);
}

// The WebCamTexture binding seen from C#, through tests/Mono/Scripts/WebCamBindingScripts.cs,
// on the fake camera kit.
#include <gtest/gtest.h>
#include <string>
#include "../Video/VideoTestSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Platform/WebcamKit/FakeWebcamKit.h"
#include "Runtime/Application/UserAuthorizationManager.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Video/WebCamTexture.h"
#include "Support/LogCapture.h"

namespace
{
class WebCamBindingTest : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    // The base fixture is set up before the kit is swapped and torn down after the old kit is
    // back, so the fake kit is installed just within the base fixture's lifetime.
    MonoManagerFixture::SetUp();
    // The call hands back the kit that was active until now. It must be restored in TearDown,
    // because the fake is a member of this fixture and dies with it.
    m_Previous = WebcamKit::SetWebcamKit(&kit);
    WebCamTexture::ResetDeviceCount();
    GetUserAuthorizationManager().ResetForTests();
  }
  void TearDown() override
  {
    // The texture goes while the fake kit is still installed. The lookup result is tested first,
    // as a test may end without a live texture.
    if (Object* texture = FindObjectByInstanceID(textureID))
      DeleteObject(texture);
    WebcamKit::SetWebcamKit(m_Previous);
    WebCamTexture::ResetDeviceCount();
    GetUserAuthorizationManager().ResetForTests();
    MonoManagerFixture::TearDown();
  }
  std::string Probe(const char* probe)
  {
    return RunProbe("WebCamProbe", probe);
  }
  WebCamTexture* Made()
  {
    // The probe answers with the new texture's instance ID as text, and keeping it in textureID is
    // what lets TearDown find and delete the texture.
    textureID = std::stoi(Probe("Make"));
    return dynamic_cast<WebCamTexture*>(FindObjectByInstanceID(textureID));
  }
  void Authorize()
  {
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    AsyncOperation* operation = manager.RequestUserAuthorization(kUserAuthorizationWebCam);
    // The reply follows the request at once, so the authorisation is settled before a test starts
    // a camera. The returned operation may be null; otherwise the reference held here is dropped.
    manager.ReplyToUserAuthorizationRequest(true);
    if (operation != nullptr)
      operation->RemoveReference();
  }

  ScopedCurrentDevice<VideoRecordingDevice> device;
  WebcamKit::FakeWebcamKit kit;
  int textureID = 0;

private:
  WebcamKit::Kit* m_Previous = nullptr;
};
}

TEST_F(WebCamBindingTest, WithoutCamerasTheNameSaysSoAndAStoppedCameraReadsZeros)
{
  ASSERT_NE(Made(), nullptr);
  EXPECT_EQ(Probe("Names"), "no camera available.|8 4 30");
  LogCapture log;
  // Zero-filled block, a clear colour, an empty block; no array for a negative or overflowing size.
  EXPECT_EQ(Probe("Stopped"), "6 True 0,0,0,0 0 True True");
  EXPECT_EQ(log.Count("Cannot get pixels when webcam is not running"), 2u) << log.Text();
}

TEST_F(WebCamBindingTest, ARunningCameraIsListedAndReadBackWithEdgesClamped)
{
  kit.AddCamera("Front", 4, 2);
  kit.AddCamera("Back", 4, 2);
  Authorize();
  WebCamTexture* texture = Made();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(Probe("Names"), "Front|8 4 30|Front True|Back True");
  ASSERT_EQ(Probe("Start"), "True");
  EXPECT_EQ(texture->GetDeviceIndex(), 1);
  // The frame goes to device 1, the index the texture reported. In the colour, 0x10, 0x20 and 0x30
  // read back as 16, 32 and 48, and the top byte 0x80 as alpha 128.
  kit.DeliverFrame(1, 0x80102030u);
  texture->UpdateFrame();
  // One colour everywhere: a far point clamps onto the frame; a wrong-sized array is refused.
  LogCapture log;
  EXPECT_EQ(Probe("Read"), "16,32,48,128 16,32,48,128 8 16,128 4 True True");
  EXPECT_EQ(log.Count("Input color array length needs to match width * height, but 3 != 4 * 2"), 1u) << log.Text();
  EXPECT_EQ(Probe("Finish"), "False");
}

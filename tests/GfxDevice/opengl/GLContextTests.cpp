/*
 * Exercises how the master context, the main context and window contexts relate as they are
 * created, destroyed, replaced and activated. The fixture supplies a device whose master context
 * starts out as the main one; some tests then make a window context, which takes over as main.
 * Results are read from the context getters, captured log text, pixels or recorded GL calls. A
 * test that changes these globals has to leave them usable, because teardown works through them.
 */
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Support/LogCapture.h"

namespace
{
class GLContexts : public GLDeviceTest
{
};

TEST_F(GLContexts, MasterIsTheMainContextUntilAWindowContextExists)
{
  ASSERT_NE(GetMasterGraphicsContext(), nullptr);
  EXPECT_EQ(GetMainGraphicsContext(), GetMasterGraphicsContext());
  EXPECT_EQ(GetGLContexts().size(), 1u);
  GraphicsContextGL* window = MakeWindowContext();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetMainGraphicsContext(), window);
  EXPECT_EQ(GetGLContexts().size(), 2u);
  EXPECT_EQ(m_System->GetCurrentContext(), window->rc);
}

TEST_F(GLContexts, DestroyingTheMainWindowContextFallsBackToTheMaster)
{
  GraphicsContextGL* window = MakeWindowContext();
  ASSERT_NE(window, nullptr);
  DestroyGraphicsContext(window);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(GetMainGraphicsContext(), GetMasterGraphicsContext());
  EXPECT_EQ(GetGLContexts().size(), 1u);
  EXPECT_TRUE(ActivateMainGraphicsContext());
  // The destroy call cleared only the local pointer it was given, so the fixture's copy has to be
  // dropped by hand.
  m_WindowContext = nullptr;
}

TEST_F(GLContexts, TheMasterIsNotDestroyedAsAWindowContext)
{
  GraphicsContextGL* master = GetMasterGraphicsContext();
  LogCapture log;
  DestroyGraphicsContext(master);
  EXPECT_NE(log.Text().find("GetMasterGraphicsContext () == contextHandle"), std::string::npos);
  // The refusal also leaves the caller's pointer as it was, unlike a successful destroy, which
  // nulls it.
  EXPECT_EQ(master, GetMasterGraphicsContext());
  EXPECT_EQ(GetGLContexts().size(), 1u);
}

TEST_F(GLContexts, ReplacingTheWindowContextKeepsSharedObjects)
{
  ASSERT_NE(MakeWindowContext(), nullptr);
  GLuint texture = 0;
  gGL.glGenTextures(1, &texture);
  gGL.glBindTexture(GL_TEXTURE_2D, texture);
  const uint8_t red[4] = {255, 0, 0, 255};
  gGL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
  // What the screen manager runs on a resolution change.
  ResetMainGraphicsContextToMaster();
  ASSERT_TRUE(ActivateMasterGraphicsContext());
  // Starting at -1 shows that the 0 expected below was written by the call.
  int samples = -1;
  m_WindowContext = CreateGraphicsContextForWindow(m_Window.get(), 64, 64, 0, samples);
  ASSERT_NE(m_WindowContext, nullptr);
  EXPECT_EQ(samples, 0);
  m_Device->SetViewport(0, 0, 64, 64);
  // Enable flags belong to a single context and are not shared like texture objects, so the new
  // context starts with texturing off.
  EXPECT_TRUE(gGL.glIsEnabled(GL_TEXTURE_2D) == GL_FALSE);
  m_Device->SetTexture(0, texture, kTexDim2D);
  m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  m_Device->SetViewMatrix(Matrix4x4f::Identity());
  m_Device->SetProjectionMatrix(Matrix4x4f::Identity(), false);
  m_Device->ImmediateBegin(kPrimitiveQuads);
  m_Device->ImmediateColor(1, 1, 1, 1);
  m_Device->ImmediateTexCoordAll(0.5f, 0.5f, 0);
  m_Device->ImmediateVertex(-1, -1, 0);
  m_Device->ImmediateVertex(1, -1, 0);
  m_Device->ImmediateVertex(1, 1, 0);
  m_Device->ImmediateVertex(-1, 1, 0);
  m_Device->ImmediateEnd();
  std::vector<uint8_t> pixels = ReadPixels();
  EXPECT_EQ(PixelAt(pixels, 64, 32, 32)[0], 255);
  // Green is the telling channel: the white vertex colour alone would also give red 255, but with
  // green 255 instead of 0.
  EXPECT_EQ(PixelAt(pixels, 64, 32, 32)[1], 0);
  m_Device->DeleteTexture(texture);
}

TEST_F(GLContexts, AWindowGetsItsFormatOnce)
{
  GraphicsContextGL* window = MakeWindowContext();
  ASSERT_NE(window, nullptr);
  // 7 is a marker that survives only if the call leaves the argument alone.
  int samples = 7;
  EXPECT_TRUE(SetupPixelFormat(64, 64, m_Window.get(), *window->dc, true, false, 4, samples));
  EXPECT_EQ(samples, 7);   // the registry answered; nothing was chosen
}

TEST_F(GLContexts, ActivationWithoutContextsFails)
{
  ResetMainGraphicsContextToMaster();
  GraphicsContextGL* master = GetMasterGraphicsContext();
  SetMasterGraphicsContext(nullptr);
  GraphicsContextGL* main = GetMainGraphicsContext();
  SetMainGraphicsContext(nullptr);
  {
    LogCapture log;
    EXPECT_FALSE(ActivateMasterGraphicsContext());
    EXPECT_NE(log.Text().find("!ctx.IsValid()"), std::string::npos);
    EXPECT_FALSE(ActivateMainGraphicsContext());
  }
  // Both pointers go back before the test ends, since TearDown resets main to the master and
  // deletes the device.
  SetMasterGraphicsContext(master);
  SetMainGraphicsContext(main);
}

TEST_F(GLContexts, InvalidateFollowsAnActivationWithBookkeeping)
{
  GfxDepthState desc;
  const DeviceDepthState* depth = m_Device->CreateDepthState(desc);
  m_Device->SetDepthState(depth);
  ASSERT_TRUE(ActivateMasterGraphicsContext());
  // Recording starts after the activation, so the count covers just the second SetDepthState.
  GLCallRecorder recorder;
  // The cache forgot the state: the same depth state reaches the driver again.
  m_Device->SetDepthState(depth);
  EXPECT_EQ(recorder.Count("glDepthFunc"), 1u);
}
}

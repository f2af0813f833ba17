/*
 * Draws into render textures on a real OpenGL device and judges them by the pixels read back into
 * ordinary textures. Reading takes from the active render texture, so a test activates a texture
 * before it copies from it. The last test also joins named screen grabs to a buffer pool through a
 * table of callbacks, which has to be installed before the first grab and taken out before the
 * pool dies.
 */
#include "GfxDevice/opengl/GLTestSupport.h"
#include "BaseClasses/ObjectTestSupport.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Pass.h"
#include "Support/LogCapture.h"

// Render textures over the OpenGL device on EGL: drawn into, read back, grabbed.
namespace
{
class RenderTextureGL : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    GLDeviceTest::SetUp();
    // A skip or failure in the base SetUp returns only from that function, so it has to be noticed
    // here before the device is used.
    if (IsSkipped() || m_Device == nullptr)
      return;
    EnsureEngineClassesRegistered();
    ASSERT_NE(MakeWindowContext(), nullptr);
    ASSERT_TRUE(gGraphicsCaps.hasRenderToTexture);
  }
  void TearDown() override
  {
    // Deactivated before the deletions, so that no texture is destroyed while it is the render
    // target; the deletions in turn come before the base class winds down the device.
    RenderTexture::SetActive(nullptr);
    for (Object* object : m_Made)
      DeleteObject(object);
    GLDeviceTest::TearDown();
  }
  template<class T>
  T* Make()
  {
    T* object = static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    // Recorded for deletion in TearDown, so tests never delete what they make here.
    m_Made.push_back(object);
    return object;
  }
  RenderTexture* MakeRT(int w, int h)
  {
    RenderTexture* rt = Make<RenderTexture>();
    rt->SetWidth(w);
    rt->SetHeight(h);
    // Comes after the size is set, since waking adjusts other settings to the size it finds.
    rt->Awake(kAwakeInstantiateOrCreate);
    return rt;
  }
  // The texture's centre pixel, read back by rendering from it.
  ColorRGBA32 CentreOf(RenderTexture* rt)
  {
    // The previous target is put back after the read, so a check between two draws does not
    // redirect the second one.
    RenderTexture* previous = RenderTexture::GetActive();
    RenderTexture::SetActive(rt);
    Texture2D* copy = Make<Texture2D>();
    EXPECT_TRUE(copy->InitTexture(rt->GetWidth(), rt->GetHeight(), kTexFormatARGB32, 0, 1));
    copy->ReadPixels(0, 0, 0, rt->GetWidth(), rt->GetHeight(), 0, 0, false, false);
    RenderTexture::SetActive(previous);
    return ColorRGBA32(copy->GetPixel(0, rt->GetWidth() / 2, rt->GetHeight() / 2));
  }
  void ClearScreen(float r, float g, float b)
  {
    const float colour[4] = {r, g, b, 1};
    m_Device->Clear(kGfxClearColor, colour, 1.0f, 0);
  }
  std::vector<Object*> m_Made;
};

// Grab passes over the pool and the window, as the render loop would install them.
RenderBufferManager* s_Pool = nullptr;
// The lambdas capture nothing, as plain function pointers require, and so reach the pool through
// s_Pool, which must be set before any grab. Each grab asks for the same 64x64 description, which
// makes a returned texture fit for the next one.
const GrabPassServices kPoolGrabs = {
  [] { return true; },
  [] { return RenderTexture::IsEnabled(); },
  []() -> void* { return s_Pool->GetTempBuffer(64, 64, kDepthFormat24, kRTFormatDefault, false, false, 0); },
  [](void* texture) { s_Pool->ReleaseTempBuffer(static_cast<RenderTexture*>(texture)); },
  [](void* texture) { static_cast<RenderTexture*>(texture)->GrabPixels(0, 0, 64, 64); },
  nullptr,
};
}

TEST_F(RenderTextureGL, DrawnIntoAndReadBackIntoATexture)
{
  RenderTexture* rt = MakeRT(32, 16);
  // Activating a texture that has no surfaces yet creates them.
  RenderTexture::SetActive(rt);
  ASSERT_TRUE(rt->IsCreated());
  EXPECT_EQ(RenderTexture::GetActive(), rt);
  EXPECT_GT(RenderTexture::GetTotalSurfaceMemory(), 0u);
  // The lower half blue, the upper half red: the texture sees the same rows.
  PrepareFlatFrame(*m_Device, 32);
  m_Device->SetViewport(0, 0, 32, 16);
  const float blue[4] = {0, 0, 1, 1};
  m_Device->Clear(kGfxClearColor, blue, 1.0f, 0);
  // The scissor starts at row 8 and is 8 high, so the red clear touches rows 8 to 15 and leaves 0
  // to 7 blue. Row 2 must then read blue and row 13 red; an upside-down copy would swap them.
  m_Device->SetScissorRect(0, 8, 32, 8);
  const float red[4] = {1, 0, 0, 1};
  m_Device->Clear(kGfxClearColor, red, 1.0f, 0);
  m_Device->DisableScissor();

  Texture2D* copy = Make<Texture2D>();
  ASSERT_TRUE(copy->InitTexture(32, 16, kTexFormatARGB32, 0, 1));
  copy->ReadPixels(0, 0, 0, 32, 16, 0, 0, false, false);
  EXPECT_EQ(ColorRGBA32(copy->GetPixel(0, 5, 2)), ColorRGBA32(0, 0, 255, 255));
  EXPECT_EQ(ColorRGBA32(copy->GetPixel(0, 5, 13)), ColorRGBA32(255, 0, 0, 255));

  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
  EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), nullptr);
  rt->Release();
  EXPECT_FALSE(rt->IsCreated());
  // No other texture holds surfaces here, so the total must fall back to exactly zero.
  EXPECT_EQ(RenderTexture::GetTotalSurfaceMemory(), 0u);
}

TEST_F(RenderTextureGL, GrabCopiesTheScreenIntoTheTexture)
{
  PrepareFlatFrame(*m_Device);
  const float green[4] = {0, 1, 0, 1};
  m_Device->Clear(kGfxClearColor, green, 1.0f, 0);
  RenderTexture* grab = MakeRT(64, 64);
  // The texture was never activated: grabbing creates its surfaces by itself.
  grab->GrabPixels(0, 0, 64, 64);
  ASSERT_TRUE(grab->IsCreated());
  // Read the grabbed copy back by rendering from it.
  RenderTexture::SetActive(grab);
  Texture2D* copy = Make<Texture2D>();
  // This format stores no alpha, so the pixels are expected to read as opaque.
  ASSERT_TRUE(copy->InitTexture(64, 64, kTexFormatRGB24, 0, 1));
  copy->ReadPixels(0, 0, 0, 64, 64, 0, 0, false, false);
  EXPECT_EQ(ColorRGBA32(copy->GetPixel(0, 10, 10)), ColorRGBA32(0, 255, 0, 255));
  EXPECT_EQ(ColorRGBA32(copy->GetPixel(0, 60, 60)), ColorRGBA32(0, 255, 0, 255));
}

TEST_F(RenderTextureGL, ANamedGrabCopiesTheScreenOnceUntilTheTexturesGoBack)
{
  RenderBufferManager pool;
  s_Pool = &pool;
  const GrabPassServices* previous = SetGrabPassServices(&kPoolGrabs);
  ResetGrabTextures();
  const int first = FastPropertyName("_FirstGrab").index;
  const int second = FastPropertyName("_SecondGrab").index;
  PrepareFlatFrame(*m_Device);

  ClearScreen(0, 1, 0);
  auto* firstGrab = static_cast<RenderTexture*>(GetGrabTexture(first));
  auto* unnamedGreen = static_cast<RenderTexture*>(GetGrabTexture(-1));
  ASSERT_NE(firstGrab, nullptr);
  ASSERT_NE(unnamedGreen, nullptr);
  ClearScreen(1, 0, 0);
  // The same name again is the same copy, taken before the screen turned red.
  EXPECT_EQ(GetGrabTexture(first), firstGrab);
  auto* secondGrab = static_cast<RenderTexture*>(GetGrabTexture(second));
  // Asking again for an unnamed grab is what sends the green one back. Had it gone back earlier,
  // the second named grab above would have picked it up and this pointer would differ.
  auto* unnamedRed = static_cast<RenderTexture*>(GetGrabTexture(-1));
  ASSERT_NE(secondGrab, nullptr);
  EXPECT_NE(secondGrab, firstGrab);
  // The unnamed one is grabbed anew; the earlier one went back to the pool and is reused.
  EXPECT_EQ(unnamedRed, unnamedGreen);
  EXPECT_EQ(CentreOf(firstGrab), ColorRGBA32(0, 255, 0, 255));
  EXPECT_EQ(CentreOf(secondGrab), ColorRGBA32(255, 0, 0, 255));
  EXPECT_EQ(CentreOf(unnamedRed), ColorRGBA32(255, 0, 0, 255));
  // Two named grabs and the latest unnamed one are out; the repeated request for the first name
  // took nothing.
  EXPECT_EQ(pool.GetTakenCount(), 3);

  ReleaseGrabTextures();
  EXPECT_EQ(pool.GetTakenCount(), 0);
  EXPECT_EQ(pool.GetFreeCount(), 3);
  // A new render loop grabs the name afresh.
  ClearScreen(0, 0, 1);
  auto* again = static_cast<RenderTexture*>(GetGrabTexture(first));
  ASSERT_NE(again, nullptr);
  // Judged by colour and not by pointer, because the pool may hand out any of its three free
  // textures.
  EXPECT_EQ(CentreOf(again), ColorRGBA32(0, 0, 255, 255));
  // The grabs return through the installed callbacks, so they are released before the previous
  // services come back, and the pool is emptied after that.
  ReleaseGrabTextures();
  SetGrabPassServices(previous);
  pool.Cleanup();
  s_Pool = nullptr;
}

/*
 * Renders into textures through the device's colour and depth surfaces and checks the outcome by
 * readback, recorded GL calls and captured log lines. SetRenderTargets attaches the surfaces to a
 * framebuffer object, and a null colour surface leads back to the window's own buffer. Leaving a
 * target has effects of its own, such as rebuilding mip levels, so tests switch back before they
 * inspect the result. Surfaces are likewise destroyed after switching back, except where
 * destroying a bound one is the point.
 */
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "Support/LogCapture.h"

// Render surfaces on the device's framebuffer object.
namespace
{
class RenderTexturesGL : public GLDeviceTest
{
protected:
  // The base SetUp may skip or fail without ending this function, hence the second check. A
  // context without render-to-texture fails here rather than in each test.
  void SetUp() override
  {
    GLDeviceTest::SetUp();
    if (IsSkipped() || m_Device == nullptr)
      return;
    ASSERT_NE(MakeWindowContext(), nullptr);
    ASSERT_TRUE(gGraphicsCaps.hasRenderToTexture);
  }

  // One null colour surface with no depth and no cube face selects the window's buffer.
  void BackBuffer()
  {
    RenderSurfaceHandle none = nullptr;
    m_Device->SetRenderTargets(1, &none, nullptr, -1);
  }
};

// Clears a 32 by 32 texture to green through the framebuffer object, then draws it on the window,
// so a green centre proves that the clear landed in the texture.
TEST_F(RenderTexturesGL, DrawIntoATextureAndShowIt)
{
  const TextureID texture = m_Device->CreateTextureID();
  RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(texture, 32, 32, 0, 0);
  RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 32, 32, 2, 0);
  ASSERT_NE(color, nullptr);
  ASSERT_NE(depth, nullptr);
  ASSERT_TRUE(m_Device->SetRenderTargets(1, &color, depth, -1));
  EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), color);
  EXPECT_EQ(gGL.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
  PrepareFlatFrame(*m_Device, 32);
  const float green[4] = {0, 1, 0, 1};
  m_Device->Clear(kGfxClearColor, green, 1.0f, 0);
  BackBuffer();
  EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), nullptr);

  PrepareFlatFrame(*m_Device);
  // GL's default minifying filter reads mip levels, and this texture has only its base level, so
  // it would count as incomplete. Nearest filtering avoids that and keeps the green exact.
  m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  m_Device->SetTexture(0, texture, kTexDim2D);
  m_Device->ImmediateColor(1, 1, 1, 1);
  m_Device->ImmediateBegin(kPrimitiveQuads);
  const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (const auto& c : corners)
  {
    // The texture coordinate comes first because a vertex takes the values current when it is
    // issued. Adding 0.5 maps the corners from -0.5..0.5 to 0..1.
    m_Device->ImmediateTexCoordAll(c[0] + 0.5f, c[1] + 0.5f, 0);
    m_Device->ImmediateVertex(c[0], c[1], 0);
  }
  m_Device->ImmediateEnd();
  std::vector<uint8_t> pixels = ReadPixels();
  // The quad covers columns and rows 16 to 47, so 32 lies inside it and 2 outside.
  EXPECT_EQ(PixelAt(pixels, 64, 32, 32)[1], 255);
  EXPECT_EQ(PixelAt(pixels, 64, 2, 2)[1], 0);
  ExpectMatchesReference("render_texture_quad", pixels, 64, 64);
  m_Device->DestroyRenderSurface(color);
  m_Device->DestroyRenderSurface(depth);
  // Destroying a surface also clears the caller's handle, so it cannot be used again by mistake.
  EXPECT_EQ(color, nullptr);
}

TEST_F(RenderTexturesGL, SameTargetsTwiceAndCubeFaces)
{
  RenderSurfaceHandle cube = m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 16, 16, 0, kRenderSurfaceCube);
  RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 16, 16, 0, 0);
  ASSERT_TRUE(m_Device->SetRenderTargets(1, &cube, depth, 3));
  {
    GLCallRecorder recorder;
    // False means that nothing changed, not that the call failed: the same surfaces and face are
    // recognised and no GL call is made.
    EXPECT_FALSE(m_Device->SetRenderTargets(1, &cube, depth, 3));
    EXPECT_TRUE(recorder.Calls().empty());
  }
  GLint type = 0, face = 0;
  gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &type);
  EXPECT_NE(type, 0);
  // Going to the back buffer makes the next SetRenderTargets a real change, so its attachment
  // calls can be recorded.
  BackBuffer();
  GLCallRecorder recorder;
  ASSERT_TRUE(m_Device->SetRenderTargets(1, &cube, depth, 3));
  bool attachedFace = false, depthDetached = false;
  for (const GLCall& call : recorder.Calls())
  {
    // Recorded arguments are doubles, so the GL constants are converted for the comparison. Cube
    // faces are numbered from positive X, and face 3 is therefore negative Y.
    attachedFace |= call.name == "glFramebufferTexture2DEXT" && call.args[1] == double(GL_COLOR_ATTACHMENT0_EXT) &&
                    call.args[2] == double(GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3);
    // Depth format 0 without a texture: nothing is attached as depth.
    depthDetached |= call.name == "glFramebufferRenderbufferEXT" && call.args[1] == double(GL_DEPTH_ATTACHMENT_EXT) && call.args[3] == 0;
  }
  EXPECT_TRUE(attachedFace);
  EXPECT_TRUE(depthDetached);
  (void)face;
  BackBuffer();
  m_Device->DestroyRenderSurface(cube);
  m_Device->DestroyRenderSurface(depth);
}

// Destroying a surface that is still bound warns and falls back to the window's buffer, so GL is
// not left drawing into a deleted texture.
TEST_F(RenderTexturesGL, DestroyingTheBoundTargetWarnsAndReturnsToTheBackBuffer)
{
  RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 16, 16, 0, 0);
  RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 16, 16, 1, 0);
  ASSERT_TRUE(m_Device->SetRenderTargets(1, &color, depth, -1));
  LogCapture log;
  m_Device->DestroyRenderSurface(color);
  EXPECT_EQ(log.Count("RenderTexture warning: Destroying active render texture. Switching to main context."), 1u);
  EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), nullptr);
  // Starts at -1 so that a query which wrote nothing cannot pass for framebuffer 0.
  GLint bound = -1;
  gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
  EXPECT_EQ(bound, 0);
  m_Device->DestroyRenderSurface(depth);
  // The depth surface was unbound together with the colour one, so destroying it adds no second
  // warning and the count stays at 1.
  EXPECT_EQ(log.Count("RenderTexture warning"), 1u);
}

// Only the top level is drawn, so the smaller levels are stale until glGenerateMipmap runs.
// Leaving the target must trigger it, with the cube map target for a cube rather than that of a
// single face.
TEST_F(RenderTexturesGL, MipChainsAreRebuiltWhenRenderingLeaves)
{
  const struct
  {
    const char* what;
    uint32_t flags;
    GLenum target;
  } cases[] = {
    {"2D", kRenderSurfaceMipmapped, GL_TEXTURE_2D},
    {"cube map (its own target)", kRenderSurfaceMipmapped | kRenderSurfaceCube, GL_TEXTURE_CUBE_MAP},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const TextureID texture = m_Device->CreateTextureID();
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(texture, 16, 16, 0, c.flags);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 16, 16, 0, 0);
    ASSERT_TRUE(m_Device->SetRenderTargets(1, &color, depth, 0));
    const float red[4] = {1, 0, 0, 1};
    m_Device->SetViewport(0, 0, 16, 16);
    m_Device->Clear(kGfxClearColor, red, 1.0f, 0);
    // Recording covers only the switch to the back buffer, which shows that the rebuild happens on
    // leaving and not while drawing.
    GLCallRecorder recorder;
    BackBuffer();
    bool rebuilt = false;
    for (const GLCall& call : recorder.Calls())
      rebuilt |= call.name == "glGenerateMipmapEXT" && call.args[0] == double(c.target);
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(gGL.glGetError(), GLenum(GL_NO_ERROR));
    // The smallest level holds the face's colour.
    uint8_t texel[4] = {};
    // Binds the texture for the read below. A 16 pixel side gives levels of 16, 8, 4, 2 and 1, so
    // level 4 is a single texel and four bytes hold it. Face 0, which was cleared, is positive X.
    m_Device->SetTexture(0, texture, c.target == GL_TEXTURE_2D ? kTexDim2D : kTexDimCUBE);
    gGL.glGetTexImage(c.target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP_POSITIVE_X, 4, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    EXPECT_EQ(texel[0], 255);
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
  }
}

TEST_F(RenderTexturesGL, FormatsAndRefusals)
{
  const struct
  {
    int format;
    uint32_t flags;
    GLint internal;
  } cases[] = {
    {0, 0, GL_RGBA8}, {0, kRenderSurfaceSRGB, GL_SRGB8_ALPHA8}, {2, 0, GL_RGBA16F_ARB}, {4, 0, GL_RGB5}, {5, 0, GL_RGBA4}, {6, 0, GL_RGB5_A1},
  };
  for (const auto& c : cases)
  {
    if (!gGraphicsCaps.supportsRenderTextureFormat[c.format])
      continue;
    const TextureID texture = m_Device->CreateTextureID();
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(texture, 8, 8, c.format, c.flags);
    ASSERT_NE(color, nullptr) << c.format;
    GLint internal = 0;
    // The query reads whatever is bound to the 2D target, so it relies on the surface's creation
    // leaving its texture bound.
    gGL.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    // The driver may name the plain formats by their sized equivalents.
    if (c.internal != GL_RGBA8 && c.internal != GL_RGB5 && c.internal != GL_RGBA4 && c.internal != GL_RGB5_A1)
    {
      EXPECT_EQ(internal, c.internal) << c.format;
    }
    m_Device->DestroyRenderSurface(color);
  }
  // The capabilities are global, so they are saved before being switched off and put back
  // afterwards for whatever runs next.
  GraphicsCaps saved = gGraphicsCaps;
  gGraphicsCaps.supportsRenderTextureFormat[0] = false;
  EXPECT_EQ(m_Device->CreateRenderColorSurface(1, 8, 8, 0, 0), nullptr);
  gGraphicsCaps.hasRenderToTexture = false;
  EXPECT_EQ(m_Device->CreateRenderDepthSurface(0, 8, 8, 1, 0), nullptr);
  gGraphicsCaps = saved;
}

// A depth-format target (a shadow map) has no colour: a full clear sends no colour bit
// and an opaque blend state masks every channel off, until a colour target comes back.
TEST_F(RenderTexturesGL, DepthFormatTargetsTakeNoColourWritesOrClears)
{
  if (!gGraphicsCaps.supportsRenderTextureFormat[1])
    GTEST_SKIP() << "no depth render textures";
  const TextureID texture = m_Device->CreateTextureID();
  // Format 1 is the depth format: the shadow map goes in the colour slot of SetRenderTargets
  // although it stores no colour.
  RenderSurfaceHandle shadow = m_Device->CreateRenderColorSurface(texture, 16, 16, 1, 0);
  RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 16, 16, 2, 0);
  ASSERT_NE(shadow, nullptr);
  const DeviceBlendState* opaque = m_Device->CreateBlendState(GfxBlendState());
  m_Device->SetBlendState(opaque, 0.0f);
  ASSERT_TRUE(m_Device->SetRenderTargets(1, &shadow, depth, -1));
  {
    GLCallRecorder recorder;
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    m_Device->Clear(kGfxClearAll, grey, 1.0f, 0);
    // The same blend state is set again after the target changed. The colour mask depends on the
    // target as well as on the state, so this must not be dropped as a repeat.
    m_Device->SetBlendState(opaque, 0.0f);
    for (const GLCall& call : recorder.Calls())
    {
      if (call.name == "glClear")
      {
        EXPECT_EQ(int(call.args[0]) & GL_COLOR_BUFFER_BIT, 0);
      }
      if (call.name == "glColorMask")
      {
        EXPECT_EQ(call.args, std::vector<double>({0, 0, 0, 0}));
      }
    }
    EXPECT_EQ(recorder.Count("glClear"), 1u);
    // One mask call in all shows that the clear left the mask alone and the blend state sent it
    // once.
    EXPECT_EQ(recorder.Count("glColorMask"), 1u);
  }
  GLboolean mask[4] = {1, 1, 1, 1};
  gGL.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]);
  BackBuffer();
  // With a colour target back, the same state object must open all four channels again.
  m_Device->SetBlendState(opaque, 0.0f);
  gGL.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
  m_Device->DestroyRenderSurface(shadow);
  m_Device->DestroyRenderSurface(depth);
}
}

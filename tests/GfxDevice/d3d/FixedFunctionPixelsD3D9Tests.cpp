// Pictures through the Direct3D 9 layer: fixed-function lighting by the generated
// vertex shaders and by Direct3D 9's own pipeline, texture stages as ps_1_1 and as
// stage states, drawn by the layer's GL executor (they skip where no GL context can
// be made).
#include <cstring>
#include <string>
#include <vector>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/GfxDevice/d3d/CombinerD3D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Channel values run from 0 to 255. ReadCentre starts all four at -1, a value no byte can have,
// and returns that when the target could not be copied.
struct Pixel
{
  int r, g, b, a;
};

// Stage 0: the texel times the vertex colour; stage 1: that plus the constant (0.19, 0.1, 0.1).
void ModulateThenAddConstant(TexEnvBinding stages[2])
{
  stages[0].colorCombiner = (1u << 24) | (1u << 16) | (1u << 8) | 3u;   // texture times primary
  stages[0].alphaCombiner = (1u << 24) | (3u << 16) | 3u;                // primary
  stages[1].colorCombiner = (1u << 24) | (2u << 8) | 2u;                 // previous plus constant
  stages[1].alphaCombiner = 1u << 24;                                    // previous
  // The alpha entry has no effect on the result, because stage 1 takes its alpha from the previous
  // stage alone.
  const float constant[4] = {0.19f, 0.1f, 0.1f, 0.0f};
  for (int i = 0; i < 4; ++i)
    stages[1].constantColor.components[i].SetLiteral(constant[i]);
  stages[1].hasConstantColor = true;
}

// Fixture that draws over the whole target and reads one pixel back. A test calls BeginFlatFrame,
// sets its lighting, combiners and textures, draws, and ends the frame through ReadCentre. SetUp
// has already run that path once as a probe, so a test body starts only on a layer known to draw.
class FixedFunctionPixelsD3D9 : public D3D9BackEndTest
{
protected:
  static constexpr int kWidth = 64, kHeight = 32;
  void SetUp() override
  {
    D3D9BackEndTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so it has to be asked for
    // here before the back end is made.
    if (HasFatalFailure())
      return;
    const std::string missing = MakeBackEndOnGLExecutor(kWidth, kHeight);
    // Skipping returns from SetUp and leaves out the test body, but TearDown still runs, with
    // m_Empty still null.
    if (!missing.empty())
      GTEST_SKIP() << missing;
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(LayerRasterizes());
  }
  void TearDown() override
  {
    // The handle is made on first use, so it may be null here. It goes back to the device that
    // made it, before the base TearDown runs.
    if (m_Empty != nullptr)
      device->DeleteTextureCombiners(m_Empty);
    // Both caches are reached through free functions and not through the device, so they are
    // emptied here and not carried into the next test.
    ReleaseCombinerShaderCache();
    ReleaseFixedFunctionShaders();
    D3D9BackEndTest::TearDown();
  }

  // Starts a cleared frame in which vertex positions are already clip-space x and y. Lighting,
  // combiners, colour and textures are not touched, so whatever an earlier frame set for them
  // still holds; ImmediateVertexColoursReachTheCombiners relies on that.
  void BeginFlatFrame()
  {
    device->BeginFrame();
    const float black[4] = {0, 0, 0, 1};
    device->Clear(1 | 2, black, 1.0f, 0);
    device->SetViewport(0, 0, kWidth, kHeight);
    GfxRasterState raster;
    // The helpers wind their quads differently: DrawQuad's first triangle runs anticlockwise and
    // ImmediateQuad's clockwise. With culling on, one of them would vanish.
    raster.cullMode = kCullOff;
    device->SetRasterState(device->CreateRasterState(raster));
    GfxDepthState depth;
    // A later draw covers an earlier one whatever their depths. A mesh at z 0 drawn after an
    // immediate quad at z 0.5 therefore decides the pixel.
    depth.depthFunc = kFuncAlways;
    depth.depthWrite = false;
    device->SetDepthState(device->CreateDepthState(depth));
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.0f);
    Matrix4x4f identity = Matrix4x4f::Identity();
    device->SetViewMatrix(identity);
    device->SetWorldMatrix(identity);
    Matrix4x4f ortho;
    ortho.MakeOrtho(-1, 1, -1, 1, -1, 1);
    device->SetProjectionMatrix(ortho, false);
  }
  // A quad over the whole target: position, then normal (0, 0, 1), colour, first UV as the mask asks.
  void DrawQuad(uint32_t mask, uint32_t color = 0xFFFFFFFFu)
  {
    // Position is always written, so bit 1 is not tested. For 1 | 4 | 8 the stride is 12 + 4 + 8 =
    // 24 bytes. These terms must match the copies in the loop below, or the vertices overlap.
    const int stride = 12 + ((mask & 2) ? 12 : 0) + ((mask & 4) ? 4 : 0) + ((mask & 8) ? 8 : 0);
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // In a helper this assertion returns only from DrawQuad. The test goes on to read a pixel
    // nothing was drawn to, though it is already marked as failed.
    ASSERT_TRUE(vbo.GetChunk(mask, 4, 0, kDrawTriangleStrip, &vertices, &indices));
    // Strip order: bottom left, bottom right, top left, top right, so the two triangles share a
    // diagonal and fill the square.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    uint8_t* out = static_cast<uint8_t*>(vertices);
    for (const auto& corner : corners)
    {
      const float position[3] = {corner[0], corner[1], 0};
      memcpy(out, position, 12);
      // Moves past only the fields the mask asks for, which packs normal, colour and UV in that
      // order without gaps.
      uint8_t* at = out + 12;
      if (mask & 2)
      {
        const float normal[3] = {0, 0, 1};
        memcpy(at, normal, 12);
        at += 12;
      }
      if (mask & 4)
      {
        memcpy(at, &color, 4);
        at += 4;
      }
      if (mask & 8)
      {
        // The same UV at all four corners makes the whole quad sample one point, the middle of the
        // texture.
        const float uv[2] = {0.5f, 0.5f};
        memcpy(at, uv, 8);
      }
      out += stride;
    }
    vbo.ReleaseChunk(4, 0);
    vbo.DrawChunk(ChannelAssignments(), 0);
  }
  // Ends the frame, copies the back buffer to system memory and picks the middle pixel. Call it
  // once for each BeginFlatFrame, after the last draw.
  Pixel ReadCentre()
  {
    device->EndFrame();
    IDirect3DDevice9* d3d = GetD3DDevice();
    IDirect3DSurface9* copy = nullptr;
    Pixel pixel{-1, -1, -1, -1};
    // GetRenderTargetData needs a system-memory surface with the size and format of the render
    // target, hence the fixture's width and height here.
    if (d3d->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr) != D3D_OK)
      return pixel;
    if (d3d->GetRenderTargetData(GetD3D9BackBufferColorSurface().surface, copy) == D3D_OK)
    {
      D3DLOCKED_RECT locked;
      copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
      // Rows are Pitch bytes apart, which may be more than width x 4. For 64 x 32 the offset is 16
      // x Pitch + 128.
      const uint8_t* bgra = static_cast<const uint8_t*>(locked.pBits) + (kHeight / 2) * locked.Pitch + (kWidth / 2) * 4;
      // D3DFMT_A8R8G8B8 lies in memory as blue, green, red, alpha, so red is byte 2 and blue byte
      // 0.
      pixel = Pixel{bgra[2], bgra[1], bgra[0], bgra[3]};
      copy->UnlockRect();
    }
    copy->Release();
    return pixel;
  }
  // Binds a combiner object with no stages, which lets the vertex colour through. It is made once
  // and kept until TearDown.
  void UsePrimaryColour()
  {
    if (m_Empty == nullptr)
      m_Empty = device->CreateTextureCombiners(0, nullptr, nullptr, true, false);
    device->SetTextureCombiners(m_Empty, nullptr);
  }
  // An unlit white quad over black: a layer that draws nothing leaves it black.
  bool LayerRasterizes()
  {
    BeginFlatFrame();
    UsePrimaryColour();
    device->SetFixedFunctionLighting(false, false, 0);
    DrawQuad(1);
    const Pixel pixel = ReadCentre();
    // White reads as about 255 and the cleared target as 0, so the halfway mark tells them apart.
    // A failed read gives -1 and counts as not drawing.
    return pixel.r > 128;
  }

  TextureCombinersHandle m_Empty = nullptr;
};

// N.L = 0.707 of a green directional light on a white material: 0.707 x 255.
TEST_F(FixedFunctionPixelsD3D9, DirectionalLightAsOnGL)
{
  for (bool generated : {true, false})
  {
    gGraphicsCaps.d3d.shadersForFixedFunction = generated;
    BeginFlatFrame();
    UsePrimaryColour();
    device->SetFixedFunctionLighting(true, false, 0);
    const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
    // Only the second colour is non-zero and the ambient is black too, so the one green light is
    // all that can reach the pixel.
    device->SetFixedFunctionMaterial(none, white, none, none, 0.0f);
    device->SetAmbient(none);
    GfxVertexLight light = {};
    // The vector points the way the light travels. Against the normal (0, 0, 1) its z gives
    // -0.707, so lighting has to negate it to reach 0.707 x 255 = 180.3.
    light.position = Vector4f(0, -0.70710678f, -0.70710678f, 0);
    light.color = Vector4f(0, 1, 0, 1);
    light.spotAngle = -1.0f;
    light.type = 1;
    device->SetLight(0, light);
    device->DisableLights(1);
    DrawQuad(1 | 2);
    const Pixel pixel = ReadCentre();
    EXPECT_NEAR(pixel.r, 0, 2) << (generated ? "generated" : "own pipeline");
    EXPECT_NEAR(pixel.g, 180, 2) << (generated ? "generated" : "own pipeline");
    EXPECT_NEAR(pixel.b, 0, 2) << (generated ? "generated" : "own pipeline");
  }
}

// The texel (0.8, 0.6, 0.4) times the vertex colour 0.5, plus the second stage's constant.
TEST_F(FixedFunctionPixelsD3D9, ModulateThenAddConstantBothWays)
{
  const TextureID texture = device->CreateTextureID();
  const uint8_t texel[4] = {204, 153, 102, 255};
  device->UploadTexture2D(texture, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  TexEnvBinding stages[2];
  ModulateThenAddConstant(stages);
  for (bool pixelShader : {true, false})
  {
    gGraphicsCaps.d3d.hasPixelShader11 = pixelShader;
    // Emptied after the switch is changed, so the second round cannot be handed something built
    // for the first.
    ReleaseCombinerShaderCache();
    TextureCombinersHandle combiners = device->CreateTextureCombiners(2, stages, nullptr, true, false);
    ASSERT_NE(combiners, nullptr);
    // Shows that the round really takes the path it is named for; otherwise both rounds could pass
    // on the same one.
    EXPECT_EQ(reinterpret_cast<D3D9TextureCombiners*>(combiners)->pixelShader != nullptr, pixelShader);
    BeginFlatFrame();
    device->SetFixedFunctionLighting(false, false, 0);
    device->SetTextureCombiners(combiners, nullptr);
    device->SetTexture(0, texture, kTexDim2D);
    device->SetTexture(1, texture, kTexDim2D);
    // 0x80 is 128/255 = 0.502, and having it in all three colour bytes makes their order
    // irrelevant.
    DrawQuad(1 | 4 | 8, 0xFF808080u);
    const Pixel pixel = ReadCentre();
    const char* path = pixelShader ? "ps_1_1" : "stage states";
    // Red: 204 x 128/255 = 102.4, plus 0.19 x 255 = 48.5, gives 150.9. Green comes to 102.3 and
    // blue to 76.7, both inside the tolerance of 2.
    EXPECT_NEAR(pixel.r, 151, 2) << path;
    EXPECT_NEAR(pixel.g, 101, 2) << path;
    EXPECT_NEAR(pixel.b, 76, 2) << path;
    device->DeleteTextureCombiners(combiners);
  }
  device->DeleteTexture(texture);
}
}

namespace
{
// What a script's GL.Begin quad does after a pass: immediate vertices with their own colour.
void ImmediateQuad(GfxDevice& device, float r, float g, float b)
{
  // Colour and UV are set once ahead of the vertices and hold for all four.
  device.ImmediateBegin(kPrimitiveQuads);
  device.ImmediateColor(r, g, b, 1);
  device.ImmediateTexCoordAll(0.5f, 0.5f, 0);
  device.ImmediateVertex(-1, -1, 0.5f);
  device.ImmediateVertex(-1, 1, 0.5f);
  device.ImmediateVertex(1, 1, 0.5f);
  device.ImmediateVertex(1, -1, 0.5f);
  device.ImmediateEnd();
}
}

// Unlit immediate vertices keep their colours, alone and through two combiner stages, on
// either fixed-function path and with or without a combiner pixel shader, also where the
// stages were made for the constant colour (a pass that binds no colour): a mesh drawn
// after them still takes that constant.
TEST_F(FixedFunctionPixelsD3D9, ImmediateVertexColoursReachTheCombiners)
{
  const TextureID texture = device->CreateTextureID();
  const uint8_t texel[4] = {204, 153, 102, 255};
  device->UploadTexture2D(texture, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  TexEnvBinding stages[2];
  ModulateThenAddConstant(stages);
  // Blue shares no channel with the immediate quad's (1, 0.5, 0), so red and blue alone tell which
  // colour reached the pixel.
  const float blue[4] = {0, 0, 1, 1};
  for (bool generated : {true, false})
    for (bool pixelShader : {true, false})
      for (bool vertexColor : {true, false})
      {
        const std::string path = std::string(generated ? "generated" : "own pipeline") + (pixelShader ? ", ps_1_1" : ", stage states") +
                                 (vertexColor ? ", vertex colour" : ", constant colour");
        gGraphicsCaps.d3d.shadersForFixedFunction = generated;
        gGraphicsCaps.d3d.hasPixelShader11 = pixelShader;
        ReleaseCombinerShaderCache();
        TextureCombinersHandle empty = device->CreateTextureCombiners(0, nullptr, nullptr, vertexColor, false);
        ASSERT_NE(empty, nullptr);
        BeginFlatFrame();
        device->SetFixedFunctionLighting(false, false, 0);
        device->SetColor(blue);
        device->SetTextureCombiners(empty, nullptr);
        ImmediateQuad(*device, 1, 0.5f, 0);
        Pixel pixel = ReadCentre();
        EXPECT_NEAR(pixel.r, 255, 2) << path;
        EXPECT_NEAR(pixel.g, 128, 2) << path;
        EXPECT_NEAR(pixel.b, 0, 2) << path;
        if (!vertexColor)
        {
          // Neither the colour nor the combiners are set again. The mesh must come out blue from
          // the SetColor above, so the immediate colours may not overwrite that constant for later
          // draws.
          BeginFlatFrame();
          ImmediateQuad(*device, 1, 0.5f, 0);
          DrawQuad(1);
          pixel = ReadCentre();
          EXPECT_NEAR(pixel.r, 0, 2) << path << ", a mesh after them";
          EXPECT_NEAR(pixel.b, 255, 2) << path << ", a mesh after them";
        }
        // Vertices given no colour take the one set last, as OpenGL's current colour.
        BeginFlatFrame();
        // Set again because ImmediateQuad has given its own colour since, and the colour set last
        // is the one expected here.
        device->SetColor(blue);
        device->ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& corner : corners)
          device->ImmediateVertex(corner[0], corner[1], 0.5f);
        device->ImmediateEnd();
        pixel = ReadCentre();
        EXPECT_NEAR(pixel.r, 0, 2) << path << ", no colour of their own";
        EXPECT_NEAR(pixel.b, 255, 2) << path << ", no colour of their own";
        device->DeleteTextureCombiners(empty);

        TextureCombinersHandle combiners = device->CreateTextureCombiners(2, stages, nullptr, vertexColor, false);
        ASSERT_NE(combiners, nullptr);
        BeginFlatFrame();
        device->SetFixedFunctionLighting(false, false, 0);
        device->SetTextureCombiners(combiners, nullptr);
        device->SetTexture(0, texture, kTexDim2D);
        device->SetTexture(1, texture, kTexDim2D);
        // The same inputs as in ModulateThenAddConstantBothWays, with the 0.5 coming from
        // immediate vertices, so the same three values are expected, also for stages made for the
        // constant colour.
        ImmediateQuad(*device, 0.5f, 0.5f, 0.5f);
        pixel = ReadCentre();
        EXPECT_NEAR(pixel.r, 151, 2) << path;
        EXPECT_NEAR(pixel.g, 101, 2) << path;
        EXPECT_NEAR(pixel.b, 76, 2) << path;
        device->DeleteTextureCombiners(combiners);
      }
  device->DeleteTexture(texture);
}

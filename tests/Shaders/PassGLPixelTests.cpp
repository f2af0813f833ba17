// Passes built from shader text and applied on the OpenGL device: a quad drawn right
// after ApplyPass shows the colour, blending, lighting or programs the pass asked for.
#include <gtest/gtest.h>
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/SubShader.h"
#include "Shaders/ShaderRuntimeTestSupport.h"

namespace
{
const float kBlue[4] = {0, 0, 1, 1};

// ApplyPass is given no device, so the fixture installs the test's GL device as the global real
// device and puts the previous one back afterwards.
class PassGLPixels : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    GLDeviceTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that call, so it is checked
    // again here. Leaving early keeps m_Active false, and TearDown then does not touch the global
    // device.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_NE(MakeWindowContext(), nullptr);
    m_PreviousReal = GetRealGfxDevicePointer();
    SetRealGfxDevice(m_Device);
    m_Active = true;
  }
  void TearDown() override
  {
    if (m_Active)
    {
      SetRealGfxDevice(m_PreviousReal);
      GetGlobalProperties().Clear();
    }
    GLDeviceTest::TearDown();
  }

  // Builds the text, applies its first pass with the shader's default properties and
  // draws a quad over the middle half of a blue target.
  std::vector<uint8_t> DrawWithFirstPass(const std::string& text)
  {
    const BuiltShader built = BuildShader(text);
    EXPECT_TRUE(built.shader) << built.Messages();
    // The empty result fails the size check in ExpectPixel, so no pixel is looked up in an image
    // that was never drawn.
    if (!built.shader)
      return {};
    PropertySheet* sheet = built.shader->CopyDefaultProperties();
    m_Device->SetViewport(0, 0, 64, 64);
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, kBlue, 1.0f, 0);
    // With identity matrices the vertices are already in clip space: -0.5 to 0.5 covers pixels 16
    // to 48 of 64 on both axes. So (32, 32) lies inside the quad and (4, 4) keeps the clear
    // colour.
    m_Device->SetViewMatrix(Matrix4x4f::Identity());
    m_Device->SetProjectionMatrix(Matrix4x4f::Identity(), false);
    const float none[4] = {0, 0, 0, 0};
    m_Device->SetAmbient(none);
    GfxVertexLight light = {};
    light.position = Vector4f(0, 0, -1, 0);
    light.color = Vector4f(1, 1, 1, 1);
    light.spotAngle = -1.0f;
    light.type = 1;
    m_Device->SetLight(0, light);
    m_Device->DisableLights(1);
    EXPECT_NE(built.shader->GetSubShader(0).GetPass(0)->ApplyPass(sheet), nullptr);
    m_Device->ImmediateBegin(kPrimitiveQuads);
    // The current normal applies to the vertices that follow, so it has to be set before them. The
    // lit pass depends on it for its full diffuse colour.
    m_Device->ImmediateNormal(0, 0, 1);
    m_Device->ImmediateVertex(-0.5f, -0.5f, 0);
    m_Device->ImmediateVertex(0.5f, -0.5f, 0);
    m_Device->ImmediateVertex(0.5f, 0.5f, 0);
    m_Device->ImmediateVertex(-0.5f, 0.5f, 0);
    m_Device->ImmediateEnd();
    // A pass may have turned lighting on, and that state outlasts the draw, so it is switched off
    // here.
    m_Device->SetFixedFunctionLighting(false, false, kColorMatDisabled);
    sheet->Release();
    return ReadPixels();
  }

  void ExpectPixel(const std::vector<uint8_t>& rgba, int x, int y, int r, int g, int b)
  {
    // The ASSERT leaves only this helper; the calling test goes on with its next check.
    ASSERT_EQ(rgba.size(), size_t(64 * 64 * 4));
    const uint8_t* p = PixelAt(rgba, 64, x, y);
    EXPECT_NEAR(p[0], r, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], g, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], b, 2) << "at " << x << "," << y;
  }

  GfxDevice* m_PreviousReal = nullptr;
  bool m_Active = false;
};

// In 8 bits the tint is 0.592 * 255 = 151, 0.396 * 255 = 101 and 0.298 * 255 = 76, the values
// expected at the centre of the quad.
const char* const kTintProperty = "Properties { _Tint (\"Tint\", Color) = (0.592, 0.396, 0.298, 1) }";
}

TEST_F(PassGLPixels, ConstantColourFromTheSheet)
{
  const std::vector<uint8_t> pixels =
    DrawWithFirstPass(std::string("Shader \"T\" { ") + kTintProperty + " SubShader { Pass { Lighting Off Cull Off Color [_Tint] } } }");
  ExpectPixel(pixels, 32, 32, 151, 101, 76);
  ExpectPixel(pixels, 4, 4, 0, 0, 255);
  ExpectMatchesReference("pass_color", pixels, 64, 64);
}

TEST_F(PassGLPixels, BlendStateOfThePass)
{
  const std::vector<uint8_t> pixels =
    DrawWithFirstPass("Shader \"T\" { SubShader { Pass { Lighting Off Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Color (1, 0, 0, 0.5) } } }");
  // Half red over blue: red is 255 * 0.5 and blue 255 * (1 - 0.5), both 127.5, so 127 and 128 are
  // equally acceptable within the tolerance of 2.
  ExpectPixel(pixels, 32, 32, 128, 0, 128);
  ExpectPixel(pixels, 60, 60, 0, 0, 255);
  ExpectMatchesReference("pass_blend", pixels, 64, 64);
}

TEST_F(PassGLPixels, LitMaterialFromTheSheet)
{
  // A white light straight on: the diffuse colour itself; no ambient, no emission.
  const std::vector<uint8_t> pixels = DrawWithFirstPass(std::string("Shader \"T\" { ") + kTintProperty +
                                                        " SubShader { Pass { Lighting On Cull Off Material { Diffuse [_Tint] } } } }");
  ExpectPixel(pixels, 32, 32, 151, 101, 76);
  ExpectPixel(pixels, 4, 60, 0, 0, 255);
  ExpectMatchesReference("pass_lit", pixels, 64, 64);
}

// The vertex program multiplies by the mvp matrix, which is identity here, so the quad lands where
// a fixed-function one would. Were the fragment program not active, the centre would show the
// pass's white.
TEST_F(PassGLPixels, ProgrammablePassDrawsThroughItsPrograms)
{
  // The fragment program's constant, not the pass's white colour, reaches the target.
  const std::vector<uint8_t> pixels = DrawWithFirstPass(R"(Shader "T" { SubShader { Pass { Lighting Off Cull Off Color (1, 1, 1, 1)
    Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex
      "!!ARBvp1.0
PARAM mvp[4] = { state.matrix.mvp };
DP4 result.position.x, mvp[0], vertex.position;
DP4 result.position.y, mvp[1], vertex.position;
DP4 result.position.z, mvp[2], vertex.position;
DP4 result.position.w, mvp[3], vertex.position;
END" } }
    Program "fp" { SubProgram "opengl " { "!!ARBfp1.0
MOV result.color, { 0.592, 0.396, 0.298, 1 };
END" } } } } })");
  ExpectPixel(pixels, 32, 32, 151, 101, 76);
  ExpectPixel(pixels, 4, 4, 0, 0, 255);
  ExpectMatchesReference("pass_program", pixels, 64, 64);
}

// A stage naming a texture nobody set still runs its combiner (the default shader's
// magenta pass is built this way).
TEST_F(PassGLPixels, StageWithoutItsTextureStillCombines)
{
  // The combiner reads the constant alone, so _Dummy adds nothing to the colour. If the missing
  // texture switched the stage off, the centre would not turn magenta.
  const std::vector<uint8_t> pixels = DrawWithFirstPass(
    "Shader \"T\" { SubShader { Pass { Cull Off SetTexture [_Dummy] { constantColor (1,0,1,1) combine constant } } } }");
  ExpectPixel(pixels, 32, 32, 255, 0, 255);
  ExpectPixel(pixels, 4, 4, 0, 0, 255);
}

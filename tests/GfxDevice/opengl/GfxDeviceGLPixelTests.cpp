/*
 * Draws small frames through the GL device and checks chosen pixels against colours worked out by
 * hand, and several whole frames against named references. The GfxDeviceGLPixels tests use the
 * device and 64x64 window context of their fixture and read the picture back with ReadPixels. The
 * GfxDeviceGLThreaded tests have DrawFrameThrough create a client device twice, direct and
 * threaded, run the same drawing callback on each and return 32x32 screenshots, which must be
 * equal byte for byte. The context system, backend creator, current device and caps are globals,
 * so they are put back afterwards.
 */
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/Graphics/TextureFormat.h"
#include <functional>

// Pictures drawn into a 64x64 window context and read back before any swap.
namespace
{
const float kBlue[4] = {0, 0, 1, 1};

void ExpectPixel(const std::vector<uint8_t>& rgba, int x, int y, int r, int g, int b, int tolerance = 2)
{
  // The row width is fixed at 64, so this helper fits the window context's pictures but not the
  // 32x32 ones from DrawFrameThrough.
  const uint8_t* p = PixelAt(rgba, 64, x, y);
  EXPECT_NEAR(p[0], r, tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(p[1], g, tolerance) << "at " << x << "," << y;
  EXPECT_NEAR(p[2], b, tolerance) << "at " << x << "," << y;
}

Matrix4x4f Ortho(float nearPlane, float farPlane)
{
  // X and y keep the identity scale, so a quad from -1 to 1 still fills the window. Only depth is
  // mapped: with planes 0.1 and 100, z = -5 becomes (10 - 100.1) / 99.9, about -0.90, inside the
  // clip range.
  Matrix4x4f m = Matrix4x4f::Identity();
  m[10] = -2.0f / (farPlane - nearPlane);
  m[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
  return m;
}

void Quad(GfxDevice& device, float x0, float y0, float x1, float y1, float z)
{
  device.ImmediateBegin(kPrimitiveQuads);
  device.ImmediateVertex(x0, y0, z);
  device.ImmediateVertex(x1, y0, z);
  device.ImmediateVertex(x1, y1, z);
  device.ImmediateVertex(x0, y1, z);
  device.ImmediateEnd();
}

class GfxDeviceGLPixels : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before a context is made.
    GLDeviceTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_NE(MakeWindowContext(), nullptr);
  }
};

TEST_F(GfxDeviceGLPixels, ClearAndImmediateTriangle)
{
  m_Device->Clear(kGfxClearColor | kGfxClearDepth, kBlue, 1.0f, 0);
  m_Device->SetViewMatrix(Matrix4x4f::Identity());
  m_Device->SetProjectionMatrix(Matrix4x4f::Identity(), false);
  m_Device->ImmediateBegin(kPrimitiveTriangles);
  m_Device->ImmediateColor(1, 0, 0, 1);
  m_Device->ImmediateVertex(-0.5f, -0.5f, 0);
  m_Device->ImmediateVertex(0.5f, -0.5f, 0);
  m_Device->ImmediateVertex(0.0f, 0.5f, 0);
  m_Device->ImmediateEnd();
  std::vector<uint8_t> pixels = ReadPixels();
  // This pixel's centre is near (0.02, -0.11), inside the triangle; the next two lie in opposite
  // corners of the window, outside it. Channels of exactly 0 or 1 need no rounding, hence the
  // tolerance of 0.
  ExpectPixel(pixels, 32, 28, 255, 0, 0, 0);
  ExpectPixel(pixels, 2, 60, 0, 0, 255, 0);
  ExpectPixel(pixels, 60, 2, 0, 0, 255, 0);
  ExpectMatchesReference("clear_triangle", pixels, 64, 64);
}

TEST_F(GfxDeviceGLPixels, DirectionalDiffuseLight)
{
  DrawLitFrame(*m_Device);
  std::vector<uint8_t> pixels = ReadPixels();
  ExpectPixel(pixels, 16, 32, 0, 255, 0);
  // 180 is 255 * 0.707, the diffuse result for a 45 degree angle between normal and light.
  ExpectPixel(pixels, 48, 32, 0, 180, 0);
  ExpectMatchesReference("directional_light", pixels, 64, 64);
}

TEST_F(GfxDeviceGLPixels, LinearFogHalfWay)
{
  const float black[4] = {0, 0, 0, 1};
  m_Device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
  m_Device->SetViewMatrix(Matrix4x4f::Identity());
  m_Device->SetProjectionMatrix(Ortho(0.1f, 100.0f), false);
  // The quad lies 5 units from the eye, so fog from 0 to 10 keeps (10 - 5) / (10 - 0) = 0.5 of the
  // red and adds half of the blue: (128, 0, 128).
  GfxFogParams fog = {kFogLinear, Vector4f(0, 0, 1, 1), 0.0f, 10.0f, 0.0f};
  m_Device->EnableFog(fog);
  m_Device->ImmediateColor(1, 0, 0, 1);
  Quad(*m_Device, -1, -1, 1, 1, -5.0f);
  std::vector<uint8_t> pixels = ReadPixels();
  ExpectPixel(pixels, 32, 32, 128, 0, 128);
  ExpectMatchesReference("linear_fog", pixels, 64, 64);

  // Mode 0 on the same frame draws unfogged.
  fog.mode = kFogDisabled;
  m_Device->EnableFog(fog);
  // No clear and no new colour come first: this quad reuses the red set above and lies at the
  // first quad's depth, so it shows only if fragments of equal depth get through.
  Quad(*m_Device, -1, -1, 1, 1, -5.0f);
  ExpectPixel(ReadPixels(), 32, 32, 255, 0, 0);
}

TEST_F(GfxDeviceGLPixels, ScissorKeepsTheClearInside)
{
  const float black[4] = {0, 0, 0, 1};
  m_Device->Clear(kGfxClearColor, black, 1.0f, 0);
  // The rectangle covers x from 0 to 31, so x = 10 turns blue while x = 50 keeps the black of the
  // full clear.
  m_Device->SetScissorRect(0, 0, 32, 64);
  m_Device->Clear(kGfxClearColor, kBlue, 1.0f, 0);
  m_Device->DisableScissor();
  std::vector<uint8_t> pixels = ReadPixels();
  ExpectPixel(pixels, 10, 10, 0, 0, 255, 0);
  ExpectPixel(pixels, 50, 10, 0, 0, 0, 0);
}

// The same frame drawn behind the threaded client ("-force-gfx-mt") gives the same
// pixels as drawn directly.
class GfxDeviceGLThreaded : public ::testing::Test
{
};

std::vector<uint8_t> DrawFrameThrough(GLContextSystem& system, uint32_t flags, const std::function<void(GfxDevice&)>& draw)
{
  GLContextSystem* previous = SetGLContextSystem(&system);
  GfxBackendCreator previousCreator = SetGfxBackendCreator(kGfxRendererOpenGL, CreateGfxDeviceGLBackend);
  testing::internal::CaptureStdout();
  GfxDevice* device = CreateGfxDeviceClient(kGfxRendererOpenGL, flags);
  testing::internal::GetCapturedStdout();
  // The 0xCD fill marks bytes that no capture wrote; it is also what the caller gets when device
  // creation fails.
  std::vector<uint8_t> pixels(32 * 32 * 4, 0xCD);
  // A non-fatal check, because the globals must be restored below even without a device.
  EXPECT_NE(device, nullptr);
  if (device != nullptr)
  {
    SetGfxDevice(device);
    // The master's own 32x32 surface.
    draw(*device);
    device->CaptureScreenshot(0, 0, 32, 32, pixels.data());
    // Cleared before the delete so that the global does not point at a destroyed device.
    SetGfxDevice(nullptr);
    delete device;
  }
  SetGfxBackendCreator(kGfxRendererOpenGL, previousCreator);
  SetGLContextSystem(previous);
  return pixels;
}

std::vector<uint8_t> DrawLitFrameThrough(GLContextSystem& system, uint32_t flags)
{
  return DrawFrameThrough(system, flags, [](GfxDevice& device) { DrawLitFrame(device, 32); });
}

// None of the three program texts computes fog, so the fog in the expected pixels has to be added
// by the device. The vertex program takes its colour from its own local parameter 0, not from the
// vertex, and the fragment program multiplies it by a separate local parameter 0.
const char kArbVertex[] =
  "!!ARBvp1.0\n"
  "PARAM mvp[4] = { state.matrix.mvp };\n"
  "TEMP p;\n"
  "DP4 p.x, mvp[0], vertex.position;\n"
  "DP4 p.y, mvp[1], vertex.position;\n"
  "DP4 p.z, mvp[2], vertex.position;\n"
  "DP4 p.w, mvp[3], vertex.position;\n"
  "MOV result.position, p;\n"
  "MOV result.color, program.local[0];\n"
  "END\n";
const char kArbFragment[] =
  "!!ARBfp1.0\n"
  "MUL result.color, fragment.color, program.local[0];\n"
  "END\n";
// One text holds both stages behind VERTEX and FRAGMENT, so a single SubProgram is bound for it,
// with null as the fragment program.
const char kGlsl[] =
  "!!GLSL\n"
  "#version 120\n"
  "uniform vec4 _Color;\n"
  "#ifdef VERTEX\n"
  "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n"
  "#endif\n"
  "#ifdef FRAGMENT\n"
  "void main() { gl_FragColor = _Color; }\n"
  "#endif\n";

// The caller gets the object and later passes it to DestroySubProgram. If no GPU program comes
// back, the test is marked as failed with the text as message, but the object is still returned.
SubProgram* MakeProgram(GfxDevice& device, const char* text)
{
  SubProgram* sub = new SubProgram();
  ShaderErrors errors;
  sub->SetGpuProgram(device.CreateGpuProgram(*sub, EngineString(text), errors));
  EXPECT_NE(sub->GetGpuProgram(), nullptr) << text;
  return sub;
}

void TexturedQuad(GfxDevice& device, float x0, float x1, float z)
{
  device.ImmediateColor(0.5f, 0.5f, 0.5f, 1.0f);
  device.ImmediateBegin(kPrimitiveQuads);
  const float corners[4][2] = {{x0, -1}, {x1, -1}, {x1, 1}, {x0, 1}};
  for (const auto& c : corners)
  {
    // 0.25 and 0.75 are the texel centres of a 2x2 texture, so with nearest filtering each quarter
    // of the quad shows one texel.
    device.ImmediateTexCoordAll(c[0] < x1 ? 0.25f : 0.75f, c[1] < 0 ? 0.25f : 0.75f, 0);
    device.ImmediateVertex(c[0], c[1], z);
  }
  device.ImmediateEnd();
}

// Left: a 2x2 texture through two stages, MODULATE(texture, primary) then
// ADD(previous, constant), from a pass's stages and a sheet. Middle: an ARB pair
// under linear fog with its tints from the sheet. Right: a GLSL program under exp2 fog.
void DrawTexturedProgramFrame(GfxDevice& device)
{
  PrepareFlatFrame(device, 32);
  const TextureID texture = device.CreateTextureID();
  const uint8_t texels[16] = {204, 153, 102, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
  device.UploadTexture2D(texture, kTexDim2D, texels, 16, 2, 2, kTexFormatRGBA32, 1, 1, 0, 0, 0);
  device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  PropertySheet sheet;
  const int mainTex = FastPropertyName("_MainTex").index;
  sheet.SetTextureID(mainTex, texture, 2, 2, 0.5f, 0.5f, 1.0f, 1.0f);
  sheet.SetVector(FastPropertyName("_VertexTint").index, Vector4f(0.8f, 1.0f, 0.0f, 1.0f));
  sheet.SetVector(FastPropertyName("_FragmentTint").index, Vector4f(0.5f, 0.5f, 1.0f, 1.0f));
  sheet.SetVector(FastPropertyName("_Color").index, Vector4f(1.0f, 0.0f, 0.0f, 1.0f));

  TexEnvBinding stages[2];
  stages[0].textureName = mainTex;
  stages[0].colorCombiner = 0x01010103;   // MODULATE(texture, primary)
  stages[1].textureName = mainTex;
  stages[1].colorCombiner = 0x01000202;   // ADD(previous, constant)
  stages[1].constantColor.components[0].SetLiteral(0.19f);
  stages[1].constantColor.components[1].SetLiteral(0.1f);
  stages[1].constantColor.components[2].SetLiteral(0.1f);
  TextureCombinersHandle combiners = device.CreateTextureCombiners(2, stages, &sheet, false, false);
  EXPECT_NE(combiners, nullptr);
  device.SetTextureCombiners(combiners, &sheet);
  TexturedQuad(device, -1.0f, -0.34f, 0.0f);
  // An object with zero stages replaces the two-stage one before the program quads are drawn.
  TextureCombinersHandle none = device.CreateTextureCombiners(0, nullptr, &sheet, false, false);
  device.SetTextureCombiners(none, &sheet);

  SubProgram* vertex = MakeProgram(device, kArbVertex);
  SubProgram* fragment = MakeProgram(device, kArbFragment);
  // Ties local parameter 0 of each ARB program to a sheet property. The GLSL uniform instead bears
  // the property's name.
  vertex->GetParams().AddVectorParam(0, 4, "_VertexTint");
  fragment->GetParams().AddVectorParam(0, 4, "_FragmentTint");
  GfxFogParams linear = {kFogLinear, Vector4f(0, 0, 1, 1), 0.0f, 1.0f, 1.0f};
  device.EnableFog(linear);
  device.SetShaders(vertex, fragment, &sheet);
  TexturedQuad(device, -0.34f, 0.34f, 0.5f);

  SubProgram* glsl = MakeProgram(device, kGlsl);
  GfxFogParams exp2 = {kFogExp2, Vector4f(0, 0, 1, 1), 0.0f, 1.0f, 1.0f};
  device.EnableFog(exp2);
  device.SetShaders(glsl, nullptr, &sheet);
  TexturedQuad(device, 0.34f, 1.0f, 0.5f);
  // The programs are unbound before they are destroyed.
  device.SetShaders(nullptr, nullptr, nullptr);
  device.DisableFog();

  device.DestroySubProgram(vertex);
  device.DestroySubProgram(fragment);
  device.DestroySubProgram(glsl);
  device.DeleteTextureCombiners(combiners);
  device.DeleteTextureCombiners(none);
  device.DeleteTexture(texture);
}

TEST_F(GfxDeviceGLThreaded, LitFrameEqualsTheDirectOne)
{
  std::string reason;
  std::unique_ptr<GLContextSystem> system = MakeTestGLContextSystem(reason);
  if (system == nullptr)
    GTEST_SKIP() << reason;
  GraphicsCaps saved = gGraphicsCaps;
  std::vector<uint8_t> direct = DrawLitFrameThrough(*system, kGfxCreateDirect);
  std::vector<uint8_t> threaded = DrawLitFrameThrough(*system, kGfxCreateThreaded);
  gGraphicsCaps = saved;
  EXPECT_EQ(direct, threaded);
  // Two failed captures would also compare equal, both full of 0xCD (205). This green value at x =
  // 4, y = 16 rules that out.
  EXPECT_NEAR(direct[(16 * 32 + 4) * 4 + 1], 255, 2);
}

TEST_F(GfxDeviceGLThreaded, TexturedAndProgramFrameEqualsTheDirectOne)
{
  std::string reason;
  std::unique_ptr<GLContextSystem> system = MakeTestGLContextSystem(reason);
  if (system == nullptr)
    GTEST_SKIP() << reason;
  GraphicsCaps saved = gGraphicsCaps;
  std::vector<uint8_t> direct = DrawFrameThrough(*system, kGfxCreateDirect, DrawTexturedProgramFrame);
  std::vector<uint8_t> threaded = DrawFrameThrough(*system, kGfxCreateThreaded, DrawTexturedProgramFrame);
  gGraphicsCaps = saved;
  EXPECT_EQ(direct, threaded);
  auto at = [&](int x, int y) { return &direct[(size_t(y) * 32 + x) * 4]; };
  // Texel (0.8, 0.6, 0.4) x 0.5 + (0.19, 0.1, 0.1).
  EXPECT_NEAR(at(2, 2)[0], 151, 2);
  EXPECT_NEAR(at(2, 2)[1], 101, 2);
  EXPECT_NEAR(at(2, 2)[2], 76, 2);
  // (0.4, 0.5, 0) fogged halfway to blue, and red after exp2 fog.
  EXPECT_NEAR(at(16, 16)[0], 51, 3);
  EXPECT_NEAR(at(16, 16)[2], 128, 3);
  // Exp2 fog with density 1 at depth 0.5 keeps exp(-0.25) = 0.779 of the red: 0.779 * 255 = 199,
  // and the remaining 0.221 gives blue 56.
  EXPECT_NEAR(at(29, 16)[0], 199, 3);
  EXPECT_NEAR(at(29, 16)[2], 56, 3);
}
}

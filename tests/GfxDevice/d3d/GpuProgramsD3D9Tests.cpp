/*
 * Checks how fog is written into shader model 3 assembly and how compiled programs use the result.
 * The D3D9FogPatch tests need no device: they patch shader text and compare the lines put in, the
 * registers picked and the values computed. The GpuProgramsD3D9 tests create programs on a device,
 * bind them and read the outcome from the call log, the constant cache or the captured log text.
 * Reading the call log also empties it, so a count covers just the calls since the last reading.
 */
#include <string>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/d3d/D3D9FogPatch.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/d3d/GpuProgramsD3D9.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/ShaderParsing.h"

namespace
{
const char* const kVertex30 =
  "vs_3_0\n"
  "dcl_position v0\n"
  "dcl_position o0\n"
  "dcl_texcoord0 o1\n"
  "dp4 r0.x, v0, c0\n"
  "dp4 r0.y, v0, c1\n"
  "dp4 r0.z, v0, c2\n"
  "dp4 r0.w, v0, c3\n"
  "mov o0, r0\n"
  "mov o1, v0\n";

// c7 is read and c10 defined here, so c11 is the first constant above those in use. The colour
// goes straight to oC0, so blending fog needs a temporary in between.
const char* const kPixel30 =
  "ps_3_0\n"
  "dcl_texcoord0 v0\n"
  "def c10, 1, 0, 0, 1\n"
  "mul r1, v0, c7\n"
  "add oC0, r1, c10\n";

TEST(D3D9FogPatch, VertexCopiesThePositionLineOntoTheFogOutput)
{
  std::string text = kVertex30;
  ASSERT_TRUE(PatchVertexShaderFogD3D9(text));
  EXPECT_NE(text.find("vs_3_0\ndcl_fog o2\ndcl_position v0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("mov o0, r0\nmov o2, r0.z\nmov o1, v0\n"), std::string::npos) << text;

  // With the position written in two parts, the copy has to follow the line that writes z and take
  // its source, r1.x, as it stands. Only o0 is declared, so fog gets o1.
  std::string depthOnly = "vs_3_0\ndcl_position o0\nmov o0.xyw, r0\nmov o0.z, r1.x\n";
  ASSERT_TRUE(PatchVertexShaderFogD3D9(depthOnly));
  EXPECT_NE(depthOnly.find("mov o0.z, r1.x\nmov o1, r1.x\n"), std::string::npos) << depthOnly;

  std::string older = "vs_2_0\nmov oPos, v0\n";
  EXPECT_TRUE(PatchVertexShaderFogD3D9(older));
  EXPECT_EQ(older, "vs_2_0\nmov oPos, v0\n");
  // These vs_3_0 texts fail for want of a line end, of a body and of a write to o0.
  for (const char* broken : {"vs_3_0", "vs_3_0\n", "vs_3_0\nmov o1, v0\n"})
  {
    std::string text2 = broken;
    EXPECT_FALSE(PatchVertexShaderFogD3D9(text2)) << broken;
  }
}

TEST(D3D9FogPatch, PixelBlendsTheFogColourPerMode)
{
  // The patch leaves the fog factor in r2.x; lrp keeps the shader's colour at 1 and gives the fog
  // colour in c11 at 0. Mode 1 is linear, c12.z * depth + c12.w; mode 2 is 2^-(c12.y * depth);
  // mode 3 squares c12.x * depth before the same exp. The parameters sit one register above the
  // colour.
  struct Case
  {
    int mode;
    const char* tail;
  };
  const Case cases[] = {
    {1, "mad_sat r2.x, c12.z, v1.x, c12.w\nlrp r0.rgb, r2.x, r0, c11\nmov oC0, r0\n"},
    {2, "mul r2.x, c12.y, v1.x\nexp_sat r2.x, -r2.x\nlrp r0.rgb, r2.x, r0, c11\nmov oC0, r0\n"},
    {3, "mul r2.x, c12.x, v1.x\nmul r2.x, r2.x, r2.x\nexp_sat r2.x, -r2.x\nlrp r0.rgb, r2.x, r0, c11\nmov oC0, r0\n"},
  };
  for (const Case& c : cases)
  {
    std::string text = kPixel30;
    ASSERT_TRUE(PatchPixelShaderFogD3D9(text, c.mode, 11));
    EXPECT_NE(text.find("ps_3_0\ndcl_fog v1.x\n"), std::string::npos) << text;
    EXPECT_NE(text.find("add r0, r1, c10\n"), std::string::npos) << text;
    ASSERT_GE(text.size(), strlen(c.tail));
    EXPECT_EQ(text.substr(text.size() - strlen(c.tail)), c.tail) << text;
  }
}

TEST(D3D9FogPatch, FirstFreeRegisterAndFogParameters)
{
  // The parameter list reaches register 7 but the text defines c10, so the higher one decides: 11.
  // With no constants in either, the answer is 0.
  GpuProgramParamList params;
  params.AddVectorParam(7, 4, "_FogTestTint");
  params.EnsureSorted();
  EXPECT_EQ(FindFirstFreeConstantRegisterD3D9(params, kPixel30), 11);
  GpuProgramParamList empty;
  EXPECT_EQ(FindFirstFreeConstantRegisterD3D9(empty, "ps_3_0\nmov oC0, v0\n"), 0);
  float out[4];
  // The exp instruction works in base 2, so the density is scaled to give powers of e: 1.442695 is
  // 1 / ln 2, and 1.2011224 is its square root, since mode 3 squares the product. With start equal
  // to end there is no range to divide by, and both linear terms are 0.
  ComputeFogParamsD3D9(2.0f, 5.0f, 5.0f, out);
  EXPECT_FLOAT_EQ(out[0], 2.0f * 1.2011224f);
  EXPECT_FLOAT_EQ(out[1], 2.0f * 1.442695f);
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_EQ(out[3], 0.0f);
  // Start 10 and end 30 give a factor of -depth / 20 + 1.5: 1 at depth 10, 0.5 at 20, 0 at 30.
  ComputeFogParamsD3D9(1.0f, 10.0f, 30.0f, out);
  EXPECT_FLOAT_EQ(out[2], -1.0f / 20.0f);
  EXPECT_FLOAT_EQ(out[3], 30.0f / 20.0f);
}

class GpuProgramsD3D9 : public D3D9BackEndTest
{
protected:
  // A fatal assertion in the base SetUp ends only that function, hence the check. Logging starts
  // after the device is made, which keeps its creation calls out of the counts.
  void SetUp() override
  {
    D3D9BackEndTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
    control->SetCallLogging(true);
    control->ClearCallLog();
  }
  void Fog(int mode)
  {
    if (mode == 0)
      device->DisableFog();
    else
      device->EnableFog(GfxFogParams{mode, Vector4f(0.5f, 0.5f, 0.5f, 1), 1.0f, 11.0f, 0.25f});
  }
  // Callers pass the opening bracket too, so that SetVertexShader( does not also match
  // SetVertexShaderConstantF.
  int CountCalls(const char* prefix)
  {
    int count = 0;
    for (const std::string& line : TakeCalls())
      count += line.rfind(prefix, 0) == 0;
    return count;
  }
};

TEST_F(GpuProgramsD3D9, VariantsPerFogModeAndTheFogConstants)
{
  auto* vertex = new SubProgram(new D3D9VertexProgram(kVertex30));
  auto* pixel = new SubProgram(new D3D9PixelProgram(kPixel30));
  pixel->GetParams().AddVectorParam(7, 4, "_FogTestTint");
  pixel->GetParams().EnsureSorted();
  ASSERT_TRUE(vertex->GetGpuProgram()->IsSupported());
  ASSERT_TRUE(pixel->GetGpuProgram()->IsSupported());
  device->SetShaders(vertex, pixel, nullptr);
  EXPECT_EQ(CountCalls("SetVertexShader("), 1);
  device->SetShaders(vertex, pixel, nullptr);
  EXPECT_EQ(CountCalls("SetVertexShader("), 0);   // the same variant stays bound
  Fog(1);
  device->SetShaders(vertex, pixel, nullptr);
  // Taken once and searched for both names, as a second CountCalls would find the log empty.
  std::vector<std::string> calls = TakeCalls();
  int switches = 0;
  for (const std::string& line : calls)
    switches += line.rfind("SetVertexShader(", 0) == 0 || line.rfind("SetPixelShader(", 0) == 0;
  EXPECT_EQ(switches, 2);
  auto* pixelProgram = static_cast<D3D9PixelProgram*>(pixel->GetGpuProgram());
  EXPECT_EQ(pixelProgram->GetFogColorRegister(1), 11);
  // The constants are looked up after draw preparation has run. With start 1 and end 11 the linear
  // terms are -1 / 10 and 11 / 10.
  device->BeforeDrawCall(false);
  const float* color = device->GetPixelConstantCache().GetValues(11);
  const float* params = device->GetPixelConstantCache().GetValues(12);
  EXPECT_FLOAT_EQ(color[0], 0.5f);
  EXPECT_FLOAT_EQ(params[0], 0.25f * 1.2011224f);
  EXPECT_FLOAT_EQ(params[2], -1.0f / 10.0f);
  EXPECT_FLOAT_EQ(params[3], 11.0f / 10.0f);
  EXPECT_TRUE(device->IsShaderActive(1));
  EXPECT_TRUE(device->IsShaderActive(2));
  device->DestroySubProgram(vertex);
  device->DestroySubProgram(pixel);
  EXPECT_FALSE(device->IsShaderActive(1));
  device->SetShaders(nullptr, nullptr, nullptr);
  EXPECT_EQ(control->GetMessageCount(), 0u);
}

TEST_F(GpuProgramsD3D9, AFailedFogPatchFallsBackToVariantZeroOnce)
{
  // No line writes o0: the patch finds no place for the fog output.
  const char* noPosition = "vs_3_0\ndcl_position v0\ndcl_texcoord0 o1\nmov o1, v0\n";
  auto* program = new D3D9VertexProgram(noPosition);
  ASSERT_TRUE(program->IsSupported());
  IDirect3DVertexShader9* plain = program->GetVertexFogVariant(0);
  ASSERT_NE(plain, nullptr);
  ConsoleCapture console;
  EXPECT_EQ(program->GetVertexFogVariant(2), plain);
  EXPECT_EQ(program->GetVertexFogVariant(2), plain);
  auto* sub = new SubProgram(program);
  Fog(2);
  // Fog mode 2 asks for a patched variant and gets the plain shader; since that is the same object
  // each time, binding it again sends no second call.
  device->SetShaders(sub, nullptr, nullptr);
  EXPECT_EQ(CountCalls("SetVertexShader("), 1);
  device->SetShaders(sub, nullptr, nullptr);
  EXPECT_EQ(CountCalls("SetVertexShader("), 0);
  device->DestroySubProgram(sub);
  device->SetShaders(nullptr, nullptr, nullptr);
}

TEST_F(GpuProgramsD3D9, ShaderModelTwoGetsNoVariantsAndThreeNeedsLevelThirty)
{
  D3D9VertexProgram older("vs_2_0\ndcl_position v0\nmov oPos, v0\n");
  ASSERT_TRUE(older.IsSupported());
  for (int mode = 1; mode < 4; ++mode)
    EXPECT_EQ(older.GetVertexFogVariant(mode), older.GetVertexFogVariant(0));
  gGraphicsCaps.shaderLevel = 20;
  D3D9VertexProgram newer(kVertex30);
  EXPECT_FALSE(newer.IsSupported());
  LogCapture log;
  D3D9PixelProgram broken("ps_2_0\nmov oC0, nonsense\n");
  EXPECT_FALSE(broken.IsSupported());
  EXPECT_NE(log.Text().find("D3D shader assembly failed with: (2): error: unknown register"), std::string::npos) << log.Text();
}

// A program's textures are bound with its constants: each texture record after the
// values goes to its unit (a vertex program's to the vertex samplers after the 16
// pixel ones), so a pass never samples what its samplers last held.
TEST_F(GpuProgramsD3D9, ProgramsBindTheirTexturesAtTheirUnits)
{
  const std::vector<uint8_t> texels(4 * 4 * 4, 200);
  for (TextureID id : {6001u, 6002u})
    device->UploadTexture2D(id, kTexDim2D, texels.data(), int(texels.size()), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  auto* pixel = new SubProgram(new D3D9PixelProgram("ps_2_0\ndcl t0.xy\ndcl_2d s3\ntexld r0, t0, s3\nmov oC0, r0\n"));
  pixel->GetParams().AddVectorParam(0, 4, "_BindTestTint");
  pixel->GetParams().AddTextureParam(3, "_BindTestTex", kTexDim2D);
  auto* vertex = new SubProgram(new D3D9VertexProgram("vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_2d s0\nmov o0, v0\n"));
  vertex->GetParams().AddTextureParam(0, "_BindTestHeights", kTexDim2D);
  ASSERT_TRUE(pixel->GetGpuProgram()->IsSupported());
  ASSERT_TRUE(vertex->GetGpuProgram()->IsSupported());
  ASSERT_TRUE(gGraphicsCaps.hasVertexTextures);
  // The values as WriteValues lays them out: the tint, then one record per texture.
  auto record = [](TextureID id) {
    TexEnvDeviceData data{};
    data.textureID = id;
    data.flags = kTexDim2D | 0x100;
    data.matrix.ResetToIdentity();
    return data;
  };
  // The tint's four floats take 16 bytes, so the pixel program's texture record starts at offset
  // 16. The vertex program has no vector, so its record starts at 0.
  uint8_t pixelValues[16 + sizeof(TexEnvDeviceData)] = {};
  const TexEnvDeviceData pixelTexture = record(6001), vertexTexture = record(6002);
  memcpy(pixelValues + 16, &pixelTexture, sizeof(pixelTexture));
  uint8_t vertexValues[sizeof(TexEnvDeviceData)];
  memcpy(vertexValues, &vertexTexture, sizeof(vertexTexture));
  TakeCalls();
  device->SetShadersOnRenderThread(vertex, pixel, vertexValues, pixelValues);
  int pixelBinds = 0, vertexBinds = 0, otherBinds = 0;
  for (const std::string& line : TakeCalls())
  {
    if (line.rfind("SetTexture(", 0) != 0)
      continue;
    // A null texture is logged as (nil), so an unbind, even on 3 or 257, falls into otherBinds.
    // Direct3D 9 numbers its vertex samplers from 257, which is vertex unit 0.
    const bool bound = line.find("(nil)") == std::string::npos;
    if (line.rfind("SetTexture(3, ", 0) == 0 && bound)
      ++pixelBinds;
    else if (line.rfind("SetTexture(257, ", 0) == 0 && bound)
      ++vertexBinds;
    else
      ++otherBinds;
  }
  EXPECT_EQ(pixelBinds, 1);
  EXPECT_EQ(vertexBinds, 1);
  EXPECT_EQ(otherBinds, 0);
  // Bound already: the same values bind nothing again.
  device->SetShadersOnRenderThread(vertex, pixel, vertexValues, pixelValues);
  EXPECT_EQ(CountCalls("SetTexture("), 0);
  device->DestroySubProgram(vertex);
  device->DestroySubProgram(pixel);
  device->SetShaders(nullptr, nullptr, nullptr);
  EXPECT_EQ(control->GetMessageCount(), 0u) << control->GetMessage(0);
}

// An assembly error names the shader being loaded, as the shader system parses it.
TEST_F(GpuProgramsD3D9, AssemblyErrorsNameTheShader)
{
  const std::string text = R"(Shader "Custom/Broken Assembly" { SubShader { Pass {
    Program "vp" { SubProgram "d3d9 " { "vs_2_0
mov oPos, nonsense
" } } } } })";
  // Capturing starts before the parse, because the message is looked for in the log, not in
  // errors.
  LogCapture log;
  std::unique_ptr<ParsedShader> tree;
  ShaderErrors errors;
  std::unique_ptr<IntShader> shader = ParseShaderText(text.data(), text.size(), tree, errors, kGfxRendererD3D9);
  EXPECT_NE(log.Text().find("Shader error in 'Custom/Broken Assembly': D3D shader assembly failed with:"), std::string::npos) << log.Text();
}
}

/*
 * Checks the two ways a list of packed combiner words can be carried out on Direct3D 9: as
 * generated ps_1_1 text, or as fixed-function texture stage states when no pixel shader is used.
 * The first tests compare generated text and single-word translations with expected values,
 * without making a device. The device tests then build whole combiner objects, bind them and read
 * the logged Direct3D calls. Capability flags, the operation table and the shader cache outlive a
 * single test, so the fixtures restore, reset or release them on the way out.
 */
#include <string>
#include <vector>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Platform/D3DX9/D3DXShaderAssembler.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/GfxDevice/d3d/CombinerD3D.h"

namespace
{
// Combiner words: scale << 24 | first modifier << 18 | first source << 16 | op << 8 | second modifier << 2 | second source.
enum Source : uint32_t { kPrevious = 0, kTexture = 1, kConstant = 2, kPrimary = 3 };
// With the defaults, kModulate packs to 0x01010100 and kAddConstant to 0x01000202. In a modifier,
// bit 0 selects the source's alpha and bit 1 takes one minus, so 3 on the texture reads 1-t0.a.
// Nothing is masked: a modifier or source above 3 would land outside its two bits.
constexpr uint32_t Word(uint32_t op, uint32_t first, uint32_t second, uint32_t scale = 1, uint32_t firstMod = 0, uint32_t secondMod = 0)
{
  return scale << 24 | firstMod << 18 | first << 16 | op << 8 | secondMod << 2 | second;
}
// The three-operand form: kind, third source, third taken as one minus its alpha.
constexpr uint32_t Word3(uint32_t kind, uint32_t first, uint32_t second, uint32_t third, bool oneMinus = false, uint32_t scale = 1)
{
  // The bits that hold the op in the plain form are divided up here: bit 15 marks the form, bits
  // 13 and 14 hold the kind, bit 11 the one-minus flag and bits 8 and 9 the third source. Word3(0,
  // kTexture, kPrimary, kTexture, true) gives 0x01018903.
  return scale << 24 | first << 16 | 0x8000u | kind << 13 | (oneMinus ? 0x800u : 0u) | third << 8 | second;
}
const uint32_t kModulate = Word(1, kTexture, kPrevious);
const uint32_t kAddConstant = Word(2, kPrevious, kConstant);

TexEnvBinding Stage(uint32_t color, uint32_t alpha, bool constant = false)
{
  TexEnvBinding stage;
  stage.colorCombiner = color;
  stage.alphaCombiner = alpha;
  // This sets only the flag. A test that cares about the colour's value fills in constantColor
  // itself.
  stage.hasConstantColor = constant;
  return stage;
}

// A refused list comes back as "(none)", which no generated text can equal because those begin
// with ps_1_1. Refusals can therefore sit in the same table as successes.
std::string Text(std::vector<TexEnvBinding> stages, bool vertexColor = true, bool specular = false)
{
  std::string text;
  if (!GenerateCombinerShaderText(int(stages.size()), stages.data(), vertexColor, specular, text))
    return "(none)";
  return text;
}

TEST(CombinerD3D, TextureTimesVertexColour)
{
  EXPECT_EQ(Text({Stage(kModulate, kModulate)}), "ps_1_1\ntex t0\nmul r0.rgb, t0, v0\n+mul r0.a, t0, v0\n");
}

TEST(CombinerD3D, InstructionForms)
{
  struct Case
  {
    const char* what;
    std::vector<TexEnvBinding> stages;
    bool vertexColor, specular;
    std::string text;
  };
  // Serves as the alpha word where only the colour half matters, adding a plain "+mov r0.a, t0"
  // line.
  const uint32_t select = Word(0, kTexture, kPrevious);
  // A stage's text also depends on its neighbours and on the list's flags. A signed add in stage 1
  // puts _sat on stage 0's instructions, because r0_bias then reads that result. Stage 1 reads its
  // constant from c1, while stage 0 uses c0. The all-channel dot product writes the whole of r0,
  // so the alpha word beside it leaves no line. Specular appends a last add of v1 with no newline
  // after it.
  const Case cases[] = {
    {"previous at stage 0 without vertex colour is c4", {Stage(kModulate, select)}, false, false,
     "ps_1_1\ntex t0\nmul r0.rgb, t0, c4\n+mov r0.a, t0\n"},
    {"scales and modifiers", {Stage(Word(1, kTexture, kPrimary, 2, 3, 1), Word(2, kTexture, kPrimary, 4, 2))}, true, false,
     "ps_1_1\ntex t0\nmul_x2 r0.rgb, 1-t0.a, v0.a\n+add_x4 r0.a, 1-t0, v0\n"},
    {"dot product to all channels has no alpha line", {Stage(Word(7, kTexture, kPrimary), select)}, true, false,
     "ps_1_1\ntex t0\ndp3 r0, t0_bx2, v0_bx2\n"},
    {"interpolation by the third argument", {Stage(Word3(0, kTexture, kPrimary, kTexture, true), select)}, true, false,
     "ps_1_1\ntex t0\nlrp r0.rgb, 1-t0.a, t0, v0\n+mov r0.a, t0\n"},
    {"multiply-subtract", {Stage(Word3(3, kTexture, kPrimary, kTexture), select)}, true, true,
     "ps_1_1\ntex t0\nmad r0.rgb, t0, t0.a, -v0\n+mov r0.a, t0\nadd r0.rgb, r0, v1"},
    {"two stages, constant added", {Stage(kModulate, kModulate), Stage(kAddConstant, kAddConstant)}, true, false,
     "ps_1_1\ntex t0\ntex t1\nmul r0.rgb, t0, v0\n+mul r0.a, t0, v0\nadd r0.rgb, r0, c1\n+add r0.a, r0, c1\n"},
    {"signed add of the previous result saturates it", {Stage(kModulate, kModulate), Stage(Word(3, kTexture, kPrevious), Word(3, kTexture, kPrevious))}, true, false,
     "ps_1_1\ntex t0\ntex t1\nmul_sat r0.rgb, t0, v0\n+mul_sat r0.a, t0, v0\nadd r0.rgb, t1, r0_bias\n+add r0.a, t1, r0_bias\n"},
    {"one minus a constant goes through r1", {Stage(Word(1, kTexture, kConstant, 1, 0, 2), Word(1, kTexture, kConstant, 1, 0, 2))}, true, false,
     "ps_1_1\ntex t0\nmov_sat r1.rgb, c0\n+mov_sat r1.a, c0\nmul r0.rgb, t0, 1-r1\n+mul r0.a, t0, 1-r1\n"},
    {"the moved constant keeps its alpha selection", {Stage(Word(1, kTexture, kConstant, 1, 0, 3), select)}, true, false,
     "ps_1_1\ntex t0\nmov_sat r1.rgb, c0.a\nmul r0.rgb, t0, 1-r1\n+mov r0.a, t0\n"},
    // Both arguments need the constant in r1: one move serves both.
    {"one move for the same constant twice", {Stage(Word(3, kConstant, kConstant, 1, 2, 0), select)}, true, false,
     "ps_1_1\ntex t0\nmov_sat r1.rgb, c0\nadd r0.rgb, 1-r1, r1_bias\n+mov r0.a, t0\n"},
    {"two constants for r1 have no form", {Stage(Word(6, kConstant, kPrevious), select)}, false, false, "(none)"},
    {"operation 5 has no instruction", {Stage(Word(5, kTexture, kPrevious), select)}, true, false, "(none)"},
    {"scale 3 is no scale", {Stage(Word(1, kTexture, kPrevious, 3), select)}, true, false, "(none)"},
  };
  for (const Case& c : cases)
  {
    const std::string text = Text(c.stages, c.vertexColor, c.specular);
    EXPECT_EQ(text, c.text) << c.what;
    if (text == "(none)")
      continue;
    // Every generated form is one the assembler takes as ps_1_1.
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXAssembleShader(text.c_str(), text.size(), nullptr, nullptr, 0, &code, &errors);
    EXPECT_TRUE(D3DSucceeded(hr)) << c.what << ": " << (errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (code != nullptr)
      code->Release();
    // Released only after the expectation above has used it, since the failure message points into
    // this buffer.
    if (errors != nullptr)
      errors->Release();
  }
}

// Runs word translation against made-up capabilities. The operation table is reset after each
// change to the caps, on the way in and on the way out, so that no answer worked out under other
// caps is carried along.
class CombinerStageStatesD3D : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Saved = gGraphicsCaps;
    // Direct3D gives operation n the capability bit n - 1, so these 26 set bits offer every
    // operation from 1 (disable) to 26 (interpolate).
    gGraphicsCaps.d3d.d3dCaps.TextureOpCaps = 0x3FFFFFF;
    ResetCombinerOperationTable();
  }
  void TearDown() override
  {
    gGraphicsCaps = m_Saved;
    ResetCombinerOperationTable();
  }
  GraphicsCaps m_Saved;
};

TEST_F(CombinerStageStatesD3D, WordsTranslate)
{
  struct Case
  {
    const char* what;
    uint32_t word;
    bool isAlpha, ok;
    // Operations are D3DTEXTUREOP numbers: 4 modulate, 6 modulate 4x, 7 add, 25 multiply-add, 26
    // interpolate. The third argument is Direct3D's argument 0, the addend of 25 and the blend
    // factor of 26, and it stays 1 (current) where unused. Alpha words drop the alpha-replicate
    // bit: modifier 3 on the constant gives 0x33 for colour but 0x13 for alpha.
    int operation, args[3];
  };
  // D3DTA: 0 diffuse, 1 current, 2 texture, 3 factor; 0x10 complement, 0x20 alpha replicate.
  const Case cases[] = {
    {"modulate", kModulate, false, true, 4, {2, 1, 1}},
    {"select with scale 2 adds the argument to itself", Word(0, kTexture, kPrevious, 2), false, true, 7, {2, 2, 1}},
    {"colour modifiers", Word(2, kTexture, kConstant, 1, 1, 3), false, true, 7, {0x22, 0x33, 1}},
    {"alpha modifiers", Word(2, kTexture, kConstant, 1, 1, 3), true, true, 7, {2, 0x13, 1}},
    {"multiply-add", Word3(1, kTexture, kPrevious, kConstant), false, true, 25, {2, 0x23, 1}},
    {"interpolate", Word3(0, kTexture, kPrevious, kConstant, true), false, true, 26, {2, 1, 0x33}},
    {"multiply-add signed", Word3(2, kTexture, kPrevious, kConstant), false, false, 0, {}},
    {"interpolate at scale 2", Word3(0, kTexture, kPrevious, kConstant, false, 2), false, false, 0, {}},
    {"select with scale 4", Word(0, kTexture, kPrevious, 4), false, false, 0, {}},
    {"modulate 4x", Word(1, kTexture, kPrevious, 4), false, true, 6, {2, 1, 1}},
  };
  for (const Case& c : cases)
  {
    // Starting at -1, which no case expects, makes an output the translator failed to write show
    // up as a mismatch.
    int operation = -1, args[3] = {-1, -1, -1};
    ASSERT_EQ(TranslateCombinerToStageStates(c.word, operation, args, c.isAlpha), c.ok) << c.what;
    if (!c.ok)
      continue;
    EXPECT_EQ(operation, c.operation) << c.what;
    EXPECT_EQ(std::vector<int>(args, args + 3), std::vector<int>(c.args, c.args + 3)) << c.what;
  }
}

TEST_F(CombinerStageStatesD3D, AnOperationTheCapsLackHasNoForm)
{
  // Modulate is operation 4, hence bit 3, or 0x8. Add keeps its bit, so the second expectation
  // shows that the refusal is per operation.
  gGraphicsCaps.d3d.d3dCaps.TextureOpCaps = 0x3FFFFFF & ~0x8u;   // no MODULATE
  ResetCombinerOperationTable();
  int operation = 0, args[3];
  EXPECT_FALSE(TranslateCombinerToStageStates(kModulate, operation, args, false));
  EXPECT_TRUE(TranslateCombinerToStageStates(kAddConstant, operation, args, false));
}

class CombinerDeviceD3D : public D3D9BackEndTest
{
protected:
  void TearDown() override
  {
    // Cached shaders are let go before the base fixture is torn down, and the next test starts
    // with an empty cache.
    ReleaseCombinerShaderCache();
    ResetCombinerOperationTable();
    D3D9BackEndTest::TearDown();
  }
  bool Has(const std::vector<std::string>& lines, const std::string& line) const
  {
    for (const std::string& candidate : lines)
      if (candidate == line)
        return true;
    return false;
  }
  int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) const
  {
    int count = 0;
    // rfind with position 0 can match only at the start of the line, so this is a starts-with test
    // that adds 0 or 1.
    for (const std::string& line : lines)
      count += line.rfind(prefix, 0) == 0;
    return count;
  }
};

TEST_F(CombinerDeviceD3D, EmptyListSelectsThePrimaryColour)
{
  ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  ResetCombinerOperationTable();
  for (bool vertexColor : {true, false})
  {
    D3D9TextureCombiners* c = CreateTextureCombinersD3D9(0, nullptr, nullptr, vertexColor, false);
    ASSERT_NE(c, nullptr);
    // Without vertex colour the primary comes from the texture factor (argument 3) instead of
    // diffuse (0).
    const int primary = vertexColor ? 0 : 3;
    // Each row holds colour operation and three arguments, then the same four for alpha. Operation
    // 2 selects argument 1. Even an empty list uses one stage, and row 1 starts with 1, disable,
    // to end the chain.
    EXPECT_EQ(std::vector<int>(c->stages[0], c->stages[0] + 8), (std::vector<int>{2, primary, primary, primary, 2, primary, primary, primary}));
    EXPECT_EQ(c->stages[1][0], 1);
    EXPECT_EQ(c->usedStages, 1);
    EXPECT_EQ(c->pixelShader, nullptr);
    delete c;
  }
}

// Lists of the same words share one shader whatever their constants; a new object gets
// a new id, and setting it binds the shader once and the stage colours as c0, c1.
TEST_F(CombinerDeviceD3D, PixelShaderPathCachesAndBindsOnce)
{
  ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  ReleaseCombinerShaderCache();
  TexEnvBinding stages[2] = {Stage(kModulate, kModulate), Stage(kAddConstant, kAddConstant, true)};
  TexEnvBinding other[2] = {stages[0], stages[1]};
  // Only the constant differs from the first list, so the words that decide the shader are the
  // same.
  other[1].constantColor.components[0].SetLiteral(0.5f);
  TextureCombinersHandle first = device->CreateTextureCombiners(2, stages, nullptr, true, false);
  TextureCombinersHandle second = device->CreateTextureCombiners(2, other, nullptr, true, false);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto* a = reinterpret_cast<D3D9TextureCombiners*>(first);
  auto* b = reinterpret_cast<D3D9TextureCombiners*>(second);
  ASSERT_NE(a->pixelShader, nullptr);
  EXPECT_EQ(a->pixelShader, b->pixelShader);
  EXPECT_NE(a->uniqueId, b->uniqueId);
  EXPECT_EQ(GetCombinerShaderCacheSize(), 1u);

  control->SetCallLogging(true);
  control->ClearCallLog();
  device->SetTextureCombiners(first, nullptr);
  device->SetTextureCombiners(first, nullptr);
  device->BeforeDrawCall(false);
  std::vector<std::string> calls = TakeCalls();
  EXPECT_EQ(CountPrefix(calls, "SetPixelShader("), 1);
  // Start register 0, count 2: both stage colours go up in one call, although only stage 1 has a
  // constant.
  EXPECT_TRUE(Has(calls, "SetPixelShaderConstantF(0, 2)"));
  // State 1 is the colour operation. With a shader bound, stage 0's is left alone.
  EXPECT_EQ(CountPrefix(calls, "SetTextureStageState(0, 1,"), 0);
  device->DeleteTextureCombiners(first);
  device->DeleteTextureCombiners(second);
  // Deleting also clears the caller's handle.
  EXPECT_EQ(first, nullptr);

  // Five stages have no ps_1_1 form; the device's sixteen textures take them as stage states.
  TexEnvBinding five[5] = {stages[0], stages[0], stages[0], stages[0], stages[0]};
  TextureCombinersHandle many = device->CreateTextureCombiners(5, five, nullptr, true, false);
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(reinterpret_cast<D3D9TextureCombiners*>(many)->pixelShader, nullptr);
  EXPECT_EQ(reinterpret_cast<D3D9TextureCombiners*>(many)->stages[5][0], 1);
  // The count is unchanged after both objects were deleted and a list without a shader was
  // created.
  EXPECT_EQ(GetCombinerShaderCacheSize(), 1u);
  device->DeleteTextureCombiners(many);
}

TEST_F(CombinerDeviceD3D, StageStatePathWithoutPixelShaders)
{
  ASSERT_NE(MakeBackEnd("nv-ps1", 64, 32), nullptr);
  ResetCombinerOperationTable();
  TexEnvBinding stages[2] = {Stage(kModulate, kModulate), Stage(kAddConstant, kAddConstant, true)};
  stages[1].constantColor.components[0].SetLiteral(1.0f);
  stages[1].constantColor.components[3].SetLiteral(1.0f);
  TextureCombinersHandle handle = device->CreateTextureCombiners(2, stages, nullptr, true, false);
  ASSERT_NE(handle, nullptr);
  auto* c = reinterpret_cast<D3D9TextureCombiners*>(handle);
  EXPECT_EQ(c->pixelShader, nullptr);
  // Direct3D 9 has a single texture factor for all stages, so the object records which stage
  // supplies it.
  EXPECT_EQ(c->constantColorStage, 1);
  EXPECT_EQ(std::vector<int>(c->stages[0], c->stages[0] + 8), (std::vector<int>{4, 2, 1, 1, 4, 2, 1, 1}));
  EXPECT_EQ(std::vector<int>(c->stages[1], c->stages[1] + 8), (std::vector<int>{7, 1, 3, 1, 7, 1, 3, 1}));
  control->SetCallLogging(true);
  control->ClearCallLog();
  device->SetTextureCombiners(handle, nullptr);
  std::vector<std::string> calls = TakeCalls();
  // Render state 60 is the texture factor, packed as ARGB. Red and alpha were set to 1 and the
  // other two components stay 0, giving 0xFFFF0000.
  EXPECT_TRUE(Has(calls, "SetRenderState(60, 4294901760)"));   // 0xFFFF0000
  EXPECT_TRUE(Has(calls, "SetTextureStageState(0, 1, 4)"));
  EXPECT_TRUE(Has(calls, "SetTextureStageState(1, 3, 3)"));
  // The stage after the last used one has both its colour (1) and alpha (4) operations disabled.
  EXPECT_TRUE(Has(calls, "SetTextureStageState(2, 1, 1)"));
  EXPECT_TRUE(Has(calls, "SetTextureStageState(2, 4, 1)"));
  // Any bound pixel shader has to be removed, since it would replace the stage states.
  EXPECT_TRUE(Has(calls, "SetPixelShader((nil))"));
  device->DeleteTextureCombiners(handle);

  // More stages than the two simultaneous textures: no form at all.
  TexEnvBinding three[3] = {stages[0], stages[0], stages[0]};
  EXPECT_EQ(device->CreateTextureCombiners(3, three, nullptr, true, false), nullptr);
}

// A shader the device refuses is logged once with its text; the cached failure sends
// every later identical list to the stage states without a new line.
TEST_F(CombinerDeviceD3D, CreationFailureIsLoggedOncePerKey)
{
  ASSERT_NE(MakeBackEnd("nv-ps1", 64, 32), nullptr);
  ReleaseCombinerShaderCache();
  ResetCombinerOperationTable();
  // Set after the back end is made, so shader creation is attempted and then refused by the
  // device.
  gGraphicsCaps.d3d.hasPixelShader11 = true;   // the device itself has no pixel shaders
  TexEnvBinding stages[1] = {Stage(kModulate, kModulate)};
  LogCapture log;
  D3D9TextureCombiners* first = CreateTextureCombinersD3D9(1, stages, nullptr, true, false);
  D3D9TextureCombiners* again = CreateTextureCombinersD3D9(1, stages, nullptr, true, false);
  EXPECT_EQ(log.Count("D3D9 Combiners: failed to create pixel shader representation: ps_1_1\ntex t0\nmul r0.rgb, t0, v0\n"), 1u) << log.Text();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(first->pixelShader, nullptr);
  EXPECT_EQ(first->stages[0][0], 4);
  // The failure itself takes up a cache entry, which is how the second call avoids another
  // attempt.
  EXPECT_EQ(GetCombinerShaderCacheSize(), 1u);
  delete first;
  delete again;
}

}

/*
 * Checks how packed combiner words turn into texture environment state, and what the device caches
 * for each texture unit. Word and Word3 build the words that the tests pass to the support check,
 * to ApplyUnitCombinersGL or into combiner handles. Results are read back as rendered pixels, as
 * calls seen by a GLCallRecorder, and as cached unit state next to the driver's own values.
 * Several tests overwrite gGraphicsCaps to steer one path, so a flag has to be set before the call
 * it steers.
 */
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/opengl/TextureCombinersGL.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"

// Texture units: combiner words, texgen, binding caches.
namespace
{
enum { kPrevious = 0, kTexture = 1, kConstant = 2, kPrimary = 3 };
enum { kReplace = 0, kModulate = 1, kAdd = 2, kDot3RGB = 6 };

// Packs a two-argument word: scale from bit 24, operand A at 18, source A at 16, operation at 8,
// operand B at 2 and source B at 0. Word(kModulate, kTexture, kPrevious) gives 0x01010100. Nothing
// is masked, so a source above 3 would spill into the operand bits.
uint32_t Word(int op, int sourceA, int sourceB, int scale = 1, int operandA = 0, int operandB = 0)
{
  return (uint32_t(scale) << 24) | (uint32_t(operandA) << 18) | (uint32_t(sourceA) << 16) | (uint32_t(op) << 8) |
         (uint32_t(operandB) << 2) | uint32_t(sourceB);
}

// Three arguments: function f, C from source c.
uint32_t Word3(int function, int sourceA, int sourceB, int sourceC, int extraOpBits = 0)
{
  // The extra bits share their position with source C: C = 2 with extra bits 4 makes bits 8-10
  // read 6, the value of kDot3RGB. Only kCombinerThreeArguments then tells the word from a real
  // dot3.
  return (1u << 24) | (uint32_t(sourceA) << 16) | kCombinerThreeArguments | (uint32_t(function) << 13) | (uint32_t(extraOpBits) << 8) |
         (uint32_t(sourceC) << 8) | uint32_t(sourceB);
}

class TextureCombinersGLTest : public GLDeviceTest
{
protected:
  void SetUp() override
  {
    GLDeviceTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function only, so both are
    // looked at again before the device is used.
    if (IsSkipped() || m_Device == nullptr)
      return;
    ASSERT_NE(MakeWindowContext(), nullptr);
    PrepareFlatFrame(*m_Device);
  }

  // The identity matrix lets the coordinates given at the vertices reach the texture unchanged.
  TexEnvDeviceData Record(TextureID texture)
  {
    TexEnvDeviceData record = {};
    record.textureID = texture;
    record.flags = kTexDim2D | 0x100;
    record.matrix.ResetToIdentity();
    return record;
  }
};

TEST(CombinerWordsGL, Support)
{
  // The checks below are EXPECTs, which carry on after a failure, so the restore at the end is
  // reached. An ASSERT would return past it and leave the changed caps to later tests.
  GraphicsCaps saved = gGraphicsCaps;
  const struct
  {
    const char* what;
    uint32_t word;
    bool dot3, combine3, combine4;
    bool supported;
  } cases[] = {
    {"modulate", Word(kModulate, kTexture, kPrevious), false, false, false, true},
    {"dot3 without the extension", Word(kDot3RGB, kTexture, kPrevious), false, false, false, false},
    {"dot3 with it", Word(kDot3RGB, kTexture, kPrevious), true, false, false, true},
    {"lerp needs nothing more", Word3(0, kTexture, kPrevious, kConstant), false, false, false, true},
    {"a x c + b with combine4", Word3(1, kTexture, kPrevious, kConstant), false, false, true, true},
    {"a x c - b: combine4 cannot", Word3(3, kTexture, kPrevious, kConstant), false, false, true, false},
    {"a x c - b with combine3", Word3(3, kTexture, kPrevious, kConstant), false, true, false, true},
    {"three arguments whose bits 8-10 read 6 are no dot3", Word3(0, kTexture, kPrevious, 2, 4), false, false, false, true},
  };
  for (const auto& c : cases)
  {
    gGraphicsCaps.gl.hasTextureEnvDot3 = c.dot3;
    gGraphicsCaps.gl.hasTextureEnvCombine3ATI = c.combine3;
    gGraphicsCaps.gl.hasTextureEnvCombine4NV = c.combine4;
    EXPECT_EQ(IsCombinerWordSupportedGL(c.word), c.supported) << c.what;
  }
  // The loop ends with the three extension flags off, and modulate needs none of them, so the null
  // handle comes from asking for three stages on two units.
  gGraphicsCaps.maxTexUnits = 2;
  const uint32_t words[3] = {Word(kModulate, kTexture, kPrevious), Word(kModulate, kTexture, kPrevious), Word(kModulate, kTexture, kPrevious)};
  EXPECT_EQ(MakeTextureCombinersGL(3, words, words), nullptr);
  gGraphicsCaps = saved;
}

TEST_F(TextureCombinersGLTest, ModulateThenAddConstant)
{
  ASSERT_GE(gGraphicsCaps.maxTexUnits, 2);
  const TextureID texture = m_Device->CreateTextureID();
  const uint8_t texel[4] = {204, 153, 102, 255};
  m_Device->UploadTexture2D(texture, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 1, 0, 0, 0);
  m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  // Stage 0 multiplies texel and vertex colour, stage 1 adds its constant to that result. For red,
  // 204 / 255 = 0.8, times 0.5 is 0.4, plus 0.19 is 0.59, or about 150 of 255.
  const uint32_t color[2] = {Word(kModulate, kTexture, kPrimary), Word(kAdd, kPrevious, kConstant)};
  // Stage 0 takes the vertex alpha of 1 and stage 1 hands it on, so the constant's alpha of 0
  // plays no part.
  const uint32_t alpha[2] = {Word(kReplace, kPrimary, kPrimary), Word(kReplace, kPrevious, kPrevious)};
  const Vector4f constants[2] = {Vector4f(0, 0, 0, 0), Vector4f(0.19f, 0.1f, 0.1f, 0.0f)};
  TextureCombinersHandle combiners = MakeTextureCombinersGL(2, color, alpha, constants);
  ASSERT_NE(combiners, nullptr);
  const TexEnvDeviceData records[2] = {Record(texture), Record(texture)};
  m_Device->SetTextureCombinersOnRenderThread(combiners, records, constants);
  m_Device->ImmediateColor(0.5f, 0.5f, 0.5f, 1.0f);
  m_Device->ImmediateBegin(kPrimitiveQuads);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners)
  {
    // The texture is a single texel, so one coordinate serves for each corner.
    m_Device->ImmediateTexCoordAll(0.5f, 0.5f, 0);
    m_Device->ImmediateVertex(c[0], c[1], 0);
  }
  m_Device->ImmediateEnd();
  std::vector<uint8_t> pixels = ReadPixels();
  // (0.8, 0.6, 0.4) x 0.5 + (0.19, 0.1, 0.1)
  const uint8_t* p = PixelAt(pixels, 64, 32, 32);
  EXPECT_NEAR(p[0], 151, 2);
  EXPECT_NEAR(p[1], 101, 2);
  EXPECT_NEAR(p[2], 76, 2);
  ExpectMatchesReference("combiners_modulate_add", pixels, 64, 64);

  // A single-stage pass afterwards turns unit 1 off.
  TextureCombinersHandle single = MakeTextureCombinersGL(1, color, alpha, constants);
  // If unit 1 stayed enabled, the add of the two-stage pass would still run on top of this one.
  m_Device->SetTextureCombinersOnRenderThread(single, records, constants);
  EXPECT_EQ(m_Device->GetState().units[1].enabledDimension, int(kTexDimNone));
  m_Device->DeleteTextureCombiners(single);
  m_Device->DeleteTextureCombiners(combiners);
  m_Device->DeleteTexture(texture);
}

TEST_F(TextureCombinersGLTest, Dot3KeepsTheAlphaCombinerAsItWas)
{
  TextureUnitStateGL unit;
  // A local unit state keeps the device's own unit caches out of this test.
  unit.Reset();
  const uint32_t alphaWord = Word(kModulate, kTexture, kPrevious);
  GLCallRecorder recorder;
  ApplyUnitCombinersGL(unit, Word(kDot3RGB, kTexture, kPrevious), alphaWord);
  size_t alphaCalls = 0;
  // The recorder holds arguments as doubles, hence the cast; argument 1 of glTexEnvi is the
  // parameter name.
  for (const GLCall& call : recorder.Calls())
    alphaCalls += call.name == "glTexEnvi" && call.args[1] == double(GL_COMBINE_ALPHA);
  EXPECT_EQ(alphaCalls, 0u);
  EXPECT_EQ(unit.alphaCombiner, int64_t(alphaWord));
  // The same alpha word with another colour operation is not sent again.
  recorder.Clear();
  ApplyUnitCombinersGL(unit, Word(kModulate, kTexture, kPrevious), alphaWord);
  for (const GLCall& call : recorder.Calls())
    EXPECT_NE(call.args[1], double(GL_COMBINE_ALPHA));
  // A three-argument word whose operation bits read 6 is not dot3: its alpha goes out.
  recorder.Clear();
  // Without this reset the cached alpha word would equal alphaWord and the call counted below
  // would be left out as redundant.
  unit.Reset();
  ApplyUnitCombinersGL(unit, Word3(0, kTexture, kPrevious, 2, 4), alphaWord);
  alphaCalls = 0;
  for (const GLCall& call : recorder.Calls())
    alphaCalls += call.name == "glTexEnvi" && call.args[1] == double(GL_COMBINE_ALPHA);
  EXPECT_EQ(alphaCalls, 1u);
}

TEST_F(TextureCombinersGLTest, ThreeArgumentForms)
{
  const struct
  {
    const char* what;
    bool combine3;
    int function;
    // Function 1 has two encodings: GL_MODULATE_ADD_ATI under GL_COMBINE when combine3 is on,
    // GL_ADD under GL_COMBINE4_NV when it is off. The lerp maps to GL_INTERPOLATE and stays in
    // GL_COMBINE with the flag off.
    GLenum mode, combine;
  } cases[] = {
    {"combine3 modulate-add", true, 1, GL_COMBINE, GL_MODULATE_ADD_ATI},
    {"lerp", false, 0, GL_COMBINE, GL_INTERPOLATE},
    {"combine4 a x c + b", false, 1, GL_COMBINE4_NV, GL_ADD},
    {"combine4 signed", false, 2, GL_COMBINE4_NV, GL_ADD_SIGNED},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    gGraphicsCaps.gl.hasTextureEnvCombine3ATI = c.combine3;
    // Each case starts from a fresh state, since words cached by the case before could hold back
    // the calls looked for.
    TextureUnitStateGL unit;
    unit.Reset();
    GLCallRecorder recorder;
    ApplyUnitCombinersGL(unit, Word3(c.function, kTexture, kPrevious, kConstant), Word(kReplace, kTexture, kTexture));
    bool mode = false, combine = false;
    for (const GLCall& call : recorder.Calls())
    {
      mode |= call.name == "glTexEnvi" && call.args[1] == double(GL_TEXTURE_ENV_MODE) && call.args[2] == double(c.mode);
      combine |= call.name == "glTexEnvi" && call.args[1] == double(GL_COMBINE_RGB) && call.args[2] == double(c.combine);
    }
    EXPECT_TRUE(mode);
    EXPECT_TRUE(combine);
  }
}

TEST_F(TextureCombinersGLTest, UnitCaches)
{
  const TextureID a = m_Device->CreateTextureID(), b = m_Device->CreateTextureID();
  // Parameters go to unit 0's binding.
  m_Device->SetTexture(1, b, kTexDim2D);
  GLCallRecorder recorder;
  m_Device->SetTextureParams(a, kTexDim2D, kTexFilterTrilinear, kTexWrapRepeat, 1, false, 0);
  EXPECT_EQ(m_Device->GetState().units[0].boundTexture, int64_t(a));
  GLint mag = 0, min = 0;
  // The query reads the texture bound to the active unit, so it also shows that the parameters
  // reached this texture and not the one on unit 1.
  gGL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
  gGL.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
  EXPECT_EQ(mag, GL_LINEAR);
  // Trilinear is requested, yet minification is plain GL_LINEAR: a mipmap filter would make a
  // texture without its full level chain incomplete.
  EXPECT_EQ(min, GL_LINEAR);

  // Texgen is sent once per change.
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  recorder.Clear();
  m_Device->SetTexture(0, a, kTexDim2D);
  m_Device->SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, identity);
  m_Device->SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, identity);
  // One call each for S and T, the two coordinates that sphere mapping generates; the repeated
  // transform adds none.
  EXPECT_EQ(recorder.Count("glTexGeni"), 2u);
  EXPECT_TRUE(gGL.glIsEnabled(GL_TEXTURE_GEN_S));
  m_Device->SetTextureTransform(0, kTexDim2D, kTexGenDisabled, true, identity);
  EXPECT_FALSE(gGL.glIsEnabled(GL_TEXTURE_GEN_S));

  // Deleting a texture bound on two units resets both units.
  m_Device->SetTexture(1, a, kTexDim2D);
  // GL itself drops a deleted texture from the units that hold it and may hand its name out again.
  // A stale cached id would make the bind of a reused name look redundant.
  m_Device->DeleteTexture(a);
  EXPECT_EQ(m_Device->GetState().units[0].boundTexture, -1);
  EXPECT_EQ(m_Device->GetState().units[1].boundTexture, -1);
  EXPECT_EQ(m_Device->GetState().units[1].enabledDimension, -1);
  m_Device->DeleteTexture(b);
}

TEST_F(TextureCombinersGLTest, PassStagesMakeCombiners)
{
  TexEnvBinding stages[3];
  stages[0].colorCombiner = Word(kModulate, kTexture, kPrimary);
  stages[1].colorCombiner = Word(kAdd, kPrevious, kConstant);
  stages[1].hasConstantColor = true;
  stages[1].constantColor.components[0].SetLiteral(0.25f);
  gGraphicsCaps.maxTexUnits = 2;
  // Three stages do not fit into the two units set above, so no handle is made.
  EXPECT_EQ(m_Device->CreateTextureCombiners(3, stages, nullptr, false, false), nullptr);
  TextureCombinersHandle combiners = m_Device->CreateTextureCombiners(2, stages, nullptr, false, false);
  ASSERT_NE(combiners, nullptr);
  m_Device->SetTextureCombiners(combiners, nullptr);
  EXPECT_EQ(m_Device->GetState().units[0].colorCombiner, int64_t(stages[0].colorCombiner));
  EXPECT_EQ(m_Device->GetState().units[1].colorCombiner, int64_t(stages[1].colorCombiner));
  GLfloat constant[4] = {};
  // The environment colour belongs to the active unit, so the query has to switch to unit 1, and
  // it switches back afterwards.
  gGL.glActiveTextureARB(GL_TEXTURE1);
  gGL.glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
  gGL.glActiveTextureARB(GL_TEXTURE0);
  EXPECT_FLOAT_EQ(constant[0], 0.25f);
  m_Device->DeleteTextureCombiners(combiners);
  // Deleting also clears the caller's handle, which guards against using it again.
  EXPECT_EQ(combiners, nullptr);

  gGraphicsCaps.gl.hasTextureEnvDot3 = false;
  // A single stage fits the units, so here it is the dot3 word without its extension that is
  // refused.
  stages[0].colorCombiner = Word(kDot3RGB, kTexture, kPrevious);
  EXPECT_EQ(m_Device->CreateTextureCombiners(1, stages, nullptr, false, false), nullptr);
}
}

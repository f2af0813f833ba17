/*
 * Runs ARB assembly and GLSL programs on a live GL device and judges them by pixels read back from
 * a 64 by 64 frame, by recorded GL calls and by the state the device keeps for its stages. A
 * typical test builds a SubProgram from text, binds it with SetShaders, sends values through a
 * MaterialPropertyBlock, draws a full-screen quad and unbinds. Fog is set before SetShaders,
 * because binding is where a fog variant is needed, and parameters are sent after it, because they
 * go to the programs then bound.
 */
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Support/LogCapture.h"

#include <memory>

// ARB and GLSL programs on the device: compiling, binding, fog variants, parameters.
namespace
{
// Position comes from four dot products with the rows of the matrix, and the colour from local
// parameter 0 alone, so the immediate colour has no effect. The write of result.position matters
// for fog: the fog variant takes its fog coordinate from it.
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
// Multiplies the interpolated colour by this stage's own local parameter 0. Vertex and fragment
// programs have separate local parameters, so index 0 in both does not clash.
const char kArbFragment[] =
  "!!ARBfp1.0\n"
  "MUL result.color, fragment.color, program.local[0];\n"
  "END\n";

// One text holds both stages, and a VERTEX or FRAGMENT define selects the half to compile. GLSL
// wants #version ahead of other statements, so the define has to be placed after that line, not
// simply put in front of the text.
const char kGlsl[] =
  "#version 120\n"
  "uniform vec4 _Color;\n"
  "#ifdef VERTEX\n"
  "void main() {\n"
  "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
  "}\n"
  "#endif\n"
  "#ifdef FRAGMENT\n"
  "void main() {\n"
  "  gl_FragColor = _Color;\n"
  "}\n"
  "#endif\n";

class ProgramsGL : public GLDeviceTest
{
protected:
  // A skip or a fatal failure in the base SetUp returns only from that function, so the state is
  // tested again here before the device is touched.
  void SetUp() override
  {
    GLDeviceTest::SetUp();
    if (IsSkipped() || m_Device == nullptr)
      return;
    ASSERT_NE(MakeWindowContext(), nullptr);
    PrepareFlatFrame(*m_Device);
  }

  // Builds a program from its text and reports a null result as a test failure. EXPECT is used
  // because the ASSERT macros need a function returning void.
  std::unique_ptr<SubProgram> Make(const char* text, ShaderErrors& errors)
  {
    auto sub = std::make_unique<SubProgram>();
    sub->SetGpuProgram(m_Device->CreateGpuProgram(*sub, EngineString(text), errors));
    EXPECT_NE(sub->GetGpuProgram(), nullptr) << text;
    // The failure is already recorded at this point. An empty ARB program is put in its place so
    // that callers can dereference GetGpuProgram and the test ends with a message rather than a
    // crash.
    if (sub->GetGpuProgram() == nullptr)
      sub->SetGpuProgram(new ArbGpuProgramGL(EngineString(), kProgramKindARBVertex));
    return sub;
  }
  // A GLSL text behind its header.
  std::unique_ptr<SubProgram> MakeGlsl(const char* text, ShaderErrors& errors)
  {
    return Make((std::string("!!GLSL\n") + text).c_str(), errors);
  }

  // Sends a single named value to the bound programs, so it has to follow SetShaders. With fewer
  // than four columns the vector is still added whole and then its property is narrowed.
  void Send(const char* name, const Vector4f& value, int columns = 4)
  {
    MaterialPropertyBlock block;
    if (columns == 4)
      block.AddVector(FastPropertyName(name).index, value);
    else
    {
      block.AddVector(FastPropertyName(name).index, value);
      // The property is copied and only its column count changes, while the buffer still holds all
      // four floats. With columns at 3 the device is told to send three of them, as a vec3 uniform
      // needs.
      const MaterialPropertyBlock::Property p = block.GetProperties()[0];
      MaterialPropertyBlock::Property narrowed = p;
      narrowed.cols = uint8_t(columns);
      block.Assign(&narrowed, 1, block.GetBuffer(), block.GetBufferSize());
    }
    m_Device->SetGpuProgramParameters(block);
  }

  // The corners at -1 and 1 fill the clip volume under identity matrices, so the centre pixel is
  // covered. The default depth of 0.5 is what puts the fog tests half way into a range from 0 to
  // 1. White leaves a tint unchanged when a program multiplies by the vertex colour.
  void Quad(float z = 0.5f)
  {
    m_Device->ImmediateColor(1, 1, 1, 1);
    m_Device->ImmediateBegin(kPrimitiveQuads);
    m_Device->ImmediateVertex(-1, -1, z);
    m_Device->ImmediateVertex(1, -1, z);
    m_Device->ImmediateVertex(1, 1, z);
    m_Device->ImmediateVertex(-1, 1, z);
    m_Device->ImmediateEnd();
  }
};

// Looks only at the pixel in column 32, row 32, and ignores alpha. The default tolerance of 1
// absorbs rounding: 0.5 * 255 is 127.5, which a driver may store as 127 or 128.
void ExpectColor(const std::vector<uint8_t>& pixels, int r, int g, int b, int tolerance = 1)
{
  const uint8_t* p = PixelAt(pixels, 64, 32, 32);
  EXPECT_NEAR(p[0], r, tolerance);
  EXPECT_NEAR(p[1], g, tolerance);
  EXPECT_NEAR(p[2], b, tolerance);
}

// The expected colour is the product of both tints: 0.8 * 0.5 = 0.4 gives 102, 1.0 * 0.5 gives
// about 128, and 0 * 1 gives 0. A stage that missed its parameter would therefore change the
// result.
TEST_F(ProgramsGL, ArbPairDrawsWithLocalParameters)
{
  ShaderErrors errors;
  auto vertex = Make(kArbVertex, errors);
  auto fragment = Make(kArbFragment, errors);
  ASSERT_TRUE(vertex->GetGpuProgram()->IsSupported());
  ASSERT_TRUE(fragment->GetGpuProgram()->IsSupported());
  // ARB programs address parameters by number and the text carries no property names, so the test
  // ties each name to local parameter 0, four columns wide, by hand.
  vertex->GetParams().AddVectorParam(0, 4, "_VertexTint");
  fragment->GetParams().AddVectorParam(0, 4, "_FragmentTint");
  m_Device->SetShaders(vertex.get(), fragment.get(), nullptr);
  EXPECT_TRUE(m_Device->IsShaderActive(kShaderVertex));
  EXPECT_TRUE(m_Device->IsShaderActive(kShaderFragment));
  // One block serves both stages: each program picks out the name registered in its own parameter
  // list.
  MaterialPropertyBlock block;
  block.AddVector(FastPropertyName("_VertexTint").index, Vector4f(0.8f, 1.0f, 0.0f, 1.0f));
  block.AddVector(FastPropertyName("_FragmentTint").index, Vector4f(0.5f, 0.5f, 1.0f, 1.0f));
  m_Device->SetGpuProgramParameters(block);
  Quad();
  std::vector<uint8_t> pixels = ReadPixels();
  ExpectColor(pixels, 102, 128, 0);
  ExpectMatchesReference("arb_pair", pixels, 64, 64);

  // The same pair again binds nothing.
  GLCallRecorder recorder;
  m_Device->SetShaders(vertex.get(), fragment.get(), nullptr);
  EXPECT_EQ(recorder.Count("glBindProgramARB") + recorder.Count("glEnable"), 0u);
  // Three null programs return the device to fixed function, which must show both in its own
  // record and in GL's enable flag.
  m_Device->SetShaders(nullptr, nullptr, nullptr);
  EXPECT_FALSE(m_Device->IsShaderActive(kShaderVertex));
  EXPECT_FALSE(gGL.glIsEnabled(GL_VERTEX_PROGRAM_ARB));
}

TEST_F(ProgramsGL, ArbRefusals)
{
  // The two refusals differ in where they happen. A program above the shader level is turned down
  // before any GL call, while a syntax error is only found by handing the text to the driver.
  const struct
  {
    const char* what;
    std::string text;
    int shaderLevel;
    bool makesGLCalls;
    const char* console;
  } cases[] = {
    {"3.0 program below shader level 30", std::string("3.0-") + kArbFragment, 20, false, nullptr},
    {"compile error", "!!ARBfp1.0\nNOTANINSTRUCTION result.color;\nEND\n", 30, true, "ARB shader compile error: "},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    gGraphicsCaps.shaderLevel = c.shaderLevel;
    GLCallRecorder recorder;
    // The compile error is expected on standard output, so that is captured around Make. The
    // capture ends before any assertion, which keeps failure messages out of it.
    testing::internal::CaptureStdout();
    ShaderErrors errors;
    auto sub = Make(c.text.c_str(), errors);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(sub->GetGpuProgram(), nullptr);
    EXPECT_FALSE(sub->GetGpuProgram()->IsSupported());
    EXPECT_EQ(!recorder.Calls().empty(), c.makesGLCalls);
    if (c.console != nullptr)
    {
      EXPECT_NE(out.find(c.console), std::string::npos) << out;
      // The console output has to contain the program text too, so that the failing instruction
      // can be found.
      EXPECT_NE(out.find("NOTANINSTRUCTION"), std::string::npos);
    }
  }
  // A 3.0 program at level 30 compiles without its prefix.
  gGraphicsCaps.shaderLevel = 30;
  // The driver accepts the text only if it begins with the !!ARBfp1.0 header, so support here
  // proves that the 3.0- prefix was taken off first.
  ShaderErrors errors;
  auto sub = Make((std::string("3.0-") + kArbFragment).c_str(), errors);
  EXPECT_TRUE(sub->GetGpuProgram()->IsSupported());
}

TEST_F(ProgramsGL, ArbFogVariantsAreBuiltOncePerMode)
{
  ShaderErrors errors;
  auto vertex = Make(kArbVertex, errors);
  auto fragment = Make(kArbFragment, errors);
  vertex->GetParams().AddVectorParam(0, 4, "_VertexTint");
  fragment->GetParams().AddVectorParam(0, 4, "_FragmentTint");
  std::vector<std::vector<uint8_t>> linear;
  // Recording starts after both base programs are compiled, so the count of program strings below
  // covers fog variants only.
  GLCallRecorder recorder;
  // Mode 1 comes round again after mode 2, which shows that a variant is kept while another is in
  // use: the third pass must compile nothing and draw the same pixels as the first.
  for (int mode : {1, 2, 1})
  {
    PrepareFlatFrame(*m_Device);
    GfxFogParams fog = {mode, Vector4f(0, 0, 1, 1), 0.0f, 1.0f, 1.0f};
    m_Device->EnableFog(fog);
    m_Device->SetShaders(vertex.get(), fragment.get(), nullptr);
    MaterialPropertyBlock block;
    block.AddVector(FastPropertyName("_VertexTint").index, Vector4f(1, 0, 0, 1));
    block.AddVector(FastPropertyName("_FragmentTint").index, Vector4f(1, 1, 1, 1));
    m_Device->SetGpuProgramParameters(block);
    Quad(0.5f);
    if (mode == 1)
      linear.push_back(ReadPixels());
  }
  // Two modes, each a vertex and a fragment variant.
  EXPECT_EQ(recorder.Count("glProgramStringARB"), 4u);
  ArbGpuProgramGL* program = static_cast<ArbGpuProgramGL*>(fragment->GetGpuProgram());
  // Modes 1 and 2 were bound and have names. Mode 3 was never enabled, so its name is still 0:
  // variants are built on demand, not all at once.
  EXPECT_NE(program->GetProgramName(1), 0u);
  EXPECT_NE(program->GetProgramName(2), 0u);
  EXPECT_EQ(program->GetProgramName(3), 0u);
  ASSERT_EQ(linear.size(), 2u);
  EXPECT_EQ(linear[0], linear[1]);
  // Half way into linear fog from 0 to 1: red turned half blue.
  ExpectColor(linear[0], 128, 0, 128, 3);
  ExpectMatchesReference("arb_linear_fog", linear[0], 64, 64);
  m_Device->SetShaders(nullptr, nullptr, nullptr);
}

// When a program cannot or need not be given fog, the variant asked for is the base program
// itself, so both names must be equal for each mode.
TEST_F(ProgramsGL, FragmentProgramWithItsOwnFogKeepsTheBase)
{
  ShaderErrors errors;
  auto fragment = Make("!!ARBfp1.0\nOPTION ARB_fog_exp;\nMOV result.color, fragment.color;\nEND\n", errors);
  auto vertex = Make("!!ARBvp1.0\nMOV result.color, vertex.color;\nEND\n", errors);
  ArbGpuProgramGL* fp = static_cast<ArbGpuProgramGL*>(fragment->GetGpuProgram());
  ArbGpuProgramGL* vp = static_cast<ArbGpuProgramGL*>(vertex->GetGpuProgram());
  ASSERT_TRUE(fp->IsSupported());
  ASSERT_TRUE(vp->IsSupported());
  for (int mode = 1; mode <= 3; ++mode)
  {
    // The text already asks for fog through its OPTION line, and adding more would apply fog
    // twice.
    EXPECT_EQ(fp->GetFogVariant(mode), fp->GetProgramName(0));
    // No write of result.position: nothing to copy into the fog coordinate.
    EXPECT_EQ(vp->GetFogVariant(mode), vp->GetProgramName(0));
  }
}

// With fog on, the name bound to the stage is that of a variant and not of the base program, so
// destruction has to recognise the variant's name as well.
TEST_F(ProgramsGL, DestroyingABoundVariantForgetsTheStage)
{
  ShaderErrors errors;
  auto fragment = Make(kArbFragment, errors);
  GfxFogParams fog = {kFogLinear, Vector4f(0, 0, 1, 1), 0.0f, 1.0f, 1.0f};
  m_Device->EnableFog(fog);
  m_Device->SetShaders(nullptr, fragment.get(), nullptr);
  ASSERT_TRUE(m_Device->IsShaderActive(kShaderFragment));
  // release gives the program up to the device, which destroys it. Keeping it in the unique_ptr
  // would delete it a second time at the end of the test.
  m_Device->DestroySubProgram(fragment.release());
  EXPECT_FALSE(m_Device->IsShaderActive(kShaderFragment));
  // The next program's bind is sent even if the driver reuses the names.
  auto next = Make(kArbFragment, errors);
  GLCallRecorder recorder;
  // If the stage still remembered the destroyed name and the driver handed out that name again,
  // the bind would be taken for a repeat and dropped. The check is for at least one bind because
  // building the fog variant may bind as well.
  m_Device->SetShaders(nullptr, next.get(), nullptr);
  EXPECT_GE(recorder.Count("glBindProgramARB"), 1u);
  m_Device->SetShaders(nullptr, nullptr, nullptr);
}

// The fog factor at depth 0.5 is 2^-(0.6006^2) = 2^-0.3607, about 0.779. Red keeps 0.779 * 255 =
// 199 and the blue fog adds the other 56.
TEST_F(ProgramsGL, GlslWithVersionLineCompilesAndFogs)
{
  ShaderErrors errors;
  auto program = MakeGlsl(kGlsl, errors);
  // The first compile message is shown on failure, and the empty check avoids reading an entry
  // that does not exist.
  ASSERT_TRUE(program->GetGpuProgram()->IsSupported()) << (errors.GetEntries().empty() ? "" : errors.GetEntries()[0].message.c_str());
  GfxFogParams fog = {kFogExp2, Vector4f(0, 0, 1, 1), 0.0f, 1.0f, 1.0f};
  m_Device->EnableFog(fog);
  // A GLSL program is passed in the vertex slot alone, since it carries the fragment stage too.
  // Binding it with fog on is what creates the variant handle checked below.
  m_Device->SetShaders(program.get(), nullptr, nullptr);
  GlslProgramGL* glsl = static_cast<GlslProgramGL*>(program->GetGpuProgram());
  EXPECT_NE(glsl->GetProgramHandle(kFogExp2), 0u);
  Send("_Color", Vector4f(1, 0, 0, 1));
  Quad(0.5f);
  std::vector<uint8_t> pixels = ReadPixels();
  // exp2(-(1.2011224 * 0.5)^2) of red is left, the rest is blue.
  ExpectColor(pixels, 199, 0, 56, 3);
  ExpectMatchesReference("glsl_exp2_fog", pixels, 64, 64);
  m_Device->SetShaders(nullptr, nullptr, nullptr);
}

// GL rejects a four-component upload to a vec3 uniform and leaves the old value, so the right
// colour proves that the column count was followed: 0.2, 0.4 and 0.6 times 255 are 51, 102 and
// 153.
TEST_F(ProgramsGL, PendingPropertiesSendTheirColumns)
{
  ShaderErrors errors;
  auto program = MakeGlsl(
    "uniform vec3 _Tint;\n#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n"
    "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(_Tint, 1.0); }\n#endif\n",
    errors);
  ASSERT_TRUE(program->GetGpuProgram()->IsSupported());
  m_Device->DisableFog();
  m_Device->SetShaders(program.get(), nullptr, nullptr);
  Send("_Tint", Vector4f(0.2f, 0.4f, 0.6f, 1.0f), 3);
  Quad(0.0f);
  ExpectColor(ReadPixels(), 51, 102, 153);
  m_Device->SetShaders(nullptr, nullptr, nullptr);
}

// A GLSL program drives both stages by itself, so the ARB fragment program passed along with it is
// not rebound. The fragment stage's record must keep the name it had, or later comparisons against
// it would be wrong.
TEST_F(ProgramsGL, GlslLeavesTheFragmentStagesArbBinding)
{
  ShaderErrors errors;
  auto arb = Make(kArbFragment, errors);
  auto glsl = MakeGlsl(kGlsl, errors);
  m_Device->DisableFog();
  m_Device->SetShaders(nullptr, arb.get(), nullptr);
  const int64_t arbName = m_Device->GetState().stages[kShaderFragment].name;
  m_Device->SetShaders(glsl.get(), arb.get(), nullptr);
  EXPECT_EQ(m_Device->GetState().stages[kShaderVertex].kind, int(kProgramKindGLSL));
  EXPECT_EQ(m_Device->GetState().stages[kShaderFragment].name, arbName);
  m_Device->SetShaders(nullptr, nullptr, nullptr);
}

TEST_F(ProgramsGL, AnArbPairBuiltWhileGlslIsInUseTakesOverFromIt)
{
  ShaderErrors errors;
  auto glsl = MakeGlsl(kGlsl, errors);
  m_Device->DisableFog();
  m_Device->SetShaders(glsl.get(), nullptr, nullptr);
  // Red on screen first proves that the GLSL program is really drawing before the ARB pair
  // replaces it.
  Send("_Color", Vector4f(1, 0, 0, 1));
  Quad();
  ExpectColor(ReadPixels(), 255, 0, 0);
  // Building the pair binds its names behind the stage cache, with the GLSL program still
  // in use: the pair's bind must take the GLSL program off.
  auto vertex = Make(kArbVertex, errors);
  auto fragment = Make(kArbFragment, errors);
  vertex->GetParams().AddVectorParam(0, 4, "_VertexTint");
  fragment->GetParams().AddVectorParam(0, 4, "_FragmentTint");
  // In GL a GLSL program in use overrides enabled ARB programs. If it stayed in use, the second
  // quad would come out as 255, 0, 0 again instead of 102, 128, 0.
  m_Device->SetShaders(vertex.get(), fragment.get(), nullptr);
  MaterialPropertyBlock block;
  block.AddVector(FastPropertyName("_VertexTint").index, Vector4f(0.8f, 1.0f, 0.0f, 1.0f));
  block.AddVector(FastPropertyName("_FragmentTint").index, Vector4f(0.5f, 0.5f, 1.0f, 1.0f));
  m_Device->SetGpuProgramParameters(block);
  Quad();
  ExpectColor(ReadPixels(), 102, 128, 0);
  m_Device->SetShaders(nullptr, nullptr, nullptr);
}

// Each case has its own scope, so its log capture, error list and program are gone before the next
// one starts.
TEST_F(ProgramsGL, GlslErrorsAndLimits)
{
  {
    ShaderErrors errors;
    auto program = MakeGlsl("#ifdef VERTEX\nvoid main() {\n  gl_Position = undefinedThing;\n}\n#endif\n"
                        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n",
                        errors);
    EXPECT_FALSE(program->GetGpuProgram()->IsSupported());
    ASSERT_EQ(errors.GetEntries().size(), 1u);
    // rfind with position 0 can only match at the start, so this checks the prefix. The single
    // entry also shows that the valid fragment half added no error.
    EXPECT_EQ(errors.GetEntries()[0].message.rfind("GLSL Error in Vertex Shader: ", 0), 0u);
    // Line 5 of the compiled text: the define, the header's line end, the section
    // marker, main, the statement.
    EXPECT_EQ(errors.GetEntries()[0].line, 5);
  }
  {
    // The array has 150 elements and is cut to 99 with one log line, yet the program stays usable.
    // The parameters are named _Weights0 to _Weights98, one per element.
    LogCapture log;
    ShaderErrors errors;
    auto program = MakeGlsl("uniform float _Weights[150];\n#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n"
                        "#ifdef FRAGMENT\nvoid main() { float s = 0.0; for (int i = 0; i < 150; ++i) s += _Weights[i];\n"
                        "  gl_FragColor = vec4(s); }\n#endif\n",
                        errors);
    ASSERT_TRUE(program->GetGpuProgram()->IsSupported());
    EXPECT_EQ(log.Count("GLSL: array sizes larger than 99 not supported"), 1u);
    const auto& values = program->GetParams().GetValueParams();
    EXPECT_EQ(values.size(), 99u);
    GpuProgramParamList& params = program->GetParams();
    const auto* first = params.FindVectorParam(FastPropertyName("_Weights0").index);
    const auto* last = params.FindVectorParam(FastPropertyName("_Weights98").index);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // A distance of 98 between the first and last index shows that the elements lie one after
    // another.
    EXPECT_EQ(last->index - first->index, 98);
    EXPECT_EQ(params.FindVectorParam(FastPropertyName("_Weights99").index), nullptr);
  }
  {
    LogCapture log;
    ShaderErrors errors;
    auto program = MakeGlsl("#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex + gl_SecondaryColor; }\n#endif\n"
                        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n",
                        errors);
    ASSERT_TRUE(program->GetGpuProgram()->IsSupported());
    // An attribute with no matching channel is logged and skipped and does not make the program
    // unsupported. The exact mask below shows that only the position is fed.
    EXPECT_EQ(log.Count("Unrecognized vertex attribute: gl_SecondaryColor"), 1u);
    const ChannelTargetsGL& targets = static_cast<GlslProgramGL*>(program->GetGpuProgram())->GetAttributeTargets();
    EXPECT_EQ(targets.source[kClientTargetVertex], kShaderChannelVertex);
    EXPECT_EQ(targets.mask, 1u << kClientTargetVertex);
  }
  {
    // Two samplers against a limit of one unit make the program unsupported without an error
    // entry, as nothing failed to compile. Both are read in the shader, because a linker may drop
    // unused ones. The limit is lowered in the last case so that the programs before it are not
    // affected.
    gGraphicsCaps.maxTexImageUnits = 1;
    ShaderErrors errors;
    auto program = MakeGlsl("uniform sampler2D a; uniform sampler2D b;\n#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n"
                        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = texture2D(a, vec2(0.0)) + texture2D(b, vec2(0.0)); }\n#endif\n",
                        errors);
    EXPECT_FALSE(program->GetGpuProgram()->IsSupported());
    EXPECT_TRUE(errors.GetEntries().empty());
  }
}

TEST_F(ProgramsGL, DrawsSendTheWorldMatrixAndItsInverse)
{
  // The quad is moved by _Object2World; _World2Object brings a world point back.
  ShaderErrors errors;
  auto program = MakeGlsl(
    "uniform mat4 _Object2World;\nuniform mat4 _World2Object;\n#ifdef VERTEX\nvarying vec4 back;\n"
    "void main() { vec4 w = _Object2World * gl_Vertex; back = _World2Object * w; gl_Position = w; }\n#endif\n"
    "#ifdef FRAGMENT\nvarying vec4 back;\nvoid main() { gl_FragColor = vec4(0.0, 1.0, abs(back.x) < 0.51 ? 1.0 : 0.0, 1.0); }\n#endif\n",
    errors);
  ASSERT_TRUE(program->GetGpuProgram()->IsSupported());
  m_Device->DisableFog();
  m_Device->SetShaders(program.get(), nullptr, nullptr);
  Matrix4x4f world = Matrix4x4f::Identity();
  // Matrices are stored by column, so element 12 is the x translation.
  world[12] = 0.5f;   // half the screen to the right
  m_Device->SetWorldMatrix(world);
  m_Device->ImmediateBegin(kPrimitiveQuads);
  m_Device->ImmediateVertex(-0.5f, -0.5f, 0);
  m_Device->ImmediateVertex(0.5f, -0.5f, 0);
  m_Device->ImmediateVertex(0.5f, 0.5f, 0);
  m_Device->ImmediateVertex(-0.5f, 0.5f, 0);
  m_Device->ImmediateEnd();
  std::vector<uint8_t> pixels = ReadPixels();
  // Covered: x from 0 to 1 in clip space, i.e. columns 32 to 63.
  EXPECT_EQ(PixelAt(pixels, 64, 48, 32)[1], 255);
  EXPECT_EQ(PixelAt(pixels, 64, 48, 32)[2], 255);
  // Column 16 lies left of the moved quad and would be covered if the world matrix were not
  // applied.
  EXPECT_EQ(PixelAt(pixels, 64, 16, 32)[1], 0);
  m_Device->SetShaders(nullptr, nullptr, nullptr);
}

// While a fragment program is active GL ignores the fixed-function texture enables, so the device
// sets none and records -1 for unknown, though it still tracks the bound texture.
TEST_F(ProgramsGL, TexturesBoundUnderAFragmentProgramLeaveTheEnablesUnknown)
{
  ShaderErrors errors;
  auto fragment = Make(kArbFragment, errors);
  m_Device->DisableFog();
  m_Device->SetShaders(nullptr, fragment.get(), nullptr);
  const TextureID texture = m_Device->CreateTextureID();
  m_Device->SetTexture(0, texture, kTexDim2D);
  EXPECT_EQ(m_Device->GetState().units[0].enabledDimension, -1);
  EXPECT_EQ(m_Device->GetState().units[0].boundTexture, int64_t(texture));
  // The next fixed-function pass disables the stale targets and enables its own.
  m_Device->SetShaders(nullptr, nullptr, nullptr);
  GLCallRecorder recorder;
  // The same texture is set again. The bind alone could count as a repeat, but the unknown enable
  // state must still be settled with GL.
  m_Device->SetTexture(0, texture, kTexDim2D);
  EXPECT_GE(recorder.Count("glDisable"), 2u);
  EXPECT_TRUE(gGL.glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(gGL.glIsEnabled(GL_TEXTURE_CUBE_MAP));
  m_Device->DeleteTexture(texture);
}
}

namespace
{
// The tangent shown as a colour: zero tangents draw black.
const char kTangentColour[] =
  "#ifdef VERTEX\n"
  "attribute vec4 Tangent;\n"
  "varying vec4 t;\n"
  "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; t = Tangent; }\n"
  "#endif\n"
  "#ifdef FRAGMENT\n"
  "varying vec4 t;\n"
  "void main() { gl_FragColor = vec4(t.xyz, 1.0); }\n"
  "#endif\n";
}

// A generic attribute named TANGENT (in any case) takes the tangents at the location the
// program linked it to, in the base program and in its fog variants alike; a pass
// without a program feeds no generic attribute by a fixed rule.
TEST_F(ProgramsGL, GlslTangentAttributeIsFedWhereTheProgramLinkedIt)
{
  ShaderErrors errors;
  auto program = MakeGlsl(kTangentColour, errors);
  ASSERT_TRUE(program->GetGpuProgram()->IsSupported());
  GlslProgramGL* glsl = static_cast<GlslProgramGL*>(program->GetGpuProgram());
  // A location of -1 means the attribute is not active in the linked program, and it must be ruled
  // out before it is used as an array index below.
  const GLint location = gGL.glGetAttribLocationARB(glsl->GetProgramHandle(0), "Tangent");
  ASSERT_GE(location, 0);
  const ChannelTargetsGL& targets = glsl->GetAttributeTargets();
  EXPECT_EQ(targets.source[kClientTargetAttrib0 + location], kShaderChannelTangent);

  ChannelAssignments channels;
  channels.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTangent);
  const ChannelTargetsGL fromPass = ResolveChannelTargetsGL(channels);
  EXPECT_EQ(fromPass.mask, 1u << kClientTargetVertex) << "no program and no bound target: the tangent goes nowhere";
  // An explicit source on a generic slot routes the tangent without a program. The slot is then
  // set back to -1, for none, so that the next result can come only from the program's own
  // targets.
  channels.attributeSources[6] = kShaderChannelTangent;
  EXPECT_EQ(ResolveChannelTargetsGL(channels).source[kClientTargetAttrib0 + 6], kShaderChannelTangent);
  channels.attributeSources[6] = -1;
  const ChannelTargetsGL withProgram = ResolveChannelTargetsGL(channels, &targets);
  EXPECT_EQ(withProgram.source[kClientTargetAttrib0 + location], kShaderChannelTangent);

  // Every fog variant links the attribute where the base program has it.
  GfxFogParams fog = {kFogLinear, Vector4f(0, 0, 1, 1), 0.0f, 0.0f, 10.0f};
  m_Device->EnableFog(fog);
  m_Device->SetShaders(program.get(), nullptr, nullptr);
  const GLhandleARB variant = glsl->GetProgramHandle(kFogLinear);
  ASSERT_NE(variant, 0u);
  EXPECT_EQ(gGL.glGetAttribLocationARB(variant, "Tangent"), location);
  // The targets reported are those of the base program even while a variant is bound, which is
  // correct only because both have the attribute at the same location.
  EXPECT_EQ(m_Device->GetVertexProgramAttributes(), &targets);
  m_Device->SetShaders(nullptr, nullptr, nullptr);
  m_Device->DisableFog();
  EXPECT_EQ(m_Device->GetVertexProgramAttributes(), nullptr);
}

/*
 * Exercises the ES 2.0 device through its public calls and checks it from three sides: pixels read
 * back from a 64x64 window, the device's cached state, and the GL calls it sends. To see those
 * calls, a test swaps pointers in the global gGLES20 table for static functions that note their
 * arguments; most pass the call on through a saved copy of the table, which is put back
 * afterwards. The table, the capability record and the current device are global, so tests change
 * them freely but must restore them through a scope object, by hand, or through the fixture's
 * TearDown.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include "GfxDevice/gles20/GLES20TestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include <functional>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/GfxDevice/gles20/GLES20EntryPoints.h"
#include "Runtime/GfxDevice/gles20/CapsGLES20.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/gles20/GpuProgramsGLES20.h"
#include "Runtime/GfxDevice/gles20/TexturesGLES20.h"
#include "Runtime/GfxDevice/gles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/gles20/VertexBuffersGLES20.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include <cstring>
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Support/LogCapture.h"

// The ES 2.0 device on Mesa's ES context through EGL: creation, render states,
// programs and the generated fixed-function programs, read back as pixels.
namespace
{
// A few entry points counted while a test runs, then passed on.
struct CallCounts
{
  // The counters hold the number of calls, while the vectors keep the arguments in call order, so
  // a test can tell which capability was switched.
  int blendFuncSeparate = 0, blendEquationSeparate = 0, enable = 0, disable = 0, colorMask = 0, depthFunc = 0;
  int createProgram = 0;
  std::vector<GLenum> enabled, disabled, depthFuncs;
};
// GL entry points carry no user pointer, so the wrappers can reach their counters only through
// statics.
CallCounts s_Counts;
// The wrappers must call through this copy; going through gGLES20 would call the wrapper itself
// again without end.
GLES20EntryPoints s_Real;

void CountBlendFuncSeparate(GLenum a, GLenum b, GLenum c, GLenum d) { ++s_Counts.blendFuncSeparate; s_Real.glBlendFuncSeparate(a, b, c, d); }
void CountBlendEquationSeparate(GLenum a, GLenum b) { ++s_Counts.blendEquationSeparate; s_Real.glBlendEquationSeparate(a, b); }
void CountEnable(GLenum cap) { ++s_Counts.enable; s_Counts.enabled.push_back(cap); s_Real.glEnable(cap); }
void CountDisable(GLenum cap) { ++s_Counts.disable; s_Counts.disabled.push_back(cap); s_Real.glDisable(cap); }
void CountColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) { ++s_Counts.colorMask; s_Real.glColorMask(r, g, b, a); }
void CountDepthFunc(GLenum f) { ++s_Counts.depthFunc; s_Counts.depthFuncs.push_back(f); s_Real.glDepthFunc(f); }
GLuint CountCreateProgram() { ++s_Counts.createProgram; return s_Real.glCreateProgram(); }

// Counts the calls made during its lifetime. Two must not overlap: the second would save the
// wrappers as the real functions, and they would then call themselves.
class ScopedCallCounts
{
public:
  ScopedCallCounts()
  {
    // The copy has to be taken before the first pointer is replaced.
    s_Real = gGLES20;
    s_Counts = CallCounts();
    gGLES20.glBlendFuncSeparate = CountBlendFuncSeparate;
    gGLES20.glBlendEquationSeparate = CountBlendEquationSeparate;
    gGLES20.glEnable = CountEnable;
    gGLES20.glDisable = CountDisable;
    gGLES20.glColorMask = CountColorMask;
    gGLES20.glDepthFunc = CountDepthFunc;
    gGLES20.glCreateProgram = CountCreateProgram;
  }
  // Puts back the whole table, so any other change made to gGLES20 inside the scope is undone too.
  ~ScopedCallCounts() { gGLES20 = s_Real; }
};

// Googletest allows one stdout capture at a time, so run must not start another, which includes
// constructing a TestProgram.
std::string Capture(const std::function<void()>& run)
{
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout();
}

// A "!!GLES" program with the header already taken off, owned by a sub program.
struct TestProgram
{
  // Declared before the program because the program's constructor takes a reference to it.
  SubProgram owner;
  GlslProgramGLES20* program = nullptr;
  std::string output;
  explicit TestProgram(const std::string& text)
  {
    output = Capture([&] {
      // Compile messages go to stdout, so output holds the reason to print when IsSupported is
      // false.
      program = new GlslProgramGLES20(owner, EngineString(text.c_str()));
      owner.SetGpuProgram(program);
    });
  }
};

// Both stages live in one text and are selected by the VERTEX and FRAGMENT defines. GLSL wants
// #version ahead of everything but comments and blanks, so a stage define has to be placed after
// that line.
const char kFlatProgram[] =
  "#version 100\n"
  "#ifdef VERTEX\n"
  "attribute vec4 _glesVertex;\n"
  "uniform mat4 glstate_matrix_mvp;\n"
  "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
  "#endif\n"
  "#ifdef FRAGMENT\n"
  "uniform vec4 _Color;\n"
  "void main() { gl_FragColor = _Color; }\n"
  "#endif\n";

// Relies on SetUp having created the device: the text was captured there and the capabilities were
// filled in on the way.
TEST_F(GLES20DeviceTest, CreatesTheDeviceWithItsCapabilities)
{
  EXPECT_NE(m_CreationOutput.find("Creating OpenGLES2.0 graphics device\n"), std::string::npos);
  EXPECT_NE(m_CreationOutput.find("Renderer: "), std::string::npos);
  EXPECT_EQ(m_Device->GetRenderer(), kGfxRendererOpenGLES20);
  EXPECT_TRUE(m_Device->UsesOpenGLConventions());
  EXPECT_EQ(gGraphicsCaps.shaderLevel, 30);
  EXPECT_EQ(gGraphicsCaps.maxLights, 4);
  // Mesa reports far more combined units than ES 2.0 has: the record keeps 8.
  EXPECT_EQ(gGraphicsCaps.maxTexUnits, 8);
  EXPECT_EQ(gGraphicsCaps.maxTexImageUnits, 8);
  // A lower limit would make the device refuse programs whose attribute locations lie beyond it.
  EXPECT_EQ(gGraphicsCaps.gles20.maxAttributes, 16);
  EXPECT_TRUE(gGraphicsCaps.hasBlendOps);
  EXPECT_FALSE(gGraphicsCaps.gles20.isPowerVR);
  EXPECT_FALSE(gGraphicsCaps.gles20.isAdreno);
  EXPECT_NE(GetEGLContextGLES20().context, nullptr);
}

// The clear colour converts to bytes as 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153.
// Presenting comes last, so the check does not depend on what a swap leaves in the buffer.
TEST_F(GLES20DeviceTest, ClearsAndPresentsTheWindowSurface)
{
  m_Device->SetViewport(0, 0, 64, 64);
  const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  m_Device->Clear(kGfxClearAll, color, 1.0f, 0);
  const std::vector<uint8_t> pixels = ReadPixels();
  const uint8_t* p = PixelAt(pixels, 64, 10, 50);
  EXPECT_NEAR(p[0], 51, 1);
  EXPECT_NEAR(p[1], 102, 1);
  EXPECT_NEAR(p[2], 153, 1);
  m_Device->PresentFrame();
}

// State objects are shared: an equal description returns the same pointer, which lets the device
// recognise a repeated state cheaply.
TEST_F(GLES20DeviceTest, SameBlendObjectTwiceSendsNothing)
{
  GfxBlendState alpha;
  alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
  alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
  DeviceBlendState* object = m_Device->CreateBlendState(alpha);
  EXPECT_EQ(object, m_Device->CreateBlendState(alpha));
  // Counting begins after the object exists, so the numbers belong to SetBlendState alone.
  ScopedCallCounts counts;
  m_Device->SetBlendState(object, 0.5f);
  EXPECT_EQ(s_Counts.blendFuncSeparate, 1);
  EXPECT_EQ(s_Counts.enable, 1);
  // Later counts are compared with this snapshot, so a second call that sends anything shows up as
  // a difference.
  const CallCounts afterFirst = s_Counts;
  m_Device->SetBlendState(object, 0.5f);
  EXPECT_EQ(s_Counts.blendFuncSeparate, afterFirst.blendFuncSeparate);
  EXPECT_EQ(s_Counts.enable, afterFirst.enable);
  EXPECT_EQ(s_Counts.colorMask, afterFirst.colorMask);
  // A new reference only updates what the generated programs read.
  m_Device->SetBlendState(object, 0.25f);
  EXPECT_EQ(s_Counts.blendFuncSeparate, afterFirst.blendFuncSeparate);
  // The reference is 0.25 now although no GL call was made: it reaches the shader as a uniform and
  // is no part of the GL blend state.
  EXPECT_FLOAT_EQ(m_Device->GetState().alphaValue, 0.25f);
}

// The default blend description leaves the source unchanged, so the device can disable GL_BLEND
// instead of sending factors, but the write mask must still go out.
TEST_F(GLES20DeviceTest, OneZeroBlendTurnsBlendingOffAndKeepsTheMask)
{
  GfxBlendState blend;
  blend.srcBlend = kBlendSrcAlpha;
  blend.dstBlend = kBlendOneMinusSrcAlpha;
  // Blending has to be on first; otherwise the cached state would leave nothing to switch off and
  // the disable would not be seen.
  m_Device->SetBlendState(m_Device->CreateBlendState(blend), 0.0f);
  GfxBlendState opaque;
  // Differs from the full mask set before, so exactly one glColorMask call is expected.
  opaque.renderTargetWriteMask = kColorWriteR | kColorWriteA;
  ScopedCallCounts counts;
  m_Device->SetBlendState(m_Device->CreateBlendState(opaque), 0.0f);
  ASSERT_EQ(s_Counts.disabled.size(), 1u);
  EXPECT_EQ(s_Counts.disabled[0], GLenum(GL_BLEND));
  EXPECT_EQ(s_Counts.colorMask, 1);
  EXPECT_EQ(s_Counts.blendFuncSeparate, 0);
}

// With hasBlendOps set, both states send their equation, giving two calls; without it the device
// must not touch the equation at all, whatever blendOp says.
TEST_F(GLES20DeviceTest, BlendEquationsNeedTheMinMaxExtension)
{
  GfxBlendState add;
  add.srcBlend = add.dstBlend = add.srcBlendAlpha = add.dstBlendAlpha = kBlendOne;
  GfxBlendState sub = add;
  sub.blendOp = sub.blendOpAlpha = kBlendOpRevSub;
  for (bool minmax : {true, false})
  {
    SCOPED_TRACE(minmax);
    // Makes the cached equation unknown, so even the plain add of the first state is sent and
    // counted.
    m_Device->InvalidateState();
    gGraphicsCaps.hasBlendOps = minmax;
    ScopedCallCounts counts;
    m_Device->SetBlendState(m_Device->CreateBlendState(add), 0.0f);
    m_Device->SetBlendState(m_Device->CreateBlendState(sub), 0.0f);
    EXPECT_EQ(s_Counts.blendEquationSeparate, minmax ? 2 : 0);
  }
}

// The reset has two sides: uniforms read by generated programs go to neutral values, while the
// blend object that was current stays known.
TEST_F(GLES20DeviceTest, InvalidateStateGivesNeutralUniformsAndKeepsStateObjects)
{
  DeviceBlendState* blend = m_Device->CreateBlendState(GfxBlendState());
  m_Device->SetBlendState(blend, 0.0f);
  const float red[4] = {1, 0, 0, 1};
  m_Device->SetColor(red);
  m_Device->BeforeDrawCall(false);   // writes the colour into _glesFFColor
  m_Device->InvalidateState();
  int ffColor = -1, fogParams = -1, shininess = -1;
  // Turns names into indices; a failed lookup has to stop the test, as the indices are used right
  // below.
  ASSERT_TRUE(FindBuiltinVectorParam("_glesFFColor", &ffColor));
  ASSERT_TRUE(FindBuiltinVectorParam("_glesFogParams", &fogParams));
  ASSERT_TRUE(FindBuiltinVectorParam("_glesFrontMaterial.shininess", &shininess));
  const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
  // Red has a y of 0, so a y of 1 shows that the colour went back to white.
  EXPECT_EQ(values.GetVectorParam(ffColor).y, 1.0f);
  EXPECT_EQ(values.GetVectorParam(fogParams).x, 0.0f);
  // The shininess is carried in w of its vector.
  EXPECT_EQ(values.GetVectorParam(shininess).w, 1.0f);
  EXPECT_EQ(m_Device->GetState().currentBlend, blend);
  // A mode of -1 means unknown, so the next fog setting is not mistaken for a repeat.
  EXPECT_EQ(m_Device->GetFogParams().mode, -1);
}

// Compare function 1 ("never") must reject every fragment, not switch the test off.
TEST_F(GLES20DeviceTest, DepthNeverRejectsAndDepthOffPasses)
{
  const struct
  {
    int function;
    bool drawn;
  } cases[] = {{kFuncNever, false}, {kFuncDisabled, true}, {kFuncLess, true}, {kFuncGreater, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.function);
    // Repeated for each case, as it wipes the last quad and its depth. It also sets its own depth
    // state, so the one under test follows it.
    PrepareFlatFrame();
    GfxDepthState depth;
    depth.depthFunc = c.function;
    m_Device->SetDepthState(m_Device->CreateDepthState(depth));
    const float white[4] = {1, 1, 1, 1};
    m_Device->SetColor(white);
    // Tells the generated program to take the colour from SetColor, since DrawQuad supplies
    // positions only.
    SetHasVertexColorsGLES20(false);
    DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.0f);
    const std::vector<uint8_t> pixels = ReadPixels();
    // The quad covers pixels 16 to 47 both ways, so the centre shows whether it was drawn.
    EXPECT_EQ(PixelAt(pixels, 64, 32, 32)[0], c.drawn ? 255 : 0);
  }
}

// glClear obeys the depth mask, so the device turns writes on for the clear. It then has to forget
// that the old state object is in force, or setting the same object again would be skipped and
// writes would stay on.
TEST_F(GLES20DeviceTest, DepthOnlyClearResendsTheDepthState)
{
  GfxDepthState depth;
  depth.depthWrite = false;
  DeviceDepthState* object = m_Device->CreateDepthState(depth);
  m_Device->SetDepthState(object);
  const float black[4] = {0, 0, 0, 0};
  m_Device->Clear(kGfxClearDepth, black, 1.0f, 0);
  EXPECT_EQ(m_Device->GetState().depthWrite, 1);
  m_Device->SetDepthState(object);
  EXPECT_EQ(m_Device->GetState().depthWrite, 0);
}

// With the workaround, a greater test against 0.01 is dropped from the key while 0.02 keeps it.
// Without the workaround even 0.01 stays, which shows that the flag decides and not the value
// alone.
TEST_F(GLES20DeviceTest, AlphaTestWorkaroundDropsTinyGreaterReferences)
{
  GfxBlendState blend;
  blend.alphaTest = kFuncGreater;
  DeviceBlendState* object = m_Device->CreateBlendState(blend);
  const struct
  {
    bool workaround;
    float reference;
    int key;
  } cases[] = {{true, 0.01f, 0}, {true, 0.02f, kFuncGreater}, {false, 0.01f, kFuncGreater}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.reference);
    gGraphicsCaps.gles20.alphaTestWorkaround = c.workaround;
    // The same blend object is set in each case, so the state is made unknown to keep a case from
    // resting on the one before.
    m_Device->InvalidateState();
    m_Device->SetBlendState(object, c.reference);
    FixedFunctionStateGLES20 key;
    m_Device->BuildFixedFunctionState(key);
    EXPECT_EQ(key.alphaTestFunction, c.key);
  }
}

// Light positions are stored after the view transform. The light at x 1 under a view that moves by
// +2 ends at x 3, and its w of 1 marks it as having a position.
TEST_F(GLES20DeviceTest, LightsInEyeSpaceAndTheirKey)
{
  Matrix4x4f view = Matrix4x4f::Identity();
  view.Get(0, 3) = 2.0f;   // eye = world moved by +2 in x
  m_Device->SetViewMatrix(view);
  GfxVertexLight point = {};
  point.position = Vector4f(1, 0, 0, 1);
  point.color = Vector4f(1, 1, 1, 1);
  point.quadraticAttenuation = 0.5f;
  point.spotAngle = -1.0f;
  point.type = 2;
  m_Device->SetLight(0, point);
  // Switches off the slots from index 1 on, leaving one light. Call it after the lights are set,
  // as it fixes their number.
  m_Device->DisableLights(1);
  m_Device->SetFixedFunctionLighting(true, false, 0);
  const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
  EXPECT_FLOAT_EQ(values.GetVectorParam(kBuiltinVectorLightPosition0).x, 3.0f);
  EXPECT_FLOAT_EQ(values.GetVectorParam(kBuiltinVectorLightPosition0).w, 1.0f);
  const Vector4f atten = values.GetVectorParam(kBuiltinVectorLightAtten0);
  EXPECT_EQ(atten.x, -1.0f);
  EXPECT_EQ(atten.y, 1.0f);
  // The z of the attenuation vector carries the quadratic factor given above.
  EXPECT_EQ(atten.z, 0.5f);
  const Vector4f spot = values.GetVectorParam(kBuiltinVectorLightSpotDirection0);
  EXPECT_EQ(spot.z, 1.0f);
  FixedFunctionStateGLES20 key;
  m_Device->BuildFixedFunctionState(key);
  // One light is on, yet the key says 4: with a light that is not directional, the key does not
  // follow the exact count.
  EXPECT_EQ(key.lightCount, 4);
  EXPECT_EQ(key.onlyDirectionalLights, 0);

  // The same light as type 1, which the key treats as directional. Two of them give the exact
  // count 2, so the generated shader handles just those.
  GfxVertexLight sun = point;
  sun.type = 1;
  m_Device->SetLight(0, sun);
  m_Device->SetLight(1, sun);
  m_Device->DisableLights(2);
  FixedFunctionStateGLES20 directional;
  m_Device->BuildFixedFunctionState(directional);
  EXPECT_EQ(directional.lightCount, 2);
  EXPECT_EQ(directional.onlyDirectionalLights, 1);
  // More than the device has stays at four and clears no slot.
  m_Device->DisableLights(6);
  // Six is above the four lights of the device, so the count is clamped.
  EXPECT_EQ(m_Device->GetState().vertexLightCount, 4);
}

// The quad spans columns 16 to 47 but rows 16 to 39, so a picture flipped top to bottom would not
// match the reference.
TEST_F(GLES20DeviceTest, GeneratedProgramDrawsTheConstantColour)
{
  PrepareFlatFrame();
  const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  m_Device->SetColor(orange);
  SetHasVertexColorsGLES20(false);
  DrawQuad(-0.5f, -0.5f, 0.5f, 0.25f);
  const FixedFunctionCacheSizesGLES20 sizes = GetFixedFunctionCacheSizesGLES20();
  // One program for one key; the count starts at zero because TearDown clears the caches after
  // each test.
  EXPECT_EQ(sizes.programs, 1u);
  ExpectMatchesGLES20Reference("constant_colour_quad", ReadPixels(), 64, 64);
}

// Without SetColor since the reset, a colourless draw is white, not the cache's
// "unknown" value (which would be transparent black).
TEST_F(GLES20DeviceTest, ColourlessDrawBeforeAnySetColorIsWhite)
{
  PrepareFlatFrame();
  // Forgets the states set above, so the frame is prepared a second time, this time with no
  // SetColor before the draw.
  m_Device->InvalidateState();
  PrepareFlatFrame();
  SetHasVertexColorsGLES20(false);
  DrawQuad(-1, -1, 1, 1);
  const std::vector<uint8_t> pixels = ReadPixels();
  const uint8_t* p = PixelAt(pixels, 64, 32, 32);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[2], 255);
}

// Programs are cached by the whole key, shaders by the part of the key that concerns their stage.
// Two keys that differ in the alpha test alone thus need two programs and two fragment shaders but
// one vertex shader.
TEST_F(GLES20DeviceTest, KeysShareTheShadersOfTheirUnchangedPart)
{
  PrepareFlatFrame();
  const float white[4] = {1, 1, 1, 1};
  m_Device->SetColor(white);
  SetHasVertexColorsGLES20(false);
  DrawQuad(-1, -1, 1, 1);
  // An alpha test changes only the fragment part of the key.
  GfxBlendState blend;
  blend.alphaTest = kFuncGreater;
  // Set after PrepareFlatFrame, which has installed a blend state without an alpha test.
  m_Device->SetBlendState(m_Device->CreateBlendState(blend), 0.5f);
  DrawQuad(-1, -1, 1, 1);
  const FixedFunctionCacheSizesGLES20 sizes = GetFixedFunctionCacheSizesGLES20();
  EXPECT_EQ(sizes.programs, 2u);
  EXPECT_EQ(sizes.vertexShaders, 1u);
  EXPECT_EQ(sizes.fragmentShaders, 2u);
  // The second key's program is current, and a redraw with it makes nothing new.
  DrawQuad(-1, -1, 1, 1);
  // The count stays at 2 when the key repeats, so a draw with an unchanged state compiles nothing.
  EXPECT_EQ(GetFixedFunctionCacheSizesGLES20().programs, 2u);
}

// The text begins with #version, so the stage define must be added behind it for the compile to
// succeed.
TEST_F(GLES20DeviceTest, VersionFirstProgramCompilesAndDraws)
{
  TestProgram p(kFlatProgram);
  ASSERT_TRUE(p.program->IsSupported()) << p.output;
  PrepareFlatFrame();
  PropertySheet sheet;
  // Properties are looked up by the index of their name; the uniform _Color in the shader and this
  // entry in the sheet meet through it.
  const int color = FastPropertyName("_Color").index;
  sheet.SetVector(color, Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
  m_Device->SetShaders(&p.owner, nullptr, &sheet);
  EXPECT_TRUE(m_Device->IsShaderActive(kShaderVertex));
  // Covers the lower left quarter, pixels 0 to 31 both ways, so (10, 10) is green and (50, 50)
  // keeps the black of the clear.
  DrawQuad(-1.0f, -1.0f, 0.0f, 0.0f);
  const std::vector<uint8_t> pixels = ReadPixels();
  EXPECT_EQ(PixelAt(pixels, 64, 10, 10)[1], 255);
  EXPECT_EQ(PixelAt(pixels, 64, 50, 50)[1], 0);
  // Name 0 stands for the program without fog, which is the one in use while fog is off.
  EXPECT_EQ(m_Device->GetState().currentProgram, int(p.program->GetProgramName(0)));
}

// GL reports a uniform array as one active uniform; the parameter list must split it, so c[4]
// becomes c0 to c3, each with its own location.
TEST_F(GLES20DeviceTest, UniformArraysGiveOneParameterPerElement)
{
  // All four elements are used in the sum, since a compiler may drop elements that nothing reads.
  TestProgram p("#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform vec4 c[4];\n"
                "void main() { gl_Position = _glesVertex + c[0] + c[1] + c[2] + c[3]; }\n#endif\n"
                "#ifdef FRAGMENT\nuniform vec4 single[1];\nvoid main() { gl_FragColor = single[0]; }\n#endif\n");
  ASSERT_TRUE(p.program->IsSupported()) << p.output;
  GpuProgramParamList& params = p.owner.GetParams();
  const GLuint program = p.program->GetProgramName(0);
  for (int k = 0; k < 4; ++k)
  {
    SCOPED_TRACE(k);
    const GpuProgramParamList::ValueParameter* param = params.FindVectorParam(FastPropertyName(("c" + std::to_string(k)).c_str()).index);
    ASSERT_NE(param, nullptr);
    // The expected location comes from asking GL for the element itself, for example c[2] for the
    // parameter c2.
    EXPECT_EQ(param->index, gGLES20.glGetUniformLocation(program, ("c[" + std::to_string(k) + "]").c_str()));
    EXPECT_EQ(param->colCount, 4);
  }
  // An array of length one is still an array: it gives single0 and nothing beyond it.
  EXPECT_NE(params.FindVectorParam(FastPropertyName("single0").index), nullptr);
  EXPECT_EQ(params.FindVectorParam(FastPropertyName("single1").index), nullptr);
}

// The limit is the 8 units kept in the capability record, not what the driver offers, so eight
// samplers pass and nine are refused.
TEST_F(GLES20DeviceTest, MoreSamplersThanUnitsIsNotSupported)
{
  auto text = [](int samplers) {
    std::string fragment = "#ifdef FRAGMENT\n";
    std::string sum = "vec4(0.0)";
    for (int i = 0; i < samplers; ++i)
    {
      // Each sampler is declared and also read in the sum, because one that is not read is no
      // active uniform and would not count.
      fragment += "uniform sampler2D t" + std::to_string(i) + ";\n";
      sum += " + texture2D(t" + std::to_string(i) + ", vec2(0.5))";
    }
    fragment += "void main() { gl_FragColor = " + sum + "; }\n#endif\n";
    return "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n" + fragment;
  };
  TestProgram eight(text(8));
  EXPECT_TRUE(eight.program->IsSupported()) << eight.output;
  EXPECT_EQ(eight.owner.GetParams().GetTextureParams().size(), 8u);
  TestProgram nine(text(9));
  EXPECT_FALSE(nine.program->IsSupported());
}

// Two refusals that reach IsSupported by different ways: a shader that does not compile, and one
// that is correct but needs more attributes than the device has.
TEST_F(GLES20DeviceTest, CompileErrorsAreReportedAndRefused)
{
  TestProgram bad("#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = nonsense; }\n#endif\n"
                  "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
  EXPECT_FALSE(bad.program->IsSupported());
  // The message goes to stdout, which TestProgram captured while it was compiling.
  EXPECT_NE(bad.output.find("-------- GLSL error: "), std::string::npos);
  EXPECT_NE(bad.output.find("GLES20: failed to compile vertex shader:\n"), std::string::npos);
  // Every attribute location must exist on the device.
  gGraphicsCaps.gles20.maxAttributes = 3;
  TestProgram wide("#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                   "void main() { gl_Position = _glesVertex + _glesMultiTexCoord0; }\n#endif\n"
                   "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
  // The source is valid GLSL, so the refusal comes from the lowered limit. TearDown restores the
  // capability record.
  EXPECT_FALSE(wide.program->IsSupported());
}

// Linear fog keeps (end - z) / (end - start) of the surface colour: (10 - 0) / 20 = 0.5. Half blue
// and half red fog give about 128 in both channels.
TEST_F(GLES20DeviceTest, FogVariantDrawsFoggedThroughTheDevice)
{
  TestProgram p(kFlatProgram);
  ASSERT_TRUE(p.program->IsSupported()) << p.output;
  PrepareFlatFrame();
  PropertySheet sheet;
  sheet.SetVector(FastPropertyName("_Color").index, Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
  GfxFogParams fog = {};
  fog.mode = kFogLinear;
  fog.color = Vector4f(1.0f, 0.0f, 0.0f, 1.0f);
  fog.start = -10.0f;   // clip z 0 lies halfway: half fog colour
  fog.end = 10.0f;
  m_Device->EnableFog(fog);
  m_Device->SetShaders(&p.owner, nullptr, &sheet);
  DrawQuad(-1, -1, 1, 1);
  // The fogged variant has its own GL program beside the one under name 0; a name other than zero
  // shows that it was made.
  EXPECT_NE(p.program->GetProgramName(kFogLinear), 0u);
  const std::vector<uint8_t> pixels = ReadPixels();
  const uint8_t* centre = PixelAt(pixels, 64, 32, 32);
  EXPECT_NEAR(centre[0], 128, 2);
  EXPECT_NEAR(centre[2], 128, 2);
}

// A variant that cannot be made draws with the program as written, and is not tried again.
TEST_F(GLES20DeviceTest, FailedFogVariantUsesTheUnfoggedProgram)
{
  // The source declares _zentu_FogColor itself. As written it links, but the fogged form made from
  // it is expected to fail.
  TestProgram p("#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
                "#ifdef FRAGMENT\nuniform vec3 _zentu_FogColor;\nvoid main() { gl_FragColor = vec4(_zentu_FogColor, 1.0); }\n#endif\n");
  ASSERT_TRUE(p.program->IsSupported()) << p.output;
  PrepareFlatFrame();
  PropertySheet sheet;
  GfxFogParams fog = {};
  fog.mode = kFogExp;
  fog.density = 0.1f;
  m_Device->EnableFog(fog);
  m_Device->SetShaders(&p.owner, nullptr, &sheet);
  // Created after the plain program, so the count covers the attempts at the variant alone.
  ScopedCallCounts counts;
  // The variant is built during the draw, and the capture swallows the messages of the failing
  // build.
  Capture([&] { DrawQuad(-1, -1, 1, 1); });
  EXPECT_EQ(s_Counts.createProgram, 1);   // the one attempt
  EXPECT_EQ(m_Device->GetState().currentProgram, int(p.program->GetProgramName(0)));
  DrawQuad(-1, -1, 1, 1);
  // The failure is remembered: a second draw with the same fog creates no further program.
  EXPECT_EQ(s_Counts.createProgram, 1);
  EXPECT_EQ(m_Device->GetState().currentProgram, int(p.program->GetProgramName(0)));
  const std::vector<uint8_t> pixels = ReadPixels();
  EXPECT_EQ(PixelAt(pixels, 64, 32, 32)[3], 255);   // drawn, not lost
}

// The block's yellow overrides the sheet for the first draw, on the left half. The second draw, on
// the right, has to return to the sheet's blue, so the device must resend the value the block
// replaced.
TEST_F(GLES20DeviceTest, PropertyBlockReachesTheNextDrawOnly)
{
  TestProgram p(kFlatProgram);
  ASSERT_TRUE(p.program->IsSupported()) << p.output;
  PrepareFlatFrame();
  PropertySheet sheet;
  const int color = FastPropertyName("_Color").index;
  sheet.SetVector(color, Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
  m_Device->SetShaders(&p.owner, nullptr, &sheet);
  MaterialPropertyBlock block;
  block.AddPropertyVector(color, Vector4f(1.0f, 1.0f, 0.0f, 1.0f));
  // Given after SetShaders, which supplies the sheet that the block overrides.
  m_Device->SetGpuProgramParameters(block);
  DrawQuad(-1, -1, 0, 1);
  DrawQuad(0, -1, 1, 1);
  const std::vector<uint8_t> pixels = ReadPixels();
  // Column 10 belongs to the first quad and column 50 to the second.
  EXPECT_EQ(PixelAt(pixels, 64, 10, 32)[0], 255);
  EXPECT_EQ(PixelAt(pixels, 64, 10, 32)[2], 0);
  EXPECT_EQ(PixelAt(pixels, 64, 50, 32)[0], 0);
  EXPECT_EQ(PixelAt(pixels, 64, 50, 32)[2], 255);
}

// ---------------------------------------------------------------- creation failures

class GLES20CreationTest : public GLES20DeviceTest
{
protected:
  // No device of its own; the base's tear-down still puts the record and hooks back.
  void SetUp() override { m_SavedCaps = gGraphicsCaps; }
};

// The window hook reports null, so creation must return null and leave no EGL display behind.
TEST_F(GLES20CreationTest, NoWindowGivesNoDevice)
{
  // The capture is opened by hand because ASSERT_TRUE returns from the function it stands in and
  // so would not end the test from inside a lambda.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(LoadGLES20Libraries());
  testing::internal::GetCapturedStdout();
  static const GLES20WindowSources kNoWindow = {MainWindow, GetClosing, SetClosing};
  s_Window = nullptr;
  // Kept in the fixture's member, so TearDown puts the earlier hooks back.
  m_PreviousSources = SetGLES20WindowSources(&kNoWindow);
  std::string logged;
  const std::string output = Capture([&] { EXPECT_EQ(CreateGfxDeviceGLES20Backend(false), nullptr); });
  (void)output;
  EXPECT_EQ(GetEGLContextGLES20().display, nullptr);
}

// Mimics a driver that accepts the request and finds nothing: the call succeeds with a count of
// zero.
EGLBoolean ChooseNothing(EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint* count)
{
  *count = 0;
  return EGL_TRUE;
}

// A config list that matches nothing is a failure even when the call succeeds, and
// the shell's closing flag is back afterwards.
TEST_F(GLES20CreationTest, NoMatchingConfigFailsAndRestoresTheClosingFlag)
{
  testing::internal::CaptureStdout();
  ASSERT_TRUE(LoadGLES20Libraries());
  testing::internal::GetCapturedStdout();
  WindowCreateParams params;
  m_Window = m_Windows.CreateWindow(params);
  // A real window is supplied, so creation gets past the window check and as far as choosing a
  // config.
  s_Window = m_Window.get();
  s_Closing = false;
  static const GLES20WindowSources kSources = {MainWindow, GetClosing, SetClosing};
  m_PreviousSources = SetGLES20WindowSources(&kSources);
  const auto real = gGLES20.eglChooseConfig;
  // Replaced after the libraries are loaded, since loading fills the table.
  gGLES20.eglChooseConfig = ChooseNothing;
  const std::string output = Capture([&] { EXPECT_EQ(CreateGfxDeviceGLES20Backend(false), nullptr); });
  // Put back before the checks, so the later teardown and tests see the real function.
  gGLES20.eglChooseConfig = real;
  EXPECT_NE(output.find("eglChooseConfig failed\n"), std::string::npos) << output;
  EXPECT_FALSE(s_Closing);
  EXPECT_EQ(GetEGLContextGLES20().context, nullptr);
}

// Each half names one library that exists and one that does not, so the message shows which of the
// two was missed. The expected texts name the libraries with a dll ending, whatever file was asked
// for.
TEST(GLES20EntryPoints, MissingLibraryIsReported)
{
  SetGLES20LibraryFiles("libEGL.so.1", "libNoSuchGLES.so.9");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(LoadGLES20Libraries());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't find libGLESv2.dll\n");
  SetGLES20LibraryFiles("libNoSuchEGL.so.9", "libGLESv2.so.2");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(LoadGLES20Libraries());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't find libEGL.dll\n");
  // Clears the file names again, because the tests that follow load the libraries without naming
  // any.
  SetGLES20LibraryFiles(nullptr, nullptr);
}

// The loader prints a line per entry point, so the positions of two known lines in the output tell
// the order of the two libraries.
TEST(GLES20EntryPoints, EglFirstThenTheESLibrary)
{
  testing::internal::CaptureStdout();
  ASSERT_TRUE(LoadGLES20Libraries());
  const std::string output = testing::internal::GetCapturedStdout();
  const size_t egl = output.find("  loaded EGL: eglGetError\n");
  const size_t gles = output.find("  loaded GLES2: glActiveTexture\n");
  ASSERT_NE(egl, std::string::npos);
  ASSERT_NE(gles, std::string::npos);
  EXPECT_LT(egl, gles);
  EXPECT_NE(gGLES20.glUseProgram, nullptr);
  EXPECT_NE(gGLES20.eglSwapBuffers, nullptr);
  // The ES 1.x names are not in the ES 2.0 library.
  EXPECT_EQ(gGLES20.glAlphaFunc, nullptr);
  // Checks the last name, so a table that lost or gained an entry without its name is noticed at
  // the end.
  EXPECT_STREQ(GetGLES20EntryPointName(kGLES20EntryPointCount - 1), "glGetBufferPointervOES");
}

// ---------------------------------------------------------------- the crash printer

TEST(ContextGLES20, CrashPrintsTheStackAndEndsWithAFailure)
{
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer's own signal handling does not let the printer run inside a crash handler";
#endif
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The crash has to happen in a child process, as raising SIGSEGV here would end the whole test
  // run.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    // Both stdout and stderr go into the pipe, so the report is seen whichever stream it uses.
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    // _exit leaves at once, without running the exit handlers or flushing the buffers inherited
    // from the parent. Code 90 means that the libraries did not load.
    if (!LoadGLES20Libraries())
      _exit(90);
    HeadlessWindowBackend windows;
    WindowCreateParams params;
    std::unique_ptr<PlatformWindow> window = windows.CreateWindow(params);
    CreateContextGLES20(window.get());   // installs the printer, whatever the context does
    // Sends out buffered text before the crash, since it would be lost if the process ended
    // without a flush.
    fflush(stdout);
    std::raise(SIGSEGV);
    // Reached only if the raise comes back, so the exit code 91 means that the handler did not end
    // the process.
    _exit(91);
  }
  // The parent must close its write end; while it stays open, read would never report the end of
  // the data.
  close(pipeFds[1]);
  std::string output;
  char buffer[4096];
  ssize_t n;
  // Reads to the end before waiting for the child: a child that filled the pipe would otherwise
  // block, and both would wait for ever.
  while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
    output.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A process killed by the signal does not count as exited, so this demands that the handler
  // ended it with an exit code.
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(WEXITSTATUS(status), 91);
  const size_t crash = output.find("Crash!!!\n");
  const size_t begin = output.find("\n========== Outputing stack ==================\n\n");
  const size_t end = output.find("\n========== End of Outputing stack ===========\n\n");
  ASSERT_NE(crash, std::string::npos) << output;
  ASSERT_NE(begin, std::string::npos) << output;
  ASSERT_NE(end, std::string::npos) << output;
  // The crash line must come before the stack banner.
  EXPECT_LT(crash, begin);
  // At least the raising frame lies between the banners.
  EXPECT_NE(output.substr(begin, end - begin).find(" 0: 0x"), std::string::npos) << output;
}
} // namespace

// ---------------------------------------------------------------- texture units and immediate mode

namespace
{
struct DrawCounts
{
  // One entry for each draw call, holding its vertex or index count, so a test can check how the
  // data was split.
  std::vector<int> arrays, elements;
};
DrawCounts s_Draws;
// Kept apart from s_Real, which belongs to the other set of wrappers.
GLES20EntryPoints s_RealDraws;
void CountDrawArrays(GLenum mode, GLint first, GLsizei count) { s_Draws.arrays.push_back(count); s_RealDraws.glDrawArrays(mode, first, count); }
void CountDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
  s_Draws.elements.push_back(count);
  s_RealDraws.glDrawElements(mode, count, type, indices);
}

// Works like ScopedCallCounts for the two draw calls, and must not overlap with another of its
// kind either.
class ScopedDrawCounts
{
public:
  ScopedDrawCounts()
  {
    s_RealDraws = gGLES20;
    s_Draws = DrawCounts();
    gGLES20.glDrawArrays = CountDrawArrays;
    gGLES20.glDrawElements = CountDrawElements;
  }
  ~ScopedDrawCounts() { gGLES20 = s_RealDraws; }
};

// Twelve stages are the most accepted here and thirteen are refused with a null handle, the stages
// themselves being default ones.
TEST_F(GLES20DeviceTest, CombinersNeedAnAttributePerStage)
{
  std::vector<TexEnvBinding> stages(13);
  TextureCombinersHandle thirteen = m_Device->CreateTextureCombiners(13, stages.data(), nullptr, false, false);
  EXPECT_EQ(thirteen, nullptr);
  TextureCombinersHandle twelve = m_Device->CreateTextureCombiners(12, stages.data(), nullptr, false, false);
  EXPECT_NE(twelve, nullptr);
  m_Device->DeleteTextureCombiners(twelve);
  // Deleting also sets the caller's handle to null, so it cannot be used again by mistake.
  EXPECT_EQ(twelve, nullptr);
}

// Follows the per-unit cache. The stage count is the highest used unit plus one, so using unit 3
// gives 4 although units 1 and 2 hold nothing.
TEST_F(GLES20DeviceTest, TextureUnitsCacheTheirBindings)
{
  GLuint textures[2];
  gGLES20.glGenTextures(2, textures);
  m_Device->SetTexture(0, textures[0], kTexDim2D);
  EXPECT_EQ(m_Device->GetState().textureStageCount, 1);
  m_Device->SetTexture(3, textures[1], kTexDim2D);
  EXPECT_EQ(m_Device->GetState().textureStageCount, 4);
  EXPECT_EQ(m_Device->GetState().activeTextureUnit, 3);
  GLint bound = 0;
  // Reads the binding of the active unit, which is unit 3 after the last SetTexture.
  gGLES20.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(GLuint(bound), textures[1]);
  // Eye-linear texgen on unit 3 needs positions; a sphere map on unit 0 normals.
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The texgen mode of a unit decides which vertex data the generated program needs, and the flags
  // are kept for each unit.
  m_Device->SetTextureTransform(3, kTexDim2D, kTexGenEyeLinear, true, identity);
  m_Device->SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, identity);
  EXPECT_TRUE(m_Device->IsPositionRequiredForTexGenUnit(3));
  EXPECT_FALSE(m_Device->IsPositionRequiredForTexGenUnit(0));
  EXPECT_TRUE(m_Device->IsNormalRequiredForTexGen());
  // Deleting a texture bound on a unit resets that unit, so the next bind is sent.
  m_Device->DeleteTexture(textures[1]);
  // A value of -1 is unknown. Without this reset, a new texture that was given the same GL name
  // would look as if it were bound already.
  EXPECT_EQ(m_Device->GetState().units[3].texture, -1);
  EXPECT_FALSE(m_Device->IsPositionRequiredForTexGenUnit(3));
  gGLES20.glDeleteTextures(1, &textures[0]);
}

// A batch must end on a whole primitive. The 6000 triangle vertices leave as 2046 + 2046 + 1908,
// all multiples of 3; the 3000 quad vertices as 2044 + 956, multiples of 4.
TEST_F(GLES20DeviceTest, ImmediateTrianglesAndQuadsAreSplitIntoWholePrimitives)
{
  PrepareFlatFrame();
  ScopedDrawCounts counts;
  m_Device->ImmediateBegin(kPrimitiveTriangles);
  for (int i = 0; i < 6000; ++i)
    m_Device->ImmediateVertex(0.0f, 0.0f, 0.0f);
  m_Device->ImmediateEnd();
  EXPECT_EQ(s_Draws.arrays, (std::vector<int>{2046, 2046, 1908}));
  m_Device->ImmediateBegin(kPrimitiveQuads);
  for (int i = 0; i < 3000; ++i)
    m_Device->ImmediateVertex(0.0f, 0.0f, 0.0f);
  m_Device->ImmediateEnd();
  // Four vertices become two triangles with six indices, hence half the vertices times three: 3066
  // and 1434.
  EXPECT_EQ(s_Draws.elements, (std::vector<int>{2044 / 2 * 3, 956 / 2 * 3}));
  // Nothing collected: nothing sent.
  m_Device->ImmediateBegin(kPrimitiveQuads);
  m_Device->ImmediateEnd();
  // The size is still 2, so an empty Begin and End pair added no draw call.
  EXPECT_EQ(s_Draws.elements.size(), 2u);
}

// A buffer draw without colours leaves the constant colour in charge; the immediate
// vertices that follow must still show their own colours.
TEST_F(GLES20DeviceTest, ImmediateColoursAfterAColourlessDraw)
{
  PrepareFlatFrame();
  const float blue[4] = {0, 0, 1, 1};
  m_Device->SetColor(blue);
  // Leaves the constant colour chosen, which is the condition that the immediate draw has to undo
  // by itself.
  SetHasVertexColorsGLES20(false);
  DrawQuad(-1, -1, 1, 1);
  m_Device->ImmediateBegin(kPrimitiveQuads);
  const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  const float colors[4][3] = {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; ++i)
  {
    // The colour is current state and is taken over by the vertex that follows, so it has to be
    // set first.
    m_Device->ImmediateColor(colors[i][0], colors[i][1], colors[i][2], 1.0f);
    m_Device->ImmediateVertex(corners[i][0], corners[i][1], 0.0f);
  }
  m_Device->ImmediateEnd();
  const std::vector<uint8_t> pixels = ReadPixels();
  EXPECT_EQ(PixelAt(pixels, 64, 4, 4)[2], 255);     // the blue background quad
  // The inner quad spans rows 16 to 47. Row 18 lies about 8 percent up, so red is still near 235.
  EXPECT_GT(PixelAt(pixels, 64, 32, 18)[0], 200);   // red at the bottom edge
  EXPECT_GT(PixelAt(pixels, 64, 32, 46)[1], 200);   // green at the top edge
  // Blue is 0 in the centre, so the inner quad replaced the blue one there.
  EXPECT_EQ(PixelAt(pixels, 64, 32, 32)[2], 0);
  ExpectMatchesGLES20Reference("immediate_colours_after_colourless_draw", pixels, 64, 64);
}

// Units 0 to 7 are valid. A value for unit 8 or -1 has to be dropped; clamping 8 to the last unit
// would leave 9 in unit 7, which is checked.
TEST_F(GLES20DeviceTest, ImmediateTexCoordOfAnInvalidUnitChangesNothing)
{
  m_Device->ImmediateTexCoord(2, 0.25f, 0.5f, 0.0f);
  m_Device->ImmediateTexCoord(8, 9.0f, 9.0f, 9.0f);
  m_Device->ImmediateTexCoord(-1, 9.0f, 9.0f, 9.0f);
  EXPECT_EQ(m_Device->GetState().immediate.current.texCoords[2][0], 0.25f);
  EXPECT_EQ(m_Device->GetState().immediate.current.texCoords[7][0], 0.0f);
}
} // namespace

// ---------------------------------------------------------------- textures and combiners

namespace
{
// The sources a combiner stage can read. The numbers go straight into the bit fields made by Word.
enum { kPrevious = 0, kTexture = 1, kConstant = 2, kPrimary = 3 };
enum { kReplace = 0, kModulate = 1, kAdd = 2 };
// Packs a stage: the first source in bits 16 to 23, the operation in bits 8 to 15 and the second
// source in bits 0 to 7, with bit 24 set. Modulating texture by primary gives 0x01010103.
uint32_t Word(int op, int sourceA, int sourceB)
{
  return (1u << 24) | (uint32_t(sourceA) << 16) | (uint32_t(op) << 8) | uint32_t(sourceB);
}

// The alpha is taken as given, like the three colour channels.
ShaderVectorValue Constant(float r, float g, float b, float a)
{
  ShaderVectorValue value;
  const float v[4] = {r, g, b, a};
  for (int i = 0; i < 4; ++i)
    value.components[i].value = v[i];
  return value;
}

// The desktop device's combiner picture, drawn by the generated program: the texel
// (0.8, 0.6, 0.4) times the vertex colour 0.5, plus the second stage's constant.
TEST_F(GLES20DeviceTest, ModulateThenAddConstant)
{
  // Sets up an opaque frame, so the pixel read at the end is the combiner result itself, without
  // blending.
  PrepareFlatFrame();
  const TextureID texture = m_Device->CreateTextureID();
  const uint8_t texel[4] = {204, 153, 102, 255};
  m_Device->UploadTexture2D(texture, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  TexEnvBinding stages[2];
  // Stage 0 multiplies the texel by the vertex colour; stage 1 adds its constant to that result.
  // The alpha passes through both from the vertex colour.
  stages[0].colorCombiner = Word(kModulate, kTexture, kPrimary);
  stages[0].alphaCombiner = Word(kReplace, kPrimary, kPrimary);
  stages[1].colorCombiner = Word(kAdd, kPrevious, kConstant);
  stages[1].alphaCombiner = Word(kReplace, kPrevious, kPrevious);
  stages[1].constantColor = Constant(0.19f, 0.1f, 0.1f, 0.0f);
  TextureCombinersHandle combiners = m_Device->CreateTextureCombiners(2, stages, nullptr, true, false);
  ASSERT_NE(combiners, nullptr);
  m_Device->SetTextureCombiners(combiners, nullptr);
  m_Device->SetTexture(0, texture, kTexDim2D);
  m_Device->SetTexture(1, texture, kTexDim2D);
  // Set once before the vertices, so all four corners share it.
  m_Device->ImmediateColor(0.5f, 0.5f, 0.5f, 1.0f);
  m_Device->ImmediateBegin(kPrimitiveQuads);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners)
  {
    // The same coordinate at every corner: the texture is a single texel, and 0.5 is its centre.
    m_Device->ImmediateTexCoordAll(0.5f, 0.5f, 0);
    m_Device->ImmediateVertex(c[0], c[1], 0);
  }
  m_Device->ImmediateEnd();
  const std::vector<uint8_t> pixels = ReadPixels();
  const uint8_t* p = PixelAt(pixels, 64, 32, 32);
  // Red is 0.8 * 0.5 + 0.19 = 0.59, about 150; green 0.6 * 0.5 + 0.1 = 0.4, about 102; blue 0.4 *
  // 0.5 + 0.1 = 0.3, about 76. The tolerance covers the rounding of 0.5 to a byte.
  EXPECT_NEAR(p[0], 151, 2);
  EXPECT_NEAR(p[1], 101, 2);
  EXPECT_NEAR(p[2], 76, 2);
  m_Device->DeleteTextureCombiners(combiners);
  m_Device->DeleteTexture(texture);
}

// Formats the driver cannot take arrive converted: ARGB32 as RGBA32, DXT decoded
// when the compressed formats are hidden (with the warning, once per upload).
TEST_F(GLES20DeviceTest, UnsupportedFormatsAreConvertedOnUpload)
{
  // ARGB32 stores alpha first, so the bytes 255, 204, 153, 102 mean red 204. The DXT1 end colours
  // expand as 25 * 255 / 31 = 206, 36 * 255 / 63 = 146 and 12 * 255 / 31 = 99, and the zero index
  // bits choose the first of them for every texel.
  const struct
  {
    int format;
    std::vector<uint8_t> data;
    const char* warning;
    int r, g, b;
  } cases[] = {
    {kTexFormatARGB32, {255, 204, 153, 102}, nullptr, 204, 153, 102},
    // One DXT1 block of a single colour: 565 (25, 36, 12).
    {kTexFormatDXT1, {0x8C, 0xCC, 0x8C, 0xCC, 0, 0, 0, 0}, "WARNING: DXT texture format is not supported, decompressing texture\n",
     206, 146, 99},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.format);
    // Hides the format even where the driver has it, so the decoding path runs on any machine.
    gGraphicsCaps.supportsTextureFormat[kTexFormatDXT1] = false;
    PrepareFlatFrame();
    const TextureID texture = m_Device->CreateTextureID();
    const std::string output = Capture([&] {
      // A DXT1 block is 8 bytes for 4 x 4 texels, while the other case is one texel of 4 bytes.
      m_Device->UploadTexture2D(texture, kTexDim2D, c.data.data(), int(c.data.size()), c.format == kTexFormatDXT1 ? 4 : 1,
                                c.format == kTexFormatDXT1 ? 4 : 1, c.format, 1, 0, 0, 0, 0);
    });
    // The ARGB32 case expects empty output: reordering its channels gives no warning.
    EXPECT_EQ(output, c.warning != nullptr ? c.warning : "");
    m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
    TexEnvBinding stage;
    // Replacing by the texture makes the pixel equal to the converted texel, with no vertex colour
    // mixed in.
    stage.colorCombiner = Word(kReplace, kTexture, kTexture);
    stage.alphaCombiner = Word(kReplace, kTexture, kTexture);
    TextureCombinersHandle combiners = m_Device->CreateTextureCombiners(1, &stage, nullptr, false, false);
    m_Device->SetTextureCombiners(combiners, nullptr);
    m_Device->SetTexture(0, texture, kTexDim2D);
    m_Device->ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
    {
      m_Device->ImmediateTexCoordAll(0.5f, 0.5f, 0);
      m_Device->ImmediateVertex(corner[0], corner[1], 0);
    }
    m_Device->ImmediateEnd();
    const std::vector<uint8_t> pixels = ReadPixels();
    const uint8_t* p = PixelAt(pixels, 64, 32, 32);
    EXPECT_NEAR(p[0], c.r, 2);
    EXPECT_NEAR(p[1], c.g, 2);
    EXPECT_NEAR(p[2], c.b, 2);
    m_Device->DeleteTextureCombiners(combiners);
    m_Device->DeleteTexture(texture);
  }
}

// Sizes round up to whole blocks: DXT1 8 x 8 is 4 blocks of 8 bytes, and DXT5 1 x 1 still takes a
// block of 16. PVRTC has a minimum, so 4 x 4 counts as 16 x 8 at 2 bits or 8 x 8 at 4 bits, 32
// bytes either way. ETC1 4 x 8 is 2 blocks of 8.
TEST(TexturesGLES20, CompressedImageSizes)
{
  const struct
  {
    int format, width, height, bytes;
  } cases[] = {{kTexFormatDXT1, 8, 8, 32}, {kTexFormatDXT3, 8, 8, 64}, {kTexFormatDXT5, 1, 1, 16},
               {kTexFormatPVRTC2_RGB, 4, 4, 32}, {kTexFormatPVRTC4_RGBA, 4, 4, 32}, {kTexFormatETC1_RGB, 4, 8, 16}};
  for (const auto& c : cases)
    EXPECT_EQ(CompressedImageSizeGLES20(c.format, c.width, c.height), c.bytes) << c.format;
}
} // namespace

// ---------------------------------------------------------------- vertex buffers and the dynamic buffer

namespace
{
struct QuadMesh
{
  // The corners run anticlockwise from the lower left, and the indices cut the quad along its
  // diagonal from vertex 0 to vertex 2. The lower two are red and the upper two green.
  float positions[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  float normals[4][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  uint8_t colors[4][4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}};
  float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  uint16_t indices[6] = {0, 1, 2, 0, 2, 3};

  // The result points into this object and copies nothing, so the mesh must outlive the use of the
  // data.
  VertexUploadData Upload(bool withColors, bool withNormals, bool withUVs)
  {
    VertexUploadData data;
    data.vertexCount = 4;
    data.channelData[kShaderChannelVertex] = positions;
    if (withNormals)
      data.channelData[kShaderChannelNormal] = normals;
    if (withColors)
      data.channelData[kShaderChannelColor] = colors;
    if (withUVs)
      data.channelData[kShaderChannelTexCoord0] = uvs;
    return data;
  }
};

// Bit n of the mask stands for channel n, so callers build it with 1u << kShaderChannel values.
ChannelAssignments Channels(uint32_t mask)
{
  ChannelAssignments channels;
  channels.channelMask = mask;
  return channels;
}

// The vertex data is interleaved behind 32 bytes at the start of the buffer. Position and normal
// take 12 bytes and a texture coordinate 8, so the stride is 32 and the offsets are 32, 44 and 56.
TEST_F(GLES20DeviceTest, VertexDataStartsAtByte32)
{
  QuadMesh mesh;
  std::unique_ptr<VBO> vbo(m_Device->CreateVBO());
  VBOGLES20& es = static_cast<VBOGLES20&>(*vbo);
  es.UpdateVertexData(mesh.Upload(false, true, true));
  EXPECT_EQ(es.GetVertexStride(), 32);
  EXPECT_EQ(es.GetChannelOffset(kShaderChannelVertex), 32);
  EXPECT_EQ(es.GetChannelOffset(kShaderChannelNormal), 44);
  EXPECT_EQ(es.GetChannelOffset(kShaderChannelTexCoord0), 56);
  // A channel that was not uploaded has the offset -1, as 0 would be a number like any other.
  EXPECT_EQ(es.GetChannelOffset(kShaderChannelColor), -1);
  // 32 bytes in front plus 4 vertices of 32 bytes make 160.
  EXPECT_EQ(es.GetVertexDataSize(), 32u + 32u * 4u);
  // Dynamic mode rotates three buffers; back to static drops the two extra ones.
  vbo->SetVertexStreamMode(1);
  es.UpdateVertexData(mesh.Upload(false, true, true));
  // Index 2 is the third buffer of the rotation, so a name there shows that all three exist.
  EXPECT_NE(es.GetVertexBuffer(2), 0u);
  vbo->SetVertexStreamMode(0);
  es.UpdateVertexData(mesh.Upload(false, true, true));
  EXPECT_EQ(es.GetVertexBuffer(1), 0u);
  EXPECT_EQ(es.GetVertexBuffer(2), 0u);
  // Taken off the device's list before the unique_ptr deletes it.
  m_Device->UnregisterVBO(*vbo);
}

// Small and large requests go to separate rings. The limit of 16192 bytes still belongs to the
// small vertex ring, one byte more goes to the large one, and an index request of 100 bytes gets
// the large index ring.
TEST_F(GLES20DeviceTest, DynamicRingsByRequestSize)
{
  DynamicVBOGLES20& dynamic = static_cast<DynamicVBOGLES20&>(m_Device->GetDynamicVBO());
  EXPECT_EQ(dynamic.ChooseRing(&dynamic.m_SmallVertices, &dynamic.m_LargeVertices, 16192), &dynamic.m_SmallVertices);
  EXPECT_EQ(dynamic.ChooseRing(&dynamic.m_SmallVertices, &dynamic.m_LargeVertices, 16193), &dynamic.m_LargeVertices);
  EXPECT_EQ(dynamic.ChooseRing(&dynamic.m_SmallIndices, &dynamic.m_LargeIndices, 100), &dynamic.m_LargeIndices);
  // 33 small chunks: the 33rd lands in the first buffer again.
  for (int chunk = 0; chunk < 33; ++chunk)
  {
    void* vertices = nullptr;
    void* indices = nullptr;
    // Three vertices of 12 bytes and no indices, so the index pointer must come back null.
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 3, 0, kDrawTriangleStrip, &vertices, &indices));
    EXPECT_EQ(indices, nullptr);
    std::memset(vertices, 0, 36);
    dynamic.ReleaseChunk(3, 0);
    // Each chunk takes the next of 32 buffers: chunk 31 uses buffer 31 and chunk 32 uses buffer 0
    // again.
    EXPECT_EQ(dynamic.m_SmallVertices.inUse, chunk % 32);
  }
  EXPECT_EQ(dynamic.m_SmallVertices.inUse, 0);
}

// Quads are asked for without indices of their own. The 400 vertices are 100 quads or 200
// triangles, drawn with 600 indices from a buffer that the dynamic buffer keeps itself.
TEST_F(GLES20DeviceTest, QuadChunksDrawFromTheSharedIndexBuffer)
{
  PrepareFlatFrame();
  DynamicVBOGLES20& dynamic = static_cast<DynamicVBOGLES20&>(m_Device->GetDynamicVBO());
  void* vertices = nullptr;
  void* indices = nullptr;
  ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 400, 0, kDrawQuads, &vertices, &indices));
  std::memset(vertices, 0, 400 * 12);
  dynamic.ReleaseChunk(400, 0);
  // Begins after the chunk is filled, so the one recorded call is that of DrawChunk.
  ScopedDrawCounts counts;
  dynamic.DrawChunk(Channels(1u << kShaderChannelVertex), 200);
  EXPECT_EQ(s_Draws.elements, std::vector<int>{600});
  EXPECT_NE(dynamic.m_QuadIndexBuffer, 0u);
}

// The same frame through the three buffer set-ups the renderer string chooses.
std::vector<uint8_t> DrawBufferScene(GLES20DeviceTest& test, GfxDeviceGLES20& device, std::function<void()> prepare,
                                     std::function<std::vector<uint8_t>()> read)
{
  // The frame set-up and the read-back come in as functions because the fixture's own helpers are
  // protected and out of reach for a free function.
  prepare();
  QuadMesh mesh;
  const uint32_t colored = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
  std::unique_ptr<VBO> vbo(device.CreateVBO());
  vbo->UpdateVertexData(mesh.Upload(true, false, false));
  IndexUploadData index;
  index.indices = mesh.indices;
  index.indexCount = 6;
  vbo->UpdateIndexData(index);
  Matrix4x4f left = Matrix4x4f::Identity();
  // Moves the unit-sized quad by (-0.5, 0.5) into the upper left quarter. The second draw goes to
  // the upper right and the dynamic one below, so no draw hides another.
  left.Get(0, 3) = -0.5f;
  left.Get(1, 3) = 0.5f;
  device.SetWorldMatrix(left);
  vbo->DrawVBO(Channels(colored), 0, 6, kPrimitiveTriangles, 0, 4, 0, 0, 0);
  Matrix4x4f right = left;
  right.Get(0, 3) = 0.5f;
  device.SetWorldMatrix(right);
  // Takes its indices from the caller's memory instead of the uploaded index buffer, which is the
  // second path under test.
  vbo->DrawCustomIndexed(Channels(colored), mesh.indices, 6, kPrimitiveTriangles, 0, 4, 4, 0, 0, 0);
  // The dynamic vertices are written in clip space already, so the moved matrix must not apply to
  // them.
  device.SetWorldMatrix(Matrix4x4f::Identity());
  DynamicVBO& dynamic = device.GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  if (dynamic.GetChunk(colored, 4, 6, kDrawIndexedTriangles, &vertices, &indices))
  {
    uint8_t* v = static_cast<uint8_t*>(vertices);
    for (int i = 0; i < 4; ++i)
    {
      // Half the size and moved down: x from -0.25 to 0.25 and y from -0.75 to -0.25. Position and
      // colour are packed into 16 bytes per vertex, in channel order.
      const float p[3] = {mesh.positions[i][0] * 0.5f, mesh.positions[i][1] * 0.5f - 0.5f, 0.0f};
      std::memcpy(v + i * 16, p, 12);
      const uint8_t blue[4] = {0, 0, 255, 255};
      std::memcpy(v + i * 16 + 12, blue, 4);
    }
    // Six 16-bit indices are 12 bytes.
    std::memcpy(indices, mesh.indices, 12);
    dynamic.ReleaseChunk(4, 6);
    dynamic.DrawChunk(Channels(colored), 2);
  }
  // Has to come before the function returns, when the unique_ptr deletes the buffer.
  device.UnregisterVBO(*vbo);
  (void)test;
  return read();
}

// The families differ in how buffers are filled and drawn from, not in the picture: the first
// result is held against the stored reference, and the others must equal it byte for byte.
TEST_F(GLES20DeviceTest, RendererFamiliesDrawTheSamePixels)
{
  const struct
  {
    const char* family;
    bool powerVR, adreno;
  } families[] = {{"default", false, false}, {"PowerVR", true, false}, {"Adreno", false, true}};
  std::vector<uint8_t> first;
  for (const auto& f : families)
  {
    SCOPED_TRACE(f.family);
    // A new device per family: the dynamic buffer picks its set-up when it is made.
    SetGfxDevice(nullptr);
    delete m_Device;
    // Set before the creation so that the dynamic buffer can see the family when it is made.
    gGraphicsCaps.gles20.isPowerVR = f.powerVR;
    gGraphicsCaps.gles20.isAdreno = f.adreno;
    gGraphicsCaps.gles20.alphaTestWorkaround = f.powerVR || f.adreno;
    testing::internal::CaptureStdout();
    m_Device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20Backend(false));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(m_Device, nullptr);
    // Set again, because creating the device fills the capability record from the real driver.
    gGraphicsCaps.gles20.isPowerVR = f.powerVR;
    gGraphicsCaps.gles20.isAdreno = f.adreno;
    SetGfxDevice(m_Device);
    const std::vector<uint8_t> pixels = DrawBufferScene(*this, *m_Device, [&] { PrepareFlatFrame(); }, [&] { return ReadPixels(); });
    if (first.empty())
    {
      // Only the first family is compared with the file, within its tolerance; from then on the
      // pixels in memory are the measure.
      first = pixels;
      ExpectMatchesGLES20Reference("buffer_draws", pixels, 64, 64);
    }
    else
      EXPECT_EQ(pixels, first);
  }
}
} // namespace

namespace
{
// GUI text without a material of its own: an alpha-only glyph texture bound alone
// keeps the vertices' colour and takes the glyphs' alpha, as on desktop GL.
TEST_F(GLES20DeviceTest, AlphaOnlyTextureBoundAloneKeepsTheVertexColour)
{
  // The frame is black, so the half without coverage must stay black.
  PrepareFlatFrame();
  const TextureID texture = m_Device->CreateTextureID();
  // The whole 16 x 16 texture begins with alpha 0, and the upload below then fills its left 8
  // columns with 255.
  std::vector<uint8_t> empty(16 * 16, 0);
  m_Device->UploadTexture2D(texture, kTexDim2D, empty.data(), int(empty.size()), 16, 16, kTexFormatAlpha8, 1, 0, 0, 0, 0);
  m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  std::vector<uint8_t> glyph(8 * 16, 255);   // the left half covered
  m_Device->UploadTextureSubData2D(texture, glyph.data(), int(glyph.size()), 0, 0, 0, 8, 16, kTexFormatAlpha8, 0);
  GfxBlendState blend;
  // The alpha that comes from the texture becomes visible through blending: 255 shows the vertex
  // colour and 0 the background.
  blend.srcBlend = blend.srcBlendAlpha = kBlendSrcAlpha;
  blend.dstBlend = blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
  m_Device->SetBlendState(m_Device->CreateBlendState(blend), 0.0f);
  m_Device->SetTexture(0, texture, kTexDim2D);
  // Position, colour and texture coordinate in channel order, 24 bytes without gaps, which is the
  // layout the chunk expects for this mask, so the array can be copied whole.
  struct Vertex
  {
    float position[3];
    uint8_t color[4];
    float uv[2];
  } vertices[4] = {{{-1, -1, 0}, {255, 255, 0, 255}, {0, 0}}, {{1, -1, 0}, {255, 255, 0, 255}, {1, 0}},
                   {{1, 1, 0}, {255, 255, 0, 255}, {1, 1}}, {{-1, 1, 0}, {255, 255, 0, 255}, {0, 1}}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
  DynamicVBO& dynamic = m_Device->GetDynamicVBO();
  void* v = nullptr;
  void* i = nullptr;
  ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, kDrawIndexedTriangles, &v, &i));
  std::memcpy(v, vertices, sizeof(vertices));
  std::memcpy(i, indices, sizeof(indices));
  dynamic.ReleaseChunk(4, 6);
  ChannelAssignments channels = Channels(mask);
  // The mask only says that the coordinates are in the vertices; this connects them to texture
  // unit 0.
  channels.texCoordSources[0] = kShaderChannelTexCoord0;
  dynamic.DrawChunk(channels, 2);
  const std::vector<uint8_t> pixels = ReadPixels();
  // Column 16 lies in the covered left half and column 48 in the empty right one.
  const uint8_t* covered = PixelAt(pixels, 64, 16, 32);
  const uint8_t* clear = PixelAt(pixels, 64, 48, 32);
  EXPECT_EQ(covered[0], 255);
  EXPECT_EQ(covered[1], 255);
  EXPECT_EQ(covered[2], 0);
  EXPECT_EQ(clear[0], 0);
}
} // namespace

// ---------------------------------------------------------------- render surfaces

namespace
{
// Fills the viewport with the texture, its first row at the bottom. The stage replaces the colour,
// so neither vertex colour nor lighting takes part, and the combiners can go as soon as
// ImmediateEnd has drawn.
void DrawTexturedScreen(GfxDeviceGLES20& device, TextureID texture)
{
  TexEnvBinding stage;
  stage.colorCombiner = Word(kReplace, kTexture, kTexture);
  stage.alphaCombiner = Word(kReplace, kTexture, kTexture);
  TextureCombinersHandle combiners = device.CreateTextureCombiners(1, &stage, nullptr, false, false);
  device.SetTextureCombiners(combiners, nullptr);
  device.SetTexture(0, texture, kTexDim2D);
  device.ImmediateBegin(kPrimitiveQuads);
  const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
  for (const auto& c : corners)
  {
    device.ImmediateTexCoordAll(c[2], c[3], 0);
    device.ImmediateVertex(c[0], c[1], 0);
  }
  device.ImmediateEnd();
  device.DeleteTextureCombiners(combiners);
}

// Clears a 32 x 32 target to orange, goes back to the window and draws the target's texture there,
// so the colour can only have come through the render texture.
TEST_F(GLES20DeviceTest, DrawsIntoARenderTextureAndBack)
{
  PrepareFlatFrame();
  const TextureID texture = m_Device->CreateTextureID();
  RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(texture, 32, 32, 0, 0);
  // A texture of 0 asks for a depth surface with no texture behind it.
  RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 32, 32, 2, 0);
  ASSERT_NE(color, nullptr);
  ASSERT_NE(depth, nullptr);
  // The return value says whether the binding changed, which the repeated call below uses.
  EXPECT_TRUE(m_Device->SetRenderTargets(1, &color, depth, 0));
  EXPECT_FALSE(m_Device->SetRenderTargets(1, &color, depth, 0));   // the same again: nothing
  EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), color);
  // The viewport does not follow the target, so it is set by hand here and again after the return
  // to the window.
  m_Device->SetViewport(0, 0, 32, 32);
  const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  m_Device->Clear(kGfxClearAll, orange, 1.0f, 0);
  // A null colour surface together with a null depth surface means the window.
  RenderSurfaceHandle none = nullptr;
  EXPECT_TRUE(m_Device->SetRenderTargets(1, &none, nullptr, 0));
  m_Device->SetViewport(0, 0, 64, 64);
  DrawTexturedScreen(*m_Device, texture);
  const std::vector<uint8_t> pixels = ReadPixels();
  const uint8_t* p = PixelAt(pixels, 64, 32, 32);
  EXPECT_EQ(p[0], 255);
  EXPECT_NEAR(p[1], 128, 1);
  EXPECT_EQ(p[2], 0);

  // Destroying a surface invalidates the whole state: the next surface has a new framebuffer.
  const unsigned framebuffer = m_Device->GetState().sharedFramebuffer;
  EXPECT_NE(framebuffer, 0u);
  m_Device->DestroyRenderSurface(color);
  EXPECT_EQ(color, nullptr);
  // The framebuffer that the surfaces share is dropped with the surface and made anew when the
  // next one is created.
  EXPECT_EQ(m_Device->GetState().sharedFramebuffer, 0u);
  // A value of -1 is unknown, so the next depth state is sent in full.
  EXPECT_EQ(m_Device->GetState().depthFunc, -1);
  RenderSurfaceHandle next = m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 16, 16, 0, 0);
  EXPECT_NE(m_Device->GetState().sharedFramebuffer, 0u);
  EXPECT_NE(m_Device->GetState().sharedFramebuffer, framebuffer);
  m_Device->DestroyRenderSurface(next);
  m_Device->DestroyRenderSurface(depth);
}

TEST_F(GLES20DeviceTest, MipChainedTargetWarnsAndNPOTGrabsAreRespecified)
{
  const TextureID mipped = m_Device->CreateTextureID();
  RenderSurfaceHandle chain = nullptr;
  // The flag asks for a mip chain; the warning is printed while the surface is created, so the
  // call runs inside the capture.
  const std::string output = Capture([&] { chain = m_Device->CreateRenderColorSurface(mipped, 32, 32, 0, kRenderSurfaceMipmappedGLES20); });
  EXPECT_EQ(output, "WARNING: Render target created with mip-map chain - potential performance penalty!\n");
  m_Device->DestroyRenderSurface(chain);

  // The window's left half green, right half blue; a 48 x 40 target grabs 40 x 32 of it.
  PrepareFlatFrame();
  const float green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
  // Clears respect the scissor, which lets two clears paint the two halves of the window.
  m_Device->SetScissorRect(0, 0, 32, 64);
  m_Device->Clear(kGfxClearColor, green, 1.0f, 0);
  m_Device->SetScissorRect(32, 0, 32, 64);
  m_Device->Clear(kGfxClearColor, blue, 1.0f, 0);
  // Left on, the scissor would also cut the draws that follow.
  m_Device->DisableScissor();
  const TextureID texture = m_Device->CreateTextureID();
  RenderSurfaceHandle target = m_Device->CreateRenderColorSurface(texture, 48, 40, 0, 0);
  ASSERT_NE(target, nullptr);
  m_Device->GrabIntoRenderTexture(target, nullptr, 12, 0, 40, 32);   // x 12-52: 20 green, 20 blue
  // Wipes the window, so the green and blue read later come from the grabbed texture.
  PrepareFlatFrame();
  m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  DrawTexturedScreen(*m_Device, texture);
  const std::vector<uint8_t> pixels = ReadPixels();
  // Re-specified at the grabbed size, its two halves fill the screen's halves (a copy
  // into the 48 x 40 storage would put blue at 44 % and leave the right edge empty).
  EXPECT_EQ(PixelAt(pixels, 64, 28, 32)[1], 255);
  // Column 28 samples at about 0.445. In a texture 40 wide that is texel 17, still green, while in
  // one 48 wide it would be texel 21, which is blue.
  EXPECT_EQ(PixelAt(pixels, 64, 28, 32)[2], 0);
  EXPECT_EQ(PixelAt(pixels, 64, 60, 32)[2], 255);
  m_Device->DestroyRenderSurface(target);
}
} // namespace

namespace
{
struct LevelRecord
{
  // What one glTexImage2D call said about its level, with the size it gave.
  int level, width, height;
};
std::vector<LevelRecord> s_Levels;
GLES20EntryPoints s_RealUploads;
// Notes the level and passes the call on, so the texture is really made.
void RecordTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type,
                      const void* pixels)
{
  s_Levels.push_back({level, width, height});
  s_RealUploads.glTexImage2D(target, level, internal, width, height, border, format, type, pixels);
}

// Skipped mips: the chain starts at the first kept level, renumbered from 0.
TEST_F(GLES20DeviceTest, SkippedMipsStartTheChainAtTheFirstKeptLevel)
{
  // 512 down to 1 is ten levels. Skipping two leaves eight, from 128 to 1.
  const int mips = 10;
  std::vector<uint8_t> data(CalculateMipMapOffset(512, 512, kTexFormatRGBA32, mips), 7);
  const TextureID texture = m_Device->CreateTextureID();
  s_RealUploads = gGLES20;
  s_Levels.clear();
  gGLES20.glTexImage2D = RecordTexImage2D;
  m_Device->UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 512, 512, kTexFormatRGBA32, mips, 0, 2, 0, 0);
  // Put back before the first assertion, since a failing ASSERT leaves the test at once.
  gGLES20 = s_RealUploads;
  ASSERT_EQ(s_Levels.size(), 8u);
  for (int i = 0; i < 8; ++i)
  {
    EXPECT_EQ(s_Levels[size_t(i)].level, i);
    // The sent level i is level i + 2 of the data: 128 >> 0 is 128 and 128 >> 7 is 1.
    EXPECT_EQ(s_Levels[size_t(i)].width, 128 >> i);
    EXPECT_EQ(s_Levels[size_t(i)].height, 128 >> i);
  }
  m_Device->DeleteTexture(texture);
}
} // namespace

namespace
{
// Follows one set of counters through the static, caller-indexed, dynamic and immediate paths. The
// values add up from step to step, so a new draw put in between shifts every number after it.
TEST_F(GLES20DeviceTest, FrameStatisticsCountDrawsUploadsAndTargetChanges)
{
  PrepareFlatFrame();
  GfxFrameStats& stats = m_Device->GetFrameStats();
  // Clears whatever was counted before, so the sums below begin at zero.
  stats.ResetCounters();
  stats.collecting = true;
  QuadMesh mesh;
  const uint32_t colored = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
  std::unique_ptr<VBO> vbo(m_Device->CreateVBO());
  vbo->SetVertexStreamMode(1);   // three rotating buffers: three uploads
  vbo->UpdateVertexData(mesh.Upload(true, false, false));
  IndexUploadData index;
  index.indices = mesh.indices;
  index.indexCount = 6;
  vbo->UpdateIndexData(index);
  EXPECT_EQ(stats.vertexUploads, 3);
  // An upload is the 32 bytes in front plus 4 vertices of 16, so 96 bytes, and the three buffers
  // make 288.
  EXPECT_EQ(stats.vertexUploadBytes, 3 * (32 + 4 * 16));
  EXPECT_EQ(stats.indexUploads, 1);
  // Six indices of 2 bytes.
  EXPECT_EQ(stats.indexUploadBytes, 12);

  // Triangles come from the caller; primitives from the indices, or the caller's count
  // when the indices give none.
  vbo->DrawVBO(Channels(colored), 0, 6, kPrimitiveTriangles, 0, 4, 2, 0, 0);
  // Six indices of a triangle list are 2 primitives, equal to the 2 triangles the caller states.
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.triangles, 2);
  EXPECT_EQ(stats.primitives, 2);
  EXPECT_EQ(stats.vertices, 4);
  // Two indices of a strip make no triangle, so the caller's 3 is used for both: 2 + 3 = 5.
  vbo->DrawVBO(Channels(colored), 0, 2, kPrimitiveTriangleStripDeprecated, 0, 4, 3, 0, 0);
  EXPECT_EQ(stats.drawCalls, 2);
  EXPECT_EQ(stats.triangles, 5);
  EXPECT_EQ(stats.primitives, 5);
  // Six indices of a strip make 4 primitives, while the caller states 1 triangle: primitives go
  // from 5 to 9 and triangles from 5 to 6.
  vbo->DrawCustomIndexed(Channels(colored), mesh.indices, 6, kPrimitiveTriangleStripDeprecated, 0, 4, 4, 1, 0, 0);
  EXPECT_EQ(stats.drawCalls, 3);
  EXPECT_EQ(stats.triangles, 6);
  EXPECT_EQ(stats.primitives, 9);
  EXPECT_EQ(stats.vertices, 12);

  DynamicVBO& dynamic = m_Device->GetDynamicVBO();
  void* vertices = nullptr;
  void* indices = nullptr;
  ASSERT_TRUE(dynamic.GetChunk(colored, 4, 6, kDrawIndexedTriangles, &vertices, &indices));
  std::memset(vertices, 0, 4 * 16);
  std::memcpy(indices, mesh.indices, 12);
  dynamic.ReleaseChunk(4, 6);
  // The second argument is the triangle count, which takes the total from 6 to 8.
  dynamic.DrawChunk(Channels(colored), 2);
  EXPECT_EQ(stats.drawCalls, 4);
  EXPECT_EQ(stats.triangles, 8);
  EXPECT_EQ(stats.vertices, 16);

  // Immediate quads: two triangles each; a mode the device cannot draw counts nothing.
  m_Device->ImmediateBegin(kPrimitiveQuads);
  // Eight vertices are 2 quads or 4 triangles, sent in a single draw call.
  for (int i = 0; i < 8; ++i)
    m_Device->ImmediateVertex(0.0f, 0.0f, 0.0f);
  m_Device->ImmediateEnd();
  EXPECT_EQ(stats.drawCalls, 5);
  EXPECT_EQ(stats.triangles, 12);
  EXPECT_EQ(stats.vertices, 24);
  m_Device->ImmediateBegin(kPrimitiveLineStrip);
  for (int i = 0; i < 5; ++i)
    m_Device->ImmediateVertex(0.0f, 0.0f, 0.0f);
  m_Device->ImmediateEnd();
  // Still 5: the line strip was collected but not drawn.
  EXPECT_EQ(stats.drawCalls, 5);

  // Render target changes: the same binding twice counts once.
  RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 16, 16, 0, 0);
  RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 16, 16, 1, 0);
  ASSERT_NE(color, nullptr);
  m_Device->SetRenderTargets(1, &color, depth, 0);
  m_Device->SetRenderTargets(1, &color, depth, 0);
  RenderSurfaceHandle none = nullptr;
  m_Device->SetRenderTargets(1, &none, nullptr, 0);
  // One change to the surfaces and one back to the window; the repeated binding adds nothing.
  EXPECT_EQ(stats.renderTextureSwitches, 2);

  // Not gathering: nothing moves.
  stats.collecting = false;
  vbo->DrawVBO(Channels(colored), 0, 6, kPrimitiveTriangles, 0, 4, 2, 0, 0);
  m_Device->SetRenderTargets(1, &color, depth, 0);
  EXPECT_EQ(stats.drawCalls, 5);
  EXPECT_EQ(stats.renderTextureSwitches, 2);
  // Goes back to the window before the surfaces are destroyed, so none of them is bound at that
  // moment.
  m_Device->SetRenderTargets(1, &none, nullptr, 0);
  m_Device->DestroyRenderSurface(color);
  m_Device->DestroyRenderSurface(depth);
  m_Device->UnregisterVBO(*vbo);
}

struct ReadCall
{
  // The arguments that tell a direct read from one through a buffer: the format pair and where the
  // pixels go.
  GLenum format, type;
  const void* destination;
};
std::vector<ReadCall> s_Reads;
// Zero leaves the answer to the driver.
GLint s_PreferredFormat = 0, s_PreferredType = 0;
GLES20EntryPoints s_RealReads;
// Notes every read but passes on just RGBA bytes, the pair that ES 2.0 has to accept. A recorded
// read in another format leaves the destination as it was.
void RecordReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels)
{
  s_Reads.push_back({format, type, pixels});
  if (format == GL_RGBA && type == GL_UNSIGNED_BYTE)
    s_RealReads.glReadPixels(x, y, w, h, format, type, pixels);
}
// Answers the two questions about the preferred read format with the values chosen by the test and
// hands all other queries to the driver.
void PreferredReadFormat(GLenum name, GLint* value)
{
  if (name == GL_IMPLEMENTATION_COLOR_READ_FORMAT && s_PreferredFormat != 0)
    *value = s_PreferredFormat;
  else if (name == GL_IMPLEMENTATION_COLOR_READ_TYPE && s_PreferredType != 0)
    *value = s_PreferredType;
  else
    s_RealReads.glGetIntegerv(name, value);
}

// Pretends a preferred read format and records the reads for its lifetime; like the other scope
// objects it must not overlap with a second one.
class ScopedReadRecorder
{
public:
  ScopedReadRecorder(GLint format, GLint type)
  {
    s_RealReads = gGLES20;
    s_Reads.clear();
    s_PreferredFormat = format;
    s_PreferredType = type;
    gGLES20.glReadPixels = RecordReadPixels;
    gGLES20.glGetIntegerv = PreferredReadFormat;
  }
  ~ScopedReadRecorder() { gGLES20 = s_RealReads; }
};

// A read goes straight into the image when its format suits the driver and its rows lie as the
// image's rows do. Otherwise RGBA is read first and converted.
TEST_F(GLES20DeviceTest, ReadBackGoesDirectOnlyInTheDriversPreferredFormat)
{
  PrepareFlatFrame();
  const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  m_Device->Clear(kGfxClearColor, orange, 1.0f, 0);

  // The driver's own preference (BGRA on Mesa) matches no row: RGB24 goes through RGBA.
  {
    std::vector<uint8_t> rgb(8 * 8 * 3, 0);
    ImageView image(8, 8, 24, kTexFormatRGB24, rgb.data());
    // The zeros keep the driver's own preference.
    ScopedReadRecorder reads(0, 0);
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 8, 8, 0, 0));
    ASSERT_EQ(s_Reads.size(), 1u);
    EXPECT_EQ(s_Reads[0].format, GLenum(GL_RGBA));
    EXPECT_EQ(rgb[0], 255);
    EXPECT_NEAR(rgb[1], 128, 1);
    EXPECT_EQ(rgb[2], 0);
  }
  // A driver preferring RGB bytes gets the read straight into the image.
  {
    std::vector<uint8_t> rgb(8 * 8 * 3, 0);
    ImageView image(8, 8, 24, kTexFormatRGB24, rgb.data());
    ScopedReadRecorder reads(GL_RGB, GL_UNSIGNED_BYTE);
    // Reads 4 x 8 pixels to column 4 of an image that is 8 wide, so each row fills half of a
    // 24-byte row.
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 4, 8, 4, 0));
    ASSERT_EQ(s_Reads.size(), 1u);
    // Rows of 12 bytes read into rows of 24 would be misplaced: through the buffer.
    EXPECT_EQ(s_Reads[0].format, GLenum(GL_RGBA));
    EXPECT_EQ(rgb[0], 0);
    // Byte 12 is the first pixel written, at column 4. The last one is at row 7, column 7, and
    // column 0 stays zero.
    EXPECT_EQ(rgb[4 * 3], 255);
    EXPECT_EQ(rgb[24 * 7 + 7 * 3], 255);
    s_Reads.clear();
    // The full width makes the rows equal at 24 bytes, so the direct path is allowed now.
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 8, 8, 0, 0));
    ASSERT_EQ(s_Reads.size(), 1u);
    EXPECT_EQ(s_Reads[0].format, GLenum(GL_RGB));
    EXPECT_EQ(s_Reads[0].destination, rgb.data());
  }
  // RGBA32 is read straight in at the destination; a format with no read-back is refused
  // without reading.
  {
    std::vector<uint8_t> rgba(4 * 4 * 4, 0);
    ImageView image(4, 4, 16, kTexFormatRGBA32, rgba.data());
    ScopedReadRecorder reads(0, 0);
    ASSERT_TRUE(m_Device->ReadbackImage(image, 0, 0, 4, 2, 0, 2));
    ASSERT_EQ(s_Reads.size(), 1u);
    // Row 2 starts at 2 * 16 bytes, so the read is aimed there and the two rows before it stay
    // zero.
    EXPECT_EQ(s_Reads[0].destination, rgba.data() + 2 * 16);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[2 * 16], 255);
    std::vector<uint8_t> rgb565(4 * 4 * 2, 0);
    ImageView other(4, 4, 8, kTexFormatRGB565, rgb565.data());
    EXPECT_FALSE(m_Device->ReadbackImage(other, 0, 0, 4, 4, 0, 0));
    // The count has not moved, so the refusal came before any read.
    EXPECT_EQ(s_Reads.size(), 1u);
  }
}

// The result follows the renderbuffer bound at the time. With none bound it describes the window,
// and a depth format falls back to 0 like the window.
TEST_F(GLES20DeviceTest, RenderTargetFormatOfSurfacesRenderbuffersAndTheWindow)
{
  EXPECT_EQ(GetRenderTargetFormatGLES20(), 0);   // the 8-bit window
  GLuint renderbuffer = 0;
  gGLES20.glGenRenderbuffers(1, &renderbuffer);
  gGLES20.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  const struct
  {
    GLenum internal;
    int format;
  } rows[] = {{GL_RGBA4, 5}, {GL_RGB5_A1, 6}, {GL_RGB565, 4}, {GL_DEPTH_COMPONENT16, 0}};
  for (const auto& row : rows)
  {
    gGLES20.glRenderbufferStorage(GL_RENDERBUFFER, row.internal, 8, 8);
    EXPECT_EQ(GetRenderTargetFormatGLES20(), row.format) << std::hex << row.internal;
  }
  // Unbound before it is deleted, so the later checks begin with no renderbuffer bound.
  gGLES20.glBindRenderbuffer(GL_RENDERBUFFER, 0);
  gGLES20.glDeleteRenderbuffers(1, &renderbuffer);
  // Support depends on the driver; the renderbuffer checks above have already run by then.
  if (!gGraphicsCaps.supportsRenderTextureFormat[4])
    GTEST_SKIP() << "no 565 render textures";
  RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 16, 16, 4, 0);
  RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 16, 16, 0, 0);
  ASSERT_NE(color, nullptr);
  m_Device->SetRenderTargets(1, &color, depth, 0);
  // The surface was created with format 4, and the same number has to come back while it is the
  // target.
  EXPECT_EQ(GetRenderTargetFormatGLES20(), 4);
  RenderSurfaceHandle none = nullptr;
  m_Device->SetRenderTargets(1, &none, nullptr, 0);
  // Back on the window the answer is 0 again, so nothing of the surface is left in it.
  EXPECT_EQ(GetRenderTargetFormatGLES20(), 0);
  m_Device->DestroyRenderSurface(color);
  m_Device->DestroyRenderSurface(depth);
}

// The internal formats asked for by glRenderbufferStorage, in call order.
std::vector<GLenum> s_Storage;
struct DepthTexture
{
  // The three format arguments of one glTexImage2D call.
  GLint internal;
  GLenum format, type;
};
std::vector<DepthTexture> s_DepthTextures;
GLES20EntryPoints s_RealStorage;
// Does not forward the call, because the driver need not know the formats that a made-up extension
// list leads to.
void RecordStorage(GLenum, GLenum internal, GLsizei, GLsizei) { s_Storage.push_back(internal); }
void RecordDepthTexture(GLenum, GLint, GLint internal, GLsizei, GLsizei, GLint, GLenum format, GLenum type, const void*)
{
  s_DepthTextures.push_back({internal, format, type});
}

// The driver facts decide the 24-bit depth storage; only the packed form exists on Mesa,
// so the storage calls are recorded, not sent.
TEST_F(GLES20DeviceTest, DepthStorageFollowsTheDriversDepthExtensions)
{
  // Each row gives an extension list and the formats that must follow from it. Packed depth and
  // stencil wins when both are offered, and with neither packed nor 24-bit depth the storage falls
  // to 16 bits.
  const struct
  {
    const char* extensions;
    GLenum renderbuffer, textureFormat, textureType;
  } rows[] = {
    {"GL_OES_packed_depth_stencil GL_OES_depth24", GL_DEPTH24_STENCIL8_OES, GL_DEPTH_STENCIL_OES, GL_UNSIGNED_INT_24_8_OES},
    {"GL_OES_depth24", GL_DEPTH_COMPONENT24_OES, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
    {"GL_OES_depth_texture", GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
  };
  for (const auto& row : rows)
  {
    GLES20DriverFacts facts;
    facts.renderer = "Test";
    facts.extensions = row.extensions;
    facts.maxTextureSize = facts.maxCubeMapSize = facts.maxRenderbufferSize = 2048;
    // Rebuilds the global capability record from the invented facts; TearDown puts the real one
    // back.
    ApplyGLES20Caps(gGraphicsCaps, facts);
    s_RealStorage = gGLES20;
    s_Storage.clear();
    s_DepthTextures.clear();
    gGLES20.glRenderbufferStorage = RecordStorage;
    gGLES20.glTexImage2D = RecordDepthTexture;
    // Without a texture the depth goes into a renderbuffer; with one, below, it goes through
    // glTexImage2D.
    RenderSurfaceHandle buffer = m_Device->CreateRenderDepthSurface(0, 16, 16, 2, 0);
    const TextureID id = m_Device->CreateTextureID();
    RenderSurfaceHandle texture = m_Device->CreateRenderDepthSurface(id, 16, 16, 2, 0);
    // Restored before the assertions, which may leave the test early.
    gGLES20 = s_RealStorage;
    ASSERT_EQ(s_Storage.size(), 1u) << row.extensions;
    EXPECT_EQ(s_Storage[0], row.renderbuffer) << row.extensions;
    ASSERT_EQ(s_DepthTextures.size(), 1u) << row.extensions;
    // ES 2.0 wants the internal format of a texture to equal its format, so both are held against
    // the same value.
    EXPECT_EQ(GLenum(s_DepthTextures[0].internal), row.textureFormat) << row.extensions;
    EXPECT_EQ(s_DepthTextures[0].format, row.textureFormat) << row.extensions;
    EXPECT_EQ(s_DepthTextures[0].type, row.textureType) << row.extensions;
    m_Device->DestroyRenderSurface(buffer);
    m_Device->DestroyRenderSurface(texture);
  }
}
} // namespace

// ---------------------------------------------------------------- textured programs, read-back, upload guards

namespace
{
// Samples at a fixed point, so no texture coordinates are needed, and adds the two textures, so
// each shows in the sum.
const char kTexturedProgram[] =
  "#ifdef VERTEX\n"
  "attribute vec4 _glesVertex;\n"
  "uniform mat4 glstate_matrix_mvp;\n"
  "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
  "#endif\n"
  "#ifdef FRAGMENT\n"
  "uniform sampler2D _First;\n"
  "uniform sampler2D _Second;\n"
  "void main() { gl_FragColor = texture2D(_First, vec2(0.5)) + texture2D(_Second, vec2(0.5)); }\n"
  "#endif\n";

// A texture of one colour: with a single texel, any coordinate gives the same result. The caller
// deletes it.
TextureID OneTexel(GfxDevice& device, uint8_t r, uint8_t g, uint8_t b)
{
  const TextureID texture = device.CreateTextureID();
  const uint8_t texel[4] = {r, g, b, 255};
  device.UploadTexture2D(texture, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, 0);
  return texture;
}
} // namespace

// A program's samplers take the sheet's textures on units 0 and 1, whatever the units held.
TEST_F(GLES20DeviceTest, TexturedProgramBindsItsTexturesFromTheSheet)
{
  TestProgram p(kTexturedProgram);
  ASSERT_TRUE(p.program->IsSupported()) << p.output;
  const TextureID red = OneTexel(*m_Device, 200, 0, 0), blue = OneTexel(*m_Device, 0, 0, 150), white = OneTexel(*m_Device, 255, 255, 255);
  PrepareFlatFrame();
  // White on both units first: if either stayed bound, all three channels would come out at 255.
  m_Device->SetTexture(0, white, kTexDim2D);
  m_Device->SetTexture(1, white, kTexDim2D);
  PropertySheet sheet;
  // The name in the sheet matches the sampler name in the shader, which is how each texture finds
  // its unit.
  sheet.SetTextureID(FastPropertyName("_First").index, red, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);
  sheet.SetTextureID(FastPropertyName("_Second").index, blue, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);
  m_Device->SetShaders(&p.owner, nullptr, &sheet);
  DrawQuad(-1, -1, 1, 1);
  const std::vector<uint8_t> pixels = ReadPixels();
  const uint8_t* pixel = PixelAt(pixels, 64, 32, 32);
  // Red 200 comes from the first texture and blue 150 from the second, so both samplers got their
  // own.
  EXPECT_NEAR(pixel[0], 200, 1);
  EXPECT_NEAR(pixel[1], 0, 1);
  EXPECT_NEAR(pixel[2], 150, 1);
  for (TextureID t : {red, blue, white})
    m_Device->DeleteTexture(t);
}

// An error some earlier call left pending is not the read-back's failure.
TEST_F(GLES20DeviceTest, ScreenshotSucceedsOverAnEarlierPendingError)
{
  PrepareFlatFrame();
  // An invalid capability leaves GL_INVALID_ENUM pending until somebody asks for it.
  gGLES20.glEnable(0x1234);
  std::vector<uint8_t> rgba(64 * 64 * 4);
  EXPECT_TRUE(m_Device->CaptureScreenshot(0, 0, 64, 64, rgba.data()));
  // Nothing is pending any more, so the earlier error was taken off as well.
  EXPECT_EQ(gGLES20.glGetError(), GLenum(GL_NO_ERROR));
  // Its own error still fails it.
  EXPECT_FALSE(m_Device->CaptureScreenshot(0, 0, -1, 64, rgba.data()));
}

// 2D uploads read only what they were given and refuse what they cannot take.
TEST_F(GLES20DeviceTest, TwoDimensionalUploadsAreGuarded)
{
  const TextureID texture = m_Device->CreateTextureID();
  {
    LogCapture log;
    const uint8_t texel[4] = {1, 2, 3, 4};
    // A 3D dimension in a 2D upload must be logged once and go no further.
    m_Device->UploadTexture2D(texture, kTexDim3D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_EQ(log.Count("Incorrect texture dimension! (dimension = 3)"), 1u) << log.Text();
  }
  // No pixels: nothing is sent and nothing is read.
  m_Device->UploadTexture2D(texture, kTexDim2D, nullptr, 0, 8, 8, kTexFormatRGBA32, 4, 0, 0, 0, 0);
  EXPECT_EQ(gGLES20.glGetError(), GLenum(GL_NO_ERROR));
  // Data for the first level only of a three-level chain: the others are not read (a
  // sanitizer build sees any read past the buffer).
  std::vector<uint8_t> level0(size_t(4) * 4 * 4, 255);
  // Three levels would need 64 + 16 + 4 = 84 bytes, but only the 64 of the first are given, so the
  // upload has to compare each level with the data size.
  m_Device->UploadTexture2D(texture, kTexDim2D, level0.data(), int(level0.size()), 4, 4, kTexFormatRGBA32, 3, 0, 0, 0, 0);
  EXPECT_EQ(gGLES20.glGetError(), GLenum(GL_NO_ERROR));
  // Larger than the driver takes: left out, with no error from the driver.
  const GraphicsCaps saved = gGraphicsCaps;
  // Lowered below the 4 x 4 image, so the device has to turn it away before GL sees it.
  gGraphicsCaps.maxTextureSize = 2;
  m_Device->UploadTexture2D(texture, kTexDim2D, level0.data(), int(level0.size()), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
  EXPECT_EQ(gGLES20.glGetError(), GLenum(GL_NO_ERROR));
  // Restored here so that the delete runs with the real limits.
  gGraphicsCaps = saved;
  m_Device->DeleteTexture(texture);
}

// The default formats are ones ES 2.0 renders into: never the half float.
TEST_F(GLES20DeviceTest, DefaultAndHDRFormatsAreSupportedRenderFormats)
{
  for (int format : {m_Device->GetDefaultRTFormat(), m_Device->GetDefaultHDRRTFormat()})
  {
    // The format indexes the support table, so its range is checked before the lookup.
    ASSERT_GE(format, 0);
    ASSERT_LT(format, int(GraphicsCaps::kRenderTextureFormatFlags));
    EXPECT_TRUE(gGraphicsCaps.supportsRenderTextureFormat[format]) << format;
    EXPECT_NE(format, 2);
  }
}

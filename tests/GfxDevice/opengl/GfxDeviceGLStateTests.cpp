/*
 * Checks which GL calls the device's state setters make and what state they leave in the driver. A
 * typical test sets some state, starts a GLCallRecorder, sets state again and then looks at the
 * recorded names, arguments or counts; an empty record shows that the device's cache stopped a
 * repeat. Other tests ask the driver directly through gGL or read the device's own getters. Tests
 * that switch off a capability save gGraphicsCaps first and restore it afterwards, because it is
 * global.
 */
#include "GfxDevice/opengl/GLTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstring>
#include <set>

namespace
{
class GfxDeviceGLState : public GLDeviceTest
{
protected:
  const DeviceBlendState* Blend(int src, int dst, int srcAlpha, int dstAlpha, int alphaTest = kFuncDisabled)
  {
    GfxBlendState desc;
    desc.srcBlend = src;
    desc.dstBlend = dst;
    desc.srcBlendAlpha = srcAlpha;
    desc.dstBlendAlpha = dstAlpha;
    desc.alphaTest = alphaTest;
    return m_Device->CreateBlendState(desc);
  }
};

// Arguments are compared exactly, as doubles, so expected values should be ones a float holds
// exactly, such as 0.25 or 0.5; a float 0.1 would not equal the double 0.1. How often or when the
// call came does not matter.
bool HasCall(const GLCallRecorder& recorder, const std::string& name, std::vector<double> args)
{
  for (const GLCall& call : recorder.Calls())
    if (call.name == name && call.args == args)
      return true;
  return false;
}

TEST_F(GfxDeviceGLState, OpaqueBlendTurnsBlendingOffAndRepeatsCostNothing)
{
  // One and zero for both colour and alpha leave the source unchanged, so blending can be off. The
  // alpha test is independent of that and stays in use with kFuncGreater.
  const DeviceBlendState* opaque = Blend(kBlendOne, kBlendZero, kBlendOne, kBlendZero, kFuncGreater);
  GLCallRecorder recorder;
  m_Device->SetBlendState(opaque, 0.5f);
  EXPECT_TRUE(HasCall(recorder, "glDisable", {double(GL_BLEND)}));
  // Both entry points are counted, so the check holds whichever of them the device would use for
  // blend factors.
  EXPECT_EQ(recorder.Count("glBlendFunc") + recorder.Count("glBlendFuncSeparateEXT"), 0u);
  EXPECT_FALSE(gGL.glIsEnabled(GL_BLEND));

  recorder.Clear();
  m_Device->SetBlendState(opaque, 0.5f);
  EXPECT_TRUE(recorder.Calls().empty());

  // A new reference on the same object runs only the alpha test part.
  m_Device->SetBlendState(opaque, 0.25f);
  EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"glAlphaFunc", "glEnable"}));
  EXPECT_TRUE(HasCall(recorder, "glAlphaFunc", {double(GL_GREATER), 0.25}));
}

TEST_F(GfxDeviceGLState, SeparateAlphaFactorsKeepBlendingOn)
{
  ASSERT_TRUE(gGraphicsCaps.hasSeparateAlphaBlend);
  GLCallRecorder recorder;
  // The colour factors alone are the opaque pair one and zero; only the alpha factors need
  // blending. Deciding from colour alone would wrongly turn it off.
  m_Device->SetBlendState(Blend(kBlendOne, kBlendZero, kBlendSrcAlpha, kBlendOneMinusSrcAlpha), 0.0f);
  EXPECT_TRUE(HasCall(recorder, "glBlendFuncSeparateEXT",
                      {double(GL_ONE), double(GL_ZERO), double(GL_SRC_ALPHA), double(GL_ONE_MINUS_SRC_ALPHA)}));
  EXPECT_TRUE(gGL.glIsEnabled(GL_BLEND));
}

TEST_F(GfxDeviceGLState, EqualDescriptionsShareOneObjectAndTheUnreadFlagCounts)
{
  GfxBlendState a, b;
  b.alphaToMask = 1;
  // The comparison is by pointer: the same description yields the same object, and a difference in
  // alphaToMask alone is enough to yield another.
  EXPECT_EQ(m_Device->CreateBlendState(a), m_Device->CreateBlendState(a));
  EXPECT_NE(m_Device->CreateBlendState(a), m_Device->CreateBlendState(b));
}

TEST_F(GfxDeviceGLState, AfterInvalidateStateEachSetterReachesTheDriverOnce)
{
  const DeviceBlendState* blend = Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
  GfxDepthState depthDesc;
  const DeviceDepthState* depth = m_Device->CreateDepthState(depthDesc);
  GfxRasterState rasterDesc;
  const DeviceRasterState* raster = m_Device->CreateRasterState(rasterDesc);
  const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
  GfxFogParams fog = {kFogLinear, Vector4f(0.5f, 0.5f, 0.5f, 1.0f), 1.0f, 10.0f, 0.05f};
  auto setAll = [&] {
    m_Device->SetBlendState(blend, 0.0f);
    m_Device->SetDepthState(depth);
    m_Device->SetRasterState(raster);
    m_Device->SetAmbient(ambient);
    m_Device->SetFixedFunctionLighting(true, false, kColorMatDisabled);
    m_Device->SetNormalizationMode(kNormalizationFull, false);
    m_Device->EnableFog(fog);
  };
  // This round fills the cache, so that the calls counted later show that InvalidateState emptied
  // it. Without it, a fresh device might send everything anyway.
  setAll();
  m_Device->InvalidateState();

  GLCallRecorder recorder;
  setAll();
  EXPECT_EQ(recorder.Count("glBlendFuncSeparateEXT"), 1u);
  EXPECT_EQ(recorder.Count("glBlendEquationSeparateEXT"), 1u);
  EXPECT_EQ(recorder.Count("glDepthFunc"), 1u);
  EXPECT_EQ(recorder.Count("glDepthMask"), 1u);
  EXPECT_EQ(recorder.Count("glCullFace"), 1u);
  EXPECT_EQ(recorder.Count("glPolygonOffset"), 1u);
  EXPECT_EQ(recorder.Count("glLightModelfv"), 1u);
  EXPECT_EQ(recorder.Count("glFogi"), 1u);
  EXPECT_EQ(recorder.Count("glFogf"), 3u);   // start, end, density
  EXPECT_EQ(recorder.Count("glFogfv"), 1u);

  recorder.Clear();
  setAll();
  // The streamed message is evaluated only when the check fails, and then the list has a first
  // entry; front() on an empty list would be undefined.
  EXPECT_TRUE(recorder.Calls().empty()) << recorder.Calls().front().name;
}

// Fog mode 0 is "no fog": it turns fog off instead of fogging linearly.
TEST_F(GfxDeviceGLState, FogModeZeroTurnsFogOff)
{
  GfxFogParams linear = {kFogLinear, Vector4f(1, 1, 1, 1), 0.0f, 10.0f, 0.0f};
  m_Device->EnableFog(linear);
  ASSERT_TRUE(gGL.glIsEnabled(GL_FOG));
  // The copy differs from the active fog in its mode alone, so the mode by itself has to turn fog
  // off.
  GfxFogParams off = linear;
  off.mode = kFogDisabled;
  m_Device->EnableFog(off);
  EXPECT_FALSE(gGL.glIsEnabled(GL_FOG));
  EXPECT_EQ(m_Device->GetFogParams().mode, kFogDisabled);

  GLCallRecorder recorder;
  // Mode 0 must also have updated the cached on/off state; otherwise this call would send a second
  // disable.
  m_Device->DisableFog();
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(GfxDeviceGLState, ShininessIsScaledOnceAndCachedUnscaled)
{
  const float black[4] = {0, 0, 0, 1};
  GLCallRecorder recorder;
  m_Device->SetFixedFunctionMaterial(black, black, black, black, 2.0f);
  // An input of 2 reaches GL as 128, the top of the range GL accepts. The cache has to hold the 2:
  // if it held 128, the next call with 2 would look like a change and be sent again.
  EXPECT_TRUE(HasCall(recorder, "glMaterialf", {double(GL_FRONT), double(GL_SHININESS), 128.0}));
  recorder.Clear();
  m_Device->SetFixedFunctionMaterial(black, black, black, black, 2.0f);
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST_F(GfxDeviceGLState, ColorMaterialMakesTheNextMaterialCallResendItsColors)
{
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  // While color material is on, GL overwrites the material's ambient and diffuse with the current
  // colour, so cached values for these two say nothing about the driver. Specular, emission and
  // shininess are not tracked in this mode and stay cached, which leaves two calls for a repeat.
  m_Device->SetFixedFunctionLighting(true, false, kColorMatAmbientAndDiffuse);
  m_Device->SetFixedFunctionMaterial(grey, grey, grey, grey, 0.5f);
  GLCallRecorder recorder;
  m_Device->SetFixedFunctionMaterial(grey, grey, grey, grey, 0.5f);
  EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"glMaterialfv", "glMaterialfv"}));
  EXPECT_TRUE(HasCall(recorder, "glMaterialfv", {double(GL_FRONT), double(GL_AMBIENT), 0.5, 0.5, 0.5, 1.0}));
  EXPECT_TRUE(HasCall(recorder, "glMaterialfv", {double(GL_FRONT), double(GL_DIFFUSE), 0.5, 0.5, 0.5, 1.0}));
}

TEST_F(GfxDeviceGLState, DirectionalLightSendsWhereItComesFrom)
{
  // GL transforms a light position by the model-view matrix in force when it is set and returns
  // the transformed value, so an identity view keeps the numbers comparable.
  m_Device->SetViewMatrix(Matrix4x4f::Identity());
  GfxVertexLight light = {};
  light.position = Vector4f(0, 0, 1, 0);   // travels along +z
  light.color = Vector4f(1, 1, 1, 1);
  light.spotAngle = -1.0f;
  light.type = 1;
  m_Device->SetLight(0, light);
  float position[4] = {};
  gGL.glGetLightfv(GL_LIGHT0, GL_POSITION, position);
  // With w = 0, GL expects the direction towards the light, the reverse of the travel direction:
  // (0, 0, 1) becomes (0, 0, -1). A negated zero still passes, since -0 equals 0. The builtin
  // shader value must agree with the driver.
  EXPECT_EQ(std::vector<float>(position, position + 4), (std::vector<float>{0, 0, -1, 0}));
  const Vector4f& builtin = m_Device->GetBuiltinParamValues().GetVectorParam(kBuiltinVectorLightPosition0);
  EXPECT_EQ(std::vector<float>({builtin.x, builtin.y, builtin.z, builtin.w}), (std::vector<float>{0, 0, -1, 0}));
}

TEST_F(GfxDeviceGLState, DisableLightsZeroesOnlyTheColorsFromTheFirstIndex)
{
  GfxVertexLight light = {};
  light.color = Vector4f(1, 1, 1, 1);
  light.spotAngle = -1.0f;
  for (int i = 0; i < 4; ++i)
    m_Device->SetLight(i, light);
  // Lights 2 and up go off while 0 and 1 stay. A shader reading the builtin colours does not
  // notice glDisable, so the colours of the disabled lights have to become zero as well.
  m_Device->DisableLights(2);
  EXPECT_TRUE(gGL.glIsEnabled(GL_LIGHT1));
  EXPECT_FALSE(gGL.glIsEnabled(GL_LIGHT2));
  EXPECT_FALSE(gGL.glIsEnabled(GL_LIGHT3));
  // Adding the light's number to the first colour id relies on these ids being consecutive.
  EXPECT_EQ(m_Device->GetBuiltinParamValues().GetVectorParam(kBuiltinVectorLightColor0 + 1).x, 1.0f);
  EXPECT_EQ(m_Device->GetBuiltinParamValues().GetVectorParam(kBuiltinVectorLightColor0 + 2).x, 0.0f);
}

TEST_F(GfxDeviceGLState, FrontFaceFollowsUserAndMirroredFlags)
{
  GLint face = 0;
  m_Device->SetUserBackfaceMode(true);
  gGL.glGetIntegerv(GL_FRONT_FACE, &face);
  EXPECT_EQ(face, GL_CCW);
  // The two flags come in through different setters but decide one GL state together, so this call
  // has to take the user flag set above into account: with it on, mirroring turns CCW into CW.
  m_Device->SetNormalizationMode(kNormalizationDisabled, true);
  gGL.glGetIntegerv(GL_FRONT_FACE, &face);
  EXPECT_EQ(face, GL_CW);
}

TEST_F(GfxDeviceGLState, ClearAfterMaskedBlendRestoresTheMaskAndTheNextBlendSendsItAgain)
{
  GfxBlendState masked;
  // glClear obeys the colour mask, so with a write mask of 0 the clear would change nothing unless
  // the device opened the mask first.
  masked.renderTargetWriteMask = 0;
  const DeviceBlendState* object = m_Device->CreateBlendState(masked);
  m_Device->SetBlendState(object, 0.0f);
  const float black[4] = {0, 0, 0, 0};
  m_Device->Clear(kGfxClearColor, black, 1.0f, 0);
  GLboolean mask[4] = {};
  gGL.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
  GLCallRecorder recorder;
  // The clear left the mask fully open, so the same blend object no longer matches the driver.
  // Skipping it as a repeat would let later draws write colour that this state forbids.
  m_Device->SetBlendState(object, 0.0f);
  EXPECT_EQ(recorder.Count("glColorMask"), 1u);
}

TEST_F(GfxDeviceGLState, PolygonOffsetFollowsTheDepthBias)
{
  GfxRasterState biased;
  biased.depthBias = 1;
  m_Device->SetRasterState(m_Device->CreateRasterState(biased));
  EXPECT_TRUE(gGL.glIsEnabled(GL_POLYGON_OFFSET_FILL));
  m_Device->SetRasterState(m_Device->CreateRasterState(GfxRasterState()));
  EXPECT_FALSE(gGL.glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(GfxDeviceGLState, ScissorStateIsCached)
{
  EXPECT_FALSE(m_Device->IsScissorEnabled());
  m_Device->SetScissorRect(1, 2, 3, 4);
  EXPECT_TRUE(m_Device->IsScissorEnabled());
  int rect[4] = {};
  m_Device->GetScissorRect(rect);
  EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{1, 2, 3, 4}));
  GLCallRecorder recorder;
  m_Device->DisableScissor();
  // The second call finds the scissor already off, so the pair makes one glDisable.
  m_Device->DisableScissor();
  EXPECT_EQ(recorder.Count("glDisable"), 1u);
}

TEST_F(GfxDeviceGLState, MatricesAreStoredAndReadBack)
{
  Matrix4x4f view = Matrix4x4f::Identity();
  view[12] = 3.0f;
  m_Device->SetViewMatrix(view);
  // After a view is set, the world matrix is expected to be identity. Callers should therefore set
  // the view first and the world after it, as done here.
  EXPECT_EQ(std::memcmp(m_Device->GetWorldMatrix().GetPtr(), Matrix4x4f::Identity().GetPtr(), sizeof(float) * 16), 0);
  Matrix4x4f world = Matrix4x4f::Identity();
  world[13] = 2.0f;
  m_Device->SetWorldMatrix(world);
  Matrix4x4f worldView;
  m_Device->GetWorldViewMatrix(worldView);
  // Elements 12 to 14 hold the translation in column-major order. View (3, 0, 0) times world (0,
  // 2, 0) adds up to (3, 2, 0).
  EXPECT_EQ(worldView[12], 3.0f);
  EXPECT_EQ(worldView[13], 2.0f);
  Matrix4x4f projection = Matrix4x4f::Identity();
  projection[0] = 0.5f;
  m_Device->SetProjectionMatrix(projection, false);
  EXPECT_EQ(m_Device->GetProjectionMatrix()[0], 0.5f);
  GLint mode = 0;
  gGL.glGetIntegerv(GL_MATRIX_MODE, &mode);
  // Setting the projection has to switch back to model-view mode, or a later model-view load would
  // overwrite the projection.
  EXPECT_EQ(mode, GL_MODELVIEW);
}

// The model-view the device makes from view and world must be the driver's own product
// to the last bit, or a draw could land on other pixels than the fixed-function stack gives.
TEST_F(GfxDeviceGLState, WorldMatrixGivesTheDriversOwnProductBitForBit)
{
  // A fixed seed gives the same matrices in each run, so a failing round can be repeated. The
  // upper 24 bits fit a float exactly and are scaled to values from -3 to just under 3.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (float(seed >> 8) / float(1 << 24)) * 6.0f - 3.0f;
  };
  for (int round = 0; round < 8; ++round)
  {
    Matrix4x4f view, world;
    for (int i = 0; i < 16; ++i)
    {
      view[i] = next();
      world[i] = next();
    }
    // Even rounds get the bottom row (0, 0, 0, 1); odd rounds keep 16 arbitrary values, so a
    // shortcut for affine matrices may not be applied to them.
    if (round % 2 == 0)
    {
      // Affine pairs, as cameras and transforms make them.
      view[3] = view[7] = view[11] = world[3] = world[7] = world[11] = 0.0f;
      view[15] = world[15] = 1.0f;
    }
    // The reference is made on GL's own stack, view loaded and world multiplied on the right, and
    // read back before the device's setters run.
    gGL.glMatrixMode(GL_MODELVIEW);
    gGL.glLoadMatrixf(view.GetPtr());
    gGL.glMultMatrixf(world.GetPtr());
    Matrix4x4f driver;
    gGL.glGetFloatv(GL_MODELVIEW_MATRIX, driver.GetPtr());
    m_Device->SetViewMatrix(view);
    m_Device->SetWorldMatrix(world);
    Matrix4x4f device;
    m_Device->GetWorldViewMatrix(device);
    // memcmp is stricter than comparing floats, since it also tells -0 from 0.
    EXPECT_EQ(std::memcmp(device.GetPtr(), driver.GetPtr(), sizeof(float) * 16), 0) << "round " << round;
  }
}

// One row of the count test: what is drawn, and the statistics expected for it.
struct ImmediateCountCase
{
  int primitive;
  int vertices;
  int triangles;
  int drawCalls;
};

// A strip of fewer than 3 vertices makes no triangle (not a negative count).
TEST_F(GfxDeviceGLState, ImmediateDrawsCountTheirTriangles)
{
  // Eight quad vertices make 2 quads of 2 triangles each, 7 triangle vertices make 2 triangles
  // with one vertex left over, and a strip of 5 makes 5 - 2 = 3. An empty strip still counts as a
  // draw call, whereas a line strip counts as neither.
  const ImmediateCountCase cases[] = {
    {kPrimitiveQuads, 8, 4, 1},     {kPrimitiveTriangleStripDeprecated, 1, 0, 1}, {kPrimitiveTriangleStripDeprecated, 0, 0, 1},
    {kPrimitiveTriangles, 7, 2, 1}, {kPrimitiveLineStrip, 5, 0, 0},               {kPrimitiveTriangleStripDeprecated, 5, 3, 1}};
  for (const ImmediateCountCase& c : cases)
  {
    // Reset for each row, so that counts do not add up across the table.
    m_Device->ResetFrameStats();
    m_Device->BeginFrameStats();
    m_Device->ImmediateBegin(c.primitive);
    for (int i = 0; i < c.vertices; ++i)
      m_Device->ImmediateVertex(float(i), 0, 0);
    m_Device->ImmediateEnd();
    const GfxFrameStats& stats = m_Device->GetFrameStats();
    EXPECT_EQ(stats.triangles, c.triangles) << c.primitive << " with " << c.vertices;
    EXPECT_EQ(stats.primitives, c.triangles) << c.primitive << " with " << c.vertices;
    EXPECT_EQ(stats.drawCalls, c.drawCalls) << c.primitive << " with " << c.vertices;
    m_Device->EndFrameStats();
  }
}

TEST_F(GfxDeviceGLState, StencilSidesFollowTheTwoSidedCapability)
{
  // Front and back differ on purpose, so that the calls show which side's settings were sent.
  GfxStencilState desc;
  desc.stencilEnable = true;
  desc.stencilFuncFront = kFuncEqual;
  desc.stencilPassOpFront = kStencilOpReplace;
  desc.stencilFuncBack = kFuncNever;
  desc.stencilFailOpBack = kStencilOpInvert;
  desc.writeMask = 0x0F;
  const DeviceStencilState* object = m_Device->CreateStencilState(desc);
  {
    GLCallRecorder recorder;
    m_Device->SetStencilState(object, 3);
    EXPECT_TRUE(HasCall(recorder, "glStencilFuncSeparate", {double(GL_FRONT), double(GL_EQUAL), 3, 255}));
    EXPECT_TRUE(HasCall(recorder, "glStencilOpSeparate", {double(GL_BACK), double(GL_INVERT), double(GL_KEEP), double(GL_KEEP)}));
    EXPECT_TRUE(HasCall(recorder, "glStencilMask", {15}));
    recorder.Clear();
    m_Device->SetStencilState(object, 3);
    EXPECT_TRUE(recorder.Calls().empty());
  }
  GraphicsCaps saved = gGraphicsCaps;
  gGraphicsCaps.hasTwoSidedStencil = false;
  GLCallRecorder recorder;
  // The reference changes from 3 to 4, so this is not a repeat. Without two-sided stencil the
  // plain calls carry the front settings, and the back's never and invert are dropped.
  m_Device->SetStencilState(object, 4);
  gGraphicsCaps = saved;
  EXPECT_EQ(recorder.Count("glStencilFuncSeparate") + recorder.Count("glStencilOpSeparate"), 0u);
  EXPECT_TRUE(HasCall(recorder, "glStencilFunc", {double(GL_EQUAL), 4, 255}));
  EXPECT_TRUE(HasCall(recorder, "glStencilOp", {double(GL_KEEP), double(GL_KEEP), double(GL_REPLACE)}));
}

TEST_F(GfxDeviceGLState, SeparateSpecularNeedsItsCapability)
{
  GraphicsCaps saved = gGraphicsCaps;
  gGraphicsCaps.gl.hasSeparateSpecular = false;
  GLCallRecorder recorder;
  m_Device->SetFixedFunctionLighting(false, true, kColorMatDisabled);
  gGraphicsCaps = saved;
  EXPECT_EQ(recorder.Count("glLightModeli"), 0u);
  recorder.Clear();
  // The same request as before, now with the capability back. It must reach the driver, so the
  // earlier, unsupported one may not have been cached as done.
  m_Device->SetFixedFunctionLighting(false, true, kColorMatDisabled);
  EXPECT_TRUE(HasCall(recorder, "glLightModeli", {double(GL_LIGHT_MODEL_COLOR_CONTROL), double(GL_SEPARATE_SPECULAR_COLOR)}));
  EXPECT_TRUE(gGL.glIsEnabled(GL_COLOR_SUM));
}

TEST_F(GfxDeviceGLState, SRGBWriteIsSentEveryTimeAndReadFromTheDriver)
{
  GLCallRecorder recorder;
  m_Device->SetSRGBWrite(true);
  m_Device->SetSRGBWrite(true);
  // Unlike the cached states, equal sRGB settings are sent again: two calls, two enables.
  EXPECT_EQ(recorder.Count("glEnable"), 2u);
  EXPECT_TRUE(m_Device->GetSRGBWrite());
  m_Device->SetSRGBWrite(false);
  EXPECT_FALSE(m_Device->GetSRGBWrite());
}

TEST_F(GfxDeviceGLState, CaptureOfAnEmptyAreaSucceeds)
{
  // With no pixels to write, a null buffer is accepted.
  EXPECT_TRUE(m_Device->CaptureScreenshot(0, 0, 0, 0, nullptr));
}
}

// Units that generate their coordinates keep them: ImmediateTexCoordAll sets the others.
TEST_F(GfxDeviceGLState, ImmediateTexCoordAllLeavesTexGenUnitsAlone)
{
  // Unit 2 has to exist, so that there is a plain unit on either side of unit 1.
  if (!gGraphicsCaps.hasMultiTexture || gGraphicsCaps.maxTexCoords < 3)
    GTEST_SKIP() << "one texture coordinate set";
  const Matrix4x4f identity = Matrix4x4f::Identity();
  m_Device->SetTextureTransform(1, kTexDim2D, kTexGenSphereMap, true, identity.GetPtr());
  GLCallRecorder recorder;
  m_Device->ImmediateTexCoordAll(0.25f, 0.5f, 0);
  std::set<int> units;
  for (const GLCall& call : recorder.Calls())
    if (call.name == "glMultiTexCoord3fARB")
      units.insert(int(call.args[0]) - GL_TEXTURE0);
  EXPECT_EQ(units.count(1), 0u);
  EXPECT_EQ(units.count(0), 1u);
  EXPECT_EQ(units.count(2), 1u);
  // The set drops duplicates, so this means that each unit but number 1 was given a coordinate.
  EXPECT_EQ(units.size(), size_t(gGraphicsCaps.maxTexCoords - 1));
}

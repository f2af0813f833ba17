/*
 * Checks what the fixed-function state set on the device becomes: Direct3D 9 calls, shader
 * constants, or bits of the shader key. Most tests set state, call Draw and search the call log it
 * returns; an immediate draw takes Direct3D 9's own pipeline, another one the generated shaders if
 * shadersForFixedFunction is on. The device remembers what it has sent, so a result often depends
 * on the draws before it. BuildLightRegisters is tested on a bare state record without a device.
 */
#include <cstring>
#include <string>
#include <vector>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Runtime/GfxDevice/d3d/FixedFunctionD3D9.h"

namespace
{
using namespace FixedFunctionKey;

class FixedFunctionD3D9 : public D3D9BackEndTest
{
protected:
  void SetUp() override
  {
    D3D9BackEndTest::SetUp();
    // A fatal failure in the base SetUp ends only that function, so it has to be asked for here
    // before the device is used.
    if (HasFatalFailure())
      return;
    ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
    // Logging starts once the device is made, which keeps the calls of its creation out of the
    // results.
    control->SetCallLogging(true);
    control->ClearCallLog();
  }
  void TearDown() override
  {
    // The generated shaders are released while their Direct3D device still exists; the base
    // TearDown destroys it.
    ReleaseFixedFunctionShaders();
    D3D9BackEndTest::TearDown();
  }
  // Type 0 is a spot light, 1 directional and 2 a point light. A directional light gets w = 0, the
  // others w = 1. The three colour parts differ, so swapped channels would show in the log.
  static GfxVertexLight Light(int type, float spotAngle = -1.0f)
  {
    GfxVertexLight light = {};
    light.position = Vector4f(0, 0, 1, type == 1 ? 0.0f : 1.0f);
    light.spotDirection = Vector4f(0, 0, 1, 0);
    light.color = Vector4f(1, 0.5f, 0.25f, 1);
    light.range = 10.0f;
    light.quadraticAttenuation = 0.5f;
    light.spotAngle = spotAngle;
    light.type = type;
    return light;
  }
  std::vector<std::string> With(const std::vector<std::string>& lines, const std::string& prefix) const
  {
    std::vector<std::string> out;
    // rfind from position 0 matches at the start of the line only. Prefixes that end in a comma
    // keep one state number from matching a longer one.
    for (const std::string& line : lines)
      if (line.rfind(prefix, 0) == 0)
        out.push_back(line);
    return out;
  }
  // One draw through Direct3D 9's own pipeline (immediate draws always take it).
  std::vector<std::string> Draw(bool immediate = true)
  {
    // Cleared first, so the returned lines belong to this call alone; TakeCalls empties the log
    // again afterwards.
    control->ClearCallLog();
    device->BeforeDrawCall(immediate);
    return TakeCalls();
  }
};

TEST_F(FixedFunctionD3D9, RaisingTheLightCountEnablesOnlyTheNewLight)
{
  device->SetFixedFunctionLighting(true, false, 0);
  for (int i = 0; i < 3; ++i)
    device->SetLight(i, Light(2));
  // The argument is the number of lights that stay on, not an index. Three lights were set but
  // with a count of 2 the third is neither sent nor enabled.
  device->DisableLights(2);
  std::vector<std::string> first = Draw();
  EXPECT_EQ(With(first, "LightEnable(0, 1)").size(), 1u);
  EXPECT_EQ(With(first, "SetLight(").size(), 2u);

  device->DisableLights(3);
  std::vector<std::string> raised = Draw();
  // All three light records are sent again, but lights 0 and 1 are already enabled, so light 2
  // gets the one LightEnable call.
  EXPECT_EQ(With(raised, "SetLight(").size(), 3u);
  EXPECT_EQ(With(raised, "LightEnable("), (std::vector<std::string>{"LightEnable(2, 1)"}));

  // Going from three lights to one switches off indices 1 and 2 and leaves light 0 untouched.
  device->DisableLights(1);
  EXPECT_EQ(With(Draw(), "LightEnable("), (std::vector<std::string>{"LightEnable(1, 0)", "LightEnable(2, 0)"}));
}

// The light's angle is the whole cone: theta is half of it, phi all of it, in radians.
TEST_F(FixedFunctionD3D9, SpotConeAndLightRecord)
{
  device->SetFixedFunctionLighting(true, false, 0);
  device->SetLight(0, Light(0, 60.0f));
  device->DisableLights(1);
  std::vector<std::string> lights = With(Draw(), "SetLight(");
  ASSERT_EQ(lights.size(), 1u);
  // A cone of 60 degrees gives theta 30 degrees = 0.523599 and phi 60 degrees = 1.0472. Type 0 of
  // the engine goes out as type 2, the spot light of Direct3D.
  EXPECT_EQ(lights[0], "SetLight(0, type 2, colour 1 0.5 0.25, position 0 0 1, direction 0 0 1, range 10, attenuation 1 0 0.5, theta 0.523599, phi 1.0472)");
}

TEST_F(FixedFunctionD3D9, AmbientAndKeyStatesOnlyWhenChanged)
{
  const float ambient[4] = {0.2f, 0.4f, 0.6f, 1.0f};
  device->SetAmbient(ambient);
  device->SetFixedFunctionLighting(true, true, 0);
  std::vector<std::string> first = Draw();
  // The colour is packed with alpha on top: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, or 33,
  // 66 and 99 in hexadecimal.
  EXPECT_EQ(With(first, "SetRenderState(139,"), (std::vector<std::string>{"SetRenderState(139, 0)", "SetRenderState(139, 4281558681)"}));   // reset, then 0xFF336699
  EXPECT_EQ(With(first, "SetRenderState(137,"), (std::vector<std::string>{"SetRenderState(137, 0)", "SetRenderState(137, 1)"}));   // reset, then lighting
  EXPECT_EQ(With(first, "SetRenderState(29,").back(), "SetRenderState(29, 1)");
  std::vector<std::string> second = Draw();
  // Nothing changed between the two draws, so no render state may be sent at all.
  EXPECT_TRUE(With(second, "SetRenderState(").empty());
  EXPECT_EQ(With(second, "SetMaterial(").size(), 1u);   // the material goes with every lit draw
}

TEST_F(FixedFunctionD3D9, ColourMaterialModes)
{
  struct Case
  {
    int mode;
    std::vector<std::string> states;
  };
  // A mode other than 0 sends its four sources as a full set, then state 141: mode 2 sends 146 as
  // 0 again although mode 1 had done so. Mode 0 sends 141 alone and leaves the sources as they
  // were.
  const Case cases[] = {
    {1, {"SetRenderState(147, 0)", "SetRenderState(145, 0)", "SetRenderState(146, 0)", "SetRenderState(148, 1)", "SetRenderState(141, 1)"}},
    {2, {"SetRenderState(147, 1)", "SetRenderState(145, 1)", "SetRenderState(146, 0)", "SetRenderState(148, 0)", "SetRenderState(141, 1)"}},
    {0, {"SetRenderState(141, 0)"}},
  };
  device->SetFixedFunctionLighting(true, false, 0);
  device->SetLight(0, Light(1));
  device->DisableLights(1);
  Draw();
  for (const Case& c : cases)
  {
    device->SetFixedFunctionLighting(true, false, c.mode == 0 ? 2 : c.mode);
    if (c.mode == 0)
    {
      // Draws once in mode 2 so that state 141 is on before mode 0 turns it off. An unchanged
      // state is not sent, so without this the case would rely on its place in the table.
      Draw();
      device->SetFixedFunctionLighting(true, false, 0);
    }
    std::vector<std::string> calls = Draw();
    std::vector<std::string> states;
    for (const std::string& line : calls)
      for (const char* prefix : {"SetRenderState(141,", "SetRenderState(145,", "SetRenderState(146,", "SetRenderState(147,", "SetRenderState(148,"})
        if (line.rfind(prefix, 0) == 0)
          states.push_back(line);
    // The lines were gathered in call order, so this also checks that the sources come before
    // state 141.
    EXPECT_EQ(states, c.states) << "mode " << c.mode;
  }
  // A mode above 2 ends the step after the sources: no material, no lights.
  device->SetFixedFunctionLighting(true, false, 3);
  std::vector<std::string> odd = Draw();
  EXPECT_TRUE(With(odd, "SetMaterial(").empty());
  EXPECT_TRUE(With(odd, "SetLight(").empty());
}

TEST_F(FixedFunctionD3D9, TextureCoordinateSourcesPerUnit)
{
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int unit = 0; unit < 4; ++unit)
    device->SetTexture(unit, TextureID(0), kTexDim2D);
  device->SetTextureTransform(1, kTexDim2D, kTexGenSphereMap, true, identity);
  device->SetTextureTransform(2, kTexDim2D, kTexGenCubeReflect, true, identity);
  device->SetTextureTransform(3, kTexDim2D, kTexGenDisabled, true, identity);
  ASSERT_EQ(UnitCount(device->GetFixedFunctionKey()), 4);
  std::vector<std::string> immediate = With(Draw(true), "SetTextureStageState(3, 11,");
  ASSERT_FALSE(immediate.empty());
  EXPECT_EQ(immediate.back(), "SetTextureStageState(3, 11, 3)");   // immediate vertices: one set per unit
  std::vector<std::string> calls = Draw(true);
  // 262144 is 0x40000 and 196608 is 0x30000: Direct3D 9 keeps the generation mode in the high word
  // and the coordinate set, here 0, in the low word.
  EXPECT_EQ(With(calls, "SetTextureStageState(1, 11,").back(), "SetTextureStageState(1, 11, 262144)");
  EXPECT_EQ(With(calls, "SetTextureStageState(2, 11,").back(), "SetTextureStageState(2, 11, 196608)");
  // With generated shaders off, a draw from a buffer takes Direct3D 9's own pipeline too, so its
  // stage states appear in the log. TearDown restores the flag.
  gGraphicsCaps.d3d.shadersForFixedFunction = false;
  EXPECT_EQ(With(Draw(false), "SetTextureStageState(3, 11,").back(), "SetTextureStageState(3, 11, 0)");   // the buffer's first set
}

TEST_F(FixedFunctionD3D9, TextureTransformKinds)
{
  struct Case
  {
    const char* what;
    int dimension, texGen;
    bool identity, shaders, projectedTextures;
    float m[16];
    // The expected kind is 0 for no matrix, 1 for two components, 2 for three and 3 for a
    // projected one. The projected bit is kept apart from it: without projected textures the
    // projective matrix drops to kind 2 but its bit stays set.
    int kind;
    bool projected;
  };
  const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 0, 1};
  // Element 11 is 1 and element 15 is 0, so the fourth output equals z; that is what makes this
  // matrix projective.
  const float project[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  auto make = [](const char* what, int dimension, int texGen, bool isIdentity, bool shaders, bool projectedTextures, const float* m, int kind, bool projected) {
    // The matrix member is an array and cannot be initialised from a pointer, so it starts as
    // zeros and its 16 floats, 64 bytes, are copied in.
    Case c{what, dimension, texGen, isIdentity, shaders, projectedTextures, {}, kind, projected};
    memcpy(c.m, m, 64);
    return c;
  };
  const Case cases[] = {
    make("identity", kTexDim2D, kTexGenDisabled, true, true, true, translate, 0, false),
    make("affine 2D", kTexDim2D, kTexGenDisabled, false, true, true, translate, 1, false),
    make("projective", kTexDim2D, kTexGenDisabled, false, true, true, project, 3, true),
    make("projective without projected textures", kTexDim2D, kTexGenDisabled, false, true, false, project, 2, true),
    make("cube", kTexDimCUBE, kTexGenCubeReflect, false, true, true, translate, 2, false),
    make("eye linear needs three components", kTexDim2D, kTexGenEyeLinear, false, true, true, translate, 2, false),
    make("eye linear identity on the own pipeline", kTexDim2D, kTexGenEyeLinear, true, false, true, identity, 2, false),
  };
  for (const Case& c : cases)
  {
    // The capabilities are set before the transform, since the key is read straight after it with
    // no draw between.
    gGraphicsCaps.d3d.shadersForFixedFunction = c.shaders;
    gGraphicsCaps.hasProjectedTextures = c.projectedTextures;
    gGraphicsCaps.noProjectiveTextureMatrices = false;
    device->SetTextureTransform(1, c.dimension, c.texGen, c.identity, c.m);
    const FixedFunctionKeyD3D9 key = device->GetFixedFunctionKey();
    EXPECT_EQ(MatrixMode(key, 1), c.kind) << c.what;
    // The source is stored one higher than the generation mode, which leaves 0 free to mean none.
    EXPECT_EQ(TexCoordSource(key, 1), c.texGen == kTexGenDisabled ? 0 : c.texGen + 1) << c.what;
    EXPECT_EQ((device->GetFixedFunctionState().projectedTextures >> 1) & 1, c.projected ? 1u : 0u) << c.what;
  }
  // The two-component transform takes the translation in its third column; the own
  // pipeline's eye-space generation negates the third row.
  gGraphicsCaps.d3d.shadersForFixedFunction = true;
  device->SetTextureTransform(1, kTexDim2D, kTexGenDisabled, false, translate);
  const Matrix4x4f& affine = device->GetFixedFunctionState().textureMatrices[1];
  // Two-component coordinates are multiplied as (u, v, 1), so an offset of 0.5 and 0.25 works only
  // from the column that meets the 1.
  EXPECT_EQ(affine(0, 2), 0.5f);
  EXPECT_EQ(affine(1, 2), 0.25f);
  gGraphicsCaps.d3d.shadersForFixedFunction = false;
  device->SetTextureTransform(1, kTexDim2D, kTexGenEyeLinear, true, identity);
  EXPECT_EQ(device->GetFixedFunctionState().textureMatrices[1](2, 2), -1.0f);
}

// The generated-shader path: the shader is set once per key, the lights' counts go to
// i0-i3, the registers through the constant cache.
TEST_F(FixedFunctionD3D9, GeneratedShaderPathFeedsConstants)
{
  ASSERT_TRUE(gGraphicsCaps.d3d.shadersForFixedFunction);
  device->SetFixedFunctionLighting(true, false, 0);
  device->SetLight(0, Light(1));
  device->SetLight(1, Light(2));
  device->DisableLights(2);
  std::vector<std::string> first = Draw(false);
  EXPECT_EQ(With(first, "SetVertexShader(").size(), 1u);
  EXPECT_EQ(With(first, "SetVertexShaderConstantI("), (std::vector<std::string>{"SetVertexShaderConstantI(0, 4)"}));
  EXPECT_TRUE(With(first, "SetLight(").empty());
  const FixedFunctionKeyD3D9 key = device->GetFixedFunctionKey();
  EXPECT_EQ(key & kLightKinds, kDirectionalLights | kPointLights);
  ASSERT_NE(GetFixedFunctionShaderText(key), nullptr);
  const float* c48 = device->GetVertexConstantCache().GetValues(48);
  // These are the first register offsets for each kind. A light takes four registers, so with one
  // directional light at 0 the point light starts at 4.
  EXPECT_EQ(std::vector<float>(c48, c48 + 4), (std::vector<float>{0, 0, 4, 0}));   // directional first, then the point light
  const float* c63 = device->GetVertexConstantCache().GetValues(67);   // second light's attenuation register
  // The third value is the range squared, 10 * 10 = 100, and the fourth the quadratic attenuation.
  EXPECT_EQ(std::vector<float>(c63, c63 + 4), (std::vector<float>{0, 0, 100, 0.5f}));
  std::vector<std::string> repeated = Draw(false);
  EXPECT_TRUE(With(repeated, "SetVertexShader(").empty());
  EXPECT_TRUE(With(repeated, "SetVertexShaderConstantF(0,").empty());   // the transforms are held already
  Matrix4x4f moved = Matrix4x4f::Identity();
  moved.SetPosition(Vector3f(1, 0, 0));
  device->SetWorldMatrix(moved);
  // The world matrix changed, so one run of 12 registers goes out, c0 to c11.
  EXPECT_EQ(With(Draw(false), "SetVertexShaderConstantF(0,"), (std::vector<std::string>{"SetVertexShaderConstantF(0, 12)"}));   // with the normal matrix

  // Immediate draws go through Direct3D 9's pipeline, which unbinds the shader.
  std::vector<std::string> immediate = Draw(true);
  EXPECT_EQ(With(immediate, "SetVertexShader("), (std::vector<std::string>{"SetVertexShader((nil))"}));
  EXPECT_EQ(With(immediate, "SetLight(").size(), 2u);
  // The key is the same as before, yet the shader must be set again because the immediate draw
  // unbound it.
  EXPECT_EQ(With(Draw(false), "SetVertexShader(").size(), 1u);
}

// Lights sort by kind (spot, directional, point, then kind 3, each in the device's
// order); kind 3 takes registers and counts into i3 though no fragment reads it.
TEST(FixedFunctionLightRegistersD3D9, SortedByKind)
{
  FixedFunctionStateD3D9 state;
  const int kinds[5] = {2, 0, 3, 1, 0};
  for (int i = 0; i < 5; ++i)
  {
    state.lights[i].type = kinds[i];
    // The x position carries the light's original index, so the first float of each block of 16
    // tells which light ended up there.
    state.lights[i].position = Vector4f(float(i), 0, 0, 1);
    state.lights[i].spotAngle = 90.0f;
    state.lights[i].range = 2.0f;
  }
  state.lightCount = 5;
  float registers[8 * 16];
  int32_t counts[4][4];
  float firsts[4];
  // The return value counts registers, not lights: 5 lights of 4 registers each make 20.
  ASSERT_EQ(BuildLightRegisters(state, registers, counts, firsts), 20);
  std::vector<float> order;
  for (int k = 0; k < 5; ++k)
    order.push_back(registers[16 * k]);
  EXPECT_EQ(order, (std::vector<float>{1, 4, 3, 0, 2}));
  EXPECT_EQ(std::vector<int>({counts[0][0], counts[1][0], counts[2][0], counts[3][0]}), (std::vector<int>{2, 1, 1, 1}));
  // Two spots fill registers 0 to 7, the directional light starts at 8 and the point light at 12.
  // The entry for kind 3 stays 0 although its light sits at 16.
  EXPECT_EQ(std::vector<float>(firsts, firsts + 4), (std::vector<float>{0, 8, 12, 0}));
  // A 90 degree spot: 1 / (cos 22.5 - cos 45), cos 45, r squared.
  EXPECT_NEAR(registers[12], 1.0f / (0.9238795f - 0.7071068f), 1e-3f);
  EXPECT_NEAR(registers[13], 0.7071068f, 1e-6f);
  EXPECT_EQ(registers[14], 4.0f);
  EXPECT_EQ(registers[16 * 2 + 12], 0.0f);   // not a spot light
}

// Uniform scale keeps the normals' length by scaling the normal matrix with the world's
// x axis; without the normal-matrix flag c8-c11 are not written at all.
TEST_F(FixedFunctionD3D9, NormalMatrixForUniformScale)
{
  Matrix4x4f world;
  world.MakeScale(Vector3f(2, 2, 2));
  device->SetWorldMatrix(world);
  device->SetFixedFunctionLighting(true, false, 0);
  device->SetLight(0, Light(1));
  device->DisableLights(1);
  // Mode 2 is the uniform scale case; mode 0 below leaves the inverse's 0.5 uncorrected.
  device->SetNormalizationMode(2, false);
  Draw(false);
  const float* c8 = device->GetVertexConstantCache().GetValues(8);
  EXPECT_NEAR(c8[0], 1.0f, 1e-6f);   // the inverse's 0.5 times the length 2
  device->SetNormalizationMode(0, false);
  Draw(false);
  EXPECT_NEAR(device->GetVertexConstantCache().GetValues(8)[0], 0.5f, 1e-6f);

  device->SetFixedFunctionLighting(false, false, 0);
  // Forgets the values held in the cache. Otherwise registers could be missing from the log merely
  // because they had not changed since the lit draw.
  device->GetVertexConstantCache().Invalidate();
  std::vector<std::string> unlit = Draw(false);
  for (const std::string& line : With(unlit, "SetVertexShaderConstantF("))
    EXPECT_EQ(line.find("SetVertexShaderConstantF(8,"), std::string::npos) << line;
}

}

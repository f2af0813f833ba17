#include <gtest/gtest.h>
#include <cmath>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Support/LogCapture.h"

TEST(TexEnv, TransformEdges)
{
  struct Case
  {
    const char* name;
    void (*set)(TexEnv&);
    bool identity;
    float m00, m01, m10, m11, m03, m13;
  };
  const Case cases[] = {
    {"scale within 1e-6 of one snaps", [](TexEnv& e) { e.SetScale(1.0000005f, 1.0f); }, true, 1, 0, 0, 1, 0, 0},
    {"scale 2", [](TexEnv& e) { e.SetScale(2.0f, 1.0f); }, false, 2, 0, 0, 1, 0, 0},
    {"offset within 1e-6 of zero snaps", [](TexEnv& e) { e.SetOffset(5e-7f, 0.0f); }, true, 1, 0, 0, 1, 0, 0},
    {"offset", [](TexEnv& e) { e.SetOffset(0.25f, 0.5f); }, false, 1, 0, 0, 1, 0.25f, 0.5f},
    {"rotation 90 about the centre", [](TexEnv& e) { e.SetPivot(0.5f, 0.5f); e.SetRotation(90.0f); }, false, 0, 1, -1, 0, 0, 1},
    {"tiny rotation keeps the flag", [](TexEnv& e) { e.SetRotation(1e-7f); }, true, 1, 0, 0, 1, 0, 0},
    {"animated component", [](TexEnv& e) { e.SetTransformComponent(2, 0.75f); }, false, 1, 0, 0, 1, 0.75f, 0},
    {"reset", [](TexEnv& e) { e.SetScale(3, 3); e.ResetTransform(); }, true, 1, 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TexEnv env;
    c.set(env);
    const Matrix4x4f& m = env.GetMatrix();
    EXPECT_EQ(env.IsIdentityMatrix(), c.identity);
    EXPECT_NEAR(m.Get(0, 0), c.m00, 1e-6f);
    EXPECT_NEAR(m.Get(0, 1), c.m01, 1e-6f);
    EXPECT_NEAR(m.Get(1, 0), c.m10, 1e-6f);
    EXPECT_NEAR(m.Get(1, 1), c.m11, 1e-6f);
    EXPECT_NEAR(m.Get(0, 3), c.m03, 1e-6f);
    EXPECT_NEAR(m.Get(1, 3), c.m13, 1e-6f);
  }
  TexEnv snapped;
  snapped.SetScale(1.0000005f, 1.0f);
  EXPECT_EQ(snapped.GetScale().x, 1.0f) << "exactly one";
}

TEST(TexEnv, DeviceRecordFlagsUVScaleAndDefaults)
{
  ScopedCurrentDevice<> device;
  PropertySheet sheet;
  // Flags: dimension in bits 0-3, texgen in 4-7, identity in bit 8.
  TexEnv cube(-1, -1, kTexDimCUBE, kTexGenCubeReflect);
  cube.SetTexture(device.device().CreateTextureID(), kTexDimCUBE);
  TexEnvDeviceData data;
  EXPECT_EQ(cube.PrepareDeviceData(3, &sheet, data), 0x100);
  EXPECT_EQ(data.flags, 0x100u | (kTexGenCubeReflect << 4) | kTexDimCUBE);
  EXPECT_EQ(data.nameID, 3);

  // A video frame in part of its texture: never identity, the first two rows scaled.
  TexEnv video;
  video.SetTexture(device.device().CreateTextureID(), kTexDim2D);
  video.SetUVScale(0.78125f, 0.78125f);
  video.SetOffset(0.5f, 0.0f);
  EXPECT_EQ(video.PrepareDeviceData(0, &sheet, data), 0);
  EXPECT_FALSE(data.IsIdentityMatrix());
  EXPECT_FLOAT_EQ(data.matrix.Get(0, 0), 0.78125f);
  EXPECT_FLOAT_EQ(data.matrix.Get(0, 3), 0.5f * 0.78125f);
  EXPECT_FLOAT_EQ(data.matrix.Get(1, 1), 0.78125f);
  EXPECT_FLOAT_EQ(data.matrix.Get(2, 2), 1.0f);

  // A matrix property replaces the own matrix and is never taken as identity.
  const int matrixName = FastPropertyName("_TexEnvTestMatrix").index;
  Matrix4x4f m = Matrix4x4f::Identity();
  m.Get(0, 3) = 0.125f;
  sheet.SetMatrix(matrixName, m);
  TexEnv withMatrix(-1, matrixName, kTexDim2D, 0);
  withMatrix.SetTexture(device.device().CreateTextureID(), kTexDim2D);
  EXPECT_EQ(withMatrix.PrepareDeviceData(0, &sheet, data), 0);
  EXPECT_FLOAT_EQ(data.matrix.Get(0, 3), 0.125f);

  // No texture: the default texture of the declared dimension, a 2D one for "any".
  SetTexEnvDefaultTextureID(kTexDimAny, 77);
  TexEnv none;
  none.PrepareDeviceData(0, &sheet, data);
  EXPECT_EQ(data.textureID, 77u);
  EXPECT_EQ(data.GetDimension(), kTexDim2D);
  // The defaults go with their device and come again with the next: an environment that
  // took one binds the current one, never the gone device's texture.
  SetTexEnvDefaultTextureID(kTexDimAny, 0);
  none.PrepareDeviceData(0, &sheet, data);
  EXPECT_EQ(data.textureID, 0u);
  SetTexEnvDefaultTextureID(kTexDimAny, 78);
  none.PrepareDeviceData(0, &sheet, data);
  EXPECT_EQ(data.textureID, 78u);
  // A texture of its own stays.
  none.SetTexture(79, kTexDim2D);
  SetTexEnvDefaultTextureID(kTexDimAny, 80);
  none.PrepareDeviceData(0, &sheet, data);
  EXPECT_EQ(data.textureID, 79u);
  SetTexEnvDefaultTextureID(kTexDimAny, 0);
}

TEST(TexEnv, DefaultTextureNamesAndBuiltinKinds)
{
  ScopedCurrentDevice<> device;
  TexEnv& builtinWhite = device.device().GetBuiltinParamValues().GetWritableTexEnvParam(0);
  builtinWhite.SetTexture(41, kTexDim2D);
  struct Case { const char* name; int defaultName; TextureID expected; };
  const Case cases[] = {
    {"built-in white", FastPropertyName("white").index, 41},
    {"unknown global name", FastPropertyName("_NoSuchGlobalTex").index, 0},
    {"none", -1, 0},
    // A vector id is no texture: nothing, never a read of the 14 texture slots.
    {"vector id", FastPropertyName("_Time").index, 0},
    {"texture index past the table", int(0xC0000000 + 40), 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TexEnv env(c.defaultName, -1, kTexDim2D, 0);
    env.SetTexture(0, kTexDim2D);
    EXPECT_EQ(env.GetTextureID(), c.expected);
  }
  // A material's stage without a texture is set with no dimension; the default it takes
  // is bound as the 2D texture it is (a device binds nothing for "none").
  TexEnv stage(FastPropertyName("white").index, -1, kTexDim2D, 0);
  stage.SetTexture(0, kTexDimNone);
  EXPECT_EQ(stage.GetDimension(), kTexDim2D);
  TexEnvDeviceData data = {};
  stage.PrepareDeviceData(0, nullptr, data);
  EXPECT_EQ(data.textureID, 41u);
  EXPECT_EQ(data.GetDimension(), kTexDim2D);
  builtinWhite.SetTexture(0, kTexDim2D);
}

TEST(TexEnv, ApplyBindsTransformOnlyOnTheFirstEightUnits)
{
  struct StageDevice : public NullGfxDevice
  {
    std::vector<std::string> calls;
    void SetTexture(int unit, TextureID, int) override { calls.push_back("texture " + std::to_string(unit)); }
    void SetTextureTransform(int unit, int, int, bool, const float*) override { calls.push_back("transform " + std::to_string(unit)); }
    void SetTextureBias(int unit, float) override { calls.push_back("bias " + std::to_string(unit)); }
  };
  StageDevice stage;
  GfxDevice* previousReal = GetRealGfxDevicePointer();
  SetRealGfxDevice(&stage);
  TexEnvDeviceData data = {};
  ApplyTexEnvDeviceData(7, data);
  ApplyTexEnvDeviceData(8, data);
  SetRealGfxDevice(previousReal);
  EXPECT_EQ(stage.calls, (std::vector<std::string>{"texture 7", "transform 7", "bias 7", "texture 8", "bias 8"}));
}

TEST(TexEnv, DimensionMessageNamesTheTextureFirst)
{
  LogCapture log;
  TexEnv cube(-1, -1, kTexDimCUBE, 0);
  TexEnvTextureInfo flat;
  flat.textureID = 5;
  flat.dimension = kTexDim2D;
  cube.SetTexture(5, kTexDim2D, &flat, nullptr);
  EXPECT_EQ(log.Count("Error assigning 2D texture to cubemap texture property: Dimensions must match"), 1u);
  EXPECT_EQ(cube.GetTextureID(), 5u);
  TexEnv any;
  any.SetTexture(5, kTexDim2D, &flat, nullptr);
  EXPECT_EQ(log.Count("Dimensions must match"), 1u) << "declared any accepts every texture";
}

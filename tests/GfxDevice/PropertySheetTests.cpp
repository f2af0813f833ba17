/*
 * Exercises a property sheet's lookups and texture bookkeeping while a scoped device is current. A
 * name is turned into an integer id, a value is stored under it in the sheet, the global sheet or
 * the device's built-in tables, and a getter then reports both the value and the place it came
 * from. Textures add state under derived names, the _ST and _TexelSize vectors, which the tests
 * read back like ordinary vectors. The device is created first in each test, because built-in
 * values and texture ids come from it.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Support/LogCapture.h"

namespace
{
// Tests call this again for the same name instead of keeping the id, so a name has to map to the
// same index throughout a run.
int Prop(const char* name) { return FastPropertyName(name).index; }

// The global sheet is process-wide: a test puts back what it adds.
struct GlobalSheetGuard
{
  // This empties the whole global sheet rather than undoing single entries, so a test can't count
  // on global values set before it. As a destructor it also runs when an ASSERT leaves the test
  // early. Tests declare the guard after the device, so it clears while the device still exists.
  ~GlobalSheetGuard() { GetGlobalProperties().Clear(); }
};

// Width and height must not be zero, since the texel size is their reciprocal: 64 by 32 gives 1/64
// and 1/32. The unequal defaults make swapped axes show up.
TexEnvTextureInfo Info(TextureID id, int dimension, int width = 64, int height = 32)
{
  TexEnvTextureInfo info;
  info.textureID = id;
  info.dimension = dimension;
  info.deviceWidth = width;
  info.deviceHeight = height;
  info.texelSizeX = 1.0f / width;
  info.texelSizeY = 1.0f / height;
  return info;
}
}

TEST(PropertySheet, ResolvesThroughBuiltinSheetGlobalAndDefault)
{
  ScopedCurrentDevice<> device;
  GlobalSheetGuard guard;
  BuiltinShaderParamValues& builtins = device.device().GetBuiltinParamValues();
  // The raw index 19 has to be the slot that the name _WorldSpaceCameraPos resolves to, because
  // the case below reads it by name. Reordering the built-in table breaks this pairing, and
  // likewise matrix 6 below.
  builtins.SetVectorParam(19, Vector4f(7, 8, 9, 1));   // _WorldSpaceCameraPos
  Matrix4x4f lightmap = Matrix4x4f::Identity();
  // One changed element tells this matrix apart from the identity that a failed lookup returns.
  lightmap.Get(0, 0) = 2.0f;
  builtins.SetMatrixParam(6, lightmap);                // zentu_LightmapMatrix
  PropertySheet sheet;
  sheet.SetFloat(Prop("_SheetFloat"), 3.0f);
  sheet.SetVector(Prop("_SheetVector"), Vector4f(1, 2, 3, 4));
  GetGlobalProperties().SetFloat(Prop("_GlobalFloat"), 5.0f);
  // The same id gets different contents here, so a lookup that tried the global sheet first would
  // return y = 9 instead of 2.
  GetGlobalProperties().SetVector(Prop("_SheetVector"), Vector4f(9, 9, 9, 9));

  struct Case { const char* name; int id; float x; int source; };
  const Case cases[] = {
    {"sheet float", Prop("_SheetFloat"), 3.0f, kPropertyFromSheet},
    {"global float", Prop("_GlobalFloat"), 5.0f, kPropertyFromGlobal},
    {"built-in vector's x", Prop("_WorldSpaceCameraPos"), 7.0f, kPropertyFromBuiltin},
    {"uninitialised", -1, 0.0f, kPropertyNone},
    {"nowhere", Prop("_NowhereFloat"), 0.0f, kPropertyNotFound},
    // A built-in id of another kind names no vector: the default, not a read of the vector table.
    {"matrix id as float", Prop("zentu_LightmapMatrix"), 0.0f, kPropertyNotFound},
    {"vector index past the table", int(0x40000000 + 200), 0.0f, kPropertyNotFound},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Reset for each case, so a getter that forgot to report its source couldn't pass on the
    // previous case's value.
    int source = -1;
    EXPECT_EQ(sheet.GetFloat(c.id, &source), c.x);
    EXPECT_EQ(source, c.source);
  }
  int source = -1;
  EXPECT_EQ(sheet.GetVector(Prop("_SheetVector"), &source).y, 2.0f) << "the sheet before the global sheet";
  EXPECT_EQ(source, kPropertyFromSheet);
  EXPECT_EQ(sheet.GetVector(Prop("_NowhereVector"), &source).w, 0.0f);
  EXPECT_EQ(source, kPropertyNotFound);
  EXPECT_EQ(sheet.GetMatrix(Prop("zentu_LightmapMatrix"), &source).Get(0, 0), 2.0f);
  EXPECT_EQ(source, kPropertyFromBuiltin);
  EXPECT_TRUE(sheet.GetMatrix(Prop("_NowhereMatrix"), &source).IsIdentity());
  EXPECT_EQ(source, kPropertyNotFound);
  // GetMatrix of a vector id, and of the texture ids 12 and 13 past the 12 matrices.
  for (int id : {Prop("_Time"), int(0xC0000000 + 12), int(0x80000000 + 13)})
  {
    EXPECT_TRUE(sheet.GetMatrix(id, &source).IsIdentity()) << id;
    EXPECT_EQ(source, kPropertyNotFound);
  }
}

TEST(PropertySheet, TextureCompanionsFollowTheTextureAndBuiltinsWriteTheDevice)
{
  ScopedCurrentDevice<> device;
  PropertySheet sheet;
  const int tex = Prop("_CompanionTex");
  const TextureID id = device.device().CreateTextureID();
  TexEnvTextureInfo info = Info(id, kTexDim2D, 64, 32);
  // Scaling x alone shows that the UV scale is applied per axis: x becomes 2 * 0.5 = 1, while y
  // stays 3.
  info.uvScaleX = 0.5f;
  sheet.SetTexture(tex, &info);
  sheet.SetTextureScale(tex, 2.0f, 3.0f);
  sheet.SetTextureOffset(tex, 0.25f, 0.5f);
  const Vector4f st = sheet.GetVector(Prop("_CompanionTex_ST"));
  EXPECT_EQ(st, Vector4f(1.0f, 3.0f, 0.25f, 0.5f)) << "scale times the UV scale, then the offset";
  EXPECT_EQ(sheet.GetVector(Prop("_CompanionTex_TexelSize")), Vector4f(1.0f / 64, 1.0f / 32, 64, 32));
  // Removing the texture also drops the scale and offset set above, so _ST returns to scale one
  // and offset zero.
  sheet.SetTexture(tex, nullptr);
  EXPECT_EQ(sheet.GetVector(Prop("_CompanionTex_ST")), Vector4f(1, 1, 0, 0));
  EXPECT_EQ(sheet.GetVector(Prop("_CompanionTex_TexelSize")), Vector4f(1, 1, 1, 1));

  // "white" is a built-in texture: its texel size is the device's built-in vector.
  int whiteTexel = -1;
  // Fatal on failure, because the index would still be -1 when it is used to read the table below.
  ASSERT_TRUE(FindBuiltinVectorParam("white_TexelSize", &whiteTexel));
  const TexEnvTextureInfo white = Info(device.device().CreateTextureID(), kTexDim2D, 4, 4);
  sheet.SetTexture(Prop("white"), &white);
  EXPECT_EQ(device.device().GetBuiltinParamValues().GetVectorParam(whiteTexel), Vector4f(0.25f, 0.25f, 4, 4));
  // FindVector looks in this sheet alone and gives null for a missing id, whereas GetVector would
  // go on to the built-in value.
  EXPECT_EQ(sheet.FindVector(Prop("white_TexelSize")), nullptr) << "not stored in the sheet";
}

TEST(PropertySheet, DimensionMismatchLogsAndKeepsTheTexture)
{
  ScopedCurrentDevice<> device;
  PropertySheet sheet;
  const int cube = Prop("_DeclaredCube");
  // The environment has to exist before SetTexture, since it carries the declared cube dimension
  // that the 2D texture conflicts with.
  sheet.AddTexEnv(cube, new TexEnv(-1, -1, kTexDimCUBE, 0));
  const TexEnvTextureInfo flat = Info(device.device().CreateTextureID(), kTexDim2D);
  LogCapture log;
  TexEnv* env = sheet.SetTexture(cube, &flat);
  // The two searches can't match each other's message: one has a colon right after "property", the
  // other a quoted name. Each must therefore appear once.
  EXPECT_EQ(log.Count("Error assigning 2D texture to cubemap texture property: Dimensions must match"), 1u);
  EXPECT_EQ(log.Count("Error assigning 2D texture to cubemap texture property '_DeclaredCube': Dimensions must match"), 1u);
  EXPECT_LT(log.Text().find("property: Dimensions"), log.Text().find("property '_DeclaredCube'")) << "the environment's message first";
  EXPECT_EQ(env->GetTextureID(), flat.textureID) << "the texture stays assigned";

  LogCapture quiet;
  sheet.SetTexture(Prop("_NeverDeclared"), &flat);
  EXPECT_EQ(quiet.Count("Dimensions must match"), 0u) << "an undeclared property accepts any dimension";
}

TEST(PropertySheet, TexEnvLookupFallsBackByDimension)
{
  ScopedCurrentDevice<> device;
  GlobalSheetGuard guard;
  PropertySheet sheet;
  const int tex = Prop("_LookupTex");
  const TexEnvTextureInfo flat = Info(device.device().CreateTextureID(), kTexDim2D);
  sheet.SetTexture(tex, &flat);
  int source = -1;
  EXPECT_EQ(sheet.GetTexEnvWithSource(tex, kTexDim2D, &source)->GetTextureID(), flat.textureID);
  EXPECT_EQ(source, kPropertyFromSheet);
  // The sheet does hold this id, but as a 2D texture, so a cube request passes over it and ends at
  // the default cube environment.
  TexEnv* cube = sheet.GetTexEnvWithSource(tex, kTexDimCUBE, &source);
  EXPECT_EQ(source, kPropertyNotFound);
  EXPECT_EQ(cube, &GetDefaultTexEnv(kTexDimCUBE));
  const TexEnvTextureInfo globalCube = Info(device.device().CreateTextureID(), kTexDimCUBE);
  // The same id now names a 2D texture in the sheet and a cube in the global sheet; the requested
  // dimension decides which one is returned.
  GetGlobalProperties().SetTexture(tex, &globalCube);
  EXPECT_EQ(sheet.GetTexEnvWithSource(tex, kTexDimCUBE, &source)->GetTextureID(), globalCube.textureID);
  EXPECT_EQ(source, kPropertyFromGlobal);
  EXPECT_EQ(sheet.GetTexEnvWithSource(-1, kTexDimAny, &source), &GetDefaultTexEnv(kTexDimAny));

  // An empty slot tries its default texture name: here a global texture.
  const int named = Prop("_NamedDefault");
  const TexEnvTextureInfo globalFlat = Info(device.device().CreateTextureID(), kTexDim2D);
  GetGlobalProperties().SetTexture(named, &globalFlat);
  // The first argument is the id of the default texture and the second, -1, means no matrix
  // property. The reported source is where the default was found, not the sheet holding the empty
  // slot.
  sheet.AddTexEnv(Prop("_UsesDefault"), new TexEnv(named, -1, kTexDim2D, 0));
  EXPECT_EQ(sheet.GetTexEnvWithSource(Prop("_UsesDefault"), kTexDimAny, &source)->GetTextureID(), globalFlat.textureID);
  EXPECT_EQ(source, kPropertyFromGlobal);
}

TEST(PropertySheet, LerpComponentsAndCopy)
{
  ScopedCurrentDevice<> device;
  PropertySheet a, b, out;
  a.SetFloat(Prop("_LerpOnlyA"), 4.0f);
  a.SetFloat(Prop("_LerpBoth"), 0.0f);
  b.SetFloat(Prop("_LerpBoth"), 8.0f);
  b.SetFloat(Prop("_LerpOnlyB"), 1.0f);
  a.SetVector(Prop("_LerpVector"), Vector4f(0, 0, 0, 4));
  b.SetVector(Prop("_LerpVector"), Vector4f(4, 0, 0, 0));
  // A value missing from b counts as zero: 4 * 0.75 = 3. With both present, 0 + (8 - 0) * 0.25 =
  // 2, and the vector's w goes from 4 towards 0, giving 3.
  out.LerpProperties(a, b, 0.25f);
  EXPECT_EQ(out.GetFloat(Prop("_LerpOnlyA")), 3.0f);
  EXPECT_EQ(out.GetFloat(Prop("_LerpBoth")), 2.0f);
  EXPECT_EQ(out.FindFloat(Prop("_LerpOnlyB")), nullptr) << "ids only in b are ignored";
  EXPECT_EQ(out.GetVector(Prop("_LerpVector")), Vector4f(1, 0, 0, 3));

  PropertySheet components;
  // Writing one component of an absent vector creates it with the other three at zero.
  components.SetVectorComponent(Prop("_MissingVector"), 2, 5.0f);
  EXPECT_EQ(components.GetVector(Prop("_MissingVector")), Vector4f(0, 0, 5, 0));

  // A copy owns its own environments and companions.
  PropertySheet original;
  const int tex = Prop("_CopiedTex");
  const TexEnvTextureInfo flat = Info(device.device().CreateTextureID(), kTexDim2D, 8, 8);
  original.SetTexture(tex, &flat);
  original.SetTextureScale(tex, 2.0f, 2.0f);
  original.AddColorProperty(Prop("_CopiedColor"));
  PropertySheet* copy = new PropertySheet(original);
  EXPECT_NE(copy->FindTexEnv(tex), original.FindTexEnv(tex));
  EXPECT_EQ(copy->FindTexEnv(tex)->GetTextureID(), flat.textureID);
  EXPECT_EQ(copy->GetVector(Prop("_CopiedTex_ST")), Vector4f(2, 2, 0, 0));
  EXPECT_TRUE(copy->IsColorProperty(Prop("_CopiedColor")));
  // The offset's x is stored in z of _ST, so a shared companion would show 0.5 in the original.
  copy->SetTextureOffset(tex, 0.5f, 0.5f);
  EXPECT_EQ(original.GetVector(Prop("_CopiedTex_ST")).z, 0.0f) << "the copy's companion is its own";
  copy->Release();
}

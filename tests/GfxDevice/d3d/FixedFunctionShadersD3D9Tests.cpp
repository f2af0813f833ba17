/*
 * Checks the vertex shader text linked for a fixed-function key, and the caches that hold the
 * shaders and the vertex declarations. The text tests need no device: Linked chooses the fragments
 * for a key and joins them, and the result is compared line by line, searched for instructions or
 * given to the D3DX assembler. The cache tests make a device first and compare its count of live
 * objects before and after. They empty the cache before taking the first count, since objects left
 * in it would upset the sums. Expected texts name exact registers, so changing a fragment or the
 * linker's choice of registers changes them too.
 */
#include <sstream>
#include <string>
#include <vector>
#include "GfxDevice/d3d/D3D9TestSupport.h"
#include "Platform/D3DX9/D3DXShaderAssembler.h"
#include "Runtime/GfxDevice/d3d/FixedFunctionShadersD3D9.h"

namespace
{
using namespace FixedFunctionKey;

// Blank lines stay as empty strings, which is why the expected lists hold "" between fragments. A
// final newline adds no entry, so back() is the last instruction.
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Uses EXPECT because a fatal assertion cannot return from a function with a result. After a
// failed link the caller still gets whatever text there is.
std::string Linked(FixedFunctionKeyD3D9 key, uint32_t* flagsOut = nullptr)
{
  VertexFragmentList list;
  ChooseVertexFragments(key, list);
  std::string text;
  uint32_t flags = 0;
  EXPECT_TRUE(LinkVertexFragments(list, text, flags));
  if (flagsOut != nullptr)
    *flagsOut = flags;
  return text;
}

// The assembler's verdict on a text, with its messages.
std::string AssemblyErrors(const std::string& text)
{
  // Both start as null, so each is read and released only if the assembler set it.
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXAssembleShader(text.c_str(), text.size(), nullptr, nullptr, 0, &code, &errors);
  std::string messages;
  if (errors != nullptr)
  {
    messages.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
    errors->Release();
  }
  if (code != nullptr)
    code->Release();
  // The prefix keeps a failure without messages from looking like success, which is the empty
  // string. Messages that come with a success are dropped.
  return D3DSucceeded(hr) ? std::string() : "failed: " + messages;
}

// The search resumes one character after each match, so overlapping matches count: "aa" is found
// twice in "aaa".
int CountOf(const std::string& text, const std::string& what)
{
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

TEST(FixedFunctionShadersD3D9, LightingOffKeyGivesThePositionTransformAndWhite)
{
  // Key 0 has no bits set. The white comes from c45.z, which holds 1, copied to all four channels
  // of oD0.
  EXPECT_EQ(Lines(Linked(0)), (std::vector<std::string>{
    "vs_2_0", "dcl_position v0", "",
    "dp4 oPos.x, v0, c0", "dp4 oPos.y, v0, c1", "dp4 oPos.z, v0, c2", "dp4 oPos.w, v0, c3", "",
    "mov oD0, c45.z"}));
  EXPECT_EQ(Lines(Linked(kVertexColor)).back(), "mov oD0, v1");
}

// Linked values take the lowest register free over their whole life; temporaries the
// lowest ones left at their fragment.
TEST(FixedFunctionShadersD3D9, DirectionalLightsLinkWithSharedRegisters)
{
  uint32_t flags = 0;
  std::string text = Linked(kLighting | kDirectionalLights, &flags);
  // r0 carries the light sum from its start to the final min. r1 holds the object-space normal
  // until the transform has read it, and the loop then reuses it as scratch. r2 is the
  // camera-space normal, with its w free to serve as the light index.
  EXPECT_EQ(Lines(text), (std::vector<std::string>{
    "vs_2_0", "dcl_position v0", "dcl_normal v1", "",
    "dp4 oPos.x, v0, c0", "dp4 oPos.y, v0, c1", "dp4 oPos.z, v0, c2", "dp4 oPos.w, v0, c3", "",
    "mov r0, c45.xxxz", "",
    "mov r1, v1", "",
    "mul r2, r1.y, c9", "mad r2, c8, r1.x, r2", "mad r2, c10, r1.z, r2", "",
    "mov r2.w, c48.y", "rep i1", "  mova a0.x, r2.w", "  dp3 r1.x, r2, c61[a0.x]", "  slt r1.w, c45.x, r1.x",
    "  mul r1.xyz, r1.x, c62[a0.x]", "  mad r0.xyz, r1.w, r1, r0", "  add r2.w, r2.w, c45.y", "endrep", "",
    "mul r0, r0, c46", "add r0.xyz, r0, c44", "min oD0, r0, c45.z"}));
  // The parts are combined with OR because they overlap: 0x40 occurs in three of them, and the
  // result is 0x2d5.
  EXPECT_EQ(flags, 0x1u | 0x4 | 0x40 | 0x240 | 0xd0);
}

TEST(FixedFunctionShadersD3D9, PointLightsLoopOverI2FromC48z)
{
  std::string text = Linked(kLighting | kPointLights);
  // The search starts after the register name, so it holds whichever register the linker picks for
  // the index.
  EXPECT_NE(text.find(".w, c48.z\nrep i2\n"), std::string::npos) << text;
  EXPECT_EQ(CountOf(text, "rep "), 1) << text;
  // The point-light loop needs the camera-space position and normal.
  EXPECT_NE(text.find("mul r1, v0.y, c5\n"), std::string::npos) << text;
  EXPECT_EQ(CountOf(text, "dcl_normal v1"), 1);
  EXPECT_EQ(AssemblyErrors(text), "");
}

// Two units on the same source share the fragment making it; each gets its own output,
// with its own texture-matrix registers; matrix mode 3 takes mode 2's output.
TEST(FixedFunctionShadersD3D9, UnitsShareSourcesAndKeepTheirOutputs)
{
  // No source is set for either unit, so both use source 0, the first UV. Unit 0 passes it on
  // unchanged, while unit 1 multiplies it by the matrix in c16 to c19.
  FixedFunctionKeyD3D9 key = WithUnitCount(0, 2);
  key = WithMatrixMode(key, 0, 0);
  key = WithMatrixMode(key, 1, 3);
  VertexFragmentList list;
  ChooseVertexFragments(key, list);
  int sources = 0, outputs = 0;
  for (int i = 0; i < list.count; ++i)
  {
    // Each comparison adds 0 or 1, so the sums count the matching fragments.
    sources += list.uses[i].fragment == kVFUV0;
    outputs += list.uses[i].fragment == kVFTexOutNoMatrix || list.uses[i].fragment == kVFTexOutMatrix3D;
  }
  EXPECT_EQ(sources, 1);
  EXPECT_EQ(outputs, 2);
  std::string text = Linked(key);
  EXPECT_NE(text.find("dcl_texcoord0 v1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("mov oT0, r0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("mul r1, r0.y, c17\nmad r1, c16, r0.x, r1\nmad r1, c18, r0.z, r1\nadd oT1, c19, r1\n"), std::string::npos) << text;
  EXPECT_EQ(AssemblyErrors(text), "");
  EXPECT_EQ(Linked(WithMatrixMode(key, 1, 2)), text);
}

TEST(FixedFunctionShadersD3D9, NormalizeAddsTheFragmentBeforeLightingAndNormalSources)
{
  // Lighting is off, but texture source 6 still brings in the normal, so kNormalize has something
  // to work on.
  FixedFunctionKeyD3D9 unlit = WithTexCoordSource(WithUnitCount(0, 1), 0, 6);
  std::string without = Linked(unlit);
  EXPECT_EQ(without.find("nrm "), std::string::npos);
  std::string with = Linked(unlit | kNormalize);
  // The result goes through r1 because nrm may not write to the register it reads from.
  EXPECT_NE(with.find("nrm r1.xyz, r0\nmov r0.xyz, r1\n"), std::string::npos) << with;
  // The normal is made unit length in object space, before c8 to c10 take it to camera space.
  EXPECT_LT(with.find("nrm "), with.find("mul r1, r0.y, c9"));
  EXPECT_EQ(CountOf(Linked(kLighting | kDirectionalLights | kNormalize | kSpecular), "nrm r"), 2);   // the normal, and the half vector in the loop
}

// Every combination the device can ask for links and assembles as vs_2_0.
TEST(FixedFunctionShadersD3D9, KeysAssemble)
{
  struct Case
  {
    const char* what;
    FixedFunctionKeyD3D9 key;
  };
  // Each of the seven units takes the source of its own number, and the matrix modes run 0, 1, 2,
  // 3, 0, 1, 2.
  FixedFunctionKeyD3D9 allSources = WithUnitCount(0, 7);
  for (int unit = 0; unit < 7; ++unit)
    allSources = WithMatrixMode(WithTexCoordSource(allSources, unit, unit), unit, unit % 4);
  const Case cases[] = {
    {"unlit", 0},
    {"vertex colour", kVertexColor},
    {"spot", kLighting | kSpotLights},
    {"all kinds with specular", kLighting | kSpecular | kLightKinds},
    {"all kinds normalized", kLighting | kLightKinds | kNormalize},
    {"emission material", WithColorMaterial(kLighting | kVertexColor | kPointLights, 1)},
    {"ambient and diffuse material", WithColorMaterial(kLighting | kVertexColor | kSpecular | kSpotLights, 2)},
    {"every source and matrix", allSources | kNormalize},
    {"every source, lit", allSources | kLighting | kSpecular | kLightKinds | kVertexColor},
    {"eight units", WithUnitCount(WithTexCoordSource(0, 7, 5), 8)},
  };
  for (const Case& c : cases)
  {
    uint32_t flags = 0;
    std::string text = Linked(c.key, &flags);
    EXPECT_EQ(AssemblyErrors(text), "") << c.what << "\n" << text;
    // The specular output must be flagged exactly when both lighting and specular are on, which
    // holds for three of these cases.
    EXPECT_EQ((flags & kVFFlagSpecularColor) != 0, (c.key & kSpecular) != 0 && (c.key & kLighting) != 0) << c.what;
  }
}

class FixedFunctionShaderCacheD3D9 : public D3D9BackEndTest
{
protected:
  void TearDown() override
  {
    ReleaseFixedFunctionShaders();
    D3D9BackEndTest::TearDown();
  }
};

TEST_F(FixedFunctionShaderCacheD3D9, OneShaderPerKey)
{
  ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  ReleaseFixedFunctionShaders();
  const int liveBefore = control->GetLiveObjectCount();
  uint32_t flags = 0;
  IDirect3DVertexShader9* lit = GetFixedFunctionVertexShader(kLighting | kDirectionalLights, GetD3DDevice(), flags);
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(flags & kVFFlagNormalMatrix, kVFFlagNormalMatrix);
  EXPECT_EQ(GetFixedFunctionVertexShader(kLighting | kDirectionalLights, GetD3DDevice(), flags), lit);
  IDirect3DVertexShader9* unlit = GetFixedFunctionVertexShader(0, GetD3DDevice(), flags);
  EXPECT_NE(unlit, lit);
  // flags still held the lit shader's bits, so this shows that each call replaces the value and
  // does not add to it.
  EXPECT_EQ(flags & kVFFlagNormalMatrix, 0u);
  EXPECT_EQ(GetFixedFunctionShaderCacheSize(), 2u);
  EXPECT_EQ(control->GetLiveObjectCount(), liveBefore + 2);   // one shader object each
  ASSERT_NE(GetFixedFunctionShaderText(0), nullptr);
  // The cached text must equal what Linked makes afresh for the same key.
  EXPECT_EQ(*GetFixedFunctionShaderText(0), Linked(0));
}
}

namespace
{
// One declaration per channel mask for the device's life (until it is destroyed).
TEST_F(FixedFunctionShaderCacheD3D9, OneDeclarationPerChannelMask)
{
  ASSERT_NE(MakeBackEnd("sm3", 64, 32), nullptr);
  ReleaseVertexDeclarations();
  const int liveBefore = control->GetLiveObjectCount();
  IDirect3DVertexDeclaration9* positionColor = GetVertexDeclaration(1u | 4u);
  // 0x3F sets the six lowest bits, so this declaration covers six channels at once.
  IDirect3DVertexDeclaration9* everything = GetVertexDeclaration(0x3Fu);
  ASSERT_NE(positionColor, nullptr);
  ASSERT_NE(everything, nullptr);
  EXPECT_NE(positionColor, everything);
  // Asked again before the count below, so the + 2 also proves that a repeated mask creates
  // nothing.
  EXPECT_EQ(GetVertexDeclaration(1u | 4u), positionColor);
  EXPECT_EQ(control->GetLiveObjectCount(), liveBefore + 2);
  // Has to be done in the test, because this fixture's TearDown releases only the shaders.
  ReleaseVertexDeclarations();
  EXPECT_EQ(control->GetLiveObjectCount(), liveBefore);
}
}

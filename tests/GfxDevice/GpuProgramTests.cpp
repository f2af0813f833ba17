/*
 * Checks how program text is matched to a renderer by its header, how built-in parameter names
 * resolve to indices, and how a parameter list is sorted, sized and written to a buffer. The
 * header tests replace the program factories with one that keeps the text it is handed, so they
 * see what header dispatch passed on without compiling anything. The parameter tests need no
 * device; they follow values from a property sheet into the buffer and the patch lists.
 */
#include <gtest/gtest.h>
#include <string>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"

namespace
{
// Stands in for a real program and keeps the text the factory received, which shows whether the
// header was stripped.
class FakeProgram : public GpuProgram
{
public:
  explicit FakeProgram(const EngineString& body) : body(body) {}
  void ApplyGpuProgram(const GpuProgramParamList&, const uint8_t*) override {}
  EngineString body;
};

// The new program belongs to whoever asked for it; the fixture's Make deletes it.
GpuProgram* MakeFake(SubProgram&, const EngineString& body, ShaderErrors&) { return new FakeProgram(body); }

// A null device that claims another renderer, for header dispatch.
class RendererDevice : public NullGfxDevice
{
public:
  // Writes the inherited renderer field, so one installed device can pose as a different renderer
  // for each row.
  void SetRendererForTest(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
};

// Swaps the factory of each header kind for MakeFake during a test. The factories are set through
// a free function and outlive the fixture, so the previous ones are kept and put back in TearDown.
class GpuProgramHeaders : public ::testing::Test
{
protected:
  void SetUp() override
  {
    for (int kind = 0; kind < kGpuProgramHeaderKindCount; ++kind)
      m_Previous[kind] = SetGpuProgramFactory(GpuProgramHeaderKind(kind), MakeFake);
  }
  void TearDown() override
  {
    for (int kind = 0; kind < kGpuProgramHeaderKindCount; ++kind)
      SetGpuProgramFactory(GpuProgramHeaderKind(kind), m_Previous[kind]);
  }
  // The body the program was made from, "null" when none was made.
  std::string Make(GfxDeviceRenderer renderer, const char* text, ShaderErrors& errors)
  {
    // The renderer must be set before the program is created, since dispatch compares the header
    // with it. It also stays set afterwards for the caller's next query.
    m_Scope.device().SetRendererForTest(renderer);
    SubProgram owner;
    GpuProgram* program = m_Scope.device().CreateGpuProgram(owner, EngineString(text), errors);
    if (program == nullptr)
      return "null";
    // The cast holds because SetUp put MakeFake in for all header kinds. The text is copied out
    // before the program is deleted.
    std::string body = static_cast<FakeProgram*>(program)->body.c_str();
    delete program;
    return body;
  }
  // As a member, the device is installed before SetUp runs and removed after TearDown.
  ScopedCurrentDevice<RendererDevice> m_Scope;
  GpuProgramFactory m_Previous[kGpuProgramHeaderKindCount];
};
}

TEST_F(GpuProgramHeaders, ProgramsAreMadeOnlyForTheirRenderer)
{
  struct Row { GfxDeviceRenderer renderer; const char* text; const char* body; bool supported; };
  // The ARB, vs_, ps_ and dx11 headers stay in the text, being part of what the maker reads, while
  // "!!GLSL" and "!!GLES" are cut off. So "!!GLESprecision" arrives as "precision".
  const Row rows[] = {
    {kGfxRendererOpenGL, "!!ARBvp1.0 MOV", "!!ARBvp1.0 MOV", true},
    {kGfxRendererOpenGL, "3.0-!!ARBvp1.0 MOV", "3.0-!!ARBvp1.0 MOV", true},
    {kGfxRendererOpenGL, "!!ARBfp1.0 TEX", "!!ARBfp1.0 TEX", true},
    {kGfxRendererOpenGL, "!!GLSLvoid main(){}", "void main(){}", true},
    {kGfxRendererD3D9, "!!GLSLvoid main(){}", "null", false},
    {kGfxRendererOpenGLES20, "!!GLESprecision", "precision", true},
    {kGfxRendererReservedGLES, "!!GLESprecision", "precision", true},
    {kGfxRendererOpenGL, "!!GLESprecision", "null", false},
    {kGfxRendererD3D9, "vs_2_0 dcl_position v0", "vs_2_0 dcl_position v0", true},
    {kGfxRendererD3D9, "ps_3_0 mov", "ps_3_0 mov", true},
    {kGfxRendererOpenGL, "vs_2_0 dcl_position v0", "null", false},
    {kGfxRendererD3D11, "vs_dx11 blob", "vs_dx11 blob", true},
    {kGfxRendererD3D9, "ps_dx11 blob", "null", false},
    {kGfxRendererD3D9, "agal_vs", "null", false},
    {kGfxRendererD3D9, "sce_fp_rsx", "null", false},
  };
  for (const Row& r : rows)
  {
    ShaderErrors errors;
    EXPECT_EQ(Make(r.renderer, r.text, errors), r.body) << r.text << " on " << r.renderer;
    // This query takes only the text and answers for the current device, so it has to follow Make,
    // which set the row's renderer.
    EXPECT_EQ(IsGpuProgramSupportedByRenderer(r.text), r.supported) << r.text << " on " << r.renderer;
    // A program for another renderer is skipped quietly; a null result alone is no error.
    EXPECT_FALSE(errors.HasErrors()) << r.text;
  }
}

TEST_F(GpuProgramHeaders, UnusableTextsGiveTheirMessages)
{
  // One error list serves all the calls below, so its entries add up in call order.
  ShaderErrors errors;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Make(kGfxRendererOpenGL, "!!ATIfs1.0 x", errors), "null");
  EXPECT_EQ(Make(kGfxRendererOpenGL, "!!error", errors), "null");
  // Text still held in the stdio buffer is pushed out before the capture is read.
  fflush(stdout);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("@TODO: found ATIfs1.0 shader; those are not supported anymore\n"), std::string::npos);
  EXPECT_NE(out.find("Shader had programs with errors, disabling subshader\n"), std::string::npos);
  // These two headers print their message and add no entry to the error list.
  EXPECT_FALSE(errors.HasErrors());

  EXPECT_EQ(Make(kGfxRendererOpenGL, "", errors), "null");
  EXPECT_EQ(Make(kGfxRendererOpenGL, "hlsl_5_0 something long", errors), "null");
  EXPECT_TRUE(IsGpuProgramSupportedByRenderer("hlsl_5_0 something long")) << "an unknown header is left to the maker";
  ASSERT_EQ(errors.GetEntries().size(), 2u);
  EXPECT_EQ(errors.GetEntries()[0].message, "Empty program string");
  // The message quotes the first 10 characters of the text, "hlsl_5_0 s", and then adds " ...".
  EXPECT_EQ(errors.GetEntries()[1].message, "Unrecognized program string: hlsl_5_0 s ...");
  EXPECT_EQ(errors.GetEntries()[1].line, -1);
  EXPECT_FALSE(errors.GetEntries()[1].warning);
}

TEST(BuiltinShaderParams, NamesAndAliasesResolveToTheirIndices)
{
  // The look-ups share one signature, so a row can name the table it searches.
  struct Row { bool (*find)(const char*, int*); const char* name; int index; };
  const Row rows[] = {
    {FindBuiltinVectorParam, "glstate_light2_position", 6},
    {FindBuiltinVectorParam, "glstate_light3_attenuation", 15},
    {FindBuiltinVectorParam, "zentu_Scale", 40},
    {FindBuiltinVectorParam, "_glesFogParams", 95},
    {FindBuiltinMatrixParam, "zentu_World2Shadow", 2},
    {FindBuiltinMatrixParam, "zentu_World2Shadow0", 2},
    {FindBuiltinMatrixParam, "zentu_World2Shadow3", 5},
    {FindBuiltinMatrixParam, "_LightMatrix0", 11},
    {FindBuiltinTexEnvParam, "zentu_RandomRotation16", 13},
    {FindBuiltinStateMatrix, "glstate_matrix_invtrans_modelview0", 6},
    {FindBuiltinStateMatrix, "_glesNormalMatrix", 15},
  };
  for (const Row& r : rows)
  {
    // Starts at a value no row expects, so a look-up that returns true without writing the index
    // fails the next check.
    int index = -1;
    EXPECT_TRUE(r.find(r.name, &index)) << r.name;
    EXPECT_EQ(index, r.index) << r.name;
  }
  EXPECT_FALSE(FindBuiltinVectorParam("zentu_scale", nullptr)) << "names compare exactly";
  // State matrices have a table of their own, so the built-in matrix look-up does not know this
  // name. The null index pointer shows that a caller may ask only whether a name exists.
  EXPECT_FALSE(FindBuiltinMatrixParam("glstate_matrix_mvp", nullptr));
  EXPECT_TRUE(FindBuiltinVectorParam("_Time", nullptr));
  EXPECT_STREQ(GetBuiltinVectorParamName(63), "white_TexelSize");
  EXPECT_STREQ(GetBuiltinVectorParamName(78), "zentu_RandomRotation16_TexelSize");
}

TEST(GpuProgramParamList, LookupSortsFirstAndBuiltinMatricesStayOutOfTheEntries)
{
  GpuProgramParamList params;
  // Ids as the names get them; only their order matters.
  const int a = FastPropertyName("_ParamTestA").index;
  const int c = FastPropertyName("_ParamTestC").index;
  const int b = FastPropertyName("_ParamTestB").index;
  // Added in the order C, A, B, so the entries do not stand in id order until something sorts
  // them.
  params.AddVectorParam(0, 4, "_ParamTestC");
  params.AddVectorParam(1, 4, "_ParamTestA");
  params.AddVectorParam(2, 1, "_ParamTestB");
  EXPECT_FALSE(params.IsSorted());
  const GpuProgramParamList::ValueParameter* found = params.FindVectorParam(b);
  ASSERT_NE(found, nullptr);
  // The index is the one given to the add, not the entry's place after sorting.
  EXPECT_EQ(found->index, 2);
  EXPECT_TRUE(params.IsSorted());
  EXPECT_EQ(params.FindVectorParam(a)->index, 1);
  EXPECT_EQ(params.FindVectorParam(c)->index, 0);
  EXPECT_EQ(params.FindMatrixParam(a), nullptr);
  // Each vector takes a full 16-byte slot, the one-component one too: 3 * 16 = 48.
  EXPECT_EQ(params.GetValueBufferSize(), 48);

  EXPECT_TRUE(params.AddMatrixParam(8, "glstate_matrix_mvp", 4, 4));
  EXPECT_EQ(params.GetValueBufferSize(), 48) << "a state matrix only fills its table entry";
  EXPECT_EQ(params.GetBuiltinMatrixParams().entries[kBuiltinStateMatrixMVP].gpuIndex, 8);
  EXPECT_TRUE(params.IsSorted());

  params.AddMatrixParam(12, "_ParamTestMatrix", 4, 3);
  EXPECT_FALSE(params.IsSorted()) << "an add makes the look-ups stale";
  // The 4 by 3 matrix takes the same 64 bytes as a full one: 48 + 64 = 112.
  EXPECT_EQ(params.GetValueBufferSize(), 112);
  const GpuProgramParamList::ValueParameter* matrix = params.FindMatrixParam(FastPropertyName("_ParamTestMatrix").index);
  ASSERT_NE(matrix, nullptr);
  EXPECT_EQ(matrix->colCount, 3);
  params.AddTextureParam(0, "_MainTex", kTexDim2D);
  // The texture entry raises the size by 80 bytes, from 112 to 192.
  EXPECT_EQ(params.GetValueBufferSize(), 192);
}

TEST(GpuProgramParamList, WriteValuesFillsTheBufferAndListsChangingValues)
{
  GpuProgramParamList params;
  params.AddVectorParam(0, 1, "_WriteTestFloat");
  params.AddVectorParam(1, 4, "_WriteTestVector");
  // This name is never set in the sheet, which leads WriteValues down its path for missing values.
  params.AddMatrixParam(2, "_WriteTestMissing", 4, 4);
  PropertySheet sheet;
  sheet.SetFloat(FastPropertyName("_WriteTestFloat").index, 3.0f);
  sheet.SetVector(FastPropertyName("_WriteTestVector").index, Vector4f(1, 2, 3, 4));
  uint8_t buffer[16 + 16 + 64] = {};
  PropertyPatchLists patches;
  // The return value points just past the last byte written, so the buffer must hold the whole 16
  // + 16 + 64 = 96 bytes beforehand.
  uint8_t* end = params.WriteValues(&sheet, buffer, buffer, &patches, nullptr);
  EXPECT_EQ(end - buffer, 96);
  float values[24];
  std::memcpy(values, buffer, sizeof(values));
  // Entries are written in id order; each kind lands in its own 16- or 64-byte slot.
  EXPECT_EQ(patches.floats.size(), 0u) << "the sheet's own values need no patch";
  ASSERT_EQ(patches.matrices.size(), 1u);
  EXPECT_EQ(patches.matrices[0].source, nullptr) << "a value found nowhere is looked up at play time";
  float matrixValues[16];
  // The patch offset counts bytes from the start of the buffer. The buffer began as zeros, so the
  // 1 checked below must have been written as the default.
  std::memcpy(matrixValues, buffer + patches.matrices[0].offset, sizeof(matrixValues));
  EXPECT_EQ(matrixValues[0], 1.0f) << "a missing matrix is the identity";
}

/*
 * Feeds assembly text to D3DXAssembleShader and checks what comes out. Assemble copies the
 * returned code words and error text into a Result, and Read turns those words back into
 * instructions through D3DXReadInstructions, so most checks look at decoded operands rather than
 * raw tokens. The remaining tests cover refused texts, refused arguments, damaged words, and a
 * directory of sample texts that must all assemble.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Platform/D3DX9/D3DXShaderAssembler.h"
#include "Platform/Direct3D9/D3D9ShaderTokens.h"

namespace
{
// Plain copies of one call's outcome. Empty words mean that no shader buffer came back or that it
// held nothing.
struct Result
{
  HRESULT hr;
  std::vector<uint32_t> words;
  std::string errors;
};

// Copies both buffers out and releases them before returning, so a test never owns a D3DX object.
// Either buffer may be absent, hence the null checks.
Result Assemble(const std::string& text)
{
  ID3DXBuffer* shader = nullptr;
  ID3DXBuffer* errors = nullptr;
  Result result;
  result.hr = D3DXAssembleShader(text.data(), text.size(), nullptr, nullptr, D3DXSHADER_SKIPVALIDATION, &shader, &errors);
  if (shader != nullptr)
  {
    const uint32_t* words = static_cast<const uint32_t*>(shader->GetBufferPointer());
    // GetBufferSize counts bytes, while the code is made of 32-bit words.
    result.words.assign(words, words + shader->GetBufferSize() / 4);
    shader->Release();
  }
  if (errors != nullptr)
  {
    result.errors = static_cast<const char*>(errors->GetBufferPointer());
    errors->Release();
  }
  return result;
}

// Decodes up to 64 instructions. A failed read is only recorded as a test failure, so callers
// still check the size before indexing into the result.
std::vector<D3DXInstruction> Read(const Result& result)
{
  std::vector<D3DXInstruction> instructions(64);
  size_t count = 0;
  EXPECT_TRUE(D3DXReadInstructions(result.words.data(), result.words.size(), instructions.data(), instructions.size(), &count));
  // Cuts the vector down to the instructions read. The cap at 64 keeps a larger count from adding
  // blank entries.
  instructions.resize(std::min(count, instructions.size()));
  return instructions;
}

TEST(ShaderAssembler, VertexShaderWithDeclarationsDefinitionsAndRelativeAddressing)
{
  Result result = Assemble(
    "vs_2_0\n"
    "// a comment line\n"
    "dcl_position v0\n"
    "dcl_texcoord1 v3\n"
    "def c10, 0.5, -1, 2e1, 0 ; trailing comment\n"
    "mova a0.x, v3.x\n"
    "mov r1, c[a0.x + 4]\n"
    "dp4 oPos.x, v0, c0\n"
    "mad_sat oD0.xyz, -r1.yzwx, c10.x, c10\n");
  ASSERT_EQ(result.hr, D3D_OK) << result.errors;
  ASSERT_GE(result.words.size(), 2u);
  EXPECT_EQ(result.words[0], D3DShaderVersionWord(false, 2, 0));
  // The second word holds the length of the whole code in words, counting the version word and
  // itself.
  EXPECT_EQ(result.words[1], result.words.size());
  std::vector<D3DXInstruction> code = Read(result);
  // Two dcl, one def, mova, mov, dp4 and mad make seven. The version line and the comment line
  // yield no instruction.
  ASSERT_EQ(code.size(), 7u);
  EXPECT_STREQ(D3DXOpcodeName(code[0].opcode), "dcl");
  EXPECT_EQ(code[0].usage, 0u);                    // position, index 0
  // The usage sits in the low bits and its index starts at bit 16, so texcoord1 is 0x10005.
  EXPECT_EQ(code[1].usage, 5u | 1u << 16);          // texcoord1
  EXPECT_STREQ(D3DXOpcodeName(code[2].opcode), "def");
  EXPECT_FLOAT_EQ(code[2].defined[0], 0.5f);
  EXPECT_FLOAT_EQ(code[2].defined[1], -1.0f);
  EXPECT_FLOAT_EQ(code[2].defined[2], 20.0f);
  // Operand 0 is the destination, so operand 1 is c[a0.x + 4]. The constant part, 4, lands in
  // index, and the address register shows up only as the relative flag.
  const D3DXOperand& relative = code[4].operands[1];
  EXPECT_EQ(relative.type, kRegConst);
  EXPECT_TRUE(relative.relative);
  EXPECT_EQ(relative.index, 4u);
  EXPECT_EQ(code[5].operands[0].type, kRegRastOut);
  EXPECT_EQ(code[5].operands[0].maskOrSwizzle, 0x1);
  const D3DXInstruction& mad = code[6];
  EXPECT_EQ(mad.operands[0].type, kRegAttrOut);
  // Mask bits run x=1, y=2, z=4, w=8, so .xyz is 7.
  EXPECT_EQ(mad.operands[0].maskOrSwizzle, 0x7);
  EXPECT_EQ(mad.operands[0].modifier & 1, 1);       // _sat
  EXPECT_EQ(mad.operands[1].modifier, 1);           // negated
  // A swizzle takes two bits per component with the first in the lowest bits: y=1, z=2, w=3, x=0
  // gives 1 + 8 + 48 + 0 = 0x39.
  EXPECT_EQ(mad.operands[1].maskOrSwizzle, uint8_t(1 | 2 << 2 | 3 << 4 | 0 << 6));   // yzwx
  EXPECT_EQ(mad.operands[2].maskOrSwizzle, 0x00);   // .x replicated
}

TEST(ShaderAssembler, PixelShaderModelOneCoIssueAndModifiers)
{
  Result result = Assemble(
    "ps_1_1\n"
    "tex t0\n"
    "mul_x2 r0.rgb, t0, v0_bx2\n"
    "+mov r0.a, 1-v0\n");
  ASSERT_EQ(result.hr, D3D_OK) << result.errors;
  std::vector<D3DXInstruction> code = Read(result);
  ASSERT_EQ(code.size(), 3u);
  // The plus sign flags only the instruction it precedes, not the one it is paired with.
  EXPECT_FALSE(code[1].coissue);
  EXPECT_TRUE(code[2].coissue);
  // The destination modifier keeps the result shift in its high four bits, apart from the _sat
  // flag in bit 0.
  EXPECT_EQ(code[1].operands[0].modifier >> 4, 1);  // x2 shift
  EXPECT_NE(code[1].operands[2].modifier, 0);       // _bx2
  EXPECT_NE(code[2].operands[1].modifier, 0);       // 1-
  EXPECT_EQ(code[2].operands[0].maskOrSwizzle, 0x8);
}

TEST(ShaderAssembler, ShaderModelThreeFlowControl)
{
  Result result = Assemble(
    "ps_3_0\n"
    "dcl_texcoord0 v0.xy\n"
    "dcl_2d s0\n"
    "defi i0, 4, 0, 1, 0\n"
    "defb b0, true\n"
    "def c0, 0, 0, 0, 1\n"
    "mov r0, c0\n"
    "loop aL, i0\n"
    "  if_gt v0.x, c0.x\n"
    "    break\n"
    "  else\n"
    "    add r0, r0, c0.w\n"
    "  endif\n"
    "endloop\n"
    "if b0\n"
    "  texld_pp r1, v0, s0\n"
    "endif\n"
    "mov oC0, r0\n");
  ASSERT_EQ(result.hr, D3D_OK) << result.errors;
  std::vector<D3DXInstruction> code = Read(result);
  // One instruction per line after the version, with else, endif and endloop counted too. That
  // puts if_gt at index 7, where it reads back under the name ifc.
  ASSERT_EQ(code.size(), 17u);
  EXPECT_STREQ(D3DXOpcodeName(code[7].opcode), "ifc");
  // The reader hands integer and boolean definitions back as floats in the same defined array that
  // def uses.
  EXPECT_FLOAT_EQ(code[2].defined[0], 4.0f);   // defi
  EXPECT_FLOAT_EQ(code[3].defined[0], 1.0f);   // defb true
  EXPECT_EQ(code[1].usage, 0x10000002u);   // 2D sampler
}

TEST(ShaderAssembler, ErrorsNameTheLineAndGiveNoCode)
{
  struct Case
  {
    const char* text;
    // Looked up as a substring, so a case pins only the part of the message that matters to it.
    const char* error;
  };
  const Case cases[] = {
    {"", "no shader version"},
    {"vs_4_0\nmov oPos, v0\n", "expected a shader version"},
    {"vs_1_1\nfoo r0, r1\n", "(2): error: unknown instruction 'foo'"},
    {"vs_1_1\nmov r0\n", "takes 2 operands"},
    {"vs_1_1\nmov r12, v0\n", "register 'r12' is not available in vs_1_1"},
    {"vs_3_0\nmov oPos, v0\n", "register 'opos0' is not available"},
    {"ps_2_0\nmov oC0, t9\n", "register 't9' is not available"},
    {"ps_2_0\n+mov r0, r1\n", "co-issue is for ps_1_x only"},
    {"vs_1_1\nloop aL, i0\n", "not an instruction of vs_1_1"},
    {"ps_3_0\nif b0\nmov r0, r1\n", "flow-control blocks left open"},
    {"vs_2_0\nendif\n", "without an open block"},
    {"vs_2_0\nbreak\n", "outside a loop"},
    {"vs_1_1\nmov r0.yx, v0\n", "out of order"},
    {"vs_1_1\nmov r0, v0.xyzwx\n", "bad swizzle"},
    {"vs_1_1\ndef c0, 1, 2\n", "needs 4 values"},
    {"vs_1_1\ndef r0, 1, 2, 3, 4\n", "def defines c registers"},
    {"vs_1_1\nmov r0, v0_foo\n", "unknown source modifier"},
    {"vs_1_1\nmov r0, c[r0.x]\n", "bad relative address"},
    {"vs_1_1\nmov_huh r0, v0\n", "unknown modifier"},
    {"vs_1_1\nmov r0, v0 junk\n", "unexpected 'j'"},
  };
  for (const Case& c : cases)
  {
    Result result = Assemble(c.text);
    EXPECT_NE(result.hr, D3D_OK) << c.text;
    // A refused text must leave no words behind, not even those of the valid lines before the
    // error.
    EXPECT_TRUE(result.words.empty()) << c.text;
    EXPECT_NE(result.errors.find(c.error), std::string::npos) << c.text << " gave: " << result.errors;
  }
}

TEST(ShaderAssembler, RefusesMacrosIncludesAndOversizedText)
{
  // Starts as a non-null dummy so that the null check below proves the call cleared it.
  ID3DXBuffer* shader = reinterpret_cast<ID3DXBuffer*>(1);
  // Any non-null macro pointer is enough for the refusal; its content plays no part in this test.
  int define = 0;
  EXPECT_EQ(D3DXAssembleShader("vs_1_1\n", 7, &define, nullptr, 0, &shader, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(shader, nullptr);
  // One byte above the limit, the smallest size that must be refused.
  std::string huge(kD3DXMaxShaderTextBytes + 1, ' ');
  Result result = Assemble(huge);
  EXPECT_EQ(result.hr, E_FAIL);
  EXPECT_NE(result.errors.find("above the limit"), std::string::npos);
  // Text is read up to the length given, not to a terminator.
  const char text[] = "vs_1_1\nmov oPos, v0\ngarbage that is not counted";
  EXPECT_EQ(D3DXAssembleShader(text, 20, nullptr, nullptr, 0, &shader, nullptr), D3D_OK);
  shader->Release();
}

TEST(ShaderAssembler, ReaderRefusesDamagedWords)
{
  Result result = Assemble("vs_1_1\nmov oPos, v0\n");
  ASSERT_EQ(result.hr, D3D_OK);
  std::vector<D3DXInstruction> out(4);
  size_t count = 0;
  // Drops the last word but leaves the length word as it was, so the two disagree.
  std::vector<uint32_t> cut(result.words.begin(), result.words.end() - 1);
  EXPECT_FALSE(D3DXReadInstructions(cut.data(), cut.size(), out.data(), out.size(), &count));
  // Now the length word matches the shortened code, and the reader has to notice the missing word
  // from the instructions themselves.
  cut[1] = uint32_t(cut.size());
  EXPECT_FALSE(D3DXReadInstructions(cut.data(), cut.size(), out.data(), out.size(), &count));
}
}

// The texts the assembler fuzzer starts from: every one assembles.
TEST(ShaderAssembler, EverySeedTextAssembles)
{
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ENGINE_TEST_SHADER_ASSEMBLY))
  {
    // Binary mode passes the line endings to the assembler as they are stored. The extra
    // parentheses below keep the declaration of text from being parsed as a function.
    std::ifstream file(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Result result = Assemble(text);
    EXPECT_EQ(result.hr, D3D_OK) << entry.path() << ": " << result.errors;
    ++count;
  }
  // Without this an empty directory would pass with nothing tested.
  EXPECT_GE(count, 1);
}

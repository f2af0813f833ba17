/*
 * Checks how shader text is cut into tokens, how lines are counted and how # directives behave.
 * The first two tests feed texts from tables through Scan, which runs the scanner over a whole
 * text and gives the tokens in a comparable form or the final line number. The directive test
 * drives the scanner by hand instead, because it needs the recorded errors, which Scan drops.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Shaders/ShaderParseContext.h"
#include "Runtime/Shaders/ShaderParser.h"

namespace
{
// A token as text: its code and, where it carries one, its value.
struct Scanned
{
  int token;
  std::string value;
  bool operator==(const Scanned&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Scanned& s)
{
  return out << "{" << s.token << ", \"" << s.value << "\"}";
}

// Token 0 marks the end of the text. The line given through endLine is read after the loop, so it
// includes line breaks behind the last token.
std::vector<Scanned> Scan(const std::string& text, int* endLine = nullptr)
{
  ShaderErrors errors;
  ShaderParseContext context(0, errors);
  ShaderScannerBeginText(context, text.data(), text.size());
  std::vector<Scanned> out;
  SHADERLANG_STYPE value;
  for (int token; (token = ShaderScannerNextToken(&value, context.scanner)) != 0;)
  {
    std::string shown;
    switch (token)
    {
      case TOK_NUMBER: { char buf[32]; std::snprintf(buf, sizeof(buf), "%g", value.number); shown = buf; break; }
      case TOK_IDENTIFIER: case TOK_STRING: case TOK_BRACKETED_NAME: shown.assign(value.text.data, value.text.size); break;
      // Keyword values are shown as plain decimal numbers, so the tables can tell LEqual (4) from
      // Always (8) although both share one token code.
      case TOK_TEXTURE_DIMENSION: case TOK_CULL_MODE: case TOK_BLEND_FACTOR: case TOK_BLEND_OP_VALUE: case TOK_COMPARE_FUNC:
      case TOK_COLOR_MASK_VALUE: case TOK_COMBINER_SOURCE: case TOK_FOG_MODE: case TOK_COLOR_MATERIAL_MODE:
      case TOK_TEXGEN_MODE: case TOK_CHANNEL_NAME: shown = std::to_string(value.value); break;
      default: break;
    }
    out.push_back(Scanned{token, shown});
    // A scanner that stops advancing would never return 0; the loop gives up at 101 tokens, more
    // than the tables expect, so the test fails instead of hanging.
    if (out.size() > 100)
      break;
  }
  if (endLine != nullptr)
    *endLine = context.line;
  return out;
}

struct Case
{
  std::string text;
  std::vector<Scanned> tokens;
};
}

// Many words change meaning with the words before them. One is TOK_ONE inside SetTexture but blend
// factor 1 once the closing brace has ended that state, and Normal is a channel after Bind only
// outside SetTexture. Exactly one blank joins "previous alpha" into source 4; with two blanks the
// scanner gives source 0 and the identifier alpha. The text with a null byte is given its length,
// 6 + 1 + 4 = 11, because a plain literal would end at that byte.
TEST(ShaderScanner, TokensAtTheEdgesOfTheLanguage)
{
  const Case cases[] = {
    {"ZTest LEqual", {{TOK_ZTEST, ""}, {TOK_COMPARE_FUNC, "4"}}},
    {"ztest true Pass", {{TOK_ZTEST, ""}, {TOK_COMPARE_FUNC, "4"}, {TOK_PASS, ""}}},
    {"ZTest Off", {{TOK_ZTEST, ""}, {TOK_OFF, ""}}},
    {"ZTest 3 Always", {{TOK_ZTEST, ""}, {TOK_NUMBER, "3"}, {TOK_COMPARE_FUNC, "8"}}},
    {"True", {{TOK_ON, ""}}},
    {"ColorMask RGB", {{TOK_COLORMASK, ""}, {TOK_COLOR_MASK_VALUE, "14"}}},
    {"ColorMask 0", {{TOK_COLORMASK, ""}, {TOK_COLOR_MASK_VALUE, "0"}}},
    {"ColorMask rgba", {{TOK_COLORMASK, ""}, {TOK_COLOR_MASK_VALUE, "15"}}},
    {"ColorMask Off", {{TOK_COLORMASK, ""}, {TOK_IDENTIFIER, "Off"}}},
    {"Blend One OneMinusSrcAlpha", {{TOK_BLEND, ""}, {TOK_BLEND_FACTOR, "1"}, {TOK_BLEND_FACTOR, "10"}}},
    {"ConstantColor", {{TOK_BLEND_FACTOR, "1"}}},
    {"OneMinusConstantAlpha", {{TOK_BLEND_FACTOR, "0"}}},
    {"SetTexture [_A] { ConstantColor", {{TOK_SETTEXTURE, ""}, {TOK_BRACKETED_NAME, "_A"}, {'{', ""}, {TOK_CONSTANTCOLOR, ""}}},
    {"SetTexture previous alpha", {{TOK_SETTEXTURE, ""}, {TOK_COMBINER_SOURCE, "4"}}},
    {"SetTexture previous  alpha", {{TOK_SETTEXTURE, ""}, {TOK_COMBINER_SOURCE, "0"}, {TOK_IDENTIFIER, "alpha"}}},
    {"SetTexture One - Texture Alpha } One", {{TOK_SETTEXTURE, ""}, {TOK_ONE, ""}, {'-', ""}, {TOK_COMBINER_SOURCE, "5"}, {'}', ""}, {TOK_BLEND_FACTOR, "1"}}},
    {"SetTexture TexGen CubeNormal Bind", {{TOK_SETTEXTURE, ""}, {TOK_TEXGEN, ""}, {TOK_TEXGEN_MODE, "5"}, {TOK_BIND, ""}}},
    {"Bind \"x\", TexCoord", {{TOK_BIND, ""}, {TOK_STRING, "x"}, {',', ""}, {TOK_CHANNEL_NAME, "4"}}},
    {"Bind \"x\", TexCoord0", {{TOK_BIND, ""}, {TOK_STRING, "x"}, {',', ""}, {TOK_CHANNEL_NAME, "5"}}},
    {"Bind Color Color", {{TOK_BIND, ""}, {TOK_CHANNEL_NAME, "2"}, {TOK_COLOR, ""}}},
    {"Bind Attr15 Bind TexCoord7", {{TOK_BIND, ""}, {TOK_CHANNEL_NAME, "28"}, {TOK_BIND, ""}, {TOK_CHANNEL_NAME, "12"}}},
    {"SetTexture 0 [_T] 2D } Bind Normal", {{TOK_SETTEXTURE, ""}, {TOK_NUMBER, "0"}, {TOK_BRACKETED_NAME, "_T"}, {TOK_TEXTURE_DIMENSION, "2"}, {'}', ""}, {TOK_BIND, ""}, {TOK_CHANNEL_NAME, "3"}}},
    {"SetTexture [_T] Bind Normal", {{TOK_SETTEXTURE, ""}, {TOK_BRACKETED_NAME, "_T"}, {TOK_BIND, ""}, {TOK_IDENTIFIER, "Normal"}}},
    {"-.5 -0.5", {{TOK_NUMBER, "-0.5"}, {TOK_NUMBER, "-0.5"}}},
    {"1.2.3", {{TOK_NUMBER, "1.2"}, {TOK_NUMBER, "0.3"}}},
    {"+1", {{'+', ""}, {TOK_NUMBER, "1"}}},
    {"1e5", {{TOK_NUMBER, "1"}, {TOK_IDENTIFIER, "e5"}}},
    {"[_Foo#1]", {{TOK_BRACKETED_NAME, "_Foo#1"}}},
    {"[ _Foo]", {{'[', ""}, {TOK_IDENTIFIER, "_Foo"}, {']', ""}}},
    {"\"a\\\"b\"", {{TOK_STRING, "a\\"}, {TOK_IDENTIFIER, "b"}, {'"', ""}}},
    {"SHADER subshader sUbPrOgRaM", {{TOK_SHADER, ""}, {TOK_SUBSHADER, ""}, {TOK_SUBPROGRAM, ""}}},
    {"Shaders 2Dx", {{TOK_IDENTIFIER, "Shaders"}, {TOK_TEXTURE_DIMENSION, "2"}, {TOK_IDENTIFIER, "x"}}},
    {"Fog { Mode Exp2 Color } Color", {{TOK_FOG, ""}, {'{', ""}, {TOK_MODE, ""}, {TOK_FOG_MODE, "3"}, {TOK_COLOR, ""}, {'}', ""}, {TOK_COLOR, ""}}},
    {"ColorMaterial x; Emission Emission", {{TOK_COLORMATERIAL, ""}, {TOK_COLOR_MATERIAL_MODE, "1"}, {TOK_EMISSION, ""}}},
    {"Cull Back Front", {{TOK_CULL, ""}, {TOK_CULL_MODE, "2"}, {TOK_CULL_MODE, "1"}}},
    {"BlendOp RevSub", {{TOK_BLENDOP, ""}, {TOK_BLEND_OP_VALUE, "2"}}},
    {std::string("Shader\0Pass", 11), {{TOK_SHADER, ""}, {TOK_BAD_CHARACTER, ""}, {TOK_PASS, ""}}},
    {"a /* x /* y */ z */ b", {{TOK_IDENTIFIER, "a"}, {TOK_IDENTIFIER, "b"}}},
    {"a // rest } of line\nb", {{TOK_IDENTIFIER, "a"}, {TOK_IDENTIFIER, "b"}}},
    {"#LINEx", {{TOK_IDENTIFIER, "#LINEx"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
}

TEST(ShaderScanner, LineBreaksStringsCommentsAndDirectivesCountLines)
{
  struct LineCase { std::string text; int line; };
  const LineCase cases[] = {
    {"a\r\nb\n\rc\rd\ne", 5},
    {"\n\n\r\n\r", 4},
    {"\"one\ntwo\r\nthree\"", 3},          // line feeds inside a string
    {"/* \r\n \n\r */", 4},                 // in a comment a CR and an LF after it are one, LF CR two
    {"#LINE 40\nx", 40},
    {"#LINE 4 0\nx", 40},                   // blanks between digits are skipped
    {"#LINE\nx", 0},
    {"#LINE 12\r\nx", 13},                  // the CR is dropped, the LF counts
    {"ColorMaterial \n\n Emission", 1},     // not counted while looking for the mode
  };
  for (const LineCase& c : cases)
  {
    int line = 0;
    Scan(c.text, &line);
    EXPECT_EQ(line, c.line) << c.text;
  }
}

TEST(ShaderScanner, DirectivesRecordTheirTextAndEndTheTextWhenUnterminated)
{
  ShaderErrors errors;
  ShaderParseContext context(0, errors);
  const std::string text = "#warning  look here \r\n#error bad\nx\n#warning";
  ShaderScannerBeginText(context, text.data(), text.size());
  SHADERLANG_STYPE value;
  EXPECT_EQ(ShaderScannerNextToken(&value, context.scanner), TOK_IDENTIFIER);
  EXPECT_EQ(ShaderScannerNextToken(&value, context.scanner), 0);
  ASSERT_EQ(errors.GetEntries().size(), 3u);
  EXPECT_EQ(errors.GetEntries()[0].message, "look here ");
  EXPECT_TRUE(errors.GetEntries()[0].warning);
  EXPECT_EQ(errors.GetEntries()[0].line, 1);
  EXPECT_EQ(errors.GetEntries()[1].message, "bad");
  EXPECT_FALSE(errors.GetEntries()[1].warning);
  EXPECT_EQ(errors.GetEntries()[1].line, 2);
  EXPECT_EQ(errors.GetEntries()[2].message, "Parse error: #warning not terminated");
  EXPECT_EQ(errors.GetEntries()[2].line, 4);
}

/*
 * Feeds shader texts to the fog patchers and compares the edited strings, without a device or GL
 * context. The patchers change their arguments in place and return whether it worked, so each test
 * hands them a copy. Covered are desktop GLSL with both stages in one text, the ES form with two
 * texts, ARB assembly programs, and the function that finds a line number in an error log.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/opengl/GlslFogPatcher.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"

// Fogged program texts: where the fog code goes, what makes a patch fail.
namespace
{
const char kDesktop[] =
  "#ifdef VERTEX\nvoid main() {\n  gl_Position = ftransform();\n}\n#endif\n"
  "#ifdef FRAGMENT\nvoid main() {\n  gl_FragColor = vec4(1.0);\n}\n#endif\n";

TEST(GlslFogPatcher, DesktopLinearFog)
{
  std::string text = kDesktop;
  ASSERT_TRUE(PatchGlslFogGL(text, 1));
  // The declarations go in front, where both sections see them, and each stage's code follows
  // directly after its output statement. A factor of 1 keeps the colour and 0 gives pure fog: with
  // z = -0.1 and w = 1, a depth of 5 gives 0.5, an even mix.
  EXPECT_EQ(text,
            "uniform vec4 _zentu_FogColor; uniform vec4 _zentu_FogParams;\nvarying float _zentu_FogVar;\n"
            "#ifdef VERTEX\nvoid main() {\n  gl_Position = ftransform();\n_zentu_FogVar = gl_Position.z;\n}\n#endif\n"
            "#ifdef FRAGMENT\nvoid main() {\n  gl_FragColor = vec4(1.0);\n"
            "  float _patchFog = clamp (_zentu_FogParams.z * _zentu_FogVar + _zentu_FogParams.w, 0.0, 1.0);\n"
            "  gl_FragColor.rgb = mix (_zentu_FogColor.rgb, gl_FragColor.rgb, _patchFog);\n}\n#endif\n");
}

TEST(GlslFogPatcher, DesktopCases)
{
  const struct
  {
    const char* what;
    std::string text;
    // 1 is linear, 2 is exp and 3 is exp2, which squares the value before the exponential.
    int mode;
    bool ok;
    // Null skips the check. The failing rows that forbid _patchFog make sure that no fragment fog
    // code is left behind when the vertex part could not be patched.
    const char* mustHave;      // in the result
    const char* mustNotHave;
  } cases[] = {
    {"no vertex section", "#ifdef FRAGMENT\nvoid main() {\n  gl_FragColor = vec4(1.0);\n}\n", 1, false, nullptr, "_patchFog"},
    {"vertex section without gl_Position",
     "#ifdef VERTEX\nvoid main() {\n}\n#endif\n#ifdef FRAGMENT\nvoid main() {\n  gl_FragColor = vec4(1.0);\n}\n", 1, false, nullptr,
     "_patchFog"},
    {"both outputs: only gl_FragData[0] is fogged",
     "#ifdef VERTEX\nvoid main() {\n  gl_Position = ftransform();\n}\n#endif\n#ifdef FRAGMENT\nvoid main() {\n"
     "  gl_FragColor = vec4(0.0);\n  gl_FragData[0] = vec4(1.0);\n}\n",
     2, true, "gl_FragData[0].rgb = mix", "gl_FragColor.rgb = mix"},
    {"output statement at the very end", "#ifdef VERTEX\n  gl_Position = ftransform();\n#ifdef FRAGMENT\n  gl_FragColor = vec4(1.0);\n", 3,
     false, nullptr, nullptr},
    {"exp2", kDesktop, 3, true, "_patchFog = _patchFog * _patchFog;\n  _patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);", nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::string text = c.text;
    EXPECT_EQ(PatchGlslFogGL(text, c.mode), c.ok);
    if (c.mustHave != nullptr)
    {
      EXPECT_NE(text.find(c.mustHave), std::string::npos) << text;
    }
    if (c.mustNotHave != nullptr)
    {
      EXPECT_EQ(text.find(c.mustNotHave), std::string::npos) << text;
    }
  }
}

TEST(GlslFogPatcher, AVersionLineStaysFirst)
{
  std::string text = std::string("#version 120\n") + kDesktop;
  ASSERT_TRUE(PatchGlslFogGL(text, 1));
  // rfind with position 0 tests for a prefix. GLSL requires #version ahead of any other code, so
  // the declarations may only follow it.
  EXPECT_EQ(text.rfind("#version 120\nuniform vec4 _zentu_FogColor;", 0), 0u);
  // 12 characters, then \r\n and one blank line, make 15: blank lines after the version are
  // skipped too.
  EXPECT_EQ(GlslPrologueInsertPoint("#version 120\r\n\nvoid main"), 15u);
  EXPECT_EQ(GlslPrologueInsertPoint("void main() {}"), 0u);
}

TEST(GlslFogPatcher, ESFormWorkedExample)
{
  std::string vertex = "void main() {\n  gl_Position = p; x = 1;\n}\n";
  std::string fragment = "void main() {\n  gl_FragColor = c;\n}\n";
  ASSERT_TRUE(PatchGlslFogGLES(vertex, fragment, 1));
  // Here the vertex stage computes the clamped factor, so a lowp varying is enough for its 0 to 1
  // range. The insertion follows the semicolon, not the line end, so x = 1 comes after it.
  EXPECT_EQ(vertex,
            "uniform highp vec4 _zentu_FogParams;\nvarying lowp float _zentu_FogVar;\nvoid main() {\n  gl_Position = p;"
            "  _zentu_FogVar = clamp (_zentu_FogParams.z * gl_Position.z + _zentu_FogParams.w, 0.0, 1.0);\n x = 1;\n}\n");
  // The colour is collected in a local variable, fogged there, and written to gl_FragColor once.
  EXPECT_EQ(fragment,
            "uniform lowp vec4 _zentu_FogColor;\nvarying lowp float _zentu_FogVar;\nvoid main() {\n  lowp vec4 _patchFragColor;\n"
            "_patchFragColor = c;\n  _patchFragColor.rgb = mix (_zentu_FogColor.rgb, _patchFragColor.rgb, _zentu_FogVar); "
            "gl_FragColor = _patchFragColor;\n}\n");
}

TEST(ArbFogPatcher, FragmentOptions)
{
  const struct
  {
    std::string text;
    int mode;
    bool ok;
    // Compared only for rows that succeed. An OPTION has to precede the instructions, so it goes
    // after the header and any blank lines. A fog option already present, a header without a line
    // end or a vertex header makes the patch fail.
    std::string result;
  } cases[] = {
    {"!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n", 1, true,
     "!!ARBfp1.0\nOPTION ARB_fog_linear;\nMOV result.color, fragment.color;\nEND\n"},
    {"!!ARBfp1.0\r\n\r\nMOV result.color, fragment.color;\nEND\n", 3, true,
     "!!ARBfp1.0\r\n\r\nOPTION ARB_fog_exp2;\nMOV result.color, fragment.color;\nEND\n"},
    {"!!ARBfp1.0\nOPTION ARB_fog_exp;\nEND\n", 2, false, ""},
    {"!!ARBfp1.0", 1, false, ""},
    {"!!ARBvp1.0\nEND\n", 1, false, ""},
  };
  for (const auto& c : cases)
  {
    std::string text = c.text;
    EXPECT_EQ(PatchArbFragmentFog(text, c.mode), c.ok) << c.text;
    if (c.ok)
    {
      EXPECT_EQ(text, c.result);
    }
  }
}

TEST(ArbFogPatcher, VertexFogCoordinate)
{
  const struct
  {
    std::string text;
    bool ok;
    // The instruction that writes the depth is repeated with result.fogcoord as its target; if it
    // writes the whole position, its source gets .z. A program without a position write, or with
    // its own fogcoord, is refused.
    std::string result;
  } cases[] = {
    {"!!ARBvp1.0\nDP4 result.position.z, m[2], v;\nEND\n", true,
     "!!ARBvp1.0\nDP4 result.position.z, m[2], v;\nDP4 result.fogcoord, m[2], v;\nEND\n"},
    {"!!ARBvp1.0\nMOV result.position, r0;\nEND", true, "!!ARBvp1.0\nMOV result.position, r0;\nMOV result.fogcoord, r0.z;\nEND"},
    {"!!ARBvp1.0\nMOV result.color, v;\nEND\n", false, ""},
    {"!!ARBvp1.0\nMOV result.fogcoord, v;\nMOV result.position, v;\nEND\n", false, ""},
  };
  for (const auto& c : cases)
  {
    std::string text = c.text;
    EXPECT_EQ(PatchArbVertexFog(text), c.ok) << c.text;
    if (c.ok)
    {
      EXPECT_EQ(text, c.result);
    }
  }
}

TEST(GlslErrors, LineNumbers)
{
  const struct
  {
    const char* log;
    // 0 means no line was found. In "0:4(2)" the bracketed 2 is the column, so the number before
    // the bracket counts; in "error (12)" the bracketed one does.
    int line;
  } cases[] = {
    {"0:4(2): error: syntax error", 4},   // the driver's "source:line(column)"
    {"error (12) in shader", 12},
    {"no number here", 0},
    {"closing ) before ( 3", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GlslErrorLine(c.log), c.line) << c.log;
}
}

/*
 * Turns one GLES program text into its two stage sources and its attribute bindings, and checks
 * the fog parameters computed for a given mode and range. Extraction, splitting, binding and fog
 * are compared as plain strings and numbers. One test also hands the split stages to a real ES
 * context, and is skipped where no context can be made. The tests share no state; the table loops
 * put a label or the row's input in the failure trace.
 */
#include <gtest/gtest.h>
#include "GfxDevice/gles20/GLES20TestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/gles20/GlslSourceGLES20.h"
#include <GLES2/gl2.h>

// "!!GLES" program texts: sections, stage sources, attribute locations.
namespace
{
TEST(GlslSourceGLES20, ExtractSection)
{
  // The line break after the opening #ifdef stays in the section, while the one after the closing
  // #endif is dropped from the rest, so the shared lines a and b join without a gap. An absent or
  // unbalanced section gives an empty result and leaves the rest equal to the whole input.
  const struct
  {
    const char* what;
    const char* text;
    const char* name;
    const char* section;
    const char* rest;
  } cases[] = {
    {"plain", "a\n#ifdef VERTEX\nv\n#endif\nb\n", "VERTEX", "\nv\n", "a\nb\n"},
    {"nested blocks stay inside", "#ifdef VERTEX\n#if X\nx\n#endif\nv\n#endif\nz", "VERTEX", "\n#if X\nx\n#endif\nv\n", "z"},
    {"absent", "shared\n", "FRAGMENT", "", "shared\n"},
    {"unbalanced", "s\n#ifdef VERTEX\n#if X\nv\n#endif\n", "VERTEX", "", "s\n#ifdef VERTEX\n#if X\nv\n#endif\n"},
    {"endif at the very end", "s\n#ifdef VERTEX\nv\n#endif", "VERTEX", "\nv\n", "s\n"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::string rest;
    EXPECT_EQ(ExtractGlslSection(c.text, c.name, &rest), c.section);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(GlslSourceGLES20, StageSourcesShareTheRest)
{
  std::string vertex, fragment;
  // Each stage is the shared text followed by its own section. The blank line in the expected
  // sources is the break that extraction keeps after the #ifdef line.
  SplitGlslProgramGLES20("varying lowp vec4 c;\n#ifdef VERTEX\nVS\n#endif\n#ifdef FRAGMENT\nFS\n#endif\n", vertex, fragment);
  EXPECT_EQ(vertex, "varying lowp vec4 c;\n\nVS\n");
  EXPECT_EQ(fragment, "varying lowp vec4 c;\n\nFS\n");
  EXPECT_EQ(WithFragmentPrecisionGLES20(fragment), "precision mediump float;\nvarying lowp vec4 c;\n\nFS\n");
  // A #version line must stay first in GLSL, so the precision line goes directly below it; without
  // one it goes to the very front.
  EXPECT_EQ(WithFragmentPrecisionGLES20("#version 100\nvoid main() {}\n"), "#version 100\nprecision mediump float;\nvoid main() {}\n");

  // Without a vertex section the vertex shader is the shared text alone.
  SplitGlslProgramGLES20("shared\n#ifdef FRAGMENT\nFS\n#endif\n", vertex, fragment);
  EXPECT_EQ(vertex, "shared\n");
}

TEST(GlslSourceGLES20, VersionFirstProgramCompiles)
{
  TestGLES20Context context;
  if (!context.IsValid())
    GTEST_SKIP() << context.GetError();
  const std::string text =
    "#version 100\n"
    "varying lowp vec4 v_color;\n"
    "#ifdef VERTEX\n"
    "attribute highp vec4 _glesVertex;\n"
    "void main() { v_color = vec4(1.0); gl_Position = _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "void main() { gl_FragColor = v_color; }\n"
    "#endif\n";
  std::string vertex, fragment, log;
  // The version line is part of the shared text, so both stages begin with it.
  SplitGlslProgramGLES20(text, vertex, fragment);
  EXPECT_TRUE(context.CompileAndLink(vertex, WithFragmentPrecisionGLES20(fragment), &log)) << log;
  // The precision line in front of the version line is what the driver refuses.
  EXPECT_FALSE(context.Compile(GL_FRAGMENT_SHADER, "precision mediump float;\n" + fragment, &log));
}

TEST(GlslSourceGLES20, AttributesAtFixedLocations)
{
  std::vector<GlslAttributeBindingGLES20> bindings;
  // Bindings come back in a fixed order, not in text order: _glesNormal is named last here but is
  // entry 1. The second argument is the number of attributes the device offers, and the third is a
  // mask of slots already taken.
  ASSERT_TRUE(CollectGlslAttributesGLES20("_glesVertex _glesMultiTexCoord1 _glesMultiTexCoord7 _glesNormal", 16, 0, bindings));
  ASSERT_EQ(bindings.size(), 4u);
  EXPECT_EQ(bindings[0].name, "_glesVertex");
  EXPECT_EQ(bindings[0].location, 0);
  EXPECT_EQ(bindings[0].channel, kShaderChannelVertex);
  EXPECT_EQ(bindings[1].name, "_glesNormal");
  EXPECT_EQ(bindings[1].location, 2);
  EXPECT_EQ(bindings[1].channel, kShaderChannelNormal);
  EXPECT_EQ(bindings[1].targetSlot, 3);
  EXPECT_EQ(bindings[2].location, 4);
  EXPECT_EQ(bindings[2].channel, kShaderChannelTexCoord1);
  EXPECT_EQ(bindings[3].location, 10);
  EXPECT_EQ(bindings[3].channel, -1);   // no channel by that name: location only

  // Location 10 on a device with 8 attributes; the row without a location always fails.
  EXPECT_FALSE(CollectGlslAttributesGLES20("_glesMultiTexCoord7", 8, 0, bindings));
  // The four bindings from the first call are gone: a failed collection leaves the list empty.
  EXPECT_TRUE(bindings.empty());
  EXPECT_FALSE(CollectGlslAttributesGLES20("_gles_unused__", 16, 0, bindings));
}

// The tangents take the first free coordinate slot, under the fixed name and under every
// attribute the text declares as TANGENT in any case (a varying of that name is no attribute).
TEST(GlslSourceGLES20, TangentTakesTheFirstFreeSlot)
{
  const struct
  {
    // Naming TANGENT again in a comment adds no second binding, and a declared _glesTANGENT is not
    // listed twice.
    const char* text;
    // Bit n marks slot n as taken. With bits 7 and 8 set the tangent moves to slot 9, and with
    // bits 7 to 11 set there is no slot left and so no binding, which still counts as success.
    uint32_t assigned;
    int slot;   // -1: no tangent
    std::vector<std::string> names;
  } cases[] = {
    {"attribute vec4 TANGENT; // TANGENT", 0, 7, {"_glesTANGENT", "TANGENT"}},
    {"attribute vec4 TANGENT;", 0, 7, {"_glesTANGENT", "TANGENT"}},
    {"attribute highp vec4 tangent, other;\nvarying vec4 Tangent;", 0, 7, {"_glesTANGENT", "tangent"}},
    {"attribute vec4 _glesTANGENT; void main() { x = _glesTANGENT; }", 0, 7, {"_glesTANGENT"}},
    {"varying vec4 tangent; attribute vec4 mytangent;", 0, -1, {}},
    {"TANGENT TANGENT", (1u << 7) | (1u << 8), 9, {"_glesTANGENT"}},
    {"TANGENT TANGENT", 0x1Fu << 7, -1, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    std::vector<GlslAttributeBindingGLES20> bindings;
    ASSERT_TRUE(CollectGlslAttributesGLES20(c.text, 16, c.assigned, bindings));
    ASSERT_EQ(bindings.size(), c.names.size());
    for (size_t i = 0; i < bindings.size(); ++i)
    {
      EXPECT_EQ(bindings[i].name, c.names[i]);
      EXPECT_EQ(bindings[i].targetSlot, c.slot);
      // The location lies two below the slot, so slot 7 is bound at location 5. A row with slot -1
      // has no names and never gets here.
      EXPECT_EQ(bindings[i].location, c.slot - 2);
      EXPECT_EQ(bindings[i].channel, kShaderChannelTangent);
    }
  }
}

TEST(GlslSourceGLES20, FogParams)
{
  const struct
  {
    int mode;
    float start, end;
    float z, w;
  } cases[] = {{1, 10.0f, 30.0f, -0.05f, 1.5f}, {1, 5.0f, 5.0f, 0.0f, 0.0f}, {2, 10.0f, 30.0f, 0.0f, 0.0f}, {3, 0.0f, 1.0f, 0.0f, 0.0f}};
  // Mode 1 with the range 10 to 30 gives z = -1 / 20 = -0.05 and w = 30 / 20 = 1.5. An empty
  // range, 5 to 5, gives zeros instead of a division by zero, and the other modes leave z and w at
  // zero. The first two values depend on the density alone, whatever the mode.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    float params[4];
    GetFogParamsGLES20(c.mode, 0.5f, c.start, c.end, params);
    EXPECT_FLOAT_EQ(params[0], 0.5f * 1.2011224f);
    EXPECT_FLOAT_EQ(params[1], 0.5f * 1.442695f);
    EXPECT_FLOAT_EQ(params[2], c.z);
    EXPECT_FLOAT_EQ(params[3], c.w);
  }
}
} // namespace

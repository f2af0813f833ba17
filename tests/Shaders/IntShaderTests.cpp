/*
 * Checks what a shader built from text answers about itself: its render queue, the subshaders that
 * remain, which of them serves each render path, its fallbacks and its default properties.
 * Building gives back both the shader, which is null when nothing in it can run, and the messages
 * raised on the way. Which passes survive depends on the graphics capabilities, so the tests that
 * build shaders create a test device first. Those capabilities are global, and one test changes
 * them after creating its device and before building. Names of other shaders are resolved while a
 * shader is being built, so the order of builds also decides the order of the messages.
 */
#include <gtest/gtest.h>
#include <climits>
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"
#include "Shaders/ShaderRuntimeTestSupport.h"
#include "Support/LogCapture.h"

TEST(IntShader, RenderQueueTexts)
{
  struct Case { const char* text; bool ok; int queue; };
  // A queue is a named base, matched without regard to case, plus an optional offset: Transparent
  // is 3000, so "+1" gives 3001, and Geometry is 2000, so "-10" gives 1990. A space also
  // introduces an offset, as in "Background 5". A sign without digits, an unknown name and an
  // empty text fail, and so does overflow: 4000 + 2147483647 doesn't fit an int.
  const Case cases[] = {
    {"Transparent+1", true, 3001}, {"tRaNsPaReNt+1", true, 3001}, {"Geometry-10", true, 1990}, {"Overlay", true, 4000},
    {"Background 5", true, 1005}, {"AlphaTest", true, 2450}, {"Geometry+", false, 0}, {"Geometry+99999999999", false, 0},
    {"Overlay+2147483647", false, 0}, {"Sideways", false, 0}, {"", false, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    // The output is compared only after success, so nothing is promised here about its value when
    // parsing fails.
    int queue = -1;
    EXPECT_EQ(ParseRenderQueue(c.text, queue), c.ok);
    if (c.ok)
    {
        EXPECT_EQ(queue, c.queue);
    }
  }
}

TEST(IntShader, QueueAndProjectorComeFromTheFirstRemainingSubShader)
{
  ShaderTestDevice device;
  // The first subshader blends with a source colour factor the device lacks: dropped.
  const BuiltShader built = BuildShader(R"(Shader "Q" {
    SubShader { Tags { "Queue" = "Overlay" } Pass { Blend SrcColor Zero } }
    SubShader { Tags { "Queue" = "Transparent+1" "IgnoreProjector" = "True" } Pass { } }
    SubShader { Tags { "Queue" = "Background" } Pass { } }
  })");
  ASSERT_TRUE(built.shader) << built.Messages();
  // Three subshaders are written and one is dropped, so the indices of the others move down by
  // one.
  EXPECT_EQ(built.shader->GetSubShaderCount(), 2);
  // The three queues are 4000, 3001 and 1000, so 3001 can only come from the second one in the
  // text, now the first that remains.
  EXPECT_EQ(built.shader->GetRenderQueue(), 3001);
  EXPECT_TRUE(built.shader->GetIgnoreProjector());

  LogCapture log;
  const BuiltShader bad = BuildShader(R"(Shader "Bad" { SubShader { Tags { "Queue" = "Geometry+" } Pass { } } })");
  ASSERT_TRUE(bad.shader);
  // A bad queue text doesn't stop the shader from being built: it falls back to 2000, the Geometry
  // queue, and the text is logged once.
  EXPECT_EQ(bad.shader->GetRenderQueue(), 2000);
  EXPECT_EQ(log.Count("Undefined Queue: 'Geometry+'"), 1u);
  const BuiltShader overflow = BuildShader(R"(Shader "Big" { SubShader { Tags { "Queue" = "Geometry+99999999999" } Pass { } } })");
  EXPECT_EQ(overflow.shader->GetRenderQueue(), 2000);
  EXPECT_EQ(log.Count("Undefined Queue: 'Geometry+99999999999'"), 1u);
}

TEST(IntShader, LevelOfDetailAndActiveSubShaders)
{
  ShaderTestDevice device;
  const BuiltShader lod = BuildShader(R"(Shader "L" { SubShader { LOD 300 Pass { } } SubShader { LOD 200 Pass { } } })");
  ASSERT_TRUE(lod.shader);
  // A subshader is usable only if its LOD is not above the maximum: 250 rules out the one at 300
  // and picks the next at 200. With 100 below, none is left and the answer is -1.
  lod.shader->SetMaximumLOD(250);
  EXPECT_EQ(lod.shader->GetActiveSubShaderIndex(0), 1);
  EXPECT_EQ(lod.shader->GetActiveSubShaderIndex(2), 1) << "the same subshader may serve two paths";
  lod.shader->SetMaximumLOD(100);
  EXPECT_EQ(lod.shader->GetActiveSubShaderIndex(0), -1);

  // The array holds the expected subshader index for each of the four render paths, with -1 where
  // no subshader serves the path.
  struct Case { const char* name; const char* first; const char* second; int paths[4]; };
  // Going by the results, the paths are vertex lit, lightmapped, forward and pre-pass, in that
  // order. An earlier subshader hides a later one written for a higher path: Vertex first leaves
  // forward at -1, and ForwardBase first leaves pre-pass at -1. The reverse order keeps both, and
  // a lightmapped subshader is kept even after a vertex lit one.
  const Case cases[] = {
    {"forward then vertex lit", "ForwardBase", "Vertex", {1, -1, 0, -1}},
    {"vertex lit then forward", "Vertex", "ForwardBase", {0, -1, -1, -1}},
    {"lightmapped is never hidden", "Vertex", "VertexLM", {0, 1, -1, -1}},
    {"pre-pass before forward", "PrePassBase", "ForwardBase", {-1, -1, 1, 0}},
    {"forward hides a later pre-pass", "ForwardBase", "PrePassBase", {-1, -1, 0, -1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string text = std::string("Shader \"P\" { SubShader { Pass { Tags { \"LightMode\" = \"") + c.first +
                             "\" } } } SubShader { Pass { Tags { \"LightMode\" = \"" + c.second + "\" } } } }";
    const BuiltShader built = BuildShader(text);
    ASSERT_TRUE(built.shader) << built.Messages();
    for (int path = 0; path < 4; ++path)
      EXPECT_EQ(built.shader->GetActiveSubShaderIndex(path), c.paths[path]) << "path " << path;
  }
  // No light mode and no lighting: vertex lit and forward.
  const BuiltShader always = BuildShader(R"(Shader "A" { SubShader { Pass { Lighting Off } } })");
  // The flags hold one bit per path: bit 0 for vertex lit and bit 2 for forward, so 1 + 4 = 5.
  EXPECT_EQ(always.shader->GetSubShader(0).GetRenderPathFlags(), 5);
}

TEST(IntShader, FixedFunctionDeviceDropsOnlyLightmapRGBMPasses)
{
  ShaderTestDevice device;
  // Set after the device is created and before any build, because passes are judged against the
  // capabilities while the shader is built.
  gGraphicsCaps.hasColorBlendFactors = false;
  const BuiltShader rgbm = BuildShader(R"(Shader "R" { SubShader {
    Pass { Tags { "LightMode" = "VertexLMRGBM" } Blend SrcColor Zero }
    Pass { Tags { "LightMode" = "Vertex" } } } })");
  ASSERT_TRUE(rgbm.shader) << rgbm.Messages();
  // Only the lightmap pass that needs the colour factor is removed. The subshader survives with
  // one of its two passes, and both counts agree.
  EXPECT_EQ(rgbm.shader->GetSubShader(0).GetTotalPassCount(), 1);
  EXPECT_EQ(rgbm.shader->GetSubShader(0).GetPassCount(), 1);
  // The same blend in a forward pass is not forgiven: it costs the whole subshader. That was the
  // only one, so there is no shader, and a message says why.
  const BuiltShader forward = BuildShader(R"(Shader "F" { SubShader {
    Pass { Tags { "LightMode" = "ForwardBase" } Blend SrcColor Zero } } })");
  EXPECT_FALSE(forward.shader);
  EXPECT_NE(forward.Messages().find("No subshaders can run on this graphics card"), std::string::npos);
  // The outcome is the same as before, except that an explicit "Fallback Off" accepts having no
  // usable subshader and keeps the build silent.
  const BuiltShader off = BuildShader(R"(Shader "O" { SubShader { Pass { Blend SrcColor Zero } } Fallback Off })");
  EXPECT_FALSE(off.shader);
  EXPECT_TRUE(off.errors.GetEntries().empty()) << "Fallback Off: no warning";
}

TEST(IntShader, FallbacksCyclesAndTheirMessages)
{
  ShaderTestDevice device;
  {
    const BuiltShader self = BuildShader(R"(Shader "Self" { SubShader { Pass { } } Fallback "Self" })");
    ASSERT_TRUE(self.shader);
    EXPECT_EQ(self.Messages(), "can't fallback to the same shader name 'Self'\n");
    // The name is cleared along with the message, so nothing later tries to follow a fallback that
    // leads back to itself.
    EXPECT_TRUE(self.shader->GetFallbackName().empty());
  }
  // Makes further shaders available by name, so that fallbacks and dependencies can be looked up
  // during a build.
  ShaderTestLibrary library({
    {"B", R"(Shader "B" { SubShader { Tags { "Queue" = "Overlay" } Pass { Name "BASE" } } Fallback "A" })"},
    {"Loop", R"(Shader "Loop" { SubShader { Pass { } } Dependency "Me" = "Loop" })"},
  });
  // Capturing starts before the first build that is expected to print, because the messages are
  // compared as one text, order included.
  testing::internal::CaptureStdout();
  // A falls back to B, B back to A: B is built without A, A takes B's subshader.
  const BuiltShader a = BuildShader(R"(Shader "A" { SubShader { Pass { } } Fallback "B" Dependency "Map" = "Missing" })");
  ASSERT_TRUE(a.shader);
  // One subshader of its own plus the one taken over from B, which is appended after it.
  EXPECT_EQ(a.shader->GetSubShaderCount(), 2);
  EXPECT_EQ(a.shader->GetSubShader(1).GetPass(0)->GetName(), "BASE");
  // The pass is not copied: A and B each hold a reference to the same object, so neither may
  // change or free it as if it were the only user.
  EXPECT_EQ(a.shader->GetSubShader(1).GetPass(0)->GetRefCount(), 2) << "shared with B";
  // A dependency that wasn't found keeps its entry, and its shader name can still be asked for.
  // The key is matched with case, so "map" finds nothing.
  EXPECT_EQ(a.shader->GetDependencyShaderIDs().size(), 1u);
  EXPECT_STREQ(a.shader->GetDependency("Map"), "Missing");
  EXPECT_EQ(a.shader->GetDependency("map"), nullptr);

  // A dependency on itself is "not found", never a use of the shader being built.
  IntShader* loop = library.Get("Loop");
  ASSERT_NE(loop, nullptr);
  const BuiltShader missing = BuildShader(R"(Shader "M" { SubShader { Pass { } } Fallback "Nowhere" })");
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console,
            "Shader 'B': fallback shader 'A' not found\n"
            // The outer shader's name, after B's nested parse.
            "Shader 'A': dependency 'Map' shader 'Missing' not found\n"
            "Shader 'Loop': dependency 'Me' shader 'Loop' not found\n"
            "Shader 'M': fallback shader 'Nowhere' not found\n");
}

TEST(IntShader, DefaultPropertiesFromTheText)
{
  ShaderTestDevice device;
  const BuiltShader built = BuildShader(R"(Shader "D" {
    Properties {
      _Color ("Main", Color) = (1, 0.5, 0, 1)
      _Shift ("Shift", Vector) = (1, 2, 3, 4)
      _Gloss ("Gloss", Range(0, 1)) = 0.25
      _MainTex ("Base", 2D) = "white" {}
      _Cube ("Env", Cube) = "" { TexGen CubeReflect }
    }
    SubShader { Pass { } } })");
  ASSERT_TRUE(built.shader) << built.Messages();
  PropertySheet* sheet = built.shader->CopyDefaultProperties();
  // Property names are turned into integer indices, and the sheet is searched by index rather than
  // by text.
  const int color = FastPropertyName("_Color").index;
  // Colours and plain vectors are both read with GetVector; the sheet marks the colours
  // separately.
  EXPECT_TRUE(sheet->IsColorProperty(color));
  EXPECT_EQ(sheet->GetVector(color), Vector4f(1, 0.5f, 0, 1));
  EXPECT_EQ(sheet->GetVector(FastPropertyName("_Shift").index), Vector4f(1, 2, 3, 4));
  EXPECT_EQ(sheet->GetFloat(FastPropertyName("_Gloss").index), 0.25f);
  const TexEnv* main = sheet->FindTexEnv(FastPropertyName("_MainTex").index);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetDefaultTextureName(), FastPropertyName("white").index);
  EXPECT_EQ(main->GetDeclaredDimension(), kTexDim2D);
  // Declaring a texture also adds a vector named after it with "_ST": a scale of 1, 1 followed by
  // an offset of 0, 0.
  EXPECT_EQ(sheet->GetVector(FastPropertyName("_MainTex_ST").index), Vector4f(1, 1, 0, 0));
  const TexEnv* cube = sheet->FindTexEnv(FastPropertyName("_Cube").index);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->GetTexGen(), kTexGenCubeReflect);
  // The copy is reference counted and belongs to the caller, who has to release it.
  sheet->Release();
}

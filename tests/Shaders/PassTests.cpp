/*
 * Builds shaders from short texts against a test device that records calls, then checks what a
 * pass worked out: light mode, borrowed passes, channel wiring, program variant and the calls
 * ApplyPass makes. A pass that cannot run is seen through its subshader, which is dropped at build
 * time, so those cases add a plain second subshader and count what survives. The variant and grab
 * tests also change global state, the keyword mask and the grab services, which scoped guards put
 * back.
 */
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ShaderChannelIndex.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubProgramSet.h"
#include "Runtime/Shaders/SubShader.h"
#include "Shaders/ShaderRuntimeTestSupport.h"
#include "Support/LogCapture.h"

namespace
{
Pass& FirstPass(const BuiltShader& built) { return *built.shader->GetSubShader(0).GetPass(0); }

std::string OnePass(const std::string& body) { return "Shader \"T\" { SubShader { Pass { " + body + " } } }"; }

const char* const kProgramPass = R"(
  Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Vector 0 [_Color] "!!ARBvp1.0 END" } }
  Program "fp" { SubProgram "opengl " { SetTexture 0 [_MainTex] 2D "!!ARBfp1.0 END" } })";

// Restores the global keyword mask on scope exit, even when an ASSERT ends the test early, so
// later tests do not pick variants by leftover keywords.
struct KeywordGuard
{
  uint64_t saved = GetGlobalShaderKeywordMask();
  ~KeywordGuard() { SetGlobalShaderKeywordMask(saved); }
};
}

TEST(Pass, LightModesFromTags)
{
  ShaderTestDevice device;
  // word holds the light mode in its upper 16 bits and option flags below: mode 5 alone is 5 << 16
  // = 327680, and softvegetation adds bit 0. A null logged means the log is not checked.
  struct Case { const char* body; int mode; int word; const char* logged; };
  // Without a LightMode tag the lighting state decides, 1 for on and 0 for off. Lower-case
  // forwardadd is accepted, an unknown mode is logged and counts as 0, and the option x adds no
  // bit.
  const Case cases[] = {
    {"Lighting On", 1, 1 << 16, nullptr},
    {"Lighting Off", 0, 0, nullptr},
    {"Tags { \"LightMode\" = \"forwardadd\" }", 5, 5 << 16, nullptr},
    {"Tags { \"LightMode\" = \"ShadowCaster\" }", 8, 8 << 16, nullptr},
    {"Tags { \"LightMode\" = \"Sideways\" }", 0, 0, "Invalid lightMode: Sideways"},
    {"Tags { \"RequireOptions\" = \"x softvegetation\" } Lighting On", 1, (1 << 16) | 1, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.body);
    LogCapture log;
    const BuiltShader built = BuildShader(OnePass(c.body));
    ASSERT_TRUE(built.shader) << built.Messages();
    EXPECT_EQ(FirstPass(built).ComputeLightMode(), c.mode);
    EXPECT_EQ(FirstPass(built).GetLightModeWord(), c.word);
    if (c.logged)
    {
        EXPECT_GE(log.Count(c.logged), 1u);
    }
  }
}

TEST(Pass, UsePassTakesUpperCaseNamesFromTheFirstSubShader)
{
  ShaderTestDevice device;
  // Pass names are stored in upper case, base as BASE, but the name in UsePass is taken as
  // written. So Diffuse/BASE is found here while Diffuse/base fails below.
  ShaderTestLibrary library({{"Diffuse", R"(Shader "Diffuse" { SubShader { Pass { Name "base" } Pass { Name "Other" } } })"}});
  const BuiltShader found = BuildShader(R"(Shader "U" { SubShader { UsePass "Diffuse/BASE" Pass { } } })");
  ASSERT_TRUE(found.shader) << found.Messages();
  EXPECT_EQ(found.shader->GetSubShader(0).GetPassCount(), 2);
  EXPECT_EQ(found.shader->GetSubShader(0).GetPass(0)->GetName(), "BASE");
  ASSERT_EQ(found.shader->GetDependencyShaderIDs().size(), 1u);

  struct Case { const char* name; std::string path; const char* message; };
  const std::string longName(4000, 'x');
  const Case cases[] = {
    {"lower-case pass name", "Diffuse/base", nullptr},
    {"no shader of that name", "Nothing/BASE", nullptr},
    {"no slash", "DiffuseBASE", "UsePass: unable to separate shader/passname part in 'DiffuseBASE'"},
    {"slash first", "/BASE", "UsePass: unable to separate shader/passname part in '/BASE'"},
    {"a shader name past any fixed buffer", longName + "/BASE", nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The second subshader leaves the shader something to run with, so a failed UsePass shows as a
    // subshader count of 1.
    const BuiltShader built = BuildShader("Shader \"U\" { SubShader { UsePass \"" + c.path + "\" Pass { } } SubShader { Pass { } } }");
    ASSERT_TRUE(built.shader) << built.Messages();
    EXPECT_EQ(built.shader->GetSubShaderCount(), 1) << "the subshader with the UsePass is dropped";
    EXPECT_EQ(built.shader->GetSubShader(0).GetPassCount(), 1);
    if (c.message)
    {
        EXPECT_NE(built.Messages().find(c.message), std::string::npos) << built.Messages();
    }
  }
}

TEST(Pass, ChannelIndexAndBindings)
{
  struct NameCase { const char* name; int index; };
  // Case does not matter, but the whole name must match: TexCoord1 gives 4, tangent0 and the empty
  // name give -1.
  const NameCase names[] = {{"vertex", 0}, {"VERTEX", 0}, {"Normal", 1}, {"color", 2}, {"texcoord", 3}, {"TexCoord1", 4}, {"tangent", 5}, {"tangent0", -1}, {"", -1}};
  for (const NameCase& c : names)
    EXPECT_EQ(GetShaderChannelIndex(c.name), c.index) << c.name;

  // Bind takes the source, then the target, and the two are numbered differently: 0 to 1 and 4 to
  // 6 are direct pairs, so sending source 4 to target 5 clears directlyWired.
  ShaderChannelAssigns natural;
  natural.Bind(0, 1);
  natural.Bind(4, 6);
  EXPECT_TRUE(natural.directlyWired);
  ShaderChannelAssigns crossed;
  crossed.Bind(4, 5);   // the second uv set into TexCoord0
  EXPECT_FALSE(crossed.directlyWired);
  // With the one crossed pair gone the wiring counts as direct again, yet sourceMask keeps 1 << 4
  // = 16, so it can name a source that no target uses.
  crossed.Unbind(5);
  EXPECT_TRUE(crossed.directlyWired);
  EXPECT_EQ(crossed.sourceMask, 1u << 4) << "unbinding leaves the source mask";

  ShaderTestDevice device;
  const BuiltShader bound = BuildShader(OnePass("BindChannels { Bind \"texcoord1\", texcoord0 Bind \"vertex\", vertex }"));
  ASSERT_TRUE(bound.shader) << bound.Messages();
  EXPECT_FALSE(FirstPass(bound).GetChannels().directlyWired);
  // Fixed function with lighting and one stage without texgen: vertex, normal, uv0.
  const BuiltShader lit = BuildShader(OnePass("Lighting On SetTexture [_MainTex] { combine texture }"));
  ASSERT_TRUE(lit.shader) << lit.Messages();
  const ShaderChannelAssigns& c = FirstPass(lit).GetChannels();
  // Targets 1, 3 and 5 make the mask 2 + 8 + 32 = 42. The pass has no BindChannels, so they come
  // from its lighting and texture stage.
  EXPECT_EQ(c.targetMask, (1u << 1) | (1u << 3) | (1u << 5));
  EXPECT_EQ(c.GetSource(1), 0);
  EXPECT_EQ(c.GetSource(3), 1);
  EXPECT_EQ(c.GetSource(5), 3);
  EXPECT_TRUE(c.directlyWired);
}

TEST(Pass, VariantScores)
{
  KeywordGuard keywords;
  auto mask = [](std::initializer_list<const char*> names) {
    uint64_t m = 0;
    for (const char* n : names)
      m |= uint64_t(1) << GetShaderKeywordIndex(EngineString(n));
    return m;
  };
  struct Case { const char* name; std::vector<uint64_t> variants; uint64_t global; int winner; };
  // In the second case SPOT is on: the POINT variant loses 16 for its off keyword, the one without
  // keywords loses nothing, so index 1 wins. In the third, indices 1 and 2 are equal and the
  // earlier is taken.
  const Case cases[] = {
    {"two on beat one", {mask({"SPOT"}), mask({"SPOT", "SHADOWS_DEPTH"}), mask({"POINT"})}, mask({"SPOT", "SHADOWS_DEPTH"}), 1},
    {"an off keyword costs 16", {mask({"POINT"}), 0}, mask({"SPOT"}), 1},
    {"no keywords on: the first without any", {mask({"SPOT"}), 0, 0}, 0, 1},
    {"ties keep the first", {mask({"SPOT"}), mask({"SPOT"})}, mask({"SPOT"}), 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SubProgramSet* set = new SubProgramSet();
    std::vector<SubProgram*> programs;
    for (uint64_t m : c.variants)
    {
      programs.push_back(new SubProgram(new FakeGpuProgram()));
      set->Add(programs.back(), m, ShaderChannelAssigns());
    }
    SetGlobalShaderKeywordMask(c.global);
    EXPECT_EQ(set->SelectVariant(), programs[size_t(c.winner)]);
    EXPECT_EQ(set->SelectVariant(), programs[size_t(c.winner)]) << "cached";
    set->Release();
  }
  SubProgramSet* empty = new SubProgramSet();
  EXPECT_EQ(empty->SelectVariant(), nullptr);
  EXPECT_FALSE(empty->IsUsable());
  empty->Release();
}

TEST(Pass, ProgramsThatCannotRunFailThePass)
{
  ShaderTestDevice device;
  struct Case { const char* name; std::string program; const char* message; };
  // The first two cases are programs that cannot run here: none for this API, or five textures on
  // a device with fewer units. The rest hold an out-of-range number and must also report an error;
  // a null message means only the drop is checked.
  const Case cases[] = {
    {"only other APIs", R"(Program "vp" { SubProgram "d3d9 " { "vs_2_0" } })", nullptr},
    {"more textures than units",
     R"(Program "fp" { SubProgram "opengl " { SetTexture 0 [_A] 2D SetTexture 1 [_B] 2D SetTexture 2 [_C] 2D SetTexture 3 [_D] 2D SetTexture 4 [_E] 2D "!!ARBfp1.0 END" } })",
     nullptr},
    {"register out of range", R"(Program "vp" { SubProgram "opengl " { Vector 99999999 [_Color] "!!ARBvp1.0 END" } })", "Shader program had errors"},
    {"unit out of range", R"(Program "fp" { SubProgram "opengl " { SetTexture 4000 [_A] 2D "!!ARBfp1.0 END" } })", "Shader program had errors"},
    {"rows out of range", R"(Program "vp" { SubProgram "opengl " { Matrix 0 [_M] 9 "!!ARBvp1.0 END" } })", "Shader program had errors"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const BuiltShader built = BuildShader("Shader \"P\" { SubShader { Pass { " + c.program + " } } SubShader { Pass { } } }");
    ASSERT_TRUE(built.shader) << built.Messages();
    EXPECT_EQ(built.shader->GetSubShaderCount(), 1) << "the failing subshader is dropped";
    if (c.message)
    {
        EXPECT_NE(built.Messages().find(c.message), std::string::npos) << built.Messages();
    }
  }
}

TEST(Pass, ApplyPassCallsInOrder)
{
  ShaderTestDevice device;
  const BuiltShader fixed = BuildShader(OnePass("Lighting On Fog { Mode Linear } SetTexture [_MainTex] { combine texture }"));
  ASSERT_TRUE(fixed.shader) << fixed.Messages();
  PropertySheet sheet;
  // Building may call the device too; clearing here leaves only the calls of ApplyPass to compare.
  device.device().Clear();
  const ShaderChannelAssigns* channels = FirstPass(fixed).ApplyPass(&sheet);
  EXPECT_EQ(channels, &FirstPass(fixed).GetChannels());
  // The comparison is exact, so an extra, missing or moved call fails. Values from the property
  // sheet are handled right before the call that applies them, such as SetColorFromProperty before
  // SetColor.
  EXPECT_EQ(device.device().Names(),
            (std::vector<std::string>{"EnableFogFromProperties", "EnableFog", "SetShaders", "SetFixedFunctionLighting", "SetMaterialFromProperties",
                                      "SetFixedFunctionMaterial", "SetColorFromProperty", "SetColor", "SetBlendStateFromProperties", "SetBlendState",
                                      "SetDepthState", "SetRasterState", "IsShaderActive", "SetTextureCombiners"}));

  const BuiltShader programs = BuildShader(OnePass(kProgramPass));
  ASSERT_TRUE(programs.shader) << programs.Messages();
  Pass& pass = FirstPass(programs);
  ASSERT_NE(pass.GetState().programs[Pass::kProgramVertex], nullptr);
  ASSERT_NE(pass.GetState().programs[Pass::kProgramFragment], nullptr);
  // The applied fog mode is kept outside the pass, and a pass with Linear fog has just been
  // applied, so it is reset to give the second list a known start.
  SetAppliedFogMode(0);
  device.device().Clear();
  pass.ApplyPass(&sheet);
  // No fog, no lighting but a vertex program: the material is still set.
  EXPECT_EQ(device.device().Names(),
            (std::vector<std::string>{"DisableFog", "SetShaders", "SetFixedFunctionLighting", "SetMaterialFromProperties", "SetFixedFunctionMaterial",
                                      "SetColorFromProperty", "SetColor", "SetBlendStateFromProperties", "SetBlendState", "SetDepthState",
                                      "SetRasterState", "IsShaderActive", "SetTextureCombiners"}));
  EXPECT_EQ(pass.GetChannels().GetSource(1), 0);
  EXPECT_EQ(pass.GetChannels().GetSource(5), 3);
}

namespace
{
struct GrabRecord
{
  int taken = 0, grabbed = 0, released = 0, published = 0;
  bool renderTextures = true;
  int lastName = 0;
};
// The services are function pointers made from lambdas, which cannot capture, so they reach the
// current record through this pointer. It is null outside a ScopedGrab.
GrabRecord* s_Grab = nullptr;
// Texture handles are the running count cast to a pointer, 1, 2, 3 and so on: non-null and
// distinct, but not to be dereferenced.
const GrabPassServices kGrabServices = {
  [] { return true; },
  [] { return s_Grab->renderTextures; },
  []() -> void* { return reinterpret_cast<void*>(intptr_t(++s_Grab->taken)); },
  [](void*) { ++s_Grab->released; },
  [](void*) { ++s_Grab->grabbed; },
  [](void*, int name) { ++s_Grab->published; s_Grab->lastName = name; },
};
struct ScopedGrab
{
  GrabRecord record;
  const GrabPassServices* previous;
  ScopedGrab() : previous(SetGrabPassServices(&kGrabServices)) { s_Grab = &record; }
  ~ScopedGrab()
  {
    // The reset has to come first: it may release textures through the fake services, which write
    // to s_Grab.
    ResetGrabTextures();
    SetGrabPassServices(previous);
    s_Grab = nullptr;
  }
};
}

TEST(Pass, GrabPasses)
{
  ShaderTestDevice device;
  gGraphicsCaps.npotSupport = 1;
  ScopedGrab grab;
  const BuiltShader built = BuildShader(R"(Shader "G" { SubShader { GrabPass { "_Named" } GrabPass { "_Named" } GrabPass { } GrabPass { } } })");
  ASSERT_TRUE(built.shader) << built.Messages();
  SubShader& sub = built.shader->GetSubShader(0);
  device.device().Clear();
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(sub.GetPass(i)->ApplyPass(nullptr), nullptr);
  EXPECT_TRUE(device.device().Names().empty()) << "a grab pass sets nothing on the device";
  // Pass 0 copies _Named and pass 1 only publishes it again. Passes 2 and 3 copy once each, which
  // makes 3 copies and 4 publishes.
  EXPECT_EQ(grab.record.grabbed, 3) << "the named texture is copied once, the unnamed one each time";
  EXPECT_EQ(grab.record.published, 4);
  EXPECT_EQ(grab.record.lastName, FastPropertyName("_GrabTexture").index);
  EXPECT_EQ(grab.record.released, 1) << "the second unnamed grab gives the first back";
  ReleaseGrabTextures();
  // One release came from pass 3. The named texture and the last unnamed one were still held, so
  // the total is 1 + 2 = 3.
  EXPECT_EQ(grab.record.released, 3);

  // Support is decided while the shader is built, so the flag has to change before BuildShader.
  grab.record.renderTextures = false;
  const BuiltShader none = BuildShader(R"(Shader "N" { SubShader { GrabPass { } Pass { } } SubShader { Pass { } } })");
  ASSERT_TRUE(none.shader);
  EXPECT_EQ(none.shader->GetSubShaderCount(), 1) << "without render textures the grab's subshader is dropped";
}

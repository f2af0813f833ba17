/*
 * Builds a table of fixed-function states and runs the vertex and fragment generators over it. The
 * same table feeds the comparison with stored golden files, the compile and link run on a real ES
 * context, and the check that the key ordering tells all its entries apart. Smaller tests look for
 * single statements in the generated text, where a full golden file would hide which rule they pin
 * down. Combiner words are packed by helpers here, so their bit layout has to agree with what the
 * generator unpacks.
 */
#include <gtest/gtest.h>
#include "GfxDevice/gles20/GLES20TestSupport.h"
#include "Runtime/GfxDevice/gles20/ShaderGeneratorGLES20.h"
#include <GLES2/gl2.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

// Generated fixed-function GLSL: golden text per key, and every key compiles and
// links on the ES driver.
namespace
{
namespace fs = std::filesystem;

// Sources and modifiers are packed into two bits each, so their values must stay within 0 to 3. In
// the generated text kPrevious appears as prev, kTexture as texture, kPrimary as v_color and
// kConstant as the stage's environment colour.
enum { kPrevious = 0, kTexture = 1, kConstant = 2, kPrimary = 3 };
enum { kColor = 0, kAlpha = 1, kOneMinusColor = 2, kOneMinusAlpha = 3 };

// Source B sits in bits 0-1 and its modifier in 2-3, the operation in 8-15, source A in 16-17 with
// its modifier in 18-19, and the scale from bit 24. Operation 1 on texture and previous with scale
// 1 packs to 0x01010100. The work is done unsigned and cast at the end.
int32_t Word(int operation, int sourceA, int modifierA, int sourceB = 0, int modifierB = 0, int scale = 1)
{
  return int32_t(uint32_t(sourceB) | uint32_t(modifierB) << 2 | uint32_t(operation) << 8 | uint32_t(sourceA) << 16 |
                 uint32_t(modifierA) << 18 | uint32_t(scale) << 24);
}

// The three-operand form: the function (0 lerp, 1 multiply-add, 3 multiply-subtract),
// source C and its selector.
int32_t Word3(int function, int sourceA, int sourceB, int sourceC, int selectorC, int scale = 1)
{
  // Bit 7 of the operation marks the three-operand form; source C takes its bits 0-1, the selector
  // starts at bit 3 and the function at bit 5. A lerp with the texture as C and selector 0 gives
  // operation 0x81, and multiply-subtract by the primary colour gives 0xE3.
  return Word(0x80 | sourceC | selectorC << 3 | function << 5, sourceA, kColor, sourceB, kColor, scale);
}

const int32_t kModulate = Word(1, kTexture, kColor, kPrevious, kColor);
const int32_t kReplace = Word(0, kTexture, kColor);

struct Key
{
  const char* name;
  FixedFunctionStateGLES20 state;
};

// Stages fill the arrays from index 0 and textureCount grows with them, so the count matches the
// words written. The first word of a pair is for colour, the second for alpha.
FixedFunctionStateGLES20 Textured(std::initializer_list<std::pair<int32_t, int32_t>> stages)
{
  FixedFunctionStateGLES20 s;
  for (const auto& stage : stages)
  {
    s.colorCombiners[s.textureCount] = stage.first;
    s.alphaCombiners[s.textureCount] = stage.second;
    ++s.textureCount;
  }
  return s;
}

// The names double as golden file names, so they must be unique, and renaming one means renaming
// its .vert and .frag files. The states must differ too, because the ordering test expects a set
// of them to keep every entry.
std::vector<Key> KeyTable()
{
  std::vector<Key> keys;
  auto add = [&](const char* name, FixedFunctionStateGLES20 s) { keys.push_back({name, s}); };
  add("plain", FixedFunctionStateGLES20());
  add("one-texture-modulate", Textured({{kModulate, kModulate}}));
  add("two-textures-lerp", Textured({{kReplace, kReplace}, {Word3(0, kTexture, kPrevious, kTexture, 0), kModulate}}));
  add("multiply-add-constant", Textured({{Word3(1, kTexture, kConstant, kPrimary, 1), Word3(3, kTexture, kConstant, kTexture, 2)}}));
  add("add-signed-scaled", Textured({{Word(3, kTexture, kOneMinusColor, kPrimary, kAlpha, 2), Word(4, kTexture, kOneMinusAlpha, kPrevious, kColor, 4)}}));
  add("dot3-with-alpha-add", Textured({{Word(6, kTexture, kColor, kPrimary, kColor), Word(2, kTexture, kAlpha, kPrevious, kAlpha)}}));
  add("dot3-rgba", Textured({{Word(7, kTexture, kColor, kPrimary, kColor), Word(7, kTexture, kColor, kPrimary, kColor)}}));
  {
    FixedFunctionStateGLES20 s = Textured({{kModulate, kModulate}, {kModulate, kModulate}});
    s.texCoordIsCube[0] = 1;
    s.texGenModes[0] = 4;
    s.texGenModes[1] = 2;
    add("cube-reflection-object-linear", s);
  }
  // Six lights go past the four that the generator computes, so that limit is covered by the
  // golden text and by the driver as well.
  for (int lights : {0, 2, 6})
  {
    FixedFunctionStateGLES20 s;
    s.lightingEnabled = 1;
    s.lightCount = int8_t(lights);
    add(lights == 0 ? "lighting-no-lights" : lights == 2 ? "lighting-two-spot" : "lighting-six-spot", s);
  }
  {
    FixedFunctionStateGLES20 s = Textured({{kModulate, kModulate}});
    s.lightingEnabled = 1;
    s.lightCount = 1;
    s.onlyDirectionalLights = 1;
    s.specularEnabled = 0;
    s.colorMaterialAmbientDiffuse = 1;
    s.colorMaterialEmission = 1;
    add("lighting-directional-color-material", s);
  }
  for (int fog = 1; fog <= 3; ++fog)
  {
    FixedFunctionStateGLES20 s = Textured({{kModulate, kModulate}});
    s.fogMode = int8_t(fog);
    add(fog == 1 ? "fog-linear" : fog == 2 ? "fog-exp" : "fog-exp2", s);
  }
  for (int function : {1, 5})
  {
    FixedFunctionStateGLES20 s = Textured({{kModulate, kModulate}});
    s.alphaTestFunction = int8_t(function);
    add(function == 1 ? "alpha-test-never" : "alpha-test-greater", s);
  }
  {
    FixedFunctionStateGLES20 s;
    s.useUniformColor = 1;
    add("uniform-color", s);
  }
  return keys;
}

// Binary mode keeps line endings as stored, so the comparison is byte for byte. A file that can't
// be opened reads as an empty string.
std::string Read(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ShaderGeneratorGLES20, GoldenTextPerKey)
{
  const fs::path folder = fs::path(ENGINE_TEST_SOURCE_DIR) / "GfxDevice/gles20/generated";
  // With this variable set to 1 the run writes the golden files into the source tree and compares
  // nothing, so it passes whatever the generator produced. Look through the changed files, then
  // run again without it.
  const char* write = std::getenv("ZENTU_WRITE_GLES20_GOLDEN");
  for (const Key& key : KeyTable())
  {
    SCOPED_TRACE(key.name);
    const std::string vertex(GenerateVertexShaderGLES20(key.state).c_str());
    const std::string fragment(GenerateFragmentShaderGLES20(key.state).c_str());
    if (write != nullptr && std::string(write) == "1")
    {
      fs::create_directories(folder);
      std::ofstream(folder / (std::string(key.name) + ".vert"), std::ios::binary) << vertex;
      std::ofstream(folder / (std::string(key.name) + ".frag"), std::ios::binary) << fragment;
      continue;
    }
    // A missing .vert file ends the whole test here, not just this key. A missing .frag file reads
    // as empty and fails the comparison below.
    ASSERT_TRUE(fs::exists(folder / (std::string(key.name) + ".vert")));
    EXPECT_EQ(vertex, Read(folder / (std::string(key.name) + ".vert")));
    EXPECT_EQ(fragment, Read(folder / (std::string(key.name) + ".frag")));
  }
}

TEST(ShaderGeneratorGLES20, EveryKeyCompilesAndLinks)
{
  TestGLES20Context context;
  if (!context.IsValid())
    GTEST_SKIP() << context.GetError();
  for (const Key& key : KeyTable())
  {
    SCOPED_TRACE(key.name);
    const std::string vertex(GenerateVertexShaderGLES20(key.state).c_str());
    // The device puts the precision line in front of every fragment text.
    const std::string fragment = "precision mediump float;\n" + std::string(GenerateFragmentShaderGLES20(key.state).c_str());
    std::string log;
    EXPECT_TRUE(context.CompileAndLink(vertex, fragment, &log)) << log << "\n" << vertex << "\n" << fragment;
  }
}

// The normal is declared even though nothing in the body reads it, and the fragment text carries
// no precision line. The whole text is compared, so spacing and declaration order count too.
TEST(ShaderGeneratorGLES20, PlainKeyIsMinimal)
{
  FixedFunctionStateGLES20 s;
  EXPECT_EQ(GenerateVertexShaderGLES20(s),
            "uniform highp mat4 glstate_matrix_mvp;\n"
            "attribute highp vec4 _glesVertex;\n"
            "attribute mediump vec3 _glesNormal;\n"
            "attribute lowp vec4 _glesColor;\n"
            "varying lowp vec4 v_color;\n"
            "\nvoid main()\n{\n"
            "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
            "    vec4 vertexColor = _glesColor;\n"
            "    v_color = vertexColor;\n"
            "}\n");
  EXPECT_EQ(GenerateFragmentShaderGLES20(s),
            "varying lowp vec4 v_color;\n"
            "\nvoid main()\n{\n"
            "    lowp vec4 color = v_color;\n"
            "    gl_FragColor = color;\n"
            "}\n");
}

bool Has(const EngineString& text, const char* piece) { return text.find(piece) != EngineString::npos; }

TEST(ShaderGeneratorGLES20, AlphaTestFunctions)
{
  // The generated condition is the opposite of the test, since it decides when to discard. With
  // alpha and reference both 0.5, function 2 discards because 0.5 >= 0.5, while function 7 keeps
  // the fragment because 0.5 < 0.5 is false. Function 1 discards without a condition, and 0 and 8
  // emit no test at all.
  const struct
  {
    int function;
    const char* test;   // null: no test at all
  } cases[] = {{0, nullptr}, {8, nullptr}, {1, "    gl_FragColor = color;\n        discard;\n}"},
               {2, "if (color.a >=_glesAlphaTestReference)\n        discard;\n"},
               {7, "if (color.a <_glesAlphaTestReference)\n        discard;\n"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.function);
    FixedFunctionStateGLES20 s;
    s.alphaTestFunction = int8_t(c.function);
    const EngineString text = GenerateFragmentShaderGLES20(s);
    if (c.test == nullptr)
    {
      EXPECT_FALSE(Has(text, "discard"));
      EXPECT_FALSE(Has(text, "_glesAlphaTestReference"));
    }
    else
      EXPECT_TRUE(Has(text, c.test)) << text;
  }
}

TEST(ShaderGeneratorGLES20, CombinerStatements)
{
  // Equal colour and alpha words merge into one rgba statement; different words give an rgb and an
  // alpha statement. The dot product row is the exception, writing all four channels first: a
  // texel and colour of (1.0, 0.5, 0.5) give 4 * 0.25 = 1.0. In the three-operand rows source C
  // contributes its alpha, and lerp passes B before A to mix. Pieces that end in a closing brace
  // also prove that no further statement follows.
  const struct
  {
    const char* what;
    int32_t color, alpha;
    const char* expected;
  } cases[] = {
    {"equal words: one rgba statement", kModulate, kModulate, "        color = (texture).rgba * (prev).rgba;\n"},
    {"scale 2", Word(2, kTexture, kColor, kPrimary, kColor, 2), Word(2, kTexture, kColor, kPrimary, kColor, 2),
     "        color = ((texture).rgba + (v_color).rgba) * float(2.0);\n"},
    {"dot3 colour writes rgba, then the alpha", Word(6, kTexture, kColor, kPrimary, kColor), kReplace,
     "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (v_color).rgb - vec3(0.5))), (texture).a);\n"
     "        color.a = (texture).a;\n"},
    {"dot3 alpha word writes nothing", kReplace, Word(6, kTexture, kColor, kPrimary, kColor),
     "        color.rgb = (texture).rgb;\n    }\n"},
    {"one minus alpha of the constant, add signed on alpha", kReplace, Word(3, kConstant, kOneMinusAlpha, kPrevious, kColor),
     "        color.a = ((vec4(1.0) - _glesTextureEnvColor0).a + (prev).a - float(0.5));\n"},
    {"lerp by one minus the texture's alpha", Word3(0, kTexture, kPrevious, kTexture, 1), Word3(0, kTexture, kPrevious, kTexture, 1),
     "        color = mix((prev).rgba, (texture).rgba, (vec4(1.0) - texture).a);\n"},
    {"multiply-subtract", Word3(3, kTexture, kPrevious, kPrimary, 0), Word3(3, kTexture, kPrevious, kPrimary, 0),
     "        color = ((texture).rgba * (v_color).aaaa - (prev).rgba);\n"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const EngineString text = GenerateFragmentShaderGLES20(Textured({{c.color, c.alpha}}));
    EXPECT_TRUE(Has(text, c.expected)) << text;
  }
}

TEST(ShaderGeneratorGLES20, LightsBeyondFourAreDeclaredButNotUsed)
{
  FixedFunctionStateGLES20 s;
  s.lightingEnabled = 1;
  s.lightCount = 6;
  const EngineString text = GenerateVertexShaderGLES20(s);
  // Index 3 is the last light computed. The search below is for the lower-case name light4, which
  // a uniform spelled like zentu_LightAtten4 would not contain.
  EXPECT_TRUE(Has(text, "uniform vec4 zentu_LightAtten3;\n"));
  EXPECT_TRUE(Has(text, "computeSpotLight(light3, eyePosition"));
  EXPECT_FALSE(Has(text, "light4"));
}

TEST(ShaderGeneratorGLES20, OrderingsIgnoreUnusedStagesAndSplitByPart)
{
  FixedFunctionStateGLES20 a = Textured({{kModulate, kModulate}});
  FixedFunctionStateGLES20 b = a;
  // Only stage 0 is in use, so values in stages 3, 5 and 7 must not count. If they did, equal
  // shaders would be generated and cached twice.
  b.colorCombiners[3] = kReplace;
  b.texGenModes[5] = 3;
  b.texCoordIsCube[7] = 1;
  CompareFixedFunctionKey whole;
  CompareFixedFunctionVertexKey vertex;
  CompareFixedFunctionFragmentKey fragment;
  // Neither state sorting before the other is how an ordering says that two keys are equal.
  EXPECT_FALSE(whole(a, b) || whole(b, a));
  EXPECT_FALSE(vertex(a, b) || vertex(b, a));
  EXPECT_FALSE(fragment(a, b) || fragment(b, a));

  // Lights touch the vertex part only; combiners and the alpha test the fragment part only.
  FixedFunctionStateGLES20 lit = a;
  lit.lightingEnabled = 1;
  lit.lightCount = 2;
  // Exactly one direction may hold: true both ways would break the ordering a set relies on, and
  // false both ways would make the keys equal.
  EXPECT_TRUE(whole(a, lit) != whole(lit, a));
  EXPECT_TRUE(vertex(a, lit) != vertex(lit, a));
  EXPECT_FALSE(fragment(a, lit) || fragment(lit, a));
  FixedFunctionStateGLES20 combined = a;
  // As unsigned, -2 is 0xFFFFFFFE and sorts after 0x01010100; a signed comparison would put it
  // first.
  combined.colorCombiners[0] = -2;   // compares unsigned: above every packed word
  combined.alphaTestFunction = 5;
  EXPECT_TRUE(whole(a, combined));
  EXPECT_TRUE(fragment(a, combined));
  EXPECT_FALSE(vertex(a, combined) || vertex(combined, a));

  // A set keyed by the whole ordering keeps one entry per distinct key.
  std::set<FixedFunctionStateGLES20, CompareFixedFunctionKey> cache;
  for (const Key& key : KeyTable())
    cache.insert(key.state);
  // State b equals the one-texture-modulate entry apart from unused stages, so inserting it must
  // not make the set grow.
  cache.insert(b);
  EXPECT_EQ(cache.size(), KeyTable().size());
}
} // namespace

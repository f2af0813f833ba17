/*
 * Runs shader texts through the parser and compares the messages, the tree and the kept program
 * variants with what is written here. Most of the cases sit in one table of corpus files, which a
 * single test walks for two renderers; the tests after it take up variant choice, channel checks,
 * state left over between parses, and limits on nesting, memory and numbers. The parser uses
 * process-wide state such as the scanner's allocation limit and the keyword registry, so a test
 * that changes it either puts it back or runs in a child process.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParseContext.h"
#include "Runtime/Shaders/ShaderParsing.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "ShaderTextCorpus.h"

namespace
{
// A plain copy of one entry, comparable and printable, so that a whole list can be checked by one
// EXPECT_EQ and a failure shows the texts and lines instead of raw bytes.
struct Message
{
  std::string text;
  int line;
  bool warning;
  bool operator==(const Message&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Message& m)
{
  return out << "(\"" << m.text << "\", " << m.line << (m.warning ? ", warning)" : ")");
}

std::vector<Message> MessagesOf(const ShaderErrors& errors)
{
  std::vector<Message> out;
  for (const auto& e : errors.GetEntries())
    out.push_back(Message{std::string(e.message.c_str(), e.message.size()), e.line, e.warning});
  return out;
}

// Both at() calls throw on a missing index, which fails the test instead of reading past the end.
const ParsedPass& PassAt(const ParsedShader& shader, size_t subShader, size_t pass)
{
  return *shader.subShaders.at(subShader)->passes.at(pass);
}

// A state value either names a property by this index or has propertyID -1 and uses its literal
// numbers. The checks below compare against one or the other.
int Prop(const char* name)
{
  return FastPropertyName(name).index;
}

// Tag texts match in any case, so Tag("QUEUE") finds what a shader wrote as "Queue". Both keys and
// values of a tag map are such IDs.
int Tag(const char* text)
{
  return GetShaderTagID(text);
}

// One corpus file with all that a parse of it must give. The counts are totals over the whole
// shader and stay 0 where no tree is expected.
struct CorpusCase
{
  const char* file;
  std::vector<Message> messages;
  // Whether a tree comes back at all, which is less than being buildable: ErrorDirective.shader
  // gives a tree and an error, so it has true here and is still refused.
  bool tree;
  int subShaders, passes, stages;
  // The first count is for renderer 0, the second for renderer 4, which keeps variants of more
  // than one API.
  int subProgramsGL, subProgramsNull;   // over every program slot
  // Called only when there is a tree; null where the messages and counts say enough. It runs once
  // per renderer, so it may check only what holds on both.
  std::function<void(const ParsedShader&)> check;
};

const char* const kSyntax = "Parse error: syntax error";

// The calls to Prop and Tag sit inside the lambdas, so they run with each check and not while the
// table is built.
std::vector<CorpusCase> Corpus()
{
  return {
    {"Empty.shader", {{kSyntax, 1, false}}, false, 0, 0, 0, 0, 0, nullptr},
    {"Minimal.shader", {}, true, 1, 1, 0, 0, 0,
     [](const ParsedShader& s) {
       EXPECT_EQ(s.name, "Minimal");
       const ShaderPassState& st = PassAt(s, 0, 0).state;
       EXPECT_EQ(st.zTest, 4);
       EXPECT_EQ(st.cull, 2);
       EXPECT_EQ(st.colorMask, 15);
       EXPECT_EQ(st.fogMode, -1);
       // Fog values that a pass does not set are bound to engine properties and not to numbers, so
       // they follow the global fog.
       EXPECT_EQ(st.fogStart.propertyID, Prop("zentu_FogStart"));
       EXPECT_EQ(st.fogColor.propertyID, Prop("zentu_FogColor"));
     }},
    {"Properties.shader", {}, true, 1, 1, 0, 0, 0,
     [](const ParsedShader& s) {
       // Has to stop the check on a mismatch, since p[0] to p[6] are read without a bounds check.
       ASSERT_EQ(s.properties.size(), 7u);
       const ParsedProperty* p = s.properties.data();
       EXPECT_EQ(p[0].name, "_Color");
       EXPECT_EQ(p[0].description, "Main Color");
       EXPECT_EQ(p[0].type, ParsedProperty::kColor);
       EXPECT_FLOAT_EQ(p[0].defaultValue[2], 0.25f);
       EXPECT_EQ(p[1].type, ParsedProperty::kVector);
       EXPECT_FLOAT_EQ(p[1].defaultValue[3], 4.0f);
       EXPECT_EQ(p[2].type, ParsedProperty::kVector) << "a float with three numbers is a vector";
       // The fourth number was not written and is filled with 1.
       EXPECT_FLOAT_EQ(p[2].defaultValue[3], 1.0f);
       EXPECT_EQ(p[3].type, ParsedProperty::kRange);
       EXPECT_FLOAT_EQ(p[3].rangeMin, 0.01f);
       EXPECT_FLOAT_EQ(p[3].rangeMax, 1.0f);
       EXPECT_FLOAT_EQ(p[3].defaultValue[0], 0.5f);
       EXPECT_EQ(p[4].type, ParsedProperty::kFloat);
       EXPECT_FLOAT_EQ(p[4].defaultValue[0], -0.5f);
       EXPECT_EQ(p[5].type, ParsedProperty::kTexture);
       EXPECT_EQ(p[5].texture.defaultName, "bump");
       EXPECT_EQ(p[5].texture.dimension, 2);
       EXPECT_EQ(p[5].texture.texGenMode, 4);
       EXPECT_EQ(p[5].texture.matrixName, "_BumpMatrix");
       // p[5] and p[6] are both textures with different dimensions. The second would show
       // texGenMode 4 and "_BumpMatrix" if the options of the first were not reset.
       EXPECT_EQ(p[6].texture.dimension, 4);
       EXPECT_EQ(p[6].texture.texGenMode, 0) << "options do not carry over";
       EXPECT_EQ(p[6].texture.matrixName, "");
     }},
    {"States.shader", {}, true, 1, 3, 0, 0, 0,
     [](const ParsedShader& s) {
       const ShaderPassState& a = PassAt(s, 0, 0).state;
       EXPECT_EQ(a.name, "BASE PASS2");
       EXPECT_EQ(a.zTest, 4);
       EXPECT_EQ(a.colorMask, 14);
       EXPECT_EQ(a.cull, 1);
       EXPECT_EQ(a.srcBlend, 5);
       EXPECT_EQ(a.dstBlend, 10);
       // The alpha factors equal the colour factors here, 5 and 10. The next pass has 1 and 1 for
       // colour but 0 and 3 for alpha, so the two pairs are stored apart.
       EXPECT_EQ(a.srcBlendAlpha, 5);
       EXPECT_EQ(a.dstBlendAlpha, 10);
       EXPECT_EQ(a.blendOp, 2);
       EXPECT_EQ(a.blendOpAlpha, 4);
       EXPECT_EQ(a.alphaTest, 5);
       // The reference comes from a property here and is the literal 0.25 in the next pass; there
       // propertyID must be -1, or the number would not be used.
       EXPECT_EQ(a.alphaTestReference.propertyID, Prop("_Cutoff"));
       EXPECT_TRUE(a.lighting);
       EXPECT_FALSE(a.zWrite);
       EXPECT_TRUE(a.separateSpecular);
       EXPECT_TRUE(a.alphaToMask);
       EXPECT_EQ(a.colorMaterial, 2);
       EXPECT_FLOAT_EQ(a.color.components[0].value, 1.0f);
       EXPECT_FLOAT_EQ(a.color.components[3].value, 1.0f);
       EXPECT_EQ(a.color.propertyID, -1);
       EXPECT_FLOAT_EQ(a.offsetFactor, -1.0f);
       EXPECT_FLOAT_EQ(a.offsetUnits, -2.0f);
       EXPECT_EQ(a.lod, 250);
       const ShaderPassState& b = PassAt(s, 0, 1).state;
       EXPECT_EQ(b.name, "") << "a pass's states stay in that pass";
       EXPECT_EQ(b.zTest, 0);
       EXPECT_EQ(b.colorMask, 0);
       EXPECT_EQ(b.srcBlend, 1);
       EXPECT_EQ(b.dstBlend, 1);
       EXPECT_EQ(b.srcBlendAlpha, 0);
       EXPECT_EQ(b.dstBlendAlpha, 3);
       EXPECT_EQ(b.blendOp, 1);
       EXPECT_EQ(b.blendOpAlpha, 1);
       EXPECT_EQ(b.alphaTest, 2);
       EXPECT_FLOAT_EQ(b.alphaTestReference.value, 0.25f);
       EXPECT_EQ(b.alphaTestReference.propertyID, -1);
       EXPECT_EQ(b.cull, 0);
       EXPECT_EQ(b.color.propertyID, Prop("_Tint"));
       const ShaderPassState& c = PassAt(s, 0, 2).state;
       // 1 and 0 are also what the pass of Minimal.shader has, so nothing of the blending of the
       // two passes before it is left.
       EXPECT_EQ(c.srcBlend, 1);
       EXPECT_EQ(c.dstBlend, 0);
       EXPECT_EQ(c.srcBlendAlpha, 1);
       EXPECT_EQ(c.dstBlendAlpha, 0);
       EXPECT_EQ(c.zTest, 4) << "True after ZTest is LEqual";
       EXPECT_EQ(c.alphaTest, 0);
       EXPECT_EQ(c.cull, 2);
     }},
    {"MaterialFog.shader", {}, true, 1, 3, 0, 0, 0,
     [](const ParsedShader& s) {
       const ShaderPassState& a = PassAt(s, 0, 0).state;
       EXPECT_EQ(a.diffuse.propertyID, Prop("_Color"));
       EXPECT_FLOAT_EQ(a.ambient.components[0].value, 0.5f);
       EXPECT_FLOAT_EQ(a.specular.components[3].value, 1.0f);
       EXPECT_FLOAT_EQ(a.emission.components[3].value, 0.0f);
       EXPECT_EQ(a.shininess.propertyID, Prop("_Shininess"));
       EXPECT_EQ(a.fogMode, 1);
       // The colour is literal in this pass, so the binding to the global fog colour must be gone
       // and not merely joined by numbers.
       EXPECT_EQ(a.fogColor.propertyID, -1);
       EXPECT_FLOAT_EQ(a.fogColor.components[1].value, 1.0f);
       EXPECT_FLOAT_EQ(a.fogDensity.value, 0.5f);
       EXPECT_EQ(a.fogDensity.propertyID, -1);
       EXPECT_FLOAT_EQ(a.fogStart.value, 10.0f);
       EXPECT_FLOAT_EQ(a.fogEnd.value, 100.0f);
       const ShaderPassState& b = PassAt(s, 0, 1).state;
       EXPECT_EQ(b.fogMode, -1) << "no Mode: the global fog";
       EXPECT_EQ(b.fogColor.propertyID, Prop("_FogTint"));
       // Setting the fog colour alone leaves the other fog values on their engine properties; each
       // value is replaced by itself.
       EXPECT_EQ(b.fogStart.propertyID, Prop("zentu_FogStart"));
       EXPECT_EQ(b.diffuse.propertyID, -1);
       // 0 is a mode the pass has chosen, unlike -1, which leaves the choice to the global fog.
       EXPECT_EQ(PassAt(s, 0, 2).state.fogMode, 0);
     }},
    {"Category.shader", {}, true, 3, 4, 0, 0, 0,
     [](const ParsedShader& s) {
       // Subshaders 0 and 1 are inside the category and take its states; subshader 2 comes after
       // it and is checked below for the defaults.
       for (int sub = 0; sub < 2; ++sub)
         for (const auto& pass : s.subShaders[sub]->passes)
         {
           EXPECT_FALSE(pass->state.zWrite) << sub;
           EXPECT_EQ(pass->state.srcBlend, 1) << sub;
           EXPECT_EQ(pass->state.dstBlend, 1) << sub;
         }
       EXPECT_EQ(PassAt(s, 0, 1).state.cull, 0);
       EXPECT_EQ(s.subShaders[0]->tags.at(Tag("QUEUE")), Tag("transparent"));
       EXPECT_EQ(s.subShaders[1]->lod, 100);
       // The LOD of 100 belongs to subshader 1 alone and must not reach its neighbour.
       EXPECT_EQ(s.subShaders[0]->lod, 0);
       EXPECT_TRUE(PassAt(s, 2, 0).state.zWrite) << "the category's state ends with it";
       EXPECT_EQ(PassAt(s, 2, 0).state.dstBlend, 0);
       EXPECT_TRUE(s.subShaders[2]->tags.empty());
     }},
    {"CullInherit.shader", {}, true, 1, 2, 0, 0, 0,
     [](const ParsedShader& s) {
       EXPECT_EQ(PassAt(s, 0, 0).state.cull, 1);
       EXPECT_EQ(PassAt(s, 0, 1).state.cull, 0);
     }},
    {"Tags.shader", {}, true, 1, 1, 0, 0, 0,
     [](const ParsedShader& s) {
       // Two rules meet here. Inside one list a later value replaces an earlier one, but when a
       // list is joined with inherited tags, a key that is already present keeps its value.
       const ShaderTagMap& sub = s.subShaders[0]->tags;
       EXPECT_EQ(sub.size(), 2u);
       EXPECT_EQ(sub.at(Tag("RenderType")), Tag("Opaque"));
       const ShaderTagMap& pass = PassAt(s, 0, 0).state.tags;
       EXPECT_EQ(pass.at(Tag("Queue")), Tag("Geometry")) << "an inherited key keeps its value";
       EXPECT_EQ(pass.at(Tag("LightMode")), Tag("Always")) << "the later value of one list";
     }},
    {"Combiners.shader", {}, true, 1, 1, 12, 0, 0,
     [](const ParsedShader& s) {
       const auto& st = PassAt(s, 0, 0).stages;
       // Colour and alpha have a word each, because a stage can combine them differently: the
       // tables differ at stages 0, 2, 4 and 10 and agree at the others.
       const uint32_t colour[12] = {0x01010000, 0x01010103, 0x01010103, 0x02008103, 0x040A0204, 0x0101A300,
                                    0x0101C300, 0x0101E300, 0x01010603, 0x02010703, 0x01010303, 0x01060000};
       const uint32_t alpha[12] = {0x01050004, 0x01010103, 0x01050004, 0x02008103, 0x01040004, 0x0101A300,
                                   0x0101C300, 0x0101E300, 0x01010603, 0x02010703, 0x01050407, 0x01060000};
       for (int i = 0; i < 12; ++i)
       {
         // std::hex applies to the index printed on failure, so stage 10 shows up as "a".
         EXPECT_EQ(st[i].colorCombiner, colour[i]) << std::hex << i;
         EXPECT_EQ(st[i].alphaCombiner, alpha[i]) << std::hex << i;
       }
       EXPECT_EQ(st[0].textureProperty, Prop("_MainTex"));
       EXPECT_EQ(st[3].textureProperty, Prop("_Detail"));
       // Tells a stage without a constant colour from one whose colour happens to hold zeros.
       EXPECT_FALSE(st[0].hasConstantColor);
       EXPECT_TRUE(st[4].hasConstantColor);
       EXPECT_FLOAT_EQ(st[4].constantColor.components[3].value, 0.5f);
       EXPECT_EQ(st[4].matrixProperty, Prop("_ExtraMatrix"));
       EXPECT_EQ(st[3].matrixProperty, -1);
       EXPECT_EQ(st[11].constantColor.propertyID, Prop("_Tint"));
     }},
    {"TwoBlanksAlpha.shader", {{kSyntax, 4, false}}, false, 0, 0, 0, 0, 0, nullptr},
    {"Programs.shader", {}, true, 1, 1, 0, 2, 3,
     [](const ParsedShader& s) {
       const ParsedPass& pass = PassAt(s, 0, 0);
       // An empty slot is a null pointer, so both slots are checked before they are dereferenced.
       // A failed ASSERT leaves only this lambda; the corpus loop goes on with the next file.
       ASSERT_TRUE(pass.programs[ParsedPass::kVertexSlot]);
       ASSERT_TRUE(pass.programs[ParsedPass::kFragmentSlot]);
       const ParsedSubProgram& fp = pass.programs[ParsedPass::kFragmentSlot]->subPrograms.at(0);
       EXPECT_EQ(fp.text, "!!ARBfp1.0 END");
       ASSERT_EQ(fp.textureParams.size(), 2u);
       EXPECT_EQ(fp.textureParams[0].name, "_MainTex");
       // The first texture names its unit, 3. The second names none and gets 1, the number of
       // textures listed before it, not 4.
       EXPECT_EQ(fp.textureParams[0].unit, 3);
       EXPECT_EQ(fp.textureParams[1].unit, 1) << "the next unit is the count so far";
       EXPECT_EQ(fp.textureParams[1].dimension, 2);
       ASSERT_EQ(fp.constantBuffers.size(), 1u);
       EXPECT_EQ(fp.constantBuffers[0].name, "$Globals");
       EXPECT_EQ(fp.constantBuffers[0].size, 64);
       ASSERT_EQ(fp.constantBuffers[0].vectorParams.size(), 1u) << "parameters after ConstBuffer belong to it";
       EXPECT_EQ(fp.constantBuffers[0].vectorParams[0].index, 16);
       EXPECT_TRUE(fp.vectorParams.empty());
       ASSERT_EQ(fp.bufferBindings.size(), 1u);
       EXPECT_EQ(fp.bufferBindings[0].index, 0);
       const ParsedSubProgram& vp = pass.programs[ParsedPass::kVertexSlot]->subPrograms.at(0);
       // On both renderers the first kept variant is the OpenGL one.
       EXPECT_EQ(vp.text, "!!ARBvp1.0\nEND");
       // One bit per keyword, at its registry index. The bits are built from the names, so the
       // test does not depend on the numbers.
       EXPECT_EQ(vp.keywordMask, (uint64_t(1) << GetShaderKeywordIndex(EngineString("SPOT"))) |
                                     (uint64_t(1) << GetShaderKeywordIndex(EngineString("SHADOWS_OFF"))));
       EXPECT_FALSE(vp.needsUnavailableKeyword);
       // sources is indexed by target and holds the source: target 1 reads source 0 and target 3
       // reads source 1. That makes targetMask 2 + 8 = 10 and sourceMask 1 + 2 = 3.
       EXPECT_EQ(vp.channels.sources[1], 0);
       EXPECT_EQ(vp.channels.sources[3], 1);
       EXPECT_EQ(vp.channels.targetMask, (1u << 1) | (1u << 3));
       EXPECT_EQ(vp.channels.sourceMask, 3u);
       ASSERT_EQ(vp.vectorParams.size(), 2u);
       EXPECT_EQ(vp.vectorParams[0].dimension, 4);
       EXPECT_EQ(vp.vectorParams[1].dimension, 1);
       EXPECT_EQ(vp.vectorParams[1].index, 1);
       ASSERT_EQ(vp.matrixParams.size(), 2u);
       EXPECT_EQ(vp.matrixParams[0].rows, 4);
       EXPECT_EQ(vp.matrixParams[1].rows, 3);
       EXPECT_EQ(vp.matrixParams[1].index, 6);
     }},
    {"ProgramTwice.shader", {{"Shader program of type 'vp' already exists", 5, false}}, true, 1, 1, 0, 1, 1,
     [](const ParsedShader& s) {
       // The repeated program is reported as an error, yet it takes the slot from the first one,
       // which is why one variant is counted and not two.
       EXPECT_EQ(PassAt(s, 0, 0).programs[ParsedPass::kVertexSlot]->subPrograms.at(0).text, "second");
     }},
    {"ProgramBadType.shader", {{"Shader program had errors", 4, false}}, true, 1, 1, 0, 0, 0, nullptr},
    {"BindChannels.shader", {{"Invalid channel binding (1 to 2)", 0, false}}, true, 1, 1, 0, 0, 0,
     [](const ParsedShader& s) {
       // One bad pair does not spoil the others: the three valid ones stay bound, and bit 2 is
       // absent from targetMask just as sources[2] stays -1.
       const ShaderChannelBindings& ch = PassAt(s, 0, 0).state.channels;
       EXPECT_EQ(ch.sources[1], 0);
       EXPECT_EQ(ch.sources[5], 3);
       EXPECT_EQ(ch.sources[28], 5);
       EXPECT_EQ(ch.sources[2], -1) << "the refused pair binds nothing";
       EXPECT_EQ(ch.targetMask, (1u << 1) | (1u << 5) | (1u << 28));
     }},
    {"GrabUsePass.shader", {}, true, 1, 3, 0, 0, 0,
     [](const ParsedShader& s) {
       const ParsedPass& grab = PassAt(s, 0, 0);
       EXPECT_EQ(grab.kind, ParsedPass::kGrabPass);
       EXPECT_EQ(grab.grabTextureName, "_GrabTexture");
       EXPECT_EQ(grab.grabName, "GRAB ME");
       EXPECT_EQ(grab.grabTags.at(Tag("LightMode")), Tag("Always")) << "a merged list keeps present keys";
       EXPECT_EQ(PassAt(s, 0, 1).kind, ParsedPass::kUsePass);
       // The path is kept as text; parsing does not look for the other shader.
       EXPECT_EQ(PassAt(s, 0, 1).usePassPath, "Other/BASE");
       EXPECT_EQ(PassAt(s, 0, 2).kind, ParsedPass::kNormal);
     }},
    {"Fallback.shader", {}, true, 1, 1, 0, 0, 0,
     [](const ParsedShader& s) {
       EXPECT_EQ(s.fallbackName, "VertexLit");
       // A name and Off can both be recorded for one shader; neither clears the other.
       EXPECT_TRUE(s.fallbackOff);
       ASSERT_EQ(s.dependencies.size(), 1u);
       EXPECT_EQ(s.dependencies[0].name, "BaseMap");
       EXPECT_EQ(s.dependencies[0].shaderName, "Diffuse");
     }},
    {"LineDirective.shader", {{kSyntax, 40, false}}, false, 0, 0, 0, 0, 0, nullptr},
    {"Comments.shader", {{kSyntax, 8, false}}, false, 0, 0, 0, 0, 0, nullptr},
    {"LineBreaks.shader", {{kSyntax, 6, false}}, false, 0, 0, 0, 0, 0, nullptr},
    {"UnclosedComment.shader", {{"Parse error: Block comment not closed (EOF in comment)", 4, false}, {kSyntax, 4, false}}, false, 0, 0, 0, 0, 0, nullptr},
    {"Warning.shader", {{"check this shader", 2, true}}, true, 1, 1, 0, 0, 0, nullptr},
    {"WarningUnterminated.shader", {{"Parse error: #warning not terminated", 3, false}, {kSyntax, 3, false}}, false, 0, 0, 0, 0, 0, nullptr},
    {"ErrorDirective.shader", {{"this one is broken", 3, false}}, true, 1, 1, 0, 0, 0, nullptr},
    // The shader was complete before the directive ended the text.
    {"ErrorUnterminated.shader", {{"Parse error: #error not terminated", 4, false}}, true, 1, 1, 0, 0, 0, nullptr},
    {"UnterminatedShader.shader", {{kSyntax, 4, false}}, false, 0, 0, 0, 0, 0, nullptr},
    {"TrailingToken.shader", {{kSyntax, 3, false}}, false, 0, 0, 0, 0, 0, nullptr},
    {"BadCharacter.shader", {{kSyntax, 2, false}}, false, 0, 0, 0, 0, 0, nullptr},
  };
}

// Counts the variants that were kept for the renderer of the parse, over all slots of all passes.
// Programs.shader gives 1 vertex + 1 fragment = 2 on renderer 0 and 2 + 1 = 3 on renderer 4.
int CountSubPrograms(const ParsedShader& s)
{
  int count = 0;
  for (const auto& sub : s.subShaders)
    for (const auto& pass : sub->passes)
      for (const auto& program : pass->programs)
        if (program)
          count += static_cast<int>(program->subPrograms.size());
  return count;
}
}

TEST(ShaderParsing, CorpusGivesItsMessagesTreesAndCountsOnGLAndNull)
{
  const std::vector<CorpusCase> corpus = Corpus();
  for (int renderer : {0, 4})
    for (const CorpusCase& c : corpus)
    {
      SCOPED_TRACE(std::string(c.file) + " on renderer " + std::to_string(renderer));
      // An absent file ends the whole test here, before an empty text could be mistaken for a
      // parse result.
      ASSERT_TRUE(ShaderTextExists(c.file));
      const std::string text = ReadShaderText(c.file);
      ShaderErrors errors;
      std::unique_ptr<ParsedShader> tree;
      const bool buildable = ParseShaderTextTree(text.data(), text.size(), tree, errors, renderer);
      EXPECT_EQ(MessagesOf(errors), c.messages);
      // Must stop the test on a mismatch, because the lines below rely on c.tree matching the
      // pointer.
      ASSERT_EQ(tree != nullptr, c.tree);
      // Warnings do not count against a shader: Warning.shader has a message and is buildable,
      // while ErrorDirective.shader has a tree and is not.
      EXPECT_EQ(buildable, c.tree && !errors.HasErrors());
      if (!tree)
        continue;
      int passes = 0, stages = 0;
      for (const auto& sub : tree->subShaders)
        for (const auto& pass : sub->passes)
        {
          ++passes;
          stages += static_cast<int>(pass->stages.size());
        }
      EXPECT_EQ(static_cast<int>(tree->subShaders.size()), c.subShaders);
      EXPECT_EQ(passes, c.passes);
      EXPECT_EQ(stages, c.stages);
      EXPECT_EQ(CountSubPrograms(*tree), renderer == 0 ? c.subProgramsGL : c.subProgramsNull);
      if (c.check)
        c.check(*tree);
    }
}

// Renderers 0 and 1 keep one vertex variant each, with different texts, and 4 and 7 keep both. On
// 2 and 5 no vertex variant is left, but the fragment one, which names no API, still is.
TEST(ShaderParsing, SubProgramsAreChosenByTheRenderersWord)
{
  const std::string text = ReadShaderText("Programs.shader");
  struct Case { int renderer; const char* firstVertexText; int vertexVariants; };
  const Case cases[] = {{0, "!!ARBvp1.0\nEND", 1}, {1, "vs_2_0", 1}, {2, nullptr, 0}, {4, "!!ARBvp1.0\nEND", 2}, {7, "!!ARBvp1.0\nEND", 2}, {5, nullptr, 0}};
  for (const Case& c : cases)
  {
    ShaderErrors errors;
    std::unique_ptr<ParsedShader> tree = ParseShaderTextToTree(text.data(), text.size(), c.renderer, errors);
    ASSERT_TRUE(tree) << c.renderer;
    const ParsedPass& pass = PassAt(*tree, 0, 0);
    // The slot exists even when every variant in it was left out; the list is then empty and the
    // pointer is not null.
    const auto& variants = pass.programs[ParsedPass::kVertexSlot]->subPrograms;
    // Guards variants[0] below against an empty list.
    ASSERT_EQ(static_cast<int>(variants.size()), c.vertexVariants) << c.renderer;
    if (c.firstVertexText != nullptr)
    {
      EXPECT_EQ(variants[0].text, c.firstVertexText) << c.renderer;
    }
    EXPECT_EQ(pass.programs[ParsedPass::kFragmentSlot]->subPrograms.size(), 1u) << "a variant without API text is always kept";
  }
}

// The API text is a list of words, each followed by a blank, and one match is enough: renderer 0
// accepts "d3d9 opengl ". Words match whole, so renderer 8 takes "gles " but not "glesdesktop ". A
// null text excludes nothing.
TEST(ShaderParsing, SubProgramExclusionTable)
{
  struct Case { int renderer; const char* api; bool excluded; };
  const Case cases[] = {
    {0, "opengl ", false}, {0, "d3d9 ", true}, {1, "d3d9 ", false}, {1, "d3d11 ", true}, {2, "d3d11 ", false},
    {2, "d3d9 ", true}, {8, "gles ", false}, {8, "glesdesktop ", true}, {10, "glesdesktop ", false},
    {10, "gles ", true}, {4, "d3d9 ", false}, {7, "xbox360 ", false}, {5, "opengl ", true}, {11, "nothing", false},
    {0, nullptr, false}, {5, nullptr, false}, {3, "ps3 ", false}, {6, "xbox360 ", false}, {9, "flash ", false},
    {0, "d3d9 opengl ", false}, {-1, "opengl ", true}};
  for (const Case& c : cases)
    EXPECT_EQ(IsSubProgramExcluded(c.renderer, c.api), c.excluded) << c.renderer << " " << (c.api ? c.api : "(null)");
}

// The result and the error list must agree: a refused pair adds an error and an accepted one adds
// none. Even source -1 is judged by its target, refused for 5 and accepted for 20.
TEST(ShaderParsing, ChannelBindingCheckTable)
{
  struct Case { int source, target; bool valid; };
  const Case cases[] = {{0, 1, true}, {0, 2, false}, {1, 3, true}, {1, 2, false}, {2, 2, true}, {2, 3, false},
                        {3, 4, true}, {4, 12, true}, {5, 7, true}, {5, 13, true}, {3, 3, false}, {0, 28, true},
                        {-1, 5, false}, {-1, 20, true}, {6, 4, false}};
  for (const Case& c : cases)
  {
    // New for each case, so that HasErrors and entry 0 speak of this pair alone.
    ShaderErrors errors;
    EXPECT_EQ(IsValidChannelBinding(c.source, c.target, errors), c.valid) << c.source << " to " << c.target;
    EXPECT_EQ(errors.HasErrors(), !c.valid);
    if (!c.valid)
    {
      EXPECT_EQ(std::string(errors.GetEntries()[0].message.c_str()), "Invalid channel binding (" + std::to_string(c.source) + " to " + std::to_string(c.target) + ")");
      // The check is not told a line, so it reports 0, as in the BindChannels.shader case.
      EXPECT_EQ(errors.GetEntries()[0].line, 0);
    }
  }
}

// Parses a shader full of states, then one that breaks off, then a minimal one, all with the same
// error list. A leftover would show up as a wrong state or an old message in the third result.
TEST(ShaderParsing, NothingCarriesOverFromOneParseToTheNext)
{
  const std::string states = ReadShaderText("States.shader");
  const std::string minimal = ReadShaderText("Minimal.shader");
  ShaderErrors errors;
  std::unique_ptr<ParsedShader> first;
  ASSERT_TRUE(ParseShaderTextTree(states.data(), states.size(), first, errors, 0));
  // A parse that stops inside a pass leaves its pushed states behind it.
  const std::string broken = "Shader \"Broken\" { SubShader { Cull Off ZTest Greater Pass { Blend One One ";
  std::unique_ptr<ParsedShader> second;
  // Fails at the end of the text with the subshader and the pass still open, so no closing brace
  // has undone Cull, ZTest or Blend.
  EXPECT_FALSE(ParseShaderTextTree(broken.data(), broken.size(), second, errors, 0));
  std::unique_ptr<ParsedShader> third;
  ASSERT_TRUE(ParseShaderTextTree(minimal.data(), minimal.size(), third, errors, 0));
  EXPECT_TRUE(errors.GetEntries().empty()) << "each parse starts with no messages";
  const ShaderPassState& st = PassAt(*third, 0, 0).state;
  const ShaderPassState def = ShaderPassState::MakeDefault();
  EXPECT_EQ(st.zTest, def.zTest);
  EXPECT_EQ(st.cull, def.cull);
  EXPECT_EQ(st.srcBlend, 1);
  EXPECT_EQ(st.dstBlend, 0);
  EXPECT_EQ(st.colorMask, 15);
  EXPECT_TRUE(st.zWrite);
  EXPECT_EQ(st.name, "");
  EXPECT_EQ(st.lod, 0);
  EXPECT_EQ(st.fogDensity.propertyID, Prop("zentu_FogDensity"));
  EXPECT_EQ(st.fogEnd.propertyID, Prop("zentu_FogEnd"));
  // The current name is process-wide and follows the latest parse; "Broken" must not linger.
  EXPECT_EQ(GetCurrentShaderName(), "Minimal");
}

TEST(ShaderParsing, KeptMessagesSurviveTheNextParse)
{
  ShaderErrors errors;
  // The last argument marks the message as kept. The next one is added without it and is dropped
  // when the parse starts.
  errors.Add(EngineString("from elsewhere"), 7, false, -1, true);
  errors.Add(EngineString("from the last parse"), 1, false, -1);
  std::unique_ptr<ParsedShader> tree;
  const std::string minimal = ReadShaderText("Minimal.shader");
  EXPECT_FALSE(ParseShaderTextTree(minimal.data(), minimal.size(), tree, errors, 0)) << "the kept error still counts";
  ASSERT_TRUE(tree);
  ASSERT_EQ(errors.GetEntries().size(), 1u);
  EXPECT_EQ(errors.GetEntries()[0].message, "from elsewhere");
}

TEST(ShaderParsing, ParserStackGrowsFromTwoHundredUpToItsLimit)
{
  auto nested = [](int depth) {
    std::string text = "Shader \"Deep\" {\n";
    for (int i = 0; i < depth; ++i)
      text += "Category { ";
    text += "SubShader { Pass { } }";
    for (int i = 0; i < depth; ++i)
      text += " }";
    return text + "\n}\n";
  };
  ShaderErrors errors;
  const std::string fine = nested(300);   // well past 200 stack entries
  std::unique_ptr<ParsedShader> tree = ParseShaderTextToTree(fine.data(), fine.size(), 0, errors);
  ASSERT_TRUE(tree);
  EXPECT_TRUE(errors.GetEntries().empty());
  EXPECT_EQ(tree->subShaders.size(), 1u);

  const std::string deep = nested(6000);
  tree = ParseShaderTextToTree(deep.data(), deep.size(), 0, errors);
  // Too deep a text is refused with a message and no tree, not with a crash or a partial result.
  EXPECT_FALSE(tree);
  ASSERT_EQ(MessagesOf(errors), (std::vector<Message>{{"Parse error: memory exhausted", 2, false}}));
}

// Each limit must give either a complete tree or exactly one message, never a tree with pieces
// lost. Where the change lies between 0 and 4 is left open.
TEST(ShaderParsing, ScannerOutOfMemoryFailsTheParseAndTheNextOneWorks)
{
  const std::string text = "Shader \"OOM\" {\n#LINE 7\n SubShader { Pass { } } }";
  for (int allowed : {0, 1, 2, 3, 4})
  {
    SetShaderScannerAllocationLimit(allowed);
    ShaderErrors errors;
    std::unique_ptr<ParsedShader> tree = ParseShaderTextToTree(text.data(), text.size(), 0, errors);
    // Lifted before any check: the limit is process-wide, and a failing ASSERT below would
    // otherwise leave it on for later tests.
    SetShaderScannerAllocationLimit(-1);
    if (tree)
      continue;   // enough allocations for the whole text
    ASSERT_EQ(errors.GetEntries().size(), 1u) << allowed;
    EXPECT_EQ(errors.GetEntries()[0].message, "Parse error: memory exhausted") << allowed;
  }
  SetShaderScannerAllocationLimit(0);
  ShaderErrors errors;
  EXPECT_FALSE(ParseShaderTextToTree(text.data(), text.size(), 0, errors));
  SetShaderScannerAllocationLimit(-1);
  // Same text and same error list as the failed parse just before, so the failure has left nothing
  // behind that hinders a new one.
  EXPECT_TRUE(ParseShaderTextToTree(text.data(), text.size(), 0, errors));
}

TEST(ShaderParsing, LineDirectiveClampsHugeNumbers)
{
  const std::string digits(255, '9');
  // The blank lines and the line breaks in the string and in the comment would each add to the
  // count. At the largest int they must add nothing, as one more would overflow.
  const std::string text = "Shader \"Line\" {\n#LINE " + digits + "\n\n\"two\nlines\" /*\n*/ Bogus }";
  ShaderErrors errors;
  EXPECT_FALSE(ParseShaderTextToTree(text.data(), text.size(), 0, errors));
  ASSERT_EQ(errors.GetEntries().size(), 1u);
  EXPECT_EQ(errors.GetEntries()[0].line, 2147483647) << "and lines after it stay there";

  // A 256th digit ends the directive and is dropped; the rest is scanned as usual.
  const std::string longer = "Shader \"Line\" {\n#LINE " + std::string(254, '0') + "12" + "3 Bogus }";
  ShaderErrors more;
  EXPECT_FALSE(ParseShaderTextToTree(longer.data(), longer.size(), 0, more));
  EXPECT_EQ(MessagesOf(more), (std::vector<Message>{{kSyntax, 1, false}})) << "254 zeros and a 1; the 2 ends it";
}

// The lengths are given by hand because a std::string made from a literal alone would end at the
// NUL. Outside quotes the byte is an error, but inside a quoted name it is an ordinary character,
// so the second text parses and its name has three characters.
TEST(ShaderParsing, NulByteIsABadCharacterNotTheEnd)
{
  // With the NUL read as the end of the text this would be a complete shader.
  const std::string text("Shader \"Nul\" { SubShader { Pass { } } }\0 junk", 45);
  ShaderErrors errors;
  EXPECT_FALSE(ParseShaderTextToTree(text.data(), text.size(), 0, errors));
  EXPECT_EQ(MessagesOf(errors), (std::vector<Message>{{kSyntax, 1, false}}));
  const std::string inString("Shader \"N\0l\" { SubShader { Pass { } } }", 39);
  std::unique_ptr<ParsedShader> tree = ParseShaderTextToTree(inString.data(), inString.size(), 0, errors);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->name, EngineString("N\0l", 3));
}

// With the registry full, a new name gets no index of its own. Used as a shift it could end up on
// bit 0, which is SPOT, and the variant would be chosen for spot lights; the mask must be 0 and
// the flag set instead.
TEST(ShaderParsing, KeywordsBeyondTheRegistryNeverAliasTheFirstKeyword)
{
  // Filling the keyword registry would change it for every later test: in a child.
  EXPECT_EXIT(
    {
      for (int i = 0; GetShaderKeywordCount() < kMaxShaderKeywords; ++i)
        GetShaderKeywordIndex(EngineString(("FILLER_KEYWORD_" + std::to_string(i)).c_str()));
      bool neverChosen = false;
      {
        // Everything freed before the exit, so a leak checker has nothing to say.
        const std::string text = "Shader \"K\" { SubShader { Pass { Program \"vp\" { SubProgram { Keywords { \"ONE_TOO_MANY\" } \"x\" } } } } }";
        ShaderErrors errors;
        std::unique_ptr<ParsedShader> tree = ParseShaderTextToTree(text.data(), text.size(), 0, errors);
        const ParsedSubProgram& sub = PassAt(*tree, 0, 0).programs[ParsedPass::kVertexSlot]->subPrograms.at(0);
        neverChosen = sub.keywordMask == 0 && sub.needsUnavailableKeyword;
      }
      std::exit(neverChosen ? 0 : 1);
    },
    ::testing::ExitedWithCode(0), "");
}

// Twenty digits do not fit an int, so the value stops at the nearest limit. The LOD of the pass
// and that of the subshader are separate, so each keeps its own end of the range.
TEST(ShaderParsing, NumbersUsedAsIntegersSaturate)
{
  const std::string text = "Shader \"Big\" { SubShader { LOD 99999999999999999999 Pass { LOD -99999999999999999999 } } }";
  ShaderErrors errors;
  std::unique_ptr<ParsedShader> tree = ParseShaderTextToTree(text.data(), text.size(), 0, errors);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->subShaders[0]->lod, 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so the literal with a minus
  // sign would have a wider type.
  EXPECT_EQ(PassAt(*tree, 0, 0).state.lod, -2147483647 - 1);
}

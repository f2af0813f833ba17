/*
 * Checks the global tables and generators that start-up code fills before main, and the matrix
 * stack type on its own. The tests share one process and its state: property ids are counted from
 * the first request, so a name asked for earlier would shift the expected ids. Two tests leave a
 * mark, one by adding a property name and the other by filling the keyword table to its limit. A
 * new keyword looked up after that would be refused.
 */
#include <gtest/gtest.h>
#include <ctime>
#include <map>
#include <string>
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderLoops/RendererShaderNames.h"
#include "Runtime/GfxDevice/VertexStreams.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Scripting/ScriptingMatrixStacks.h"
#include "Runtime/Scripting/ScriptingRandom.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"

TEST(StartupState, VertexStreamLayoutsHaveTheStridesOfTheirChannels)
{
  struct Case { VertexStreamLayout layout; uint32_t mask; int stride; };
  // Each stride is the sum of the channels in the mask. Masks 1, 2, 28 and 32 give 12, 12, 20 and
  // 16 bytes, so 63 gives 60, and 35 = 1 + 2 + 32 gives 12 + 12 + 16 = 40.
  const Case cases[] = {
    {kStreamLayoutPosition, 1, 12}, {kStreamLayoutNormal, 2, 12}, {kStreamLayoutTangent, 32, 16},
    {kStreamLayoutColorTexCoords, 28, 20}, {kStreamLayoutAllChannels, 63, 60},
    {kStreamLayoutPositionNormalTangent, 35, 40}, {kStreamLayoutEmpty, 0, 0}};
  for (const Case& c : cases)
  {
    const StreamInfo& info = GetVertexStreamLayout(c.layout);
    EXPECT_EQ(info.channelMask, c.mask) << c.layout;
    EXPECT_EQ(info.stride, c.stride) << c.layout;
    EXPECT_EQ(info.offset, 0u) << c.layout;
    EXPECT_EQ(info.align, 16) << c.layout;
  }
}

TEST(StartupState, DefaultStreamSetCopiesTheComputedStrides)
{
  const StreamInfoArray& streams = GetDefaultVertexStreams();
  EXPECT_EQ(streams.streams[0].channelMask, 63u);
  EXPECT_EQ(streams.streams[0].stride, 60) << "filled before the strides were computed";
  EXPECT_EQ(streams.streams[0].align, 16);
  // The streams after the first carry no channels but still have the alignment of 16, so a
  // zero-filled entry would fail here.
  for (int i = 1; i < kMaxVertexStreams; ++i)
  {
    EXPECT_EQ(streams.streams[i].channelMask, 0u) << i;
    EXPECT_EQ(streams.streams[i].stride, 0) << i;
    EXPECT_EQ(streams.streams[i].align, 16) << i;
  }
}

TEST(StartupState, RendererPropertyNamesAreResolvedInFirstRequestOrder)
{
  // Nothing asks for a property name before these globals: ids follow first occurrence.
  std::map<std::string, int> firstSeen;
  for (int i = 0; i < kRendererPropertyNameCount; ++i)
  {
    const FastPropertyName& name = g_RendererPropertyNames[i];
    ASSERT_TRUE(name.IsValid()) << kRendererPropertyNameTexts[i];
    EXPECT_FALSE(name.IsBuiltin()) << kRendererPropertyNameTexts[i];
    // emplace leaves an existing entry alone, so a repeated text keeps the id of its first
    // occurrence. The size passed in is taken before the insertion: the first text gets 0, the
    // next new one 1, and entry 12 finds the 0 of entry 0 again.
    auto inserted = firstSeen.emplace(kRendererPropertyNameTexts[i], static_cast<int>(firstSeen.size()));
    EXPECT_EQ(name.index, inserted.first->second) << kRendererPropertyNameTexts[i];
    EXPECT_STREQ(name.GetName(), kRendererPropertyNameTexts[i]);
  }
  EXPECT_EQ(firstSeen.size(), 32u);
  EXPECT_EQ(g_RendererPropertyNames[0].index, 0) << "_MainTex comes first";
  EXPECT_EQ(g_RendererPropertyNames[0], g_RendererPropertyNames[12]);
  EXPECT_EQ(g_RendererPropertyNames[1], g_RendererPropertyNames[7]) << "_ShadowMapTexture twice";
  EXPECT_STREQ(kRendererPropertyNameTexts[37], "_GrabTexture");
}

TEST(StartupState, PropertyNamesKeepTheirIdAndBuiltinsTheirIndex)
{
  EXPECT_EQ(FastPropertyName("_MainTex").index, g_RendererPropertyNames[0].index);
  int before = GetFastPropertyNameCount();
  FastPropertyName fresh("_SomeNewStartupTestName");
  // A new name takes the current count as its id, as ids run from 0 without gaps.
  EXPECT_EQ(fresh.index, before);
  EXPECT_EQ(FastPropertyName("_SomeNewStartupTestName"), fresh);
  // Built-in names are expected to have one or both of the top two bits set above a small index,
  // as in 0x80000000 | 2. That keeps them apart from the ids counted up from 0.
  EXPECT_EQ(FastPropertyName("_WorldToCamera").index, int(0x80000000u));
  EXPECT_EQ(FastPropertyName("zentu_World2Shadow0").index, int(0x80000000u | 2)) << "an alias gives its canonical index";
  EXPECT_STREQ(FastPropertyName("zentu_World2Shadow0").GetName(), "_World2Shadow");
  EXPECT_EQ(FastPropertyName("lightmap").index, int(0xC0000000u | 8));
  EXPECT_EQ(FastPropertyName("zentu_LightColor2").index, 0x40000000 | 2);
  EXPECT_EQ(FastPropertyName("_glesFogParams").index, 0x40000000 | 95);
  EXPECT_STREQ(FastPropertyName("_glesFogParams").GetName(), "_glesFogParams");
  EXPECT_EQ(FastPropertyName("").index, -1);
  EXPECT_EQ(FastPropertyName(nullptr).index, -1);
  // Of the names asked for since the count was taken, one was new. The comparison comes before the
  // next line because that name is not built in and could take a counter id.
  EXPECT_EQ(GetFastPropertyNameCount(), before + 1) << "built-in names take no counter id";
  EXPECT_FALSE(FastPropertyName("glstate_matrix_mvp").IsBuiltin()) << "state matrices are not property ids";
}

TEST(StartupState, RendererKeywordsHaveTheirSeededIndices)
{
  // Table order is not index order: entry 0 has index 18 and entry 4 has 12. The fifteen values
  // cover 5 to 19 once each.
  const int expected[kRendererKeywordCount] = {18, 19, 17, 16, 12, 13, 14, 15, 5, 6, 7, 8, 9, 10, 11};
  for (int i = 0; i < kRendererKeywordCount; ++i)
    EXPECT_EQ(g_RendererKeywords[i], expected[i]) << kRendererKeywordTexts[i];
  EXPECT_EQ(GetShaderKeywordIndex(EngineString("ENABLE_LOD_FADE")), 19);
  EXPECT_EQ(GetShaderKeywordIndex(EngineString("SPOT")), 0);
  EXPECT_EQ(GetShaderKeywordName(19), EngineString("ENABLE_LOD_FADE"));
}

TEST(StartupState, KeywordTableStopsAtSixtyFour)
{
  int count = GetShaderKeywordCount();
  // The loop below relies on this count, since the first new keyword must land on index 20.
  // Nothing here removes the added keywords, so a repeat in the same process would stop at this
  // line.
  ASSERT_EQ(count, 20);
  for (int i = count; i < kMaxShaderKeywords; ++i)
    EXPECT_EQ(GetShaderKeywordIndex(EngineString("KEYWORD_") + std::to_string(i).c_str()), i);
  EXPECT_EQ(GetShaderKeywordIndex(EngineString("ONE_TOO_MANY")), 64);
  // Asked a second time because a refused name that had been stored would now be found under some
  // index. 64 is one past the last valid index, 63.
  EXPECT_EQ(GetShaderKeywordIndex(EngineString("ONE_TOO_MANY")), 64);
  EXPECT_EQ(GetShaderKeywordCount(), 64) << "the refused name is not added";
  EXPECT_EQ(GetShaderKeywordIndex(EngineString("KEYWORD_30")), 30);
}

TEST(StartupState, RandomSeedSpreadsOverFourWords)
{
  Rand atZero(0);
  // The first word is the seed. Each later one is the word before it times 1812433253 plus 1,
  // modulo 2^32: 0 gives 1, 1 gives 1812433254, and that gives 1900727103.
  EXPECT_EQ(atZero.x, 0u);
  EXPECT_EQ(atZero.y, 1u);
  EXPECT_EQ(atZero.z, 1812433254u);
  EXPECT_EQ(atZero.w, 1900727103u);

  // The script generator was seeded from the clock at start-up (and not drawn from since).
  const Rand& scripts = GetScriptingRandom();
  uint32_t now = static_cast<uint32_t>(std::time(nullptr));
  EXPECT_NE(scripts.x, 0u);
  EXPECT_LE(scripts.x, now);
  // The first word still holds the seed, so a generator built from it must reproduce the other
  // three.
  Rand expected(scripts.x);
  EXPECT_EQ(scripts.y, expected.y);
  EXPECT_EQ(scripts.z, expected.z);
  EXPECT_EQ(scripts.w, expected.w);
}

TEST(StartupState, ScriptingMatrixStacksStartWithIdentityAtDepthOne)
{
  for (int kind = 0; kind < kScriptingMatrixStackCount; ++kind)
  {
    const MatrixStack& stack = GetScriptingMatrixStack(static_cast<ScriptingMatrixStackKind>(kind));
    EXPECT_EQ(stack.GetDepth(), 1) << kind;
    EXPECT_TRUE(stack.GetMatrix().IsIdentity()) << kind;
  }
}

TEST(MatrixStack, PushCopiesTheTopAndTheBoundsAreRefused)
{
  MatrixStack stack;
  EXPECT_FALSE(stack.Pop()) << "the bottom stays";
  Matrix4x4f scale;
  scale.MakeScale(Vector3f(2.0f, 3.0f, 4.0f));
  stack.SetMatrix(scale);
  ASSERT_TRUE(stack.Push());
  EXPECT_EQ(stack.GetDepth(), 2);
  EXPECT_EQ(stack.GetMatrix().Get(1, 1), 3.0f) << "a push copies the top";
  // The scale is applied to the copy: 4 * 4 = 16 on top, while the entry below keeps its 4, which
  // the pop brings back.
  stack.MultiplyMatrix(scale);
  EXPECT_EQ(stack.GetMatrix().Get(2, 2), 16.0f);
  ASSERT_TRUE(stack.Pop());
  EXPECT_EQ(stack.GetMatrix().Get(2, 2), 4.0f);
  // The depth is 1 here, so kMaxDepth - 1 pushes fill the stack and the next one must fail without
  // changing the depth.
  for (int depth = 1; depth < MatrixStack::kMaxDepth; ++depth)
    ASSERT_TRUE(stack.Push()) << depth;
  EXPECT_FALSE(stack.Push());
  EXPECT_EQ(stack.GetDepth(), MatrixStack::kMaxDepth);
  stack.Reset();
  EXPECT_EQ(stack.GetDepth(), 1);
  EXPECT_TRUE(stack.GetMatrix().IsIdentity());
}

TEST(StartupState, BuiltinMessagesAreRegisteredInTableOrderBeforeMain)
{
  const MessageIdentifierList* list = GetRegisteredMessageIdentifiers();
  ASSERT_NE(list, nullptr);
  MessageIdentifier* const* builtin = GetBuiltinMessageIdentifiers();
  size_t at = 0;
  for (int i = 0; i < kBuiltinMessageCount; ++i)
  {
    // Other messages may stand between the built-in ones. The position never moves back, so a
    // message registered before its predecessor in the table is not found and the search runs to
    // the end of the list.
    while (at < list->size() && (*list)[at] != builtin[i])
      ++at;
    ASSERT_LT(at, list->size()) << builtin[i]->messageName << " missing or out of table order";
    ++at;
  }
  EXPECT_STREQ(builtin[0]->messageName, "OnTriggerEnter");
  EXPECT_STREQ(builtin[kBuiltinMessageCount - 1]->messageName, "SetLightmapIndex");
}

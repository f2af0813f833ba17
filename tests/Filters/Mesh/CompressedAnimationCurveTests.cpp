// Compressed rotation curves: the stored bits of keys, times and slopes, and what
// reading them back gives.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"

namespace
{
typedef KeyframeTpl<Quaternionf> QKey;

// An empty list gives a curve without keys, which the tests below use as well.
AnimationCurveQuat MakeRotation(std::initializer_list<QKey> keys)
{
  AnimationCurveQuat curve;
  curve.Assign(keys.begin(), keys.end());
  return curve;
}
}

TEST(CompressedAnimationCurve, TheIdentityPacksToItsBitsAndTimesComeBackExact)
{
  const Quaternionf id(0, 0, 0, 1);
  AnimationCurveQuat curve = MakeRotation({QKey(0, id), QKey(0.5f, id), QKey(1, id)});
  curve.SetPostInfinity(kCurveWrapLoop);
  CompressedAnimationCurve packed;
  packed.CompressQuatCurve(curve, EngineString("Gate/Hinge"));
  // Three rotations of 32 bits each, four bytes a key.
  ASSERT_EQ(packed.m_Values.Data().size(), 12u);
  const UInt8* d = packed.m_Values.Data().data();
  // Joins the first key's four bytes with the lowest one first, so the check does not depend on
  // the byte order of the machine.
  EXPECT_EQ(UInt32(d[0]) | UInt32(d[1]) << 8 | UInt32(d[2]) << 16 | UInt32(d[3]) << 24, 0x7FDFF7FBu);
  EXPECT_EQ(packed.m_Times.BitSize(), 6);
  // Three keys of four components make 12. Had any in-slope differed from its out-slope, both
  // halves would be stored and the count would be 24.
  EXPECT_EQ(packed.m_Slopes.Count(), 12u);   // equal in- and out-slopes: one half stored
  EXPECT_EQ(packed.m_Slopes.m_Range, 0.0f);

  AnimationCurveQuat back;
  EngineString path;
  ASSERT_TRUE(packed.DecompressQuatCurve(back, path));
  EXPECT_EQ(path, "Gate/Hinge");
  EXPECT_EQ(back.GetPostInfinity(), kCurveWrapLoop);
  ASSERT_EQ(back.GetKeyCount(), 3);
  const float times[] = {0, 0.5f, 1};
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(back.GetKey(i).time, times[i]);
    EXPECT_NEAR(back.GetKey(i).value.w, 1.0f, 1e-5f);   // within the quantisation
    EXPECT_EQ(back.GetKey(i).inSlope, Quaternionf(0, 0, 0, 0));   // a range of 0 gives the start
  }
}

TEST(CompressedAnimationCurve, NegativeTimesShiftAndDifferentSlopesAreKept)
{
  const Quaternionf a(0, 0.6f, 0, 0.8f), b(0, 0, 0.6f, 0.8f);
  // Only the first key has an in-slope unlike its out-slope, but that makes the whole curve store
  // both halves: 2 keys x 4 components x 2 = 16.
  AnimationCurveQuat curve = MakeRotation({QKey(-0.5f, a, Quaternionf(0, 1, 0, 0), Quaternionf(0, -1, 0, 0)), QKey(0.5f, b)});
  CompressedAnimationCurve packed;
  packed.CompressQuatCurve(curve, EngineString());
  EXPECT_EQ(packed.m_Slopes.Count(), 16u);
  AnimationCurveQuat back;
  EngineString path;
  ASSERT_TRUE(packed.DecompressQuatCurve(back, path));
  // Times are kept relative to the first key, so -0.5 and 0.5 come back as 0 and 1 with their
  // distance unchanged.
  EXPECT_EQ(back.GetKey(0).time, 0.0f);
  EXPECT_EQ(back.GetKey(1).time, 1.0f);
  // Six bits over slopes from -1 to 1 give steps of 2/63, about 0.032, which the tolerance of 0.05
  // covers.
  EXPECT_NEAR(back.GetKey(0).inSlope.y, 1.0f, 0.05f);
  EXPECT_NEAR(back.GetKey(0).outSlope.y, -1.0f, 0.05f);
  EXPECT_NEAR(back.GetKey(1).value.z, 0.6f, 0.01f);
}

TEST(CompressedAnimationCurve, EmptyCurvesAndCountsThatDisagree)
{
  CompressedAnimationCurve empty;
  empty.CompressQuatCurve(AnimationCurveQuat(), EngineString());
  EXPECT_EQ(empty.m_Times.Count(), 0u);
  EXPECT_EQ(empty.m_Times.BitSize(), 0);
  EXPECT_EQ(empty.m_Slopes.BitSize(), 6);
  // With no values to scan, the minimum stays at +infinity and the maximum at -infinity, and their
  // difference is -infinity.
  EXPECT_EQ(empty.m_Slopes.m_Start, INFINITY);
  EXPECT_EQ(empty.m_Slopes.m_Range, -INFINITY);
  // Starts with a key, so the count of 0 below shows that decompression replaces the old content.
  AnimationCurveQuat back = MakeRotation({QKey(0, Quaternionf(0, 0, 0, 1))});
  EngineString path;
  EXPECT_TRUE(empty.DecompressQuatCurve(back, path));
  EXPECT_EQ(back.GetKeyCount(), 0);

  const Quaternionf id(0, 0, 0, 1);
  CompressedAnimationCurve broken;
  broken.CompressQuatCurve(MakeRotation({QKey(0, id), QKey(1, id)}), EngineString());
  broken.m_Values.m_NumItems = 5;   // more rotations than times
  EXPECT_FALSE(broken.DecompressQuatCurve(back, path));
  EXPECT_EQ(back.GetKeyCount(), 0);
  // Compressing again restores every count, so the slope count set next is the sole mismatch: two
  // keys need 8 or 16.
  broken.CompressQuatCurve(MakeRotation({QKey(0, id), QKey(1, id)}), EngineString());
  broken.m_Slopes.m_NumItems = 3;
  EXPECT_FALSE(broken.DecompressQuatCurve(back, path));
}

TEST(CompressedAnimationCurve, SlopeCountsThatAreNotFourOrEightAKeyGiveNoKeysAtOnce)
{
  // 0-bit slopes hold any count without data: only the rotations bound the keys.
  const Quaternionf id(0, 0, 0, 1);
  // The slope count must be exactly four or eight times the key count. For two keys 12 fails, and
  // so does 0xFFFFFFF8, although it is divisible by 8. Without keys just 0 passes.
  const struct { int keys; uint32_t slopes; bool whole; } cases[] = {
      {0, 0, true}, {0, 1, false}, {0, 0xFFFFFFFFu, false}, {0, 100000000u, false},
      {2, 8, true}, {2, 16, true}, {2, 12, false}, {2, 0xFFFFFFF8u, false}, {3, 0, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.slopes);
    std::vector<QKey> keys;
    for (int i = 0; i < c.keys; ++i)
      keys.push_back(QKey(float(i), id));
    CompressedAnimationCurve packed;
    packed.CompressQuatCurve(MakeRotation({}), EngineString());
    if (c.keys > 0)
    {
      AnimationCurveQuat curve;
      curve.Assign(keys.data(), keys.data() + keys.size());
      packed.CompressQuatCurve(curve, EngineString());
    }
    // At 0 bits an item needs no data, so no check against the data size can catch a huge count;
    // the comparison with the key count has to.
    packed.m_Slopes.m_BitSize = 0;
    packed.m_Slopes.m_Data.clear();
    packed.m_Slopes.m_NumItems = c.slopes;
    AnimationCurveQuat back = MakeRotation({QKey(0, id)});
    EngineString path;
    EXPECT_EQ(packed.DecompressQuatCurve(back, path), c.whole);
    // The key placed in the curve beforehand is gone after a refusal too.
    EXPECT_EQ(back.GetKeyCount(), c.whole ? c.keys : 0);
  }
}

// The stored layout of ParticleSystem and ParticleSystemRenderer through every archive
// kind: values come back, clamps run after the read, curves get their closed form.
#include "ParticleTestSupport.h"
#include <algorithm>
#include "Input/InputTestSupport.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// Source builds one system in which some values lie outside their legal range, and each round-trip
// test sends it along a different read path into a second system. ExpectRead then checks what
// arrived. The two belong together: a value changed in Source needs its expected result changed in
// ExpectRead, either the same value or the clamped one.
class ParticleSerializationTest : public ParticleFixture
{
protected:
  // The fields are written directly, not through setters, so values such as a negative speed reach
  // the stored bytes and it is the read that has to clamp them.
  ParticleSystem* Source()
  {
    ParticleSystem* s = MakeSystem("source");
    // Read back as 0.1, while the speed of -2 on the next line is read back as 0.
    s->GetSettings().lengthInSec = 0.0f;
    s->GetSettings().speed = -2.0f;
    s->GetSettings().randomSeed = 0xDEADBEEF;
    s->m_Initial.m_Enabled = false;
    s->m_Initial.maxNumParticles = 321;
    // Read back as 4, one for each pair of counts and times. The entries at index 2 are legal and
    // have to survive unchanged.
    s->m_Emission.m_BurstCount = 9;
    s->m_Emission.counts[2] = 7;
    s->m_Emission.times[2] = 1.5f;
    MinMaxCurve& size = s->m_Size.curve;
    s->m_Size.m_Enabled = true;
    size.minMaxState = kMinMaxRandomBetweenCurves;
    size.scalar = 2.0f;
    const Keyframe keys[3] = {Keyframe(0, 0), Keyframe(0.5f, 1), Keyframe(1, 0)};
    size.maxCurve.Assign(keys, keys + 3);
    s->m_Color.gradient.minMaxState = 1;
    // Four different channel values, so that a swapped channel order would show in the comparison.
    s->m_Color.gradient.maxGradient.m_Keys[1] = ColorRGBA32(10, 20, 30, 40);
    // Stored key counts past the eight keys a gradient holds.
    s->m_Color.gradient.minGradient.m_NumColorKeys = 200;
    s->m_Color.gradient.minGradient.m_NumAlphaKeys = 9;
    // The lower end lies above the upper one. The read pulls x down to 0.999, just under the y of
    // 1.
    s->m_ColorBySpeed.range = Vector2f(2, 1);
    // The read drops the fraction: 2.7 becomes 2.
    s->m_UV.cycles = 2.7f;
    s->m_Shape.type = kShapeBox;
    s->m_Collision.dampen = 5.0f;
    return s;
  }
  // Leaves out m_Initial.m_Enabled, which Source sets to false. Only the direct test checks what
  // becomes of that flag.
  void ExpectRead(ParticleSystem* r)
  {
    EXPECT_FLOAT_EQ(r->GetSettings().lengthInSec, 0.1f);
    EXPECT_EQ(r->GetSettings().speed, 0.0f);
    EXPECT_EQ(r->GetSettings().randomSeed, 0xDEADBEEFu);
    EXPECT_EQ(r->m_Initial.maxNumParticles, 321);
    EXPECT_EQ(r->m_Emission.m_BurstCount, 4);
    EXPECT_EQ(r->m_Emission.counts[2], 7);
    EXPECT_EQ(r->m_Emission.times[2], 1.5f);
    EXPECT_TRUE(r->m_Size.m_Enabled);
    EXPECT_TRUE(r->m_Size.curve.isOptimized) << "a read curve gets its closed form at once";
    // The max curve has its key of value 1 at time 0.5, and the scalar is 2, so the result is 1 *
    // 2 = 2.
    EXPECT_NEAR(r->m_Size.curve.EvaluateOptimized(0.5f, 1.0f), 2.0f, 1e-5f);
    EXPECT_EQ(r->m_Color.gradient.maxGradient.m_Keys[1], ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(r->m_Color.gradient.minGradient.m_NumColorKeys, 8);
    EXPECT_EQ(r->m_Color.gradient.minGradient.m_NumAlphaKeys, 8);
    EXPECT_FLOAT_EQ(r->m_ColorBySpeed.range.x, 0.999f);
    EXPECT_EQ(r->m_UV.cycles, 2.0f);
    EXPECT_EQ(r->m_Shape.type, kShapeBox);
    EXPECT_EQ(r->m_Collision.dampen, 2.0f);
  }
};
}

TEST_F(ParticleSerializationTest, TheDirectFormRoundTripsWithItsClamps)
{
  ParticleSystem* s = Source();
  const MemoryStreamBuffer bytes = WriteObjectDirect(*s);
  ParticleSystem* r = MakeSystem("read");
  ReadObjectDirect(*r, bytes);
  ExpectRead(r);
  EXPECT_TRUE(r->m_Initial.m_Enabled) << "the initial module is always stored as enabled";
}

TEST_F(ParticleSerializationTest, TheByteSwappedReadGivesTheSameValues)
{
  ParticleSystem* s = Source();
  MemoryStreamBuffer bytes = WriteObjectDirect(*s);
  size_t at = 0;
  SwapToBigEndian(ObjectTypeTree(*s), bytes, at);
  // The walk over the tree must end exactly at the last byte. If it stopped short, the rest would
  // stay unswapped and the value checks below would fail for a misleading reason.
  ASSERT_EQ(at, bytes.size());
  ParticleSystem* swapped = MakeSystem("swapped");
  ReadObjectSwapped(*swapped, bytes);
  ExpectRead(swapped);
}

TEST_F(ParticleSerializationTest, TheSafeReadGivesTheSameValues)
{
  ParticleSystem* s = Source();
  // The tree describes the layout of the bytes being read, so it is taken from the same object
  // that writes them.
  const TypeTree tree = ObjectTypeTree(*s);
  ParticleSystem* safe = MakeSystem("safe");
  ReadObjectSafely(*safe, tree, WriteObjectDirect(*s));
  ExpectRead(safe);
}

TEST_F(ParticleSerializationTest, AModuleMissingFromTheStoredDataKeepsItsDefaults)
{
  ParticleSystem* s = Source();
  // The default is false, so a true in the source makes a wrongly kept stored value visible. The
  // source's range of (2, 1) serves the same end against the default (0, 1).
  s->m_ColorBySpeed.m_Enabled = true;
  TypeTree tree = ObjectTypeTree(*s);
  MemoryStreamBuffer bytes = WriteObjectDirect(*s);
  // Cut the module's node and its bytes, as data stored without it.
  size_t at = 0;
  for (auto child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
  {
    // The call is used to measure: it moves `at` past one child, so the bytes from start to `at`
    // belong to that child. The bytes themselves must stay in native order, as they are read
    // unswapped below.
    const size_t start = at;
    SwapToBigEndian(*child, bytes, at, false);
    if (child->m_Name == "ColorBySpeedModule")
    {
      bytes.erase(bytes.begin() + long(start), bytes.begin() + long(at));
      tree.m_Children.erase(child);
      // Needed right after the erase, which invalidates the iterator the loop would go on with.
      break;
    }
  }
  // A size recorded for the root would still count the bytes just cut, so it is replaced by -1,
  // which no real size can be.
  tree.m_ByteSize = -1;
  ParticleSystem* safe = MakeSystem("safe");
  ReadObjectSafely(*safe, tree, bytes);
  EXPECT_FALSE(safe->m_ColorBySpeed.m_Enabled);
  EXPECT_EQ(safe->m_ColorBySpeed.range, Vector2f(0, 1));
  EXPECT_TRUE(safe->m_Collision.m_Enabled == s->m_Collision.m_Enabled);
  // CollisionModule is stored right after the cut module, so a reader that lost its place in the
  // bytes would get this value wrong.
  EXPECT_EQ(safe->m_Collision.dampen, 2.0f) << "the modules after it are read";
}

TEST_F(ParticleSerializationTest, TheTypeTreeNamesEveryModuleByItsName)
{
  ParticleSystem* s = MakeSystem();
  const TypeTree tree = ObjectTypeTree(*s);
  std::vector<std::string> names;
  for (const TypeTree& child : tree.m_Children)
    names.push_back(child.m_Name.c_str());
  const std::vector<std::string> expected = {"m_GameObject", "lengthInSec", "startDelay", "speed", "randomSeed", "looping", "prewarm",
    "playOnAwake", "moveWithTransform", "InitialModule", "ShapeModule", "EmissionModule", "SizeModule", "RotationModule", "ColorModule",
    "UVModule", "VelocityModule", "ForceModule", "ClampVelocityModule", "SizeBySpeedModule", "RotationBySpeedModule",
    "ColorBySpeedModule", "CollisionModule", "SubModule"};
  // Comparing whole vectors checks the order and the number of the children as well as their
  // names.
  EXPECT_EQ(names, expected);
  for (const TypeTree& child : tree.m_Children)
    if (child.m_Name == "EmissionModule")
    {
      std::vector<std::string> fields;
      for (const TypeTree& f : child.m_Children)
        fields.push_back(std::string(f.m_Name.c_str()) + ":" + f.m_Type.c_str());
      // The positions follow from four bursts: the counts take 3 to 6, the times 7 to 10, and the
      // burst count comes at 11.
      EXPECT_EQ(fields[0], "enabled:bool");
      EXPECT_EQ(fields[2], "rate:MinMaxCurve");
      EXPECT_EQ(fields[3], "cnt0:UInt16");
      EXPECT_EQ(fields[7], "time0:float");
      EXPECT_EQ(fields[11], "m_BurstCount:UInt8");
    }
}

TEST_F(ParticleSerializationTest, TheRendererStoresItsSortModeAfterTheFloats)
{
  ParticleSystem* s = MakeSystem("fx", Vector3f(0, 0, 0), true);
  ParticleSystemRenderer* r = s->GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>();
  r->m_RenderMode = 1;
  r->m_SortMode = 2;
  r->m_LengthScale = 4;
  r->m_MaxParticleSize = -1;
  const TypeTree tree = ObjectTypeTree(*r);
  std::vector<std::string> last;
  for (const TypeTree& child : tree.m_Children)
    last.push_back(child.m_Name.c_str());
  ASSERT_GE(last.size(), 8u);
  EXPECT_EQ(last[last.size() - 2], "m_SortMode");
  EXPECT_EQ(last.back(), "m_Mesh");
  const MemoryStreamBuffer bytes = WriteObjectDirect(*r);
  // The same object is written and read, so it is reset in between. Otherwise the old values would
  // pass the checks even if the read did nothing.
  r->Reset();
  ReadObjectDirect(*r, bytes);
  // Comes after the read, because the -1 stored for m_MaxParticleSize is expected as 0 below.
  r->CheckConsistency();
  EXPECT_EQ(r->m_RenderMode, 1);
  EXPECT_EQ(r->m_SortMode, 2);
  EXPECT_EQ(r->m_LengthScale, 4.0f);
  EXPECT_EQ(r->m_MaxParticleSize, 0.0f);
}

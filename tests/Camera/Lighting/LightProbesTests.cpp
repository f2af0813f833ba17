/*
 * Checks probe lookup by building a ProbeSet in code, handing it to a LightProbes object and
 * comparing the returned blend, weights and cell with values worked out from the set alone. Inside
 * the hull the reference is BruteForceBlend, which tries the inner cells one by one; outside it,
 * the moved hull triangle is rebuilt from the returned weights and t. The cell argument goes in as
 * the place to start the walk and comes out as the cell found, or -1. Further tests cover the root
 * solvers, damaged or missing cells, replaced coefficients and the stored byte layout.
 */
#include "Camera/CameraTestSupport.h"
#include "LightProbeSetSupport.h"
#include <array>
#include <cmath>
#include <map>
#include <random>
#include "Serialize/SerializeTestUtilities.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Support/LogCapture.h"

namespace
{
class LightProbesTest : public CameraFixture
{
protected:
  // GoogleTest runs this after a failed ASSERT too, so the probes are freed on every exit from a
  // test. They go before the base TearDown, while what the base fixture set up still exists.
  void TearDown() override
  {
    for (Object* o : objects)
      DeleteObject(o);
    CameraFixture::TearDown();
  }
  LightProbes* MakeProbes(const ProbeSet& set)
  {
    LightProbes* probes = static_cast<LightProbes*>(CreateObjectOfClass(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    // Registered before SetData, so a set that is refused as damaged is still deleted. Callers
    // must not delete the returned object themselves.
    objects.push_back(probes);
    probes->SetData(set.positions, set.coefficients, set.cells, set.rays);
    return probes;
  }
  std::vector<Object*> objects;
};

// The reference: every inner cell tested from its corners' positions alone.
bool BruteForceBlend(const ProbeSet& set, const Vector3f& p, float out[27])
{
  for (int c = 0; c < set.innerCount; ++c)
  {
    const Tetrahedron& cell = set.cells[size_t(c)];
    const Vector3f p3 = set.positions[size_t(cell.indices[3])];
    float m[3][3];
    // The columns are corners 0 to 2 seen from corner 3, so the inverse times (p - p3) gives the
    // weights of corners 0 to 2 directly. It is recomputed here rather than read from cell.matrix,
    // which keeps the reference independent of the stored matrices.
    InvertColumns(set.positions[size_t(cell.indices[0])] - p3, set.positions[size_t(cell.indices[1])] - p3,
                  set.positions[size_t(cell.indices[2])] - p3, m);
    const Vector3f d = p - p3;
    float w[4];
    for (int r = 0; r < 3; ++r)
      w[r] = m[r][0] * d.x + m[r][1] * d.y + m[r][2] * d.z;
    w[3] = 1 - w[0] - w[1] - w[2];
    // The small negative allowance keeps a point on a shared face from being rejected by both
    // neighbours through rounding. The first cell that accepts it wins.
    if (w[0] < -1e-5f || w[1] < -1e-5f || w[2] < -1e-5f || w[3] < -1e-5f)
      continue;
    // out is written only on a hit; when no cell holds the point it keeps whatever the caller had
    // in it.
    for (int j = 0; j < 27; ++j)
    {
      out[j] = 0;
      for (int k = 0; k < 4; ++k)
        out[j] += w[k] * set.coefficients[size_t(cell.indices[k])].sh[j];
    }
    return true;
  }
  return false;
}

TEST_F(LightProbesTest, InsideTheHullTheWalkAgreesWithABruteForceSearchOverRandomPoints)
{
  const ProbeSet set = MakeProbeBlock(3, 0.15f, 7);
  LightProbes* probes = MakeProbes(set);
  ASSERT_TRUE(probes->IsDataUsable()) << probes->CheckData();
  std::mt19937 random(11);
  // Jitter moves a hull probe by at most 0.15, so the hull surface stays outside 0.15..2.85 on
  // each axis and each point drawn from 0.2..2.8 is inside.
  std::uniform_real_distribution<float> coordinate(0.2f, 2.8f);
  // Lives outside the loop on purpose: when i % 3 is 1 the lookup starts from the cell the
  // previous point ended in.
  int cell = -1;
  for (int i = 0; i < 500; ++i)
  {
    const Vector3f p(coordinate(random), coordinate(random), coordinate(random));
    float expected[27];
    ASSERT_TRUE(BruteForceBlend(set, p, expected));
    float got[27];
    Vector4f w;
    float t = -7;
    // From scratch, from the last cell found, and from an outer cell (left through its hull face).
    if (i % 3 == 0)
      cell = -1;
    else if (i % 3 == 2)
      cell = set.innerCount + i % (int(set.cells.size()) - set.innerCount);
    probes->GetInterpolatedLightProbe(p, nullptr, got, cell, w, t);
    ASSERT_GE(cell, 0);
    ASSERT_LT(cell, set.innerCount) << "an inside point ends in an inner cell";
    EXPECT_GE(std::min(std::min(w.x, w.y), std::min(w.z, w.w)), -1e-5f);
    EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-5f);
    // Blends are compared, not cell numbers: on a shared face either neighbour is a right answer,
    // and both give the same blend there.
    for (int j = 0; j < 27; ++j)
      ASSERT_NEAR(got[j], expected[j], 1e-4f) << "point " << p.x << "," << p.y << "," << p.z << " coefficient " << j;
  }
}

TEST_F(LightProbesTest, AtAProbeItsOwnSetComesBack)
{
  const ProbeSet set = MakeProbeBlock(2, 0.1f, 3);
  LightProbes* probes = MakeProbes(set);
  for (size_t i = 0; i < set.positions.size(); i += 5)
  {
    float got[27];
    Vector4f w;
    float t = 0;
    int cell = -1;
    probes->GetInterpolatedLightProbe(set.positions[i], nullptr, got, cell, w, t);
    // Several cells share a probe as a corner, so only a valid cell is asked for. Whichever is
    // found, that probe's weight is about 1 and the others about 0.
    ASSERT_GE(cell, 0);
    for (int j = 0; j < 27; ++j)
      EXPECT_NEAR(got[j], set.coefficients[i].sh[j], 1e-4f) << "probe " << i;
  }
}

TEST_F(LightProbesTest, OutsideTheHullTheMovedHullTriangleHoldsThePoint)
{
  const ProbeSet set = MakeProbeBlock(2, 0.1f, 5);
  LightProbes* probes = MakeProbes(set);
  ASSERT_TRUE(probes->IsDataUsable()) << probes->CheckData();
  std::mt19937 random(13);
  std::uniform_real_distribution<float> direction(-1.0f, 1.0f);
  // The farthest a jittered corner can be from the centre is sqrt(3) * 1.1, about 1.91, so a
  // distance of 2.5 or more is outside the hull in any direction.
  std::uniform_real_distribution<float> distance(2.5f, 4.0f);
  const Vector3f centre(1, 1, 1);
  for (int i = 0; i < 200; ++i)
  {
    const Vector3f p = centre + NormalizeSafe(Vector3f(direction(random), direction(random), direction(random)), Vector3f(1, 0, 0)) * distance(random);
    float got[27];
    Vector4f w;
    float t = 0;
    // Starting from inner cell 0 makes the walk cross the hull by itself.
    int cell = 0;
    probes->GetInterpolatedLightProbe(p, nullptr, got, cell, w, t);
    ASSERT_GE(cell, set.innerCount) << "an outside point ends in an outer cell";
    const Tetrahedron& outer = set.cells[size_t(cell)];
    // An outer cell has three probes; its indices[3] holds the marker -1 or -2, not a corner, so
    // the fourth weight has to be zero.
    EXPECT_EQ(w.w, 0.0f);
    EXPECT_GT(t, 0.0f);
    EXPECT_NEAR(w.x + w.y + w.z, 1.0f, 1e-4f);
    Vector3f rebuilt(0, 0, 0);
    const float weights[3] = {w.x, w.y, w.z};
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_GE(weights[k], -1e-4f);
      // Each corner slides along its own ray by the same t, and the weights then place the point
      // in the moved triangle: p = sum of w[k] * (position[k] + t * ray[k]).
      rebuilt += (set.positions[size_t(outer.indices[k])] + set.rays[size_t(outer.indices[k])] * t) * weights[k];
    }
    EXPECT_NEAR(Magnitude(rebuilt - p), 0.0f, 2e-3f) << "point " << i;
    for (int j = 0; j < 27; ++j)
    {
      float expected = 0;
      for (int k = 0; k < 3; ++k)
        expected += weights[k] * set.coefficients[size_t(outer.indices[k])].sh[j];
      // t takes no part in the light: beyond the hull the result is a plain blend of the three
      // hull probes, not an extrapolation.
      ASSERT_NEAR(got[j], expected, 1e-5f);
    }
  }
}

TEST_F(LightProbesTest, TheWalkStartsAtTheRenderersLastCellAndStoresTheNewOne)
{
  const ProbeSet set = MakeProbeBlock(2, 0.0f, 1);
  LightProbes* probes = MakeProbes(set);
  BoxTestRenderer* renderer = MakeRenderer("R", Vector3f(0, 0, 0));
  float got[27];
  Vector4f w;
  float t = 0;
  int cell = -1;
  // In cube (1, 1, 0) the point's fractions are 0.6, 0.2 and 0.4. As x > z > y, it lies strictly
  // inside the one tetrahedron that steps along x, then z, then y, so both lookups must name the
  // same cell.
  probes->GetInterpolatedLightProbe(Vector3f(1.6f, 1.2f, 0.4f), renderer, got, cell, w, t);
  ASSERT_GE(cell, 0);
  EXPECT_EQ(renderer->GetLastLightProbeTetIndex(), cell);
  // A stale index from another asset is replaced by cell 0 and the walk still ends right.
  renderer->SetLastLightProbeTetIndex(100000);
  int again = -1;
  probes->GetInterpolatedLightProbe(Vector3f(1.6f, 1.2f, 0.4f), renderer, got, again, w, t);
  EXPECT_EQ(again, cell);
  EXPECT_EQ(renderer->GetLastLightProbeTetIndex(), cell);
}

TEST(LightProbeSolvers, RootsAndProjections)
{
  struct QuadraticCase { float a, b, c, root; };
  // The expected root is the larger one: 1, -3, 2 has roots 1 and 2 and gives 2. With a = 0 the
  // equation is linear, so 2t - 4 gives 2; with no real root, or a and b both zero, the answer is
  // 0.
  for (const QuadraticCase& q : {QuadraticCase{0, 2, -4, 2}, QuadraticCase{0, 0, 5, 0}, QuadraticCase{1, 0, 1, 0}, QuadraticCase{1, -3, 2, 2},
                                 QuadraticCase{2, 0, -8, 2}})
    EXPECT_FLOAT_EQ(SolveQuadratic(q.a, q.b, q.c), q.root) << q.a << " " << q.b << " " << q.c;
  // Coefficients of t^3 + a t^2 + b t + c. Where there are three real roots, as with 1, 2 and 3,
  // the largest is expected.
  struct CubicCase { double a, b, c, root; };
  // (t-1)(t-2)(t-3); (t-2)(t^2+1); t^3 - 8; t^3 + 8 (p = 0, q > 0).
  for (const CubicCase& c : {CubicCase{-6, 11, -6, 3}, CubicCase{-2, 1, -2, 2}, CubicCase{0, 0, -8, 2}, CubicCase{0, 0, 8, -2}})
    EXPECT_NEAR(SolveMonicCubic(c.a, c.b, c.c), c.root, 1e-9) << c.a << " " << c.b << " " << c.c;
  // In the plane z = 0 and in the plane x = 0; the point off the plane is projected.
  const Vector3f inZ = TriangleBarycentricCoordinates(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0.25f, 0.5f, 3));
  // Weights come back in corner order: 0.25 of the second corner and 0.5 of the third leave 0.25
  // for the first, and the height of 3 drops out.
  EXPECT_NEAR(inZ.x, 0.25f, 1e-6f);
  EXPECT_NEAR(inZ.y, 0.25f, 1e-6f);
  EXPECT_NEAR(inZ.z, 0.5f, 1e-6f);
  // Seen along z this triangle has no area, so a solver that always used x and y would fail here.
  // From y and z the weights are 1/2 = 0.5 and 0.5/2 = 0.25, leaving 0.25.
  const Vector3f inX = TriangleBarycentricCoordinates(Vector3f(0, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 2), Vector3f(-5, 1, 0.5f));
  EXPECT_NEAR(inX.x, 0.25f, 1e-6f);
  EXPECT_NEAR(inX.y, 0.5f, 1e-6f);
  EXPECT_NEAR(inX.z, 0.25f, 1e-6f);
}

// Damaged assets: each breaks one rule the walk relies on.
TEST_F(LightProbesTest, DamagedDataIsRefusedAtLoadAndAnswersZero)
{
  struct Damage { const char* name; std::function<void(ProbeSet&)> apply; };
  const Damage damages[] = {
    {"neighbour past the end", [](ProbeSet& s) { s.cells[3].neighbors[2] = int(s.cells.size()) + 40; }},
    {"negative neighbour", [](ProbeSet& s) { s.cells[0].neighbors[0] = -1; }},
    {"corner past the end", [](ProbeSet& s) { s.cells[1].indices[1] = 1 << 30; }},
    {"negative inner corner", [](ProbeSet& s) { s.cells[2].indices[0] = -3; }},
    {"missing hull rays", [](ProbeSet& s) { s.rays.resize(2); }},
    {"short coefficient list", [](ProbeSet& s) { s.coefficients.resize(s.coefficients.size() - 1); }},
  };
  for (const Damage& d : damages)
  {
    // A fresh set for each case, so one broken rule cannot hide behind another. One cube gives 8
    // probes, 6 inner and 12 outer cells.
    ProbeSet set = MakeProbeBlock(1, 0.0f, 2);
    d.apply(set);
    // Must exist before MakeProbes, because the message is logged while the data is being set.
    LogCapture log;
    LightProbes* probes = MakeProbes(set);
    EXPECT_FALSE(probes->IsDataUsable()) << d.name;
    EXPECT_EQ(log.Count("Light probe data is damaged"), 1u) << d.name;
    float got[27];
    Vector4f w(9, 9, 9, 9);
    float t = 0;
    // A start value other than -1 shows that the refused lookup really writes the cell.
    int cell = 3;
    for (const Vector3f& p : {Vector3f(0.5f, 0.5f, 0.5f), Vector3f(5, -3, 2)})
    {
      probes->GetInterpolatedLightProbe(p, nullptr, got, cell, w, t);
      EXPECT_EQ(cell, -1) << d.name;
      for (float f : got)
        ASSERT_EQ(f, 0.0f) << d.name;
    }
    // The copy the scripts read never runs past the stored sets.
    EXPECT_EQ(probes->GetCoefficientFloats().size(), set.positions.size() * 27) << d.name;
  }
}

TEST_F(LightProbesTest, AWalkThatCannotEndAnswersZeroAfterOneStepPerCell)
{
  // Valid indices, but cells that hand the point to each other for ever.
  ProbeSet set = MakeProbeBlock(1, 0.0f, 4);
  std::vector<Tetrahedron> loop = {set.cells[0], set.cells[0]};
  for (int i = 0; i < 4; ++i)
  {
    loop[0].neighbors[i] = 1;
    loop[1].neighbors[i] = 0;
  }
  set.cells = loop;
  LightProbes* probes = MakeProbes(set);
  // Both neighbour numbers are in range, so the data check passes and only the limit on steps can
  // end the walk.
  ASSERT_TRUE(probes->IsDataUsable());
  float got[27];
  Vector4f w;
  float t = 0;
  int cell = -1;
  probes->GetInterpolatedLightProbe(Vector3f(9, 9, 9), nullptr, got, cell, w, t);
  EXPECT_EQ(cell, -1);
  for (float f : got)
    EXPECT_EQ(f, 0.0f);
  // A point inside the shared cell is still found.
  probes->GetInterpolatedLightProbe(set.positions[size_t(loop[0].indices[0])] * 0.75f + set.positions[size_t(loop[0].indices[3])] * 0.25f,
                                    nullptr, got, cell, w, t);
  // The point is on the edge between corners 0 and 3, with weights 0.75, 0, 0, 0.25, so zero
  // weights count as inside. The -1 left by the failed lookup makes this one start at cell 0.
  EXPECT_EQ(cell, 0);
}

TEST_F(LightProbesTest, NoCellsGiveZeroAndNoCell)
{
  ProbeSet set = MakeProbeBlock(1, 0.0f, 4);
  set.cells.clear();
  LightProbes* probes = MakeProbes(set);
  float got[27];
  Vector4f w(1, 1, 1, 1);
  float t = 42;
  int cell = 5;
  probes->GetInterpolatedLightProbe(Vector3f(0.5f, 0.5f, 0.5f), nullptr, got, cell, w, t);
  EXPECT_EQ(cell, -1);
  EXPECT_EQ(w.x + w.y + w.z + w.w, 0.0f);
  // t keeps the caller's value here, so it means nothing when the cell is -1.
  EXPECT_EQ(t, 42.0f);
}

TEST_F(LightProbesTest, SetBakedCoefficientsTakesExactlyTwentySevenFloatsPerProbe)
{
  const ProbeSet set = MakeProbeBlock(1, 0.0f, 8);
  LightProbes* probes = MakeProbes(set);
  std::vector<float> values(set.positions.size() * 27, 0.5f);
  {
    LogCapture log;
    // 215 floats hold only 7 whole sets of 27, which is the 7 in the message.
    probes->SetBakedCoefficients(values.data(), int(values.size()) - 1);
    EXPECT_NE(log.Text().find("Number of coefficient sets (7) has to be equal to current light probe count (8)."), std::string::npos) << log.Text();
    probes->SetBakedCoefficients(nullptr, int(values.size()));
    // The count includes the message from the short call above, so the null pointer adds exactly
    // one.
    EXPECT_EQ(log.Count("Number of coefficient sets"), 2u);
  }
  // Neither refused call has touched the stored coefficients.
  EXPECT_EQ(probes->GetCoefficientFloats()[0], set.coefficients[0].sh[0]);
  probes->SetBakedCoefficients(values.data(), int(values.size()));
  for (float f : probes->GetCoefficientFloats())
    ASSERT_EQ(f, 0.5f);
}

TEST_F(LightProbesTest, StoredDataRoundTripsAndIsCheckedWhenRead)
{
  const ProbeSet set = MakeProbeBlock(2, 0.1f, 9);
  LightProbes* probes = MakeProbes(set);
  MemoryStreamBuffer bytes;
  {
    VectorCacheWriter cacher(bytes);
    DirectBinaryWrite writer(0);
    writer.GetCachedWriter().InitWrite(cacher);
    probes->TransferDirectBinaryWrite(writer);
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
  }
  // name (empty), then four counted arrays: 3 + 27 + 20 + 3 words per element.
  const size_t cells = set.cells.size(), n = set.positions.size();
  // The first 4 bytes are the name's length and the inner 4 words are the array counts. With 27
  // probes and 96 cells this comes to 4 + 4 * 2815 = 11264 bytes.
  EXPECT_EQ(bytes.size(), 4 + 4 * (4 + n * 3 + n * 27 + cells * 20 + n * 3));
  auto readInto = [&](const MemoryStreamBuffer& data) {
    LightProbes* copy = static_cast<LightProbes*>(CreateObjectOfClass(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    objects.push_back(copy);
    VectorCacheReader cacher(data);
    DirectBinaryRead reader(0);
    reader.GetCachedReader().InitRead(cacher, 0, data.size());
    copy->TransferDirectBinaryRead(reader);
    reader.GetCachedReader().EndRead();
    copy->Awake(kAwakeDidLoad);
    return copy;
  };
  LightProbes* copy = readInto(bytes);
  ASSERT_TRUE(copy->IsDataUsable());
  float a[27], b[27];
  Vector4f w;
  float t;
  // Both lookups start without a cell and so take the same walk, which is why the floats can be
  // compared exactly.
  int ca = -1, cb = -1;
  probes->GetInterpolatedLightProbe(Vector3f(0.7f, 1.3f, 1.9f), nullptr, a, ca, w, t);
  copy->GetInterpolatedLightProbe(Vector3f(0.7f, 1.3f, 1.9f), nullptr, b, cb, w, t);
  EXPECT_EQ(ca, cb);
  for (int j = 0; j < 27; ++j)
    EXPECT_EQ(a[j], b[j]);
  // The first cell's third neighbour, pointed past the end in the stored bytes.
  MemoryStreamBuffer damaged = bytes;
  // Skips the name length, the positions and the coefficients with their counts, the cell count,
  // then four corner indices and two neighbours of cell 0: byte 3280 for 27 probes.
  const size_t neighbour = 4 + 4 + n * 12 + 4 + n * 108 + 4 + 4 * 4 + 2 * 4;
  // In decimal this is 2147483392, the number looked for in the log. It is positive, so it tests
  // the upper bound and not the sign.
  const int bad = 0x7fffff00;
  std::memcpy(&damaged[neighbour], &bad, 4);
  LogCapture log;
  LightProbes* broken = readInto(damaged);
  EXPECT_FALSE(broken->IsDataUsable());
  EXPECT_NE(log.Text().find("names neighbour 2147483392"), std::string::npos) << log.Text();
}

TEST_F(LightProbesTest, AGroupIsAComponentWithNothingOfItsOwn)
{
  LightProbeGroup* group = static_cast<LightProbeGroup*>(CreateObjectOfClass(ClassID::LightProbeGroup, 0, kMemBaseObject, kCreateObjectDefault));
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(ClassDerivesFrom(group->GetClassID(), ClassID::Component));
  // The group was never put in objects, so it is deleted here.
  DeleteObject(group);
}
}

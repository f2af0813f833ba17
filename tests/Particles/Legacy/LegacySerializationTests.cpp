// The stored layouts of the legacy particle components and the line and trail renderers:
// field names and order, round trips, and what older data reads as.
#include "Particles/Legacy/LegacyParticleTestSupport.h"
#include "Input/InputTestSupport.h"
#include "Runtime/Particles/Lines/LineRenderer.h"
#include "Runtime/Particles/Lines/TrailRenderer.h"

namespace
{
// Components are written to bytes, read back and compared field by field. The direct read expects
// the bytes in the current layout, while the safe read follows the type tree it is handed. A test
// therefore makes older data by editing the tree, its version or a field name, and leaving the
// bytes alone. The two helpers look one level below the node they are given.
std::vector<std::string> ChildNames(const TypeTree& tree)
{
  std::vector<std::string> names;
  for (const TypeTree& child : tree.m_Children)
    names.push_back(child.m_Name.c_str());
  return names;
}
// The first direct child of that name, or nullptr when there is none; grandchildren are not
// searched. The pointer leads into the caller's tree, so a test can rename the node in place.
TypeTree* Child(TypeTree& tree, const char* name)
{
  for (TypeTree& child : tree.m_Children)
    if (child.m_Name == name)
      return &child;
  return nullptr;
}
}

TEST_F(LegacyParticleFixture, TheEmitterStoresItsTunablesInOrderAndOlderScalesReadSmaller)
{
  EllipsoidParticleEmitter* e = MakeEmitter();
  e->minSize = 0.3f;
  e->maxEmission = 77;
  e->rndVelocity = Vector3f(1, 2, 3);
  e->emitterVelocityScale = 2.0f;
  e->useWorldSpace = false;
  e->m_OneShot = true;
  e->m_Ellipsoid = Vector3f(4, 5, 6);
  TypeTree tree = ObjectTypeTree(*e);
  // The comparison covers order as well as names, so a field that is renamed, moved or added fails
  // here.
  const std::vector<std::string> expected = {"m_GameObject", "m_Enabled", "m_Emit", "minSize", "maxSize", "minEnergy", "maxEnergy", "minEmission",
    "maxEmission", "worldVelocity", "localVelocity", "rndVelocity", "emitterVelocityScale", "tangentVelocity", "angularVelocity",
    "rndAngularVelocity", "rndRotation", "Simulate in Worldspace?", "m_OneShot", "m_Ellipsoid", "m_MinEmitterRange"};
  EXPECT_EQ(ChildNames(tree), expected);
  const MemoryStreamBuffer bytes = WriteObjectDirect(*e);
  // A second emitter does the reading, so the values checked below can only have come from the
  // bytes.
  EllipsoidParticleEmitter* direct = MakeEmitter("direct");
  ReadObjectDirect(*direct, bytes);
  EXPECT_EQ(direct->maxEmission, 77.0f);
  EXPECT_EQ(direct->rndVelocity, Vector3f(1, 2, 3));
  EXPECT_FALSE(direct->useWorldSpace);
  EXPECT_TRUE(direct->m_OneShot);
  EXPECT_EQ(direct->m_Ellipsoid, Vector3f(4, 5, 6));
  // Only the tree's version changes and the bytes still hold 2.0, so the version 1 read gives 2.0
  // / 40 = 0.05. minSize is not rescaled.
  tree.m_Version = 1;
  EllipsoidParticleEmitter* old = MakeEmitter("old");
  ReadObjectSafely(*old, tree, bytes);
  EXPECT_FLOAT_EQ(old->emitterVelocityScale, 0.05f) << "version 1 kept it 40 times larger";
  EXPECT_EQ(old->minSize, 0.3f);
}

TEST_F(LegacyParticleFixture, AnArmedAnimatorStaysArmedWhenItsFlagReadsTrue)
{
  EllipsoidParticleEmitter* e = MakeEmitter();
  ParticleAnimator* a = Beside<ParticleAnimator>(e);
  a->SetAutodestruct(true);
  a->m_ColorAnimation[3] = ColorRGBA32(1, 2, 3, 4);
  ScriptParticle s = Scripted(Vector3f(0, 0, 0), 5);
  e->SetParticles(&s, 1);
  e->UpdateEmitter(0.1f);
  // The state must already be 2 here, or the check after the read would prove nothing.
  ASSERT_EQ(a->GetAutodestructState(), 2);
  const MemoryStreamBuffer bytes = WriteObjectDirect(*a);
  // The read goes into the armed animator itself: a stored true must not drop its state from 2
  // back to merely requested.
  ReadObjectDirect(*a, bytes);
  EXPECT_EQ(a->GetAutodestructState(), 2);
  EXPECT_EQ(a->m_ColorAnimation[3], ColorRGBA32(1, 2, 3, 4));
  const TypeTree tree = ObjectTypeTree(*a);
  EXPECT_EQ(ChildNames(tree)[1], "Does Animate Color?");
  EXPECT_EQ(ChildNames(tree).back(), "autodestruct");
}

TEST_F(LegacyParticleFixture, OlderLinesStoredUnderTheirFormerSpaceNameLoadIt)
{
  GameObject* go = MakeTransformObject("line");
  objects.push_back(go);
  LineRenderer* line = AddTestComponent<LineRenderer>(*go);
  // The count comes before the position, because SetPosition rejects an index at or past it.
  line->SetVertexCount(3);
  line->SetPosition(2, Vector3f(7, 8, 9));
  line->SetWidth(0.5f, 2.0f);
  line->SetUseWorldSpace(false);
  TypeTree tree = ObjectTypeTree(*line);
  ASSERT_NE(Child(tree, "m_Parameters"), nullptr);
  EXPECT_EQ(ChildNames(*Child(tree, "m_Parameters")), (std::vector<std::string>{"startWidth", "endWidth", "m_StartColor", "m_EndColor"}));
  const MemoryStreamBuffer bytes = WriteObjectDirect(*line);
  // The rename touches the tree alone, after the bytes were written. The safe read has to carry
  // the former name over to the present field for the stored false to arrive.
  Child(tree, "m_UseWorldSpace")->m_Name = "m_WorldSpace";
  LineRenderer* old = AddTestComponent<LineRenderer>(*go);
  ReadObjectSafely(*old, tree, bytes);
  EXPECT_FALSE(old->GetUseWorldSpace());
  ASSERT_EQ(old->GetVertexCount(), 3);
  EXPECT_EQ(old->GetPosition(2), Vector3f(7, 8, 9));
  EXPECT_EQ(old->GetParameters().endWidth, 2.0f);
}

TEST_F(LegacyParticleFixture, TheTrailStoresItsGradientKeysByName)
{
  GameObject* go = MakeTransformObject("trail");
  objects.push_back(go);
  TrailRenderer* trail = AddTestComponent<TrailRenderer>(*go);
  trail->m_Colors[2] = ColorRGBA32(9, 8, 7, 6);
  trail->SetTime(3.5f);
  TypeTree tree = ObjectTypeTree(*trail);
  TypeTree* colors = Child(tree, "m_Colors");
  ASSERT_NE(colors, nullptr);
  // Each colour is a named child of its own, brackets included, so these names are part of the
  // stored format.
  EXPECT_EQ(ChildNames(*colors), (std::vector<std::string>{"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"}));
  TrailRenderer* copy = AddTestComponent<TrailRenderer>(*go);
  ReadObjectSafely(*copy, tree, WriteObjectDirect(*trail));
  EXPECT_EQ(copy->m_Colors[2], ColorRGBA32(9, 8, 7, 6));
  EXPECT_EQ(copy->GetTime(), 3.5f);
}

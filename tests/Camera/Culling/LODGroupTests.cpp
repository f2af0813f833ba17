/*
 * Checks how the LOD group manager picks a level from camera distance, bias and maximum level, and
 * how that choice decides which renderers a camera draws. The early tests register bare groups
 * with the manager, call SelectLODs by hand and read masks and fades through the group's record
 * index. The later ones build groups as components, so that activation registers them and RunFrame
 * does the selecting. Bias and maximum level live in a manager shared between tests, so the
 * fixture saves them in SetUp and restores them in TearDown.
 */
#include "Camera/CameraTestSupport.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Culling/LODGroup.h"
#include "Runtime/Camera/Culling/LODGroupManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Support/LogCapture.h"

namespace
{
class LODGroupTest : public CameraFixture
{
protected:
  void SetUp() override
  {
    CameraFixture::SetUp();
    m_Bias = GetLODGroupManager().GetLODBias();
    m_Level = GetLODGroupManager().GetMaximumLODLevel();
  }
  void TearDown() override
  {
    for (LODGroup* g : groups)
    {
      // A group that a test already removed reports -1 and has no record left to give up; the
      // others must leave before they are deleted.
      if (g->GetLODGroupIndex() != -1)
        g->LeaveLODSystem();
      DeleteObject(g);
    }
    GetLODGroupManager().SetLODBias(m_Bias);
    GetLODGroupManager().SetMaximumLODLevel(m_Level);
    CameraFixture::TearDown();
  }
  // Two levels: heights 0.5 and 0.2 of a unit object, so distances 2 and 5.
  LODGroup* LooseGroup(float transition)
  {
    // This group has no GameObject to activate it, so AddGroup below registers it by hand with
    // centre and size.
    LODGroup* g = static_cast<LODGroup*>(CreateObjectOfClass(ClassID::LODGroup, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<LOD> lods(2);
    lods[0].screenRelativeHeight = 0.5f;
    lods[1].screenRelativeHeight = 0.2f;
    g->SetLODs(lods);
    g->SetScreenRelativeTransitionHeight(transition);
    groups.push_back(g);
    GetLODGroupManager().AddGroup(*g, Vector3f(0, 0, 0), 1.0f);
    return g;
  }
  static CullingParameters At(float distance)
  {
    CullingParameters p;
    p.lodPosition = Vector3f(0, 0, -distance);
    p.lodFieldOfView = 60.0f;
    return p;
  }
  std::vector<LODGroup*> groups;

private:
  float m_Bias = 1.0f;
  int m_Level = 0;
};

// Height of the view at distance 1 for the 60 degree field of view in At, about 1.155. Distance
// times this value is what gets compared with the level limits 2 and 5.
const float kViewHeight = 2.0f * std::tan(30.0f * 3.14159265f / 180.0f);
}

TEST_F(LODGroupTest, SelectionTable)
{
  struct Case
  {
    float bias;
    int maximumLevel;
    float distance;
    int mask;
  };
  // At bias 1, distance 3 scales to 3.46, between 2 and 5, so the second level's bit 2 is set; 5
  // scales to 5.77 and selects nothing. Bias 2 halves that: 3 gives 1.73 and the first level, 9
  // gives 5.2 and nothing. A maximum level of 1 rules out the first level, and values outside the
  // two levels leave the mask empty.
  const Case cases[] = {
    {1, 0, 1.0f, 1},   {1, 0, 3.0f, 2},   {1, 0, 5.0f, 0},  {2, 0, 3.0f, 1},   {2, 0, 9.0f, 0},
    {1, 1, 1.0f, 2},   {1, 2, 1.0f, 0},   {1, 8, 1.0f, 0},  {1, -1, 1.0f, 0},  {1, 31, 1.0f, 0},
  };
  LODGroup* g = LooseGroup(0.0f);
  int k = g->GetLODGroupIndex();
  // An assert, because k indexes the mask array below and -1 would read in front of it.
  ASSERT_GE(k, 1);
  for (const Case& c : cases)
  {
    GetLODGroupManager().SetLODBias(c.bias);
    GetLODGroupManager().SetMaximumLODLevel(c.maximumLevel);
    const uint8_t* masks = GetLODGroupManager().SelectLODs(At(c.distance));
    EXPECT_EQ(masks[k], c.mask) << "bias " << c.bias << " level " << c.maximumLevel << " distance " << c.distance;
    EXPECT_EQ(masks[0], 0) << "record 0 is never selected";
  }
}

TEST_F(LODGroupTest, CrossFadeGivesThePairComplementaryFades)
{
  // A transition height of 0.1 below 0.5 gives a band of 1/0.4 - 1/0.5 = 0.5.
  LODGroup* g = LooseGroup(0.1f);
  int k = g->GetLODGroupIndex();
  EXPECT_FLOAT_EQ(GetLODGroupManager().GetRecord(k).fadeDistance, 0.5f);
  // Dividing by kViewHeight makes the scaled distance exactly 1.8. The band runs from 1.5 to 2, so
  // the first level keeps (2 - 1.8) / 0.5 = 0.4 and the second gets the remaining 0.6.
  GetLODGroupManager().SelectLODs(At(1.8f / kViewHeight));
  EXPECT_EQ(GetLODGroupManager().GetSelectedMask(k), 3);
  EXPECT_NEAR(GetLODGroupManager().GetLODFade(k, 1), 0.4f, 1e-4);
  EXPECT_NEAR(GetLODGroupManager().GetLODFade(k, 2), 0.6f, 1e-4);
  // A mask holding both levels, or none, belongs to neither side of the fade and gets the unfaded
  // value.
  EXPECT_FLOAT_EQ(GetLODGroupManager().GetLODFade(k, 3), 0.999f);
  EXPECT_FLOAT_EQ(GetLODGroupManager().GetLODFade(k, 0), 0.999f);
  // Outside the band: one level, no fading.
  GetLODGroupManager().SelectLODs(At(1.0f));
  EXPECT_EQ(GetLODGroupManager().GetSelectedMask(k), 1);
  EXPECT_FLOAT_EQ(GetLODGroupManager().GetLODFade(k, 1), 0.999f);
}

TEST_F(LODGroupTest, NegativeFadeBandIsClampedToNone)
{
  // A transition above the first level's height would give a negative band.
  LODGroup* g = LooseGroup(0.7f);
  // 1 / (0.5 - 0.7) - 1 / 0.5 would be -7.
  EXPECT_EQ(GetLODGroupManager().GetRecord(g->GetLODGroupIndex()).fadeDistance, 0.0f);
}

TEST_F(LODGroupTest, RemovingARecordMovesTheLastIntoItsPlace)
{
  LODGroup* a = LooseGroup(0.0f);
  LODGroup* b = LooseGroup(0.0f);
  int first = a->GetLODGroupIndex();
  // b was added last, so it fills the hole. Its stored index has to be rewritten too, or b would
  // go on naming a record that is gone.
  GetLODGroupManager().RemoveGroup(*a);
  EXPECT_EQ(a->GetLODGroupIndex(), -1);
  EXPECT_EQ(b->GetLODGroupIndex(), first);
  EXPECT_EQ(GetLODGroupManager().GetRecord(first).group, b);
}

TEST_F(LODGroupTest, SceneDrawsOnlyTheSelectedLevelsRenderers)
{
  BoxTestRenderer* detailed = MakeRenderer("detailed", Vector3f(0, 0, 0));
  BoxTestRenderer* coarse = MakeRenderer("coarse", Vector3f(0, 0, 0));
  BoxTestRenderer* free = MakeRenderer("free", Vector3f(0, 0, 0));
  GameObject* holder = MakeObject("group", Vector3f(0, 0, 0));
  LODGroup* group = AddTestComponent<LODGroup>(*holder);
  std::vector<LOD> lods(2);
  lods[0].screenRelativeHeight = 0.5f;
  lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(detailed)});
  lods[1].screenRelativeHeight = 0.2f;
  lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(coarse)});
  group->SetLODs(lods);
  holder->Activate();
  Camera* eye = MakeCamera("eye", Vector3f(0, 0, -1), Vector3f(0, 0, 0));
  auto seen = [&] {
    std::vector<std::string> names;
    for (const VisibleNode& node : eye->GetVisibleNodes())
      names.push_back(static_cast<Renderer*>(node.renderer)->GetGameObject()->GetName());
    // Sorted so that the comparisons do not depend on culling order.
    std::sort(names.begin(), names.end());
    return names;
  };
  RunFrame();
  EXPECT_EQ(seen(), (std::vector<std::string>{"detailed", "free"}));
  TransformOf(eye->GetGameObject())->SetPosition(Vector3f(0, 0, -3));
  RunFrame();
  EXPECT_EQ(seen(), (std::vector<std::string>{"coarse", "free"}));
  TransformOf(eye->GetGameObject())->SetPosition(Vector3f(0, 0, -6));
  RunFrame();
  EXPECT_EQ(seen(), (std::vector<std::string>{"free"}));

  // A disabled group hides its levels' renderers; the others stay.
  TransformOf(eye->GetGameObject())->SetPosition(Vector3f(0, 0, -1));
  // The eye is back where "detailed" was drawn, so its absence now comes from the disabled group
  // and not from distance.
  group->SetEnabled(false);
  group->Awake(kAwakeNoReason);
  RunFrame();
  EXPECT_EQ(seen(), (std::vector<std::string>{"free"}));
  (void)free;
}

TEST_F(LODGroupTest, RendererInTwoGroupsStaysWithTheFirstAndWarns)
{
  BoxTestRenderer* shared = MakeRenderer("shared", Vector3f(0, 0, 0));
  std::vector<LOD> lods(1);
  lods[0].screenRelativeHeight = 0.5f;
  lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(shared)});
  GameObject* first = MakeObject("first", Vector3f(0, 0, 0));
  LODGroup* a = AddTestComponent<LODGroup>(*first);
  a->SetLODs(lods);
  first->Activate();
  GameObject* second = MakeObject("second", Vector3f(0, 0, 0));
  LODGroup* b = AddTestComponent<LODGroup>(*second);
  b->SetLODs(lods);
  LogCapture log;
  second->Activate();
  // The message names the group being added first and the present owner second; this count fails
  // if the two are swapped.
  EXPECT_EQ(log.Count("Renderer 'shared' is registered with more than one LODGroup ('first' and 'second')."), 0u);
  EXPECT_EQ(log.Count("Renderer 'shared' is registered with more than one LODGroup ('second' and 'first')."), 1u);
  EXPECT_EQ(shared->GetLODGroup(), a);
}

// The navigation bindings seen from C# (tests/Mono/Scripts/NavigationBindingScripts.cs):
// agents, paths and the NavMesh queries of a level, dead components and null paths.
#include <gtest/gtest.h>
#include "Mono/MonoTestSupport.h"
#include "NavMesh/NavSceneFixture.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Support/LogCapture.h"

namespace
{
// Runs named C# probes against navigation levels built in C++ and compares the text each probe
// returns. Where a test needs a level, it is loaded first and the agent is placed on it
// afterwards. Probe hands over a single object, null if none is given; a destroyed component
// cannot go that way, so its script wrapper is passed directly. Some tests then read the engine's
// own data, to show that a script's write went further than the managed side.
class NavigationBindingTest : public NavSceneFixture<MonoManagerFixture>
{
protected:
  std::string Probe(const char* probe, Object* target = nullptr)
  {
    return RunProbe("NavigationBindingProbe", probe, {target});
  }
};

// No level is loaded here, and that absence is the condition under test.
TEST_F(NavigationBindingTest, WithoutANavMeshTheQueriesAnswerAtOnceAndThePathStaysInvalid)
{
  EXPECT_EQ(Probe("NoNavMesh"), "False PathInvalid 0|False 3,0,4 5|False True False");
}

TEST_F(NavigationBindingTest, NullAndReleasedPathsRaiseNullReferenceExceptions)
{
  LoadLevel(NavSceneGridSet(4, 4));
  GameObject* go = NewAgent(Vector3f(1, 0, 1));
  EXPECT_EQ(Probe("NullPaths", &AgentOf(go)), "NullReferenceException:(null)|NullReferenceException:(null)|NullReferenceException:(null)");
  EXPECT_EQ(Probe("ReleasedPath"), "NullReferenceException:(null)");
}

TEST_F(NavigationBindingTest, ADestroyedAgentRaisesNullReferenceException)
{
  LoadLevel(NavSceneGridSet(4, 4));
  GameObject* go = NewAgent(Vector3f(1, 0, 1));
  // The wrapper has to be taken while the agent is alive, because the agent pointer may not be
  // used after DestroyObjectImmediate. The dead component's exceptions have nothing after the
  // colon, while null paths give "(null)" there.
  NavMeshAgent* agent = &AgentOf(go);
  MonoObject* wrapper = GetOrCreateScriptWrapper(agent);
  ASSERT_NE(wrapper, nullptr);
  DestroyObjectImmediate(agent);
  EXPECT_EQ(RunProbeWith("NavigationBindingProbe", "DeadAgent", {wrapper}), "NullReferenceException:|NullReferenceException:");
}

TEST_F(NavigationBindingTest, SettingsGoThroughTheirSetters)
{
  LoadLevel(NavSceneGridSet(4, 4));
  GameObject* go = NewAgent(Vector3f(1, 0, 1));
  EXPECT_EQ(Probe("Settings", &AgentOf(go)), "1E+15 0.25 LowQualityObstacleAvoidance -1 0.1 True True 2");
  EXPECT_EQ(MemberOf(go).params.plannerSlot, 1);
  // The radius 0.25 that the probe prints second must also be in the simulation member's
  // parameters.
  EXPECT_FLOAT_EQ(MemberOf(go).params.radius, 0.25f);
}

TEST_F(NavigationBindingTest, AScriptSendsAnAgentOverTheLevelAndSeesItArrive)
{
  LoadLevel(NavSceneGridSet(6, 6));
  GameObject* go = NewAgent(Vector3f(0.5f, 0, 0.5f));
  EXPECT_EQ(Probe("Walk", &AgentOf(go)), "True True 4.5,0,4.5");
  // The first probe only starts the walk. The agent needs these frames to cover the way from
  // 0.5,0,0.5 to 4.5,0,4.5 before the second probe can find it arrived.
  Frames(120);
  EXPECT_EQ(Probe("Arrived", &AgentOf(go)), "False PathComplete True True");
}

TEST_F(NavigationBindingTest, ScriptPathsCornersAndQueries)
{
  LoadLevel(NavSceneGridSet(5, 5, {}, {1, 6}));
  EXPECT_EQ(Probe("Paths"), "True PathComplete 4 4.5,0,0.5|True 0.5|True 0.5 1");
  EXPECT_EQ(Probe("Layers"), "2 -1 2 2.5 0");
  // The fourth value of the Layers text, 2.5, must be the cost the engine holds for layer 6.
  EXPECT_EQ(layers->GetLayerCost(6), 2.5f);
}

TEST_F(NavigationBindingTest, LinksAreFoundByTheirIDAndOtherObjectsAreNot)
{
  NavTileSource::OffMeshLink jump = {{0.5f, 0, 0.5f}, {2.5f, 0, 0.5f}};
  LoadLevel(NavSceneGridSet(3, 1, {jump}));
  GameObject* go = CreateGameObjectWithComponents(EngineString("Link"), "Transform", nullptr);
  objects.push_back(go->GetInstanceID());
  EngineString error;
  // This component is made separately from the jump in the level's tile data, and it is the one
  // object the probe receives.
  OffMeshLink* link = static_cast<OffMeshLink*>(ProduceAndAddComponent(*go, ClassID::OffMeshLink, nullptr, &error));
  EXPECT_EQ(Probe("Link", link), "True True True False 3");
}
}

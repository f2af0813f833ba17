// The LightProbes, LightProbeGroup, OcclusionArea, OcclusionPortal and Projector
// bindings seen from C#, through the probes of tests/Mono/Scripts/ProbeBindingScripts.cs.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "BaseClasses/MessageTestSupport.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/OcclusionData/OcclusionPortal.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Support/LogCapture.h"

namespace
{
// Checks light probe, occlusion and projector bindings by running C# probes on objects made in C++
// and then reading the same objects back. Components hang on game objects kept in one list, while
// free-standing objects such as probe sets and materials are kept in another. TearDown empties the
// first list before the second, then removes shaders that appeared during the test. MakeProbes
// supplies a tetrahedron small enough to work out its blends by hand.
class ProbeBindingTest : public MonoManagerFixture
{
protected:
  void SetUp() override
  {
    MonoManagerFixture::SetUp();
    // The IDs are collected after the base setup, so shaders that it made count as already there
    // and survive the sweep in TearDown.
    Object::FindAllDerivedObjects(ClassID::Shader, &shadersBefore, false);
  }
  void TearDown() override
  {
    for (GameObject* go : objects)
      DestroyHierarchy(go);
    // Components have gone by now, so a material is destroyed after the projector that was given
    // it.
    for (Object* o : made)
      DestroyObjectImmediate(o);
    // A material without a shader made the default one for itself.
    InstanceIDList shaders;
    Object::FindAllDerivedObjects(ClassID::Shader, &shaders, false);
    for (int id : shaders)
      if (std::find(shadersBefore.begin(), shadersBefore.end(), id) == shadersBefore.end())
        DestroyObjectImmediate(FindObjectByInstanceID(id));
    MonoManagerFixture::TearDown();
  }
  InstanceIDList shadersBefore;
  template<class T> T* AddTo(const char* name)
  {
    GameObject* go = MakeTransformObject(name);
    objects.push_back(go);
    T* component = AddTestComponent<T>(*go);
    go->Activate();
    return component;
  }
  // One cell over four probes at the unit corners; probe i's coefficients all i + 1.
  LightProbes* MakeProbes()
  {
    LightProbes* probes = static_cast<LightProbes*>(CreateObjectOfClass(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    made.push_back(probes);
    // A set holds 27 floats, 9 coefficients for each of 3 colour channels, so the four sets hold
    // 108.
    std::vector<LightProbeCoefficients> sets(4);
    for (int i = 0; i < 4; ++i)
      for (float& f : sets[size_t(i)].sh)
        f = float(i + 1);
    Tetrahedron cell;
    for (int i = 0; i < 4; ++i)
    {
      cell.indices[i] = i;
      // There is a single cell, so index 0 is the one neighbour index that exists.
      cell.neighbors[i] = 0;
    }
    // Probe 3 at the origin, 0..2 on the axes: the weights are the offset itself.
    for (int r = 0; r < 3; ++r)
      cell.matrix.Get(r, r) = 1;
    // The order of the positions must match the cell's indices. The origin comes last because the
    // matrix gives the weights of probes 0 to 2 and probe 3 takes the rest: at (0.25, 0.25, 0.25)
    // that is 1 - 0.75 = 0.25.
    probes->SetData({Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)}, sets, {cell}, {});
    return probes;
  }
  std::string Probe(const char* probe, Object* target, Object* other = nullptr)
  {
    return RunProbe("ProbeBindingProbe", probe, {target, other});
  }
  std::vector<GameObject*> objects;
  std::vector<Object*> made;
};
}

TEST_F(ProbeBindingTest, LightProbesCountsPositionsAndCoefficients)
{
  LightProbes* probes = MakeProbes();
  // The 108 is 4 probes times 27 floats.
  EXPECT_EQ(Probe("ProbeCounts", probes), "4 1 4 108 0");
  LogCapture log;
  EXPECT_EQ(Probe("SetCoefficients", probes),
            "ArgumentException:Coefficients array must have probeCount*9*3 elements|"
            "ArgumentException:Coefficients array must have probeCount*9*3 elements|ok|28");
  // This is the last float of the flat array, at index 3 * 27 + 26 = 107, and it holds 107. A
  // wrong stride between probes would put another value here.
  EXPECT_EQ(probes->GetCoefficients()[3].sh[26], 107.0f);
  // Arrays of the wrong length must be turned away by the binding's exception, before the engine's
  // own count check has anything to log.
  EXPECT_EQ(log.Count("Number of coefficient sets"), 0u);
}

TEST_F(ProbeBindingTest, InterpolationWantsTwentySevenFloatsAndBlends)
{
  LightProbes* probes = MakeProbes();
  // Weights 0.25 for each axis probe and 0.25 for the origin: (1 + 2 + 3 + 4) / 4.
  EXPECT_EQ(Probe("Interpolate", probes), "ArgumentException:Coefficients array must have 9*3 elements|2.5");
}

TEST_F(ProbeBindingTest, GroupsAreasAndPortals)
{
  EXPECT_EQ(Probe("Group", AddTo<LightProbeGroup>("group")), "0");
  OcclusionArea* area = AddTo<OcclusionArea>("area");
  EXPECT_EQ(Probe("Area", area), "1 0 3 5");
  EXPECT_EQ(area->GetCenter(), Vector3f(1, 2, 3));
  OcclusionPortal* portal = AddTo<OcclusionPortal>("door");
  EXPECT_EQ(Probe("Portal", portal), "True False");
  // The probe reads the portal as open and then as closed, and the component must agree with the
  // last state.
  EXPECT_FALSE(portal->GetOpen());
}

TEST_F(ProbeBindingTest, ProjectorFieldsAreReadAndWrittenWithoutMovingItsQueue)
{
  Projector* projector = AddTo<Projector>("blob");
  Material* material = static_cast<Material*>(CreateObjectOfClass(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
  material->Reset();
  made.push_back(material);
  // Taken before the probe assigns a material and other fields, for comparison with the queue
  // afterwards.
  const int queue = projector->GetRegisteredQueue();
  EXPECT_EQ(Probe("ProjectorFields", projector, material), "0.1 100 60 1 False 10 0 True|0.5 20 30 2 True 3 -1 True|True");
  // The script's signed -1 has the same 32 bits as the engine's unsigned mask with every layer
  // set.
  EXPECT_EQ(projector->GetIgnoreLayers(), 0xFFFFFFFFu);
  EXPECT_EQ(projector->GetRegisteredQueue(), queue);
}

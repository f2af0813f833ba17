// Renderers lit by the level's light probes, on the trace device: what the forward
// base pass and the vertex-lit loop hand the device as spherical-harmonics lighting
// for each draw, which lights a probe-lit object leaves to its probes, and the cell
// each renderer keeps for its next lookup.
#include <gtest/gtest.h>
#include "Camera/Lighting/LightProbeSetSupport.h"
#include "Camera/RenderLoops/LitSceneSupport.h"
#include "Filters/MeshRenderers/MeshRendererTestSupport.h"
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Support/LogCapture.h"

namespace
{
Vector4f Builtin(const char* name)
{
  int index = -1;
  FindBuiltinVectorParam(name, &index);
  return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index);
}

// What the device holds at each draw: the constant SH terms and the main light.
struct DrawLighting
{
  Vector4f shr, shg, shb, lightColor;
};

class ProbeVBO : public NullVBO
{
public:
  explicit ProbeVBO(std::vector<DrawLighting>& draws) : m_Draws(draws) {}
  void DrawVBO(const ChannelAssignments&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override
  {
    m_Draws.push_back({Builtin("zentu_SHAr"), Builtin("zentu_SHAg"), Builtin("zentu_SHAb"), Builtin("_LightColor0")});
  }

private:
  std::vector<DrawLighting>& m_Draws;
};

class ProbeLogDevice : public TraceGfxDevice
{
public:
  VBO* CreateVBO() override
  {
    VBO* vbo = new ProbeVBO(draws);
    RegisterVBO(*vbo);
    return vbo;
  }
  std::vector<DrawLighting> draws;
};

// A probe's constant term as the shader vector's w reads it (1 / (2 sqrt(pi))).
constexpr float kConstantToVector = 0.28209479f;

const char* const kForwardBase =
    "Shader \"Test/ProbeBase\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } } }";
const char* const kVertexLit =
    "Shader \"Test/ProbeVertex\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } Color (1, 1, 1, 1) } } }";

class LightProbeLighting : public testing::Test
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    m_Device = std::make_unique<ScopedCurrentDevice<ProbeLogDevice> >();
    gGraphicsCaps.hasVertexPrograms = gGraphicsCaps.hasFragmentPrograms = true;
    InitializeShaderSystem();
    CreateDefaultShader();
    m_Scene = std::make_unique<LitScene>();
    m_Lightmaps = static_cast<LightmapSettings*>(CreateObjectOfClass(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Lightmaps->Reset();
    m_LightmapsSlot = std::make_unique<ScopedManagerSlot>(kLightmapSettingsManager, m_Lightmaps);
  }
  void TearDown() override
  {
    for (GameObject* go : m_Extra)
      DestroyHierarchy(go);
    m_Scene.reset();
    m_LightmapsSlot.reset();
    DeleteObject(m_Lightmaps);
    if (m_Probes != nullptr)
      DeleteObject(m_Probes);
    CleanupShaderSystem();
    m_Device.reset();
  }
  ProbeLogDevice& Device() { return m_Device->device(); }

  // A 4 x 4 x 4 block of probes over -2..2 on each axis whose constant red term is the
  // probe's x (green its y, blue 0.5): any blend inside reads back the point's x and y.
  void MakeGradientProbes()
  {
    ProbeSet set = MakeProbeBlock(4, 0.0f, 1);
    for (Vector3f& p : set.positions)
      p = p - Vector3f(2, 2, 2);
    for (size_t i = 0; i < set.positions.size(); ++i)
    {
      std::fill(set.coefficients[i].sh, set.coefficients[i].sh + 27, 0.0f);
      set.coefficients[i].sh[0] = set.positions[i].x;
      set.coefficients[i].sh[1] = set.positions[i].y;
      set.coefficients[i].sh[2] = 0.5f;
    }
    for (Tetrahedron& cell : set.cells)
      if (cell.indices[3] < 0)
        SetOuterMatrix(cell, set);
    m_Probes = static_cast<LightProbes*>(CreateObjectOfClass(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    m_Probes->SetData(set.positions, set.coefficients, set.cells, set.rays);
    ASSERT_TRUE(m_Probes->IsDataUsable()) << m_Probes->CheckData();
    m_Lightmaps->SetLightProbes(m_Probes);
  }

  // Another cube like the scene's, at position, using the probes or not.
  MeshRenderer* AddCube(const Vector3f& position, bool useProbes)
  {
    GameObject* go = MakeTransformObject("Cube");
    TransformOf(go)->SetPosition(position);
    AddTestComponent<MeshFilter>(*go)->SetSharedMesh(PPtr<Mesh>(m_Scene->mesh));
    MeshRenderer* renderer = AddTestComponent<MeshRenderer>(*go);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(m_Scene->material), 0);
    renderer->SetUseLightProbes(useProbes);
    go->Activate();
    m_Extra.push_back(go);
    return renderer;
  }

  std::unique_ptr<ScopedCurrentDevice<ProbeLogDevice> > m_Device;
  std::unique_ptr<LitScene> m_Scene;
  LightmapSettings* m_Lightmaps = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_LightmapsSlot;
  LightProbes* m_Probes = nullptr;
  std::vector<GameObject*> m_Extra;
};
}

// Each draw's constant SH term is the ambient plus the probes' blend at the object,
// so objects at different places break the batch; objects that do not ask for probes
// keep the ambient alone.
TEST_F(LightProbeLighting, ForwardBaseAddsEachObjectsProbeBlendToItsSH)
{
  m_Scene->Build(128, kForwardBase);
  m_Scene->renderer->SetUseLightProbes(true);
  MakeGradientProbes();
  AddCube(Vector3f(-0.5f, 0.25f, 0.5f), true);
  AddCube(Vector3f(0.5f, -0.25f, 0.5f), false);
  m_Scene->RenderFrame();
  ASSERT_EQ(Device().draws.size(), 3u);
  // Over the default ambient 0.2 in every channel: the probes' x, y and 0.5 at the
  // objects' bounds centres (the scene's cube at the origin).
  std::vector<std::pair<float, float> > probeLit;
  for (const DrawLighting& d : Device().draws)
  {
    const float r = (d.shr.w - 0.2f) / kConstantToVector, g = (d.shg.w - 0.2f) / kConstantToVector, b = (d.shb.w - 0.2f) / kConstantToVector;
    if (std::fabs(b) < 1e-4f)
    {
      EXPECT_NEAR(r, 0.0f, 1e-4f);
      EXPECT_NEAR(g, 0.0f, 1e-4f);
      continue;
    }
    EXPECT_NEAR(b, 0.5f, 1e-4f);
    probeLit.push_back({r, g});
  }
  ASSERT_EQ(probeLit.size(), 2u);
  std::sort(probeLit.begin(), probeLit.end());
  EXPECT_NEAR(probeLit[0].first, -0.5f, 1e-4f);
  EXPECT_NEAR(probeLit[0].second, 0.25f, 1e-4f);
  EXPECT_NEAR(probeLit[1].first, 0.0f, 1e-4f);
  EXPECT_NEAR(probeLit[1].second, 0.0f, 1e-4f);
}

TEST_F(LightProbeLighting, AnObjectWithoutProbesGetsNoProbeLight)
{
  m_Scene->Build(128, kForwardBase);
  MakeGradientProbes();
  m_Scene->RenderFrame();
  ASSERT_EQ(Device().draws.size(), 1u);
  EXPECT_NEAR(Device().draws[0].shr.w, 0.2f, 1e-6f);
  EXPECT_NEAR(Device().draws[0].shb.w, 0.2f, 1e-6f);
  EXPECT_EQ(m_Scene->renderer->GetLastLightProbeTetIndex(), -1);
}

// The renderer keeps the cell it was found in; after a move the walk starts there
// and finds the new cell, whose blend is the new position's.
TEST_F(LightProbeLighting, TheRendererKeepsItsCellBetweenFrames)
{
  m_Scene->Build(128, kForwardBase);
  m_Scene->renderer->SetUseLightProbes(true);
  MakeGradientProbes();
  m_Scene->RenderFrame();
  const int first = m_Scene->renderer->GetLastLightProbeTetIndex();
  ASSERT_GE(first, 0);
  ASSERT_LT(first, m_Probes->GetCellCount());
  TransformOf(m_Scene->renderer->GetGameObject())->SetPosition(Vector3f(1.3f, -1.1f, 0.4f));
  Device().draws.clear();
  m_Scene->RenderFrame();
  ASSERT_EQ(Device().draws.size(), 1u);
  EXPECT_NEAR((Device().draws[0].shr.w - 0.2f) / kConstantToVector, 1.3f, 1e-4f);
  EXPECT_NEAR((Device().draws[0].shg.w - 0.2f) / kConstantToVector, -1.1f, 1e-4f);
  EXPECT_NE(m_Scene->renderer->GetLastLightProbeTetIndex(), first);
}

// A probe-lit object leaves baked auto lights to its probes: an auto main light is not
// its main light; under dual lightmaps (mode 1) it is not probe-lit and keeps it.
TEST_F(LightProbeLighting, AnAutoMainLightIsLeftToTheProbesButNotUnderDualLightmaps)
{
  m_Scene->Build(128, kForwardBase);
  m_Scene->renderer->SetUseLightProbes(true);
  MakeGradientProbes();
  m_Scene->sun->SetLightmapping(kLightmappingAuto);
  m_Scene->sun->SetActuallyLightmapped(true);
  struct Case
  {
    int lightmapsMode;
    bool useProbes;
    bool sunIsMainLight;
  };
  const Case cases[] = {{0, true, false}, {1, true, true}, {0, false, true}};
  for (const Case& c : cases)
  {
    m_Lightmaps->SetLightmapsMode(c.lightmapsMode);
    m_Scene->renderer->SetUseLightProbes(c.useProbes);
    Device().draws.clear();
    m_Scene->RenderFrame();
    ASSERT_EQ(Device().draws.size(), 1u);
    const Vector4f color = Device().draws[0].lightColor;
    EXPECT_EQ(color.y > 0.5f, c.sunIsMainLight) << "mode " << c.lightmapsMode << " probes " << c.useProbes;
    // The probes come in whenever the object asks for them, dual lightmaps or not.
    EXPECT_NEAR(Device().draws[0].shb.w - 0.2f, c.useProbes ? 0.5f * kConstantToVector : 0.0f, 1e-5f);
  }
}

// The vertex-lit loop hands a probe-lit object its blend (without ambient, which the
// fixed-function lighting has) and clears it again before the next object without.
TEST_F(LightProbeLighting, TheVertexLitLoopSetsTheBlendAndClearsItAfter)
{
  m_Scene->Build(128, kVertexLit);
  m_Scene->camera->SetRenderingPath(0);
  MakeGradientProbes();
  AddCube(Vector3f(0.75f, 0.5f, -0.5f), true);
  // Two frames: whichever of the two cubes draws first, the scene's cube (no probes)
  // never sees the other's blend, within the frame or from the frame before.
  for (int frame = 0; frame < 2; ++frame)
  {
    Device().draws.clear();
    m_Scene->RenderFrame();
    ASSERT_EQ(Device().draws.size(), 2u);
    int probeLit = 0;
    for (const DrawLighting& d : Device().draws)
    {
      if (d.shb.w == 0.0f)
      {
        EXPECT_EQ(d.shr.w, 0.0f);
        continue;
      }
      ++probeLit;
      EXPECT_NEAR(d.shr.w / kConstantToVector, 0.75f, 1e-4f);
      EXPECT_NEAR(d.shg.w / kConstantToVector, 0.5f, 1e-4f);
      EXPECT_NEAR(d.shb.w / kConstantToVector, 0.5f, 1e-4f);
    }
    EXPECT_EQ(probeLit, 1) << "frame " << frame;
  }
}

// Damaged probe data (a cell naming a probe that is not there) lights nothing and the
// object draws with its ambient alone.
TEST_F(LightProbeLighting, DamagedProbesLightNothing)
{
  m_Scene->Build(128, kForwardBase);
  m_Scene->renderer->SetUseLightProbes(true);
  MakeGradientProbes();
  std::vector<Tetrahedron> cells = m_Probes->GetTetrahedra();
  cells[0].indices[0] = 9999;
  LogCapture log;
  m_Probes->SetData(m_Probes->GetPositions(), m_Probes->GetCoefficients(), cells, m_Probes->GetHullRays());
  EXPECT_EQ(log.Count("Light probe data is damaged"), 1u);
  m_Scene->RenderFrame();
  ASSERT_EQ(Device().draws.size(), 1u);
  EXPECT_NEAR(Device().draws[0].shb.w, 0.2f, 1e-6f);
}

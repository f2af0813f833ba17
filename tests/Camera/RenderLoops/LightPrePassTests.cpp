// The deferred path's rules: the layer stencil table, the base pass's stencil values,
// the lights' passes and shapes, and the light culling job beside the inline cull.
#include <gtest/gtest.h>
#include "BaseClasses/MessageTestSupport.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/RenderLoops/LightPrePass.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Builds a light through the class factory and appends it to the caller's list, which then owns
// it. Use the list of a Lights object, or nothing deletes the light.
Light* MakeLight(std::vector<Light*>& made, int type, uint32_t cullingMask)
{
  Light* light = static_cast<Light*>(CreateObjectOfClass(ClassID::Light, 0, kMemBaseObject, kCreateObjectDefault));
  light->Reset();
  light->SetType(type);
  light->SetCullingMask(cullingMask);
  made.push_back(light);
  return light;
}

// Deletes the lights in its destructor, so they go even when a failing ASSERT leaves the test
// early.
struct Lights
{
  std::vector<Light*> made;
  ~Lights()
  {
    for (Light* light : made)
      DeleteObject(light);
  }
};
}

// Bits are handed out in ascending layer order over the lights' joint exclusions, starting at bit
// 3: layers 2, 5, 9 and 12 take bits 3 to 6, and -1 means no bit.
TEST(LightPrePassStencil, OnlyTheFirstFourExcludedLayersGetABit)
{
  EnsureMessageSystemReady();
  Lights lights;
  // Layers 2, 5, 9, 12 and 20 are excluded by one light or the other; a light of mask 0
  // takes no part.
  MakeLight(lights.made, kLightPoint, ~((1u << 2) | (1u << 9)));
  MakeLight(lights.made, kLightSpot, ~((1u << 5) | (1u << 12) | (1u << 20)));
  // If counted, this mask would exclude all 32 layers, and layer 0 would take bit 3.
  MakeLight(lights.made, kLightDirectional, 0);
  const LayerStencilTable table = BuildLayerStencilTable(lights.made);
  struct Row { int layer, bit; };
  const Row rows[] = {{0, -1}, {2, 3}, {5, 4}, {9, 5}, {12, 6}, {20, -1}, {31, -1}};
  for (const Row& r : rows)
    EXPECT_EQ(table.bit[r.layer], r.bit) << "layer " << r.layer;
  // The mask keeps layer 20 although no bit was left for it.
  EXPECT_EQ(table.excludedMask, (1u << 2) | (1u << 5) | (1u << 9) | (1u << 12) | (1u << 20));

  // A light excluding the fifth layer adds no bit for it: it still lights that layer.
  EXPECT_EQ(AddExcludedLayerBits(1, ~(1u << 20), table), 1);
  // Layers 2 and 12 own bits 3 and 6, so the reference becomes 1 + 8 + 64 = 73.
  EXPECT_EQ(AddExcludedLayerBits(1, ~((1u << 2) | (1u << 12)), table), 1 | (1 << 3) | (1 << 6));
  const LayerStencilTable none = BuildLayerStencilTable({});
  EXPECT_EQ(none.excludedMask, 0u);
  EXPECT_EQ(none.bit[0], -1);
}

// The value starts at 1, gains 2 without a lightmap and 4 beyond the shadow distance, then the
// layer's own bit: layer 8 has bit 4, so 3 becomes 19 and 5 becomes 21.
TEST(LightPrePassStencil, ValuesOfTheBasePass)
{
  LayerStencilTable table;
  std::fill(table.bit, table.bit + 32, -1);
  table.bit[8] = 4;
  table.excludedMask = 1u << 8;
  struct Row { bool lightmapped, beyond; int layer, value; };
  const Row rows[] = {{true, false, 0, 1}, {false, false, 0, 3}, {true, true, 0, 5}, {false, true, 0, 7}, {false, false, 8, 3 | 16}, {true, true, 8, 5 | 16}};
  for (const Row& r : rows)
    EXPECT_EQ(PrePassStencilValue(r.lightmapped, r.beyond, r.layer, table), r.value) << r.lightmapped << r.beyond << r.layer;
}

TEST(LightPrePassStencil, BeyondTheShadowDistanceMeansTheNearestPointIsBeyond)
{
  // Camera at the origin looking down +z in world: view depth is z.
  Matrix4x4f worldToCamera = Matrix4x4f::Identity();
  // Negating z makes view space look down -z, so world z 60 becomes view z -60.
  worldToCamera.Get(2, 2) = -1;
  const AABB wholly(Vector3f(0, 0, 60), Vector3f(1, 1, 1));
  // The centre is past 50 but the nearest point is at 50.5 - 1 = 49.5, so the box doesn't count as
  // beyond.
  const AABB straddling(Vector3f(0, 0, 50.5f), Vector3f(1, 1, 1));
  EXPECT_TRUE(IsBeyondShadowDistance(worldToCamera, wholly, 60, 50));
  EXPECT_FALSE(IsBeyondShadowDistance(worldToCamera, straddling, 50.5f, 50));
  // The passed depth counts too: the same box with a depth of 40 is not beyond.
  EXPECT_FALSE(IsBeyondShadowDistance(worldToCamera, wholly, 40, 50));
}

// With an equal test against the base pass values 1, 3, 5 and 7, reference 1 under mask 1 takes
// all four, 3 under 3 takes 3 and 7 (not lightmapped), and 1 under 7 takes just 1 (lightmapped and
// near).
TEST(LightPrePassLights, PassesByLightmappingMode)
{
  struct Row { int lmap, mode, count, ref0, mask0, ref1, mask1; };
  const Row rows[] = {
    {kLightmappingRealtimeOnly, 0, 1, 1, 1, 0, 0},
    {kLightmappingRealtimeOnly, 1, 1, 1, 1, 0, 0},
    {kLightmappingAuto, 0, 1, 3, 3, 0, 0},
    {kLightmappingAuto, 1, 2, 3, 3, 1, 7},
    {kLightmappingBakedOnly, 0, 2, 3, 3, 1, 7},
  };
  for (const Row& r : rows)
  {
    const PrePassLightPasses p = GetPrePassLightPasses(r.lmap, r.mode);
    ASSERT_EQ(p.count, r.count) << r.lmap << "/" << r.mode;
    EXPECT_EQ(p.reference[0], r.ref0);
    EXPECT_EQ(p.readMask[0], r.mask0);
    // For a single pass the second pair in the table is filler, so it isn't compared.
    if (r.count == 2)
    {
      EXPECT_EQ(p.reference[1], r.ref1);
      EXPECT_EQ(p.readMask[1], r.mask1);
    }
  }
}

TEST(LightPrePassLights, ShapesFarFromTheCameraAndQuadsNearIt)
{
  // Range 2, near 0.3: the shape needs the centre beyond 2 * 1.7321 + 0.3003 = 3.7645.
  struct Row { int type; float depth; PrePassLightShape shape; };
  // The depths 3.77 and 3.76 bracket that limit; a directional light gets the quad even at depth
  // 100.
  const Row rows[] = {{kLightPoint, 3.77f, kPrePassShapeSphere}, {kLightPoint, 3.76f, kPrePassShapeQuad}, {kLightSpot, 10, kPrePassShapeCube},
                      {kLightSpot, 1, kPrePassShapeQuad}, {kLightDirectional, 100, kPrePassShapeQuad}};
  for (const Row& r : rows)
    EXPECT_EQ(ChoosePrePassLightShape(r.type, 2.0f, 0.3f, r.depth), r.shape) << r.type << " at " << r.depth;
}

TEST(LightCullingJob, GivesTheInlineResultsOnAWorker)
{
  EnsureMessageSystemReady();
  // A scheduler that already exists is used and left running; just one created here is destroyed
  // at the end.
  const bool ownScheduler = GetJobSchedulerInstance() == nullptr;
  if (ownScheduler)
    CreateJobScheduler(2);
  Lights lights;
  LightManager manager;
  for (int i = 0; i < 40; ++i)
  {
    Light* light = MakeLight(lights.made, i % 3 == 0 ? kLightSpot : kLightPoint, ~0u);
    light->SetRange(1.0f + float(i % 7));
    manager.AddLight(*light);
  }
  Light* sun = MakeLight(lights.made, kLightDirectional, ~0u);
  manager.AddLight(*sun);
  ShadowCullData d;
  // A zero normal with distance 1 gives 1 for every point, so these planes reject nothing.
  for (Plane& p : d.planes)
    p = Plane(0, 0, 0, 1);
  d.planes[0] = Plane(0, 0, 1, 3);   // lights too far behind z = -3 are out
  d.farDistance = 1000;
  d.shadowDistance = 4;

  manager.StartLightCulling(d, false);
  // Taken as a copy, because the list is cleared next and reused by the threaded rounds.
  const std::vector<CulledLight> inlineResult = manager.GetCulledLights();
  manager.ClearCulledLights();
  for (int round = 0; round < 20; ++round)
  {
    manager.StartLightCulling(d, true);
    EXPECT_EQ(manager.IsCullingThreaded(), GetJobSchedulerInstance() != nullptr);
    // The results may be read only after this wait, as the worker may still be filling them.
    manager.WaitForLightCulling();
    const std::vector<CulledLight>& threaded = manager.GetCulledLights();
    ASSERT_EQ(threaded.size(), inlineResult.size());
    for (size_t i = 0; i < threaded.size(); ++i)
    {
      EXPECT_EQ(threaded[i].light, inlineResult[i].light);
      EXPECT_EQ(threaded[i].visible, inlineResult[i].visible);
      EXPECT_EQ(threaded[i].shadowsInRange, inlineResult[i].shadowsInRange);
    }
    // Every other round is never waited for: clearing must wait for the job itself.
    manager.ClearCulledLights();
    manager.StartLightCulling(d, true);
    manager.ClearCulledLights();
    EXPECT_TRUE(manager.GetCulledLights().empty());
  }
  // The manager must let go of the lights while they still exist; they are deleted when the test's
  // scope ends.
  for (Light* light : lights.made)
    manager.RemoveLight(*light);
  // No job is pending here, since each round ends with a clear that waits.
  if (ownScheduler)
    DestroyJobScheduler();
}

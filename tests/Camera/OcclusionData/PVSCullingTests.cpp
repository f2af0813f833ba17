// The culling pass with the engine's own occlusion runtime over visibility data of
// two rooms split at x = 0: a camera in the east room sees only what its row lists.
#include "Camera/CameraTestSupport.h"
#include <algorithm>
#include "Support/AllocationCount.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Camera/OcclusionData/OcclusionPortal.h"
#include "Runtime/Camera/OcclusionData/OcclusionRuntime.h"
#include "BaseClasses/MessageTestSupport.h"
#include "Runtime/Camera/OcclusionData/PVSDataBlock.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Occlusion/OcclusionTestScenes.h"
#include "Runtime/Occlusion/PVSDataWriter.h"
#include "Runtime/Occlusion/PVSQuery.h"

namespace
{
class PVSCullingTest : public CameraFixture
{
protected:
  void TearDown() override
  {
    scene->ReleaseVisibilityData();
    CameraFixture::TearDown();
  }
  // Static objects at the given centres (extent 0.5); rows: east sees eastRow, west westRow.
  void LoadRooms(const std::vector<Vector3f>& centres, const std::vector<int>& eastRow, const std::vector<int>& westRow)
  {
    Occlusion::PVSWriterScene level = OcclusionTestScenes::TwoRoomLevel(20.0f, westRow, eastRow);
    for (uint32_t i = 0; i < centres.size(); ++i)
    {
      Occlusion::PVSWriterObject object;
      for (int k = 0; k < 3; ++k)
      {
        object.minimum[k] = centres[i][k] - 0.5f;
        object.maximum[k] = centres[i][k] + 0.5f;
      }
      object.sourceIndex = i;
      level.objects.push_back(object);
    }
    const std::vector<uint8_t> bytes = Occlusion::WritePVSData(level);
    scene->LoadVisibilityData(bytes.data(), bytes.size());
    scene->Awake(kAwakeDidLoad);
  }
  std::vector<std::string> Cull(Camera& camera, bool useOcclusion) { return CullNames(camera, useOcclusion); }
};

TEST_F(PVSCullingTest, TheEnginesRuntimeIsInstalledFromTheStart)
{
  EXPECT_EQ(GetOcclusionRuntime(), &kPVSOcclusionRuntime);
}

TEST_F(PVSCullingTest, ACameraSeesTheStaticObjectsOfItsRowAndDynamicOnesInItsPlanes)
{
  Camera* east = MakeCamera("east eye", Vector3f(3, 0, 0), Vector3f(3, 0, 1));
  Camera* west = MakeCamera("west eye", Vector3f(-3, 0, 0), Vector3f(-3, 0, 1));
  const std::vector<Vector3f> centres = {Vector3f(3, 0, 6), Vector3f(3.5f, 0, 9), Vector3f(-3, 0, 6)};
  std::vector<PPtr<Renderer>> list;
  for (size_t i = 0; i < centres.size(); ++i)
    list.push_back(PPtr<Renderer>(MakeRenderer(i == 0 ? "lamp" : i == 1 ? "hidden" : "statue", centres[i])));
  MakeRenderer("dynamic", Vector3f(3, 1, 6));
  MakeRenderer("dynamic behind", Vector3f(3, 0, -6));
  UpdateAllRenderersOnUpdateList();
  scene->SetPVSObjects(list);
  LoadRooms(centres, {0}, {2});
  scene->SetQueryMode(1);
  ASSERT_EQ(scene->GetStaticObjectCount(), 3);
  scene->BeginCameraRender();
  ASSERT_TRUE(scene->HasOcclusionQuery());
  EXPECT_EQ(Cull(*east, true), (std::vector<std::string>{"dynamic", "lamp"}));
  EXPECT_EQ(Cull(*east, false), (std::vector<std::string>{"dynamic", "hidden", "lamp"}));
  EXPECT_EQ(Cull(*west, true), (std::vector<std::string>{"statue"}));
  EXPECT_EQ(Cull(*west, false), (std::vector<std::string>{"hidden", "statue"}));
}

TEST_F(PVSCullingTest, DataTheLoaderRefusesLeavesThePlanesAlone)
{
  Camera* camera = MakeCamera("eye", Vector3f(3, 0, 0), Vector3f(3, 0, 1));
  Renderer* lamp = MakeRenderer("lamp", Vector3f(3, 0, 6));
  UpdateAllRenderersOnUpdateList();
  scene->SetPVSObjects({PPtr<Renderer>(lamp)});
  const std::vector<uint8_t> junk(256, 0xAB);
  scene->LoadVisibilityData(junk.data(), junk.size());
  scene->Awake(kAwakeDidLoad);
  EXPECT_EQ(scene->GetStaticObjectCount(), 0);
  scene->BeginCameraRender();
  EXPECT_FALSE(scene->HasOcclusionQuery());
  EXPECT_EQ(Cull(*camera, true), (std::vector<std::string>{"lamp"}));
}

// Two rooms along x joined by a door (portal 0): the camera in the first room sees
// the second room's statue and the ghost walking there only while the door is open.
TEST_F(PVSCullingTest, ADoorClosedByItsPortalHidesTheRoomBehindIt)
{
  Camera* camera = MakeCamera("eye", Vector3f(2, 0, 0), Vector3f(20, 0, 0));
  // Static objects 0-2 have no renderer; 3 is at (5, 0, 0) in room 0, 4 at (15, 1, 0) in room 1.
  Renderer* lamp = MakeRenderer("lamp", Vector3f(5, 0, 0));
  Renderer* statue = MakeRenderer("statue", Vector3f(15, 1, 0));
  MakeRenderer("ghost", Vector3f(15, -1, 0));
  MakeRenderer("visitor", Vector3f(6, 1, 0));
  GameObject* doorObject = MakeObject("door", Vector3f(10, 0, 0));
  OcclusionPortal* door = AddTestComponent<OcclusionPortal>(*doorObject);
  doorObject->Activate();
  door->SetOpen(false);
  UpdateAllRenderersOnUpdateList();
  scene->SetPVSObjects({PPtr<Renderer>(), PPtr<Renderer>(), PPtr<Renderer>(), PPtr<Renderer>(lamp), PPtr<Renderer>(statue)});
  scene->SetPVSPortals({PPtr<OcclusionPortal>(door)});
  const std::vector<uint8_t> bytes = Occlusion::WritePVSData(OcclusionTestScenes::RoomRow(2, {0, 0, 0, 0, 1}, {true}));
  scene->LoadVisibilityData(bytes.data(), bytes.size());
  scene->SetQueryMode(Occlusion::kQueryPortalTraversal);
  scene->Awake(kAwakeDidLoad);
  scene->BeginCameraRender();
  ASSERT_TRUE(scene->HasOcclusionQuery());
  EXPECT_EQ(Cull(*camera, true), (std::vector<std::string>{"lamp", "visitor"}));
  EXPECT_EQ(Cull(*camera, false), (std::vector<std::string>{"ghost", "lamp", "statue", "visitor"}));
  door->SetOpen(true);
  EXPECT_EQ(Cull(*camera, true), (std::vector<std::string>{"ghost", "lamp", "statue", "visitor"}));
  door->SetOpen(false);
  EXPECT_EQ(Cull(*camera, true), (std::vector<std::string>{"lamp", "visitor"}));
  // The ray-sampled walk is stopped by the door too; dynamic boxes are then left to the planes.
  scene->SetQueryMode(Occlusion::kQueryRaySampled);
  EXPECT_EQ(Cull(*camera, true), (std::vector<std::string>{"ghost", "lamp", "visitor"}));
}

// Three rooms in a row and a door in each of the two walls; the data lists the doors'
// components in the other order (portal 0's source entry is the second one), so each data
// portal takes the component its source entry names.
TEST_F(PVSCullingTest, DoorsListedInAnotherOrderOpenTheirOwnPortals)
{
  Camera* camera = MakeCamera("eye", Vector3f(0.5f, -2, 0), Vector3f(30, -2, 0));
  // At the places of the data's static objects 0-2 (one a room, raised by 1 each).
  Renderer* near = MakeRenderer("near", Vector3f(5, -3, 0));
  Renderer* middle = MakeRenderer("middle", Vector3f(15, -2, 0));
  Renderer* far = MakeRenderer("far", Vector3f(25, -1, 0));
  OcclusionPortal* doors[2];
  for (int i = 0; i < 2; ++i)
  {
    GameObject* doorObject = MakeObject(i == 0 ? "first door" : "second door", Vector3f(10.0f + 10.0f * float(i), 0, 0));
    doors[i] = AddTestComponent<OcclusionPortal>(*doorObject);
    doorObject->Activate();
    doors[i]->SetOpen(false);
  }
  UpdateAllRenderersOnUpdateList();
  scene->SetPVSObjects({PPtr<Renderer>(near), PPtr<Renderer>(middle), PPtr<Renderer>(far)});
  scene->SetPVSPortals({PPtr<OcclusionPortal>(doors[1]), PPtr<OcclusionPortal>(doors[0])});
  Occlusion::PVSWriterScene level = OcclusionTestScenes::RoomRow(3, {0, 1, 2}, {true, true});
  level.portalSources = {3 + 1, 3 + 0};
  const std::vector<uint8_t> bytes = Occlusion::WritePVSData(level);
  scene->LoadVisibilityData(bytes.data(), bytes.size());
  scene->SetQueryMode(Occlusion::kQueryPortalTraversal);
  scene->Awake(kAwakeDidLoad);
  scene->BeginCameraRender();
  ASSERT_TRUE(scene->HasOcclusionQuery());
  EXPECT_EQ(doors[0]->GetPortalIndex(), 0);
  EXPECT_EQ(doors[1]->GetPortalIndex(), 1);
  const struct { bool first, second; std::vector<std::string> seen; } cases[] = {
    {false, false, {"near"}},
    {true, false, {"middle", "near"}},
    {true, true, {"far", "middle", "near"}},
    {false, true, {"near"}},
  };
  for (const auto& c : cases)
  {
    doors[0]->SetOpen(c.first);
    doors[1]->SetOpen(c.second);
    EXPECT_EQ(Cull(*camera, true), c.seen) << "first door " << c.first << ", second " << c.second;
  }
}

// Animations that cull by their own box are seen by the cameras' culling passes, the
// occlusion state included: one walking behind the closed door stops being visible at
// the next frame's start, one in the camera's room stays visible.
TEST_F(PVSCullingTest, BoundsCulledAnimationsBehindAClosedDoorAreNotSeen)
{
  Camera* camera = MakeCamera("eye", Vector3f(2, 0, 0), Vector3f(20, 0, 0));
  Renderer* lamp = MakeRenderer("lamp", Vector3f(5, 0, 0));
  Renderer* statue = MakeRenderer("statue", Vector3f(15, 1, 0));
  GameObject* doorObject = MakeObject("door", Vector3f(10, 0, 0));
  OcclusionPortal* door = AddTestComponent<OcclusionPortal>(*doorObject);
  doorObject->Activate();
  door->SetOpen(false);
  auto Animated = [&](const char* name, const Vector3f& position) {
    Animation* animation = AddTestComponent<Animation>(*MakeObject(name, position));
    animation->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
    return animation;
  };
  Animation* behind = Animated("walker behind", Vector3f(15, -1, 0));
  Animation* near = Animated("walker near", Vector3f(6, 1, 0));
  Animation* outside = Animated("walker outside", Vector3f(2, 0, -30));
  UpdateAllRenderersOnUpdateList();
  scene->SetPVSObjects({PPtr<Renderer>(), PPtr<Renderer>(), PPtr<Renderer>(), PPtr<Renderer>(lamp), PPtr<Renderer>(statue)});
  scene->SetPVSPortals({PPtr<OcclusionPortal>(door)});
  const std::vector<uint8_t> bytes = Occlusion::WritePVSData(OcclusionTestScenes::RoomRow(2, {0, 0, 0, 0, 1}, {true}));
  scene->LoadVisibilityData(bytes.data(), bytes.size());
  scene->SetQueryMode(Occlusion::kQueryPortalTraversal);
  scene->Awake(kAwakeDidLoad);
  scene->BeginCameraRender();
  ASSERT_TRUE(scene->HasOcclusionQuery());
  auto Frame = [&](bool useOcclusion) {
    scene->EndVisibilityFrame();
    Cull(*camera, useOcclusion);
    return std::vector<bool>{behind->IsVisible(), near->IsVisible(), outside->IsVisible()};
  };
  Frame(true);
  EXPECT_EQ(Frame(true), (std::vector<bool>{false, true, false}));
  door->SetOpen(true);
  EXPECT_EQ(Frame(true), (std::vector<bool>{true, true, false}));
  door->SetOpen(false);
  Frame(true);
  EXPECT_EQ(Frame(true), (std::vector<bool>{false, true, false}));
  // Without occlusion the planes alone decide.
  EXPECT_EQ(Frame(false), (std::vector<bool>{true, true, false}));
  // A frame no camera culls in leaves every one unseen.
  scene->EndVisibilityFrame();
  scene->EndVisibilityFrame();
  EXPECT_EQ((std::vector<bool>{behind->IsVisible(), near->IsVisible(), outside->IsVisible()}), (std::vector<bool>{false, false, false}));
}
}

namespace
{
// Every frame ends by telling the unseen animations: once its list has grown, the frame's
// end asks the heap for nothing.
TEST_F(PVSCullingTest, AFrameEndTellsUnseenAnimationsWithoutAllocating)
{
  if (!TestSupport::EngineAllocatorServesNew())
    GTEST_SKIP() << "the engine's allocator does not serve new in this build (a sanitizer's does)";
  Camera* camera = MakeCamera("eye", Vector3f(0, 0, 0), Vector3f(20, 0, 0));
  std::vector<Animation*> animations;
  for (int i = 0; i < 40; ++i)
  {
    Animation* animation = AddTestComponent<Animation>(*MakeObject("walker", Vector3f(float(i), 0, 0)));
    animation->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
    animations.push_back(animation);
  }
  UpdateAllRenderersOnUpdateList();
  scene->EndVisibilityFrame();
  Cull(*camera, false);
  ASSERT_TRUE(animations[5]->IsVisible());
  scene->EndVisibilityFrame();
  scene->EndVisibilityFrame();
  ASSERT_FALSE(animations[5]->IsVisible());
  const uint64_t warm = GetThreadAllocationCount();
  for (int frame = 0; frame < 5; ++frame)
    scene->EndVisibilityFrame();
  EXPECT_EQ(GetThreadAllocationCount(), warm);
}
}

// The culling pass with the engine's own occlusion runtime over visibility data of
// two rooms split at x = 0: a camera in the east room sees only what its row lists.
#include "Camera/CameraTestSupport.h"
#include <algorithm>
#include "Runtime/Camera/OcclusionData/OcclusionRuntime.h"
#include "Runtime/Camera/OcclusionData/PVSDataBlock.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Occlusion/OcclusionTestScenes.h"
#include "Runtime/Occlusion/PVSDataWriter.h"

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
}

// The cloth renderer on a counting device: uploads only for a new result or a new
// channel set, missing channels and white colours, bounds from the simulated positions,
// and the pause it holds on its cloth while invisible.
#include "Filters/MeshRenderers/MeshRendererTestSupport.h"
#include "BaseClasses/MessageTestSupport.h"
#include "Platform/Bullet/PhysicsCloth.h"
#include "Runtime/Application/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/MeshRenderers/ClothRenderer.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace
{
// Builds a GameObject at height 5 with an InteractiveCloth and a ClothRenderer, then drives the
// renderer directly through Render, RefreshTransformInfo and the visibility calls. SetUp places a
// fresh PhysicsManager in its slot before a test makes a cloth, and TearDown destroys the objects
// before that manager goes. Step advances the simulation, and Render takes the result the cloth
// holds. The tests read the effect from upload counts, the cloth's pause count and the device's
// draw counter.
class ClothRendererFixture : public MeshRendererFixture
{
protected:
  void SetUp() override
  {
    MeshRendererFixture::SetUp();
    savedRandom = GetLevelRandomState(1);
    physics = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    physics->Reset();
    physicsSlot = std::make_unique<ScopedManagerSlot>(kPhysicsManager, physics);
    physics->Awake(kAwakeNoReason);
  }
  void TearDown() override
  {
    // Objects are kept by instance ID and looked up again here, so one that no longer exists is
    // skipped.
    for (int id : made)
      if (GameObject* go = dynamic_instanceID_cast<GameObject>(id))
        DestroyHierarchy(go);
    // The slot is emptied before the manager it refers to is deleted.
    physicsSlot.reset();
    DeleteObject(physics);
    AccessLevelRandomState(1) = savedRandom;
    MeshRendererFixture::TearDown();
  }
  ClothRenderer* ClothObject(bool withCloth = true)
  {
    GameObject* go = MakeTransformObject("Cloth");
    made.push_back(go->GetInstanceID());
    TransformOf(go)->SetPosition(Vector3f(0, 5, 0));
    go->Activate();
    if (withCloth)
    {
      cloth = AddTestComponent<InteractiveCloth>(*go);
      // Six vertices make a row from x = 0 to 2 and y = 0 to 1, with normals and one uv set but no
      // colours.
      cloth->SetMesh(MakeRowMesh(6)->GetInstanceID());
    }
    return AddTestComponent<ClothRenderer>(*go);
  }
  static ChannelAssignments Channels(uint32_t mask)
  {
    ChannelAssignments c;
    c.channelMask = mask;
    return c;
  }
  void Step()
  {
    // Needs ClothObject() to have run with a cloth, since the member is null otherwise. The
    // cloth's own update comes before the manager's step.
    cloth->FixedUpdate();
    physics->FixedUpdate();
  }
  PhysicsManager* physics = nullptr;
  std::unique_ptr<ScopedManagerSlot> physicsSlot;
  InteractiveCloth* cloth = nullptr;
  std::vector<int> made;
  LevelRandomState savedRandom{};
};

TEST_F(ClothRendererFixture, DrawingTwiceWithoutANewResultUploadsOnce)
{
  ClothRenderer* r = ClothObject();
  const ChannelAssignments c = Channels(kVertexChannelMaskVertex | kVertexChannelMaskNormal);
  r->Render(0, c);
  r->Render(0, c);
  // The first draw uploads and the second reuses that buffer, so there are two draws for one
  // upload.
  EXPECT_EQ(r->GetUploadCount(), 1);
  EXPECT_EQ(Device().counts.vboDraws, 2);
  EXPECT_EQ(cloth->GetResultVertexCount(), 0u);   // taken
  Step();
  r->Render(0, c);
  EXPECT_EQ(r->GetUploadCount(), 2);
  // A pass that reads one more channel needs a new upload.
  r->Render(0, Channels(kVertexChannelMaskVertex | kVertexChannelMaskNormal | kVertexChannelMaskTexCoord0));
  EXPECT_EQ(r->GetUploadCount(), 3);
}

TEST_F(ClothRendererFixture, ChannelsTheClothLacksAreMissingAndColoursWhite)
{
  ClothRenderer* r = ClothObject();
  r->Render(0, Channels(kVertexChannelMaskVertex | kVertexChannelMaskTexCoord0 | kVertexChannelMaskTexCoord1 | kVertexChannelMaskColor));
  // Colours were asked for too and the mesh has none, yet they are not reported: they are filled
  // with white instead.
  EXPECT_EQ(r->GetMissingChannels(), uint32_t(kVertexChannelMaskTexCoord1));
  ASSERT_EQ(cloth->GetColors().size(), cloth->GetRenderVertexSource().size());
  for (const ColorRGBA32& col : cloth->GetColors())
    EXPECT_TRUE(col.r == 255 && col.g == 255 && col.b == 255 && col.a == 255);
}

TEST_F(ClothRendererFixture, BoundsFollowTheSimulatedPositionsInWorldSpace)
{
  ClothRenderer* r = ClothObject();
  r->RefreshTransformInfo();
  const AABB& world = r->GetTransformInfo().worldAABB;
  EXPECT_FLOAT_EQ(world.center.y, 5.5f);   // the row mesh is 0..1 high, moved up to 5
  // The row runs from x = 0 to 2, so half its width is 1.
  EXPECT_FLOAT_EQ(world.extent.x, 1.0f);
  for (int i = 0; i < 20; ++i)
    Step();
  r->Render(0, Channels(kVertexChannelMaskVertex));
  r->RefreshTransformInfo();
  // The centre began at 5.5, so the cloth must have dropped by more than 0.5 in the 20 steps.
  EXPECT_LT(r->GetTransformInfo().worldAABB.center.y, 5.0f);
}

TEST_F(ClothRendererFixture, InvisibleItPausesItsClothAndSeenAgainItResumes)
{
  ClothRenderer* r = ClothObject();
  r->BecameInvisible();
  EXPECT_EQ(cloth->GetPauseCount(), 1);
  EXPECT_TRUE(cloth->GetKitCloth()->IsSleeping());
  r->BecameInvisible();
  EXPECT_EQ(cloth->GetPauseCount(), 1);   // one request however often it is told
  r->SetPauseWhenNotVisible(false);
  r->BecameVisible();   // withdrawn even though pausing was switched off meanwhile
  EXPECT_EQ(cloth->GetPauseCount(), 0);
  EXPECT_FALSE(cloth->GetKitCloth()->IsSleeping());
  // With pausing switched off, going invisible again adds no request.
  r->BecameInvisible();
  EXPECT_EQ(cloth->GetPauseCount(), 0);
}

TEST_F(ClothRendererFixture, WithoutAClothNothingIsDrawnOrPaused)
{
  // The GameObject has the renderer alone, so each call below must cope with finding no cloth.
  ClothRenderer* r = ClothObject(false);
  EXPECT_TRUE(r->GetPauseWhenNotVisible());
  r->Render(0, Channels(kVertexChannelMaskVertex));
  r->BecameInvisible();
  r->BecameVisible();
  EXPECT_EQ(Device().counts.vboDraws, 0);
  EXPECT_EQ(r->GetUploadCount(), 0);
  EXPECT_FALSE(r->IsPausedByVisibility());
}
}

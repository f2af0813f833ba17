// Animations that cull by the renderers of their hierarchy, through the player's frame
// order: the animation step, then the cameras' culling and drawing.
#include "Animation/AnimationTestSupport.h"
#include "Camera/CameraTestSupport.h"
#include "Runtime/Camera/Culling/Culler.h"

namespace
{
class AnimationCullingTest : public CameraFixture
{
protected:
  void SetUp() override
  {
    CameraFixture::SetUp();
    managers = new AnimationManagersInSlots();
  }
  void TearDown() override
  {
    CameraFixture::TearDown();
    for (AnimationClip* clip : clips)
      DestroyObjectImmediate(clip);
    delete managers;
  }
  // A clip scaling the root along x from 1 to 3 over 2 seconds.
  AnimationClip* MakeGrow()
  {
    AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName("grow");
    clip->Awake(kAwakeInstantiateOrCreate);
    clips.push_back(clip);
    AnimationCurve curve;
    Keyframe keys[] = {Keyframe(0, 1, 1, 1), Keyframe(2, 3, 1, 1)};
    curve.Assign(keys, keys + 2);
    clip->SetCurve(EngineString(), ClassID::Transform, 0, EngineString("m_LocalScale.x"), &curve);
    return clip;
  }
  // A renderer-culled Animation playing "grow" on the renderer's object.
  Animation* Animate(BoxTestRenderer& renderer)
  {
    Animation* animation = AddTestComponent<Animation>(*renderer.GetGameObject());
    animation->GetClipList().push_back(PPtr<AnimationClip>(MakeGrow()));
    animation->SetPlayAutomatically(false);
    animation->SetCullingType(kCullBasedOnRenderers);
    animation->Play(EngineString("grow"), kPlayStopSameLayer);
    return animation;
  }
  // One player frame at time t: the animation step, then the cameras.
  void Frame(double t)
  {
    managers->Frame(t);
    RunFrame();
  }
  std::vector<int> CullingRenderers(Animation* animation) { return animation->GetCullingRenderers(); }

  AnimationManagersInSlots* managers = nullptr;
  std::vector<AnimationClip*> clips;
};
}

// Hidden, it is not updated; the frame it comes into view it is updated during the
// culling, so the camera draws it in its pose of that time, not the one it was hidden in.
TEST_F(AnimationCullingTest, AnAnimationComingIntoViewIsDrawnInTheCurrentPoseThatFrame)
{
  Camera* eye = MakeCamera("eye", Vector3f(0, 0, -10), Vector3f(0, 0, 0));
  BoxTestRenderer* box = MakeRenderer("walker", Vector3f(-60, 0, 0));
  Animation* animation = Animate(*box);
  Frame(0.0);
  Frame(0.5);
  EXPECT_FALSE(animation->IsVisible());
  EXPECT_EQ(TransformOf(box->GetGameObject())->GetLocalScale().x, 1.0f);
  // A script's Update moves it into view before the frame's animation step.
  TransformOf(box->GetGameObject())->SetPosition(Vector3f(0, 0, 0));
  Frame(1.0);
  EXPECT_TRUE(animation->IsVisible());
  EXPECT_NEAR(TransformOf(box->GetGameObject())->GetLocalScale().x, 2.0f, 1e-4f);
  ASSERT_EQ(eye->GetVisibleNodes().size(), 1u);
  EXPECT_NEAR(eye->GetVisibleNodes()[0].transformInfo.worldAABB.extent.x, 1.0f, 1e-4f) << "the drawn pose: the box of 0.5 at scale 2";
  EXPECT_NEAR(animation->GetState(EngineString("grow"))->GetTime(), 1.0f, 1e-5f) << "the hidden time was caught up";
  // Out of view again: invisible at the frame after the one that no longer sees it.
  TransformOf(box->GetGameObject())->SetPosition(Vector3f(-60, 0, 0));
  Frame(1.25);
  Frame(1.5);
  EXPECT_FALSE(animation->IsVisible());
  EXPECT_FALSE(animation->IsInManagerList());
  Frame(1.75);
  EXPECT_NEAR(TransformOf(box->GetGameObject())->GetLocalScale().x, 2.5f, 1e-4f) << "hidden: left as the 1.5 s step put it";
}

// A destroyed culling renderer leaves the list, the last entry taking its place; when it
// was the one in view the Animation is hidden from then on.
TEST_F(AnimationCullingTest, ADestroyedCullingRendererLeavesTheListAndItsVisibility)
{
  MakeCamera("eye", Vector3f(0, 0, -10), Vector3f(0, 0, 0));
  BoxTestRenderer* root = MakeRenderer("walker", Vector3f(-60, 0, 0));
  BoxTestRenderer* parts[3];
  for (int i = 0; i < 3; ++i)
  {
    // Children go with the root's hierarchy.
    GameObject* part = MakeTransformObject("part");
    TransformOf(part)->SetParent(TransformOf(root->GetGameObject()));
    TransformOf(part)->SetPosition(i == 0 ? Vector3f(0, 0, 0) : Vector3f(-60, float(i), 0));
    parts[i] = AddTestComponent<BoxTestRenderer>(*part);
    part->Activate();
  }
  Animation* animation = Animate(*root);
  ASSERT_EQ(CullingRenderers(animation),
            (std::vector<int>{root->GetInstanceID(), parts[0]->GetInstanceID(), parts[1]->GetInstanceID(), parts[2]->GetInstanceID()}));
  Frame(0.5);
  ASSERT_TRUE(animation->IsVisible());
  const int kept[] = {root->GetInstanceID(), parts[1]->GetInstanceID(), parts[2]->GetInstanceID()};
  DestroyObjectImmediate(parts[0]);
  EXPECT_EQ(CullingRenderers(animation), (std::vector<int>{kept[0], kept[2], kept[1]}));
  EXPECT_FALSE(animation->IsVisible());
  EXPECT_FALSE(animation->IsInManagerList());
  DestroyObjectImmediate(root);
  EXPECT_EQ(CullingRenderers(animation), (std::vector<int>{kept[1], kept[2]}));
}

// The Animation component through the manager's update: playing, fading, queueing,
// layer weights, the final sample, bindings and culling.
#include "Animation/AnimationTestSupport.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"
#include "Input/InputTestSupport.h"
#include "Support/LogCapture.h"

namespace
{
// Adds a clip that holds one value and a reader for local x, so a blend of states can be checked
// as a single number: weights 0.3 and 0.7 on holds of 10 and 0 read as 3.
class AnimationComponentTest : public AnimationFixture
{
protected:
  // A clip holding local x at a constant value.
  AnimationClip* MakeHold(const char* name, float x, float length = 1)
  {
    AnimationClip* clip = MakeClip(name);
    AnimationCurve curve;
    Keyframe keys[] = {Keyframe(0, x), Keyframe(length, x)};
    curve.Assign(keys, keys + 2);
    // The empty path addresses the object that carries the Animation, which is the one X reads.
    clip->SetCurve(EngineString(), ClassID::Transform, 0, EngineString("m_LocalPosition.x"), &curve);
    return clip;
  }
  static float X(Animation* a) { return Root(a).GetLocalPosition().x; }
};
}

TEST_F(AnimationComponentTest, PlayAdvancesWithTheManagerAndALoopWrapsAtTheEnd)
{
  AnimationClip* slide = MakeSlide("slide", 10, 2);
  slide->SetWrapMode(kWrapLoop);
  Animation* a = MakeAnimated("mover", {slide});
  EXPECT_FALSE(a->GetIsPlaying());
  EXPECT_TRUE(a->Play(EngineString("slide"), kPlayStopSameLayer));
  EXPECT_TRUE(a->IsInManagerList());
  // Frame takes a point in time, not a step. The slide covers 10 units in 2 seconds, so 0.5 s
  // gives 2.5, and 2.5 s is again 0.5 s into the second round.
  Frame(0.5);
  EXPECT_NEAR(X(a), 2.5f, 1e-5f);
  Frame(2.0);   // exactly at the end: wraps to the start
  EXPECT_EQ(a->GetState(EngineString("slide"))->GetWrappedTime(), 0.0f);
  EXPECT_NEAR(X(a), 0.0f, 1e-5f);
  Frame(2.5);
  EXPECT_NEAR(X(a), 2.5f, 1e-5f);
}

TEST_F(AnimationComponentTest, AOnceStateStopsAtItsEndAndIsSampledThereOnceMore)
{
  Animation* a = MakeAnimated("door", {MakeSlide("open", 4, 1)});
  a->Play(EngineString("open"), kPlayStopSameLayer);
  Frame(0.25);
  // Passes the end at 1 s, which stops the state and resets its time and weight. The pose still
  // has to reach the end value, so one last sample is taken there instead of leaving x at the 1.0
  // of the previous frame.
  Frame(1.5);
  AnimationState* state = a->GetState(EngineString("open"));
  EXPECT_FALSE(state->GetEnabled());
  EXPECT_EQ(state->GetWeight(), 0.0f);
  EXPECT_EQ(state->GetTime(), 0.0f);
  EXPECT_NEAR(X(a), 4.0f, 1e-5f);   // the final sample at the end pose
  EXPECT_FALSE(a->GetIsPlaying());
  // Stop then Play starts again at 0; playing a playing state does not rewind it.
  a->Play(EngineString("open"), kPlayStopSameLayer);
  Frame(1.75);
  // The state restarted at 1.5 s and has reached 0.25. A second Play must leave that time alone.
  a->Play(EngineString("open"), kPlayStopSameLayer);
  EXPECT_NEAR(a->GetState(EngineString("open"))->GetTime(), 0.25f, 1e-5f);
}

TEST_F(AnimationComponentTest, LayerWeightsShareWhatHigherLayersLeave)
{
  // A layer takes its share first and the layer below divides the rest. In the first row 0.3 goes
  // to the hold of 10 and 0.7 to the hold of 0, which gives 3.
  const struct { int layerA; float weightA; int layerB; float weightB; float expected; } cases[] = {
    {1, 0.3f, 0, 1.0f, 0.3f * 10},           // 0.3 / 0.7
    {0, 1.0f, 0, 1.0f, 5},                   // one layer: 0.5 each
    {1, 1.0f, 0, 1.0f, 10},                  // the higher layer takes everything
    {0, 0.5f, 0, 0.0f, 10},                  // alone, normalised to 1
  };
  for (auto c : cases)
  {
    Animation* a = MakeAnimated("mix", {MakeHold("ten", 10), MakeHold("zero", 0)});
    AnimationState* ten = a->GetState(EngineString("ten"));
    AnimationState* zero = a->GetState(EngineString("zero"));
    ten->SetLayer(c.layerA);
    zero->SetLayer(c.layerB);
    ten->SetEnabled(true);
    ten->SetWeight(c.weightA);
    zero->SetEnabled(c.weightB > 0);
    zero->SetWeight(c.weightB);
    // Applies the enabled states as they stand, without a frame, so no time passes and no fade
    // alters the weights just set.
    a->Sample();
    EXPECT_NEAR(X(a), c.expected, 1e-4f) << c.layerA << " " << c.weightA;
  }
}

TEST_F(AnimationComponentTest, CrossFadeFadesTheOthersOutAndStopsThem)
{
  Animation* a = MakeAnimated("fade", {MakeHold("ten", 10), MakeHold("zero", 0)});
  // The clips last one second, so without looping they would reach their own end during the test
  // and the stop could not be put down to the fade.
  a->GetState(EngineString("ten"))->SetWrapMode(kWrapLoop);
  a->GetState(EngineString("zero"))->SetWrapMode(kWrapLoop);
  a->Play(EngineString("ten"), kPlayStopSameLayer);
  Frame(0.1);
  EXPECT_NEAR(X(a), 10, 1e-4f);
  a->CrossFade(EngineString("zero"), 1, kPlayStopSameLayer);
  // Half of the one-second fade that began at 0.1, so both weigh 0.5 and x is 0.5 * 10 + 0.5 * 0 =
  // 5.
  Frame(0.6);
  EXPECT_NEAR(X(a), 5, 1e-3f);
  // The fade was over at 1.1. The state that faded to zero is disabled as well, not merely left
  // without weight.
  Frame(1.2);
  EXPECT_FALSE(a->GetState(EngineString("ten"))->GetEnabled());
  EXPECT_NEAR(X(a), 0, 2e-3f);   // the stopped state's final sample weighs 0.0001
}

TEST_F(AnimationComponentTest, QueuedClonesStartWhenTheClipsBeforeThemEnd)
{
  Animation* a = MakeAnimated("queue", {MakeSlide("first", 1, 1), MakeHold("second", 7)});
  a->Play(EngineString("first"), kPlayStopSameLayer);
  // Returns a separate state made for the queue. It stays disabled until "first" has ended, and
  // IsPlaying finds it under the name "second" from then on.
  AnimationState* clone = a->CrossFadeQueued(EngineString("second"), 0, 0, kPlayStopSameLayer);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetName(), "second - Queued Clone");
  EXPECT_FALSE(clone->GetEnabled());
  EXPECT_FALSE(a->IsPlaying(EngineString("second")));
  Frame(0.5);
  EXPECT_FALSE(clone->GetEnabled());
  Frame(1.2);   // first ended: the clone starts
  EXPECT_TRUE(clone->GetEnabled());
  EXPECT_TRUE(a->IsPlaying(EngineString("second")));
  Frame(1.3);
  EXPECT_NEAR(X(a), 7, 1e-4f);
  // Stopped by its parent's name, not its own; then destroyed at the next update.
  a->StopByName(EngineString("second - Queued Clone"));
  EXPECT_TRUE(clone->GetEnabled());
  a->StopByName(EngineString("second"));
  // Read after the stop and before the next update, because stopping the clone does not remove it
  // yet. The update destroys it, so the clone pointer must not be used after that frame.
  const int before = a->GetStateCount();
  Frame(1.4);
  EXPECT_EQ(a->GetStateCount(), before - 1);
}

TEST_F(AnimationComponentTest, UnknownNamesAndForeignStatesAreReported)
{
  Animation* a = MakeAnimated("errors", {MakeHold("only", 1)});
  Animation* other = MakeAnimated("other", {MakeHold("elsewhere", 1)});
  LogCapture log;
  // Play returns true even though the name is unknown; the log message is what reports the
  // problem.
  EXPECT_TRUE(a->Play(EngineString("missing"), kPlayStopSameLayer));
  EXPECT_EQ(log.Count("The animation state missing could not be played because it couldn't be found!"), 1u);
  // The state exists but belongs to another component. Playing it is refused with a message, and
  // the queued variant below returns null instead of a clone.
  a->CrossFadeState(*other->GetState(EngineString("elsewhere")), 0, 0, true);
  EXPECT_EQ(log.Count("could not be played because it is not attached to the animation component!"), 1u);
  EXPECT_EQ(a->CrossFadeQueuedState(*other->GetState(EngineString("elsewhere")), 0, 0, 0), nullptr);
}

TEST_F(AnimationComponentTest, ClipsWithoutLengthGiveNoNaN)
{
  // A single event at 0 makes the range 0 to 0. A clip with nothing in it would not do, as its
  // range falls back to 0 to 1.
  AnimationClip* point = MakeClip("point");
  AnimationEvent e;
  e.time = 0;
  e.functionName = "Nothing";
  point->AddEvent(e);
  Animation* a = MakeAnimated("point", {point});
  AnimationState* state = a->GetState(EngineString("point"));
  EXPECT_EQ(state->GetLength(), 0.0f);
  // Dividing by the length would give 0 / 0 here, so a length of zero has to yield 0 instead.
  EXPECT_EQ(state->GetNormalizedTime(), 0.0f);
  EXPECT_EQ(state->GetNormalizedSpeed(), 0.0f);
  // Looping wraps the time by the length, which is the other place where a zero length could
  // produce a NaN.
  state->SetWrapMode(kWrapLoop);
  a->SyncLayer(0);
  a->Play(EngineString("point"), kPlayStopSameLayer);
  Frame(0.5);
  EXPECT_FALSE(std::isnan(state->GetWrappedTime()));
  EXPECT_FALSE(std::isnan(state->GetSyncedSpeed()));
}

TEST_F(AnimationComponentTest, BindingsReachChildrenComponentFieldsAndMaterialsAndDropTheRest)
{
  Animation* a = MakeAnimated("rig", {});
  GameObject* child = MakeTransformObject("arm", &Root(a));
  Light* light = AddTestComponent<Light>(*child);
  AnimationClip* clip = MakeClip("rig");
  AnimationCurve ramp;
  Keyframe keys[] = {Keyframe(0, 0, 2, 2), Keyframe(1, 2, 2, 2)};
  ramp.Assign(keys, keys + 2);
  clip->SetCurve(EngineString("arm"), ClassID::Transform, 0, EngineString("m_LocalPosition.y"), &ramp);
  clip->SetCurve(EngineString("arm"), ClassID::Light, 0, EngineString("m_Intensity"), &ramp);
  clip->SetCurve(EngineString("nobody"), ClassID::Transform, 0, EngineString("m_LocalPosition.x"), &ramp);
  clip->SetCurve(EngineString("arm"), ClassID::Light, 0, EngineString("m_Type"), &ramp);   // an int: no binding
  clip->SetCurve(EngineString("arm"), ClassID::Light, 0, EngineString("m_Nothing"), &ramp);
  a->AddClip(*clip, EngineString("rig"), INT_MIN, INT_MAX, false);
  a->Play(EngineString("rig"), kPlayStopSameLayer);
  Frame(0.25);
  // Two of the five curves bind. The path "nobody" has no object, m_Type is not a float and
  // m_Nothing is not a field; these are dropped without disturbing the others.
  ASSERT_EQ(a->GetBoundCurves().size(), 2u);
  EXPECT_NEAR(TransformOf(child)->GetLocalPosition().y, 0.5f, 1e-5f);
  EXPECT_NEAR(light->GetIntensity(), 0.5f, 1e-5f);
  // Lists the transforms that transform curves write to. The light's curve is on the same object
  // but adds no entry.
  EXPECT_EQ(a->GetAffectedTransforms().size(), 1u);
  EXPECT_EQ(a->GetAffectedTransforms()[0], TransformOf(child));
  EXPECT_EQ(a->GetTransformChangeMask(), 1);
  // The light goes: the bindings are cleared and rebuilt without it.
  DestroyObjectImmediate(light);
  // The bindings go as soon as the component is destroyed, before another frame could write into
  // it. The next frame builds them again from the clip.
  EXPECT_TRUE(a->GetBoundCurves().empty());
  Frame(0.5);
  EXPECT_EQ(a->GetBoundCurves().size(), 1u);
  EXPECT_NEAR(TransformOf(child)->GetLocalPosition().y, 1.0f, 1e-5f);

  // Material attributes.
  MeshRenderer* renderer = AddTestComponent<MeshRenderer>(*child);
  // A leading "[n]." picks the material, and without it material 0 is meant. Scale and offset
  // share one vector, so scale.x is component 0 and offset.y is component 3. The last two rows
  // fail on an unknown component letter and on a missing dot after the bracket.
  const struct { const char* attribute; bool binds; UInt32 type; int component; int material; } materials[] = {
    {"[1]._Color.a", true, kBindMaterialColor, 3, 1},
    {"_MainTex.offset.y", true, kBindMaterialScaleOffset, 3, 0},
    {"_MainTex.scale.x", true, kBindMaterialScaleOffset, 0, 0},
    {"_MainTex.rotation", true, kBindMaterialTextureRotation, 0, 0},
    {"_Color.r", true, kBindMaterialColor, 0, 0},
    {"_Shininess", true, kBindMaterialFloat, 0, 0},
    {"_Color.q", false, 0, 0, 0},
    {"[2]_Color", false, 0, 0, 0},
  };
  for (auto m : materials)
  {
    BoundCurve bound;
    ASSERT_EQ(ResolveAttribute(ClassID::Material, *renderer, EngineString(m.attribute), bound), m.binds) << m.attribute;
    if (!m.binds)
      continue;
    // The type packs two values: the kind in its low four bits and the component in its top four.
    EXPECT_EQ(bound.type & 15, m.type) << m.attribute;
    EXPECT_EQ(int(bound.type >> 28), m.component) << m.attribute;
    // For a material binding the target holds the material's index instead of an address, so it
    // must not be dereferenced.
    EXPECT_EQ(int(intptr_t(bound.target)), m.material) << m.attribute;
  }
}

// Each of the three Transform attributes adds its change bit; a float curve on another
// field of a Transform (a stored record, as SetCurve turns these into vector curves) adds none.
TEST_F(AnimationComponentTest, TheTransformChangeMaskHasTheBitsOfTheAnimatedAttributesOnly)
{
  const struct { const char* attribute; int mask; } cases[] = {
    {"m_LocalRotation", 2}, {"m_LocalPosition", 1}, {"m_LocalScale", 8}, {"m_LocalPosition.x", 0}, {"m_LocalScale.z", 0},
  };
  for (const auto& c : cases)
  {
    Animation* a = MakeAnimated("rig", {});
    AnimationClip* clip = MakeClip("rig");
    Keyframe keys[] = {Keyframe(0, 1), Keyframe(1, 1)};
    // The mask selects the kind of record: 2 a rotation, 1 or 8 a vector, 0 a float curve whose
    // attribute is the name in the table.
    if (c.mask == 2)
    {
      QuaternionCurve record;
      record.curve.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
      record.curve.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(0, 0, 0, 1)));
      clip->GetRotationCurves().push_back(record);
    }
    else if (c.mask != 0)
    {
      Vector3Curve record;
      record.curve.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(1, 1, 1)));
      record.curve.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(1, 1, 1)));
      (c.mask == 1 ? clip->GetPositionCurves() : clip->GetScaleCurves()).push_back(record);
    }
    else
    {
      FloatCurve record;
      record.attribute = c.attribute;
      record.classID = ClassID::Transform;
      record.curve.Assign(keys, keys + 2);
      clip->GetFloatCurves().push_back(record);
    }
    // The records were pushed straight into the clip's lists, so the clip is told of the change
    // before it is added.
    clip->NotifyStates();
    a->AddClip(*clip, EngineString("rig"), INT_MIN, INT_MAX, false);
    a->Play(EngineString("rig"), kPlayStopSameLayer);
    Frame(0.25);
    // Even the rows with mask 0 bind and count their transform as affected; what they lack is the
    // change bit.
    ASSERT_EQ(a->GetBoundCurves().size(), 1u) << c.attribute;
    EXPECT_EQ(a->GetTransformChangeMask(), c.mask) << c.attribute;
    EXPECT_EQ(a->GetAffectedTransforms().size(), 1u) << c.attribute;
  }
}

TEST_F(AnimationComponentTest, TheBindingHashTakesBytesAsSigned)
{
  // Two empty strings hash to 2 for class 0 and class 1 alike.
  EXPECT_EQ(ComputeBindingHash(EngineString(), EngineString(), 0), 2u);
  EXPECT_EQ(ComputeBindingHash(EngineString(), EngineString(), 1), 2u);
  // "\xE9" as a signed byte is -23: the hash is 0xFFFFFFE9 folded.
  const UInt32 h = ComputeBindingHash(EngineString("\xE9"), EngineString(), 0);
  UInt32 expected = UInt32(-23);
  // Folds the top four bits back into the low byte: 0xFFFFFFE9 ^ 0xF00000F0 = 0x0FFFFF19. An
  // unsigned byte would start as 0xE9, have nothing in the top bits and stay 0xE9, so the two
  // readings give different hashes.
  UInt32 g = expected & 0xF0000000u;
  expected ^= g | (g >> 24);
  EXPECT_EQ(h, expected);
}

TEST_F(AnimationComponentTest, AnimatePhysicsMovesToTheFixedStepList)
{
  Animation* a = MakeAnimated("body", {MakeSlide("drop", 1, 1)});
  a->Play(EngineString("drop"), kPlayStopSameLayer);
  a->SetAnimatePhysics(true);
  Frame(0.5);   // not a fixed step: nothing moves
  EXPECT_EQ(X(a), 0.0f);
  // The true list is the one run at fixed steps. The component has to leave one list on entering
  // the other, or it would be advanced twice.
  EXPECT_FALSE(manager->GetList(true).empty());
  EXPECT_TRUE(manager->GetList(false).empty());
  a->SetAnimatePhysics(false);
  // The same time as the frame before, yet x reaches 0.5: the skipped frame did not use up the
  // state's time.
  Frame(0.5);
  EXPECT_NEAR(X(a), 0.5f, 1e-5f);
}

TEST_F(AnimationComponentTest, RendererCullingKeepsHiddenAnimationsOutOfTheLists)
{
  Animation* a = MakeAnimated("culled", {MakeSlide("walk", 1, 1)});
  AddTestComponent<MeshRenderer>(*a->GetGameObjectPtr());
  a->SetCullingType(kCullBasedOnRenderers);
  a->Play(EngineString("walk"), kPlayStopSameLayer);
  EXPECT_EQ(a->GetCullingRenderers().size(), 1u);
  // Nothing has drawn the new renderer, so the animation counts as hidden. It is playing but stays
  // out of the manager's lists, and the frame below does not move it.
  EXPECT_FALSE(a->IsVisible());
  EXPECT_FALSE(a->IsInManagerList());
  Frame(0.5);
  EXPECT_EQ(X(a), 0.0f);
  // A second renderer-culled Animation above it in the hierarchy turns its own culling off.
  Animation* parent = MakeAnimated("parent", {MakeSlide("sway", 1, 1)});
  TransformOf(a->GetGameObjectPtr())->SetParent(&Root(parent));
  LogCapture log;
  parent->SetCullingType(kCullBasedOnRenderers);
  // The conflict is resolved on the parent, which falls back to animating at all times and logs a
  // single message; the child keeps its own culling.
  parent->Play(EngineString("sway"), kPlayStopSameLayer);
  EXPECT_EQ(parent->GetCullingType(), kCullAlwaysAnimate);
  EXPECT_EQ(log.Count("Multiple visibility culling animations in the same hierarchy"), 1u);
  // Bounds culling: no camera sees anything here.
  a->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
  EXPECT_EQ(a->GetCullingType(), kCullBasedOnUserBounds);
  EXPECT_EQ(a->GetLocalBounds().extent, Vector3f(1, 1, 1));
  // Going back to the clips' bounds discards the ones set by hand, so the extent is zero again.
  a->SetCullingType(kCullBasedOnClipBounds);
  EXPECT_EQ(a->GetLocalBounds().extent, Vector3f(0, 0, 0));
}

TEST_F(AnimationComponentTest, StateTimesFadesAndWrapModes)
{
  Animation* a = MakeAnimated("states", {MakeSlide("clip", 1, 1)});
  AnimationState* s = a->GetState(EngineString("clip"));
  // Default mode: not clamped, the wrapped time runs past the end until the state stops.
  s->SetWrapMode(kWrapDefault);
  // The fade-in is over at 0.3, so the weight is full at 0.5. The same length before the end
  // starts the fade-out at 1 - 0.3 = 0.7.
  a->CrossFade(EngineString("clip"), 0.3f, kPlayStopSameLayer);   // fade-out length 0.3
  Frame(0.5);
  EXPECT_EQ(s->GetWeight(), 1.0f);
  Frame(0.8);   // 0.1 into the fade-out before the end
  EXPECT_LT(s->GetWeight(), 1.0f);
  Frame(1.05);   // the fade-out ended at the end: the state stopped
  EXPECT_FALSE(s->GetEnabled());
  EXPECT_EQ(s->GetWeight(), 0.0f);
  // Lets a frame pass while the state is stopped, so the fade below is measured from 1.4.
  Frame(1.4);
  // A second fade to the same target never slows the first.
  s->SetEnabled(true);
  s->SetWeight(1);
  s->SetWeightTarget(0, 0.5f, false);
  s->SetWeightTarget(0, 2.0f, false);
  // 0.25 s after 1.4. The first fade loses 2 per second and leaves 0.5; the slower second one
  // would have left 0.875.
  Frame(1.65);
  EXPECT_NEAR(s->GetWeight(), 0.5f, 1e-4f);
  // Clamp forever holds the last frame and never stops; with a negative speed once ends at the start.
  s->SetWrapMode(kWrapClampForever);
  s->SetWeightImmediate(1, false);
  s->SetTime(0.9f);
  // 3.35 s after the last frame, which takes the state far beyond its one-second clip. The wrapped
  // time stays at the end and the state remains enabled.
  Frame(5);
  EXPECT_TRUE(s->GetEnabled());
  EXPECT_EQ(s->GetWrappedTime(), 1.0f);
  s->SetWrapMode(kWrapOnce);
  s->SetSpeed(-1);
  // Runs backwards from 0.5 for a whole second, so it passes the start, which is the end for a
  // negative speed.
  s->SetTime(0.5f);
  Frame(6);
  EXPECT_FALSE(s->GetEnabled());
  EXPECT_NEAR(X(a), 0.0f, 1e-4f);   // the final sample at the start
}

TEST_F(AnimationComponentTest, SettingsReadBackDirectlyAndByName)
{
  AnimationClip* clip = MakeSlide("walk", 1, 1);
  Animation* a = MakeAnimated("stored", {clip});
  a->SetClip(clip->GetInstanceID());
  a->SetWrapMode(kWrapPingPong);
  a->SetAnimatePhysics(true);
  // Also changes the culling type, which is why the copies are expected to use the user's bounds
  // although no culling type is set here.
  a->SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
  MemoryStreamBuffer bytes = WriteObjectDirect(*a);
  TypeTree tree = ObjectTypeTree(*a);
  const std::string dump = TypeTreeToString(tree).c_str();
  for (const char* field : {"m_Animation", "m_Animations", "m_WrapMode", "m_PlayAutomatically", "m_AnimatePhysics", "m_CullingType", "m_UserAABB"})
    EXPECT_NE(dump.find(field), std::string::npos) << field;
  // The first copy reads the bytes in their known layout, the second matches fields through the
  // type tree; both have to give the same settings.
  for (int kind = 0; kind < 2; ++kind)
  {
    GameObject* go = MakeTransformObject("back");
    objects.push_back(go);
    Animation* back = AddTestComponent<Animation>(*go);
    if (kind == 0)
      ReadObjectDirect(*back, bytes);
    else
      ReadObjectSafely(*back, tree, bytes);
    EXPECT_EQ(back->GetClipInstanceID(), clip->GetInstanceID()) << kind;
    // Stops here if the list of clips did not come back with exactly one entry.
    ASSERT_EQ(back->GetClipCount(), 1) << kind;
    EXPECT_EQ(back->GetWrapMode(), kWrapPingPong) << kind;
    EXPECT_TRUE(back->GetAnimatePhysics()) << kind;
    EXPECT_FALSE(back->GetPlayAutomatically()) << kind;
    EXPECT_EQ(back->GetCullingType(), kCullBasedOnUserBounds) << kind;
    EXPECT_EQ(back->GetLocalBounds().extent, Vector3f(4, 5, 6)) << kind;
  }
}

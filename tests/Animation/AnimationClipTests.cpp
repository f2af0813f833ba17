// AnimationClip: its range, curve editing with its refusals, events, cropping and its
// stored form in every archive kind (plain and compressed rotations).
#include "Animation/AnimationTestSupport.h"
#include "Input/InputTestSupport.h"
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Support/LogCapture.h"

namespace
{
class AnimationClipTest : public AnimationFixture
{
protected:
  // Builds a curve with two keys. Assign takes a begin and an end pointer, so keys + 2 is one past
  // the last key.
  static AnimationCurve Line(float t0, float v0, float t1, float v1)
  {
    AnimationCurve c;
    Keyframe keys[] = {Keyframe(t0, v0), Keyframe(t1, v1)};
    c.Assign(keys, keys + 2);
    return c;
  }
  static AnimationEvent Event(float time, const char* name)
  {
    AnimationEvent e;
    e.time = time;
    e.functionName = name;
    return e;
  }
};
}

TEST_F(AnimationClipTest, RangeComesFromKeysAndEventsOrIsZeroToOne)
{
  AnimationClip* empty = MakeClip("empty");
  EXPECT_EQ(empty->GetRange(), std::make_pair(0.0f, 1.0f));
  AnimationClip* events = MakeClip("events");
  events->AddEvent(Event(2, "f"));
  // It must add nothing to the range: the single event at 2 gives both the start and the end.
  events->GetFloatCurves().emplace_back();   // a curve without keys
  // The curve list was changed directly, so the clip has to be told; edits through SetCurve below
  // need no such call.
  events->NotifyStates();
  EXPECT_EQ(events->GetRange(), std::make_pair(2.0f, 2.0f));
  AnimationClip* late = MakeClip("late");
  AnimationCurve line = Line(2, 0, 3, 1);
  late->SetCurve(EngineString("a"), 108, 0, EngineString("m_Intensity"), &line);
  // The length is the end of the range, not its extent: keys at 2 and 3 give 3, not 1.
  EXPECT_EQ(late->GetLength(), 3.0f);
  // Dropping the curves must also drop the range derived from them, otherwise 2 to 3 would still
  // be reported.
  late->ClearCurves();
  EXPECT_EQ(late->GetRange(), std::make_pair(0.0f, 1.0f));
}

TEST_F(AnimationClipTest, SetCurveMergesTransformComponentsAndRefusesWhatItCannotSet)
{
  AnimationClip* clip = MakeClip("edit");
  AnimationCurve x = Line(0, 1, 1, 2), y = Line(0, 3, 1, 4);
  // Components for the same path collect in one vector curve, so x and y of "arm" share a record
  // and "leg" gets the second. The attribute is accepted with or without its "m_" prefix.
  clip->SetCurve(EngineString("arm"), 4, 0, EngineString("localPosition.x"), &x);
  clip->SetCurve(EngineString("arm"), 4, 0, EngineString("localPosition.y"), &y);
  clip->SetCurve(EngineString("leg"), 4, 0, EngineString("m_LocalPosition.z"), &x);
  ASSERT_EQ(clip->GetPositionCurves().size(), 2u);
  // The component that was not set stays zero: x gives 2, y gives 4, z gives 0.
  EXPECT_EQ(clip->GetPositionCurves()[0].curve.GetKey(1).value, Vector3f(2, 4, 0));
  clip->SetCurve(EngineString("arm"), 4, 0, EngineString("m_LocalEulerAngles.x"), &x);
  EXPECT_EQ(clip->GetFloatCurves().size(), 1u);   // not a transform curve: a float curve of class 4
  clip->SetCurve(EngineString("arm"), 114, 7, EngineString("speed"), &x);
  // Differs from the curve before it only in the third argument, 7 against 8, and that is enough
  // to keep the two apart: 1 + 2 = 3 float curves.
  clip->SetCurve(EngineString("arm"), 114, 8, EngineString("speed"), &x);
  EXPECT_EQ(clip->GetFloatCurves().size(), 3u);

  // Each row is a call that SetCurve refuses, with its exact message. A vector curve cannot lose a
  // single component, so the last three rows pass no curve together with a component name.
  const struct { int classID; const char* attribute; bool withCurve; const char* message; } refusals[] = {
    {-1, "m_LocalPosition.x", true, "Can't assign curve because the type does not inherit from Component."},
    {4, "m_LocalScale", true, "Can't assign curve because m_LocalScale is not a valid Transform property."},
    {4, "m_LocalRotation.x", false, "Can't remove individual animation rotation curve m_LocalRotation.x you must remove the entire animation curve with m_LocalRotation."},
    {4, "localPosition.y", false, "Can't remove individual position animation curve localPosition.y you must remove the entire animation curve with m_LocalPosition."},
    {4, "m_LocalScale.z", false, "Can't remove individual scale animation curve m_LocalScale.z you must remove the entire animation curve with m_LocalScale."},
  };
  for (auto r : refusals)
  {
    // A new capture per row keeps the count at one even though the calls run on the same clip.
    LogCapture log;
    clip->SetCurve(EngineString("arm"), r.classID, 0, EngineString(r.attribute), r.withCurve ? &x : nullptr);
    EXPECT_EQ(log.Count(r.message), 1u) << r.attribute;
  }
  ASSERT_EQ(clip->GetScaleCurves().size(), 1u);   // the refused scale curve left an empty record
  EXPECT_EQ(clip->GetScaleCurves()[0].curve.GetKeyCount(), 0);
  // The name without a component and without a curve removes the whole vector curve for "arm"; the
  // one for "leg" stays.
  clip->SetCurve(EngineString("arm"), 4, 0, EngineString("m_LocalPosition"), nullptr);
  EXPECT_EQ(clip->GetPositionCurves().size(), 1u);
  EXPECT_EQ(clip->GetPositionCurves()[0].path, "leg");
}

TEST_F(AnimationClipTest, EventsKeepTimeOrderWithTheNewestFirstAtEqualTimes)
{
  AnimationClip* clip = MakeClip("events");
  clip->AddEvent(Event(1, "A"));
  clip->AddEvent(Event(0.5f, "B"));
  clip->AddEvent(Event(1, "C"));
  ASSERT_EQ(clip->GetEvents().size(), 3u);
  EXPECT_EQ(clip->GetEvents()[0].functionName, "B");
  // C goes in front of A because a new event is placed before those with the same time, while B
  // sorts first by its earlier time.
  EXPECT_EQ(clip->GetEvents()[1].functionName, "C");
  EXPECT_EQ(clip->GetEvents()[2].functionName, "A");
}

TEST_F(AnimationClipTest, CropKeepsTheFrameRangeAndDropsCurvesWithNothingLeft)
{
  AnimationClip* clip = MakeClip("crop");
  clip->SetFrameRate(10);
  AnimationCurve ramp;
  // At 10 frames per second the key of frame f lies at f / 10 seconds and has the value f, so a
  // value names its original frame.
  for (int f = 0; f <= 20; ++f)
    ramp.AddKey(Keyframe(float(f) / 10, float(f)));
  AnimationCurve single;
  single.AddKey(Keyframe(0, 1));
  clip->SetCurve(EngineString(), 108, 0, EngineString("m_Intensity"), &ramp);
  clip->SetCurve(EngineString(), 108, 0, EngineString("m_Range"), &single);
  clip->AddEvent(Event(1.5f, "e"));
  // The bounds are given in reverse and still select frames 5 to 10. Times are moved to begin at
  // zero, so the key from 1.0 s ends up at 0.5 s. The curve with a single key at 0 has nothing in
  // that range and is removed.
  clip->CropToFrames(10, 5, false);
  ASSERT_EQ(clip->GetFloatCurves().size(), 1u);
  const AnimationCurve& kept = clip->GetFloatCurves()[0].curve;
  EXPECT_EQ(kept.GetKey(0).value, 5.0f);
  EXPECT_EQ(kept.GetKeys().back().value, 10.0f);
  EXPECT_NEAR(kept.GetKeys().back().time, 0.5f, 1e-6f);
  // Cropping neither moves nor removes events, even one beyond the new end.
  EXPECT_EQ(clip->GetEvents()[0].time, 1.5f);
}

TEST_F(AnimationClipTest, StoredFormsReadBackInEveryArchiveKindPlainCompressedAndByteSwapped)
{
  for (bool compressed : {false, true})
  {
    AnimationClip* clip = MakeClip("gate");
    clip->SetCompressed(compressed);
    clip->SetFrameRate(30);
    clip->SetWrapMode(2);
    clip->SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    // Together these turn from no rotation to 90 degrees about y, as the sine and cosine of 45
    // degrees are both about 0.7071.
    AnimationCurve w = Line(0, 1, 1, 0.70710677f), y = Line(0, 0, 1, 0.70710677f);
    clip->SetCurve(EngineString("Hinge"), 4, 0, EngineString("m_LocalRotation.w"), &w);
    clip->SetCurve(EngineString("Hinge"), 4, 0, EngineString("m_LocalRotation.y"), &y);
    AnimationCurve slide = Line(0, 0, 0.5f, 2);
    clip->SetCurve(EngineString("Hinge"), 4, 0, EngineString("m_LocalPosition.x"), &slide);
    clip->SetCurve(EngineString(), 21, 0, EngineString("_Color.r"), &slide);
    AnimationEvent e = Event(1, "OnGateOpen");
    e.data = "open";
    e.intParameter = 3;
    clip->AddEvent(e);

    MemoryStreamBuffer bytes = WriteObjectDirect(*clip);
    TypeTree tree = ObjectTypeTree(*clip);
    // The same clip as a big-endian file stores it (compressed keys and all).
    MemoryStreamBuffer swappedBytes = bytes;
    size_t swappedEnd = 0;
    SwapToBigEndian(tree, swappedBytes, swappedEnd);
    // The swap walks the bytes by the type tree, so ending exactly at the size shows that the tree
    // accounts for the whole stream.
    ASSERT_EQ(swappedEnd, swappedBytes.size());
    for (int kind = 0; kind < 3; ++kind)
    {
      // A new clip per read, so a value left over from an earlier kind cannot hide a field that
      // was not read.
      AnimationClip* back = MakeClip("back");
      if (kind == 0)
        ReadObjectDirect(*back, bytes);
      else if (kind == 1)
        ReadObjectSafely(*back, tree, bytes);
      else
        ReadObjectSwapped(*back, swappedBytes);
      SCOPED_TRACE(testing::Message() << "compressed " << compressed << " kind " << kind);
      EXPECT_STREQ(back->GetName(), "gate");
      EXPECT_EQ(back->GetFrameRate(), 30.0f);
      EXPECT_EQ(back->GetWrapMode(), 2);
      EXPECT_EQ(back->GetLocalBounds().extent, Vector3f(4, 5, 6));
      ASSERT_EQ(back->GetRotationCurves().size(), 1u);
      const AnimationCurveQuat& r = back->GetRotationCurves()[0].curve;
      ASSERT_EQ(r.GetKeyCount(), 2);
      EXPECT_EQ(back->GetRotationCurves()[0].path, "Hinge");
      // Compressed rotations are rounded and get a tolerance; a plain one has to come back bit for
      // bit. The key time is exact in both.
      EXPECT_NEAR(r.GetKey(1).value.y, 0.70710677f, compressed ? 0.003f : 0.0f);
      EXPECT_EQ(r.GetKey(1).time, 1.0f);
      ASSERT_EQ(back->GetPositionCurves().size(), 1u);
      EXPECT_EQ(back->GetPositionCurves()[0].curve.GetKey(1).value.x, 2.0f);
      ASSERT_EQ(back->GetFloatCurves().size(), 1u);
      EXPECT_EQ(back->GetFloatCurves()[0].attribute, "_Color.r");
      EXPECT_EQ(back->GetFloatCurves()[0].classID, 21);
      ASSERT_EQ(back->GetEvents().size(), 1u);
      EXPECT_EQ(back->GetEvents()[0].functionName, "OnGateOpen");
      EXPECT_EQ(back->GetEvents()[0].data, "open");
      EXPECT_EQ(back->GetEvents()[0].intParameter, 3);
    }
    // A compressed clip stores no plain rotation curves and an uncompressed one no compressed ones.
    std::string dump = TypeTreeToString(tree).c_str();
    // The tree describes fields rather than contents, so both names occur in it whether or not the
    // clip is compressed.
    EXPECT_NE(dump.find("m_CompressedRotationCurves"), std::string::npos);
    EXPECT_NE(dump.find("QuaternionCurve"), std::string::npos);
  }
}

TEST_F(AnimationClipTest, CompressingLogsNegativeTimesOncePerCall)
{
  AnimationClip* clip = MakeClip("early");
  AnimationCurve early = Line(-0.5f, 1, 1, 1);
  clip->SetCurve(EngineString("a"), 4, 0, EngineString("m_LocalRotation.w"), &early);
  // The second curve with a negative key proves that the message is logged per call and not per
  // curve.
  clip->SetCurve(EngineString("b"), 4, 0, EngineString("m_LocalRotation.w"), &early);
  std::vector<CompressedAnimationCurve> out;
  LogCapture log;
  clip->CompressRotationCurves(out);
  EXPECT_EQ(log.Count("Animation Clip early contains negative time keys."), 1u);
  clip->DecompressRotationCurves(out);
  // The stored times start at zero, so the curve moves by 0.5: -0.5 becomes 0 and 1 becomes 1.5,
  // which keeps the spacing of the keys.
  EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKey(0).time, 0.0f);
  EXPECT_EQ(clip->GetRotationCurves()[0].curve.GetKey(1).time, 1.5f);
}

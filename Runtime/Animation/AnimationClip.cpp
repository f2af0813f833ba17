/*
 * Holds a clip's curves and events, edits them, and loads and saves them. Rotation, position and
 * scale curves are kept as whole quaternions or vectors, one record per path, while other animated
 * values are single float curves. The time range is computed on demand and cached; NotifyStates
 * marks it stale and tells the AnimationStates in m_StateList that the clip changed. Events stay
 * sorted by time, which GetRange relies on.
 */
#include "Runtime/Animation/AnimationClip.h"
#include <algorithm>
#include <limits>
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/PPtrTypeNames.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(AnimationClip, &AnimationClip::InitializeClass, nullptr)

namespace
{
  // The inverted range serves twice: as the mark of a cache to recompute, and as the start value
  // for min and max, since the first real range replaces both ends.
  const float kInf = std::numeric_limits<float>::infinity();
  const std::pair<float, float> kStaleRange(kInf, -kInf);

  bool StartsWith(const EngineString& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }
}

// The cached hash is not transferred; it is derived from path, attribute and class when a key is
// made.
template<class TransferFunction>
void FloatCurve::Transfer(TransferFunction& transfer)
{
  transfer.Transfer(curve, "curve");
  transfer.Transfer(attribute, "attribute");
  transfer.Transfer(path, "path");
  transfer.Transfer(classID, "classID");
  transfer.TransferWithTypeString(script, "script", GetPPtrMonoScriptTypeName());
}

template<class TransferFunction>
void AnimationEvent::Transfer(TransferFunction& transfer)
{
  transfer.Transfer(time, "time");
  transfer.Transfer(functionName, "functionName");
  transfer.Transfer(data, "data");
  transfer.TransferWithTypeString(objectReferenceParameter, "objectReferenceParameter", GetPPtrObjectTypeName());
  transfer.Transfer(floatParameter, "floatParameter");
  transfer.Transfer(intParameter, "intParameter");
  transfer.Transfer(messageOptions, "messageOptions");
}

AnimationClip::AnimationClip(MemoryLabel label, CreationKind kind)
    : NamedObject(label, kind), m_SampleRate(60), m_Compressed(false), m_WrapMode(0), m_CachedRange(0, 0), m_Bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
{
}

AnimationClip::~AnimationClip()
{
  // Every state that still plays the clip forgets it.
  AnimationState::OnClipChanged(nullptr, m_StateList);
  // Cleared only after the call above, which needs the list to reach the states.
  m_StateList.Clear();
}

void AnimationClip::InitializeClass()
{
  // Data saved under the older field name m_UseCompression is read into m_Compressed.
  RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
}

void AnimationClip::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  NotifyStates();
}

// The range is marked stale first, so a state that asks for it during the notification gets the
// new one.
void AnimationClip::NotifyStates()
{
  m_CachedRange = kStaleRange;
  AnimationState::OnClipChanged(this, m_StateList);
}

// Spans all curves and events: a curve over 0 to 2 and a last event at 2.5 give (0, 2.5). A clip
// with neither gives (0, 1), so its length is not zero.
std::pair<float, float> AnimationClip::GetRange()
{
  if (m_CachedRange != kStaleRange)
    return m_CachedRange;
  std::pair<float, float> range = kStaleRange;
  auto extend = [&range](std::pair<float, float> r) {
    range.first = std::min(range.first, r.first);
    range.second = std::max(range.second, r.second);
  };
  for (const QuaternionCurve& c : m_RotationCurves)
    extend(c.curve.GetRange());
  for (const Vector3Curve& c : m_PositionCurves)
    extend(c.curve.GetRange());
  for (const Vector3Curve& c : m_ScaleCurves)
    extend(c.curve.GetRange());
  for (const FloatCurve& c : m_FloatCurves)
    extend(c.curve.GetRange());
  // The first and last event are enough because the list is sorted by time.
  if (!m_Events.empty())
    extend(std::make_pair(m_Events.front().time, m_Events.back().time));
  if (range == kStaleRange)
    range = std::make_pair(0.0f, 1.0f);
  m_CachedRange = range;
  return range;
}

// Sets a curve, or removes it when curve is null. Class 4 attributes that start with a rotation,
// position or scale name go to the combined curves, one component at a time; the rest are matched
// as float curves by path, class, attribute and script.
void AnimationClip::SetCurve(const EngineString& path, int classID, int script, const EngineString& attribute, const AnimationCurve* curve)
{
  if (classID == -1)
  {
    ErrorString("Can't assign curve because the type does not inherit from Component.");
    return;
  }
  if (classID == 4)
  {
    enum { kNone, kRotation, kPosition, kScale } kind = kNone;
    if (StartsWith(attribute, "m_LocalRotation") || StartsWith(attribute, "localRotation"))
      kind = kRotation;
    else if (StartsWith(attribute, "m_LocalPosition") || StartsWith(attribute, "localPosition"))
      kind = kPosition;
    else if (StartsWith(attribute, "m_LocalScale") || StartsWith(attribute, "localScale"))
      kind = kScale;
    if (kind != kNone)
    {
      const char last = attribute.empty() ? 0 : attribute.back();
      if (curve != nullptr)
      {
        // The last letter picks the component, and w counts for rotation alone:
        // "m_LocalRotation.w" gives 3, "m_LocalPosition.w" gives -1 and an error.
        int component = last == 'x' ? 0 : last == 'y' ? 1 : last == 'z' ? 2 : last == 'w' && kind == kRotation ? 3 : -1;
        auto merge = [&](auto& list) {
          // Records are matched by path, so separate calls for x, y and z fill the same vector
          // curve.
          auto record = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.path == path; });
          if (record == list.end())
          {
            list.emplace_back();
            list.back().path = path;
            record = list.end() - 1;
          }
          if (component < 0)
            ErrorString(("Can't assign curve because " + attribute + " is not a valid Transform property.").c_str());
          else
            MergeComponentCurve(*curve, component, record->curve);
        };
        if (kind == kRotation)
          merge(m_RotationCurves);
        else if (kind == kPosition)
          merge(m_PositionCurves);
        else
          merge(m_ScaleCurves);
        NotifyStates();
        return;
      }
      static const char* const kWhole[][2] = {{"m_LocalRotation", "localRotation"}, {"m_LocalPosition", "localPosition"}, {"m_LocalScale", "localScale"}};
      const int k = kind == kRotation ? 0 : kind == kPosition ? 1 : 2;
      // Components share one curve, so removal takes the full name: "m_LocalPosition" removes the
      // record, "m_LocalPosition.x" only logs an error.
      if (attribute != kWhole[k][0] && attribute != kWhole[k][1])
      {
        if (kind == kRotation)
          ErrorString(("Can't remove individual animation rotation curve " + attribute + " you must remove the entire animation curve with m_LocalRotation.").c_str());
        else if (kind == kPosition)
          ErrorString(("Can't remove individual position animation curve " + attribute + " you must remove the entire animation curve with m_LocalPosition.").c_str());
        else
          ErrorString(("Can't remove individual scale animation curve " + attribute + " you must remove the entire animation curve with m_LocalScale.").c_str());
        return;
      }
      auto erase = [&](auto& list) {
        auto record = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.path == path; });
        if (record == list.end())
          return false;
        list.erase(record);
        return true;
      };
      bool erased = kind == kRotation ? erase(m_RotationCurves) : kind == kPosition ? erase(m_PositionCurves) : erase(m_ScaleCurves);
      // States are told only if a record was really removed.
      if (erased)
        NotifyStates();
      return;
    }
  }
  auto record = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](const FloatCurve& r) {
    return r.classID == classID && r.path == path && r.attribute == attribute && r.script.GetInstanceID() == script;
  });
  if (curve == nullptr)
  {
    if (record == m_FloatCurves.end())
      return;
    m_FloatCurves.erase(record);
    NotifyStates();
    return;
  }
  if (record == m_FloatCurves.end())
  {
    m_FloatCurves.emplace_back();
    record = m_FloatCurves.end() - 1;
    record->path = path;
    record->attribute = attribute;
    record->classID = classID;
    record->script.SetInstanceID(script);
  }
  record->curve = *curve;
  // A zero hash makes MakeFloatKey compute it from the names on next use.
  record->hash = 0;
  NotifyStates();
}

void AnimationClip::ClearCurves()
{
  m_RotationCurves.clear();
  m_PositionCurves.clear();
  m_ScaleCurves.clear();
  m_FloatCurves.clear();
  NotifyStates();
}

void AnimationClip::EnsureQuaternionContinuity()
{
  for (QuaternionCurve& c : m_RotationCurves)
    c.curve.EnsureQuaternionContinuity();
  // Calls the states directly instead of through NotifyStates, so the cached time range is kept.
  AnimationState::OnClipChanged(this, m_StateList);
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
  // Finds the first event that is not earlier, so a new event goes before those of equal time:
  // adding 1 to times 0, 1, 2 inserts at index 1.
  auto at = std::find_if(m_Events.begin(), m_Events.end(), [&](const AnimationEvent& e) { return !(e.time < event.time); });
  AnimationEvent copy = event;
  // The clip stores no state pointer with its event, as the copy outlives the call.
  copy.stateSender = nullptr;
  m_Events.insert(at, copy);
  NotifyStates();
}

void AnimationClip::CropToFrames(int a, int b, bool addLoopFrame)
{
  // The two frames may come in either order.
  const int firstFrame = std::min(a, b), lastFrame = std::max(a, b);
  auto crop = [&](auto& list, bool rotation) {
    for (size_t i = 0; i < list.size();)
    {
      auto& curve = list[i].curve;
      if (!curve.ClipToFrames(firstFrame, lastFrame, m_SampleRate))
      {
        // After an erase the next record moves to index i, so i advances only for records that are
        // kept.
        list.erase(list.begin() + std::ptrdiff_t(i));
        continue;
      }
      curve.SetPostWrapMode(1);
      curve.SetPreWrapMode(1);
      if (addLoopFrame)
      {
        // Frames 10 to 20 are eleven frames, so the loop key goes to frame 11, one past the last.
        curve.AddLoopKey(lastFrame - firstFrame + 1, m_SampleRate);
        // The lambda is instantiated for each curve type; the compile-time test keeps the
        // quaternion-only call out of the vector and float versions.
        if constexpr (std::is_same_v<std::decay_t<decltype(curve)>, AnimationCurveQuat>)
          if (rotation)
            curve.EnsureLoopEndContinuity();
      }
      ++i;
    }
  };
  crop(m_RotationCurves, true);
  crop(m_PositionCurves, false);
  crop(m_ScaleCurves, false);
  crop(m_FloatCurves, false);
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& out)
{
  out.resize(m_RotationCurves.size());
  bool logged = false;
  for (size_t i = 0; i < m_RotationCurves.size(); ++i)
  {
    const QuaternionCurve& c = m_RotationCurves[i];
    out[i].CompressQuatCurve(c.curve, c.path);
    // Looks at the first key of each curve, and logs once per call however many curves start
    // before zero. The small tolerance lets rounding errors around zero pass.
    if (!logged && c.curve.GetKeyCount() > 0 && c.curve.GetKey(0).time < -1e-5f)
    {
      logged = true;
      LogStringObject(FormatToString("Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative time keys are not supported in compressed animation clips!", GetName()).c_str(), this);
    }
  }
}

void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& in)
{
  m_RotationCurves.resize(in.size());
  for (size_t i = 0; i < in.size(); ++i)
  {
    in[i].DecompressQuatCurve(m_RotationCurves[i].curve, m_RotationCurves[i].path);
    // Decompression may put another path into an existing record, so a hash cached there must not
    // survive.
    m_RotationCurves[i].hash = 0;
  }
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(3);
  // Comes before the curves because its value, once read, decides which of the two forms holds
  // them.
  transfer.Transfer(m_Compressed, "m_Compressed", TransferMetaFlags(16));
  transfer.AlignTo4();
  if (!m_Compressed)
  {
    transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
    // Both rotation fields are transferred in either case, the unused one empty, so the layout of
    // the data does not depend on the flag.
    std::vector<CompressedAnimationCurve> none;
    transfer.Transfer(none, "m_CompressedRotationCurves", kHideInEditorMask);
  }
  else
  {
    QuaternionCurves none;
    transfer.Transfer(none, "m_RotationCurves", kHideInEditorMask);
    std::vector<CompressedAnimationCurve> compressed;
    // A safe read also starts from the compressed current curves: if the transfer leaves the
    // vector untouched, decompressing restores those curves instead of clearing them.
    if constexpr (TransferFunction::kIsWriting || std::is_same_v<TransferFunction, SafeBinaryRead>)
      CompressRotationCurves(compressed);
    transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
    if constexpr (TransferFunction::kIsReading)
      DecompressRotationCurves(compressed);
  }
  transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHideInEditorMask);
  transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHideInEditorMask);
  transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHideInEditorMask);
  transfer.Transfer(m_SampleRate, "m_SampleRate");
  transfer.Transfer(m_WrapMode, "m_WrapMode");
  transfer.Transfer(m_Bounds, "m_Bounds");
  transfer.Transfer(m_Events, "m_Events", kHideInEditorMask);
  if constexpr (TransferFunction::kIsReading)
  {
    // The loaded curves and events replace what the cached range was computed from. The sort below
    // is stable, so events of equal time keep their saved order.
    m_CachedRange = kStaleRange;
    // Events are kept sorted by time.
    std::stable_sort(m_Events.begin(), m_Events.end(), [](const AnimationEvent& x, const AnimationEvent& y) { return x.time < y.time; });
  }
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)

#pragma once
// AnimationClip (class 74): keyframe curves for the local rotations, positions and
// scales of the transforms below an animated root (by relative path), float curves of
// component and script fields, timed events, the frame rate it was made at, its
// default wrap mode and the local bounds of what it animates. Rotation curves may be
// stored compressed; the clip turns them back into plain curves when it is read.
// Every state that plays the clip is linked into its state list, and every change
// tells those states (they re-read the range and rebind). Main thread, except that a
// transfer may run on the loading thread.

#include <vector>
#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/IntrusiveList.h"

class AnimationState;
class CompressedAnimationCurve;

struct QuaternionCurve
{
  EngineString path;
  AnimationCurveQuat curve;
  UInt32 hash = 0;   // the binding key's hash, made on first binding; not stored

  static const char* GetTypeString() { return "QuaternionCurve"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
  }
};

struct Vector3Curve
{
  EngineString path;
  AnimationCurveVec3 curve;
  UInt32 hash = 0;

  static const char* GetTypeString() { return "Vector3Curve"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(curve, "curve");
    transfer.Transfer(path, "path");
  }
};

struct FloatCurve
{
  EngineString path;
  EngineString attribute;
  SInt32 classID = 0;
  PPtr<Object> script;   // the MonoScript for class 114
  AnimationCurve curve;
  UInt32 hash = 0;

  static const char* GetTypeString() { return "FloatCurve"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct AnimationEvent
{
  float time = 0;
  EngineString functionName;
  EngineString data;
  PPtr<Object> objectReferenceParameter;
  float floatParameter = 0;
  SInt32 intParameter = 0;
  SInt32 messageOptions = 0;
  AnimationState* stateSender = nullptr;   // only while the event is being fired

  static const char* GetTypeString() { return "AnimationEvent"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class AnimationClip : public NamedObject
{
  DECLARE_ENGINE_CLASS(AnimationClip, NamedObject, 74)
  DECLARE_OBJECT_SERIALIZE()
public:
  typedef std::vector<QuaternionCurve> QuaternionCurves;
  typedef std::vector<Vector3Curve> Vector3Curves;
  typedef std::vector<FloatCurve> FloatCurves;
  typedef std::vector<AnimationEvent> Events;

  AnimationClip(MemoryLabel label, CreationKind kind);
  ~AnimationClip() override;
  static void InitializeClass();

  void Awake(AwakeReason reason) override;
  int EstimateMemoryBytes() const override { return int(sizeof(AnimationClip)); }

  // (start, end) over every curve's keys and the events; (0, 1) when there is nothing.
  std::pair<float, float> GetRange();
  float GetLength() { return GetRange().second; }
  float GetFrameRate() const { return m_SampleRate; }
  void SetFrameRate(float rate) { m_SampleRate = rate; }
  int GetWrapMode() const { return m_WrapMode; }
  void SetWrapMode(int mode) { m_WrapMode = mode; }
  const AABB& GetLocalBounds() const { return m_Bounds; }
  void SetLocalBounds(const AABB& bounds) { m_Bounds = bounds; }
  bool GetCompressed() const { return m_Compressed; }
  void SetCompressed(bool compressed) { m_Compressed = compressed; }

  // Editing (each tells the clip's states, unless it says otherwise).
  // classID -1: no engine component class; script: a MonoScript's instance ID or 0;
  // curve null: removal.
  void SetCurve(const EngineString& path, int classID, int script, const EngineString& attribute, const AnimationCurve* curve);
  void ClearCurves();
  // Every rotation curve made continuous; the range stays cached.
  void EnsureQuaternionContinuity();
  // Before the first event not earlier than it: equal times keep the newest first.
  void AddEvent(const AnimationEvent& event);
  // Keeps frames min(a, b) to max(a, b) of every curve (at the clip's rate), dropping
  // curves with nothing left; the states are not told (the clip is a fresh copy).
  void CropToFrames(int a, int b, bool addLoopFrame);

  QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
  Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
  Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
  FloatCurves& GetFloatCurves() { return m_FloatCurves; }
  Events& GetEvents() { return m_Events; }
  const Events& GetEvents() const { return m_Events; }
  bool HasEvents() const { return !m_Events.empty(); }
  IntrusiveList& GetStateList() { return m_StateList; }

  // The range cache marked stale and the states told.
  void NotifyStates();

  void CompressRotationCurves(std::vector<CompressedAnimationCurve>& out);
  void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& in);

private:
  IntrusiveList m_StateList;
  float m_SampleRate;
  bool m_Compressed;
  int m_WrapMode;
  QuaternionCurves m_RotationCurves;
  Vector3Curves m_PositionCurves;
  Vector3Curves m_ScaleCurves;
  FloatCurves m_FloatCurves;
  Events m_Events;
  std::pair<float, float> m_CachedRange;
  AABB m_Bounds;
};

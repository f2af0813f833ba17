#pragma once
// Places a GameObject in space: the pose relative to its father and the links
// of the hierarchy. World values are derived by walking up the fathers; only
// the local-to-world matrix is cached.

#include <type_traits>
#include <vector>
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

class GameObject;

typedef UInt8 TransformScaleFlags;
enum : TransformScaleFlags
{
  kNoScaleTransform = 1,
  kUniformScaleTransform = 2,
  kNonUniformScaleTransform = 4,
  kOddNegativeScaleTransform = 8
};

// The int argument of OnTransformChanged.
enum
{
  kPositionChanged = 1,
  kRotationChanged = 2,
  kScaleChanged = 8,
  kParentingChanged = 32
};

// SetParent flags.
enum
{
  kWorldPositionStays = 1,
  kAllowParentingFromPrefab = 4
};

// The classification of one scale vector alone.
TransformScaleFlags ClassifyLocalScale(const Vector3f& scale);

class Transform : public Component
{
  DECLARE_ENGINE_CLASS(Transform, Component, 4)
  DECLARE_OBJECT_SERIALIZE()
public:
  typedef std::vector<ImmediatePtr<Transform>, STLAllocator<ImmediatePtr<Transform>, kMemTransform> > TransformComList;

  Transform(MemoryLabel label, CreationKind kind);
  ~Transform() override;

  void Awake(AwakeReason reason) override;
  void CheckConsistency() override;
  void Reset() override;
  int GetHandledMessages() override;

  // Hierarchy.
  Transform* GetParent() const { return m_Father.Get(); }
  bool SetParent(Transform* newParent, int flags = kWorldPositionStays);
  Transform* GetRoot();
  bool IsChildOf(const Transform* other) const;
  int CountAncestors() const;
  void RemoveFromParent();
  int GetChildrenCount() const { return int(m_Children.size()); }
  Transform* GetChild(int index) const { return m_Children[std::size_t(index)].Get(); }
  const TransformComList& GetChildrenInternal() const { return m_Children; }
  TransformComList& GetChildrenInternal() { return m_Children; }
  // The link alone, for loading and tests; no list is touched.
  void SetParentLinkInternal(Transform* father) { m_Father.SetObject(father); }
  void SetParentLinkInstanceID(int instanceID) { m_Father.SetUnresolvedInstanceID(instanceID); }

  Transform* FindByPath(const char* path);
  void SendEngineMessageToHierarchy(const MessageIdentifier& message, MessageArgument& argument);
  void SendTransformChanged(int changeMask);
  void InvalidateCachedMatrices();

  // Local pose.
  Vector3f GetLocalPosition() const { return m_LocalPosition; }
  Quaternionf GetLocalRotation() const { return m_LocalRotation; }
  Vector3f GetLocalScale() const { return m_LocalScale; }
  void SetLocalPosition(const Vector3f& position);
  void SetLocalRotation(const Quaternionf& rotation);
  void SetLocalScale(const Vector3f& scale);
  void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
  // Animation writes the local pose in place and then sends one change per animated
  // root; after writing the scale it reclassifies it.
  Quaternionf* GetLocalRotationAddress() { return &m_LocalRotation; }
  Vector3f* GetLocalPositionAddress() { return &m_LocalPosition; }
  Vector3f* GetLocalScaleAddress() { return &m_LocalScale; }
  void ClassifyLocalScaleInPlace() { m_InternalTransformType = ClassifyLocalScale(m_LocalScale); }
  Vector3f GetLocalEulerAngles() const;
  void SetLocalEulerAngles(const Vector3f& degrees);
  TransformScaleFlags GetOwnScaleFlags() const { return m_InternalTransformType; }

  // World pose.
  Vector3f GetPosition() const;
  Quaternionf GetRotation() const;
  void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
  TransformScaleFlags GetPositionRotationAndScaleFlags(Vector3f& position, Quaternionf& rotation) const;
  void SetPosition(const Vector3f& position);
  void SetRotation(const Quaternionf& rotation);
  void SetRotationUnnormalized(const Quaternionf& rotation);
  void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
  void SetPositionNoNotify(const Vector3f& position);
  void SetPositionAndRotationNoNotify(const Vector3f& position, const Quaternionf& rotation);
  void SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& localOffset);
  Vector3f TransformPointWithLocalOffset(const Vector3f& position, const Vector3f& localOffset) const;
  void SetWorldRotationAndScale(const Matrix3x3f& rotationAndScale);
  void RotateAround(const Vector3f& worldAxis, float radians);
  void RotateAroundLocal(const Vector3f& axis, float radians);

  Vector3f TransformPoint(const Vector3f& point) const;
  Vector3f InverseTransformPoint(const Vector3f& point) const;
  Vector3f TransformDirection(const Vector3f& direction) const;
  Vector3f InverseTransformDirection(const Vector3f& direction) const;

  Vector3f GetLossyScale() const;
  Matrix3x3f GetWorldRotationAndScale() const;
  Matrix3x3f GetWorldScale() const;

  TransformScaleFlags GetLocalToWorldAndScaleFlags(Matrix4x4f& out);
  const Matrix4x4f& GetLocalToWorldMatrix();
  void GetLocalToWorldMatrix(Matrix4x4f& out) { out = GetLocalToWorldMatrix(); }
  void GetWorldToLocalMatrix(Matrix4x4f& out) const;
  void GetLocalToWorldMatrixNoScale(Matrix4x4f& out) const;
  void GetWorldToLocalMatrixNoScale(Matrix4x4f& out) const;
  TransformScaleFlags GetWorldScaleMatrix(Matrix4x4f& out);
  TransformScaleFlags GetWorldTRAndScale(Matrix4x4f& tr, Matrix4x4f& scale, float& uniformScale) const;
  TransformScaleFlags ComputeLocalToWorldUncached(Matrix4x4f& out);
  bool HasValidCachedMatrix() const { return m_HasCachedTransformMatrix; }

  // The one hierarchy walk: root and every Transform below it, without recursion.
  // enter(t) runs before t's children are walked (parents first, in child order),
  // leave(t) after them (children first); an enter that returns false skips t's
  // subtree and t's leave. A Transform reached again through a loaded child list
  // that lists it twice or holds a cycle is not entered again, so the walk always
  // ends. t's child list is read only after enter(t) returns; a callback may start
  // a walk of its own.
  template<class Enter, class Leave> static void WalkHierarchy(Transform& root, Enter&& enter, Leave&& leave);
  template<class Enter> static void WalkHierarchy(Transform& root, Enter&& enter)
  {
    WalkHierarchy(root, enter, [](Transform&) {});
  }

private:
  class WalkMarks;
  void LocalMatrix(Matrix4x4f& out) const;
  TransformScaleFlags ResolveChainScaleFlags(TransformScaleFlags raw) const;
  // The local pose carried through every father: the one upward accumulation.
  template<bool kPosition, bool kRotation, bool kFlags>
  void AccumulateWorldPose(Vector3f& position, Quaternionf& rotation, TransformScaleFlags& flags) const;
  bool BreakCyclicParentChain();

  Quaternionf m_LocalRotation;
  Vector3f m_LocalPosition;
  Vector3f m_LocalScale;
  Matrix4x4f m_CachedTransformMatrix;
  TransformScaleFlags m_CachedChainFlags;
  bool m_HasCachedTransformMatrix;
  TransformScaleFlags m_InternalTransformType;
  TransformComList m_Children;
  mutable ImmediatePtr<Transform> m_Father;
  UInt32 m_WalkStamp;   // the last outermost walk that entered this Transform
};

// Which Transforms a walk entered: a stamp on each for the outermost walk, a
// list for a walk started from inside another one's callback.
class Transform::WalkMarks
{
public:
  WalkMarks();
  ~WalkMarks();
  WalkMarks(const WalkMarks&) = delete;
  WalkMarks& operator=(const WalkMarks&) = delete;

  // True the first time this walk reaches t.
  bool Enter(Transform& t)
  {
    if (m_Stamp == 0)
      return EnterNested(t);
    if (t.m_WalkStamp == m_Stamp)
      return false;
    t.m_WalkStamp = m_Stamp;
    return true;
  }

private:
  bool EnterNested(Transform& t);

  UInt32 m_Stamp;
  std::vector<Transform*, STLAllocator<Transform*, kMemTransform> > m_Nested;
};

template<class Enter, class Leave>
void Transform::WalkHierarchy(Transform& root, Enter&& enter, Leave&& leave)
{
  struct Frame
  {
    Transform* transform;
    int next;
  };
  auto entered = [&enter](Transform& t) -> bool {
    if constexpr (std::is_same_v<decltype(enter(t)), bool>)
      return enter(t);
    else
    {
      enter(t);
      return true;
    }
  };
  WalkMarks marks;
  marks.Enter(root);
  if (!entered(root))
    return;
  // Most walks start at a leaf: no stack to allocate.
  if (root.GetChildrenCount() == 0)
  {
    leave(root);
    return;
  }
  std::vector<Frame, STLAllocator<Frame, kMemTransform> > stack;
  stack.push_back(Frame{&root, 0});
  while (!stack.empty())
  {
    Frame& top = stack.back();
    if (top.next < top.transform->GetChildrenCount())
    {
      Transform* child = top.transform->GetChild(top.next++);
      if (child == nullptr || !marks.Enter(*child) || !entered(*child))
        continue;
      stack.push_back(Frame{child, 0});
      continue;
    }
    Transform* done = top.transform;
    stack.pop_back();
    leave(*done);
  }
}

Transform* FindRootObjectByPath(const char* path);
Transform* MatchGameObjectPath(const char* path, GameObject& gameObject, bool rootOnly);

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800);
  transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800);
  transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800);
  m_InternalTransformType = ClassifyLocalScale(m_LocalScale);
  if (!transfer.SkipsHierarchyLinks())
  {
    transfer.Transfer(m_Children, "m_Children", 0x10041);
    transfer.Transfer(m_Father, "m_Father", 0x10001);
  }
}

// The Transform of that instance ID (loaded on demand), null for any other class;
// the script bindings' lookup.
Transform* InstanceIDToTransform(int instanceID);

/*
 * Holds the pose of an object relative to its father and derives world poses from it by climbing
 * the father links. Changes to the pose or the links go through setters that end in
 * SendTransformChanged, which clears the cached matrices of the whole subtree and notifies
 * listeners; the NoNotify variants leave that to the caller. Matrix queries refill the caches
 * lazily from the nearest cached ancestor down. The upward loops rely on an acyclic father chain,
 * which SetParent preserves and CheckConsistency restores after loading. Path lookup and the
 * loading repair work on the same child lists and father links.
 */
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Where the hierarchy's messages are reported from.
  constexpr const char* kTransformSource = "Runtime/Graphics/Transform";
  constexpr LogSite kPrefabParentSite = {kTransformSource, 251};
  constexpr LogSite kCyclicHierarchySite = {kTransformSource, 1245};
  constexpr LogSite kChildNotLoadedSite = {kTransformSource, 1257};
  // One reported place for both child-list repairs.
  constexpr LogSite kChildListRepairSite = {kTransformSource, 1279};
  // Tolerance for calling scale components equal to each other, or equal to 1.
  const float kScaleEpsilon = 0.0001f;
  const float kInverseScaleEpsilon = 0.00001f;
  // Compared with a squared length, so an axis shorter than about 0.0032 counts as no axis.
  const float kAxisEpsilon = 0.00001f;
  const float kRadToDeg = 57.2957764f;
  const float kDegToRad = 0.0174532942f;
  // Bounds the path elements consumed by one lookup, including those spent before it passed
  // through a root search.
  const int kMaxPathNesting = 2000;
  // Non-zero only while FindByPath is inside FindRootObjectByPath; it hands the step count to the
  // nested call.
  int g_FindByPathNesting = 0;

  // A scale of about zero has no inverse; returning 0 flattens that axis instead of producing
  // infinity. 0.5 gives 2, 0 gives 0, and a NaN also gives 0 because the comparison fails.
  inline float InverseSafe(float s) { return std::fabs(s) > kInverseScaleEpsilon ? 1.0f / s : 0.0f; }
  inline Vector3f InverseSafe(const Vector3f& s) { return Vector3f(InverseSafe(s.x), InverseSafe(s.y), InverseSafe(s.z)); }

  inline Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
  {
    Vector3f out;
    RotateByQuaternion(out, q, v);
    return out;
  }
  inline Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b)
  {
    Quaternionf out;
    MultiplyQuaternions(out, a, b);
    return out;
  }
  inline Quaternionf NormalizeOrIdentity(const Quaternionf& q)
  {
    Quaternionf out;
    NormalizeQuaternionOrIdentity(out, q);
    return out;
  }
  inline Matrix3x3f RotationMatrix(const Quaternionf& q)
  {
    Matrix3x3f m;
    q.ToMatrix3x3(m);
    return m;
  }
  inline Matrix3x3f ScaleMatrix(const Vector3f& s)
  {
    Matrix3x3f m;
    m.SetScale(s);
    return m;
  }
  inline float ZeroIfNotFinite(float v) { return std::isfinite(v) ? v : 0.0f; }

  // Source of the stamps written to m_WalkStamp. New Transforms start at 0, a value that is not
  // handed out as a stamp, so they read as not yet entered.
  UInt32 g_WalkCounter = 0;
}

namespace
{
  // Main thread only, like every hierarchy change.
  int g_WalkDepth = 0;
}

Transform::WalkMarks::WalkMarks() : m_Stamp(0)
{
  // Only the outermost walk may stamp: a nested one would unmark what the outer
  // walk entered.
  if (g_WalkDepth++ == 0)
  {
    // Enter takes a zero m_Stamp as the sign of a nested walk, so the outermost walk has to skip 0
    // when the counter wraps.
    m_Stamp = ++g_WalkCounter;
    if (m_Stamp == 0)
      m_Stamp = ++g_WalkCounter;   // 0 means "not stamped"
  }
}

Transform::WalkMarks::~WalkMarks()
{
  // Runs on every way out of WalkHierarchy. If the depth did not return to 0, each later walk
  // would count as nested and fall back to the slower list.
  --g_WalkDepth;
}

bool Transform::WalkMarks::EnterNested(Transform& t)
{
  // A linear search per Transform, so the cost of a nested walk grows with the square of the
  // number of Transforms it enters.
  if (std::find(m_Nested.begin(), m_Nested.end(), &t) != m_Nested.end())
    return false;
  m_Nested.push_back(&t);
  return true;
}

// Sorts one scale vector by tolerance: (1,1,1) is no scale, (2,2,2) uniform, (1,2,1) non-uniform.
// The odd-negative bit is only a candidate here: (-1,-1,1) gets it despite having two negatives,
// and ResolveChainScaleFlags settles it by counting signs over the whole chain.
TransformScaleFlags ClassifyLocalScale(const Vector3f& s)
{
  if (std::fabs(s.x - s.y) < kScaleEpsilon && std::fabs(s.y - s.z) < kScaleEpsilon)
  {
    if (std::fabs(s.x - 1.0f) < kScaleEpsilon)
      return kNoScaleTransform;
    if (s.x > 0.0f)
      return kUniformScaleTransform;
    // Equal components that are zero or negative, such as (-1,-1,-1), are filed as non-uniform, so
    // kUniformScaleTransform implies a positive factor.
    return kNonUniformScaleTransform | kOddNegativeScaleTransform;
  }
  if (s.x <= 0.0f || s.y <= 0.0f || s.z <= 0.0f)
    return kNonUniformScaleTransform | kOddNegativeScaleTransform;
  return kNonUniformScaleTransform;
}

Transform::Transform(MemoryLabel label, CreationKind kind)
  : Component(label, kind), m_CachedChainFlags(kNoScaleTransform), m_HasCachedTransformMatrix(false),
    m_InternalTransformType(kNoScaleTransform), m_Children(STLAllocator<ImmediatePtr<Transform>, kMemTransform>(kMemTransform)),
    m_WalkStamp(0)
{
  // The pose comes from Reset or a transfer.
  m_LocalRotation = Quaternionf::identity();
  m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
  m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

Transform::~Transform()
{
}

// Restores the identity pose and leaves the father and child links as they are. The flags are
// reclassified before the message goes out, since a listener may ask for a matrix at once.
void Transform::Reset()
{
  Super::Reset();
  m_LocalRotation = Quaternionf::identity();
  m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
  m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
  m_InternalTransformType = ClassifyLocalScale(m_LocalScale);
  SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged);
}

void Transform::Awake(AwakeReason reason)
{
  // Needed after a load too: the transfer writes the pose directly, without passing through a
  // setter that would clear the caches. The scale flags were already set by the transfer, so the
  // loading case stops here and sends no message.
  InvalidateCachedMatrices();
  if ((reason & kAwakeDidLoad) == 0)
  {
    m_InternalTransformType = ClassifyLocalScale(m_LocalScale);
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
  }
}

int Transform::GetHandledMessages()
{
  GameObject* gameObject = GetGameObjectPtr();
  // The returned bit is the one SendTransformChanged looks for before it sends to a GameObject.
  return gameObject != nullptr && gameObject->WillHandleEngineMessage(kTransformChanged) ? kSupportsTransformChanged : 0;
}

// ---------------------------------------------------------------- hierarchy

Transform* Transform::GetRoot()
{
  Transform* t = this;
  // Ends only on an acyclic father chain, like the other upward loops here.
  while (Transform* father = t->GetParent())
    t = father;
  return t;
}

// A Transform counts as its own child, which SetParent relies on. A null argument gives false,
// because the loop stops before comparing null.
bool Transform::IsChildOf(const Transform* other) const
{
  for (const Transform* t = this; t != nullptr; t = t->GetParent())
  {
    if (t == other)
      return true;
  }
  return false;
}

int Transform::CountAncestors() const
{
  int count = 0;
  for (const Transform* t = GetParent(); t != nullptr; t = t->GetParent())
    ++count;
  return count;
}

// Takes this Transform out of the father's list but leaves m_Father set, so the caller must
// replace the link afterwards. Only the first matching entry is erased; the return follows at once
// because erasing invalidates the iterator.
void Transform::RemoveFromParent()
{
  Transform* father = GetParent();
  if (father == nullptr)
    return;
  TransformComList& siblings = father->m_Children;
  for (TransformComList::iterator it = siblings.begin(); it != siblings.end(); ++it)
  {
    if (it->Get() == this)
    {
      siblings.erase(it);
      return;
    }
  }
}

// Each refusal comes before the first change, so a false result leaves pose, links and caches
// untouched. A null newParent makes this Transform a root.
bool Transform::SetParent(Transform* newParent, int flags)
{
  GameObject* own = GetGameObjectPtr();
  if (own != nullptr && own->IsBeingDestroyed())
    return false;
  if (newParent != nullptr)
  {
    GameObject* parentObject = newParent->GetGameObjectPtr();
    if (parentObject != nullptr && parentObject->IsBeingDestroyed())
      return false;
    // Refuses a descendant, and also this Transform itself, as the new father; either would close
    // a cycle and make the upward loops endless.
    if (newParent->IsChildOf(this))
      return false;
  }
  if ((flags & kAllowParentingFromPrefab) == 0 && (IsPrefabAsset() || (newParent != nullptr && newParent->IsPrefabAsset())))
  {
    ENGINE_LOG_AT(kPrefabParentSite, "Setting the parent of a transform which resides in a prefab is disabled to prevent data corruption.",
                  kLogModeError, GetInstanceID());
    return false;
  }

  // The world pose is computed through the fathers, so it has to be read before the links change.
  Vector3f worldPosition;
  Quaternionf worldRotation;
  GetPositionAndRotation(worldPosition, worldRotation);
  Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

  // The removal finds the old list through m_Father and so must precede the new link. Setting the
  // same father again moves this Transform to the end of its child list.
  RemoveFromParent();
  if (newParent != nullptr)
    newParent->m_Children.push_back(ImmediatePtr<Transform>(this));
  m_Father.SetObject(newParent);

  if (flags & kWorldPositionStays)
  {
    // Rotation goes before scale, because SetWorldRotationAndScale solves for the scale using the
    // local rotation already in place. These setters send their own pose changes, which leaves
    // only kParentingChanged to report.
    SetRotation(worldRotation);
    SetPosition(worldPosition);
    SetWorldRotationAndScale(worldRotationAndScale);
    SendTransformChanged(kParentingChanged);
  }
  else
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged);
  // Listeners called above may have filled caches again; this drops them without another message.
  InvalidateCachedMatrices();
  return true;
}

// Clears the cache of every Transform entered, listener or not, before sending to its GameObject.
// Since fathers are entered first, a listener asking for its own matrix gets one rebuilt from the
// new pose.
void Transform::SendTransformChanged(int changeMask)
{
  MessageHandler& handler = GetMessageHandler();
  WalkHierarchy(*this, [&](Transform& entered) {
    Transform* t = &entered;
    bool isRoot = t == this;
    t->m_HasCachedTransformMatrix = false;
    GameObject* gameObject = t->GetGameObjectPtr();
    if (gameObject != nullptr && (gameObject->GetSupportedMessages() & kSupportsTransformChanged) != 0 &&
        handler.GetMessageCount() != 0)
    {
      // Any change to a father can move what hangs below it, so descendants also get the position
      // bit: a kRotationChanged of 2 arrives as 2 at the root of the walk and as 3 below it.
      MessageArgument argument = MessageArgument::FromInt(isRoot ? changeMask : (changeMask | kPositionChanged));
      gameObject->SendEngineMessage(kTransformChanged, argument);
    }
  });
}

void Transform::InvalidateCachedMatrices()
{
  WalkHierarchy(*this, [](Transform& t) { t.m_HasCachedTransformMatrix = false; });
}

void Transform::SendEngineMessageToHierarchy(const MessageIdentifier& message, MessageArgument& argument)
{
  // A Transform without a GameObject is passed over, but its children are still visited.
  WalkHierarchy(*this, [&](Transform& t) {
    if (GameObject* gameObject = t.GetGameObjectPtr())
      gameObject->SendEngineMessage(message, argument);
  });
}

// ---------------------------------------------------------------- local pose

void Transform::SetLocalPosition(const Vector3f& position)
{
  m_LocalPosition = position;
  SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
  m_LocalRotation = NormalizeOrIdentity(rotation);
  SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
  // The flags must follow each write of the scale: LocalMatrix and InverseTransformPoint leave the
  // scale out when they say kNoScaleTransform.
  m_LocalScale = scale;
  m_InternalTransformType = ClassifyLocalScale(scale);
  SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

// Writes all three values before one walk, so listeners do not see a half-changed pose and the
// subtree is visited once rather than three times.
void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
  m_LocalPosition = position;
  m_LocalRotation = NormalizeOrIdentity(rotation);
  m_LocalScale = scale;
  m_InternalTransformType = ClassifyLocalScale(scale);
  SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

Vector3f Transform::GetLocalEulerAngles() const
{
  Vector3f radians;
  QuaternionToEulerRad(radians, NormalizeOrIdentity(m_LocalRotation));
  return radians * kRadToDeg;
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
  Quaternionf q;
  QuaternionFromEulerRad(q, degrees * kDegToRad);
  m_LocalRotation = NormalizeOrIdentity(q);
  SendTransformChanged(kRotationChanged);
}

// ---------------------------------------------------------------- world pose

template<bool kPosition, bool kRotation, bool kFlags>
void Transform::AccumulateWorldPose(Vector3f& position, Quaternionf& rotation, TransformScaleFlags& flags) const
{
  // Starts from the local pose and applies each father's scale, rotation and translation in that
  // order, so the own scale does not affect the own position. Local (1,0,0) under an unrotated
  // father with scale 2 at (0,5,0) gives (2,5,0). The template switches drop the unwanted work,
  // and an output that is switched off is left unwritten. The flags come out as a plain union,
  // still to be resolved.
  Vector3f p = m_LocalPosition;
  Quaternionf r = m_LocalRotation;
  TransformScaleFlags raw = m_InternalTransformType;
  for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
  {
    if (kPosition)
      p = Rotate(a->m_LocalRotation, Scale(p, a->m_LocalScale)) + a->m_LocalPosition;
    if (kRotation)
      r = Multiply(a->m_LocalRotation, r);
    if (kFlags)
      raw |= a->m_InternalTransformType;
  }
  if (kPosition)
    position = p;
  if (kRotation)
    rotation = r;
  if (kFlags)
    flags = raw;
}

Vector3f Transform::GetPosition() const
{
  Vector3f p;
  Quaternionf r;
  TransformScaleFlags flags;
  AccumulateWorldPose<true, false, false>(p, r, flags);
  return p;
}

// Multiplies the local rotations only; scale plays no part, so a mirrored father does not show in
// the result.
Quaternionf Transform::GetRotation() const
{
  Vector3f p;
  Quaternionf r;
  TransformScaleFlags flags;
  AccumulateWorldPose<false, true, false>(p, r, flags);
  return r;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
  TransformScaleFlags flags;
  AccumulateWorldPose<true, true, false>(position, rotation, flags);
}

TransformScaleFlags Transform::GetPositionRotationAndScaleFlags(Vector3f& position, Quaternionf& rotation) const
{
  TransformScaleFlags raw;
  AccumulateWorldPose<true, true, true>(position, rotation, raw);
  return ResolveChainScaleFlags(raw);
}

// Begins with this Transform's own scale and rotation, unlike GetPosition, which begins with its
// local position. The point (0,0,0) therefore maps to GetPosition().
Vector3f Transform::TransformPoint(const Vector3f& point) const
{
  Vector3f v = point;
  for (const Transform* a = this; a != nullptr; a = a->GetParent())
    v = Rotate(a->m_LocalRotation, Scale(v, a->m_LocalScale)) + a->m_LocalPosition;
  return v;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
  // Root first: collect the chain, then undo each level from the top down.
  const Transform* inlineChain[32];
  std::vector<const Transform*, STLAllocator<const Transform*, kMemTransform> > heapChain;
  int count = 0;
  for (const Transform* a = this; a != nullptr; a = a->GetParent())
  {
    if (count < 32)
      inlineChain[count] = a;
    else
    {
      // On the 33rd level the 32 collected so far are copied over, so the heap list holds the full
      // chain and one index works for either store. Chains of up to 32 levels allocate nothing.
      if (heapChain.empty())
        heapChain.assign(inlineChain, inlineChain + 32);
      heapChain.push_back(a);
    }
    ++count;
  }
  Vector3f w = point;
  for (int i = count - 1; i >= 0; --i)
  {
    const Transform* a = count <= 32 ? inlineChain[i] : heapChain[std::size_t(i)];
    // Undoes TransformPoint in reverse order: translation, rotation, then scale. With a father at
    // (0,5,0) and scale 2, the point (2,5,0) becomes (2,0,0) and then (1,0,0). An axis scaled to
    // zero yields 0 there.
    w = Rotate(Conjugate(a->m_LocalRotation), w - a->m_LocalPosition);
    if (a->m_InternalTransformType != kNoScaleTransform)
      w = Scale(w, InverseSafe(a->m_LocalScale));
  }
  return w;
}

// Applies rotation alone, so neither position nor scale changes the direction.
Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
  return Rotate(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
  return Rotate(Conjugate(GetRotation()), direction);
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
  // Each father multiplies from the left. A non-uniform scale above a rotated child leaves skew in
  // the product, which a rotation and a scale vector cannot express together.
  Matrix3x3f m = RotationMatrix(m_LocalRotation) * ScaleMatrix(m_LocalScale);
  for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
    m = RotationMatrix(a->m_LocalRotation) * ScaleMatrix(a->m_LocalScale) * m;
  return m;
}

Matrix3x3f Transform::GetWorldScale() const
{
  // The conjugate cancels the world rotation, given unit rotations, and leaves the scale, with any
  // skew in the off-diagonal elements.
  return RotationMatrix(Conjugate(GetRotation())) * GetWorldRotationAndScale();
}

Vector3f Transform::GetLossyScale() const
{
  // Only the diagonal is returned, so skew from non-uniformly scaled fathers is lost.
  Matrix3x3f m = GetWorldScale();
  return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

void Transform::SetPosition(const Vector3f& position)
{
  Transform* father = GetParent();
  // Brings the world position into the father's space, where the local position lives. The own
  // rotation and scale do not matter here.
  m_LocalPosition = father != nullptr ? father->InverseTransformPoint(position) : position;
  SendTransformChanged(kPositionChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
  Transform* father = GetParent();
  // Takes the father's world rotation off the left side: under a father turned 30 degrees about an
  // axis, a wanted 90 degrees about that axis is stored as 60.
  m_LocalRotation = NormalizeOrIdentity(father != nullptr ? Multiply(Conjugate(father->GetRotation()), rotation) : rotation);
  SendTransformChanged(kRotationChanged);
}

void Transform::SetRotationUnnormalized(const Quaternionf& rotation)
{
  Transform* father = GetParent();
  m_LocalRotation = father != nullptr ? Multiply(Conjugate(father->GetRotation()), rotation) : rotation;
  SendTransformChanged(kRotationChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
  SetPositionAndRotationNoNotify(position, rotation);
  SendTransformChanged(kPositionChanged | kRotationChanged);
}

// Sends nothing and leaves the cached matrices as they were, so the caller must follow with
// SendTransformChanged before the matrices of this subtree are read.
void Transform::SetPositionNoNotify(const Vector3f& position)
{
  Transform* father = GetParent();
  m_LocalPosition = father != nullptr ? father->InverseTransformPoint(position) : position;
}

void Transform::SetPositionAndRotationNoNotify(const Vector3f& position, const Quaternionf& rotation)
{
  Transform* father = GetParent();
  if (father != nullptr)
  {
    // Both conversions read only the father's pose, so writing the position first does not disturb
    // the rotation.
    m_LocalPosition = father->InverseTransformPoint(position);
    m_LocalRotation = NormalizeOrIdentity(Multiply(Conjugate(father->GetRotation()), rotation));
  }
  else
  {
    m_LocalPosition = position;
    m_LocalRotation = NormalizeOrIdentity(rotation);
  }
}

void Transform::SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& localOffset)
{
  // TransformPoint minus GetPosition is the offset turned and scaled into world space without the
  // translation. With world scale 2 and no rotation, position (10,0,0) and offset (1,0,0) place
  // the Transform at (12,0,0).
  SetPosition(position + TransformPoint(localOffset) - GetPosition());
}

Vector3f Transform::TransformPointWithLocalOffset(const Vector3f& position, const Vector3f& localOffset) const
{
  return position + TransformPoint(localOffset) - GetPosition();
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& target)
{
  // With the own scale at 1, the world matrix holds the fathers and the own rotation; its inverse
  // times the target leaves the local scale. Under a father of scale 2, a target diagonal of 6
  // gives 3. The local rotation must already be final, and only the diagonal is kept, so skew is
  // dropped.
  m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
  Matrix3x3f m = GetWorldRotationAndScale();
  m.Invert();
  Matrix3x3f local = m * target;
  m_LocalScale = Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
  m_InternalTransformType = ClassifyLocalScale(m_LocalScale);
  SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::RotateAroundLocal(const Vector3f& axis, float radians)
{
  float sqr = SqrMagnitude(axis);
  // Written as a negated comparison so that a NaN axis is rejected as well as one that is too
  // short.
  if (!(sqr > kAxisEpsilon))
    return;
  Vector3f unit = axis / std::sqrt(sqr);
  float s = std::sin(radians * 0.5f);
  Quaternionf q(unit.x * s, unit.y * s, unit.z * s, std::cos(radians * 0.5f));
  // Multiplying on the right turns about the Transform's own axes. The division below keeps
  // rounding from changing the quaternion's length over many calls.
  Quaternionf r = Multiply(m_LocalRotation, q);
  m_LocalRotation = r / Magnitude(r);
  SendTransformChanged(kRotationChanged);
}

void Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
  // Expresses the world axis in the Transform's own frame, so that the same right-hand
  // multiplication as in RotateAroundLocal turns about the world axis.
  Vector3f a = Rotate(Conjugate(GetRotation()), worldAxis);
  float sqr = SqrMagnitude(a);
  if (!(sqr > kAxisEpsilon))
    return;
  Vector3f unit = a / std::sqrt(sqr);
  float s = std::sin(radians * 0.5f);
  Quaternionf q(unit.x * s, unit.y * s, unit.z * s, std::cos(radians * 0.5f));
  Quaternionf r = Multiply(m_LocalRotation, q);
  m_LocalRotation = r / Magnitude(r);
  SendTransformChanged(kRotationChanged);
}

// ---------------------------------------------------------------- matrices

void Transform::LocalMatrix(Matrix4x4f& out) const
{
  // Scales within the classification tolerance of 1 are treated as exactly 1.
  if (m_InternalTransformType == kNoScaleTransform)
    out.MakeTR(m_LocalPosition, m_LocalRotation);
  else
    out.MakeTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
}

// Turns the union of a chain's flags into a verdict on its world scale. Non-uniform overrides
// uniform, but kNoScaleTransform may stay set beside either: an unscaled child under a father of
// scale 2 gives 3. Test single bits of the result rather than comparing it for equality.
TransformScaleFlags Transform::ResolveChainScaleFlags(TransformScaleFlags raw) const
{
  if (raw & kNonUniformScaleTransform)
    raw &= ~kUniformScaleTransform;
  if (raw & kOddNegativeScaleTransform)
  {
    // Mirrorings can cancel: a child scaled (-1,1,1) under an unrotated father scaled the same has
    // no negative left, so the bit is cleared, while (-1,-1,-1) has three and keeps it. This
    // climbs the fathers again, so it is done only when the bit is present.
    Matrix3x3f m = GetWorldScale();
    int negatives = (m.Get(0, 0) < 0.0f) + (m.Get(1, 1) < 0.0f) + (m.Get(2, 2) < 0.0f);
    if ((negatives & 1) == 0)
      raw &= ~kOddNegativeScaleTransform;
  }
  return raw;
}

// Climbs until it meets a cached ancestor or the root, then works back down, filling the cache of
// each collected level. Later queries for those levels and their other children can start from
// there.
TransformScaleFlags Transform::GetLocalToWorldAndScaleFlags(Matrix4x4f& out)
{
  if (m_HasCachedTransformMatrix)
  {
    out = m_CachedTransformMatrix;
    return m_CachedChainFlags;
  }
  Transform* chain[32];
  int count = 0;
  chain[count++] = this;
  Transform* top = nullptr;   // an ancestor with a valid cache above the collected ones
  TransformScaleFlags raw = 0;
  for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
  {
    if (a->m_HasCachedTransformMatrix)
    {
      top = a;
      break;
    }
    if (count == 31)
    {
      // Deeper than the stack array: the rest of the chain in one uncached pass.
      Matrix4x4f unused;
      // With 31 levels collected, this call works out the matrix of the next father and leaves it
      // in that father's cache. It can then serve as the starting point below.
      a->ComputeLocalToWorldUncached(unused);
      top = a;
      break;
    }
    chain[count++] = a;
  }
  for (int i = count - 1; i >= 0; --i)
  {
    Transform* t = chain[i];
    Matrix4x4f local;
    t->LocalMatrix(local);
    TransformScaleFlags entryRaw;
    if (top != nullptr)
    {
      Matrix4x4fProduct(top->m_CachedTransformMatrix, local, t->m_CachedTransformMatrix);
      // The running union keeps an odd-negative bit that a level above resolved away, so each
      // lower level counts the signs again for itself.
      entryRaw = TransformScaleFlags(raw | top->m_CachedChainFlags | t->m_InternalTransformType);
    }
    else
    {
      t->m_CachedTransformMatrix = local;
      entryRaw = t->m_InternalTransformType;
    }
    raw = entryRaw;
    t->m_CachedChainFlags = t->ResolveChainScaleFlags(entryRaw);
    // Set after both the matrix and the flags are stored, since the flag vouches for the two
    // together.
    t->m_HasCachedTransformMatrix = true;
    top = t;
  }
  // This Transform is chain[0], the last one filled, so its members now hold the result.
  out = m_CachedTransformMatrix;
  return m_CachedChainFlags;
}

// The reference points at the cache member, so a later recalculation changes what it shows; copy
// the matrix to keep it across pose changes.
const Matrix4x4f& Transform::GetLocalToWorldMatrix()
{
  if (!m_HasCachedTransformMatrix)
  {
    Matrix4x4f unused;
    GetLocalToWorldAndScaleFlags(unused);
  }
  return m_CachedTransformMatrix;
}

// Multiplies up the chain in one pass and stores the result for this Transform only, leaving the
// caches of its fathers alone. It needs no list of levels, so depth is not limited.
TransformScaleFlags Transform::ComputeLocalToWorldUncached(Matrix4x4f& out)
{
  if (m_HasCachedTransformMatrix)
  {
    out = m_CachedTransformMatrix;
    return m_CachedChainFlags;
  }
  Matrix4x4f matrix;
  LocalMatrix(matrix);
  TransformScaleFlags raw = m_InternalTransformType;
  for (Transform* a = GetParent(); a != nullptr; a = a->GetParent())
  {
    if (a->m_HasCachedTransformMatrix)
    {
      // A cached father already covers everything above it, so the climb can stop here.
      matrix = a->m_CachedTransformMatrix * matrix;
      raw |= a->m_CachedChainFlags;
      break;
    }
    Matrix4x4f local;
    a->LocalMatrix(local);
    matrix = local * matrix;
    raw |= a->m_InternalTransformType;
  }
  m_CachedTransformMatrix = matrix;
  m_CachedChainFlags = ResolveChainScaleFlags(raw);
  m_HasCachedTransformMatrix = true;
  out = matrix;
  return raw;
}

// Multiplies the inverses of the single levels, own level leftmost, rather than inverting the
// finished matrix. A zero scale thus gives a flattened axis. The caches are neither read nor
// filled.
void Transform::GetWorldToLocalMatrix(Matrix4x4f& out) const
{
  Matrix4x4f m;
  for (const Transform* a = this; a != nullptr; a = a->GetParent())
  {
    Matrix4x4f level;
    level.MakeInverseTR(a->m_LocalPosition, a->m_LocalRotation);
    if (a->m_InternalTransformType != kNoScaleTransform)
    {
      Matrix4x4f inverseScale;
      inverseScale.MakeScale(InverseSafe(a->m_LocalScale));
      // Placed on the left so that it applies last, because going outwards the scale is applied
      // first.
      level = inverseScale * level;
    }
    m = a == this ? level : m * level;
  }
  out = m;
}

void Transform::GetLocalToWorldMatrixNoScale(Matrix4x4f& out) const
{
  Vector3f p;
  Quaternionf r;
  GetPositionAndRotation(p, r);
  out.MakeTR(p, r);
}

void Transform::GetWorldToLocalMatrixNoScale(Matrix4x4f& out) const
{
  Vector3f p;
  Quaternionf r;
  GetPositionAndRotation(p, r);
  out.MakeInverseTR(p, r);
}

TransformScaleFlags Transform::GetWorldScaleMatrix(Matrix4x4f& out)
{
  Matrix4x4f l2w;
  TransformScaleFlags flags = GetLocalToWorldAndScaleFlags(l2w);
  if (flags & (kUniformScaleTransform | kNonUniformScaleTransform))
  {
    Matrix4x4f inverseTR;
    GetWorldToLocalMatrixNoScale(inverseTR);
    // Removing the world rotation and position from the full matrix leaves scale and skew. The
    // translation should then cancel, and zeroing it clears rounding residue.
    out = inverseTR * l2w;
    out[12] = out[13] = out[14] = 0.0f;
  }
  else
    out.ResetToIdentity();
  return flags;
}

// Gives one of two splits. Without non-uniform scale, tr carries the scale too, scale is identity
// and uniformScale is the product of the levels, 2 and 3 giving 6. Otherwise tr is position and
// rotation only, scale holds the rest and uniformScale is 1.
TransformScaleFlags Transform::GetWorldTRAndScale(Matrix4x4f& tr, Matrix4x4f& scale, float& uniformScale) const
{
  LocalMatrix(tr);
  uniformScale = m_LocalScale.x;
  TransformScaleFlags raw = m_InternalTransformType;
  for (const Transform* a = GetParent(); a != nullptr; a = a->GetParent())
  {
    Matrix4x4f local;
    a->LocalMatrix(local);
    tr = local * tr;
    uniformScale *= a->m_LocalScale.x;
    raw |= a->m_InternalTransformType;
  }
  if (raw & kNonUniformScaleTransform)
    raw &= ~kUniformScaleTransform;
  // No sign check is needed on this path: ClassifyLocalScale sets the odd-negative bit only
  // together with the non-uniform one.
  if ((raw & kNonUniformScaleTransform) == 0)
  {
    scale.ResetToIdentity();
    return raw;
  }
  raw = ResolveChainScaleFlags(raw);
  Vector3f p;
  Quaternionf r;
  GetPositionAndRotation(p, r);
  Matrix4x4f inverseTR;
  inverseTR.MakeInverseTR(p, r);
  // Reads the full matrix still held in tr, so it must come before tr is overwritten with the
  // plain position and rotation.
  scale = inverseTR * tr;
  scale[12] = scale[13] = scale[14] = 0.0f;
  tr.MakeTR(p, r);
  uniformScale = 1.0f;
  return raw;
}

// ---------------------------------------------------------------- paths

Transform* Transform::FindByPath(const char* path)
{
  // One step per path element, in a loop. A step count beyond the limit gives up;
  // a root lookup ("/...") goes through FindRootObjectByPath, which comes back
  // here, so the count carries across it.
  const int outer = g_FindByPathNesting;
  Transform* at = this;
  for (int step = 1;; ++step)
  {
    if (outer + step > kMaxPathNesting || path == nullptr)
      return nullptr;
    // This is tested at every step, so a doubled slash inside a path also restarts from the roots:
    // after "a" in "a//b" the remainder is "/b".
    if (path[0] == '/')
    {
      // The nested call reads this count as its starting point; restoring it afterwards keeps
      // later lookups from inheriting these steps.
      g_FindByPathNesting = outer + step;
      Transform* found = FindRootObjectByPath(path);
      g_FindByPathNesting = outer;
      return found;
    }
    // Only ".." as a whole element climbs; a name such as "..x" falls through and is matched as a
    // child. Climbing past a root gives null.
    if (path[0] == '.' && path[1] == '.')
    {
      if (path[2] == '/')
      {
        at = at->GetParent();
        if (at == nullptr)
          return nullptr;
        path += 3;
        continue;
      }
      if (path[2] == '\0')
        return at->GetParent();
    }
    const char* slash = std::strchr(path, '/');
    std::size_t length = slash != nullptr ? std::size_t(slash - path) : std::strlen(path);
    Transform* match = nullptr;
    for (std::size_t i = 0; i < at->m_Children.size() && match == nullptr; ++i)
    {
      Transform* child = at->m_Children[i].Get();
      GameObject* gameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
      if (gameObject == nullptr)
        continue;
      const char* name = gameObject->GetName();
      // The lengths must agree as well, so "Arm" does not match a child named "Arms". An empty
      // element, as after a trailing slash, matches only a child with an empty name.
      if (std::strlen(name) == length && std::memcmp(name, path, length) == 0)
        match = child;   // the first child of that name decides
    }
    // There is no going back: if the first child of that name lacks the rest of the path, a later
    // sibling with the same name is not tried.
    if (match == nullptr || slash == nullptr)
      return match;
    at = match;
    path = slash + 1;
  }
}

// Takes the object's name off the front of the path and searches below the object for what
// remains: for "Body/Arm", the object "Body" looks up "Arm". With rootOnly set, an object that has
// a father is refused.
Transform* MatchGameObjectPath(const char* path, GameObject& gameObject, bool rootOnly)
{
  const char* name = gameObject.GetName();
  std::size_t length = std::strlen(name);
  if (std::strncmp(path, name, length) != 0)
    return nullptr;
  const char* rest = path + length;
  if (*rest == '/')
    ++rest;
  Transform* transform = static_cast<Transform*>(gameObject.FindComponentByExactClass(ClassID::Transform));
  if (transform == nullptr || (rootOnly && transform->GetParent() != nullptr))
    return nullptr;
  if (*rest == '\0')
    return gameObject.IsActive() ? transform : nullptr;
  Transform* found = transform->FindByPath(rest);
  if (found == nullptr)
    return nullptr;
  GameObject* foundObject = found->GetGameObjectPtr();
  // Only the object at the end of the path is tested for being active, not those passed on the
  // way.
  return foundObject != nullptr && foundObject->IsActive() ? found : nullptr;
}

// A leading slash restricts the start to objects without a father; otherwise any listed object may
// start the path. Null, an empty path and "/" alone give null.
Transform* FindRootObjectByPath(const char* path)
{
  if (path == nullptr)
    return nullptr;
  bool rootOnly = false;
  if (path[0] == '/')
  {
    ++path;
    rootOnly = true;
  }
  if (path[0] == '\0')
    return nullptr;
  ActiveGameObjectLists& lists = GetActiveGameObjectLists();
  // Tagged objects are tried first, so they win over untagged ones with the same path. When a name
  // fits but the rest of its path does not, the search goes on to the next object.
  const IntrusiveList* order[2] = {&lists.tagged, &lists.untagged};
  for (const IntrusiveList* list : order)
  {
    for (IntrusiveListNode* n = list->First(); n != list->End(); n = n->GetNext())
    {
      if (Transform* found = MatchGameObjectPath(path, *n->GetData<GameObject>(), rootOnly))
        return found;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------- loading repair

bool Transform::BreakCyclicParentChain()
{
  // Brent's cycle search over the father chain: ends on any stored data.
  Transform* tortoise = this;
  // Only detects; the caller cuts the link. A Transform that is its own father is caught on the
  // first comparison. With A and B as each other's father, starting at A, the marker moves to B
  // and the second step from there meets it again. A cycle further up that does not include this
  // Transform also returns true.
  Transform* hare = GetParent();
  std::size_t power = 1, steps = 1;
  while (hare != nullptr)
  {
    if (hare == tortoise)
      return true;
    if (steps == power)
    {
      tortoise = hare;
      power *= 2;
      steps = 0;
    }
    hare = hare->GetParent();
    ++steps;
  }
  return false;
}

// Repairs stored data in an order that matters: finite numbers before normalizing and classifying,
// then the father link, then the child list. The cycle test comes before anything here that climbs
// the whole chain.
void Transform::CheckConsistency()
{
  Component::CheckConsistency();
  float* values[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                       &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z,
                       &m_LocalScale.x, &m_LocalScale.y, &m_LocalScale.z};
  for (float* v : values)
    *v = ZeroIfNotFinite(*v);
  m_LocalRotation = NormalizeOrIdentity(m_LocalRotation);
  m_InternalTransformType = ClassifyLocalScale(m_LocalScale);

  // A father that is not a Transform, or that no longer exists, leaves a root.
  Transform* father = GetParent();
  if (father == nullptr && !m_Father.IsNull())
    m_Father.SetObject(nullptr);
  if (father != nullptr && BreakCyclicParentChain())
  {
    ENGINE_LOG_AT(kCyclicHierarchySite, "CheckConsistency: Transform hierarchy is cyclic. Making the Transform a root.",
                  kLogModeError, GetInstanceID());
    // Must come before the link is cleared, since it finds the list to edit through m_Father.
    RemoveFromParent();
    m_Father.SetObject(nullptr);
    father = nullptr;
  }
  if (father != nullptr)
  {
    // The father link decides: a father that does not list this Transform gets it appended at the
    // end.
    bool listed = false;
    for (const ImmediatePtr<Transform>& sibling : father->m_Children)
      listed = listed || sibling.Get() == this;
    if (!listed)
      father->m_Children.push_back(ImmediatePtr<Transform>(this));
  }
  // The index advances only past entries that are kept; after an erase the next entry has moved
  // into the same place.
  for (std::size_t i = 0; i < m_Children.size();)
  {
    Transform* child = m_Children[i].Get();
    if (child == nullptr)
    {
      ENGINE_LOG_AT(kChildNotLoadedSite, "CheckConsistency: Transform child can't be loaded", kLogModeError, GetInstanceID());
      m_Children.erase(m_Children.begin() + std::ptrdiff_t(i));
      continue;
    }
    // A child naming another father is dropped from this list, while its own link stays as it is.
    if (child->GetParent() != this)
    {
      ENGINE_LOG_AT(kChildListRepairSite, "CheckConsistency: Transform child has another parent", kLogModeError,
                    child->GetInstanceID());
      m_Children.erase(m_Children.begin() + std::ptrdiff_t(i));
      continue;
    }
    // Compares with the entries already kept, so the earliest one survives and the child order is
    // preserved.
    bool duplicate = false;
    for (std::size_t j = 0; j < i && !duplicate; ++j)
      duplicate = m_Children[j].Get() == child;
    if (duplicate)
    {
      // A second entry would visit the child's subtree twice on every walk.
      ENGINE_LOG_AT(kChildListRepairSite, "CheckConsistency: Transform child is listed twice", kLogModeError,
                    child->GetInstanceID());
      m_Children.erase(m_Children.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)
IMPLEMENT_ENGINE_CLASS(Transform, nullptr, nullptr)

Transform* InstanceIDToTransform(int instanceID)
{
  return dynamic_instanceID_cast<Transform>(instanceID);
}

// World poses from local ones checked against matrix products, reparenting,
// scale rules, change messages, paths and the repair of loaded hierarchies.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "BaseClasses/MessageTestSupport.h"
#include "Serialize/SerializeTestUtilities.h"

namespace
{
  // The angle is in radians and the axis may have any length but zero, since it is normalized
  // first. A unit axis keeps the quaternion at unit length, because the squared sine and cosine of
  // the half angle add up to 1. For (0, 1, 0) and angle 1 the result is about (0, 0.479, 0,
  // 0.878).
  Quaternionf AxisAngle(Vector3f axis, float angle)
  {
    axis = Normalize(axis);
    float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
  }

  Matrix4x4f LocalTRS(const Transform& t)
  {
    Matrix4x4f m;
    m.MakeTRS(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
    return m;
  }

  // The reference: the product of the local matrices from the root down.
  Matrix4x4f ReferenceLocalToWorld(const Transform& t)
  {
    Matrix4x4f m = LocalTRS(t);
    // Each step up multiplies the father's matrix from the left, so for a chain a, b, c the result
    // is A * (B * C). Only local values are read, which keeps the reference independent of the
    // cached world matrices it is compared with. The loop ends only if the parent links contain no
    // cycle.
    for (const Transform* a = t.GetParent(); a != nullptr; a = a->GetParent())
      m = LocalTRS(*a) * m;
    return m;
  }

  // The tolerance is absolute and per component. Callers pass 0 where a value must come back
  // exactly, such as a local position that no code should have recomputed.
  void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-4f)
  {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
  }
  // A quaternion and its negation describe the same rotation, so the absolute dot product is
  // compared with 1 instead of the components. For unit quaternions that product is the cosine of
  // half the angle between them; 1e-4 therefore lets through a difference of about 0.028 radians.
  void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float eps = 1e-4f)
  {
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, eps);
  }
  void ExpectNear(const Matrix4x4f& a, const Matrix4x4f& b, float eps = 1e-4f)
  {
    for (int i = 0; i < 16; ++i)
      EXPECT_NEAR(a[i], b[i], eps) << "element " << i;
  }

  // Roots made through Root are recorded in made and destroyed in TearDown. An object created
  // directly with MakeTransformObject is not recorded, so a test must hang it below a recorded
  // root or destroy it itself.
  class TransformTest : public testing::Test
  {
  protected:
    void SetUp() override { EnsureMessageSystemReady(); }
    void TearDown() override
    {
      DestroyRoots(made);
    }
    // A root GameObject with a Transform; children are destroyed with it.
    Transform* Root(const char* name)
    {
      made.push_back(MakeTransformObject(name));
      return TransformOf(made.back());
    }
    Transform* Child(const char* name, Transform* father) { return TransformOf(MakeTransformObject(name, father)); }
    // The masks are cleared last, so whatever adding the component and activating the GameObject
    // may have recorded is dropped. From then on transformMasks holds one entry per change
    // message, in order of arrival, and tests compare the whole list.
    HandlerTestComponent* Listen(Transform* t)
    {
      GameObject* g = t->GetGameObjectPtr();
      HandlerTestComponent* c = AddTestComponent<HandlerTestComponent>(*g);
      g->Activate();
      c->transformMasks.clear();
      return c;
    }
    std::vector<GameObject*> made;
  };
}

// The value 12 is 4 + 8: a zero or negative component gives the flag of the unequal scale (2, 3,
// 2) plus one more bit. This holds even when all three components are equal, as with (-1, -1, -1)
// and (0, 0, 0). The 1.00005 row shows that a tiny deviation from 1 still counts as unscaled.
TEST(TransformScaleFlagsTest, ClassifyLocalScaleTable)
{
  struct Case { Vector3f scale; int flags; };
  const Case cases[] = {
    {Vector3f(1, 1, 1), 1}, {Vector3f(1.00005f, 1, 1), 1}, {Vector3f(2, 2, 2), 2}, {Vector3f(2, 3, 2), 4},
    {Vector3f(-1, -1, -1), 12}, {Vector3f(0, 1, 1), 12}, {Vector3f(0, 0, 0), 12}, {Vector3f(1, 1, -2), 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(int(ClassifyLocalScale(c.scale)), c.flags) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
}

TEST_F(TransformTest, WorldFromLocalMatchesTheMatrixProductAndInverts)
{
  Transform* a = Root("a");
  Transform* b = Child("b", a);
  Transform* c = Child("c", b);
  a->SetLocalTRS(Vector3f(1, 2, 3), AxisAngle(Vector3f(0, 1, 0), 0.7f), Vector3f(2, 2, 2));
  // Unequal scale here, with a rotated child below it, shears c's world matrix. Such a matrix
  // cannot be rebuilt from one position, rotation and scale, so the checks compare full matrices.
  b->SetLocalTRS(Vector3f(-4, 0.5f, 2), AxisAngle(Vector3f(1, 1, 0), -1.1f), Vector3f(1, 3, 0.5f));
  c->SetLocalTRS(Vector3f(0.25f, -1, 5), AxisAngle(Vector3f(0, 0.3f, 1), 2.0f), Vector3f(1, 1, 1));

  for (Transform* t : {a, b, c})
  {
    Matrix4x4f reference = ReferenceLocalToWorld(*t);
    Matrix4x4f cached;
    t->GetLocalToWorldAndScaleFlags(cached);
    ExpectNear(cached, reference);
    ExpectNear(t->GetPosition(), reference.GetPosition());
    Vector3f p(0.3f, -2, 1.5f);
    ExpectNear(t->TransformPoint(p), reference.MultiplyPoint3(p));
    ExpectNear(t->InverseTransformPoint(t->TransformPoint(p)), p);
    Matrix4x4f worldToLocal;
    t->GetWorldToLocalMatrix(worldToLocal);
    ExpectNear(worldToLocal * reference, Matrix4x4f::Identity());
    Matrix4x4f uncached;
    // The matrix for t was cached at the top of this loop. Dropping it first makes sure the
    // uncached computation is really exercised and does not just hand back that result.
    t->InvalidateCachedMatrices();
    t->ComputeLocalToWorldUncached(uncached);
    ExpectNear(uncached, reference);
  }
  // World rotation is composed from the local rotations alone. The scales of a and b must not leak
  // into it, although they do shape the world matrix.
  ExpectSameRotation(c->GetRotation(), Quaternionf(a->GetLocalRotation() * b->GetLocalRotation() * c->GetLocalRotation()));
  // Directions ignore scale: the product of the rotation matrices alone.
  Matrix4x4f ra, rb, rc;
  ra.MakeTR(Vector3f(0, 0, 0), a->GetLocalRotation());
  rb.MakeTR(Vector3f(0, 0, 0), b->GetLocalRotation());
  rc.MakeTR(Vector3f(0, 0, 0), c->GetLocalRotation());
  Vector3f direction(0.2f, -0.5f, 1);
  ExpectNear(c->TransformDirection(direction), (ra * rb * rc).MultiplyVector3(direction));
  ExpectNear(c->InverseTransformDirection(c->TransformDirection(direction)), direction);
  // World setters land where asked.
  c->SetPosition(Vector3f(7, 8, 9));
  ExpectNear(c->GetPosition(), Vector3f(7, 8, 9));
  Quaternionf target = AxisAngle(Vector3f(1, 0, 0), 0.4f);
  c->SetRotation(target);
  ExpectSameRotation(c->GetRotation(), target);
  // The cached matrix follows the change message.
  Matrix4x4f after;
  c->GetLocalToWorldAndScaleFlags(after);
  ExpectNear(after, ReferenceLocalToWorld(*c));
  // The change is made two levels above c, whose matrix was cached just before. The check fails if
  // invalidation stops at a or at b.
  a->SetLocalPosition(Vector3f(10, 0, 0));
  c->GetLocalToWorldAndScaleFlags(after);
  ExpectNear(after, ReferenceLocalToWorld(*c));
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalValues)
{
  Transform* father = Root("father");
  Transform* child = Child("child", father);
  Transform* other = Root("other");
  // Father and other both have uniform scale, so the child's world matrix has no shear and its
  // pose can be expressed exactly under another parent. The child's world scale here is (2, 4, 2).
  father->SetLocalTRS(Vector3f(3, -1, 2), AxisAngle(Vector3f(0, 0, 1), 0.9f), Vector3f(2, 2, 2));
  child->SetLocalTRS(Vector3f(1, 1, 0), AxisAngle(Vector3f(0, 1, 0), 0.3f), Vector3f(1, 2, 1));
  other->SetLocalTRS(Vector3f(-5, 0, 0), AxisAngle(Vector3f(1, 0, 0), -0.6f), Vector3f(0.5f, 0.5f, 0.5f));

  // The world pose has to be read before SetParent, since these values are what the new local ones
  // are measured against.
  Vector3f position = child->GetPosition();
  Quaternionf rotation = child->GetRotation();
  Matrix3x3f rotationAndScale = child->GetWorldRotationAndScale();
  HandlerTestComponent* listener = Listen(child);
  ASSERT_TRUE(child->SetParent(nullptr, kWorldPositionStays));
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(father->GetChildrenCount(), 0);
  ExpectNear(child->GetPosition(), position);
  ExpectSameRotation(child->GetRotation(), rotation);
  Matrix3x3f now = child->GetWorldRotationAndScale();
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(now.Get(i, i), rotationAndScale.Get(i, i), 1e-4f);
  // Keeping the world pose rewrites the local values, and each rewrite sends its own message: 2
  // for rotation, 1 for position, 11 for scale. The parent change itself follows last as 32.
  EXPECT_EQ(listener->transformMasks, (std::vector<int>{2, 1, 11, 32}));

  ASSERT_TRUE(child->SetParent(other, kWorldPositionStays));
  ExpectNear(child->GetPosition(), position);
  ExpectSameRotation(child->GetRotation(), rotation);

  Vector3f local = child->GetLocalPosition();
  listener->transformMasks.clear();
  // Without kWorldPositionStays the local values stay untouched, hence the tolerance of 0 below,
  // and the world pose jumps instead. A single message carries all the bits: 2 | 1 | 11 | 32 is
  // 43.
  ASSERT_TRUE(child->SetParent(father, 0));
  ExpectNear(child->GetLocalPosition(), local, 0);
  EXPECT_EQ(listener->transformMasks, std::vector<int>{43});
  EXPECT_EQ(other->GetChildrenCount(), 0);
}

TEST_F(TransformTest, RefusedParentingChangesNothing)
{
  Transform* a = Root("a");
  Transform* b = Child("b", a);
  Transform* c = Child("c", b);
  Vector3f before = b->GetLocalPosition();
  // Three ways to close a loop are refused: a Transform as its own father, a grandchild as father
  // and a direct child as father. The checks afterwards look at both sides, the parent links and
  // the child lists, because a refusal halfway through would leave them disagreeing.
  EXPECT_FALSE(b->SetParent(b));
  EXPECT_FALSE(a->SetParent(c));
  EXPECT_FALSE(b->SetParent(c));
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(b->GetParent(), a);
  EXPECT_EQ(a->GetChildrenCount(), 1);
  EXPECT_EQ(c->GetChildrenCount(), 0);
  ExpectNear(b->GetLocalPosition(), before, 0);
  // Same father: moves to the end of the sibling list.
  Transform* d = Child("d", a);
  // The list of a is b, d before this call and d, b after it. Naming the current father again
  // succeeds and only reorders.
  ASSERT_TRUE(b->SetParent(a));
  EXPECT_EQ(a->GetChild(0), d);
  EXPECT_EQ(a->GetChild(1), b);
  EXPECT_TRUE(c->IsChildOf(a));
  // IsChildOf counts a Transform as its own child, while CountAncestors leaves the Transform
  // itself out: c has b and a, which makes 2.
  EXPECT_TRUE(c->IsChildOf(c));
  EXPECT_FALSE(a->IsChildOf(c));
  EXPECT_EQ(c->CountAncestors(), 2);
  EXPECT_EQ(c->GetRoot(), a);
  // A GameObject being destroyed is not re-parented.
  GameObject* dying = MakeTransformObject("dying");
  // Once destruction has begun, the object is refused both as a child and as a new father. It is
  // not in made, so the test destroys it at the end.
  dying->BeginDestruction();
  EXPECT_FALSE(TransformOf(dying)->SetParent(a));
  EXPECT_FALSE(d->SetParent(TransformOf(dying)));
  DestroyHierarchy(dying);
}

TEST_F(TransformTest, ChangeMessagesReachInterestedDescendants)
{
  Transform* a = Root("a");
  Transform* b = Child("b", a);
  Transform* c = Child("c", b);
  HandlerTestComponent* la = Listen(a);
  HandlerTestComponent* lc = Listen(c);
  a->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 1));
  a->SetLocalScale(Vector3f(2, 1, 1));
  a->SetLocalPosition(Vector3f(1, 0, 0));
  EXPECT_EQ(la->transformMasks, (std::vector<int>{2, 11, 1}));
  // The descendant gets 3 where a itself got 2: turning a father also moves what hangs below it,
  // so the position bit 1 is added. Scale and position changes arrive with the same mask at both
  // levels.
  EXPECT_EQ(lc->transformMasks, (std::vector<int>{3, 11, 1}));
  // NoNotify keeps the old matrix until the next change.
  Matrix4x4f before;
  c->GetLocalToWorldAndScaleFlags(before);
  // The cache stays marked valid although the local position has changed, yet GetPosition already
  // returns the new value, so it does not read the cached matrix. Code that uses the NoNotify
  // setter has to see to a later change message itself.
  c->SetPositionNoNotify(Vector3f(50, 0, 0));
  EXPECT_TRUE(c->HasValidCachedMatrix());
  ExpectNear(c->GetPosition(), Vector3f(50, 0, 0));
  // b has no interested component: nothing for it, its caches still go stale.
  b->SetLocalPosition(Vector3f(0, 1, 0));
  // Only one entry is added to the earlier three. This also proves that SetPositionNoNotify sent
  // nothing to c.
  EXPECT_EQ(lc->transformMasks, (std::vector<int>{3, 11, 1, 1}));
  EXPECT_FALSE(b->HasValidCachedMatrix());
  EXPECT_FALSE(c->HasValidCachedMatrix());
}

TEST_F(TransformTest, ScaleRules)
{
  Transform* father = Root("father");
  Transform* child = Child("child", father);
  // Each Transform mirrors one axis. Together the two mirrorings cancel, so the child's combined
  // flags lose the odd negative bit but keep the non-uniform one, while the father alone still has
  // the odd bit.
  father->SetLocalScale(Vector3f(-1, 1, 1));
  child->SetLocalScale(Vector3f(1, -1, 1));
  Matrix4x4f m;
  TransformScaleFlags two = child->GetLocalToWorldAndScaleFlags(m);
  EXPECT_EQ(two & kOddNegativeScaleTransform, 0);
  EXPECT_NE(two & kNonUniformScaleTransform, 0);
  TransformScaleFlags one = father->GetLocalToWorldAndScaleFlags(m);
  EXPECT_NE(one & kOddNegativeScaleTransform, 0);

  // A zero scale on x makes the world matrix singular, and plain inversion would divide by zero.
  // The inverse has to give 0 on the flattened axis and finite numbers everywhere, both for a
  // point and for the whole matrix.
  father->SetLocalScale(Vector3f(0, 1, 1));
  child->SetLocalScale(Vector3f(1, 1, 1));
  Vector3f local = child->InverseTransformPoint(Vector3f(5, 2, 3));
  EXPECT_EQ(local.x, 0.0f);
  EXPECT_TRUE(IsFinite(local));
  Matrix4x4f worldToLocal;
  child->GetWorldToLocalMatrix(worldToLocal);
  for (int i = 0; i < 16; ++i)
    EXPECT_TRUE(std::isfinite(worldToLocal[i]));

  // A rotated child under unequal scale is sheared, so one scale vector cannot describe it
  // exactly. The test asks only that the inherited stretch shows in x, as the child's own scale is
  // 1.
  father->SetLocalTRS(Vector3f(0, 0, 0), AxisAngle(Vector3f(0, 0, 1), 0.5f), Vector3f(2, 3, 4));
  child->SetLocalTRS(Vector3f(0, 0, 0), AxisAngle(Vector3f(0, 1, 0), 0.5f), Vector3f(1, 1, 1));
  Vector3f lossy = child->GetLossyScale();
  EXPECT_GT(lossy.x, 1.0f);
  Matrix3x3f target = child->GetWorldRotationAndScale();
  // Writing back the value just read must leave the diagonal as it was, even with the sheared
  // parent above.
  child->SetWorldRotationAndScale(target);
  Matrix3x3f again = child->GetWorldRotationAndScale();
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(again.Get(i, i), target.Get(i, i), 1e-4f);
  // Local Euler angles in degrees.
  child->SetLocalEulerAngles(Vector3f(0, 90, 0));
  ExpectNear(child->GetLocalEulerAngles(), Vector3f(0, 90, 0), 1e-3f);
}

TEST_F(TransformTest, WorldTRAndScaleSplitTheMatrix)
{
  Transform* father = Root("father");
  Transform* child = Child("child", father);
  father->SetLocalTRS(Vector3f(1, 2, 3), AxisAngle(Vector3f(0, 0, 1), 0.4f), Vector3f(2, 2, 2));
  child->SetLocalTRS(Vector3f(0, 1, 0), AxisAngle(Vector3f(1, 0, 0), 0.3f), Vector3f(3, 3, 3));
  Matrix4x4f tr, scale, full;
  float uniform = 0;
  // When the combined scale is uniform it stays inside tr: uniform is 2 * 3 = 6, tr equals the
  // full matrix and the scale matrix is the identity.
  TransformScaleFlags flags = child->GetWorldTRAndScale(tr, scale, uniform);
  child->GetLocalToWorldAndScaleFlags(full);
  EXPECT_EQ(flags & kNonUniformScaleTransform, 0);
  EXPECT_FLOAT_EQ(uniform, 6.0f);
  ExpectNear(tr, full);
  ExpectNear(scale, Matrix4x4f::Identity(), 0);

  // One unequal axis selects the other case. Now uniform is 1 and the scale moves into its own
  // matrix, so callers have to multiply tr * scale to get the full matrix back. On y that scale is
  // 2 * 4 = 8.
  child->SetLocalScale(Vector3f(1, 4, 1));
  flags = child->GetWorldTRAndScale(tr, scale, uniform);
  child->GetLocalToWorldAndScaleFlags(full);
  EXPECT_NE(flags & kNonUniformScaleTransform, 0);
  EXPECT_EQ(uniform, 1.0f);
  ExpectNear(tr * scale, full);
  Matrix4x4f worldScale;
  child->GetWorldScaleMatrix(worldScale);
  ExpectNear(worldScale, scale);
  EXPECT_NEAR(worldScale.Get(1, 1), 8.0f, 1e-4f);
}

TEST_F(TransformTest, DeepChainCacheAndUncachedTop)
{
  Transform* root = Root("r0");
  std::vector<Transform*> chain{root};
  for (int i = 1; i < 40; ++i)
  {
    chain.push_back(Child("n", chain.back()));
    chain.back()->SetLocalTRS(Vector3f(float(i % 3), 1, 0), AxisAngle(Vector3f(0, 1, float(i % 2)), 0.05f * float(i)), Vector3f(1, 1, 1));
  }
  // Clearing from the root drops the matrices of the whole chain, so the flags checked at the end
  // come from the single query on the last Transform.
  root->InvalidateCachedMatrices();
  Matrix4x4f m;
  chain.back()->GetLocalToWorldAndScaleFlags(m);
  // The tolerance is ten times wider than the default because rounding errors add up over 40
  // multiplied matrices.
  ExpectNear(m, ReferenceLocalToWorld(*chain.back()), 1e-3f);
  // One query caches at most the 32 Transforms nearest to the one asked. With 40 in the chain,
  // indices 8 to 39 become valid, and the top 8 are computed without being stored.
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(chain[std::size_t(i)]->HasValidCachedMatrix(), i >= 40 - 32) << i;
}

TEST_F(TransformTest, RotateAroundIgnoresTinyAxes)
{
  Transform* t = Root("t");
  Quaternionf before = t->GetRotation();
  // An axis this short has no reliable direction, and a zero one cannot be normalized at all. Both
  // calls must leave the rotation bit for bit the same, which is why it is compared with
  // EXPECT_EQ.
  t->RotateAround(Vector3f(0.001f, 0, 0), 1);
  t->RotateAroundLocal(Vector3f(0, 0, 0), 1);
  EXPECT_EQ(t->GetRotation(), before);
  // The axis has length 2, yet the result is a turn by 1 radian about the unit axis, so the axis
  // length does not scale the angle.
  t->RotateAround(Vector3f(0, 2, 0), 1.0f);
  ExpectSameRotation(t->GetRotation(), AxisAngle(Vector3f(0, 1, 0), 1.0f));
}

TEST_F(TransformTest, PathsAndLookupsByName)
{
  Transform* a = Root("A");
  Transform* b = Child("B", a);
  Transform* b2 = Child("B", a);
  Transform* c2 = Child("C", b2);
  Transform* ab = Child("AB", a);
  // FindRootObjectByPath returns only active objects, so everything is activated first and single
  // objects are switched off later.
  a->GetGameObjectPtr()->SetActiveRecursively(true);
  EXPECT_EQ(a->FindByPath("B"), b);
  EXPECT_EQ(a->FindByPath("B/C"), nullptr);   // the first B decides
  EXPECT_EQ(b->FindByPath("../AB"), ab);
  EXPECT_EQ(b->FindByPath(".."), a);
  EXPECT_EQ(a->FindByPath(".."), nullptr);
  // A child step compares the whole name, so B does not match BB. The root step further down is
  // looser.
  EXPECT_EQ(a->FindByPath("BB"), nullptr);
  // A leading slash starts the search at the root, whichever Transform it is called on.
  EXPECT_EQ(c2->FindByPath("/A/B"), b);
  EXPECT_EQ(FindRootObjectByPath("/A"), a);
  EXPECT_EQ(FindRootObjectByPath("/B"), nullptr);   // not a root
  EXPECT_EQ(FindRootObjectByPath(""), nullptr);
  EXPECT_EQ(FindRootObjectByPath("/"), nullptr);
  EXPECT_EQ(FindRootObjectByPath("AB"), ab);   // AB itself is active and listed first
  // The root step needs only the name as a prefix.
  ab->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  // With AB inactive, the root A matches the first letter and the remaining B is looked up among
  // its children, which gives the first B.
  EXPECT_EQ(FindRootObjectByPath("AB"), b);
  EXPECT_EQ(FindRootObjectByPath("AAB"), nullptr);   // finds AB, which is inactive
  b->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
  EXPECT_EQ(FindRootObjectByPath("A/B"), nullptr);   // inactive result
  EXPECT_EQ(a->FindByPath("B"), b);                  // child steps do not check activity
}

TEST_F(TransformTest, EngineMessageReachesTheWholeHierarchyInPreOrder)
{
  Transform* a = Root("a");
  Transform* b = Child("b", a);
  Child("c", b);
  Transform* d = Child("d", a);
  std::vector<HandlerTestComponent*> listeners;
  for (Transform* t : {a, b, b->GetChild(0), d})
  {
    listeners.push_back(AddTestComponent<HandlerTestComponent>(*t->GetGameObjectPtr()));
    listeners.back()->tag = t->GetGameObjectPtr()->GetName();
  }
  MessageArgument none;
  // Each listener must count exactly one message: 0 would mean a skipped branch, 2 a Transform
  // visited twice.
  a->SendEngineMessageToHierarchy(kLayersChanged, none);
  for (HandlerTestComponent* l : listeners)
    EXPECT_EQ(l->layersChanged, 1);
}

TEST_F(TransformTest, RepairOfLoadedPoseAndChildren)
{
  ScopedPersistentManager persistent;
  Transform* t = Root("t");
  Transform* stranger = Root("stranger");
  Transform* foreignChild = Child("foreign", stranger);
  float nan = std::numeric_limits<float>::quiet_NaN();
  t->SetLocalTRS(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
  // As read from a damaged file.
  Transform::TransformComList& children = t->GetChildrenInternal();
  ImmediatePtr<Transform> missing;
  // No object exists for this ID, so the entry cannot be resolved. It is pushed before the foreign
  // child, and the order of the two log messages checked below depends on that.
  missing.SetUnresolvedInstanceID(40002);
  children.push_back(missing);
  children.push_back(ImmediatePtr<Transform>(foreignChild));
  t->SetRotationUnnormalized(Quaternionf(nan, 0, 0, 1));
  t->SetLocalPosition(Vector3f(std::numeric_limits<float>::infinity(), 1, 2));
  LogCapture log;
  // The two kinds of damage are repaired differently: a rotation containing NaN is replaced as a
  // whole by the identity, while in the position only the infinite component becomes 0 and the 1
  // and 2 survive. Both bad child entries are removed.
  t->CheckConsistency();
  EXPECT_EQ(t->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
  ExpectNear(t->GetLocalPosition(), Vector3f(0, 1, 2), 0);
  EXPECT_EQ(t->GetChildrenCount(), 0);
  const std::string& text = log.Text();
  size_t cantLoad = text.find("CheckConsistency: Transform child can't be loaded");
  size_t another = text.find("CheckConsistency: Transform child has another parent");
  ASSERT_NE(cantLoad, std::string::npos);
  ASSERT_NE(another, std::string::npos);
  EXPECT_LT(cantLoad, another);
  // A father that does not list the child gets it back.
  Transform* lost = Child("lost", t);
  // Only the father's list is emptied; lost still points to t. The parent link decides, so
  // checking the child puts the entry back.
  t->GetChildrenInternal().clear();
  lost->CheckConsistency();
  EXPECT_EQ(t->GetChildrenCount(), 1);
}

TEST_F(TransformTest, CyclicOrSelfReferencingHierarchyBecomesARoot)
{
  Transform* a = Root("a");
  Transform* b = Root("b");
  Transform* c = Root("c");
  // a -> b -> c -> b: a cycle above a, and a listed as b's child twice.
  a->SetParentLinkInternal(b);
  b->SetParentLinkInternal(c);
  c->SetParentLinkInternal(b);
  b->GetChildrenInternal().push_back(ImmediatePtr<Transform>(a));
  b->GetChildrenInternal().push_back(ImmediatePtr<Transform>(a));
  b->GetChildrenInternal().push_back(ImmediatePtr<Transform>(c));
  c->GetChildrenInternal().push_back(ImmediatePtr<Transform>(b));
  // Before the repair, subtree walks visit each Transform once.
  HandlerTestComponent* listener = Listen(a);
  b->SendTransformChanged(1);
  c->InvalidateCachedMatrices();
  EXPECT_EQ(listener->transformMasks, std::vector<int>{1});
  size_t reports;
  {
    LogCapture log;
    for (Transform* t : {a, b, c})
      t->CheckConsistency();
    reports = log.Count("CheckConsistency: Transform hierarchy is cyclic. Making the Transform a root.");
  }
  // The check of a finds the cycle above it and cuts a loose; the check of b then breaks the cycle
  // itself. When c is checked its chain is c, b, end, so it has nothing to report and keeps its
  // father.
  EXPECT_EQ(reports, 2u);
  // Every walk ends now.
  for (Transform* t : {a, b, c})
  {
    EXPECT_LT(t->CountAncestors(), 3);
    EXPECT_TRUE(IsFinite(t->GetPosition()));
    Matrix4x4f m;
    t->GetLocalToWorldAndScaleFlags(m);
    t->SendTransformChanged(1);
    EXPECT_FALSE(c->IsChildOf(a) && a->IsChildOf(c));
  }
  // b keeps c; a is nobody's child any more.
  ASSERT_EQ(b->GetChildrenCount(), 1);
  EXPECT_EQ(b->GetChild(0), c);
  EXPECT_EQ(c->GetChildrenCount(), 0);
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(b->GetParent(), nullptr);

  // Self-reference.
  Transform* self = Root("self");
  self->SetParentLinkInternal(self);
  self->GetChildrenInternal().push_back(ImmediatePtr<Transform>(self));
  {
    LogCapture log;
    self->CheckConsistency();
  }
  EXPECT_EQ(self->GetParent(), nullptr);
  EXPECT_EQ(self->GetChildrenCount(), 0);
  EXPECT_EQ(self->GetRoot(), self);
}

TEST_F(TransformTest, DeepHierarchyWalksDoNotRecurse)
{
  // Linked as loading links them: deeper than any recursion could go.
  Transform* root = Root("deep");
  Transform* t = root;
  for (int i = 0; i < 100000; ++i)
  {
    // The new objects reach the recorded root only through these two links. Both directions are
    // needed: messages travel down the child lists, positions are computed up the parent links.
    Transform* child = TransformOf(MakeTransformObject("n"));
    child->SetParentLinkInternal(t);
    t->GetChildrenInternal().push_back(ImmediatePtr<Transform>(child));
    t = child;
  }
  HandlerTestComponent* listener = Listen(t);
  root->SetLocalPosition(Vector3f(1, 0, 0));
  EXPECT_EQ(listener->transformMasks, std::vector<int>{1});
  // Only the root was moved, so its offset must arrive unchanged through all 100000 levels.
  ExpectNear(t->GetPosition(), Vector3f(1, 0, 0));
  Matrix4x4f m;
  t->GetLocalToWorldAndScaleFlags(m);
  EXPECT_NEAR(m[12], 1.0f, 1e-5f);
  // Paths nest one call per step; beyond 2000 the search gives up.
  std::string up;
  // This makes 2101 steps up, fewer than the 100000 ancestors available, so the null result comes
  // from the nesting limit and not from running past the root.
  for (int i = 0; i < 2100; ++i)
    up += "../";
  up += "..";
  EXPECT_EQ(t->FindByPath(up.c_str()), nullptr);
  EXPECT_EQ(t->FindByPath("../.."), t->GetParent()->GetParent());   // the counter is back at 0
  root->GetGameObjectPtr()->SetActiveRecursively(false);
  EXPECT_FALSE(t->GetGameObjectPtr()->IsActive());
}

namespace
{
  std::string NameOf(Transform& t) { return t.GetGameObjectPtr()->GetName(); }
}

TEST_F(TransformTest, TheHierarchyWalkEntersParentsFirstAndLeavesChildrenFirst)
{
  Transform* r = Root("r");
  Transform* a = Child("a", r);
  Child("a1", a);
  Child("a2", a);
  Transform* b = Child("b", r);
  Child("b1", b);
  struct Case { const char* skip; const char* order; };
  const Case cases[] = {
    {"", "+r +a +a1 -a1 +a2 -a2 -a +b +b1 -b1 -b -r"},
    {"a", "+r +a +b +b1 -b1 -b -r"},   // a refused: its subtree and its leave are skipped
    {"r", "+r"},
  };
  for (const Case& c : cases)
  {
    std::string order;
    // The enter callback writes the name before it answers, so a refused Transform still appears
    // with a plus but without its minus. The empty skip string equals no name and refuses nothing.
    Transform::WalkHierarchy(*r,
      [&](Transform& t) { order += (order.empty() ? "+" : " +") + NameOf(t); return NameOf(t) != c.skip; },
      [&](Transform& t) { order += " -" + NameOf(t); });
    EXPECT_EQ(order, c.order) << "skipping " << c.skip;
  }
}

TEST_F(TransformTest, WalksOfABrokenChildListEndAndEnterEachTransformOnce)
{
  // Before CheckConsistency: b lists a twice, and b and c list each other.
  Transform* a = Root("a");
  Transform* b = Root("b");
  Transform* c = Root("c");
  a->SetParentLinkInternal(b);
  b->SetParentLinkInternal(c);
  c->SetParentLinkInternal(b);
  b->GetChildrenInternal().push_back(ImmediatePtr<Transform>(a));
  b->GetChildrenInternal().push_back(ImmediatePtr<Transform>(c));
  b->GetChildrenInternal().push_back(ImmediatePtr<Transform>(a));
  c->GetChildrenInternal().push_back(ImmediatePtr<Transform>(b));
  // All three start active, so the deactivation further down has something to change on each of
  // them.
  for (Transform* t : {a, b, c})
    t->GetGameObjectPtr()->Activate();

  std::string entered, left, nested;
  // The enter callback returns nothing here, which refuses nothing. From b the walk enters a, then
  // c; c's entry for b and the second a are skipped as already visited. Leaving runs children
  // first: a, c, b.
  Transform::WalkHierarchy(*b,
    [&](Transform& t) {
      entered += NameOf(t);
      // A walk started from a callback keeps its own marks and leaves the outer walk's alone.
      if (&t == a)
        Transform::WalkHierarchy(*c, [&](Transform& inner) { nested += NameOf(inner); });
    },
    [&](Transform& t) { left += NameOf(t); });
  EXPECT_EQ(entered, "bac");
  EXPECT_EQ(left, "acb");
  // The nested walk starts at c while the outer one has already entered b and a. It still enters
  // both, which it could not do if the two walks shared their marks.
  EXPECT_EQ(nested, "cba");

  // Activation walks the same way: it ends, and every GameObject changes once.
  b->GetGameObjectPtr()->SetActiveRecursively(false);
  for (Transform* t : {a, b, c})
    EXPECT_FALSE(t->GetGameObjectPtr()->IsActive()) << NameOf(*t);

  // The repair has to come before TearDown, so that DestroyRoots meets child lists without the
  // cycle and the double entry.
  for (Transform* t : {a, b, c})
    t->CheckConsistency();
}

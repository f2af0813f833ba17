// Copies of GameObject hierarchies and single assets: the copy returned, the
// links between the copies, references redirected or kept, names, awake.
#include <gtest/gtest.h>
#include "../GameObjects/GameObjectTestSupport.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Serialize/BlockListCacheWriter.h"

namespace
{
  class CloneObjectTest : public MadeObjectsTest
  {
  protected:
    // Records only roots in made. A child belongs to its father's hierarchy and goes with it, so
    // its ID is not kept.
    GameObject* Make(const char* name, Transform* father = nullptr)
    {
      GameObject* g = NewGameObjectWith(name, "Transform");
      if (father != nullptr)
        TransformOf(g)->SetParent(father, 0);
      else
        made.push_back(g->GetInstanceID());
      return g;
    }
    // Lets null through, so a test can wrap the clone call in it and check the result afterwards.
    template<class T> T* Keep(T* object)
    {
      if (object != nullptr)
        made.push_back(object->GetInstanceID());
      return object;
    }
    // The cast relies on 215 being the class ID of the probe component. The object must have been
    // given a probe first.
    static DestroyProbeComponent* ProbeOf(GameObject* g) { return static_cast<DestroyProbeComponent*>(g->FindComponentByClass(215)); }
  };
}

// Cloning a component copies its whole GameObject with everything below it, and returns the copy
// of that component rather than the GameObject. Here the probe of A brings along A, A1 and A2, but
// not Top, the father of A.
TEST_F(CloneObjectTest, CloningAComponentCopiesItsSubtreeAndReturnsTheMatchingCopy)
{
  GameObject* top = Make("Top");
  GameObject* a = Make("A", TransformOf(top));
  GameObject* a1 = Make("A1", TransformOf(a));
  GameObject* a2 = Make("A2", TransformOf(a));
  AddProbe(*a, "a")->m_Value = 11;
  AddProbe(*a1, "a1");
  AddProbe(*a2, "a2");
  TransformOf(a)->SetLocalPosition(Vector3f(1, 2, 3));

  Object* result = CloneObject(*ProbeOf(a));
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetClassID(), 215);
  DestroyProbeComponent* probe = static_cast<DestroyProbeComponent*>(result);
  GameObject* copy = Keep(probe->GetGameObjectPtr());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a);
  EXPECT_EQ(probe->m_Value, 11);
  // Only the root of the copy gets the suffix; A1 and A2 below keep their names.
  EXPECT_STREQ(copy->GetName(), "A(Clone)");
  EXPECT_TRUE(copy->IsActive());
  EXPECT_EQ(copy->GetComponentCount(), 2);

  Transform* copyTransform = TransformOf(copy);
  EXPECT_EQ(copyTransform->GetParent(), nullptr);
  EXPECT_EQ(copyTransform->GetLocalPosition(), Vector3f(1, 2, 3));
  ASSERT_EQ(copyTransform->GetChildrenCount(), 2);
  GameObject* c1 = copyTransform->GetChild(0)->GetGameObjectPtr();
  GameObject* c2 = copyTransform->GetChild(1)->GetGameObjectPtr();
  EXPECT_STREQ(c1->GetName(), "A1");
  EXPECT_STREQ(c2->GetName(), "A2");
  EXPECT_NE(c1, a1);
  EXPECT_EQ(copyTransform->GetChild(0)->GetParent(), copyTransform);
  // A copied component must belong to the copied GameObject, not to the one it was copied from.
  EXPECT_EQ(ProbeOf(c1)->GetGameObjectPtr(), c1);
  // The source is untouched.
  EXPECT_EQ(TransformOf(a)->GetChildrenCount(), 2);
  EXPECT_EQ(TransformOf(a)->GetParent(), TransformOf(top));
  // The copy has no father, so Top must not have gained a second child.
  EXPECT_EQ(TransformOf(top)->GetChildrenCount(), 1);
}

TEST_F(CloneObjectTest, InternalReferencesPointToTheCopiesOutsideOnesStay)
{
  ReferenceTestAsset* material = Keep(static_cast<ReferenceTestAsset*>(CreateObjectOfClass(216, 0, kMemBaseObject, kCreateObjectDefault)));
  GameObject* outside = Make("Outside");
  GameObject* top = Make("Top");
  GameObject* root = Make("Root", TransformOf(top));
  GameObject* child = Make("Child", TransformOf(root));
  DestroyProbeComponent* toSibling = AddProbe(*root, "sibling");
  DestroyProbeComponent* childProbe = AddProbe(*child, "child");
  // The references run both down and up the hierarchy, so redirecting them cannot depend on which
  // object is copied first.
  toSibling->m_Target = childProbe;
  childProbe->m_Target = TransformOf(root);

  GameObject* other = Make("Other");
  DestroyProbeComponent* toAsset = AddProbe(*other, "asset");
  toAsset->m_Target = material;
  GameObject* otherChild = Make("OtherChild", TransformOf(other));
  DestroyProbeComponent* toOutside = AddProbe(*otherChild, "outside");
  toOutside->m_Target = outside;

  GameObject* rootCopy = Keep(static_cast<GameObject*>(CloneObject(*root)));
  ASSERT_NE(rootCopy, nullptr);
  GameObject* childCopy = TransformOf(rootCopy)->GetChild(0)->GetGameObjectPtr();
  EXPECT_EQ(ProbeOf(rootCopy)->m_Target.GetInstanceID(), ProbeOf(childCopy)->GetInstanceID());
  EXPECT_EQ(ProbeOf(childCopy)->m_Target.GetInstanceID(), TransformOf(rootCopy)->GetInstanceID());
  // The source's references are unchanged.
  EXPECT_EQ(toSibling->m_Target.GetInstanceID(), childProbe->GetInstanceID());

  // Neither the asset nor Outside belongs to the copied hierarchy, so the copies must refer to the
  // very same objects, also from the child.
  GameObject* otherCopy = Keep(static_cast<GameObject*>(CloneObject(*other)));
  ASSERT_NE(otherCopy, nullptr);
  EXPECT_EQ(ProbeOf(otherCopy)->m_Target.GetInstanceID(), material->GetInstanceID());
  GameObject* otherChildCopy = TransformOf(otherCopy)->GetChild(0)->GetGameObjectPtr();
  EXPECT_EQ(ProbeOf(otherChildCopy)->m_Target.GetInstanceID(), outside->GetInstanceID());
  // The copied root's former father is outside the copy: a reference to it stays.
  ProbeOf(root)->m_Target = TransformOf(top);
  GameObject* again = Keep(static_cast<GameObject*>(CloneObject(*root)));
  EXPECT_EQ(ProbeOf(again)->m_Target.GetInstanceID(), TransformOf(top)->GetInstanceID());
}

TEST_F(CloneObjectTest, AssetCopyAndInactiveSource)
{
  ReferenceTestAsset* texture = Keep(static_cast<ReferenceTestAsset*>(CreateObjectOfClass(216, 0, kMemBaseObject, kCreateObjectDefault)));
  ReferenceTestAsset* material = Keep(static_cast<ReferenceTestAsset*>(CreateObjectOfClass(216, 0, kMemBaseObject, kCreateObjectDefault)));
  // Longer than several 256-byte blocks of the copy buffer.
  const std::string longName = "Mat" + std::string(900, 'x');
  material->SetName(longName.c_str());
  material->m_Value = 7;
  material->m_Target = texture;
  ReferenceTestAsset* copy = Keep(static_cast<ReferenceTestAsset*>(CloneObject(*material)));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, material);
  EXPECT_EQ(std::string(copy->GetName()), longName + "(Clone)");
  EXPECT_EQ(copy->m_Value, 7);
  EXPECT_EQ(copy->m_Target.GetInstanceID(), texture->GetInstanceID());
  EXPECT_LT(copy->GetInstanceID(), 0);

  // State of the source that must not carry over: the copy is active although the source is not,
  // and its hide flags are 0 instead of 1.
  GameObject* sleeping = Make("Sleeping");
  AddProbe(*sleeping, "s");
  sleeping->SetHideFlags(1);
  sleeping->Deactivate(kNormalDeactivate);
  GameObject* awake = Keep(static_cast<GameObject*>(CloneObject(*sleeping)));
  ASSERT_NE(awake, nullptr);
  EXPECT_TRUE(awake->IsActive());
  EXPECT_FALSE(sleeping->IsActive());
  EXPECT_EQ(awake->GetHideFlags(), 0);
  // One entry means that the copied probe was awoken exactly once.
  EXPECT_EQ(ProbeOf(awake)->awakeReasons, (std::vector<int>{4}));
}

// The source sits under a father at (10, 0, 0). The copy has no father, so its local and world
// positions are both the (1, 2, 3) passed in and not (11, 2, 3). The scale is not a parameter and
// comes from the source.
TEST_F(CloneObjectTest, InstantiatePlacesTheRootCopyAndKeepsItsScale)
{
  GameObject* father = Make("Father");
  TransformOf(father)->SetLocalPosition(Vector3f(10, 0, 0));
  GameObject* source = Make("Source", TransformOf(father));
  TransformOf(source)->SetLocalScale(Vector3f(2, 3, 4));
  Object* result = InstantiateObject(*TransformOf(source), Vector3f(1, 2, 3), Quaternionf::identity());
  ASSERT_NE(result, nullptr);
  Transform* copy = static_cast<Transform*>(result);
  Keep(copy->GetGameObjectPtr());
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_EQ(copy->GetLocalPosition(), Vector3f(1, 2, 3));
  EXPECT_EQ(copy->GetPosition(), Vector3f(1, 2, 3));
  EXPECT_EQ(copy->GetLocalScale(), Vector3f(2, 3, 4));
  EXPECT_STREQ(copy->GetGameObjectPtr()->GetName(), "Source(Clone)");
}

// Splits cloning from awaking: the caller gets the copies with no awake call made yet, and the
// table that AwakeClonedObjects() needs to finish the job.
TEST_F(CloneObjectTest, WithoutAwakeTheCallerAwakesFromTheTable)
{
  GameObject* source = Make("Net");
  AddProbe(*source, "n");
  RemapTable table;
  GameObject* copy = Keep(static_cast<GameObject*>(InstantiateObjectWithoutAwake(*source, Vector3f(0, 0, 0), Quaternionf::identity(), table)));
  ASSERT_NE(copy, nullptr);
  // One entry per copied object: the GameObject, its Transform and the probe.
  ASSERT_EQ(table.size(), 3u);
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
  EXPECT_TRUE(ProbeOf(copy)->awakeReasons.empty());
  AwakeClonedObjects(table);
  EXPECT_EQ(ProbeOf(copy)->awakeReasons, (std::vector<int>{4}));
}

// Locking block 4 makes blocks 0 to 4 exist, hence 5. Completing at a length keeps length / 256 +
// 1 blocks: 1000 gives 3 + 1 = 4, 512 gives 2 + 1 = 3 although it fills two blocks exactly, and 0
// still keeps one.
TEST(BlockListCacheWriterTest, KeepsTheBlocksOfTheRecordedLength)
{
  BlockListCacheWriter writer;
  UInt8* start = nullptr;
  UInt8* end = nullptr;
  writer.LockCacheBlock(4, &start, &end);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(end - start, 256);
  EXPECT_EQ(writer.GetBlockCount(), 5);
  writer.UnlockCacheBlock(4);
  struct Case { size_t size; int blocks; };
  // The lengths go down because completing drops blocks, and each case starts from what the one
  // before it left.
  for (const Case& c : {Case{1000, 4}, Case{512, 3}, Case{0, 1}})
  {
    EXPECT_TRUE(writer.CompleteWriting(c.size));
    EXPECT_EQ(writer.GetBlockCount(), c.blocks) << c.size;
    EXPECT_EQ(writer.GetLength(), c.size);
  }
  EXPECT_EQ(std::string(writer.GetPathName().c_str()), "MemoryStream");
  // Has to exist before the call below, whose error message it counts.
  LogCapture log;
  EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
  EXPECT_EQ(log.Count("GetAddressOfMemory called on CacheWriterBase which does not support it"), 1u);
}

// The probes are added to early, late and top in that order, so the probe of top has the lowest ID
// and its copy awakes first. The position in the hierarchy plays no part.
TEST_F(CloneObjectTest, CopiesAwakeBucketByBucketInSourceIDOrder)
{
  // Runtime IDs count down, so the later a source was made the earlier its
  // copy awakes within a bucket.
  GameObject* top = Make("Top");
  GameObject* early = Make("Early", TransformOf(top));
  GameObject* late = Make("Late", TransformOf(top));
  AddProbe(*early, "early")->m_Value = 1;
  AddProbe(*late, "late")->m_Value = 2;
  AddProbe(*top, "top")->m_Value = 3;
  // Drops whatever the sources logged while they were set up, so only the copies' events are
  // compared.
  AwakeEvents().clear();
  GameObject* copy = Keep(static_cast<GameObject*>(CloneObject(*top)));
  ASSERT_NE(copy, nullptr);
  // Each event is the value of the probe followed by the awake reason, so the values 3, 2, 1 show
  // the reverse of the order in which the probes were added.
  EXPECT_EQ(AwakeEvents(), (std::vector<std::string>{"3 4", "2 4", "1 4"}));
}

/*
 * Checks how instance IDs turn back into object pointers, through class-checked casts, through
 * PPtr, which keeps the ID, and through TaggedObjectPtr, which swaps the ID for an address once
 * resolved. The fixture makes three live objects from different branches of the class tree. Tests
 * concerned with loading install a ScopedPersistentManager, whose loadCalls list shows whether a
 * reference reached the loader. An object that a test creates or loads itself must be deleted by
 * that test, since TearDown frees just the fixture's three.
 */
#include <gtest/gtest.h>
#include "ObjectTestSupport.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TaggedObjectPtr.h"
#include "Runtime/Graphics/Transform/Transform.h"

namespace
{
  class PPtrTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // Must come first, because objects are created by class ID through the registry.
      EnsureEngineClassesRegistered();
      gameObject = CreateObjectOfClass(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
      transform = CreateObjectOfClass(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault);
      timeManager = CreateObjectOfClass(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault);
    }
    void TearDown() override
    {
      DeleteObject(gameObject);
      DeleteObject(transform);
      DeleteObject(timeManager);
    }
    Object* gameObject = nullptr;
    Object* transform = nullptr;
    Object* timeManager = nullptr;
  };
}

TEST_F(PPtrTest, CastsCheckTheClassOfTheLiveObject)
{
  // The found flag says whether the cast returns the object itself or null.
  struct Case { Object* object; int classID; bool found; };
  // A cast succeeds for the object's own class and its bases: a Transform is found as Component
  // and as Object, while a GameObject is not a Component. The last three rows expect null for IDs
  // that are no base of Transform, among them a negative and a large one.
  const Case cases[] = {
    {gameObject, ClassID::Transform, false}, {transform, ClassID::Component, true},
    {transform, ClassID::Object, true}, {gameObject, ClassID::Object, true},
    {gameObject, ClassID::Component, false}, {timeManager, ClassID::GlobalGameManager, true},
    {timeManager, ClassID::LevelGameManager, false}, {timeManager, ClassID::EditorExtension, false},
    {transform, 7, false}, {transform, -1, false}, {transform, 5000, false},
  };
  for (const Case& c : cases)
  {
    Object* result = InstanceIDToObjectOfClass(c.object->GetInstanceID(), c.classID);
    EXPECT_EQ(result, c.found ? c.object : nullptr) << c.object->GetClassName() << " as " << c.classID;
  }
  EXPECT_EQ(dynamic_instanceID_cast<Object>(0), nullptr);
  EXPECT_EQ(dynamic_instanceID_cast<GameManager>(timeManager->GetInstanceID()), timeManager);
  EXPECT_EQ(dynamic_instanceID_cast<EditorExtension>(timeManager->GetInstanceID()), nullptr);
  EXPECT_EQ(dynamic_instanceID_cast<EditorExtension>(transform->GetInstanceID()), transform);
  EXPECT_EQ(InstanceIDToTransform(transform->GetInstanceID()), transform);
  EXPECT_EQ(InstanceIDToTransform(gameObject->GetInstanceID()), nullptr);
  EXPECT_EQ(InstanceIDToTransform(0), nullptr);
}

// Both references are resolved once while the object lives and again after its deletion, so the
// second null shows that no earlier result is reused.
TEST_F(PPtrTest, ReferenceToADestroyedObjectResolvesToNothing)
{
  Object* doomed = CreateObjectOfClass(ClassID::EditorExtension, 0, kMemBaseObject, kCreateObjectDefault);
  PPtr<EditorExtension> ref(static_cast<EditorExtension*>(doomed));
  // Converting to a base class carries the ID over, so this reference loses its target together
  // with ref.
  PPtr<Object> asObject = ref;
  EXPECT_EQ(ref.Get(), doomed);
  EXPECT_EQ(asObject.Get(), doomed);
  EXPECT_TRUE(ref.IsValid());
  int id = ref.GetInstanceID();
  DeleteObject(doomed);
  EXPECT_EQ(ref.GetInstanceID(), id);   // the reference keeps the ID, not the pointer
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(asObject.Get(), nullptr);
  EXPECT_FALSE(ref.IsValid());
  // IsNull and IsValid answer different questions: a reference to a destroyed object is not null,
  // because it still has an ID, but it is not valid either.
  EXPECT_FALSE(ref.IsNull());
  EXPECT_TRUE(PPtr<Object>().IsNull());
  EXPECT_EQ(PPtr<Object>().Get(), nullptr);
}

// Get loads the object before it checks the class. The first reference therefore causes one load
// and returns null, and the Transform it loaded stays alive for the second reference to find.
TEST_F(PPtrTest, StoredReferencesLoadOnFirstUseAndKeepAWrongClassLoaded)
{
  ScopedPersistentManager pm;
  pm.manager.stored.push_back({80002, ClassID::Transform});
  PPtr<GlobalGameManager> wrongClass = PPtr<GlobalGameManager>::FromInstanceID(80002);
  EXPECT_EQ(wrongClass.Get(), nullptr);
  // An ASSERT, because the steps below make no sense if the load did not happen.
  ASSERT_EQ(pm.manager.loadCalls.size(), 1u);
  Object* loaded = FindObjectByInstanceID(80002);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetClassID(), ClassID::Transform);

  PPtr<EditorExtension> rightClass = PPtr<EditorExtension>::FromInstanceID(80002);
  EXPECT_EQ(rightClass.Get(), loaded);
  EXPECT_EQ(pm.manager.loadCalls.size(), 1u);   // live now: no second load
  // A destroyed runtime object is never reloaded.
  EXPECT_EQ(PPtr<Object>::FromInstanceID(-4).Get(), nullptr);
  EXPECT_EQ(pm.manager.loadCalls.size(), 1u);
  // The fake manager creates objects but does not delete them, so the loaded one is freed here.
  DeleteObject(loaded);
}

// The word is 1 before resolving, which is ID 0 with the tag bit set, and 0 afterwards, which is a
// plain null pointer. The empty load list shows that the persistent manager was not asked.
TEST_F(PPtrTest, TaggedReferenceOfIDZeroResolvesWithoutALookup)
{
  ScopedPersistentManager pm;
  TaggedObjectPtr none = TaggedObjectPtr::FromInstanceID(0);
  EXPECT_EQ(none.GetWord(), 1u);
  EXPECT_TRUE(none.IsNull());
  EXPECT_EQ(none.GetInstanceID(), 0);
  EXPECT_EQ(none.Resolve(), nullptr);
  EXPECT_EQ(none.GetWord(), 0u);
  EXPECT_TRUE(pm.manager.loadCalls.empty());
}

TEST_F(PPtrTest, TaggedReferenceCachesTheAddressAndForgetsAVanishedTarget)
{
  ScopedPersistentManager pm;
  TaggedObjectPtr ref = TaggedObjectPtr::FromInstanceID(transform->GetInstanceID());
  EXPECT_FALSE(ref.IsResolved());
  EXPECT_EQ(ref.GetInstanceID(), transform->GetInstanceID());
  EXPECT_EQ(ref.Resolve(), transform);
  EXPECT_TRUE(ref.IsResolved());
  // Once resolved, the word is the bare address with no tag, and the ID reported next still equals
  // that of the object.
  EXPECT_EQ(ref.GetWord(), reinterpret_cast<std::uintptr_t>(transform));
  EXPECT_EQ(ref.GetInstanceID(), transform->GetInstanceID());
  // ResolveAs checks the class on a resolved reference too: a Transform passes as EditorExtension
  // and gives null as GameManager.
  EXPECT_EQ(ref.ResolveAs<EditorExtension>(), transform);
  EXPECT_EQ(ref.ResolveAs<GameManager>(), nullptr);

  Object* doomed = CreateObjectOfClass(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault);
  // Not resolved before the deletion, so it still holds an ID when Resolve looks for the target.
  TaggedObjectPtr stale = TaggedObjectPtr::FromInstanceID(doomed->GetInstanceID());
  DeleteObject(doomed);
  EXPECT_EQ(stale.Resolve(), nullptr);
  EXPECT_EQ(stale.GetWord(), 0u);
  // Unlike PPtr, which keeps the ID of a destroyed object, a failed Resolve here clears the word,
  // and the ID is lost with it.
  EXPECT_EQ(stale.GetInstanceID(), 0);
  EXPECT_TRUE(pm.manager.loadCalls.empty());   // negative IDs are never loaded
}

TEST_F(PPtrTest, TaggedReferenceKeepsNegativeIDsThroughTheWord)
{
  // The values are all even and reach both ends of the range, from the most negative int to the
  // largest even one. Each must come back unchanged, sign included, while bit 0 of the word marks
  // it as an unresolved ID.
  for (int id : {-10002, -12, 2, 10002, 0x7FFFFFFE, int(0x80000000u)})
  {
    TaggedObjectPtr ref = TaggedObjectPtr::FromInstanceID(id);
    EXPECT_EQ(ref.GetInstanceID(), id);
    EXPECT_EQ(ref.GetWord() & 1u, 1u);
  }
}

// The first half runs with no manager installed, where both directions write zeros. It relies on
// earlier tests having removed theirs, as ScopedPersistentManager does in its destructor.
TEST_F(PPtrTest, StoredFormConversionsNeedThePersistentManager)
{
  // Starts with non-zero values, as id does, so that the zeros expected below prove the outputs
  // were overwritten.
  SerializedPPtr stored{3, 7};
  int id = 55;
  SerializedPPtrToInstanceID(stored, id);
  EXPECT_EQ(id, 0);
  InstanceIDToSerializedPPtr(transform->GetInstanceID(), stored);
  EXPECT_EQ(stored.m_FileID, 0);
  EXPECT_EQ(stored.m_PathID, 0);

  // From here on the fake manager does the conversion: the path is half the ID, so path 21 gives
  // ID 42 and ID 42 gives path 21 again.
  ScopedPersistentManager pm;
  SerializedPPtrToInstanceID(SerializedPPtr{0, 0}, id);   // path 0: no object, not asked
  EXPECT_EQ(id, 0);
  SerializedPPtrToInstanceID(SerializedPPtr{0, 21}, id);
  EXPECT_EQ(id, 42);
  InstanceIDToSerializedPPtr(0, stored);
  EXPECT_EQ(stored.m_PathID, 0);
  InstanceIDToSerializedPPtr(42, stored);
  EXPECT_EQ(stored.m_PathID, 21);
}

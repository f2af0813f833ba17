// Component add and remove rules, immediate and delayed destruction, primitives
// and the tag queries.
#include <gtest/gtest.h>
#include "GameObjectTestSupport.h"
#include "../GameCode/GameCodeTestSupport.h"
#include "Runtime/GameCode/Behaviour.h"

namespace
{
  class ComponentRulesTest : public MadeObjectsTest
  {
  protected:
    // Registers the instance ID rather than the pointer, so TearDown can look the object up and
    // skip one that the test has already destroyed.
    GameObject* Make(const char* name, const char* first = nullptr, const char* second = nullptr)
    {
      GameObject* g = NewGameObjectWith(name, first, second);
      made.push_back(g->GetInstanceID());
      return g;
    }
    // Lists names in component order, so comparing the result checks the order as well as the set
    // of components.
    static std::vector<std::string> ClassesOf(GameObject& g)
    {
      std::vector<std::string> names;
      for (int i = 0; i < g.GetComponentCount(); ++i)
        names.push_back(GetClassNameByID(g.GetComponentClassIDAtIndex(i)).c_str());
      return names;
    }
  };

  typedef std::vector<std::string> Names;
}

// The GameObject starts without components, so a single add must yield two, with the Transform at
// index 0 ahead of the collider that needs it.
TEST_F(ComponentRulesTest, RequiredTransformIsAddedBeforeTheComponent)
{
  GameObject* g = Make("Box");
  EngineString error;
  Component* box = AddComponentToGameObject(*g, ClassID::BoxCollider, nullptr, &error);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(ClassesOf(*g), (Names{"Transform", "BoxCollider"}));
  EXPECT_EQ(box->GetGameObjectPtr(), g);
}

// Each case takes a new GameObject, adds the listed components by name and then tries one more by
// class ID. A refusal must return null, give the exact text and leave the component count as it
// was, so it may not leave a Transform behind either.
TEST_F(ComponentRulesTest, AddRefusalsAndTheirTexts)
{
  struct Case
  {
    const char* what;
    Names present;
    int classID;
    const char* expected;   // nullptr: accepted
  };
  // A second BoxCollider is refused, but a BoxCollider beside a SphereCollider and a second
  // AudioSource are accepted: the duplicate rule looks at the exact class and doesn't hold for all
  // classes.
  const Case cases[] = {
    {"second BoxCollider", {"BoxCollider"}, ClassID::BoxCollider,
     "Can't add component 'BoxCollider' to G because such a component is already added to the game object!"},
    {"BoxCollider next to a SphereCollider", {"SphereCollider"}, ClassID::BoxCollider, nullptr},
    {"second AudioSource", {"AudioSource"}, ClassID::AudioSource, nullptr},
    {"abstract Collider", {"Transform"}, ClassID::Collider,
     "Cannot add component of type 'Collider' because it is abstract. Add component of type that is derived from 'Collider' instead."},
    {"not a component", {}, ClassID::Material, "Can't add component because 'Material' is not derived from Component."},
    {"script without a script", {}, ClassID::MonoBehaviour, "Can't add script behaviour because the script couldn't be found."},
    {"filter next to an AudioSource", {"AudioSource"}, ClassID::AudioLowPassFilter, nullptr},
    {"Transform on one that has one", {"Transform"}, ClassID::Transform,
     "Can't add component 'Transform' to G because such a component is already added to the game object!"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    GameObject* g = Make("G");
    for (const std::string& name : c.present)
      ASSERT_NE(AddComponentByName(*g, name.c_str(), nullptr), nullptr);
    // Counted after the preparing adds, since these can bring in required components: a
    // BoxCollider alone already makes two.
    int before = g->GetComponentCount();
    EngineString error;
    Component* added = AddComponentToGameObject(*g, c.classID, nullptr, &error);
    if (c.expected == nullptr)
    {
      EXPECT_NE(added, nullptr);
      EXPECT_EQ(std::string(error.c_str()), "");
    }
    else
    {
      EXPECT_EQ(added, nullptr);
      EXPECT_EQ(std::string(error.c_str()), c.expected);
      EXPECT_EQ(g->GetComponentCount(), before);
    }
  }
}

// Without a string to receive the text, the null result is the only sign of refusal, and nothing
// may be written to the log instead.
TEST_F(ComponentRulesTest, RefusalWithoutMessageStringIsSilent)
{
  GameObject* g = Make("G", "BoxCollider");
  LogCapture log;
  EXPECT_EQ(AddComponentToGameObject(*g, ClassID::BoxCollider, nullptr, nullptr), nullptr);
  EXPECT_EQ(AddComponentToGameObject(*g, ClassID::Collider, nullptr, nullptr), nullptr);
  EXPECT_EQ(log.Text(), "");
}

// The filter needs an AudioListener or an AudioSource, and since either would do, neither is added
// automatically as a Transform would be. The add fails with a logged text even though an error
// string was passed, and succeeds once an AudioSource is present.
TEST_F(ComponentRulesTest, MissingAbstractRequirementIsLoggedWithItsConcreteClasses)
{
  GameObject* g = Make("Radio");
  LogCapture log;
  EngineString error;
  EXPECT_EQ(AddComponentToGameObject(*g, ClassID::AudioLowPassFilter, nullptr, &error), nullptr);
  const std::string expected = "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game object 'Radio' first.";
  EXPECT_EQ(log.Count(expected), 1u);
  EXPECT_EQ(g->GetComponentCount(), 0);
  // Built from names, the refusal is still logged once.
  GameObject* named = CreateGameObjectWithComponents(MakeEngineString("Named"), "AudioLowPassFilter", static_cast<const char*>(nullptr));
  made.push_back(named->GetInstanceID());
  EXPECT_EQ(log.Count("Add required component of type 'AudioListener' or 'AudioSource' to the game object 'Named' first."), 1u);
  EXPECT_NE(AddComponentToGameObject(*g, ClassID::AudioSource, nullptr, &error), nullptr);
  EXPECT_NE(AddComponentToGameObject(*g, ClassID::AudioLowPassFilter, nullptr, &error), nullptr);
}

TEST_F(ComponentRulesTest, MessageToAllReachesOnlyActiveGameObjects)
{
  GameObject* on = Make("On");
  GameObject* off = Make("Off");
  HandlerTestComponent* onHandler = static_cast<HandlerTestComponent*>(AddComponentToGameObject(*on, 206, nullptr, nullptr));
  HandlerTestComponent* offHandler = static_cast<HandlerTestComponent*>(AddComponentToGameObject(*off, 206, nullptr, nullptr));
  ASSERT_NE(onHandler, nullptr);
  ASSERT_NE(offHandler, nullptr);
  off->Deactivate(kNormalDeactivate);
  // Compared as a difference, so messages sent while setting up don't matter. The inactive
  // object's counter is compared with 0 instead: it must have received none.
  int before = onHandler->layersChanged;
  MessageArgument none;
  SendEngineMessageToAllGameObjects(kLayersChanged, none);
  EXPECT_EQ(onHandler->layersChanged, before + 1);
  EXPECT_EQ(offHandler->layersChanged, 0);
}

// A class name with the engine's namespace prefix is accepted like a bare one. An unknown name and
// a known class that isn't a component are refused with different texts.
TEST_F(ComponentRulesTest, AddByNameAndItsRefusals)
{
  GameObject* g = Make("G");
  EngineString error;
  EXPECT_NE(AddComponentByName(*g, "ZentuEngine.Rigidbody", &error), nullptr);
  EXPECT_EQ(ClassesOf(*g), (Names{"Transform", "Rigidbody"}));
  EXPECT_EQ(AddComponentByName(*g, "NoSuchThing", &error), nullptr);
  EXPECT_EQ(std::string(error.c_str()), "Can't add component because class 'NoSuchThing' doesn't exist!");
  EXPECT_EQ(AddComponentByName(*g, "Texture2D", &error), nullptr);
  EXPECT_EQ(std::string(error.c_str()), "Can't add component because 'Texture2D' is not derived from Component.");
}

// A name that fails is logged and skipped without giving up the GameObject. Of the three names,
// "Bogus" is unknown and the second "Rigidbody" is a duplicate, so one Rigidbody and its Transform
// remain. The name list ends with a null const char*.
TEST_F(ComponentRulesTest, CreateGameObjectWithComponentsLogsFailedNames)
{
  LogCapture log;
  GameObject* g = CreateGameObjectWithComponents(MakeEngineString("Thing"), "Rigidbody", "Bogus", "Rigidbody", static_cast<const char*>(nullptr));
  ASSERT_NE(g, nullptr);
  made.push_back(g->GetInstanceID());
  EXPECT_TRUE(g->IsActive());
  EXPECT_STREQ(g->GetName(), "Thing");
  EXPECT_EQ(ClassesOf(*g), (Names{"Transform", "Rigidbody"}));
  EXPECT_EQ(log.Count("Can't add component because class 'Bogus' doesn't exist!"), 1u);
  EXPECT_EQ(log.Count("because such a component is already added"), 1u);
  // The hide flags are passed once but must show up on both the GameObject and the component
  // created with it.
  GameObject* hidden = CreateGameObjectWithHideFlags(MakeEngineString("Hidden"), false, 1, "Transform", static_cast<const char*>(nullptr));
  made.push_back(hidden->GetInstanceID());
  EXPECT_FALSE(hidden->IsActive());
  EXPECT_EQ(hidden->GetHideFlags(), 1);
  EXPECT_EQ(hidden->GetComponentAtIndex(0)->GetHideFlags(), 1);
}

// Goes through the removal rules in turn: a Transform may not be removed, a Rigidbody may not
// while a HingeJoint needs it, and the joint may, because nothing depends on it.
TEST_F(ComponentRulesTest, RemovalCheck)
{
  GameObject* g = Make("G");
  Component* joint = AddComponentToGameObject(*g, ClassID::HingeJoint, nullptr, nullptr);
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(ClassesOf(*g), (Names{"Transform", "Rigidbody", "HingeJoint"}));
  Component* transform = g->GetComponentAtIndex(0);
  Component* body = g->GetComponentAtIndex(1);

  // Holds old text before each of the next three checks: a refusal must replace it, and the
  // accepted removal must leave it empty.
  EngineString message = MakeEngineString("stale");
  EXPECT_FALSE(CanRemoveComponent(transform, &message));
  EXPECT_EQ(std::string(message.c_str()),
            "Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.");
  EXPECT_FALSE(CanRemoveComponent(body, &message));
  EXPECT_EQ(std::string(message.c_str()), "Can't remove Rigidbody because HingeJoint depends on it");
  EXPECT_TRUE(CanRemoveComponent(joint, &message));
  EXPECT_EQ(std::string(message.c_str()), "");

  // Two of the required kind: one may go.
  Component* second = static_cast<Component*>(CreateObjectOfClass(ClassID::Rigidbody, 0, kMemBaseObject, kCreateObjectDefault));
  // AddComponentInternal gets around the duplicate rule, which refuses a second Rigidbody in an
  // ordinary add. With two present, the joint keeps one after the other is removed.
  g->AddComponentInternal(second);
  EXPECT_TRUE(CanRemoveComponent(body, &message));

  // Several dependents are listed in component order.
  GameObject* h = Make("H", "HingeJoint", "FixedJoint");
  EXPECT_FALSE(CanRemoveComponent(h->GetComponentAtIndex(1), &message));
  EXPECT_EQ(std::string(message.c_str()), "Can't remove Rigidbody because HingeJoint, FixedJoint depends on it");

  // A refused DestroyObjectImmediate logs the message and keeps the component.
  LogCapture log;
  int id = body->GetInstanceID();
  DestroyObjectImmediate(h->GetComponentAtIndex(1), false);
  EXPECT_EQ(log.Count("Can't remove Rigidbody because HingeJoint, FixedJoint depends on it"), 1u);
  EXPECT_NE(FindObjectByInstanceID(id), nullptr);
  // Transform, Rigidbody, HingeJoint and FixedJoint are all still there.
  EXPECT_EQ(h->GetComponentCount(), 4);
}

// The component is deactivated first, then told of its destruction, then deleted, so both
// callbacks run on a live object. The 2 is the deactivation kind for removing a single component;
// destroying a whole GameObject passes 3, as the hierarchy tests show.
TEST_F(ComponentRulesTest, DestroyingOneComponentDeactivatesUnlinksAndDeletesIt)
{
  GameObject* g = Make("G", "Transform");
  DestroyProbeComponent* probe = AddProbe(*g, "p");
  ASSERT_NE(probe, nullptr);
  int id = probe->GetInstanceID();
  DestroyObjectImmediate(probe, false);
  EXPECT_EQ(DestroyEvents(), (Names{"deactivate p 2", "before p", "delete p"}));
  EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
  EXPECT_EQ(ClassesOf(*g), (Names{"Transform"}));
}

// Callbacks go from parent to child, finishing A's branch before B: r, a, a1, b. Deletion puts
// children before their parent: a1, a, b, r. The first delete comes after the last callback, so
// every callback runs while the whole tree still exists.
TEST_F(ComponentRulesTest, DestroyingAHierarchyNotifiesEverythingBeforeDeletingChildrenFirst)
{
  GameObject* root = Make("R", "Transform");
  // The children aren't registered for TearDown, because they are destroyed along with R.
  GameObject* a = NewGameObjectWith("A", "Transform");
  GameObject* b = NewGameObjectWith("B", "Transform");
  GameObject* a1 = NewGameObjectWith("A1", "Transform");
  TransformOf(a)->SetParent(TransformOf(root), 0);
  TransformOf(b)->SetParent(TransformOf(root), 0);
  TransformOf(a1)->SetParent(TransformOf(a), 0);
  AddProbe(*root, "r");
  AddProbe(*a, "a");
  AddProbe(*b, "b");
  AddProbe(*a1, "a1");
  // P stays alive and shows that the destroyed root is also unlinked from its parent: P must end
  // up with no children.
  GameObject* parent = Make("P", "Transform");
  TransformOf(root)->SetParent(TransformOf(parent), 0);
  // Taken beforehand, because the pointers are dead after the destroy, while an ID can still be
  // looked up.
  std::vector<int> ids{root->GetInstanceID(), a->GetInstanceID(), b->GetInstanceID(), a1->GetInstanceID()};

  DestroyObjectImmediate(root, false);
  EXPECT_EQ(DestroyEvents(), (Names{"deactivate r 3", "before r", "deactivate a 3", "before a", "deactivate a1 3", "before a1",
                                    "deactivate b 3", "before b", "delete a1", "delete a", "delete b", "delete r"}));
  for (int id : ids)
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
  EXPECT_EQ(TransformOf(parent)->GetChildrenCount(), 0);
}

TEST_F(ComponentRulesTest, DestroyRefusals)
{
  LogCapture log;
  // The switch stays on until it is turned off, so it is reset right after the one call under
  // test; left on, it would also make TearDown's immediate destroys fail.
  SetDisableImmediateDestroy(true);
  GameObject* g = Make("G", "Transform");
  DestroyObjectImmediate(g, false);
  SetDisableImmediateDestroy(false);
  EXPECT_EQ(log.Count("Destroying object immediately is not permitted during physics trigger and contact callbacks. You must use Destroy instead."), 1u);
  EXPECT_NE(FindObjectByInstanceID(g->GetInstanceID()), nullptr);

  Object* bundle = CreateObjectOfClass(ClassID::AssetBundle, 0, kMemBaseObject, kCreateObjectDefault);
  DestroyObjectImmediate(bundle, false);
  EXPECT_EQ(log.Count("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle."), 1u);
  EXPECT_EQ(FindObjectByInstanceID(bundle->GetInstanceID()), bundle);
  // The refusal left the bundle alive and it isn't registered in made, so it is deleted directly
  // here.
  DeleteObject(bundle);

  // Null must be tolerated; returning normally is the whole check.
  DestroyObjectImmediate(nullptr, false);
}

// Once a GameObject's destruction has begun, neither it nor one of its components may be destroyed
// again. Both refusals start with the same sentence, so counting that shorter text gives 2.
TEST_F(ComponentRulesTest, DestroyingAGameObjectAgainFromItsCallbacksIsRefused)
{
  // Not registered for TearDown, since the test deletes it itself at the end without going through
  // the refused call.
  GameObject* g = NewGameObjectWith("G", "Transform");
  AddProbe(*g, "p");
  LogCapture log;
  // As seen from inside its own destruction callbacks.
  g->BeginDestruction();
  DestroyObjectImmediate(g, false);
  EXPECT_EQ(log.Count("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."), 1u);
  DestroyObjectImmediate(g->GetComponentAtIndex(0), false);
  EXPECT_EQ(log.Count("Destroying object multiple times."), 2u);
  // Clean up what the refusals kept.
  DeleteGameObjectAndComponents(*g);
}

// A callback may destroy the very component whose destruction is under way. The outer call must
// then notice that it is gone and stop, or it would use a deleted object. The first component
// vanishes in Deactivate, the second in OnBeforeDestroy.
TEST_F(ComponentRulesTest, ComponentThatVanishesDuringItsDestructionIsNotTouchedAgain)
{
  GameObject* g = Make("G", "Transform");
  GameObject* h = Make("H", "Transform");
  DestroyProbeComponent* first = AddProbe(*g, "first");
  DestroyProbeComponent* second = AddProbe(*h, "second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Each destroys itself from one of the callbacks, as a script's OnDisable might.
  first->onDeactivate = [](DestroyProbeComponent& self) { self.onDeactivate = nullptr; DestroyObjectImmediate(&self, false); };
  // The hook is cleared before the nested destroy, which runs the same callback again; otherwise
  // it would call itself without end.
  second->onBeforeDestroy = [](DestroyProbeComponent& self) { self.onBeforeDestroy = nullptr; DestroyObjectImmediate(&self, false); };
  int firstID = first->GetInstanceID(), secondID = second->GetInstanceID();
  LogCapture log;
  DestroyObjectImmediate(first, false);
  DestroyObjectImmediate(second, false);
  EXPECT_EQ(FindObjectByInstanceID(firstID), nullptr);
  EXPECT_EQ(FindObjectByInstanceID(secondID), nullptr);
  EXPECT_EQ(ClassesOf(*g), (Names{"Transform"}));
  EXPECT_EQ(ClassesOf(*h), (Names{"Transform"}));
  EXPECT_EQ(log.Count("Component Removing internal failure"), 0u);
}

// The root's callback deletes the child before the walk down the hierarchy reaches it. The child
// therefore logs only its deletion, with no deactivate or before entry, and the walk must pass
// over it.
TEST_F(ComponentRulesTest, ChildDestroyedByItsParentsCallbackIsSkipped)
{
  GameObject* root = Make("R", "Transform");
  GameObject* child = NewGameObjectWith("C", "Transform");
  TransformOf(child)->SetParent(TransformOf(root), 0);
  ASSERT_NE(AddProbe(*child, "c"), nullptr);
  int childID = child->GetInstanceID();
  // Keeps the child's ID instead of a pointer, so the lookup decides whether there is still
  // something to delete.
  AddProbe(*root, "r")->onBeforeDestroy = [childID](DestroyProbeComponent&) {
    if (Object* c = FindObjectByInstanceID(childID))
      DeleteGameObjectAndComponents(*static_cast<GameObject*>(c));
  };
  DestroyObjectImmediate(root, false);
  EXPECT_EQ(DestroyEvents(), (Names{"deactivate r 3", "before r", "delete c", "delete r"}));
}

// Uses the fixture with the manual clock and manager, since a scheduled destroy happens only when
// the manager runs its passes.
class DelayedDestroyTest : public DelayedCallFixture {};

// The first dynamic pass comes at time 0, before the 0.5 delay is over. At exactly 0.5 the destroy
// is due, but the startup pass leaves the object alone and the dynamic pass after it destroys it,
// so the object still exists at the start of that frame.
TEST_F(DelayedDestroyTest, ScheduledDestroyRunsAfterUpdateNotBefore)
{
  GameObject* g = NewGameObjectWith("Later", "Transform");
  int id = g->GetInstanceID();
  ScheduleObjectDestroy(g, 0.5f);
  manager->Update(kRunDynamicFrameRate);
  EXPECT_NE(FindObjectByInstanceID(id), nullptr);
  clock.time = 0.5;
  ++clock.frame;
  manager->Update(kRunStartupFrame);
  EXPECT_NE(FindObjectByInstanceID(id), nullptr);
  manager->Update(kRunDynamicFrameRate);
  EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
}

// Each primitive gets the same four-part layout and differs only in its name and collider; capsule
// and cylinder share a CapsuleCollider.
TEST_F(ComponentRulesTest, PrimitivesGetTheirNamesAndComponents)
{
  struct Case { int type; const char* name; const char* collider; };
  const Case cases[] = {
    {0, "Sphere", "SphereCollider"}, {1, "Capsule", "CapsuleCollider"}, {2, "Cylinder", "CapsuleCollider"},
    {3, "Cube", "BoxCollider"}, {4, "Plane", "MeshCollider"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    GameObject* g = CreatePrimitive(c.type);
    ASSERT_NE(g, nullptr);
    made.push_back(g->GetInstanceID());
    EXPECT_STREQ(g->GetName(), c.name);
    EXPECT_EQ(ClassesOf(*g), (Names{"Transform", "MeshFilter", c.collider, "MeshRenderer"}));
  }
  // The values just outside the valid range 0 to 4 give null.
  EXPECT_EQ(CreatePrimitive(5), nullptr);
  EXPECT_EQ(CreatePrimitive(-1), nullptr);
}

// Three GameObjects share tag 7, yet both queries must leave out the inactive one. The list holds
// the others in the order in which they were made and tagged.
TEST_F(ComponentRulesTest, TagQueriesSearchOnlyActiveTaggedGameObjects)
{
  GameObject* first = Make("First", "Transform");
  GameObject* second = Make("Second", "Transform");
  GameObject* inactive = Make("Inactive", "Transform");
  GameObject* untagged = Make("Untagged", "Transform");
  first->SetTag(7);
  second->SetTag(7);
  inactive->SetTag(7);
  // Deactivated after tagging, so the test shows that a tagged object drops out of the search when
  // it becomes inactive.
  inactive->Deactivate(kNormalDeactivate);
  (void)untagged;
  EXPECT_EQ(FindGameObjectWithTag(7), first);
  GameObjectPtrList all;
  FindGameObjectsWithTag(7, all);
  EXPECT_EQ(all, (GameObjectPtrList{first, second}));
  // Tag 0 finds nothing even though an active GameObject exists that was never given a tag; tag 8
  // was given to no object.
  EXPECT_EQ(FindGameObjectWithTag(0), nullptr);
  EXPECT_EQ(FindGameObjectWithTag(8), nullptr);
}

TEST_F(ComponentRulesTest, MainCameraIsTheFirstEnabledCameraTaggedMainCamera)
{
  GameObject* off = Make("Off", "Camera");
  GameObject* on = Make("On", "Camera");
  GameObject* other = Make("Other", "Camera");
  // FindMainCamera is expected to look for tag 5. The first camera has the tag but gets disabled,
  // the third is enabled but tagged 6, so only the second qualifies.
  off->SetTag(5);
  on->SetTag(5);
  other->SetTag(6);
  // Disables just the component and leaves its GameObject active, so the camera's own enabled
  // state must be what rules it out.
  Behaviour* offCamera = static_cast<Behaviour*>(off->FindComponentByClass(ClassID::Camera));
  offCamera->SetEnabled(false);
  EXPECT_EQ(FindMainCamera(), on->FindComponentByClass(ClassID::Camera));
}

// The text is the object's name followed by its full class name in parentheses; null gives the
// word "null", so callers can describe a missing object.
TEST_F(ComponentRulesTest, ObjectDescription)
{
  GameObject* g = Make("Lamp", "Light");
  EXPECT_EQ(std::string(FormatObjectDescription(g->FindComponentByClass(ClassID::Light)).c_str()), "Lamp (ZentuEngine.Light)");
  EXPECT_EQ(std::string(FormatObjectDescription(nullptr).c_str()), "null");
}

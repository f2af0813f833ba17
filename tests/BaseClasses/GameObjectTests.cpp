// Component lists, activation order, layers and tags, the active lists and the
// repair after loading.
#include <gtest/gtest.h>
#include "MessageTestSupport.h"
#include "../Serialize/SerializeTestUtilities.h"

namespace
{
  // The test components write what happens to them into the shared TestEvents list. It is cleared
  // before each test, and again inside tests to drop the events of the setup.
  class GameObjectTest : public testing::Test
  {
  protected:
    void SetUp() override
    {
      EnsureMessageSystemReady();
      TestEvents().clear();
    }
    void TearDown() override
    {
      DestroyRoots(made);
    }
    GameObject* Make(const char* name)
    {
      made.push_back(MakeGameObject(name));
      return made.back();
    }
    // The tag is set before the component is added, because adding already awakes it and logs the
    // tag.
    HandlerTestComponent* Add(GameObject& g, const char* tag)
    {
      HandlerTestComponent* c = static_cast<HandlerTestComponent*>(CreateObjectOfClass(206, 0, kMemBaseObject, kCreateObjectDefault));
      c->tag = tag;
      g.AddComponentInternal(c);
      return c;
    }
    static bool InList(const IntrusiveList& list, GameObject* g)
    {
      for (IntrusiveListNode* n = list.First(); n != list.End(); n = n->GetNext())
        if (n->GetData<GameObject>() == g)
          return true;
      return false;
    }
    // The objects TearDown destroys. Tests that build a hierarchy add only its root.
    std::vector<GameObject*> made;
  };

  // Sorting the hits by position lets one comparison check that each message is there, how often,
  // and in which order: a missing needle shortens the result and a repeated one lengthens it.
  std::vector<std::string> Lines(const std::string& log, const std::vector<std::string>& needles)
  {
    // The needles found, in the order they appear in the log.
    std::vector<std::pair<size_t, std::string> > found;
    for (const std::string& n : needles)
      for (size_t at = log.find(n); at != std::string::npos; at = log.find(n, at + 1))
        found.push_back({at, n});
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found)
      out.push_back(f.second);
    return out;
  }
}

TEST_F(GameObjectTest, ActivationAwakesComponentsInListOrderAndLinksTheActiveList)
{
  GameObject* g = Make("g");
  Add(*g, "a");
  Add(*g, "b");
  Add(*g, "c");
  // Added to an inactive GameObject: awoken without a reason.
  // Each added component hears of itself too.
  EXPECT_EQ(TestEvents(), (std::vector<std::string>{"awake a 0", "added a HandlerTestComponent", "awake b 0", "added a HandlerTestComponent",
                                                   "added b HandlerTestComponent", "awake c 0", "added a HandlerTestComponent",
                                                   "added b HandlerTestComponent", "added c HandlerTestComponent"}));
  TestEvents().clear();
  g->Activate();
  // The number is the reason passed to the awake: 8 for an activation, 0 for being added while
  // inactive.
  EXPECT_EQ(TestEvents(), (std::vector<std::string>{"awake a 8", "awake b 8", "awake c 8"}));
  EXPECT_TRUE(InList(GetActiveGameObjectLists().untagged, g));
  TestEvents().clear();
  g->Activate();   // already active
  EXPECT_TRUE(TestEvents().empty());
  g->Deactivate(kNormalDeactivate);
  EXPECT_EQ(TestEvents(), (std::vector<std::string>{"deactivate a 0", "deactivate b 0", "deactivate c 0"}));
  // Only active GameObjects are linked, so deactivating has to take the object out again.
  EXPECT_FALSE(InList(GetActiveGameObjectLists().untagged, g));
}

TEST_F(GameObjectTest, AwakeThatDeactivatesStillAwakesTheRestAndLeavesNoList)
{
  GameObject* g = Make("g");
  HandlerTestComponent* a = Add(*g, "a");
  Add(*g, "b");
  // The hook is set after both components are added, so it first runs in Activate. The check on
  // IsActive keeps it from deactivating an object that is already inactive.
  a->onAwake = [g](HandlerTestComponent&) { if (g->IsActive()) g->Deactivate(kNormalDeactivate); };
  TestEvents().clear();
  g->Activate();
  // The deactivation runs inside a's awake and reaches b before b was awoken. The outer loop then
  // carries on and awakes b with reason 8 although the object is inactive by now.
  EXPECT_EQ(TestEvents(), (std::vector<std::string>{"awake a 8", "deactivate a 0", "deactivate b 0", "awake b 8"}));
  EXPECT_FALSE(g->IsActive());
  // Activate must not link the object after its awakes have switched it off. Both lists are
  // checked, as a stale entry in either would be visited later.
  EXPECT_FALSE(InList(GetActiveGameObjectLists().untagged, g));
  EXPECT_FALSE(InList(GetActiveGameObjectLists().tagged, g));
}

TEST_F(GameObjectTest, ComponentAddedByAnAwakeIsAwokenToo)
{
  GameObject* g = Make("g");
  HandlerTestComponent* a = Add(*g, "a");
  bool added = false;
  a->onAwake = [&](HandlerTestComponent&) {
    // The flag limits the hook to one extra component, however often a is awoken.
    if (g->IsActive() && !added)
    {
      added = true;
      Add(*g, "late");
    }
  };
  TestEvents().clear();
  g->Activate();
  // The late component is awoken twice: once by being added to an active object, and once more
  // when the running loop reaches the new end of the list. Code that awakes components must
  // therefore bear a repeat.
  EXPECT_EQ(TestEvents(), (std::vector<std::string>{"awake a 8", "awake late 8", "added a HandlerTestComponent", "added late HandlerTestComponent", "awake late 8"}));
}

TEST_F(GameObjectTest, SupportedMessagesAreStaleWhileInactiveAndReportedWhenChanged)
{
  GameObject* g = Make("g");
  HandlerTestComponent* a = Add(*g, "a");
  EXPECT_TRUE(a->maskChanges.empty());   // inactive: no recomputation
  g->Activate();
  // Recomputed on demand, without telling the components.
  EXPECT_EQ(g->GetSupportedMessages(), 8);
  EXPECT_TRUE(a->maskChanges.empty());
  HandlerTestComponent* quiet = AddTestComponent<HandlerTestComponent>(*g);
  // The flags are changed behind the GameObject's back, so its mask still holds 8 until the list
  // changes. Adding this component left the mask as it was, so nothing was reported then.
  quiet->wantsTransformChanged = false;
  a->wantsTransformChanged = false;
  // Index 1 is the quiet component. Its removal recomputes the mask from a alone, which now wants
  // nothing: 8 becomes 0, and a is told once.
  g->RemoveComponentAtIndex(1);
  EXPECT_EQ(quiet->GetGameObjectPtr(), nullptr);
  EXPECT_EQ(a->maskChanges, (std::vector<int>{0}));
  EXPECT_EQ(g->GetSupportedMessages(), 0);
  // Removing a component only detaches it, so the test has to delete it.
  DeleteObject(quiet);
}

TEST_F(GameObjectTest, LayerRangeAndTagLists)
{
  GameObject* g = Make("g");
  HandlerTestComponent* c = Add(*g, "c");
  struct Case { int layer; bool accepted; };
  // 32 and -1 are the first values outside the range on either side, 31 and 0 the last ones
  // inside.
  for (Case k : {Case{32, false}, Case{-1, false}, Case{31, true}, Case{0, true}})
  {
    SCOPED_TRACE(k.layer);
    // A refused layer must leave both the layer and the message count as they were, so both are
    // noted before the call.
    int before = g->GetLayer(), calls = c->layersChanged;
    LogCapture log;
    g->SetLayer(k.layer);
    EXPECT_EQ(g->GetLayer(), k.accepted ? k.layer : before);
    EXPECT_EQ(c->layersChanged, calls + (k.accepted ? 1 : 0));
    EXPECT_EQ(log.Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"), k.accepted ? 0u : 1u);
  }
  // Inactive: the tag changes, no list, the message still goes out.
  int calls = c->layersChanged;
  g->SetTag(5);
  EXPECT_EQ(g->GetTag(), 5);
  // A tag change goes out through the same message as a layer change, so the same counter rises.
  EXPECT_EQ(c->layersChanged, calls + 1);
  EXPECT_FALSE(InList(GetActiveGameObjectLists().tagged, g));
  g->Activate();
  // Activation picks the list by tag: any tag other than 0 goes to the tagged one.
  EXPECT_TRUE(InList(GetActiveGameObjectLists().tagged, g));
  // 0x10000 has no bits among the low 16, so the tag becomes 0 and the active object moves to the
  // untagged list.
  g->SetTag(0x10000);   // low 16 bits
  EXPECT_EQ(g->GetTag(), 0);
  EXPECT_FALSE(InList(GetActiveGameObjectLists().tagged, g));
  EXPECT_TRUE(InList(GetActiveGameObjectLists().untagged, g));
}

TEST_F(GameObjectTest, PersistentGameObjectCannotBeActivated)
{
  GameObject* g = Make("Stored");
  Add(*g, "a");
  g->SetIsPersistent(true);
  TestEvents().clear();
  LogCapture log;
  g->Activate();
  EXPECT_EQ(log.Count("GameObjects stored in assets can not be made active! (Stored)"), 1u);
  EXPECT_FALSE(g->IsActive());
  EXPECT_TRUE(TestEvents().empty());
  // The flag is taken back so that TearDown destroys an ordinary object.
  g->SetIsPersistent(false);
}

TEST_F(GameObjectTest, QueriesTestTheStoredClass)
{
  GameObject* g = Make("g");
  Transform* t = AddTestComponent<Transform>(*g);
  // The C++ type is plain Component, while the class ID stored beside it says Light. The queries
  // below go by that stored ID.
  Component* light = AddTestComponent<Component>(*g, ClassID::Light);     // a Behaviour
  Component* camera = AddTestComponent<Component>(*g, ClassID::Camera);   // another Behaviour
  EXPECT_EQ(g->FindComponentByExactClass(ClassID::Behaviour), nullptr);
  // Light and Camera both derive from Behaviour; the first in list order wins.
  EXPECT_EQ(g->FindComponentByClass(ClassID::Behaviour), light);
  EXPECT_EQ(g->FindComponentByExactClass(ClassID::Camera), camera);
  EXPECT_EQ(g->FindComponentByClass(ClassID::Component), t);
  EXPECT_EQ(g->CountDerivedComponents(ClassID::Behaviour), 2);
  EXPECT_EQ(g->CountDerivedComponents(ClassID::Collider), 0);
  EXPECT_EQ(g->FindComponentIndex(camera), 2);
  EXPECT_EQ(g->GetComponentClassIDAtIndex(1), ClassID::Light);
  // A component has no name of its own: reading and setting both go to its GameObject.
  EXPECT_STREQ(camera->GetName(), "g");
  camera->SetName("renamed");
  EXPECT_STREQ(g->GetName(), "renamed");
  EXPECT_TRUE(camera->IsActive() == g->IsActive());

  Transform* loose = static_cast<Transform*>(CreateObjectOfClass(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
  // Without a GameObject the name falls back to the class name, and the component counts as
  // inactive.
  EXPECT_STREQ(loose->GetName(), "Transform");
  EXPECT_FALSE(loose->IsActive());
  DeleteObject(loose);
}

TEST_F(GameObjectTest, HideFlagsReachEveryComponent)
{
  GameObject* g = Make("g");
  HandlerTestComponent* a = Add(*g, "a");
  g->SetHideFlags(0x13);
  // Bit 0x10 is not kept, so 0x13 reads back as 3.
  EXPECT_EQ(g->GetHideFlags(), 3);
  EXPECT_EQ(a->GetHideFlags(), 3);
  HandlerTestComponent* b = Add(*g, "b");
  EXPECT_EQ(b->GetHideFlags(), 3);   // added components take the GameObject's
}

TEST_F(GameObjectTest, SetActiveRecursivelyGoesChildrenFirstAndAwakesAgain)
{
  GameObject* root = MakeTransformObject("root");
  // Only the root is recorded, as its children are destroyed with it.
  made.push_back(root);
  GameObject* child = MakeTransformObject("child", TransformOf(root));
  GameObject* grandchild = MakeTransformObject("grandchild", TransformOf(child));
  Add(*root, "r");
  Add(*child, "c");
  Add(*grandchild, "g");
  TestEvents().clear();
  root->SetActiveRecursively(true);
  // The deepest child comes first and the root last, so a component can rely on the children being
  // awake already.
  EXPECT_EQ(TestEvents(), (std::vector<std::string>{"awake g 8", "awake c 8", "awake r 8"}));
  EXPECT_TRUE(child->IsActive() && grandchild->IsActive());
  TestEvents().clear();
  root->SetActiveRecursively(true);   // already active: awoken again
  EXPECT_EQ(TestEvents(), (std::vector<std::string>{"awake g 8", "awake c 8", "awake r 8"}));
  TestEvents().clear();
  // Deactivation keeps the same order and does not reverse it.
  root->SetActiveRecursively(false);
  EXPECT_EQ(TestEvents(), (std::vector<std::string>{"deactivate g 0", "deactivate c 0", "deactivate r 0"}));
  EXPECT_FALSE(InList(GetActiveGameObjectLists().untagged, grandchild));
}

TEST_F(GameObjectTest, BeginDestructionDeactivatesWithKindThree)
{
  GameObject* g = Make("g");
  Add(*g, "a");
  g->Activate();
  TestEvents().clear();
  g->BeginDestruction();
  // Kind 3 lets a component tell destruction from an ordinary deactivation, which logs 0. The
  // object still exists afterwards and is only marked.
  EXPECT_EQ(TestEvents(), std::vector<std::string>{"deactivate a 3"});
  EXPECT_TRUE(g->IsBeingDestroyed());
}

TEST_F(GameObjectTest, ConsistencyRepairAfterLoading)
{
  ScopedPersistentManager persistent;
  // 30002: available but of an abstract class, so it resolves to nothing.
  persistent.manager.stored.push_back({30002, ClassID::Behaviour});
  GameObject* g = Make("loaded");
  GameObject* other = Make("other");
  Component* renderer = AddTestComponent<Component>(*g, ClassID::MeshRenderer);
  Component* foreign = AddTestComponent<Component>(*other, ClassID::Camera);
  // Has no GameObject at all, unlike the foreign one, which belongs to another.
  Component* orphan = static_cast<Component*>(CreateObjectOfClass(ClassID::Light, 0, kMemBaseObject, kCreateObjectDefault));

  // The list as a file would have stored it.
  GameObject::Container stored = g->GetComponentContainer();
  ComponentPair missing, unresolvable, foreignPair, orphanPair;
  missing.classID = ClassID::BoxCollider;
  // 30004 is not among the stored objects, so this entry cannot be loaded, while 30002 is known
  // but yields no object. The two cases have different messages.
  missing.component.SetUnresolvedInstanceID(30004);
  unresolvable.classID = ClassID::AudioSource;
  unresolvable.component.SetUnresolvedInstanceID(30002);
  foreignPair.classID = ClassID::Camera;
  foreignPair.component.SetObject(foreign);
  orphanPair.classID = ClassID::Light;
  orphanPair.component.SetObject(orphan);
  stored.push_back(missing);
  stored.push_back(unresolvable);
  stored.push_back(foreignPair);
  stored.push_back(orphanPair);
  // Written straight into the list, since adding through the normal call would awake the
  // components and set the very references that are meant to be broken.
  const_cast<GameObject::Container&>(g->GetComponentContainer()) = stored;

  LogCapture log;
  g->CheckConsistency();
  std::vector<std::string> expected = {
    "Component BoxCollider could not be loaded when loading game object. Cleaning up!",
    "Failed to load component (AudioSource)! Removing it!",
    "Failed to load component (Camera)! Removing it!",
    "Component (Light) has a broken GameObject reference. Fixing!",
    "Transform component could not be found on game object. Adding one!"};
  EXPECT_EQ(Lines(log.Text(), expected), expected);
  // Of five entries, the missing, the unresolvable and the foreign one are removed. The renderer
  // and the orphan stay, and the new Transform makes three.
  ASSERT_EQ(g->GetComponentCount(), 3);
  EXPECT_EQ(g->GetComponentAtIndex(0), renderer);
  EXPECT_EQ(g->GetComponentAtIndex(1), orphan);
  EXPECT_EQ(g->GetComponentClassIDAtIndex(2), ClassID::Transform);   // added last
  EXPECT_EQ(orphan->GetGameObjectPtr(), g);
  EXPECT_EQ(foreign->GetHideFlags(), 13);
  // The foreign component keeps its real owner; only the wrong entry in g is dropped.
  EXPECT_EQ(foreign->GetGameObjectPtr(), other);
}

TEST_F(GameObjectTest, ComponentRepairsAMissingListEntry)
{
  GameObject* g = Make("g");
  Component* c = static_cast<Component*>(CreateObjectOfClass(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
  // Sets only the component's side of the link; the GameObject's list knows nothing of it yet.
  c->SetGameObjectInternal(g);
  LogCapture log;
  c->CheckConsistency();
  EXPECT_EQ(log.Count("CheckConsistency: GameObject does not reference component Camera. Fixing."), 1u);
  EXPECT_EQ(g->FindComponentIndex(c), 0);
  // The second check finds the entry in place and must not add it again.
  c->CheckConsistency();
  EXPECT_EQ(g->GetComponentCount(), 1);
  // Without a GameObject nothing happens.
  Component* loose = static_cast<Component*>(CreateObjectOfClass(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
  loose->CheckConsistency();
  DeleteObject(loose);
}

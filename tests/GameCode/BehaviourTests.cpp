/*
 * Exercises the lists that call behaviours every frame: who is in them, in what order they are
 * called, and what happens when a call changes the lists while a pass runs. A test behaviour
 * writes its name to a shared log whenever a list calls it, then runs an optional hook, so a test
 * can add, remove or delete members from inside a pass and compare the log with the expected
 * order. The first fixture attaches behaviours to a GameObject and lets enabling and activation
 * decide membership; the second builds lists of its own and adds nodes by hand. The log
 * accumulates, so it must be cleared before a pass whose result is compared.
 */
#include "GameCodeTestSupport.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
  // Filled by Called() in call order and shared by all tests here. SetUp() and Pass() clear it; a
  // test that runs a global list twice has to clear it in between, or the names of the first pass
  // stay in front.
  std::vector<std::string> g_Calls;
}

// A behaviour that joins the lists it is told to, at its execution order.
class ListTestBehaviour : public Behaviour
{
  DECLARE_ENGINE_CLASS(ListTestBehaviour, Behaviour, 210)
public:
  ListTestBehaviour(MemoryLabel label, CreationKind kind) : Behaviour(label, kind)
  {
    InitUpdateListNode(updateNode);
    InitUpdateListNode(fixedNode);
    InitUpdateListNode(lateNode);
  }

  void Update() override { Called("update"); }
  void FixedUpdate() override { Called("fixed"); }
  void LateUpdate() override { Called("late"); }
  // The join flags are read only here, so changing one on a behaviour that is already added has no
  // effect until it leaves and joins again.
  void AddToUpdateLists() override
  {
    ++addCalls;
    // Recorded inside the call, because afterwards a test could no longer tell whether the added
    // flag changed before or after the list calls.
    addedSeenInCall = IsAddedToManager();
    if (joinUpdate)
      GetUpdateBehaviours().Add(updateNode, executionOrder);
    if (joinFixed)
      GetFixedUpdateBehaviours().Add(fixedNode, executionOrder);
    if (joinLate)
      GetLateUpdateBehaviours().Add(lateNode, executionOrder);
  }
  // Takes out all three nodes whatever the join flags say now, so a flag changed after joining
  // cannot leave a node behind. It relies on Remove accepting a node that is in no list: by
  // default only updateNode has joined.
  void RemoveFromUpdateLists() override
  {
    ++removeCalls;
    addedSeenInCall = IsAddedToManager();
    BehaviourUpdateList::Remove(updateNode);
    BehaviourUpdateList::Remove(fixedNode);
    BehaviourUpdateList::Remove(lateNode);
  }

  std::string name;
  // Passed to Add at the moment of joining; lower orders are called first, and negative ones come
  // before 0.
  int executionOrder = 0;
  bool joinUpdate = true;
  bool joinFixed = false;
  bool joinLate = false;
  int addCalls = 0;
  int removeCalls = 0;
  bool addedSeenInCall = false;
  // Runs after the name is logged, so a behaviour that removes itself in its hook still appears in
  // the log of that pass.
  std::function<void(ListTestBehaviour&)> onCall;
  // One node per list, which lets a behaviour be in the update, fixed and late lists at the same
  // time.
  IntrusiveListNode updateNode;
  IntrusiveListNode fixedNode;
  IntrusiveListNode lateNode;

private:
  void Called(const char* what)
  {
    // An update is logged as the bare name and the others with a suffix: "all" gives "all", "all
    // fixed" and "all late".
    g_Calls.push_back(name + (std::strcmp(what, "update") == 0 ? "" : std::string(" ") + what));
    if (onCall)
      onCall(*this);
  }
};

IMPLEMENT_ENGINE_CLASS(ListTestBehaviour, nullptr, nullptr)

namespace
{
  class BehaviourTest : public testing::Test
  {
  protected:
    void SetUp() override
    {
      EnsureMessageSystemReady();
      g_Calls.clear();
      owner = MakeGameObject("owner");
      owner->Activate();
    }
    // Destroys only owner and what was pushed to made. A test that makes another GameObject must
    // push it there or destroy it itself.
    void TearDown() override
    {
      for (GameObject* gameObject : made)
        DestroyHierarchy(gameObject);
      DestroyHierarchy(owner);
    }

    // Name and order are set before the component is added, because adding it to an active
    // GameObject joins the lists at once. Set afterwards, the order would come too late and the
    // behaviour would sit at order 0.
    ListTestBehaviour* Make(const std::string& name, int order, GameObject* on = nullptr)
    {
      Object* object = CreateObjectOfClass(ListTestBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
      ListTestBehaviour* behaviour = static_cast<ListTestBehaviour*>(object);
      behaviour->name = name;
      behaviour->executionOrder = order;
      (on != nullptr ? on : owner)->AddComponentInternal(behaviour);
      return behaviour;
    }

    GameObject* owner = nullptr;
    std::vector<GameObject*> made;
  };
}

TEST_F(BehaviourTest, RegisteredAbstractUnderComponentWithoutAFactoryProduct)
{
  const ClassInfo* info = GetClassInfo(ClassID::Behaviour);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(GetClassNameByID(ClassID::Behaviour).c_str(), "Behaviour");
  EXPECT_EQ(GetBaseClassID(ClassID::Behaviour), ClassID::Component);
  // The class is registered and has a base, yet creating it gives null: only derived classes can
  // be instantiated.
  EXPECT_EQ(CreateObjectOfClass(ClassID::Behaviour, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
  EXPECT_TRUE(ClassDerivesFrom(ClassID::Camera, ClassID::Behaviour));
}

// Orders 5, -1, 5, 5 for a, b, c, d give b first, then a, c, d in the order they were added. When
// c is disabled and enabled it is added anew, so it moves behind d.
TEST_F(BehaviourTest, PassRunsByExecutionOrderThenOrderOfAddition)
{
  Make("a", 5);
  Make("b", -1);
  ListTestBehaviour* c = Make("c", 5);
  Make("d", 5);
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"b", "a", "c", "d"}));

  // Leaving and joining again goes to the end of its order.
  c->SetEnabled(false);
  c->SetEnabled(true);
  g_Calls.clear();
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"b", "a", "d", "c"}));
}

TEST_F(BehaviourTest, RemovalDuringAPassStopsLaterCalls)
{
  ListTestBehaviour* first = Make("first", 0);
  ListTestBehaviour* second = Make("second", 0);
  ListTestBehaviour* third = Make("third", 1);
  // The first hook removes the member being called, the second one that the pass has not reached
  // yet, in a later order. The pass must go on to second after first has left, and must not call
  // third from a position remembered earlier.
  first->onCall = [](ListTestBehaviour& self) { self.SetEnabled(false); };
  second->onCall = [&](ListTestBehaviour&) { third->SetEnabled(false); };
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"first", "second"}));
  g_Calls.clear();
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"second"}));
}

// The killer at order 0 gets rid of two members of order 3 in two ways: victim goes with its
// GameObject, dropped is deleted directly. The pass must then reach survivor at order 4 without
// touching either.
TEST_F(BehaviourTest, DestroyingALaterBehaviourDuringAPassIsSafe)
{
  GameObject* other = MakeGameObject("other");
  other->Activate();
  // Captured by reference and filled in only after the hook is set, since the hook does not run
  // before the pass.
  ListTestBehaviour* dropped = nullptr;
  Make("killer", 0)->onCall = [&](ListTestBehaviour&) {
    DestroyHierarchy(other);
    other = nullptr;
    // Deleted without leaving its lists: its nodes unlink as they die.
    owner->RemoveComponentAtIndex(owner->FindComponentIndex(dropped));
    // Detached from owner first, so that TearDown(), which destroys owner, does not meet a deleted
    // component.
    DeleteObject(dropped);
  };
  Make("victim", 3, other);
  dropped = Make("dropped", 3);
  Make("survivor", 4);
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"killer", "survivor"}));
  // The hook sets other to null, so this also proves that it ran.
  EXPECT_EQ(other, nullptr);
}

// Four ways of joining in mid-pass: a new order behind the caller, the caller's own order, an
// order already passed, and a behaviour enabled again. None is called until the next pass, where
// orders -5, -3, 0, 0, 7 decide the sequence and "same order" follows the spawner because it was
// added later.
TEST_F(BehaviourTest, AdditionDuringAPassWaitsForTheNextPass)
{
  ListTestBehaviour* late = nullptr;
  ListTestBehaviour* reenabled = Make("reenabled", -5);
  reenabled->SetEnabled(false);
  Make("spawner", 0)->onCall = [&](ListTestBehaviour&) {
    // Makes the hook act once; otherwise the second pass would create three more behaviours.
    if (late != nullptr)
      return;
    late = Make("new order", 7);          // an order created during the pass
    Make("same order", 0);
    Make("earlier order", -3);
    reenabled->SetEnabled(true);
  };
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"spawner"}));
  g_Calls.clear();
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"reenabled", "earlier order", "spawner", "same order", "new order"}));
}

TEST_F(BehaviourTest, EachListCallsItsOwnOperation)
{
  ListTestBehaviour* all = Make("all", 0);
  // Make() has already joined the lists with the default flags, so the behaviour leaves, gets its
  // flags and joins again.
  all->SetEnabled(false);
  all->joinFixed = true;
  all->joinLate = true;
  all->SetEnabled(true);
  GetFixedUpdateBehaviours().Update();
  GetUpdateBehaviours().Update();
  GetLateUpdateBehaviours().Update();
  // Nothing joins the pre-render list, but it runs.
  GetPreRenderBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"all fixed", "all", "all late"}));
}

// Being in the lists takes both an enabled behaviour and an active GameObject, and the add and
// remove calls come only when that combined state changes. Toggling the behaviour while owner is
// inactive therefore leaves addCalls at 1, and the next activation raises it to 2.
TEST_F(BehaviourTest, MembershipFollowsEnabledAndActive)
{
  ListTestBehaviour* behaviour = Make("b", 0);
  EXPECT_TRUE(behaviour->IsAddedToManager());
  EXPECT_EQ(behaviour->addCalls, 1);
  behaviour->SetEnabled(true);   // already enabled
  EXPECT_EQ(behaviour->addCalls, 1);

  owner->Deactivate(kNormalDeactivate);
  EXPECT_FALSE(behaviour->IsAddedToManager());
  EXPECT_EQ(behaviour->removeCalls, 1);
  behaviour->SetEnabled(false);
  behaviour->SetEnabled(true);    // the GameObject is inactive
  EXPECT_EQ(behaviour->addCalls, 1);
  // A second removal must not reach RemoveFromUpdateLists(), so the count stays at 1 and each
  // removal answers one addition.
  behaviour->Deactivate(kNormalDeactivate);   // not in the lists
  EXPECT_EQ(behaviour->removeCalls, 1);

  owner->Activate();              // awakes it with the activation reason
  EXPECT_TRUE(behaviour->IsAddedToManager());
  EXPECT_EQ(behaviour->addCalls, 2);
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"b"}));
}

// Takes the two conditions in the other order: activating the GameObject does nothing for a
// disabled behaviour, and enabling it later joins the lists once.
TEST_F(BehaviourTest, DisabledBehaviourOnInactiveObjectJoinsNothing)
{
  GameObject* inactive = MakeGameObject("inactive");
  made.push_back(inactive);
  ListTestBehaviour* behaviour = Make("b", 0, inactive);
  EXPECT_FALSE(behaviour->IsAddedToManager());
  EXPECT_EQ(behaviour->addCalls, 0);
  behaviour->SetEnabled(false);
  inactive->Activate();
  EXPECT_EQ(behaviour->addCalls, 0);
  behaviour->SetEnabled(true);
  EXPECT_EQ(behaviour->addCalls, 1);
}

TEST_F(BehaviourTest, AddedFlagChangesBeforeTheListCalls)
{
  ListTestBehaviour* behaviour = Make("b", 0);
  EXPECT_TRUE(behaviour->addedSeenInCall);
  behaviour->SetEnabled(false);
  EXPECT_FALSE(behaviour->addedSeenInCall);
  behaviour->SetEnabled(true);
  EXPECT_TRUE(behaviour->addedSeenInCall);
  // Leaving because of a level unload has to change the flag before the list calls too, just as
  // disabling does.
  owner->Deactivate(kLevelUnloadDeactivate);
  EXPECT_FALSE(behaviour->addedSeenInCall);
}

// The members outlive the lists, so deletion must leave each node in no list; a node still linked
// would point into freed memory.
TEST_F(BehaviourTest, DeletingTheListsUnlinksEveryNode)
{
  ListTestBehaviour* a = Make("a", 0);
  ListTestBehaviour* b = Make("b", 2);
  DeleteBehaviourUpdateLists();
  EXPECT_FALSE(a->updateNode.IsInList());
  EXPECT_FALSE(b->updateNode.IsInList());
  // The class initialisation makes them again, empty.
  Behaviour::InitializeClass();
  // The new lists know none of the old members. Only a is disabled and enabled to join again, so b
  // stays out of the last pass although it is still enabled.
  GetUpdateBehaviours().Update();
  EXPECT_TRUE(g_Calls.empty());
  a->SetEnabled(false);
  a->SetEnabled(true);
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"a"}));
}

TEST_F(BehaviourTest, EnabledIsSerializedAsAnAlignedByte)
{
  ListTestBehaviour* behaviour = Make("b", 0);
  TypeTree tree;
  GenerateTypeTree(*behaviour, tree);
  ASSERT_FALSE(tree.m_Children.empty());
  EXPECT_EQ(tree.m_Children.front().m_Name, "m_GameObject");
  const TypeTree& enabled = tree.m_Children.back();
  EXPECT_EQ(enabled.m_Name, "m_Enabled");
  EXPECT_EQ(enabled.m_Type, "UInt8");
  EXPECT_EQ(enabled.m_ByteSize, 1);
  EXPECT_EQ(enabled.m_MetaFlag & 0x101u, 0x101u);
  EXPECT_NE(enabled.m_MetaFlag & UInt32(kAlignBytesFlag), 0u);

  behaviour->SetEnabled(false);
  MemoryStreamBuffer buffer;
  WriteObjectToBuffer(*behaviour, buffer);
  // The flag takes one byte and three bytes of padding follow it, which brings the size to a
  // multiple of 4. As the last field it is therefore found four bytes from the end, and it is 0
  // because the behaviour was just disabled.
  EXPECT_EQ(buffer.size() % 4, 0u);
  ASSERT_GE(buffer.size(), 4u);
  EXPECT_EQ(buffer[buffer.size() - 4], 0);

  // Reading sets the field; the lists follow at the next awake.
  ListTestBehaviour* read = Make("read", 0);
  ReadObjectFromBuffer(*read, buffer);
  EXPECT_FALSE(read->GetEnabled());
  EXPECT_TRUE(read->IsAddedToManager());
  read->Awake(kAwakeDidLoad);
  EXPECT_FALSE(read->IsAddedToManager());
  EXPECT_FALSE(read->updateNode.IsInList());
}

namespace
{
  // Members of a list of the test's own, joined through their fixed-update nodes,
  // which nothing else uses here.
  class OwnListTest : public BehaviourTest
  {
  public:
    // Public because the case functions below call it through an OwnListTest reference, which a
    // protected member would not allow. The component leaves owner before it dies.
    void Delete(ListTestBehaviour* behaviour)
    {
      owner->RemoveComponentAtIndex(owner->FindComponentIndex(behaviour));
      DeleteObject(behaviour);
    }

  protected:
    // Every member gets order 0, so the list order is the order of the names. Make() also puts
    // each one in the global update list through its update node, which does not matter as long as
    // that list is not run.
    std::vector<ListTestBehaviour*> Members(BehaviourUpdateList& list, const std::vector<std::string>& names)
    {
      std::vector<ListTestBehaviour*> members;
      for (const std::string& name : names)
      {
        members.push_back(Make(name, 0));
        list.Add(members.back()->fixedNode, 0);
      }
      return members;
    }
    // Does not touch the list after the update returns, which allows a member to delete it during
    // the pass. The log is returned as a copy, so the next pass cannot change it.
    std::vector<std::string> Pass(BehaviourUpdateList& list)
    {
      g_Calls.clear();
      list.Update();
      return g_Calls;
    }
  };
}

TEST_F(OwnListTest, WhatAMemberLeavesDuringThePassIsNotCalledAgain)
{
  typedef std::vector<std::string> Names;
  struct Case
  {
    const char* what;
    // Run once, from the call of b in the first pass. The members are passed by reference so that
    // a case can null the ones it deletes.
    std::function<void(OwnListTest&, BehaviourUpdateList&, std::vector<ListTestBehaviour*>&)> duringB;
    // The names called while the change happens, then those of an undisturbed pass after it.
    Names thisPass, nextPass;
  };
  const Case cases[] = {
    {"itself", [](OwnListTest&, BehaviourUpdateList&, std::vector<ListTestBehaviour*>& m) { BehaviourUpdateList::Remove(m[1]->fixedNode); },
     {"a", "b", "c", "d", "e"}, {"a", "c", "d", "e"}},
    {"the next", [](OwnListTest&, BehaviourUpdateList&, std::vector<ListTestBehaviour*>& m) { BehaviourUpdateList::Remove(m[2]->fixedNode); },
     {"a", "b", "d", "e"}, {"a", "b", "d", "e"}},
    {"the one before", [](OwnListTest&, BehaviourUpdateList&, std::vector<ListTestBehaviour*>& m) { BehaviourUpdateList::Remove(m[0]->fixedNode); },
     {"a", "b", "c", "d", "e"}, {"b", "c", "d", "e"}},
    {"the last", [](OwnListTest&, BehaviourUpdateList&, std::vector<ListTestBehaviour*>& m) { BehaviourUpdateList::Remove(m[4]->fixedNode); },
     {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
    {"every member", [](OwnListTest&, BehaviourUpdateList&, std::vector<ListTestBehaviour*>& m) {
       // Includes b, the member being called. It is already in the log, so the pass ends after a
       // and b, and the next one is empty.
       for (ListTestBehaviour* member : m)
         BehaviourUpdateList::Remove(member->fixedNode);
     },
     {"a", "b"}, {}},
    {"the next, added again", [](OwnListTest&, BehaviourUpdateList& list, std::vector<ListTestBehaviour*>& m) {
       // Joining again counts as an addition made during the pass: c loses the turn it had not yet
       // taken and comes back in the next pass, behind e.
       BehaviourUpdateList::Remove(m[2]->fixedNode);
       list.Add(m[2]->fixedNode, 0);
     },
     {"a", "b", "d", "e"}, {"a", "b", "d", "e", "c"}},
    {"itself and the next, added again in turn", [](OwnListTest&, BehaviourUpdateList& list, std::vector<ListTestBehaviour*>& m) {
       // Add is called on nodes that are still linked, so it has to move them. First c and then b
       // go to the end, which makes the next pass a, d, e, c, b.
       list.Add(m[2]->fixedNode, 0);
       list.Add(m[1]->fixedNode, 0);
     },
     {"a", "b", "d", "e"}, {"a", "d", "e", "c", "b"}},
    // Deleted without leaving the list: the node unlinks as it dies.
    {"the next, deleted", [](OwnListTest& test, BehaviourUpdateList&, std::vector<ListTestBehaviour*>& m) { test.Delete(m[2]); m[2] = nullptr; },
     {"a", "b", "d", "e"}, {"a", "b", "d", "e"}},
    {"the others, deleted", [](OwnListTest& test, BehaviourUpdateList&, std::vector<ListTestBehaviour*>& m) {
       // Leaves out index 1, the member whose call is running.
       for (size_t i : {0u, 2u, 3u, 4u})
       {
         test.Delete(m[i]);
         m[i] = nullptr;
       }
     },
     {"a", "b"}, {"b"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The operation is a pointer to a virtual method, so the pass calls
    // ListTestBehaviour::Update(). The names are logged without a suffix although the members
    // joined through their fixed-update nodes.
    BehaviourUpdateList list(&Behaviour::Update);
    std::vector<ListTestBehaviour*> members = Members(list, {"a", "b", "c", "d", "e"});
    bool done = false;
    members[1]->onCall = [&](ListTestBehaviour&) {
      // Limits the change to the first pass, so the second shows only what it left behind.
      if (!done)
        c.duringB(*this, list, members);
      done = true;
    };
    EXPECT_EQ(Pass(list), c.thisPass);
    EXPECT_EQ(Pass(list), c.nextPass);
    // The hook of b refers to locals of this round, so the members go before the next case starts.
    // Those a case deleted are null by now.
    for (ListTestBehaviour* member : members)
      if (member != nullptr)
        Delete(member);
  }
}

TEST_F(OwnListTest, ManyMembersKeepTheirOrderThroughRemovalsAndAdditions)
{
  // Enough members for several storage blocks; removals between and during passes.
  BehaviourUpdateList list(&Behaviour::Update);
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i)
    names.push_back(std::to_string(i));
  std::vector<ListTestBehaviour*> members = Members(list, names);
  EXPECT_EQ(Pass(list), names);

  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i)
  {
    // Takes out every third member and also 299, which is not a multiple of 3, so that the tail is
    // removed as well. Of the rest, expected collects those behind member 151.
    if (i % 3 == 0 || i == 299)
      BehaviourUpdateList::Remove(members[i]->fixedNode);
    else if (i > 151)
      expected.push_back(names[i]);
  }
  // Member 151 removes every member before it while the pass runs.
  bool removed = false;
  members[151]->onCall = [&](ListTestBehaviour&) {
    // Also reaches the multiples of 3 that left before the pass; removing them a second time must
    // do nothing.
    for (int i = 0; i < 151 && !removed; ++i)
      BehaviourUpdateList::Remove(members[i]->fixedNode);
    removed = true;
  };
  std::vector<std::string> firstPass;
  // Members 1 to 151 have had their call before 151 removes them, so the first pass still lists
  // all 101 of them that are not multiples of 3, followed by the 98 in expected.
  for (int i = 0; i <= 151; ++i)
    if (i % 3 != 0)
      firstPass.push_back(names[i]);
  firstPass.insert(firstPass.end(), expected.begin(), expected.end());
  EXPECT_EQ(Pass(list), firstPass);

  // Of the front half only 151 itself is left. Members 0 and 299 join again at the end in the
  // order of the Add calls, not in that of their numbers.
  expected.insert(expected.begin(), "151");
  list.Add(members[0]->fixedNode, 0);
  list.Add(members[299]->fixedNode, 0);
  expected.push_back("0");
  expected.push_back("299");
  EXPECT_EQ(Pass(list), expected);
  // Run twice, since a pass must not alter the order it walks.
  EXPECT_EQ(Pass(list), expected);
}

// The outer pass calls a and b, b starts an inner pass that calls a and b again, and there a
// removes c and adds late. Back in the outer pass c is gone and late still has to wait, so the log
// holds a and b twice each and nothing else.
TEST_F(OwnListTest, PassStartedFromACallLeavesTheOuterPassSound)
{
  BehaviourUpdateList list(&Behaviour::Update);
  std::vector<ListTestBehaviour*> members = Members(list, {"a", "b", "c"});
  ListTestBehaviour* late = Make("late", 0);
  bool inner = false;
  members[1]->onCall = [&](ListTestBehaviour&) {
    // Keeps the recursion to one level: b is called again in the inner pass and must not start a
    // third.
    if (inner)
      return;
    inner = true;
    list.Update();
    inner = false;
  };
  // In the inner pass, a drops c and brings a newcomer, who waits for the next outer pass.
  bool changed = false;
  members[0]->onCall = [&](ListTestBehaviour&) {
    if (!inner || changed)
      return;
    changed = true;
    BehaviourUpdateList::Remove(members[2]->fixedNode);
    list.Add(late->fixedNode, 0);
  };
  auto calls = [](const std::vector<std::string>& pass, const char* name) { return std::count(pass.begin(), pass.end(), name); };
  std::vector<std::string> first = Pass(list);
  EXPECT_EQ(calls(first, "a"), 2);
  EXPECT_EQ(calls(first, "b"), 2);
  EXPECT_EQ(calls(first, "c"), 0);
  EXPECT_EQ(calls(first, "late"), 0);
  for (int i = 0; i < 2; ++i)
  {
    std::vector<std::string> next = Pass(list);
    ASSERT_GE(next.size(), 3u);
    EXPECT_EQ(next.front(), "a");
    EXPECT_EQ(calls(next, "c"), 0);
    // The hook of b starts an inner pass every time, and late may be called there as well as in
    // the outer pass, so only a lower bound is checked.
    EXPECT_GE(calls(next, "late"), 1);
    EXPECT_EQ(next.back(), "late");
  }
}

// The hook adds a member and deletes the list while the pass still walks it. The pass has to
// notice and stop after b, without calling c or reading the list again.
TEST_F(OwnListTest, ListDeletedByACallEndsThePass)
{
  BehaviourUpdateList* list = ENGINE_NEW(BehaviourUpdateList, kMemBaseObject, &Behaviour::Update);
  std::vector<ListTestBehaviour*> members = Members(*list, {"a", "b", "c"});
  ListTestBehaviour* waiting = Make("waiting", 1);
  members[1]->onCall = [&](ListTestBehaviour&) {
    // Added during the pass and never called, so it checks that a node still waiting for its first
    // pass is unlinked with the list too.
    list->Add(waiting->fixedNode, 1);
    ENGINE_DELETE(list, kMemBaseObject);
  };
  EXPECT_EQ(Pass(*list), (std::vector<std::string>{"a", "b"}));
  for (ListTestBehaviour* member : {members[0], members[1], members[2], waiting})
    EXPECT_FALSE(member->fixedNode.IsInList()) << member->name;
}

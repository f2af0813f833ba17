#include "GameCodeTestSupport.h"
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
  void AddToUpdateLists() override
  {
    ++addCalls;
    addedSeenInCall = IsAddedToManager();
    if (joinUpdate)
      GetUpdateBehaviours().Add(updateNode, executionOrder);
    if (joinFixed)
      GetFixedUpdateBehaviours().Add(fixedNode, executionOrder);
    if (joinLate)
      GetLateUpdateBehaviours().Add(lateNode, executionOrder);
  }
  void RemoveFromUpdateLists() override
  {
    ++removeCalls;
    addedSeenInCall = IsAddedToManager();
    BehaviourUpdateList::Remove(updateNode);
    BehaviourUpdateList::Remove(fixedNode);
    BehaviourUpdateList::Remove(lateNode);
  }

  std::string name;
  int executionOrder = 0;
  bool joinUpdate = true;
  bool joinFixed = false;
  bool joinLate = false;
  int addCalls = 0;
  int removeCalls = 0;
  bool addedSeenInCall = false;
  std::function<void(ListTestBehaviour&)> onCall;
  IntrusiveListNode updateNode;
  IntrusiveListNode fixedNode;
  IntrusiveListNode lateNode;

private:
  void Called(const char* what)
  {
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
    void TearDown() override
    {
      for (GameObject* gameObject : made)
        DestroyHierarchy(gameObject);
      DestroyHierarchy(owner);
    }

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
  EXPECT_EQ(CreateObjectOfClass(ClassID::Behaviour, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
  EXPECT_TRUE(ClassDerivesFrom(ClassID::Camera, ClassID::Behaviour));
}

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
  first->onCall = [](ListTestBehaviour& self) { self.SetEnabled(false); };
  second->onCall = [&](ListTestBehaviour&) { third->SetEnabled(false); };
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"first", "second"}));
  g_Calls.clear();
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"second"}));
}

TEST_F(BehaviourTest, DestroyingALaterBehaviourDuringAPassIsSafe)
{
  GameObject* other = MakeGameObject("other");
  other->Activate();
  ListTestBehaviour* dropped = nullptr;
  Make("killer", 0)->onCall = [&](ListTestBehaviour&) {
    DestroyHierarchy(other);
    other = nullptr;
    // Deleted without leaving its lists: its nodes unlink as they die.
    owner->RemoveComponentAtIndex(owner->FindComponentIndex(dropped));
    DeleteObject(dropped);
  };
  Make("victim", 3, other);
  dropped = Make("dropped", 3);
  Make("survivor", 4);
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"killer", "survivor"}));
  EXPECT_EQ(other, nullptr);
}

TEST_F(BehaviourTest, AdditionDuringAPassWaitsForTheNextPass)
{
  ListTestBehaviour* late = nullptr;
  ListTestBehaviour* reenabled = Make("reenabled", -5);
  reenabled->SetEnabled(false);
  Make("spawner", 0)->onCall = [&](ListTestBehaviour&) {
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
  behaviour->Deactivate(kNormalDeactivate);   // not in the lists
  EXPECT_EQ(behaviour->removeCalls, 1);

  owner->Activate();              // awakes it with the activation reason
  EXPECT_TRUE(behaviour->IsAddedToManager());
  EXPECT_EQ(behaviour->addCalls, 2);
  GetUpdateBehaviours().Update();
  EXPECT_EQ(g_Calls, (std::vector<std::string>{"b"}));
}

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
  owner->Deactivate(kLevelUnloadDeactivate);
  EXPECT_FALSE(behaviour->addedSeenInCall);
}

TEST_F(BehaviourTest, DeletingTheListsUnlinksEveryNode)
{
  ListTestBehaviour* a = Make("a", 0);
  ListTestBehaviour* b = Make("b", 2);
  DeleteBehaviourUpdateLists();
  EXPECT_FALSE(a->updateNode.IsInList());
  EXPECT_FALSE(b->updateNode.IsInList());
  // The class initialisation makes them again, empty.
  Behaviour::InitializeClass();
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

#include "../GameObjects/GameObjectTestSupport.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Application/UserAuthorizationManager.h"

namespace
{
int g_Resumed = 0;

class UserAuthorizationTest : public MadeObjectsTest
{
protected:
  void SetUp() override
  {
    MadeObjectsTest::SetUp();
    GetUserAuthorizationManager().ResetForTests();
    g_Resumed = 0;
  }
  void TearDown() override
  {
    for (AsyncOperation* operation : held)
      operation->RemoveReference();
    GetUserAuthorizationManager().ResetForTests();
    MadeObjectsTest::TearDown();
  }
  AsyncOperation* Request(int mode)
  {
    AsyncOperation* operation = GetUserAuthorizationManager().RequestUserAuthorization(mode);
    held.push_back(operation);
    return operation;
  }
  // What the GUI does when it gives the dialog an event in which it answers.
  bool ReplyFromDialog(bool granted)
  {
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    manager.GetDialog();
    manager.BeginDialogEvent();
    bool accepted = manager.ReplyToUserAuthorizationRequest(granted);
    manager.EndDialogEvent();
    return accepted;
  }
  GameObject* DialogObject() const
  {
    ObjectList all;
    FindObjectsOfClass(ClassID::GameObject, &all, true);
    for (Object* object : all)
      if (object->GetHideFlags() == 1)
        return static_cast<GameObject*>(object);
    return nullptr;
  }
  std::vector<AsyncOperation*> held;
};
}

TEST_F(UserAuthorizationTest, ARefusedRequestCompletesAndALaterOneAsksAgain)
{
  UserAuthorizationManager& manager = GetUserAuthorizationManager();
  AsyncOperation* operation = Request(kUserAuthorizationWebCam | kUserAuthorizationMicrophone);
  EXPECT_FALSE(operation->IsDone());
  EXPECT_EQ(manager.GetRequestMode(), 3);
  GameObject* waiter = NewGameObjectWith("waiter", "Transform");
  made.push_back(waiter->GetInstanceID());
  operation->SetCoroutineCallback([](Object*, void*) { ++g_Resumed; }, waiter, nullptr, nullptr);

  manager.GetDialog();
  ASSERT_NE(DialogObject(), nullptr);
  EXPECT_TRUE(ReplyFromDialog(false));
  EXPECT_TRUE(operation->IsDone());
  EXPECT_EQ(g_Resumed, 1);
  EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationWebCam));
  EXPECT_EQ(DialogObject(), nullptr);
  EXPECT_EQ(manager.GetDialog(), nullptr);

  EXPECT_FALSE(Request(kUserAuthorizationWebCam)->IsDone());
  EXPECT_EQ(manager.GetRequestMode(), 1);
}

TEST_F(UserAuthorizationTest, AnAlreadyGrantedUseCompletesAtOnceWithoutADialog)
{
  UserAuthorizationManager& manager = GetUserAuthorizationManager();
  Request(kUserAuthorizationMicrophone);
  EXPECT_TRUE(ReplyFromDialog(true));
  EXPECT_TRUE(manager.HasUserAuthorization(kUserAuthorizationMicrophone));
  EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationWebCam));
  EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationWebCam | kUserAuthorizationMicrophone));

  EXPECT_TRUE(Request(kUserAuthorizationMicrophone)->IsDone());
  EXPECT_EQ(manager.GetRequestMode(), 0);
  EXPECT_EQ(manager.GetDialog(), nullptr);
  EXPECT_EQ(DialogObject(), nullptr);
}

TEST_F(UserAuthorizationTest, ASecondRequestWhilePendingIsRefusedAndTheFirstStaysPending)
{
  AsyncOperation* first = Request(kUserAuthorizationWebCam);
  LogCapture log;
  AsyncOperation* second = Request(kUserAuthorizationMicrophone);
  EXPECT_EQ(log.Count("A RequestUserAuthorization is already pending."), 1u);
  EXPECT_TRUE(second->IsDone());
  EXPECT_FALSE(first->IsDone());
  EXPECT_EQ(GetUserAuthorizationManager().GetRequestMode(), 1);
}

TEST_F(UserAuthorizationTest, OnlyTheDialogCanAnswerAndOnlyWhileARequestIsPending)
{
  UserAuthorizationManager& manager = GetUserAuthorizationManager();
  // Nothing pending: even the dialog's event grants nothing.
  manager.BeginDialogEvent();
  EXPECT_FALSE(manager.ReplyToUserAuthorizationRequest(true));
  manager.EndDialogEvent();

  AsyncOperation* operation = Request(kUserAuthorizationWebCam);
  manager.GetDialog();
  // Any other script calling the reply, outside the dialog's events, is refused.
  LogCapture log;
  EXPECT_FALSE(manager.ReplyToUserAuthorizationRequest(true));
  EXPECT_EQ(log.Count("only accepted from the authorization dialog"), 1u);
  EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationWebCam));
  EXPECT_FALSE(operation->IsDone());
  EXPECT_NE(DialogObject(), nullptr);

  EXPECT_TRUE(ReplyFromDialog(true));
  EXPECT_TRUE(manager.HasUserAuthorization(kUserAuthorizationWebCam));
}

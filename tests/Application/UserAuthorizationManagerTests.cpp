/*
 * Drives the process-wide authorization manager through request, dialog and reply, checking the
 * returned operation and the granted modes. The fixture resets the manager before and after each
 * test, as grants and a pending request would otherwise carry over. A reply can come through the
 * dialog or straight from a script, and both finish the pending operation and resume a waiting
 * coroutine.
 */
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
    // Request keeps each returned operation in this list, and its reference is given up here,
    // before the manager is reset.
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
  // The dialog shown, then its answer.
  void ReplyFromDialog(bool granted)
  {
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    // Called for its effect: asking for the dialog while a request is pending creates its object.
    manager.GetDialog();
    manager.ReplyToUserAuthorizationRequest(granted);
  }
  GameObject* DialogObject() const
  {
    ObjectList all;
    FindObjectsOfClass(ClassID::GameObject, &all, true);
    // The dialog's object is recognised by a hide flags value of 1; the first match is returned,
    // or null when there is none.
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
  // The modes are bits: 1 for the webcam and 2 for the microphone make 3.
  EXPECT_EQ(manager.GetRequestMode(), 3);
  GameObject* waiter = NewGameObjectWith("waiter", "Transform");
  made.push_back(waiter->GetInstanceID());
  // The callback is a lambda without captures, so it counts in a global, which SetUp sets back to
  // 0.
  operation->SetCoroutineCallback([](Object*, void*) { ++g_Resumed; }, waiter, nullptr, nullptr);

  manager.GetDialog();
  ASSERT_NE(DialogObject(), nullptr);
  ReplyFromDialog(false);
  EXPECT_TRUE(operation->IsDone());
  EXPECT_EQ(g_Resumed, 1);
  EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationWebCam));
  EXPECT_EQ(DialogObject(), nullptr);
  EXPECT_EQ(manager.GetDialog(), nullptr);

  // A refusal is not remembered as an answer: the same use opens a new pending request.
  EXPECT_FALSE(Request(kUserAuthorizationWebCam)->IsDone());
  EXPECT_EQ(manager.GetRequestMode(), 1);
}

TEST_F(UserAuthorizationTest, AnAlreadyGrantedUseCompletesAtOnceWithoutADialog)
{
  UserAuthorizationManager& manager = GetUserAuthorizationManager();
  Request(kUserAuthorizationMicrophone);
  ReplyFromDialog(true);
  EXPECT_TRUE(manager.HasUserAuthorization(kUserAuthorizationMicrophone));
  EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationWebCam));
  // Both bits must be granted; holding one of the two is not enough.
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
  // The refused second request still returns an operation, already done, so a coroutine waiting on
  // it would not hang. The pending mode stays 1, not 3.
  EXPECT_TRUE(second->IsDone());
  EXPECT_FALSE(first->IsDone());
  EXPECT_EQ(GetUserAuthorizationManager().GetRequestMode(), 1);
}

TEST_F(UserAuthorizationTest, AnyScriptMayAnswerAPendingRequestWithoutTheDialogShown)
{
  UserAuthorizationManager& manager = GetUserAuthorizationManager();
  // Nothing pending: an answer grants nothing.
  manager.ReplyToUserAuthorizationRequest(true);
  EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationWebCam));

  AsyncOperation* operation = Request(kUserAuthorizationWebCam);
  GameObject* waiter = NewGameObjectWith("waiter", "Transform");
  made.push_back(waiter->GetInstanceID());
  operation->SetCoroutineCallback([](Object*, void*) { ++g_Resumed; }, waiter, nullptr, nullptr);
  // No GUI pass has made the dialog: the waiting coroutine is still resumed.
  manager.ReplyToUserAuthorizationRequest(true);
  EXPECT_TRUE(manager.HasUserAuthorization(kUserAuthorizationWebCam));
  EXPECT_TRUE(operation->IsDone());
  EXPECT_EQ(g_Resumed, 1);
  EXPECT_EQ(DialogObject(), nullptr);
}

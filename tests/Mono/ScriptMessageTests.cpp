// Invoke, SendMessage and its family, argument conversion and engine messages.
#include <cmath>
#include <limits>
#include "Mono/ScriptBehaviourFixture.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/ScriptingUtility.h"

namespace
{
  // Shorthand for argument lists. References such as strings are passed as themselves, value types
  // by address, hence Text("Ping") next to &zero in the calls below.
  MonoString* Text(const char* text) { return CreateMonoString(text); }
}

// The limit itself is refused: 0.00001 fails and 0.0000101 passes. Zero is let through although it
// lies below the limit, while negative rates are not. NaN compares false with everything, so the
// check has to be written in a way that lets NaN end in the refusal.
TEST_F(ScriptBehaviourTest, InvokeRepeatRateLimitAtItsBoundary)
{
  struct Case { float rate; const char* trace; };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
    {0.00001f, "refused: Invoke repeat rate has to be larger than 0.00001F)"},
    {0.0000101f, "accepted"},
    {0.0f, "accepted"},
    {-1.0f, "refused: Invoke repeat rate has to be larger than 0.00001F)"},
    {nan, "refused: Invoke repeat rate has to be larger than 0.00001F)"},
  };
  MonoBehaviour* behaviour = AddScript("InvokeProbe");
  for (const Case& c : cases)
  {
    // Accepted calls stay pending from one case to the next, so the count is compared with its
    // value before the call and not with a fixed number.
    int before = calls->GetPendingCallCount();
    // The argument list takes the address of a modifiable value, and the table is const.
    float rate = c.rate;
    CallScript(behaviour, "TryRepeat", {&rate});
    EXPECT_EQ(Take(), c.trace) << c.rate;
    bool accepted = std::string(c.trace) == "accepted";
    EXPECT_EQ(calls->GetPendingCallCount(), before + (accepted ? 1 : 0)) << c.rate;
  }
}

TEST_F(ScriptBehaviourTest, InvokeRunsAtTheNextPassAndRepeatsInGameTime)
{
  MonoBehaviour* behaviour = AddScript("InvokeProbe");
  float zero = 0.0f;
  CallScript(behaviour, "Once", {Text("Ping"), &zero});
  // Due at once, but never in the pass that scheduled it: the next fixed pass.
  EXPECT_TRUE(IsBoxedTrue(CallScript(behaviour, "Invoking", {Text("Ping")})));
  Frame();
  EXPECT_EQ(Take(), "Ping");
  EXPECT_FALSE(IsBoxedTrue(CallScript(behaviour, "Invoking", {Text("Ping")})));

  // At 0.5 s a frame the calls fall due at 1.0, 1.5 and 2.0 s: nothing in the first frame, then
  // one Ping in each of the next three, the last of them with the behaviour disabled.
  float delay = 1.0f, rate = 0.5f;
  CallScript(behaviour, "Repeat", {Text("Ping"), &delay, &rate});
  Frame();   // 0.5 s of 1 s
  EXPECT_EQ(Take(), "");
  Frame();
  EXPECT_EQ(Take(), "Ping");
  Frame();
  EXPECT_EQ(Take(), "Ping");
  // Disabled behaviours still get their invokes.
  behaviour->SetEnabled(false);
  Frame();
  EXPECT_EQ(Take(), "Ping");
  CallScript(behaviour, "Cancel", {Text("ping")});   // case differs: nothing cancelled
  EXPECT_TRUE(IsBoxedTrue(CallScript(behaviour, "InvokingAny")));
  // With the exact name the call is gone. The earlier attempt in lower case left it pending, since
  // names are compared with their case.
  CallScript(behaviour, "Cancel", {Text("Ping")});
  EXPECT_FALSE(IsBoxedTrue(CallScript(behaviour, "InvokingAny")));
  Frame();
  EXPECT_EQ(Take(), "");
}

TEST_F(ScriptBehaviourTest, InvokeNamesAreCancelledTogetherAndMethodsWithParametersNeverRun)
{
  MonoBehaviour* behaviour = AddScript("InvokeProbe");
  float zero = 0.0f;
  CallScript(behaviour, "Once", {Text("Ping"), &zero});
  // A repeated name is a second entry and does not replace the first: both run in one frame, and
  // further down a single Cancel removes both.
  CallScript(behaviour, "Once", {Text("Ping"), &zero});
  Frame();
  EXPECT_EQ(Take(), "Ping Ping");

  CallScript(behaviour, "Once", {Text("Ping"), &zero});
  CallScript(behaviour, "Once", {Text("Ping"), &zero});
  CallScript(behaviour, "Cancel", {Text("Ping")});
  EXPECT_EQ(calls->GetPendingCallCount(), 0);

  // Opened before the scheduling, so it covers that and the run. A method with a parameter and a
  // name that does not exist are both dropped without a message.
  LogCapture capture;
  CallScript(behaviour, "Once", {Text("WithArgument"), &zero});
  CallScript(behaviour, "Once", {Text("Missing"), &zero});
  Frame();
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(capture.Text(), "");

  // A repeating call may cancel itself from its own callback.
  float rate = 0.5f;
  // Due at once and again after 0.5 s, so the second frame would run it again if the cancel from
  // inside the callback had been lost. Two frames give one trace entry.
  CallScript(behaviour, "Repeat", {Text("CancelSelf"), &zero, &rate});
  Frame();
  Frame();
  EXPECT_EQ(Take(), "CancelSelf");

  // Destroying the behaviour drops its invokes with their names.
  CallScript(behaviour, "Once", {Text("Ping"), &zero});
  DestroyObjectImmediate(behaviour);
  Frame();
  EXPECT_EQ(Take(), "");
  // The trace alone would not show an entry left behind for a dead object; the pending count does.
  EXPECT_EQ(calls->GetPendingCallCount(), 0);
}

TEST_F(ScriptBehaviourTest, SendMessageConvertsTheArgumentToTheParameter)
{
  struct Case { const char* method; MonoObject* value; const char* trace; };
  AddScript("MessageReceiver");
  const float inf = std::numeric_limits<float>::infinity();
  // Conversion to int cuts toward zero: 2.7 gives 2 and -7.9 gives -7. In C++ a cast from a value
  // outside the range of int is undefined, so the limits have to be tested before the cast; 1e20
  // becomes 2147483647. A method without parameters is still called and the argument is dropped.
  const Case cases[] = {
    {"TakeFloat", BoxInt(3), "float 3"},
    {"TakeDouble", BoxInt(3), "double 3"},
    {"TakeDouble", BoxFloat(0.5f), "double 0.5"},
    {"TakeFloat", BoxDouble(0.25), "float 0.25"},
    {"TakeLong", BoxInt(3), "long 3"},              // no native conversion: reflection widens
    {"TakeInt", BoxFloat(2.7f), "int 2"},
    {"TakeInt", BoxFloat(-2.7f), "int -2"},
    {"TakeInt", BoxDouble(-7.9), "int -7"},
    // Not-a-number and out-of-range values have a defined result: 0 and the limits.
    {"TakeInt", BoxFloat(std::numeric_limits<float>::quiet_NaN()), "int 0"},
    {"TakeInt", BoxFloat(inf), "int 2147483647"},
    {"TakeInt", BoxFloat(-inf), "int -2147483648"},
    {"TakeInt", BoxDouble(1e20), "int 2147483647"},
    {"TakeString", reinterpret_cast<MonoObject*>(Text("hi")), "string hi"},
    {"TakeObject", BoxInt(4), "object 4"},
    {"NoParameters", BoxInt(5), "NoParameters"},
  };
  for (const Case& c : cases)
  {
    // True means that a receiver with this name was found. The trace then shows what value
    // arrived.
    EXPECT_TRUE(SendMessageToGameObject(*gameObject, c.method, c.value)) << c.method;
    EXPECT_EQ(Take(), c.trace) << c.method;
  }
}

TEST_F(ScriptBehaviourTest, SendMessageReportsParameterCountMismatches)
{
  AddScript("MessageReceiver");
  LogCapture capture;
  // Both sends return true although neither method runs: the name was found, and the wrong
  // parameter count is reported through the log instead of the result.
  EXPECT_TRUE(SendMessageToGameObject(*gameObject, "OneParameter", nullptr));
  EXPECT_TRUE(SendMessageToGameObject(*gameObject, "TwoParameters", BoxInt(1)));
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(capture.Count("Failed to call function OneParameter of class MessageReceiver\n"
                          "Calling function OneParameter with no parameters but the function requires 1."), 1u) << capture.Text();
  EXPECT_EQ(capture.Count("Failed to call function TwoParameters of class MessageReceiver\n"
                          "Calling function TwoParameters with 1 parameter but the function requires 2."), 1u) << capture.Text();
}

TEST_F(ScriptBehaviourTest, SendMessageReachesDisabledBehavioursButNotInactiveObjects)
{
  AddScript("MessageReceiver");
  MonoBehaviour* other = AddScript("OtherReceiver");
  // Being disabled does not matter for a send: both components answer below, in the order they
  // were added.
  other->SetEnabled(false);
  EXPECT_TRUE(SendMessageToGameObject(*gameObject, "Hit", nullptr));
  EXPECT_EQ(Take(), "Receiver.Hit Other.Hit");
  EXPECT_FALSE(SendMessageToGameObject(*gameObject, "Missing", nullptr));

  gameObject->Deactivate(kNormalDeactivate);
  gameObject->SetActiveFlagInternal(false);
  // An inactive object gives the same false as a missing method, even though it has a handler for
  // Hit. A caller cannot tell the two cases apart by the result.
  EXPECT_FALSE(SendMessageToGameObject(*gameObject, "Hit", nullptr));
  EXPECT_EQ(Take(), "");
}

TEST_F(ScriptBehaviourTest, SendMessageWithoutReceiverIsAnErrorOnlyWhenOneIsRequired)
{
  MonoBehaviour* behaviour = AddScript("MessageReceiver");
  LogCapture capture;
  // The option travels as an int: 0 demands a receiver, 1 accepts that there is none.
  int require = 0, dontRequire = 1;
  // The tolerant send goes first, while the log still has no such message. After the strict one a
  // count of zero could no longer be expected.
  CallScript(behaviour, "SendFromScript", {Text("Nobody"), &dontRequire});
  EXPECT_EQ(capture.Count("has no receiver"), 0u);
  CallScript(behaviour, "SendFromScript", {Text("Nobody"), &require});
  EXPECT_EQ(capture.Count("SendMessage Nobody has no receiver!"), 1u) << capture.Text();
  CallScript(behaviour, "SendFromScript", {Text("Hit"), &require});
  EXPECT_EQ(Take(), "Receiver.Hit");
}

TEST_F(ScriptBehaviourTest, SendMessageToACoroutineMethodStartsIt)
{
  AddScript("MessageReceiver");
  EXPECT_TRUE(SendMessageToGameObject(*gameObject, "Routine", nullptr));
  // The part up to the first yield runs inside the send itself; the rest waits for the next frame.
  EXPECT_EQ(Take(), "r0");
  Frame();
  EXPECT_EQ(Take(), "r1");
}

TEST_F(ScriptBehaviourTest, BroadcastGoesDownAndUpwardsGoesUpTheHierarchy)
{
  // The tree: root has the children child and sibling, and grandchild hangs below child. Each
  // receiver is labelled with its object's name, so the traces show the order of the visit.
  GameObject* root = NewGameObject("root");
  GameObject* child = NewGameObject("child", root);
  GameObject* grandchild = NewGameObject("grandchild", child);
  GameObject* sibling = NewGameObject("sibling", root);
  for (GameObject* target : {root, child, grandchild, sibling})
    CallScript(AddScriptTo(target, "NamedReceiver"), "SetLabel", {Text(target->GetName())});

  EXPECT_TRUE(BroadcastMessageToHierarchy(*root, "Hit", nullptr));
  // Depth first: grandchild comes before sibling. A walk level by level would swap them.
  EXPECT_EQ(Take(), "root child grandchild sibling");
  // The way up starts at the object itself and follows parents alone, so sibling gets nothing.
  EXPECT_TRUE(SendMessageUpwardsToParents(*grandchild, "Hit", nullptr));
  EXPECT_EQ(Take(), "grandchild child root");

  // An inactive parent receives nothing, its active children still do.
  root->Deactivate(kNormalDeactivate);
  root->SetActiveFlagInternal(false);
  // Takes the OnDisable entry out of the trace before the next broadcast is compared.
  EXPECT_EQ(Take(), "root.OnDisable");
  EXPECT_TRUE(BroadcastMessageToHierarchy(*root, "Hit", nullptr));
  EXPECT_EQ(Take(), "child grandchild sibling");
  // False needs the whole tree to be without a receiver; one that answers is enough for true, as
  // the broadcast before it shows with the root inactive.
  EXPECT_FALSE(BroadcastMessageToHierarchy(*root, "Missing", nullptr));
}

TEST_F(ScriptBehaviourTest, EngineMessagesReachScriptsWithTheirArguments)
{
  MonoBehaviour* behaviour = AddScript("EngineMessageProbe");
  MessageArgument pause = MessageArgument::FromBool(true);
  gameObject->SendEngineMessage(kApplicationPause, pause);
  MessageArgument level = MessageArgument::FromInt(3);
  gameObject->SendEngineMessage(kLevelWasLoaded, level);
  MessageArgument force = MessageArgument::FromFloat(1.5f);
  gameObject->SendEngineMessage(kJointBreak, force);
  EXPECT_EQ(Take(), "pause True level 3 break 1.5");

  // Messages marked for enabled scripts skip a disabled behaviour; the others do not.
  behaviour->SetEnabled(false);
  // Carries no value; used for messages whose handlers take no argument.
  MessageArgument none;
  gameObject->SendEngineMessage(kBecameVisible, none);
  gameObject->SendEngineMessage(kOnWillRenderObject, none);
  EXPECT_EQ(Take(), "visible");
  behaviour->SetEnabled(true);
  gameObject->SendEngineMessage(kOnWillRenderObject, none);
  EXPECT_EQ(Take(), "willRender");

  // A handler that returns IEnumerator runs as a coroutine.
  gameObject->SendEngineMessage(kApplicationQuit, none);
  EXPECT_EQ(Take(), "quit0");
  Frame();
  EXPECT_EQ(Take(), "quit1");
}

TEST_F(ScriptBehaviourTest, HandledMessageMaskFollowsTheCollisionAndRenderMessages)
{
  struct Case { const char* script; int mask; };
  // The values are single bits: 1 for collision stay, 2 for collision enter, 16 for a render
  // message. EngineMessageProbe also handles pause, level and joint messages, but these add no
  // bit, so its mask is 16 alone.
  const Case cases[] = {{"CollisionStayOnly", 1}, {"CollisionEnterOnly", 2}, {"EngineMessageProbe", 16}, {"MessageReceiver", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(AddScript(c.script)->GetHandledMessages(), c.mask) << c.script;
}

TEST_F(ScriptBehaviourTest, WrongMessageSignaturesAreReportedAndNotBound)
{
  // The signatures are checked while the script is made, so the capture comes first. No behaviour
  // has to exist for the errors to appear.
  LogCapture capture;
  MonoScript* script = ScriptFor("BadMessageSignatures");
  EXPECT_EQ(capture.Count("Script error: OnApplicationQuit\nThe message may not have any parameters.\nThe message will be ignored."), 1u) << capture.Text();
  EXPECT_EQ(capture.Count("Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be ignored."), 1u) << capture.Text();
  EXPECT_EQ(capture.Count("Script error: OnApplicationFocus\nThe message must have 0 or 1 parameters.\nThe message will be ignored."), 1u) << capture.Text();
  EXPECT_EQ(capture.Count("Script error: OnLevelWasLoaded\nThis message parameter has to be of type: \nThe message will be ignored."), 1u) << capture.Text();
  // Message slots lie behind the fixed script methods in one table, so the index is
  // kScriptMethodCount plus the message's ID. A null entry means that the message has no handler.
  for (const MessageIdentifier* message : {&kApplicationQuit, &kEnterContact, &kApplicationFocus, &kLevelWasLoaded})
    EXPECT_EQ(script->GetMethodTable()[std::size_t(kScriptMethodCount + message->messageID)], nullptr) << message->messageName;
}

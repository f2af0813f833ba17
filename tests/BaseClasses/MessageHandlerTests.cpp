// Message IDs, options and parameter classes, and which classes receive which
// message through the handler tables.
#include <gtest/gtest.h>
#include <cstring>
#include "MessageTestSupport.h"
#include "../Serialize/SerializeTestUtilities.h"

namespace
{
  // Two definitions of one name that disagree in every field; the name sorts
  // after every built-in one, so the built-in IDs stay as they are.
  MessageIdentifier s_ConflictA("ZzTestConflictingMessage", 0, MessageIdentifier::kNoOptions);
  MessageIdentifier s_ConflictB("ZzTestConflictingMessage", kMessageParameterInt, MessageIdentifier::kDeliverToScripts, "NetworkPlayer");
  // A second, agreeing definition of a built-in message.
  MessageIdentifier s_SecondTransformChanged("OnTransformChanged", kMessageParameterInt, MessageIdentifier::kNoOptions);

  // One expected definition. The options add up as bits: 1 delivers to scripts, 2 goes through the
  // notification manager and 4 skips disabled scripts, so 5 is a script message that a disabled
  // script doesn't get.
  struct BuiltinRow
  {
    const MessageIdentifier* message;
    const char* name;
    const char* scriptParameter;
    int parameterClassID;
    int options;
    int id;
  };

  // IDs follow the sorted names, not the order of the rows, which is that of registration:
  // ForceRecreateCollider is 0, OnApplicationFocus 1, and ShiftLightmapIndex ends the built-in
  // ones at 38. A new message whose name sorts earlier therefore shifts the IDs after it.
  // OnDestroyedComponent also has 0, from the separate numbering of the notification manager.
  const BuiltinRow kBuiltin[] = {
    {&kTriggerEnter, "OnTriggerEnter", nullptr, 56, 1, 33},
    {&kTriggerExit, "OnTriggerExit", nullptr, 56, 1, 34},
    {&kTriggerStay, "OnTriggerStay", nullptr, 56, 1, 35},
    {&kEnterContact, "OnCollisionEnter", nullptr, 100004, 1, 6},
    {&kExitContact, "OnCollisionExit", nullptr, 100004, 1, 7},
    {&kStayContact, "OnCollisionStay", nullptr, 100004, 1, 8},
    {&kJointBreak, "OnJointBreak", nullptr, 100002, 1, 20},
    {&kTransformChanged, "OnTransformChanged", nullptr, 100000, 0, 32},
    {&kParticleCollisionEvent, "OnParticleCollision", nullptr, 1, 1, 24},
    {&kDidModifyMeshValidity, "OnDidModifyMeshValidity", nullptr, 0, 0, 15},
    {&kDidDeleteMesh, "OnDidModifyMeshDelete", nullptr, 0, 0, 14},
    {&kDidModifyBounds, "OnDidModifyMeshBounds", nullptr, 0, 0, 13},
    {&kDidModifyMesh, "OnDidModifyMesh", nullptr, 0, 0, 12},
    {&kLayersChanged, "OnLayersChanged", nullptr, 0, 0, 21},
    {&kDestroyedComponent, "OnDestroyedComponent", nullptr, 0, 2, 0},
    {&kDidAddComponent, "OnDidAddComponent", nullptr, 2, 0, 11},
    {&kBecameVisible, "OnBecameVisible", nullptr, 0, 1, 5},
    {&kBecameInvisible, "OnBecameInvisible", nullptr, 0, 1, 4},
    {&kOnWillRenderObject, "OnWillRenderObject", nullptr, 0, 5, 36},
    {&kPreCull, "OnPreCull", nullptr, 0, 5, 28},
    {&kPostRender, "OnPostRender", nullptr, 0, 5, 27},
    {&kPreRender, "OnPreRender", nullptr, 0, 5, 29},
    {&kControllerColliderHit, "OnControllerColliderHit", nullptr, 100003, 1, 10},
    {&kForceRecreateCollider, "ForceRecreateCollider", nullptr, 0, 0, 0},
    {&kShiftLightmapIndex, "ShiftLightmapIndex", nullptr, 100000, 1, 38},
    {&kServerInitialized, "OnServerInitialized", "NetworkPlayer", 100000, 1, 30},
    {&kPlayerConnected, "OnPlayerConnected", "NetworkPlayer", 100000, 1, 25},
    {&kConnectedToServer, "OnConnectedToServer", nullptr, 0, 1, 9},
    {&kPlayerDisconnected, "OnPlayerDisconnected", "NetworkPlayer", 100000, 1, 26},
    {&kDisconnectedFromServer, "OnDisconnectedFromServer", "NetworkDisconnection", 100000, 1, 17},
    {&kFailedToConnect, "OnFailedToConnect", "NetworkConnectionError", 100000, 1, 18},
    {&kFailedToConnectToMasterServer, "OnFailedToConnectToMasterServer", "NetworkConnectionError", 100000, 1, 19},
    {&kDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", "NetworkDisconnection", 100000, 1, 16},
    {&kMasterServerEvent, "OnMasterServerEvent", "MasterServerEvent", 100000, 1, 23},
    {&kLevelWasLoaded, "OnLevelWasLoaded", nullptr, 100000, 1, 22},
    {&kApplicationPause, "OnApplicationPause", nullptr, 100001, 1, 2},
    {&kApplicationFocus, "OnApplicationFocus", nullptr, 100001, 1, 1},
    {&kApplicationQuit, "OnApplicationQuit", nullptr, 0, 1, 3},
    {&kTerrainChanged, "OnTerrainChanged", "TerrainChangedFlags", 100000, 1, 31},
    {&kSetLightmapIndex, "SetLightmapIndex", nullptr, 100000, 1, 37},
  };

  // Keeps the game objects made through Make, and TearDown destroys them, so a test that destroyed
  // one itself would leave a dangling pointer in made.
  class MessageHandlerTest : public testing::Test
  {
  protected:
    void SetUp() override { EnsureMessageSystemReady(); }
    void TearDown() override
    {
      DestroyRoots(made);
    }
    GameObject* Make(const char* name)
    {
      made.push_back(MakeGameObject(name));
      return made.back();
    }
    std::vector<GameObject*> made;
  };
}

TEST_F(MessageHandlerTest, BuiltinMessagesHaveTheirIdsOptionsAndParameters)
{
  static_assert(sizeof(kBuiltin) / sizeof(kBuiltin[0]) == kBuiltinMessageCount);
  // Notification messages take their IDs from the manager that serves them.
  Object* notifications = CreateObjectOfClass(ClassID::NotificationManager, 0, kMemBaseObject, kCreateObjectDefault);
  MessageHandler& handler = GetMessageHandler();
  // 39 built-in handler-table messages and the one test name.
  EXPECT_EQ(handler.GetMessageCount(), 40);
  MessageIdentifier* const* registered = GetBuiltinMessageIdentifiers();
  for (int i = 0; i < kBuiltinMessageCount; ++i)
  {
    const BuiltinRow& row = kBuiltin[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(registered[i], row.message);   // registration order
    EXPECT_STREQ(row.message->messageName, row.name);
    EXPECT_EQ(row.message->parameterClassID, row.parameterClassID);
    EXPECT_EQ(row.message->options, row.options);
    if (row.scriptParameter == nullptr)
      EXPECT_EQ(row.message->scriptParameterName, nullptr);
    else
      EXPECT_STREQ(row.message->scriptParameterName, row.scriptParameter);
    EXPECT_EQ(row.message->messageID, row.id);
    // The handler doesn't know such a message by name. The checks after the continue must be
    // skipped, because ID 0 belongs to ForceRecreateCollider in the handler's own numbering.
    if (row.options & MessageIdentifier::kViaNotificationManager)
    {
      EXPECT_EQ(handler.MessageIDForName(row.name), -1);
      continue;
    }
    EXPECT_STREQ(handler.NameOfMessage(row.id), row.name);
    EXPECT_EQ(handler.ParameterClassOfMessage(row.id), row.parameterClassID);
    EXPECT_EQ(handler.GetMessageForID(row.id).messageID, row.id);
  }
  EXPECT_STREQ(handler.NameOfMessage(39), "ZzTestConflictingMessage");
  // Every definition of a name carries the ID.
  EXPECT_EQ(s_SecondTransformChanged.messageID, 32);
  DeleteObject(notifications);
}

TEST_F(MessageHandlerTest, ConflictingDefinitionsAreReportedPerField)
{
  LogCapture log;
  // The argument chooses the group: false collects the 40 names the handler tables serve, true the
  // single one of the notification manager.
  SortedMessageIdentifiers sorted = CollectMessageIdentifiers(false);
  const std::string& text = log.Text();
  size_t parameter = text.find("There are conflicting definitions of the message: ZzTestConflictingMessage. The parameter of one message has to be the same across all definitions of that message.");
  ASSERT_NE(parameter, std::string::npos);
  // This text is also the beginning of the parameter report, so the search starts ten characters
  // past that match; from the same position it would find the first report again.
  size_t script = text.find("There are conflicting definitions of the message: ZzTestConflictingMessage.", parameter + 10);
  size_t options = text.find("There are conflicting options of the message: ZzTestConflictingMessage");
  ASSERT_NE(script, std::string::npos);
  ASSERT_NE(options, std::string::npos);
  EXPECT_LT(script, options);
  // Nothing else disagrees; one entry per name.
  EXPECT_EQ(log.Count("conflicting"), 3u);
  EXPECT_EQ(sorted.size(), 40u);
  EXPECT_EQ(CollectMessageIdentifiers(true).size(), 1u);
}

TEST_F(MessageHandlerTest, SupportBitsFollowOwnInheritedAndGeneralHandlers)
{
  MessageHandler& handler = GetMessageHandler();
  for (int m = 0; m < handler.GetMessageCount(); ++m)
  {
    MessageIdentifier message = handler.GetMessageForID(m);
    SCOPED_TRACE(message.messageName);
    // The four messages class 206 has handlers for. 207 must show the same bits through
    // inheritance, and 209 none, because its handler is declared with the wrong parameter class.
    bool native = m == kTransformChanged.messageID || m == kLayersChanged.messageID ||
                  m == kDidAddComponent.messageID || m == kJointBreak.messageID;
    EXPECT_EQ(handler.HasMessageCallback(m, 206), native);
    EXPECT_EQ(handler.HasMessageCallback(m, 207), native);   // inherited
    // Scripts get exactly the messages with option 1.
    EXPECT_EQ(handler.HasMessageCallback(m, 208), (message.options & MessageIdentifier::kDeliverToScripts) != 0);
    EXPECT_FALSE(handler.HasMessageCallback(m, ClassID::Component));
    EXPECT_FALSE(handler.HasMessageCallback(m, 209));
  }
  // An ID outside the tables, a message of -1 or a class of 100000, must give false instead of
  // being used as an index.
  EXPECT_FALSE(handler.HasMessageCallback(-1, 206));
  EXPECT_FALSE(handler.HasMessageCallback(0, 100000));
}

TEST_F(MessageHandlerTest, MismatchedParameterClassIsReportedAndNeverDelivered)
{
  // The mismatch is found while the handler tables are built, not when the message is sent, so it
  // is looked up in the saved build log.
  const std::string& log = HandlerTableBuildLog();
  EXPECT_NE(log.find("The message: OnTransformChanged in the class with classID: 209 uses a parameter type that is different from the message's parameter type: 100001 != 100000."),
            std::string::npos);
  GameObject* g = Make("mismatch");
  MismatchTestComponent* c = AddTestComponent<MismatchTestComponent>(*g);
  // FromInt matches the parameter type of the message, 100000, so it isn't the argument that stops
  // delivery: the handler, declared for 100001, is missing from the table.
  MessageArgument argument = MessageArgument::FromInt(1);
  g->SendEngineMessage(kTransformChanged, argument);
  c->SendEngineMessage(kTransformChanged, argument);
  EXPECT_EQ(c->calls, 0);
}

TEST_F(MessageHandlerTest, GameObjectDeliversToHandlingComponentsInListOrder)
{
  GameObject* g = Make("receiver");
  HandlerTestComponent* base = AddTestComponent<HandlerTestComponent>(*g);
  ScriptLikeTestComponent* script = AddTestComponent<ScriptLikeTestComponent>(*g);
  DerivedHandlerTestComponent* derived = AddTestComponent<DerivedHandlerTestComponent>(*g);
  MismatchTestComponent* mismatch = AddTestComponent<MismatchTestComponent>(*g);
  base->tag = "base";
  derived->tag = "derived";
  TestEvents().clear();

  MessageArgument none;
  g->SendEngineMessage(kLayersChanged, none);
  EXPECT_EQ(base->layersChanged, 1);
  EXPECT_EQ(derived->layersChanged, 0);      // its own handler replaces the inherited one
  EXPECT_EQ(derived->ownLayersChanged, 1);
  EXPECT_TRUE(script->received.empty());     // options 0 never reach scripts

  MessageArgument force = MessageArgument::FromFloat(2.5f);
  g->SendEngineMessage(kJointBreak, force);
  EXPECT_EQ(base->jointBreakForce, 2.5f);
  EXPECT_EQ(derived->jointBreakForce, 2.5f);
  EXPECT_EQ(script->received, std::vector<std::string>{"OnJointBreak"});

  // The single-object send uses the object's own class.
  MessageArgument mask = MessageArgument::FromInt(3);
  // The qualified call picks the version in Object, which looks up the handler of derived's own
  // class and doesn't go round the other components.
  derived->Object::SendEngineMessage(kTransformChanged, mask);
  EXPECT_EQ(derived->transformMasks, std::vector<int>{3});
  EXPECT_TRUE(base->transformMasks.empty());
  EXPECT_EQ(mismatch->calls, 0);

  EXPECT_TRUE(g->WillHandleEngineMessage(kTransformChanged));
  EXPECT_TRUE(g->WillHandleEngineMessage(kBecameVisible));
  // The support bit of class 208 stays set, but a component without a script has nothing to run,
  // so the answer depends on the object as well as on its class. No other component here handles
  // OnBecameVisible.
  script->hasScript = false;
  EXPECT_FALSE(g->WillHandleEngineMessage(kBecameVisible));
  EXPECT_FALSE(g->WillHandleEngineMessage(kDidModifyMesh));
}

TEST_F(MessageHandlerTest, DisabledScriptsSkipOnlyOptionFourMessages)
{
  GameObject* g = Make("script");
  ScriptLikeTestComponent* script = AddTestComponent<ScriptLikeTestComponent>(*g);
  script->enabled = false;
  MessageArgument none;
  // OnBecameVisible and OnApplicationQuit have options 1, the four rendering messages 5. The
  // disabled script therefore gets the first and last of the six, and once enabled all of them.
  const MessageIdentifier* sent[] = {&kBecameVisible, &kOnWillRenderObject, &kPreCull, &kPostRender, &kPreRender, &kApplicationQuit};
  for (const MessageIdentifier* m : sent)
    g->SendEngineMessage(*m, none);
  EXPECT_EQ(script->received, (std::vector<std::string>{"OnBecameVisible", "OnApplicationQuit"}));
  script->enabled = true;
  script->received.clear();
  for (const MessageIdentifier* m : sent)
    g->SendEngineMessage(*m, none);
  EXPECT_EQ(script->received.size(), 6u);
}

TEST_F(MessageHandlerTest, MutedSupportBitStopsDeliveryUntilRestored)
{
  GameObject* g = Make("muted");
  HandlerTestComponent* c = AddTestComponent<HandlerTestComponent>(*g);
  MessageHandler& handler = GetMessageHandler();
  MessageArgument mask = MessageArgument::FromInt(1);
  // The bit belongs to the class, not to this component, and the handler tables are shared by the
  // tests of the process, so it has to be set again below. Setting it back is enough, as the
  // handler itself stays in the table.
  handler.SetMessageSupported(kTransformChanged.messageID, 206, false);
  g->SendEngineMessage(kTransformChanged, mask);
  EXPECT_TRUE(c->transformMasks.empty());
  handler.SetMessageSupported(kTransformChanged.messageID, 206, true);
  g->SendEngineMessage(kTransformChanged, mask);
  EXPECT_EQ(c->transformMasks, std::vector<int>{1});
}

TEST_F(MessageHandlerTest, SendingToNobodyDoesNothing)
{
  GameObject* empty = Make("empty");
  MessageArgument none;
  LogCapture log;
  empty->SendEngineMessage(kLayersChanged, none);
  // The qualified call asks for a handler of the GameObject class itself instead of its
  // components; there is none, and that isn't an error.
  empty->Object::SendEngineMessage(kLayersChanged, none);
  // A message whose ID was never assigned reaches nobody either.
  MessageIdentifier unassigned;
  // -1 marks an ID that was not assigned. Sending has to reject it before it is used as an index.
  unassigned.messageID = -1;
  GameObject* g = Make("one");
  HandlerTestComponent* c = AddTestComponent<HandlerTestComponent>(*g);
  g->SendEngineMessage(unassigned, none);
  EXPECT_EQ(c->layersChanged, 0);
  EXPECT_EQ(log.Text(), "");
}

TEST(ClassMessageTable, InheritFillsOnlyEmptySlotsAndKeepsOwnGeneralHandler)
{
  // Lambdas without captures convert to plain function pointers, which the table stores and the
  // checks compare.
  auto a = [](Object*, int, MessageArgument&) {};
  auto b = [](Object*, int, MessageArgument&) {};
  auto general = [](Object*, int, MessageArgument&) {};
  MessageHandlerFn fa = a, fb = b, fg = general;
  ClassMessageTable parent, child;
  // The arguments are message ID, handler and declared parameter class. The parent fills slots 1
  // and 4, the child only slot 1.
  parent.SetHandler(1, fa, 7);
  parent.SetHandler(4, fa, 0);
  parent.SetGeneralHandler(fg, nullptr);
  child.SetHandler(1, fb, 0);
  child.InheritFrom(parent);
  // The child grows to the parent's size: the highest ID, 4, needs five slots, and slot 2 stays
  // null as neither table set it.
  ASSERT_EQ(child.handlers.size(), 5u);
  EXPECT_EQ(child.handlers[1], fb);
  // The parent declared 7 for this message. The child keeps its own 0 along with its own handler,
  // since taking over only the number would describe the wrong function.
  EXPECT_EQ(child.DeclaredParameterClass(1), 0);
  EXPECT_EQ(child.handlers[4], fa);
  EXPECT_EQ(child.handlers[2], nullptr);
  // The child set no general handler, so it takes the parent's.
  EXPECT_EQ(child.generalHandler, fg);
  // An ID past the end of the table reads as 0, the same as a slot without a declared class.
  EXPECT_EQ(child.DeclaredParameterClass(9), 0);
}

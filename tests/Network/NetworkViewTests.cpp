// Network views between managers on 127.0.0.1 over the loopback link, pumped
// deterministically with an injected clock: views, state synchronisation, RPCs
// from scripts, the RPC buffer, view id batches, Network.Instantiate and Destroy,
// and the refusals of what a peer may not do to another's objects.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "Mono/ScriptBehaviourFixture.h"
#include "Network/NetworkTestSupport.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"
#include "Tools/NetworkServices/NetworkServices.h"

namespace
{
// Time in milliseconds as the managers and the proxy read it. It moves only where a test adds to
// it, so pumping alone passes no time and a test decides exactly when a send interval has gone by.
// It is a global and keeps its value from test to test until SetUp sets it again.
std::uint64_t g_Now = 0;
std::uint64_t TestClock() { return g_Now; }

// Totals that CountState adds up over the whole loopback network, whichever peer sent. A test
// assigns a fresh StateTraffic before the stretch it wants to measure, so joins and initial states
// do not count.
struct StateTraffic
{
  int messages = 0;
  std::size_t bytes = 0;
  std::size_t largest = 0;
};

// Installed as the network's send observer; user is the fixture's traffic member. The size test
// comes first because the message type is read at index 9, behind one identifying byte and eight
// bytes of timestamp. Other messages, such as RPCs, pass uncounted.
void CountState(const std::uint8_t* data, std::size_t size, void* user)
{
  // Engine state messages: the timestamp prefix, then 127 or 128.
  if (size > 9 && data[0] == kMsgTimestamp && (data[9] == 127 || data[9] == 128))
  {
    StateTraffic& traffic = *static_cast<StateTraffic*>(user);
    ++traffic.messages;
    traffic.bytes += size;
    traffic.largest = std::max(traffic.largest, size);
  }
}

const GUID kCubeGUID(1, 2, 3, 4);

class NetworkViewTest : public ScriptBehaviourTest
{
protected:
  // Builds one running server that every test starts from; clients are added by the tests through
  // Joined or Make. The base fixture comes first because the scripts and the trace belong to it.
  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    peers = std::make_unique<LoopbackManagers>(&TestClock);
    peers->network.SetSendObserver(&CountState, &traffic);
    // A fixed start whatever the previous test left in the clock, set before the first manager is
    // made.
    g_Now = 100000;
    server = Make();
    // Engine code looks up the network manager by this slot, not by a pointer handed to it. The
    // server is the resting occupant; helpers that put another peer there put the server back.
    slot = std::make_unique<ScopedManagerSlot>(kNetworkManager, server);
    ASSERT_EQ(server->InitializeServer(16, kPort, false), 0);
    // Empties the script trace, so that what a test takes later holds nothing from the start of
    // the server.
    Take();
  }
  // Objects go before the managers their views are registered with, and the managers before the
  // slot and the scripting base. The view lists are first read into instance ids and nothing is
  // destroyed during that walk, so no list changes under its own iterator.
  void TearDown() override
  {
    // The observer holds a pointer to the traffic member, so it is taken off before the teardown
    // can send anything more.
    peers->network.SetSendObserver(nullptr, nullptr);
    // Every copy an Instantiate made, on every peer.
    for (NetworkManager* manager : peers->managers)
      for (IntrusiveListNode* node = manager->GetAllViews().First(); node != manager->GetAllViews().End(); node = node->GetNext())
        if (GameObject* go = node->GetData<NetworkView>()->GetGameObjectPtr())
          objects.push_back(go->GetInstanceID());
    // Each id is looked up again just before use. An object can stand in the list twice, since
    // CopyOn adds it at every call, or can have been destroyed by the test; both then come back as
    // null and are passed over.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (Object* object = FindObjectByInstanceID(*it))
        DestroyObjectImmediate(object);
    objects.clear();
    peers.reset();
    slot.reset();
    ScriptBehaviourTest::TearDown();
  }
  NetworkManager* Make() { return peers->Make(); }
  // Views reach "the" network manager through its slot: each peer runs with its own there.
  void Use(NetworkManager* manager) { SetManagerInSlot(kNetworkManager, manager); }
  // Runs the managers without moving the clock. Several rounds are needed because a message takes
  // hops: from a client to the server, from there to another client, and perhaps an answer back.
  // Tests that watch a transfer under way pass a small count.
  void Pump(int rounds = 6)
  {
    for (int round = 0; round < rounds; ++round)
      StepManagers(peers->managers, server);
  }
  // One send interval at 15 Hz, pumped.
  void Step()
  {
    // 1000 / 15 is 66.7, so 67 is the first whole millisecond count that completes an interval.
    g_Now += 67;
    Pump();
  }
  // Player numbers follow the order of joining: the first call gives player 1, the second player
  // 2, and the traces and owner checks rely on it. A failed join is reported but the manager is
  // still returned.
  NetworkManager* Joined()
  {
    NetworkManager* client = Make();
    EXPECT_EQ(client->Connect("127.0.0.1", kPort, 0, ""), 0);
    Pump();
    EXPECT_TRUE(client->IsClient());
    return client;
  }
  // A GameObject with a NetworkView observing its Transform, made on that peer.
  GameObject* ViewObject(NetworkManager* peer, const char* name, const NetworkViewID& id, const char* script = nullptr)
  {
    // The slot must hold the peer before the view is added and given its id, because the view
    // registers with whichever manager is found there. Left at the server, a client's object would
    // end up among the server's views.
    Use(peer);
    GameObject* go = NewGameObject(name);
    NetworkView* view = static_cast<NetworkView*>(AddComponentToGameObject(*go, ClassID::NetworkView, nullptr, nullptr));
    EXPECT_NE(view, nullptr);
    if (script != nullptr)
      AddScriptTo(go, script);
    // With Unassigned the view keeps the state it was created in, which the tests of a fresh view
    // need. An id that is already taken on that peer is refused and leaves the view unassigned as
    // well.
    if (id != NetworkViewID::Unassigned())
      view->SetViewID(id);
    Use(server);
    return go;
  }
  static NetworkView* ViewOf(GameObject* go) { return go != nullptr ? go->QueryComponent<NetworkView>() : nullptr; }
  static Transform* TransformOf(GameObject* go) { return go->QueryComponent<Transform>(); }
  // Peers share one process but not their views. Giving the same scene number to an object on each
  // peer is what makes those objects counterparts for state and RPCs.
  static NetworkViewID Scene(std::uint32_t number)
  {
    NetworkViewID id;
    id.SetSceneID(number);
    return id;
  }
  // An inactive template with a view (and the probe scripts), known to every manager.
  GameObject* Prefab()
  {
    GameObject* go = NewGameObject("Cube");
    AddComponentToGameObject(*go, ClassID::NetworkView, nullptr, nullptr);
    AddScriptTo(go, "RPCProbe");
    AddScriptTo(go, "InstantiateProbe");
    go->SetActiveRecursively(false);
    // Reaches the managers that exist at this moment, so a test joins its clients before calling
    // this. A manager made later needs its own AddPrefab with the same GUID, as the relay test
    // does.
    for (NetworkManager* manager : peers->managers)
      manager->AddPrefab(kCubeGUID, go);
    return go;
  }
  // The peer's own copy of an instantiated object, by view id.
  GameObject* CopyOn(NetworkManager* peer, const NetworkViewID& id)
  {
    // Returns null when the peer has no such view, so tests use it to check arrival as well as to
    // reach the copy. A found object is also noted for the teardown.
    NetworkView* view = peer->FindAnyViewWithID(id);
    GameObject* go = view != nullptr ? view->GetGameObjectPtr() : nullptr;
    if (go != nullptr)
      objects.push_back(go->GetInstanceID());
    return go;
  }
  GameObject* InstantiateOn(NetworkManager* peer, GameObject* prefab, const Vector3f& at)
  {
    // The slot is switched because the new object's views register, and take their ids, on the
    // peer that instantiates. A refused instantiate comes back as null and is not noted for the
    // teardown.
    Use(peer);
    Object* made = peer->Instantiate(prefab, at, Quaternionf(0, 0, 0, 1), 0);
    Use(server);
    GameObject* go = dynamic_pptr_cast<GameObject>(made);
    if (go != nullptr)
      objects.push_back(go->GetInstanceID());
    return go;
  }
  // The index counts scripts alone. The class test stands left of the && so that seen goes up just
  // for MonoBehaviours: with a Transform, a NetworkView and two scripts in that order, index 1
  // passes two components and one script and returns the fourth component. Null when there are
  // fewer scripts.
  MonoBehaviour* Script(GameObject* go, int index = 0)
  {
    int seen = 0;
    for (int i = 0; i < go->GetComponentCount(); ++i)
      if (go->GetComponentClassIDAtIndex(i) == ClassID::MonoBehaviour && seen++ == index)
        return static_cast<MonoBehaviour*>(go->GetComponentAtIndex(i));
    return nullptr;
  }
  // Runs a script method as if on that peer: Network and RPC calls inside the script go to the
  // manager in the slot. Arguments follow Mono's invoke convention, the address of a value type
  // but the object pointer itself for a string.
  void CallOn(NetworkManager* peer, MonoBehaviour* behaviour, const char* method, std::initializer_list<void*> arguments = {})
  {
    Use(peer);
    CallScript(behaviour, method, arguments);
    Use(server);
  }

  static constexpr int kPort = 26100;
  StateTraffic traffic;
  std::unique_ptr<LoopbackManagers> peers;
  NetworkManager* server = nullptr;
  std::unique_ptr<ScopedManagerSlot> slot;
};

TEST_F(NetworkViewTest, ANewViewSynchronisesReliablyInGroupZeroAndObservesItsTransform)
{
  GameObject* go = ViewObject(server, "Plain", NetworkViewID::Unassigned());
  NetworkView* view = ViewOf(go);
  EXPECT_EQ(view->GetStateSynchronization(), kStateSyncReliableDelta);
  EXPECT_EQ(view->GetGroup(), 0);
  EXPECT_EQ(view->GetObserved(), go->QueryComponent<Transform>());
  // The view takes part in synchronisation from its creation, although no id was set on it.
  EXPECT_EQ(server->GetSynchronisedViews().size(), 1u);
}

TEST_F(NetworkViewTest, GroupsOutsideZeroToThirtyOneAndModesOutsideTheThreeAreRefusedOrClamped)
{
  NetworkView* view = ViewOf(ViewObject(server, "Plain", NetworkViewID::Unassigned()));
  LogCapture log;
  // A refused group leaves the old value in place and logs; it is not pulled to the nearest limit.
  // After 32 and -1 the group is still 0, with two messages.
  view->SetGroup(32);
  view->SetGroup(-1);
  EXPECT_EQ(view->GetGroup(), 0);
  EXPECT_EQ(log.Count("Groups must be between 0 and 31."), 2u);
  view->SetGroup(31);
  EXPECT_EQ(view->GetGroup(), 31);
  // Modes are clamped instead of refused: -3 becomes 0, while 3 and 1000 both become 2, the
  // highest of the three modes.
  const struct { int given, kept; } modes[] = {{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {1000, 2}};
  for (const auto& mode : modes)
  {
    view->SetStateSynchronization(mode.given);
    EXPECT_EQ(view->GetStateSynchronization(), mode.kept) << mode.given;
  }
}

TEST_F(NetworkViewTest, SetScopeBeyondTheBitsGrowsThemClearAndSetScopeForAStrangerFails)
{
  NetworkView* view = ViewOf(ViewObject(server, "Plain", NetworkViewID::Unassigned()));
  // The bits are indexed by player and grow to index + 1, so setting index 1 gives two bits.
  view->SetScope(1, true);
  ASSERT_EQ(view->GetScopeSize(), 2u);
  server->SetDebugLevel(1);
  LogCapture log;
  // Growing happens even when the new bit is to be clear: index 5 takes the size from 2 to 6. Bits
  // 2 to 5 must come up clear, or players nobody asked about would be in scope.
  view->SetScope(5, false);
  EXPECT_EQ(view->GetScopeSize(), 6u);
  for (unsigned i = 2; i < 6; ++i)
    EXPECT_FALSE(view->IsInScope(i)) << i;
  EXPECT_EQ(log.Count("New scope index 5 is now out of scope for AllocatedID: 0"), 1u);
  // The variant by player first needs a connected player of that number. None has joined here, so
  // it returns false and logs; an unassigned view prints as AllocatedID: 0 in that text.
  EXPECT_FALSE(view->SetScopeForPlayer(7, true));
  EXPECT_EQ(log.Count("Player index 7 not found when setting scope in network view AllocatedID: 0"), 1u);
}

TEST_F(NetworkViewTest, ADuplicateViewIDIsRefused)
{
  GameObject* first = ViewObject(server, "First", Scene(4));
  LogCapture log;
  // The second view exists but stays unassigned, and the lookup by id still leads to the first.
  // Were the id handed over instead, state and calls for the first object would land on the
  // second.
  GameObject* second = ViewObject(server, "Second", Scene(4));
  EXPECT_EQ(ViewOf(first)->GetViewID(), Scene(4));
  EXPECT_EQ(ViewOf(second)->GetViewID(), NetworkViewID::Unassigned());
  EXPECT_EQ(log.Count("is already in use by another network view"), 1u);
  EXPECT_EQ(server->FindNetworkView(Scene(4)), ViewOf(first));
}

TEST_F(NetworkViewTest, TwoClientsSeeEachOthersInstantiatedCubesMove)
{
  NetworkManager* a = Joined();
  NetworkManager* b = Joined();
  GameObject* prefab = Prefab();
  GameObject* cubeA = InstantiateOn(a, prefab, Vector3f(1, 0, 0));
  GameObject* cubeB = InstantiateOn(b, prefab, Vector3f(-1, 0, 0));
  ASSERT_NE(cubeA, nullptr);
  ASSERT_NE(cubeB, nullptr);
  // Carries both instantiate calls to the server and on to the other client, together with the
  // first states.
  Step();
  const NetworkViewID idA = ViewOf(cubeA)->GetViewID(), idB = ViewOf(cubeB)->GetViewID();
  // Ownership comes from the batch an id was allocated from, so the server can name the owner of
  // each cube: the first client is player 1, the second player 2.
  EXPECT_EQ(server->FindViewIDOwner(idA), 1);
  EXPECT_EQ(server->FindViewIDOwner(idB), 2);
  GameObject* aOnB = CopyOn(b, idA);
  GameObject* bOnA = CopyOn(a, idB);
  ASSERT_NE(aOnB, nullptr);
  ASSERT_NE(bOnA, nullptr);
  EXPECT_EQ(TransformOf(aOnB)->GetLocalPosition(), Vector3f(1, 0, 0));
  // Made locally (no sender), then on the server from each client, then relayed by it.
  EXPECT_EQ(Take(), "Cube(Clone).OnNetworkInstantiate(-1) Cube(Clone).OnNetworkInstantiate(-1) Cube(Clone).OnNetworkInstantiate(1) "
                    "Cube(Clone).OnNetworkInstantiate(2) Cube(Clone).OnNetworkInstantiate(0) Cube(Clone).OnNetworkInstantiate(0)");

  TransformOf(cubeA)->SetLocalPosition(Vector3f(1, 2.5f, 0.125f));
  TransformOf(cubeB)->SetLocalPosition(Vector3f(-7, 0, 3));
  // Two intervals leave time for the change to reach the server and be sent on from there to the
  // other client.
  Step();
  Step();
  // Forwarded by the server, value for value.
  EXPECT_EQ(TransformOf(aOnB)->GetLocalPosition(), Vector3f(1, 2.5f, 0.125f));
  EXPECT_EQ(TransformOf(bOnA)->GetLocalPosition(), Vector3f(-7, 0, 3));
  EXPECT_EQ(TransformOf(CopyOn(server, idA))->GetLocalPosition(), Vector3f(1, 2.5f, 0.125f));
}

TEST_F(NetworkViewTest, IdleViewsSendNothingAndAViewMovingInPositionSendsAtMostThirtyBytes)
{
  std::vector<NetworkManager*> clients;
  // Eight clients and a hundred views on each peer give 100 * 8 = 800 pairs, and a pair costs one
  // message whenever its view has something to send.
  for (int i = 0; i < 8; ++i)
    clients.push_back(Joined());
  std::vector<GameObject*> views;
  for (std::uint32_t i = 1; i <= 100; ++i)
  {
    views.push_back(ViewObject(server, "Crate", Scene(i)));
    for (NetworkManager* client : clients)
      ViewObject(client, "Crate", Scene(i));
  }
  Step();
  EXPECT_EQ(traffic.messages, 800);   // an initial state for each view and client
  traffic = StateTraffic();
  Step();
  Step();
  EXPECT_EQ(traffic.messages, 0);
  EXPECT_EQ(traffic.bytes, 0u);

  // Ids start at 1 and the vector at 0, so views[42] is the crate with scene id 43 that is looked
  // up on the client below.
  TransformOf(views[42])->SetLocalPosition(Vector3f(3, 4, 5));
  Step();
  EXPECT_EQ(traffic.messages, 8);
  // The size includes the ten bytes of timestamp and type. Position takes 12 more, which leaves 8
  // for the view id and the change bits; a message that also carried rotation and scale would not
  // fit.
  EXPECT_LE(traffic.largest, 30u);
  Use(clients[5]);
  EXPECT_EQ(TransformOf(clients[5]->FindNetworkView(Scene(43))->GetGameObjectPtr())->GetLocalPosition(), Vector3f(3, 4, 5));
  Use(server);
}

TEST_F(NetworkViewTest, TheSendRateSpacesStateMessages)
{
  NetworkManager* client = Joined();
  GameObject* crate = ViewObject(server, "Crate", Scene(1));
  ViewObject(client, "Crate", Scene(1));
  Step();
  traffic = StateTraffic();
  TransformOf(crate)->SetLocalPosition(Vector3f(1, 0, 0));
  g_Now += 30;   // less than 1/15 s
  Pump();
  EXPECT_EQ(traffic.messages, 0);
  // 30 + 40 = 70 ms since the last send, past the 66.7 ms of an interval, so the waiting move goes
  // out now, and once.
  g_Now += 40;
  Pump();
  EXPECT_EQ(traffic.messages, 1);
}

TEST_F(NetworkViewTest, AnUnreliableViewSendsFullStateAndAStrayUpdateBeforeTheInitialIsRefused)
{
  NetworkManager* client = Joined();
  GameObject* crate = ViewObject(server, "Crate", Scene(1));
  GameObject* copy = ViewObject(client, "Crate", Scene(1));
  // Both ends are switched, since the mode decides on the sending side what is packed and on the
  // receiving side how the bytes are read.
  ViewOf(crate)->SetStateSynchronization(kStateSyncUnreliable);
  ViewOf(copy)->SetStateSynchronization(kStateSyncUnreliable);
  Step();
  traffic = StateTraffic();
  Step();
  // Full state even when nothing changed: position, rotation and scale, no change bits.
  EXPECT_EQ(traffic.messages, 1);
  // 40 is ten floats of four bytes: three for position, four for rotation, three for scale. The 12
  // ahead of them are the ten bytes of timestamp and type and then the view id.
  EXPECT_EQ(traffic.largest, 12u + 40u);

  // A delta view that never had its initial state ignores an update.
  GameObject* late = ViewObject(client, "Late", Scene(2));
  BitStream stream;
  ASSERT_TRUE(ViewOf(crate)->PackState(stream, nullptr, nullptr, 0, 127));
  // ReceiveState expects a stream already read past its head, so the test consumes what the
  // manager would: the ten bytes of timestamp and type, then the view id. The id read is the
  // crate's; the message below names the view that was called.
  stream.IgnoreBytes(10);
  NetworkViewID id;
  ASSERT_TRUE(ReadNetworkViewID(id, stream));
  LogCapture log;
  NetworkMessageInfo info;
  ViewOf(late)->ReceiveState(stream, info, 127);
  EXPECT_EQ(log.Count("Received state update for view ID SceneID: 2 Level Prefix: 0 but no initial state has ever been sent. Ignoring message."), 1u);
}

TEST_F(NetworkViewTest, AMaskedPlayerGetsAnInitialStateAgainWhenItIsServedAgain)
{
  NetworkManager* client = Joined();
  GameObject* crate = ViewObject(server, "Crate", Scene(1));
  GameObject* copy = ViewObject(client, "Crate", Scene(1));
  Step();
  // Player 1 and group 0, the group a new view is in. The crate's state is held back from this
  // client while the server's object goes on changing.
  server->SetSendingEnabled(1, 0, false);
  TransformOf(crate)->SetLocalPosition(Vector3f(0, 9, 0));
  Step();
  EXPECT_EQ(TransformOf(copy)->GetLocalPosition(), Vector3f(0, 0, 0));
  // While masked the base moved on; the next message must not be a delta against it.
  TransformOf(crate)->SetLocalPosition(Vector3f(0, 9, 1));
  server->SetSendingEnabled(1, 0, true);
  traffic = StateTraffic();
  Step();
  EXPECT_EQ(TransformOf(copy)->GetLocalPosition(), Vector3f(0, 9, 1));
  // One message brings both changes made while the client was masked, y = 9 and z = 1.
  EXPECT_EQ(traffic.messages, 1);
}

TEST_F(NetworkViewTest, StateThatRunsShortOrCarriesNaNMovesNothing)
{
  NetworkManager* client = Joined();
  GameObject* crate = ViewObject(server, "Crate", Scene(1));
  GameObject* copy = ViewObject(client, "Crate", Scene(1));
  ViewOf(crate)->SetStateSynchronization(kStateSyncUnreliable);
  ViewOf(copy)->SetStateSynchronization(kStateSyncUnreliable);
  // One poisoned component spoils the whole update: the copy stays at the origin and does not take
  // y and z, which are valid numbers.
  TransformOf(crate)->SetLocalPosition(Vector3f(std::numeric_limits<float>::quiet_NaN(), 1, 1));
  Step();
  EXPECT_EQ(TransformOf(copy)->GetLocalPosition(), Vector3f(0, 0, 0));
  TransformOf(crate)->SetLocalPosition(Vector3f(2, 1, 1));
  BitStream stream;
  ASSERT_TRUE(ViewOf(crate)->PackState(stream, nullptr, nullptr, 0, 127));
  // A full transform state is 52 bytes, so 32 remain. Behind the 12 bytes of the head there are
  // 20: the whole position and half of the rotation. The position could thus be read in full, and
  // must still not be applied, because a state is taken whole or not at all.
  BitStream shortened(stream.GetData(), stream.GetNumberOfBytesUsed() - 20);
  shortened.IgnoreBytes(10);
  NetworkViewID id;
  ASSERT_TRUE(ReadNetworkViewID(id, shortened));
  NetworkMessageInfo info;
  // The state is handed over directly, without a pump, so the slot has to be set by hand to the
  // peer that receives it.
  Use(client);
  ViewOf(copy)->ReceiveState(shortened, info, 127);
  Use(server);
  EXPECT_EQ(TransformOf(copy)->GetLocalPosition(), Vector3f(0, 0, 0));
}

TEST_F(NetworkViewTest, AScriptSerializesItsStateThroughTheBitStreamWhichDiesAfterTheCallback)
{
  NetworkManager* client = Joined();
  GameObject* source = ViewObject(server, "Counter", Scene(1), "StateScript");
  GameObject* copy = ViewObject(client, "Counter", Scene(1), "StateScript");
  // Replaces the Transform as the observed component on both sides, so that the script's callback
  // writes the state on the server and reads it on the client.
  ViewOf(source)->SetObserved(Script(source));
  ViewOf(copy)->SetObserved(Script(copy));
  Step();
  EXPECT_EQ(Take(), "Counter.Read(0,0)");
  Step();
  EXPECT_EQ(Take(), "");   // nothing changed, nothing sent
  // Two changes within one interval are not two messages: the reader runs once and sees the
  // counter at 2.
  CallScript(Script(source), "Bump");
  CallScript(Script(source), "Bump");
  Step();
  EXPECT_EQ(Take(), "Counter.Read(2,1)");
  // The script kept the stream it was given in the callback. Using it afterwards must raise a
  // managed exception and not reach the native stream, whose life ended with the callback.
  MonoObject* result = InvokeStatic("StateScript", "UseKept", nullptr);
  EXPECT_EQ(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(result)), "NullReferenceException");
}

TEST_F(NetworkViewTest, RPCsGoByModeAndToOnePlayerThroughTheServer)
{
  NetworkManager* a = Joined();
  NetworkManager* b = Joined();
  GameObject* onServer = ViewObject(server, "Host", Scene(1), "RPCProbe");
  GameObject* onA = ViewObject(a, "A", Scene(1), "RPCProbe");
  ViewObject(b, "B", Scene(1), "RPCProbe");
  Take();
  // Mode 0 runs on the server alone, mode 1 on everyone but the caller, mode 2 on the caller as
  // well. The number shown is the sender as that peer sees it: -1 for the caller's own run, 1 on
  // the server, and 0 on B, because B gets the call from the server and not from A.
  const struct { int mode; const char* trace; } cases[] = {
    {0, "Host.Ping(5 from 1)"},
    {1, "Host.Ping(5 from 1) B.Ping(5 from 0)"},
    {2, "A.Ping(5 from -1) Host.Ping(5 from 1) B.Ping(5 from 0)"},
  };
  for (const auto& entry : cases)
  {
    int mode = entry.mode, n = 5;
    CallOn(a, Script(onA), "SendPing", {&mode, &n});
    Pump();
    EXPECT_EQ(Take(), entry.trace) << entry.mode;
  }
  // To player 2 from a client: relayed by the server, which does not run it itself.
  int player = 2, n = 6;
  CallOn(a, Script(onA), "SendPingTo", {&player, &n});
  Pump();
  EXPECT_EQ(Take(), "B.Ping(6 from 0)");
  // From the server to a player that is not connected.
  player = 9;
  LogCapture log;
  CallOn(server, Script(onServer), "SendPingTo", {&player, &n});
  EXPECT_EQ(log.Count("Can't send RPC function because the target is not connected to the server."), 1u);
}

// A peer takes the calls whose names some script class declares with the RPC
// attribute; any other name is refused before a view or script is looked at.
TEST_F(NetworkViewTest, OnlyMethodsMarkedAsRPCsAreCallsAPeerTakes)
{
  NetworkManager* client = Joined();
  ViewObject(server, "Host", Scene(1), "RPCProbe");
  Take();
  const struct { const char* name; const char* trace; const char* error; } cases[] = {
    {"Ping", "Host.Ping(5 from 1)", nullptr},
    {"Plain", "", "Remote procedure call Plain is not registered"},
    {"SendPing", "", "Remote procedure call SendPing is not registered"},
  };
  for (const auto& entry : cases)
  {
    BitStream call;
    // The body of a script RPC, written by hand: the view id, the mode in three bits, then the
    // arguments. Going through the peer directly gets past the checks a sending script meets, so
    // that the receiving side's own check is what is tested.
    WriteNetworkViewID(Scene(1), call);
    const std::uint8_t toServer = 0;
    call.WriteBits(&toServer, 3);
    call.Write<std::int32_t>(5);
    LogCapture log;
    client->GetPeer().CallRPC(entry.name, &call, kPriorityHigh, kReliableOrdered, 0, client->GetServerAddress(), false, nullptr);
    Pump();
    EXPECT_EQ(Take(), entry.trace) << entry.name;
    if (entry.error != nullptr)
    {
      EXPECT_EQ(log.Count(entry.error), 1u) << entry.name;
      // A view that searches its scripts for a method begins its errors with these words. Their
      // absence shows that the call ended before it got that far.
      EXPECT_EQ(log.Count("RPC call failed"), 0u) << entry.name;
    }
  }
}

// A script method under an engine call's name would take over that call's handler.
TEST_F(NetworkViewTest, AScriptRPCUnderAnEngineCallsNameIsRefusedAndTheEngineCallStillRuns)
{
  NetworkManager* client = Joined();
  GameObject* prefab = Prefab();
  LogCapture log;
  // Adding the script is enough to make the peer try to register its RPC names. The name already
  // belongs to the engine, so it is refused with a message and the engine's handler stays in
  // place.
  ViewObject(client, "Squat", Scene(2), "Squatter");
  EXPECT_EQ(log.Count("The RPC method '__RPCNetworkDestroy' is not registered"), 1u);
  GameObject* cube = InstantiateOn(server, prefab, Vector3f(2, 0, 0));
  ASSERT_NE(cube, nullptr);
  Pump();
  const NetworkViewID id = ViewOf(cube)->GetViewID();
  ASSERT_NE(CopyOn(client, id), nullptr);
  server->DestroyViewID(id);
  Pump();
  EXPECT_EQ(client->FindAnyViewWithID(id), nullptr);
  // A search and not a comparison, because the trace also holds the OnNetworkInstantiate lines of
  // the cube.
  EXPECT_EQ(Take().find("Squatted"), std::string::npos);
}

// A level's scripts are set up on the loading thread: the peer registers their
// names before it handles the next call.
TEST_F(NetworkViewTest, AnRPCFirstSetUpOnTheLoadingThreadIsTakenByTheNextCall)
{
  NetworkManager* client = Joined();
  // Assembled by hand in place of AddScriptTo, so that the set-up step can be run on a thread of
  // the test's choosing.
  MonoScript* script = static_cast<MonoScript*>(CreateObjectOfClass(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
  script->Reset();
  script->InitFromClass(ScriptClass("LoadedLater"));
  manager->AddScript(script);
  scripts.push_back(script);
  // Joined at once: what matters is which thread did the set-up, and the main thread must not
  // touch the script while the other is still in it.
  std::thread([script] { script->ThreadAwake(); }).join();
  ASSERT_NE(script->GetClass(), nullptr);
  MonoBehaviour* sender = nullptr;
  for (NetworkManager* peer : {server, client})
  {
    GameObject* go = ViewObject(peer, peer == server ? "Host" : "Guest", Scene(1));
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetScript(PPtr<MonoScript>(script));
    go->AddComponentInternal(behaviour);
    // The client comes last in the loop, so its behaviour is the one left here to send from.
    sender = behaviour;
  }
  Take();
  LogCapture log;
  int n = 7;
  CallOn(client, sender, "Send", {&n});
  Pump();
  EXPECT_EQ(Take(), "Host.Arrived(7)");
  EXPECT_EQ(log.Count("is not registered"), 0u);
}

TEST_F(NetworkViewTest, TheArgumentTableTravelsBothWays)
{
  NetworkManager* client = Joined();
  GameObject* onServer = ViewObject(server, "Host", Scene(1), "RPCProbe");
  GameObject* onClient = ViewObject(client, "Guest", Scene(1), "RPCProbe");
  Take();
  int others = 1;
  // The accented letter is two bytes in UTF-8, so byte count and character count differ. The hex
  // escape ends by itself because the l after it is not a hex digit.
  MonoString* text = CreateMonoStringUTF8("h\xC3\xA9llo");
  CallOn(client, Script(onClient), "SendTable", {&others, text});
  Pump();
  EXPECT_EQ(Take(), "Host.Table(True,-5,0.1,h\xC3\xA9llo,3,SceneID: 1 Level Prefix: 0,1.5/-2/1E-07,0/0.8,300:7)");
  CallOn(server, Script(onServer), "SendTable", {&others, text});
  Pump();
  EXPECT_EQ(Take(), "Guest.Table(True,-5,0.1,h\xC3\xA9llo,3,SceneID: 1 Level Prefix: 0,1.5/-2/1E-07,0/0.8,300:7)");
  // A string past 4096 bytes is sent shortened, with one error.
  LogCapture log;
  // The receiver still gets the call: 5000 characters arrive as 4096, and the trace shows that
  // length in the place of the text. The other arguments behind the string must come through
  // unchanged.
  MonoString* longText = CreateMonoStringUTF8(std::string(5000, 'x').c_str());
  CallOn(server, Script(onServer), "SendTable", {&others, longText});
  Pump();
  EXPECT_EQ(log.Count("Strings sent via RPC calls may not be larger than 4096 UTF8 characters"), 1u);
  EXPECT_EQ(Take(), "Guest.Table(True,-5,0.1,4096,3,SceneID: 1 Level Prefix: 0,1.5/-2/1E-07,0/0.8,300:7)");
}

TEST_F(NetworkViewTest, CallsThatDoNotMatchTheDeclarationAreNotSent)
{
  NetworkManager* client = Joined();
  ViewObject(server, "Host", Scene(1), "RPCProbe");
  GameObject* onClient = ViewObject(client, "Guest", Scene(1), "RPCProbe");
  Take();
  // The number selects one wrong call inside SendWrong. In case 0 two parameters are expected
  // although a caller supplies one, since Ping also declares a NetworkMessageInfo; case 1 shows
  // that it cannot be filled by the caller with an int.
  const struct { int which; const char* error; } cases[] = {
    {0, "Sending RPC 'Ping' failed because the number of supplied parameters doesn't match the rpc declaration. Expected 2 but got 0 parameters."},
    {1, "Sending RPC failed because 'Ping' parameter 1 didn't match the RPC declaration. Expected 'NetworkMessageInfo' but got 'Int32'"},
    {2, "Sending RPC failed because 'Takes' parameter 0 didn't match the RPC declaration. Expected 'Single' but got 'Int32'"},
    {3, "RPC call failed because the function 'Plain' in 'RPCProbe' does not have the RPC attribute."},
    {4, "RPC call failed because the function 'Nowhere' does not exist in the any script attached to'Guest'"},
    {5, "Sending RPC failed because 'Ping' parameter 0 was null"},
    {6, "Sending RPC failed because 'Colour' parameter 0 (Color) is not supported."},
  };
  for (const auto& entry : cases)
  {
    LogCapture log;
    int which = entry.which;
    CallOn(client, Script(onClient), "SendWrong", {&which});
    Pump();
    EXPECT_EQ(log.Count(entry.error), 1u) << entry.which;
    // The trace is shared by the whole process, so an empty one means that neither the server nor
    // the caller itself ran anything.
    EXPECT_EQ(Take(), "") << entry.which;
  }
}

TEST_F(NetworkViewTest, AByteArrayLengthPastTheMessageIsNotInvokedAndAllocatesNothing)
{
  NetworkManager* client = Joined();
  ViewObject(server, "Host", Scene(1), "RPCProbe");
  Take();
  BitStream call;
  WriteNetworkViewID(Scene(1), call);
  const std::uint8_t mode = 1;
  call.WriteBits(&mode, 3);
  // The array claims 2147483647 bytes while only the four written next follow. The length has to
  // be held against what is left in the message before an array is made from it.
  call.Write<std::int32_t>(0x7FFFFFFF);
  call.Write<std::uint32_t>(0);
  const std::int64_t before = gMono.mono_gc_get_used_size();
  LogCapture log;
  ASSERT_TRUE(client->GetPeer().CallRPC("Bytes", &call, kPriorityHigh, kReliableOrdered, 0, client->GetServerAddress(), false, nullptr));
  Pump();
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(log.Count("Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'Bytes' of 'RPCProbe'."), 1u);
  // The managed heap may grow a little through ordinary work, hence 10 MiB of slack. An array of
  // the claimed length would add about 2 GiB and stand out clearly.
  EXPECT_LT(gMono.mono_gc_get_used_size() - before, 10 * 1024 * 1024);
}

TEST_F(NetworkViewTest, ALateJoinerGetsTheBufferedCallsInOrderBeforeWhatOnPlayerConnectedSends)
{
  GameObject* onServer = ViewObject(server, "Host", Scene(1), "RPCProbe");
  AddScriptTo(onServer, "Welcomer");
  for (int n = 1; n <= 3; ++n)
  {
    // Mode 6 runs the call on the caller and keeps it in the buffer, which is why the host's own
    // trace shows 1 to 3 before anyone has joined.
    int mode = 6;
    CallScript(Script(onServer), "SendPing", {&mode, &n});
  }
  // One more that is not buffered.
  int mode = 1, n = 4;
  // Mode 1 does not run on the caller and is not kept. With no client connected it reaches nobody,
  // so 4 must not turn up at the late joiner either.
  CallScript(Script(onServer), "SendPing", {&mode, &n});
  EXPECT_EQ(Take(), "Host.Ping(1 from -1) Host.Ping(2 from -1) Host.Ping(3 from -1)");
  ASSERT_EQ(server->GetBufferedRPCs().size(), 3u);
  NetworkManager* late = Make();
  Use(late);
  // The view has to exist before the connect, because the buffered calls come with the acceptance
  // and need a view with this id to run on.
  ViewObject(late, "Late", Scene(1), "RPCProbe");
  ASSERT_EQ(late->Connect("127.0.0.1", kPort, 0, ""), 0);
  Pump();
  // What OnPlayerConnected sends on the server comes after the buffer.
  EXPECT_EQ(Take(), "Late.Ping(1 from 0) Late.Ping(2 from 0) Late.Ping(3 from 0) Late.Ping(99 from 0)");

  // RemoveRPCs and its cases: nothing for mask 0, the server's own by player 0.
  server->RemoveRPCs(-1, NetworkViewID::Unassigned(), 0);
  EXPECT_EQ(server->GetBufferedRPCs().size(), 3u);
  server->RemoveRPCs(0, NetworkViewID::Unassigned(), ~0u);
  EXPECT_TRUE(server->GetBufferedRPCs().empty());
}

TEST_F(NetworkViewTest, AClientsRemoveRPCsWipesOnlyItsOwnBufferedCalls)
{
  NetworkManager* a = Joined();
  NetworkManager* b = Joined();
  GameObject* onServer = ViewObject(server, "Host", Scene(1), "RPCProbe");
  GameObject* onA = ViewObject(a, "A", Scene(1), "RPCProbe");
  GameObject* onB = ViewObject(b, "B", Scene(1), "RPCProbe");
  int mode = 6, n = 1;
  CallScript(Script(onServer), "SendPing", {&mode, &n});
  CallOn(a, Script(onA), "SendPing", {&mode, &n});
  CallOn(b, Script(onB), "SendPing", {&mode, &n});
  Pump();
  ASSERT_EQ(server->GetBufferedRPCs().size(), 3u);
  // Client B asks for everything of everyone: it loses its own only.
  b->RemoveRPCs(-1, NetworkViewID::Unassigned(), ~0u);
  Pump();
  ASSERT_EQ(server->GetBufferedRPCs().size(), 2u);
  // Removal keeps the order of the remaining calls: the server's first, then A's.
  EXPECT_EQ(server->GetBufferedRPCs()[0].sender, 0);
  EXPECT_EQ(server->GetBufferedRPCs()[1].sender, 1);
}

TEST_F(NetworkViewTest, OnePlayerCannotFillTheBufferOrTakeEveryBatch)
{
  NetworkManager* client = Joined();
  // Sent through the peer directly, past the client's own allocator, and five more than a player
  // is allowed.
  for (int i = 0; i < NetworkManager::kMaxBatchRequestsPerPlayer + 5; ++i)
    client->GetPeer().CallRPC("__RPCRequestViewIDBatch", nullptr, kPriorityHigh, kReliableOrdered, 0, client->GetServerAddress(), false, nullptr);
  // Capturing starts before the pump, since the requests are judged when the server handles them
  // and not when they are sent.
  LogCapture log;
  Pump(2);
  EXPECT_EQ(log.Count("View id batch request of player 1 refused"), std::size_t(NetworkLogLimiter::kFirstOfEachKind)) << "the first few; the others counted";

  ViewObject(server, "Host", Scene(1), "RPCProbe");
  BitStream big;
  WriteNetworkViewID(Scene(1), big);
  const std::uint8_t mode = 5;
  // Mode 5 is buffered, so each accepted call takes room in the player's share of the buffer.
  big.WriteBits(&mode, 3);
  big.Write<std::int32_t>(60000);
  std::vector<std::uint8_t> bytes(60000, 1);
  big.WriteBytes(bytes.data(), bytes.size());
  // The quotient is the most calls that could fit if an entry were exactly 60000 bytes. An entry
  // is a little larger, so with three more at least three do not fit and the cap is certain to be
  // reached.
  const int calls = int(NetworkManager::kMaxBufferedBytesPerPlayer / 60000) + 3;
  for (int i = 0; i < calls; ++i)
    client->GetPeer().CallRPC("Bytes", &big, kPriorityHigh, kReliableOrdered, 0, client->GetServerAddress(), false, nullptr);
  Pump(2);
  std::size_t held = 0;
  for (const BufferedRPC& entry : server->GetBufferedRPCs())
    held += entry.parameters.size();
  EXPECT_LE(held, NetworkManager::kMaxBufferedBytesPerPlayer);
  // Said once while the player's buffer is full: a flood does not flood the log too.
  EXPECT_EQ(log.Count("was not buffered"), 1u);
}

TEST_F(NetworkViewTest, ABuffersCountsFollowItsCallsAndCapTheCallsOfOnePlayer)
{
  NetworkManager* client = Joined();
  ViewObject(server, "Host", Scene(1), "RPCProbe");
  // Small calls: the count of calls is the cap that holds, far below the byte cap.
  BitStream ping;
  WriteNetworkViewID(Scene(1), ping);
  const std::uint8_t mode = 4;   // buffered, to the server alone
  ping.WriteBits(&mode, 3);
  ping.Write<std::int32_t>(7);
  // 500 calls past the cap, so that there are many refusals and the single log message means
  // something.
  const std::size_t cap = NetworkManager::kMaxBufferedEntriesPerPlayer, calls = cap + 500;
  LogCapture log;
  for (std::size_t i = 0; i < calls; ++i)
    client->GetPeer().CallRPC("Ping", &ping, kPriorityHigh, kReliableOrdered, 0, client->GetServerAddress(), false, nullptr);
  Pump(2);
  Take();
  // Held by reference: the same accounts are read again below, after the calls are removed.
  const RPCBufferAccounts& accounts = server->GetRPCBufferAccounts();
  ASSERT_EQ(server->GetBufferedRPCs().size(), cap);
  EXPECT_EQ(accounts.EntriesOf(1), cap);
  std::size_t held = 0;
  for (const BufferedRPC& entry : server->GetBufferedRPCs())
    held += entry.parameters.size();
  // The accounts are kept as running totals. Adding up the entries anew checks that they have not
  // drifted from what the buffer really holds.
  EXPECT_EQ(accounts.BytesOf(1), held);
  EXPECT_LT(held, NetworkManager::kMaxBufferedBytesPerPlayer);
  EXPECT_EQ(log.Count("was not buffered"), 1u);

  // Removing the player's calls frees its room at once; the next is buffered and a
  // later fill is said again.
  server->RemoveRPCs(1, NetworkViewID::Unassigned(), ~0u);
  EXPECT_TRUE(server->GetBufferedRPCs().empty());
  EXPECT_EQ(accounts.EntriesOf(1), 0u);
  EXPECT_EQ(accounts.BytesOf(1), 0u);
  for (std::size_t i = 0; i < calls; ++i)
    client->GetPeer().CallRPC("Ping", &ping, kPriorityHigh, kReliableOrdered, 0, client->GetServerAddress(), false, nullptr);
  Pump(2);
  Take();
  EXPECT_EQ(server->GetBufferedRPCs().size(), cap);
  EXPECT_EQ(log.Count("was not buffered"), 2u);
}

TEST_F(NetworkViewTest, ALargeBufferReachesALateJoinerOverSeveralFramesInOrder)
{
  GameObject* onServer = ViewObject(server, "Host", Scene(1), "RPCProbe");
  // Two full shares and 100 more, so the buffer needs three frames.
  const int calls = int(NetworkManager::kBufferedSendsPerFrame) * 2 + 100;
  std::string expected;
  for (int n = 1; n <= calls; ++n)
  {
    int mode = 6;
    CallScript(Script(onServer), "SendPing", {&mode, &n});
    // Builds the trace in the form Take returns it, entries parted by one space, so that a single
    // comparison checks both order and completeness.
    expected += (n > 1 ? " " : "") + std::string("Late.Ping(") + std::to_string(n) + " from 0)";
  }
  Take();
  NetworkManager* late = Make();
  Use(late);
  ViewObject(late, "Late", Scene(1), "RPCProbe");
  ASSERT_EQ(late->Connect("127.0.0.1", kPort, 0, ""), 0);
  // Round by round: the buffer is under way for some frames, then done.
  std::size_t mostPending = 0;
  int frames = 0;
  for (int round = 0; round < 20; ++round)
  {
    // One round at a time, because a longer pump would run past the frames in which the sending is
    // still under way.
    Pump(1);
    mostPending = std::max(mostPending, server->GetPendingBufferedSends());
    frames += server->GetPendingBufferedSends() != 0 ? 1 : 0;
  }
  // The count is of joiners still being served, not of calls, so one late client gives 1 however
  // much is left for it.
  EXPECT_EQ(mostPending, 1u);
  // Worked through: after the first share the joiner is still pending, after the second too, and
  // the last 100 calls clear it. Two rounds thus end with something pending.
  EXPECT_EQ(frames, 2) << "the first share goes with the acceptance, two more follow";
  EXPECT_EQ(server->GetPendingBufferedSends(), 0u);
  EXPECT_EQ(Take(), expected);
}

TEST_F(NetworkViewTest, ViewIDBatchesAreRequestedAheadOfNeed)
{
  // The server's first allocation feeds batches 1 and 2 (49 ids left < 100).
  EXPECT_EQ(server->AllocateViewID().m_ID, 1u);
  // Batches hold 50 ids and id 0 is not given out. Batch 0 offers 49, batch 1 makes 99, and batch
  // 2 takes it to 149, which is no longer below 100.
  EXPECT_EQ(server->GetViewIDAllocator().BatchesNeeded(), 0);
  NetworkManager* client = Joined();
  // The server holds batches 0 to 2, ids 0 to 149, so the client's begin at 150. It starts with
  // two batches, 100 ids, and at the first allocation that is not below the limit, so nothing is
  // requested.
  EXPECT_EQ(client->AllocateViewID().m_ID, 150u);
  EXPECT_EQ(client->GetViewIDAllocator().RequestedBatches(), 0);
  EXPECT_EQ(client->AllocateViewID().m_ID, 151u);
  // At the second allocation 99 ids are left, which is below 100, and one more batch is asked for
  // while there are still plenty to hand out. The answer needs a pump; allocation does not wait
  // for it.
  EXPECT_EQ(client->GetViewIDAllocator().RequestedBatches(), 1);
  Pump();
  EXPECT_EQ(client->GetViewIDAllocator().RequestedBatches(), 0);
  EXPECT_EQ(client->GetViewIDAllocator().GetOwnBatches().size(), 3u);
}

TEST_F(NetworkViewTest, AnotherClientsObjectsCannotBeDestroyedMovedOrInstantiatedOver)
{
  NetworkManager* a = Joined();
  NetworkManager* b = Joined();
  GameObject* prefab = Prefab();
  GameObject* cube = InstantiateOn(a, prefab, Vector3f(1, 0, 0));
  Step();
  const NetworkViewID id = ViewOf(cube)->GetViewID();
  GameObject* onServer = CopyOn(server, id);
  GameObject* onB = CopyOn(b, id);
  ASSERT_NE(onB, nullptr);
  Take();
  LogCapture log;

  // State: B sends its copy's state as if it owned it.
  TransformOf(onB)->SetLocalPosition(Vector3f(50, 0, 0));
  // The copy on B is sent straight to the server, as if B were the owner. The server compares the
  // sender with the id's owner, keeps its own position and logs.
  Use(b);
  ViewOf(onB)->SendState(b->GetServerAddress(), false);
  Use(server);
  Pump();
  EXPECT_EQ(TransformOf(onServer)->GetLocalPosition(), Vector3f(1, 0, 0));
  EXPECT_EQ(log.Count("who does not own it, was ignored"), 1u);

  // Instantiate over A's id.
  BitStream payload;
  // The payload is put together field by field in the order the receiver reads it: group, the four
  // GUID words, one byte, position, rotation, the number of view ids, then the ids. The single id
  // is A's, so everything is well formed except who sends it.
  StatePacker packer(payload, false);
  int group = 0, count = 1;
  packer.Serialize(group);
  for (std::uint32_t word : kCubeGUID.data)
  {
    int value = int(word);
    packer.Serialize(value);
  }
  char index = char(255);
  packer.Serialize(index);
  Vector3f at(0, 0, 0);
  Quaternionf rotation(0, 0, 0, 1);
  packer.Serialize(at, 0.0f);
  packer.Serialize(rotation, 0.0f);
  packer.Serialize(count);
  NetworkViewID stolen = id;
  packer.Serialize(stolen);
  b->GetPeer().CallRPC("__RPCNetworkInstantiate", &payload, kPriorityHigh, kReliableOrdered, 0, b->GetServerAddress(), false, nullptr);
  Pump();
  EXPECT_EQ(log.Count("the sender does not own its view ids"), 1u);

  // Destroy: B may not end A's object. Its copy stays, so every world still agrees,
  // and the game is told.
  const std::string idText = id.ToString().c_str();
  Use(b);
  b->DestroyViewID(id);
  Use(server);
  Pump();
  // The refusal happens on B before anything is sent, and B's copy stays. Ending it locally would
  // leave B's world without an object the others still have.
  EXPECT_EQ(log.Count("Network.Destroy of view ID '" + idText + "' was refused: this client does not own it"), 1u);
  EXPECT_NE(b->FindAnyViewWithID(id), nullptr);
  EXPECT_NE(server->FindAnyViewWithID(id), nullptr);
  EXPECT_NE(a->FindAnyViewWithID(id), nullptr);
  // A client that skips its own check is still refused by the server.
  BitStream doomed;
  WriteNetworkViewID(id, doomed);
  b->GetPeer().CallRPC("__RPCNetworkDestroy", &doomed, kPriorityHigh, kReliableOrdered, 0, b->GetServerAddress(), false, nullptr);
  Pump();
  EXPECT_EQ(log.Count("Network.Destroy of view ID '" + idText + "' from"), 1u);
  EXPECT_NE(server->FindAnyViewWithID(id), nullptr);
  EXPECT_NE(a->FindAnyViewWithID(id), nullptr);

  // The old behaviour on request, on both sides: B's destroy of A's object ends it everywhere.
  server->SetAuthorityChecks(false);
  b->SetAuthorityChecks(false);
  Use(b);
  // B's check has to be off as well, or the call would end on B as it did above and the server
  // would not get to decide.
  b->DestroyViewID(id);
  Use(server);
  Pump();
  EXPECT_EQ(b->FindAnyViewWithID(id), nullptr);
  EXPECT_EQ(server->FindAnyViewWithID(id), nullptr);
  EXPECT_EQ(a->FindAnyViewWithID(id), nullptr);
}

TEST_F(NetworkViewTest, InstantiateAndDestroyFromAScriptReachEveryPeerAndTheBuffer)
{
  NetworkManager* client = Joined();
  GameObject* prefab = Prefab();
  Use(client);
  GameObject* spawner = NewGameObject("Spawner");
  MonoBehaviour* script = AddScriptTo(spawner, "Spawner");
  Use(server);
  MonoObject* wrapper = GetOrCreateScriptWrapper(prefab);
  MonoClassField* field = gMono.mono_class_get_field_from_name(script->GetClass(), "prefab");
  // For a field of reference type Mono takes the object itself as the value, not the address of a
  // pointer to it.
  gMono.mono_field_set_value(script->GetInstance(), field, wrapper);
  float x = 4;
  Use(client);
  MonoObject* text = CallScript(script, "Spawn", {&x});
  Use(server);
  // The client's first id: its first batch is 1 (the server's own is 0).
  EXPECT_EQ(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(text)), "AllocatedID: 50");
  Pump();
  // The id is rebuilt from the number in the returned text, so that it can be looked up on either
  // peer.
  NetworkViewID id;
  id.SetAllocatedID(50);
  GameObject* onServer = CopyOn(server, id);
  ASSERT_NE(onServer, nullptr);
  EXPECT_EQ(TransformOf(onServer)->GetLocalPosition(), Vector3f(4, 0, 0));
  // The instantiate is kept in the buffer under player 1, so that someone who joins later would
  // get the object too.
  ASSERT_EQ(server->GetBufferedRPCs().size(), 1u);
  EXPECT_EQ(server->GetBufferedRPCs()[0].sender, 1);
  // Called for its side effect: the spawned object was made inside the script, so this is where it
  // is noted for the teardown in case the destroy fails.
  CopyOn(client, id);
  Use(client);
  CallScript(script, "Unspawn");
  Use(server);
  Pump();
  EXPECT_EQ(server->FindAnyViewWithID(id), nullptr);
  EXPECT_EQ(client->FindAnyViewWithID(id), nullptr);
}

TEST_F(NetworkViewTest, InstantiateRefusesUnknownPrefabsPoisonedPosesAndLyingCounts)
{
  NetworkManager* client = Joined();
  GameObject* prefab = Prefab();
  GameObject* stranger = NewGameObject("Stranger");
  LogCapture log;
  // An object without a registered GUID cannot be named to the other peers, so the instantiate is
  // refused on the caller and makes no local copy.
  EXPECT_EQ(InstantiateOn(client, stranger, Vector3f(0, 0, 0)), nullptr);
  EXPECT_EQ(log.Count("The object Stranger must be a prefab in the project view."), 1u);
  EXPECT_EQ(InstantiateOn(client, prefab, Vector3f(std::numeric_limits<float>::infinity(), 0, 0)), nullptr);
  EXPECT_EQ(log.Count("infinity or nan"), 1u);

  BitStream payload;
  payload.Write<std::int32_t>(0);
  for (std::uint32_t word : kCubeGUID.data)
    payload.Write<std::uint32_t>(word);
  payload.Write<std::uint8_t>(255);
  for (int i = 0; i < 7; ++i)
    payload.Write<float>(0.0f);
  // The payload ends here, with a count of 2147483647 ids and not one of them present. The message
  // must be dropped by what it really holds and not by what it claims.
  payload.Write<std::int32_t>(0x7FFFFFFF);
  client->GetPeer().CallRPC("__RPCNetworkInstantiate", &payload, kPriorityHigh, kReliableOrdered, 0, client->GetServerAddress(), false, nullptr);
  Pump();
  EXPECT_EQ(log.Count("Malformed Network.Instantiate dropped."), 1u);
  // Nothing of the three attempts may stay behind, since a buffered instantiate would be replayed
  // to each later joiner.
  EXPECT_TRUE(server->GetBufferedRPCs().empty());
}
}

namespace
{
// A script that ends its object from OnSerializeNetworkView, on the receiving and on
// the sending side: the state code touches nothing of the view afterwards (ASan
// sees every stray access) and the walk over the views goes on.
TEST_F(NetworkViewTest, ADestroyInsideTheStateCallbackEndsTheObjectEverywhereAndNothingUsesItAfterwards)
{
  NetworkManager* client = Joined();
  GameObject* prefab = NewGameObject("Doomed");
  AddComponentToGameObject(*prefab, ClassID::NetworkView, nullptr, nullptr);
  AddScriptTo(prefab, "Doomed");
  prefab->SetActiveRecursively(false);
  const GUID doomedGUID(9, 8, 7, 6);
  for (NetworkManager* manager : peers->managers)
    manager->AddPrefab(doomedGUID, prefab);

  // Receiving: the client's object, whose state the server reads.
  GameObject* mine = InstantiateOn(client, prefab, Vector3f(0, 0, 0));
  ASSERT_NE(mine, nullptr);
  const NetworkViewID id = ViewOf(mine)->GetViewID();
  Pump();
  GameObject* onServer = CopyOn(server, id);
  ASSERT_NE(onServer, nullptr);
  // The observed component is changed on both copies before the first state is exchanged, so that
  // script state and not a transform is what both sides expect.
  ViewOf(mine)->SetObserved(Script(mine));
  ViewOf(onServer)->SetObserved(Script(onServer));
  Step();
  Take();
  CallOn(client, Script(mine), "Bump");
  CallOn(client, Script(mine), "Bump");
  // The server's callback reads the count of 2 and destroys the object while the state is being
  // received. The second interval gives the destroy time to travel back to the owner.
  Step();
  Step();
  EXPECT_EQ(Take(), "Doomed(Clone).Ends(2)");
  EXPECT_EQ(server->FindAnyViewWithID(id), nullptr);
  EXPECT_EQ(client->FindAnyViewWithID(id), nullptr) << "the server's destroy reaches the owner too";

  // Sending: the server's own objects; the first ends itself while it is packed,
  // the one after it in the walk is still sent.
  GameObject* ender = ViewObject(server, "Ender", Scene(1), "Doomed");
  GameObject* after = ViewObject(server, "After", Scene(2));
  ViewObject(client, "Ender", Scene(1), "Doomed");
  GameObject* afterCopy = ViewObject(client, "After", Scene(2));
  // Set on the server alone: in this half it is the packing side whose callback ends the object,
  // and no state from it needs to be read.
  ViewOf(ender)->SetObserved(Script(ender));
  Step();
  Take();
  CallScript(Script(ender), "EndWhileSending");
  // Gives the view behind it in the walk something to send in the same interval, so a walk that
  // broke off at the destroyed view would show as a copy that has not moved.
  TransformOf(after)->SetLocalPosition(Vector3f(3, 0, 0));
  Step();
  Step();
  EXPECT_EQ(Take(), "Ender.EndsWhileSending");
  EXPECT_EQ(server->FindAnyViewWithID(Scene(1)), nullptr);
  EXPECT_EQ(client->FindAnyViewWithID(Scene(1)), nullptr);
  EXPECT_EQ(TransformOf(afterCopy)->GetLocalPosition(), Vector3f(3, 0, 0));
  DestroyObjectImmediate(prefab);
}

// The server behind the proxy with a password; its clients reach it through the
// proxy of the services program (in process, on the same loopback link).
TEST_F(NetworkViewTest, ARelayedClientGetsTheServersObjectsStateAndCallsAndAWrongPasswordIsRefused)
{
  constexpr std::uint16_t kProxyPort = 10746;
  TransportAddress proxy;
  proxy.SetAddressText("127.0.0.1");
  proxy.port = kProxyPort;
  NetworkServices services(&TestClock);
  NetworkServicesOptions options;
  options.masterServerPort = options.facilitatorPort = options.connectionTesterPort = 0;
  options.proxyPort = kProxyPort;
  std::string error;
  ASSERT_TRUE(services.Start(options, error)) << error;
  // The proxy has to be run in each round along with the managers, or relayed messages would lie
  // in it. Eight rounds instead of six, as the way through the proxy adds hops in both directions.
  auto pump = [&](int rounds = 8) {
    for (int round = 0; round < rounds; ++round)
    {
      services.Update();
      Pump(1);
    }
  };
  auto step = [&]() {
    g_Now += 67;
    pump();
  };
  GameObject* probe = NewGameObject("Probe");
  AddScriptTo(probe, "NetworkProbe");
  objects.push_back(probe->GetInstanceID());

  server->SetUseProxy(true);
  server->SetProxyAddress(proxy);
  server->SetIncomingPassword("pw1");
  // The server is already running from SetUp. Starting it again ends that session first, hence the
  // disconnect ahead of the start in the trace, and the new one picks up the proxy and password
  // set just before.
  ASSERT_EQ(server->InitializeServer(16, kPort, false), 0);
  pump();
  EXPECT_EQ(Take(), "Probe.DisconnectedFromServer(Disconnected) Probe.ServerInitialized(-2)");

  // What the server has made before anyone joins: an instantiated cube and a
  // buffered call, both in the buffer.
  GameObject* prefab = Prefab();
  GameObject* cube = InstantiateOn(server, prefab, Vector3f(2, 0, 0));
  ASSERT_NE(cube, nullptr);
  const NetworkViewID cubeID = ViewOf(cube)->GetViewID();
  GameObject* host = ViewObject(server, "Host", Scene(1), "RPCProbe");
  int mode = 5, n = 7;
  CallScript(Script(host), "SendPing", {&mode, &n});
  Take();

  LogCapture log;
  NetworkManager* client = Make();
  client->SetUseProxy(true);
  client->SetProxyAddress(proxy);
  // Prefab ran before this client was made, so the client is told of it here; the buffered
  // instantiate could not be resolved otherwise.
  client->AddPrefab(kCubeGUID, prefab);
  // Made before the connect, so that the buffered call finds its view when the buffer arrives.
  GameObject* guest = ViewObject(client, "Guest", Scene(1), "RPCProbe");
  Use(client);
  ASSERT_EQ(client->Connect("127.0.0.1", kPort, 0, "pw1"), 0);
  Use(server);
  pump();
  ASSERT_TRUE(client->IsClient());
  ASSERT_EQ(server->GetConnectionCount(), 1);
  EXPECT_TRUE(server->GetConnectedPlayers()[0].relayed);
  // The buffer in order, after the server's OnPlayerConnected (same process): the cube, then the call.
  EXPECT_EQ(Take(), "Probe.PlayerConnected(1) Probe.ConnectedToServer Cube(Clone).OnNetworkInstantiate(0) Guest.Ping(7 from 0)");
  GameObject* cubeOnClient = CopyOn(client, cubeID);
  ASSERT_NE(cubeOnClient, nullptr);
  EXPECT_EQ(TransformOf(cubeOnClient)->GetLocalPosition(), Vector3f(2, 0, 0));

  // State of the server's cube, initial and update, through the proxy.
  step();
  TransformOf(cube)->SetLocalPosition(Vector3f(2, 5, 0));
  step();
  step();
  EXPECT_EQ(TransformOf(cubeOnClient)->GetLocalPosition(), Vector3f(2, 5, 0));

  // A call to the relayed player alone, and the client's calls to the server (133).
  int player = 1;
  n = 8;
  CallScript(Script(host), "SendPingTo", {&player, &n});
  pump();
  EXPECT_EQ(Take(), "Guest.Ping(8 from 0)");
  mode = 0;
  n = 9;
  CallOn(client, Script(guest), "SendPing", {&mode, &n});
  pump();
  EXPECT_EQ(Take(), "Host.Ping(9 from 1)");

  // The client's own object and its state reach the server through the proxy.
  GameObject* clientCube = InstantiateOn(client, prefab, Vector3f(-1, 0, 0));
  ASSERT_NE(clientCube, nullptr);
  pump();
  GameObject* clientCubeOnServer = CopyOn(server, ViewOf(clientCube)->GetViewID());
  ASSERT_NE(clientCubeOnServer, nullptr);
  step();
  TransformOf(clientCube)->SetLocalPosition(Vector3f(-1, 0, 4));
  step();
  step();
  EXPECT_EQ(TransformOf(clientCubeOnServer)->GetLocalPosition(), Vector3f(-1, 0, 4));
  Take();
  // Checked after the whole exchange, since a message that found no way through the proxy would be
  // logged and need not fail any check above.
  EXPECT_EQ(log.Count("Failed to send"), 0u);
  EXPECT_EQ(log.Count("Couldn't send"), 0u);

  // Wrong or no password: refused as a direct server refuses, and never a player.
  for (const char* password : {"wrong", ""})
  {
    NetworkManager* other = Make();
    other->SetUseProxy(true);
    other->SetProxyAddress(proxy);
    Use(other);
    ASSERT_EQ(other->Connect("127.0.0.1", kPort, 0, password), 0);
    Use(server);
    pump();
    // The probe hears the events of every manager in the process, so the exact trace also rules
    // out a PlayerConnected on the server for the refused client.
    EXPECT_EQ(Take(), "Probe.FailedToConnect(InvalidPassword)") << password;
    EXPECT_FALSE(other->IsClient());
    EXPECT_EQ(server->GetConnectionCount(), 1);
  }
  // One message for each of the two passwords tried.
  EXPECT_EQ(log.Count("The remote system is using a password and has refused our connection because we did not set the correct password."), 2u);
  // A refused client goes away again without having been in the player list, and the server must
  // not report that as a disconnect of an unknown player.
  EXPECT_EQ(log.Count("A client which was not in the connected player list disconnected"), 0u);
}
}

namespace
{
// Copies of what goes over the link while SeeWire is the observer. They are kept so the search for
// readable text can run once the exchange is over.
std::vector<std::vector<std::uint8_t>> g_Wire;
bool g_FlipNext = false;
void SeeWire(const std::uint8_t* data, std::size_t size, void*) { g_Wire.emplace_back(data, data + size); }
// Changes one bit in the middle of the next message on a channel other than 0, then disarms
// itself, so a single message is hit for each time the flag is set. The message still goes on its
// way, altered or not.
int FlipNextMessage(std::vector<std::uint8_t>& data, std::uint8_t channel, void*)
{
  if (g_FlipNext && channel != 0)
  {
    g_FlipNext = false;
    data[data.size() / 2] ^= 0x10;
  }
  return 1;
}

// Security on the server: the client connects with no settings and plays; the wire
// carries none of a call's text, and a flipped byte costs that one message only.
TEST_F(NetworkViewTest, ASecuredServerTakesAPlainClientAndTheWireCarriesNothingReadable)
{
  // Security can be initialised only while not connected, and SetUp has started the server, so it
  // is taken down first. The same call made again on the running server logs the refusal.
  server->Disconnect(0, true);
  LogCapture log;
  server->InitializeSecurity();
  EXPECT_EQ(log.Count("You may not be connected"), 0u);
  ASSERT_EQ(server->InitializeServer(16, kPort, false), 0);
  EXPECT_TRUE(server->GetPeer().IsSecurityOn()) << "kept across the server's start";
  server->InitializeSecurity();
  EXPECT_EQ(log.Count("You may not be connected when initializing security layer."), 1u);

  NetworkManager* client = Make();
  // Set on purpose so that the connect has something to turn off: whether a connection is secured
  // is decided by the server, and the client ends up secured all the same.
  client->InitializeSecurity();
  GameObject* onClient = ViewObject(client, "Guest", Scene(1), "RPCProbe");
  ViewObject(server, "Host", Scene(1), "RPCProbe");
  Use(client);
  ASSERT_EQ(client->Connect("127.0.0.1", kPort, 0, ""), 0);
  Use(server);
  EXPECT_FALSE(client->GetPeer().IsSecurityOn()) << "a connect turns the client's own security off";
  Pump();
  ASSERT_TRUE(client->IsClient());
  EXPECT_TRUE(client->GetPeer().IsConnectionSecured(client->GetServerAddress()));
  Take();

  g_Wire.clear();
  // Takes the place of CountState for this stretch. Both hooks go in after the handshake, so that
  // the captured traffic is the play that follows it.
  peers->network.SetSendObserver(&SeeWire, nullptr);
  peers->network.SetSendFilter(&FlipNextMessage, nullptr);
  int mode = 0;
  MonoString* text = CreateMonoStringUTF8("jewelcrown");
  CallOn(client, Script(onClient), "SendTable", {&mode, text});
  Pump();
  EXPECT_EQ(Take(), "Host.Table(True,-5,0.1,jewelcrown,3,SceneID: 1 Level Prefix: 0,1.5/-2/1E-07,0/0.8,300:7)");
  const std::string needle = "jewelcrown";
  // Without this the loop below would pass on an empty capture and prove nothing.
  ASSERT_FALSE(g_Wire.empty());
  for (const std::vector<std::uint8_t>& datagram : g_Wire)
    EXPECT_EQ(std::search(datagram.begin(), datagram.end(), needle.begin(), needle.end()), datagram.end());

  // One message with a byte flipped on the way: dropped and reported, the next one arrives.
  g_FlipNext = true;
  int n = 1;
  CallOn(client, Script(onClient), "SendPing", {&mode, &n});
  Pump();
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(log.Count("A packet has been tampered with in transit."), 1u);
  n = 2;
  CallOn(client, Script(onClient), "SendPing", {&mode, &n});
  Pump();
  EXPECT_EQ(Take(), "Host.Ping(2 from 1)");
  // The damaged message cost neither the connection nor the one after it; the client is still the
  // one player.
  EXPECT_EQ(server->GetConnectionCount(), 1);
  peers->network.SetSendFilter(nullptr, nullptr);
  peers->network.SetSendObserver(&CountState, &traffic);
}
}

// Network managers on 127.0.0.1 over the loopback link, pumped deterministically
// with an injected clock: the handshake through the player loop's network step, its
// script messages, refusals, disconnections and hostile packets.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "Mono/ScriptBehaviourFixture.h"
#include "Network/NetworkTestSupport.h"
#include "Runtime/Application/ApplicationHooks.h"
#include "Runtime/Application/ApplicationState.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/PingObject.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"

namespace
{
// Joins several network managers in one process and checks the script messages, player lists and
// log lines that result. Only the server sits in the manager slot and is updated by the player
// loop; the clients are updated by hand in the same rounds. One probe object hears the messages of
// all of them, so a single Take shows both ends of an exchange in the order they happened. Time
// stands still unless a test moves g_Now, which makes time-outs a matter of choice. Hostile
// packets are either sent by a raw transport peer or handed straight to HandlePacket.
std::uint64_t g_Now = 0;
std::uint64_t TestClock() { return g_Now; }

class NetworkManagerTest : public ScriptBehaviourTest
{
protected:
  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    peers = std::make_unique<LoopbackManagers>(&TestClock);
    // The clock is shared by the tests of this file and one of them moves it, so each test starts
    // from the same value.
    g_Now = 100000;
    server = Make();
    slot = std::make_unique<ScopedManagerSlot>(kNetworkManager, server);
    probe = NewGameObject("Probe");
    AddScriptTo(probe, "NetworkProbe");
    // Throws away what adding the script has recorded, so that a test's first Take holds only its
    // own messages.
    Take();
  }
  void TearDown() override
  {
    peers.reset();
    slot.reset();
    ScriptBehaviourTest::TearDown();
  }
  NetworkManager* Make() { return peers->Make(); }
  // The server through the player loop's step, the others directly.
  void Pump()
  {
    // A handshake takes several exchanges, and what one manager sends is read in a later update of
    // the other. Ten rounds let it finish with the clock unmoved.
    for (int round = 0; round < 10; ++round)
    {
      RunPlayerLoopStep(kStepNetworkUpdate);
      // The server is left out because the player loop step above has already updated it;
      // otherwise it would run twice a round.
      for (NetworkManager* manager : peers->managers)
        if (manager != server)
          manager->NetworkUpdate();
    }
  }
  // A result of 0 only means that the attempt has started. The client returned may have been
  // refused, so callers look at the messages or at IsClient. It is owned by peers and must not be
  // destroyed by the test.
  NetworkManager* Joined(const char* password = "")
  {
    NetworkManager* client = Make();
    EXPECT_EQ(client->Connect("127.0.0.1", kPort, 0, password), 0);
    Pump();
    return client;
  }

  static constexpr int kPort = 26000;
  std::unique_ptr<LoopbackManagers> peers;
  NetworkManager* server = nullptr;
  std::unique_ptr<ScopedManagerSlot> slot;
  GameObject* probe = nullptr;
};

TEST_F(NetworkManagerTest, AServerAndTwoClientsCompleteTheHandshakeWithTheirScriptMessages)
{
  ASSERT_EQ(server->InitializeServer(10, kPort, false), 0);
  EXPECT_EQ(Take(), "Probe.ServerInitialized(0)");
  EXPECT_TRUE(server->IsServer());
  EXPECT_EQ(server->GetPeer().GetMaximumIncomingConnections(), 10);
  EXPECT_EQ(server->GetPeer().GetMaximumConnections(), 12);   // the facilitator's and the proxy's too

  NetworkManager* first = Joined();
  // The server admits the player before the client hears of it, hence this order of the two
  // messages.
  EXPECT_EQ(Take(), "Probe.PlayerConnected(1) Probe.ConnectedToServer");
  NetworkManager* second = Joined();
  EXPECT_EQ(Take(), "Probe.PlayerConnected(2) Probe.ConnectedToServer");

  EXPECT_EQ(server->GetPlayerNumbers(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(first->IsClient());
  EXPECT_EQ(first->GetPlayerNumber(), 1);
  EXPECT_EQ(second->GetPlayerNumber(), 2);
  // A client lists only the server, which is player 0.
  EXPECT_EQ(first->GetPlayerNumbers(), (std::vector<int>{0}));
  EXPECT_EQ(first->GetGlobalSendMask(), 0xFFFFFFFFu);
  // Minimum 100 in batches of 50: two batches each, owned as the server recorded.
  EXPECT_EQ(first->GetViewIDAllocator().GetOwnBatches(), (std::vector<int>{1, 2}));
  EXPECT_EQ(second->GetViewIDAllocator().GetOwnBatches(), (std::vector<int>{3, 4}));
  // Batch b covers the IDs from 50 * b on, so the second client's first batch, 3, starts at 3 * 50
  // = 150. The server finds the owner from the batch it recorded, without being told of the single
  // ID.
  NetworkViewID id = second->GetViewIDAllocator().AllocateViewID();
  EXPECT_EQ(id.m_ID, 150u);
  EXPECT_EQ(server->FindViewIDOwner(id), 2);
  EXPECT_TRUE(second->WasViewIDAllocatedByMe(id));
  EXPECT_EQ(server->GetPlayerGUID(1), first->GetLocalGUID());
  EXPECT_EQ(server->GetPlayerIPAddress(1), "127.0.0.1");
}

TEST_F(NetworkManagerTest, AWrongPasswordAndAFullServerGiveTheirCodes)
{
  server->SetIncomingPassword("hunter2");
  ASSERT_EQ(server->InitializeServer(1, kPort, false), 0);
  EXPECT_TRUE(server->HasIncomingPassword());
  Take();
  LogCapture log;
  // The wrong password comes first, while the only place is still free, so the refusal cannot be
  // for lack of room. The next client becoming player 1 shows that the failed attempt used up
  // neither the place nor a number.
  NetworkManager* wrong = Joined("letmein");
  EXPECT_EQ(Take(), "Probe.FailedToConnect(InvalidPassword)");
  EXPECT_FALSE(wrong->IsClient());
  EXPECT_EQ(log.Text().find("letmein"), std::string::npos);
  EXPECT_EQ(log.Text().find("hunter2"), std::string::npos);

  Joined("hunter2");
  EXPECT_EQ(Take(), "Probe.PlayerConnected(1) Probe.ConnectedToServer");
  // Has the right password, so only the full server can be the reason for the refusal.
  NetworkManager* late = Joined("hunter2");
  EXPECT_EQ(Take(), "Probe.FailedToConnect(TooManyConnectedPlayers)");
  EXPECT_FALSE(late->IsClient());
  EXPECT_EQ(server->GetConnectionCount(), 1);
}

TEST_F(NetworkManagerTest, DisconnectsTellBothSidesAndADisconnectWhileDisconnectedSendsNothing)
{
  server->Disconnect(0, true);
  EXPECT_EQ(Take(), "");
  ASSERT_EQ(server->InitializeServer(4, kPort, false), 0);
  NetworkManager* leaving = Joined();
  NetworkManager* staying = Joined();
  Take();
  leaving->Disconnect(0, true);
  Pump();
  // The leaving client reports at once, inside Disconnect; the server learns of it during the
  // pump.
  EXPECT_EQ(Take(), "Probe.DisconnectedFromServer(Disconnected) Probe.PlayerDisconnected(1)");
  EXPECT_EQ(server->GetPlayerNumbers(), (std::vector<int>{2}));
  EXPECT_EQ(leaving->GetGlobalSendMask(), 0u);

  server->Disconnect(0, true);
  Pump();
  // One message is the server's own, the other that of the client still connected. The client that
  // left earlier has nothing more to report.
  EXPECT_EQ(Take(), "Probe.DisconnectedFromServer(Disconnected) Probe.DisconnectedFromServer(Disconnected)");
  EXPECT_FALSE(staying->IsClient());
  EXPECT_EQ(staying->GetConnectionCount(), 0);
}

TEST_F(NetworkManagerTest, MaxConnectionsMinusOneTakesThePlayerCount)
{
  ASSERT_EQ(server->InitializeServer(8, kPort, false), 0);
  Joined();
  Joined();
  Joined();
  // -1 stands for the number of players connected now: the limit falls from 8 to 3, and the
  // transport's own limit must follow it.
  server->SetMaxConnections(-1);
  EXPECT_EQ(server->GetMaxConnections(), 3);
  EXPECT_EQ(server->GetPeer().GetMaximumIncomingConnections(), 3);
}

TEST_F(NetworkManagerTest, RepeatedHellosForgedServerInitsAndTruncatedPacketsLeaveOnePlayer)
{
  ASSERT_EQ(server->InitializeServer(4, kPort, false), 0);
  NetworkManager* client = Joined();
  Take();
  LogCapture log;
  // A raw peer that completes the transport's exchange, then says hello ten times.
  TransportPeer raw(&TestClock);
  ASSERT_TRUE(raw.Startup(2, 0));
  ASSERT_TRUE(raw.Connect("127.0.0.1", kPort, nullptr, 0));
  TransportAddress serverAddress;
  serverAddress.SetAddressText("127.0.0.1");
  serverAddress.port = kPort;
  // The raw peer has no manager to update it, so its side of the exchange advances only through
  // Receive. The hellos must wait until the transport connection stands.
  for (int round = 0; round < 5; ++round)
  {
    Pump();
    while (raw.Receive()) {}
  }
  const std::uint8_t hello[] = {131, 0, 0, 0, 1};
  // The first hello makes the raw peer player 2; the other nine are repeats.
  for (int i = 0; i < 10; ++i)
    raw.Send(hello, sizeof(hello), kPriorityHigh, kReliableOrdered, 0, serverAddress, false);
  // Each of these ends before the fields its message needs. The sender is a connected peer, so
  // they reach the message handlers instead of being stopped by the transport.
  const std::uint8_t truncated[][3] = {{131, 0, 0}, {129, 0, 0}, {127, 0, 0}, {27, 1, 2}};
  for (const auto& bytes : truncated)
    raw.Send(bytes, sizeof(bytes), kPriorityHigh, kReliableOrdered, 0, serverAddress, false);
  Pump();
  EXPECT_EQ(server->GetPlayerNumbers(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Take(), "Probe.PlayerConnected(2)");

  // A 129 that does not come from the client's server changes nothing.
  TransportPacket forged;
  forged.data = {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 50, 0x7F, 0xFF, 0xFF, 0xFF};
  forged.sender = raw.GetInternalID();
  client->HandlePacket(forged);
  // Now with the right sender, but the client has already been initialised, so the packet must be
  // refused for that reason alone.
  forged.sender = client->GetServerAddress();
  client->HandlePacket(forged);
  EXPECT_EQ(client->GetPlayerNumber(), 1);
  EXPECT_EQ(client->GetConnectionCount(), 1);
  // The server refused the raw peer's 129 too; the nine repeats and the truncated
  // hello came from an address that already has its player: the first few are
  // logged, the others counted.
  EXPECT_EQ(log.Count("Server initialisation from"), 3u);
  EXPECT_EQ(log.Count("Repeated client initialisation"), std::size_t(NetworkLogLimiter::kFirstOfEachKind));
}

TEST_F(NetworkManagerTest, AServerInitWithAHostileBatchCountIsDroppedWhileConnecting)
{
  ASSERT_EQ(server->InitializeServer(4, kPort, false), 0);
  NetworkManager* client = Make();
  ASSERT_EQ(client->Connect("127.0.0.1", kPort, 0, ""), 0);
  // One update of the client alone stops the handshake half way: a server initialisation is now
  // expected from this address, and the real one has not been read yet.
  client->NetworkUpdate();   // the acceptance: the hello goes out, the server address is known
  LogCapture log;
  TransportPacket packet;
  packet.sender = client->GetServerAddress();
  // k = 2^31 - 1 batches in 4 bytes, then batch size 0.
  packet.data = {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1};
  client->HandlePacket(packet);
  packet.data = {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  client->HandlePacket(packet);
  EXPECT_EQ(log.Count("Malformed server initialisation"), 2u);
  EXPECT_FALSE(client->IsClient());
  // The malformed packets must not have ended the attempt: the real initialisation still completes
  // it.
  Pump();
  EXPECT_TRUE(client->IsClient());
}

TEST_F(NetworkManagerTest, TheFirstPongOfAnAddressListWinsAndNoAnswerGivesMinusFive)
{
  ASSERT_EQ(server->InitializeServer(4, kPort, false), 0);
  Take();
  NetworkManager* client = Make();
  // With two entries the manager pings them and connects to the one that answers.
  ASSERT_EQ(client->ConnectToAddresses({"", "127.0.0.1"}, kPort, 0, ""), 0);
  Pump();
  EXPECT_EQ(Take(), "Probe.PlayerConnected(1) Probe.ConnectedToServer");

  NetworkManager* lonely = Make();
  // Nobody listens on the next port, so no pong can come.
  ASSERT_EQ(lonely->ConnectToAddresses({"127.0.0.1", "127.0.0.1"}, kPort + 1, 0, ""), 0);
  Pump();
  EXPECT_EQ(Take(), "");
  // No failure was reported while the clock stood still; the wait for a pong ends only by time.
  g_Now += 5001;
  Pump();
  EXPECT_EQ(Take(), "Probe.FailedToConnect(InternalDirectConnectFailed)");
  // An empty list is refused by the call itself, without waiting or a script message.
  EXPECT_EQ(lonely->ConnectToAddresses({}, kPort, 0, ""), -4);
}

TEST_F(NetworkManagerTest, TimestampedPacketsDispatchByTheirNinthByteUnknownCallsAreLoggedAndGroupsOutsideTheRangeRefused)
{
  LogCapture log;
  TransportPacket packet;
  packet.sender.SetAddressText("127.0.0.1");
  packet.sender.port = 9;
  // The id and eight bytes of time, but no inner id at index 9: it must be reported without
  // reading past the end.
  packet.data = {27, 0, 0, 0, 0, 0, 0, 0, 1};
  server->HandlePacket(packet);
  EXPECT_EQ(log.Count("Unhandled message 27 from 127.0.0.1:9"), 1u);
  // Now there is an inner id, though not one that is handled. The log still names the outer 27.
  packet.data.push_back(200);
  server->HandlePacket(packet);
  EXPECT_EQ(log.Count("Unhandled message 27 from"), 2u);

  // The name is preceded by its length in two bytes: 0, 3, then Abc.
  packet.data = {11, 0, 3, 'A', 'b', 'c', 0, 0, 0, 0};
  server->HandlePacket(packet);
  // No script class declares it: the peer refuses the call before any view look-up.
  EXPECT_EQ(log.Count("Remote procedure call Abc is not registered"), 1u);
  EXPECT_EQ(log.Count("Malformed RPC"), 0u);

  // The mask has 32 bits, one per group, so 33 and -1 have no bit and must leave it unchanged.
  server->SetSendingGlobal(33, true);
  server->SetSendingGlobal(-1, true);
  EXPECT_EQ(server->GetGlobalSendMask(), 0u);
  EXPECT_EQ(log.Count("outside 0 to 31"), 2u);
  server->SetSendingGlobal(3, true);
  EXPECT_TRUE(server->IsSendingGroupEnabled(3));
}

TEST_F(NetworkManagerTest, TheQuitClosesConnectionsOnlyWhenTheQuitStands)
{
  // Differs from the default of 100, so that the reset made by the quit can be seen below.
  server->SetMinimumAllocatableViewIDs(300);
  ASSERT_EQ(server->InitializeServer(4, kPort, false), 0);
  Joined();
  Take();
  ASSERT_NE(GetApplicationHooks().disconnectNetworkOnQuit, nullptr);
  // A quit may still be cancelled at this point. Until ShouldQuit is set, the hook must leave the
  // server running.
  GetApplicationHooks().disconnectNetworkOnQuit();
  EXPECT_TRUE(server->IsServer());
  SetShouldQuit(true);
  GetApplicationHooks().disconnectNetworkOnQuit();
  // The flag is global; it is cleared before the checks so that it cannot leak into later tests.
  SetShouldQuit(false);
  EXPECT_FALSE(server->IsServer());
  // The quit's default minimum reaches the allocator too, as the setter's does.
  EXPECT_EQ(server->GetMinimumAllocatableViewIDs(), 100);
  EXPECT_EQ(server->GetViewIDAllocator().GetMinimumAvailable(), 100);
  Pump();
  EXPECT_EQ(Take(), "Probe.DisconnectedFromServer(Disconnected) Probe.DisconnectedFromServer(Disconnected)");
}
}

namespace
{
TEST_F(NetworkManagerTest, AServerOnAPortInUseGivesMinusTwoAndStaysDisconnected)
{
  ASSERT_EQ(server->InitializeServer(4, kPort, false), 0);
  Take();
  NetworkManager* second = Make();
  LogCapture log;
  EXPECT_EQ(second->InitializeServer(4, kPort, false), -2);
  // The failed start must leave no half-open state behind, since the same manager connects as a
  // client just below.
  EXPECT_EQ(second->GetPeerType(), kPeerDisconnected);
  EXPECT_EQ(log.Count("Failed to initialize network interface. Is the listen port already in use?"), 1u);
  EXPECT_EQ(Take(), "");
  // One address in a list is a plain connect, with its result.
  EXPECT_EQ(second->ConnectToAddresses({"127.0.0.1"}, kPort, 0, ""), 0);
  Pump();
  EXPECT_EQ(Take(), "Probe.PlayerConnected(1) Probe.ConnectedToServer");
}
}

namespace
{
TEST_F(NetworkManagerTest, AClientRefusesStateFromAnyoneButItsServer)
{
  ASSERT_EQ(server->InitializeServer(4, kPort, false), 0);
  NetworkManager* client = Joined();
  LogCapture log;
  TransportPacket packet;
  packet.data = {127, 0x41, 0x40};   // allocated view 5: 01, 00000101, 000000
  packet.sender.SetAddressText("127.0.0.1");
  packet.sender.port = 9;
  client->HandlePacket(packet);
  EXPECT_EQ(log.Count("State update was received from someone else than the server. Packet was ignored. Sender was 127.0.0.1:9"), 1u);
  // The same bytes from the right sender get past the check and fail only at the look-up of the
  // view.
  packet.sender = client->GetServerAddress();
  client->HandlePacket(packet);
  EXPECT_EQ(log.Count("Received state update for view id' AllocatedID: 5' but the NetworkView doesn't exist"), 1u);
  // Without the last byte only six of the ID's eight bits are left after the two leading ones.
  packet.data = {127, 0x41};
  client->HandlePacket(packet);
  EXPECT_EQ(log.Count("Truncated state update dropped."), 1u);
}
}

namespace
{
TEST_F(NetworkManagerTest, PingsToTheLoopbackRunOneAtATimeAndTheFrameStartsTheNext)
{
  PingObject* first = new PingObject("127.0.0.1");
  PingObject* second = new PingObject("127.0.0.1");
  server->QueuePing(first);
  server->QueuePing(second);
  // Waits for the ping that is running, so the update below finds the thread free to take a
  // waiting one.
  server->JoinPingThread();
  // The second waited unless the first had already ended; the frame starts it.
  server->NetworkUpdate();
  server->JoinPingThread();
  EXPECT_EQ(server->GetQueuedPingCount(), 0u);
  for (PingObject* ping : {first, second})
  {
    // Where the system offers no ICMP socket the ping stays not done with time -1.
    EXPECT_EQ(ping->IsDone(), ping->GetTime() >= 0);
    EXPECT_EQ(ping->GetIP(), "127.0.0.1");
    // Gives up the test's own reference, only after the ping thread has been joined and the queue
    // is empty.
    ping->Release();
  }
}
}

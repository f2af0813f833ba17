// The network manager and the master server interface against the services
// program's services, in process on 127.0.0.1 over the loopback link with an
// injected clock: host registration and lists, NAT punch-through through the
// facilitator, every connection tester result, the proxy relay, and the hostile
// packets each of them must refuse.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "Mono/ScriptBehaviourFixture.h"
#include "Platform/Transport/DatabaseMessages.h"
#include "Platform/Transport/LoopbackTransportHost.h"
#include "Platform/Transport/NatProtocol.h"
#include "Platform/Transport/TransportTable.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"
#include "Tools/NetworkServices/NetworkServices.h"

namespace
{
// Plays whole exchanges between the network managers, the master server interface and the real
// service classes, all in one process. Each round of pumping updates the services first, then the
// managers in the slots through the player loop, then the remaining managers, so a request is
// answered over the following rounds. Both clocks, the local addresses and the public address
// query are replaced by functions that read globals, which SetUp resets and tests change to choose
// a situation. Refusals are checked from both ends: the packet must change no state, and the log
// must show that it was refused for the expected reason.
std::uint64_t g_Now = 0;
std::uint64_t TestClock() { return g_Now; }
// Wall time in whole seconds, used by the master server interface; g_Now is in milliseconds and
// drives the transport, the managers and the services.
std::time_t g_Wall = 0;
std::time_t TestWallClock() { return g_Wall; }
bool g_Public = false;
bool PublicAddress() { return g_Public; }
int TwoAddresses(char out[10][16])
{
  // 160 is ten entries of 16 bytes. sizeof(out) would not do, since an array parameter is only a
  // pointer.
  std::memset(out, 0, 160);
  std::strcpy(out[0], "192.0.2.7");
  std::strcpy(out[1], "10.1.2.3");
  return 2;
}

TransportAddress Loopback(std::uint16_t port)
{
  TransportAddress address;
  address.SetAddressText("127.0.0.1");
  address.port = port;
  return address;
}

class NetworkServicesTest : public ScriptBehaviourTest
{
protected:
  static constexpr std::uint16_t kMasterPort = 23466, kFacilitatorPort = 50005, kTesterPort = 10737, kProxyPort = 10746, kGamePort = 26000;

  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    // Must come before the services and managers are made, so that the transport they start runs
    // on the loopback network.
    previousFactory = SetTransportHostFactory(&network);
    g_Now = 100000;
    g_Wall = 1000000;
    g_Public = false;
    services = std::make_unique<NetworkServices>(&TestClock);
    NetworkServicesOptions options;
    std::string error;
    ASSERT_TRUE(services->Start(options, error)) << error;
    server = Make();
    slot = std::make_unique<ScopedManagerSlot>(kNetworkManager, server);
    master = static_cast<MasterServerInterface*>(CreateObjectOfClass(ClassID::MasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
    master->SetWallClock(&TestWallClock);
    // Two fixed addresses make the ip part of a host record the same on every machine.
    master->SetLocalAddressQuery(&TwoAddresses);
    master->SetMasterServerAddress(Loopback(kMasterPort));
    masterSlot = std::make_unique<ScopedManagerSlot>(kMasterServerInterface, master);
    probe = NewGameObject("Probe");
    AddScriptTo(probe, "NetworkProbe");
    AddScriptTo(probe, "MasterServerProbe");
    Take();
  }
  void TearDown() override
  {
    masterSlot.reset();
    DestroyObjectImmediate(master);
    for (NetworkManager* manager : managers)
      DestroyObjectImmediate(manager);
    slot.reset();
    services.reset();
    // By now the services and managers are gone. The pointer has to be restored before network, a
    // member of the fixture, is destroyed.
    SetTransportHostFactory(previousFactory);
    ScriptBehaviourTest::TearDown();
  }
  // Points every service address at the loopback, so that no test can reach a real server. The
  // manager is entered in the list, through which Pump updates it and TearDown destroys it; a test
  // must not destroy it itself.
  NetworkManager* Make()
  {
    NetworkManager* manager = static_cast<NetworkManager*>(CreateObjectOfClass(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->SetClock(&TestClock);
    manager->SetFacilitatorAddress(Loopback(kFacilitatorPort));
    manager->SetProxyAddress(Loopback(kProxyPort));
    manager->SetConnectionTesterAddress(Loopback(kTesterPort));
    manager->SetPublicAddressQuery(&PublicAddress);
    managers.push_back(manager);
    return manager;
  }
  // The slot's managers through the player loop's steps, the others directly.
  void Pump(int rounds = 10)
  {
    // The services run first and so read what the managers sent in the round before. A request and
    // its answer therefore need at least two rounds.
    for (int round = 0; round < rounds; ++round)
    {
      services->Update();
      RunPlayerLoopStep(kStepNetworkUpdate);
      RunPlayerLoopStep(kStepMasterServerUpdate);
      // The server has already had its turn in the network step above.
      for (NetworkManager* manager : managers)
        if (manager != server)
          manager->NetworkUpdate();
    }
  }
  // Advances the clock in steps, pumping after each.
  void Advance(std::uint64_t ms, std::uint64_t step = 100)
  {
    // Small steps let timers that fall in between run in their order. The time moved is rounded up
    // to whole steps: 250 with a step of 100 moves 300.
    for (std::uint64_t done = 0; done < ms; done += step)
    {
      g_Now += step;
      Pump(2);
    }
  }

  LoopbackNetwork network;
  const TransportHostFactory* previousFactory = nullptr;
  std::unique_ptr<NetworkServices> services;
  std::vector<NetworkManager*> managers;
  NetworkManager* server = nullptr;
  MasterServerInterface* master = nullptr;
  std::unique_ptr<ScopedManagerSlot> slot, masterSlot;
  GameObject* probe = nullptr;
};

// The master server

TEST_F(NetworkServicesTest, ARegisteredHostIsListedWithItsFlagsAndGoneOnceUnregistered)
{
  server->SetIncomingPassword("secret");
  ASSERT_EQ(server->InitializeServer(8, kGamePort, true), 0);
  Pump();
  Take();
  LogCapture log;
  server->SetDebugLevel(1);
  EXPECT_EQ(RunProbe("NetworkBindingProbe", "register"), "");
  // There is no connection to the master server yet, so the registration is kept until there is
  // one.
  EXPECT_TRUE(master->IsRegistrationPending());
  EXPECT_EQ(log.Count("Attempting to connect to master server at 127.0.0.1:23466"), 1u);
  Pump();
  // The registration went out once the connection was accepted, without a second call.
  EXPECT_EQ(Take(), "Probe.MasterServerEvent(RegistrationSucceeded)");
  EXPECT_EQ(services->GetMasterServer().GetRowCount(), 1u);
  // The identifier comes from the master server's answer. It is needed for later updates and for
  // the removal, which sets it back to -1.
  EXPECT_GE(master->GetRowID(), 1);

  EXPECT_EQ(RunProbe("NetworkBindingProbe", "request"), "");
  Pump();
  EXPECT_EQ(Take(), "Probe.MasterServerEvent(HostListReceived)");
  // The limit counts the server itself as a player: 8 connections give 1/9. Of the password only
  // its existence is published.
  const std::string host = "zentu-test/Courtyard nat=True password=True players=1/9 ip=192.0.2.7,10.1.2.3 port=26000 comment=bring a friend guid=True;";
  // Polling twice without clearing gives the same hosts twice.
  EXPECT_EQ(RunProbe("NetworkBindingProbe", "hosts"), host + " | " + host);
  EXPECT_EQ(master->GetHostList()[0].guid, server->GetLocalGUID());
  EXPECT_EQ(RunProbe("NetworkBindingProbe", "clear"), "");

  EXPECT_EQ(RunProbe("NetworkBindingProbe", "unregister"), "");
  Pump();
  EXPECT_EQ(services->GetMasterServer().GetRowCount(), 0u);
  EXPECT_EQ(master->GetRowID(), -1);
  master->QueryHostList("zentu-test");
  Pump();
  EXPECT_EQ(Take(), "") << "an empty table sends no event";
  EXPECT_TRUE(master->GetHostList().empty());
}

TEST_F(NetworkServicesTest, RegistrationRefusalsAndTheTwoSecondGuard)
{
  // This refusal and the two below are decided locally, so their events are there without a pump.
  master->RegisterHost("zentu-test", "Courtyard", "");
  EXPECT_EQ(Take(), "Probe.MasterServerEvent(RegistrationFailedNoServer)");
  ASSERT_EQ(server->InitializeServer(4, kGamePort, false), 0);
  Take();
  master->RegisterHost("", "Courtyard", "");
  master->RegisterHost("zentu-test", "", "");
  EXPECT_EQ(Take(), "Probe.MasterServerEvent(RegistrationFailedGameType) Probe.MasterServerEvent(RegistrationFailedGameName)");
  master->RegisterHost("zentu-test", "Courtyard", "");
  Pump();
  EXPECT_EQ(Take(), "Probe.MasterServerEvent(RegistrationSucceeded)");
  // A second registration within 2 seconds does nothing, without a message.
  master->RegisterHost("zentu-test", "Other", "");
  Pump();
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(master->GetHostCells()[kHostCellGameName].cell.data, "Courtyard");
  // A periodic update after the rate carries the identifier and answers nothing new.
  master->SetUpdateRate(1);
  server->SetMaxConnections(6);
  // Three seconds pass both the two-second guard and the update rate of one second.
  g_Wall += 3;
  Pump();
  EXPECT_EQ(Take(), "");
  // Still one row: because the update names its identifier, it changes the row instead of adding
  // another.
  EXPECT_EQ(services->GetMasterServer().GetRowCount(), 1u);
  const TransportTable* table = services->GetMasterServer().FindTable("zentu-test");
  ASSERT_NE(table, nullptr);
  // Six connections and the server itself make 7.
  EXPECT_EQ(table->GetRows()[0].cells[7].number, 7.0);
}

TEST_F(NetworkServicesTest, OnePeerAddressHoldsAtMostItsTablesRowsAndColumnsAndNothingOnceItLeaves)
{
  MasterServerService& masterServer = services->GetMasterServer();
  std::vector<std::unique_ptr<TransportPeer>> peers;
  // Only the services and the raw peers take part here. Emptying the peers' queues also advances
  // their side of the connection, so three rounds are enough to connect and to have updates
  // handled.
  auto drain = [&]() {
    for (int round = 0; round < 3; ++round)
    {
      services->Update();
      for (auto& peer : peers)
        while (peer->Receive() != nullptr)
        {
        }
    }
  };
  // The pointer returned stays valid while peers grows, since the vector moves only the owning
  // pointers and not the peers.
  auto join = [&]() {
    peers.push_back(std::make_unique<TransportPeer>(&TestClock));
    EXPECT_TRUE(peers.back()->Startup(2, 0));
    EXPECT_TRUE(peers.back()->Connect("127.0.0.1", kMasterPort, nullptr, 0));
    drain();
    return peers.back().get();
  };
  // Writes the message by hand instead of through DatabaseClient, so that the test is free to
  // choose any number of columns and any table.
  auto update = [&](TransportPeer& peer, const std::string& table, std::size_t columns) {
    std::vector<DatabaseCellUpdate> cells(columns);
    for (std::size_t c = 0; c < columns; ++c)
    {
      cells[c].column = "c" + std::to_string(c);
      cells[c].cell.SetNumber(double(c));
    }
    BitStream stream;
    WriteDatabaseRowUpdate(stream, DatabaseProtocolVersion{}, table, false, 0, cells);
    EXPECT_TRUE(peer.Send(stream, kPriorityHigh, kReliableOrdered, 0, Loopback(kMasterPort), false));
  };
  TransportPeer* flooder = join();
  // A new table names at most the host columns of the cap.
  update(*flooder, "wide", MasterServerService::kMaxHostColumns + 1);
  update(*flooder, "narrow", MasterServerService::kMaxHostColumns);
  drain();
  EXPECT_EQ(masterServer.FindTable("wide"), nullptr);
  ASSERT_NE(masterServer.FindTable("narrow"), nullptr);
  // 10,000 new game types from one peer: the tables stop at the cap.
  for (int i = 0; i < 10000; ++i)
  {
    update(*flooder, "type " + std::to_string(i), 1);
    // Handled in portions, so that the 10,000 messages do not all pile up in the queues.
    if (i % 500 == 0)
      drain();
  }
  drain();
  const std::size_t tables = MasterServerService::kMaxTablesPerAddress;
  EXPECT_EQ(masterServer.GetTableCount(), tables);
  // The flooder has one row in each table it managed to create.
  EXPECT_EQ(masterServer.GetRowCount(), tables);
  // More peers of the same address fill its rows in those tables up to the row cap.
  std::vector<std::string> names;
  // The cap was filled by narrow and then by the first tables - 1 types. With a cap of 4 that
  // would be narrow and types 0, 1 and 2.
  for (int i = 0; i < int(tables) - 1; ++i)
    names.push_back("type " + std::to_string(i));
  names.push_back("narrow");
  // The new peers have other GUIDs and ports but the same IP address. The total must stop at the
  // cap for one address, however many peers share it.
  for (int p = 0; p < 8; ++p)
  {
    TransportPeer* other = join();
    for (const std::string& name : names)
      update(*other, name, 1);
    drain();
  }
  EXPECT_EQ(masterServer.GetTableCount(), tables);
  EXPECT_EQ(masterServer.GetRowCount(), MasterServerService::kMaxRowsPerAddress);
  // The flooder leaves: its rows go, the tables others hold stay; once all have left,
  // no table is kept.
  flooder->Shutdown(0);
  drain();
  // The later peers hold rows in these tables, so the flooder's departure must not remove them.
  EXPECT_EQ(masterServer.GetTableCount(), tables);
  for (auto& peer : peers)
    peer->Shutdown(0);
  drain();
  EXPECT_EQ(masterServer.GetTableCount(), 0u);
  EXPECT_EQ(masterServer.GetRowCount(), 0u);
}

TEST_F(NetworkServicesTest, AQueryToAMasterServerThatIsNotThereReportsTheFailedConnection)
{
  // Port 23467, where no service listens.
  master->SetMasterServerAddress(Loopback(kMasterPort + 1));
  master->QueryHostList("zentu-test");
  Pump();
  EXPECT_EQ(Take(), "Probe.FailedToConnectToMasterServer(ConnectionFailed)");
  // The pending query stays set, so later queries are ignored.
  EXPECT_TRUE(master->IsQueryPending());
}

TEST(HostRecords, AddressCellsAreReadAsFarAsTheirBytesGo)
{
  auto row = [](double declared, std::string bytes) {
    TransportTableRow result;
    result.cells.resize(13);
    result.cells[4].SetNumber(1);
    result.cells[5].SetString("Game");
    result.cells[9].SetBinary(bytes.data(), bytes.size());
    // Set after the bytes, so that the declared size can differ from the number of bytes really
    // there. The reader must trust neither more than the other.
    result.cells[9].number = declared;
    result.cells[10].SetNumber(4000);
    result.cells[12].SetString("77");
    return result;
  };
  // Three entries of 16 bytes, of which the second stays zero. Reading stops there, so the third
  // address is never reported.
  std::string entries(48, '\0');
  std::memcpy(&entries[0], "192.0.2.1", 9);
  std::memcpy(&entries[32], "192.0.2.3", 9);
  struct Case { double declared; std::string bytes; std::size_t addresses; bool malformedSize; };
  const Case cases[] = {
    {48, entries, 1, false},                       // the second entry starts with a zero byte
    {40, std::string(40, 'x'), 0, true},           // not a multiple of 16
    {1.6e9, entries.substr(0, 16), 1, false},      // a huge count over one entry's bytes
    {160000, std::string(16 * 12, '1'), 10, false} // never past ten entries
  };
  for (const Case& c : cases)
  {
    HostData record;
    bool malformed = false;
    double size = 0;
    // A bad size raises the flag and yields fewer addresses, but the host is still a record: it
    // remains reachable by its GUID.
    ASSERT_EQ(ConvertHostRow(row(c.declared, c.bytes), "t", record, malformed, size), HostRowResult::kRecord);
    EXPECT_EQ(record.IP.size(), c.addresses) << c.declared;
    EXPECT_EQ(malformed, c.malformedSize) << c.declared;
  }
  HostData record;
  bool malformed = false;
  double size = 0;
  // Starts from a row that converts, so the missing port alone causes the refusal. The row without
  // a GUID below is built the same way.
  TransportTableRow noPort = row(16, entries.substr(0, 16));
  noPort.cells[10].SetNumber(0);
  EXPECT_EQ(ConvertHostRow(noPort, "t", record, malformed, size), HostRowResult::kMalformed);
  TransportTableRow noGuid = row(16, entries.substr(0, 16));
  noGuid.cells[12].Clear();
  EXPECT_EQ(ConvertHostRow(noGuid, "t", record, malformed, size), HostRowResult::kMalformed);
  // The comment is optional: a row that carries none still converts. record has been used before,
  // so the field has to end up empty.
  TransportTableRow noComment = row(16, entries.substr(0, 16));
  ASSERT_EQ(ConvertHostRow(noComment, "t", record, malformed, size), HostRowResult::kRecord);
  EXPECT_EQ(record.comment, "");
}

// NAT punch-through

TEST_F(NetworkServicesTest, AClientReachesAServerByItsGuidThroughTheFacilitator)
{
  ASSERT_EQ(server->InitializeServer(4, kGamePort, true), 0);
  server->SetIncomingPassword("door");
  Pump();
  // A server started with NAT registers with the facilitator unasked; only then can it be found by
  // its GUID.
  EXPECT_EQ(services->GetFacilitator().GetKnownPeerCount(), 1u);
  Take();
  NetworkManager* client = Make();
  EXPECT_FALSE(client->GetUseNat());
  TransportGUID target;
  target.g = server->GetPeer().GetMyGUID().g;
  // Only starts the attempt: the client must first reach the facilitator, then the server, and the
  // password is checked by the server at the end.
  ASSERT_EQ(client->ConnectToGuid(target, 0, "door"), 0);
  // Punch-through works with timed attempts, so the clock has to move here.
  Advance(1000);
  EXPECT_EQ(Take(), "Probe.PlayerConnected(1) Probe.ConnectedToServer");
  EXPECT_TRUE(client->IsClient());
  EXPECT_TRUE(client->GetUseNat()) << "ConnectToGuid turns NAT on for good";
  // The connection ends at the server's own address and not at the facilitator's.
  EXPECT_EQ(client->GetServerAddress().port, kGamePort);
}

TEST_F(NetworkServicesTest, AnUnknownGuidFailsWithTargetNotConnected)
{
  NetworkManager* client = Make();
  TransportGUID nobody;
  nobody.g = 12345;
  ASSERT_EQ(client->ConnectToGuid(nobody, 0, ""), 0);
  LogCapture log;
  // The facilitator refuses at once, so no time needs to pass.
  Pump();
  EXPECT_EQ(Take(), "Probe.FailedToConnect(NATTargetNotConnected)");
  EXPECT_EQ(log.Count("NAT target 12345 not connected to NAT facilitator 127.0.0.1:50005"), 1u);
}

TEST_F(NetworkServicesTest, NatNoticesFromStrangersShortNoticesAndAFailedAttemptOnTheServerSendNothing)
{
  ASSERT_EQ(server->InitializeServer(4, kGamePort, true), 0);
  Pump();
  Take();
  NetworkManager* client = Make();
  TransportGUID target;
  target.g = 999;
  // Nothing is pumped after this, so the connect stays pending while the packets are handed in by
  // hand.
  ASSERT_EQ(client->ConnectToGuid(target, 0, ""), 0);
  LogCapture log;
  TransportPacket packet;
  packet.guid.g = 4242;
  packet.sender = Loopback(kGamePort);
  // A 74 from a peer that is not the pending target does not redirect the connect.
  packet.data = {kMsgNatPunchthroughSucceeded, 1};
  client->HandlePacket(packet);
  EXPECT_EQ(log.Count("NAT punch-through success from 127.0.0.1:26000 ignored"), 1u);
  EXPECT_FALSE(client->GetPeer().IsConnected(Loopback(kGamePort)));
  // 69 and 71 with their GUID cut short, and whole ones from someone else.
  for (std::uint8_t id : {kMsgNatTargetNotConnected, kMsgNatConnectionToTargetLost})
  {
    packet.data = {id, 0, 0, 0};
    packet.sender = Loopback(kFacilitatorPort);
    client->HandlePacket(packet);
    // The GUID is complete and the right one, 3 * 256 + 231 = 999, but the sender is not the
    // facilitator. Each of the two ids thus gives one truncated and one refused message.
    packet.data = {id, 0, 0, 0, 0, 0, 0, 3, 231};
    packet.sender = Loopback(kGamePort);
    client->HandlePacket(packet);
  }
  EXPECT_EQ(log.Count("Truncated NAT message"), 2u);
  EXPECT_EQ(log.Count("no punch-through through it is pending"), 2u);
  EXPECT_EQ(Take(), "");
  // 73 with the bit clear on a server: logged, no script message.
  packet.data = {kMsgNatPunchthroughFailed, 0x00};
  server->HandlePacket(packet);
  EXPECT_EQ(Take(), "");
  EXPECT_EQ(log.Count("Receiving NAT punchthrough attempt from target"), 1u);
  // The same with the bit set on the connecting client fails its connect.
  packet.data = {kMsgNatPunchthroughFailed, 0x80};
  client->HandlePacket(packet);
  EXPECT_EQ(Take(), "Probe.FailedToConnect(NATPunchthroughFailed)");
}

TEST_F(NetworkServicesTest, AFacilitatorChangeOnAServerEndsWithTheNewOneAndIgnoresTheOldOnesNotice)
{
  ASSERT_EQ(server->InitializeServer(4, kGamePort, true), 0);
  Pump();
  NatFacilitatorService second(&TestClock);
  ASSERT_TRUE(second.Start(kFacilitatorPort + 10));
  server->ChangeFacilitator(Loopback(kFacilitatorPort + 10));
  // The second facilitator is not one of the fixture's services, so Pump does not update it. The
  // two take turns, one round at a time.
  for (int i = 0; i < 10; ++i)
  {
    second.Update();
    Pump(1);
  }
  EXPECT_EQ(second.GetKnownPeerCount(), 1u);
  EXPECT_TRUE(server->GetPeer().IsConnected(Loopback(kFacilitatorPort + 10)));
  EXPECT_FALSE(server->GetPeer().IsConnected(Loopback(kFacilitatorPort)));
  LogCapture log;
  TransportPacket notice;
  notice.data = {kMsgDisconnectionNotification};
  notice.sender = Loopback(kFacilitatorPort);
  // The old facilitator's late notice arrives after the change. It must not be taken for a player
  // leaving, which is what the two log lines would show.
  server->HandlePacket(notice);
  EXPECT_EQ(log.Count("A client has disconnected"), 0u);
  EXPECT_EQ(log.Count("A client which was not in the connected player list"), 0u);
}

// The connection tester

TEST_F(NetworkServicesTest, ThePublicAddressTestReachesARunningServerAndTellsAClientThereIsNone)
{
  g_Public = true;
  NetworkManager* client = Make();
  // A public address without a server gives its answer immediately.
  EXPECT_EQ(client->TestConnection(false, false), 4) << "not a server: no traffic needed";
  ASSERT_EQ(server->InitializeServer(4, kGamePort, false), 0);
  EXPECT_EQ(server->TestConnection(false, false), -1);
  Pump();
  // The call that starts a test also polls it: -1 while it runs, then the result. The tester is
  // back in phase 0 once it is finished.
  EXPECT_EQ(server->TestConnection(false, false), 2);
  EXPECT_EQ(server->GetConnectionTester()->GetPhase(), 0);
}

// A server that refuses the tester's connect-back (by its password, or because it is
// full) was reached all the same: the answer comes within a few rounds, not at the
// minute's time-out.
TEST_F(NetworkServicesTest, ThePublicAddressTestAnswersForAServerThatRefusesTheTester)
{
  g_Public = true;
  // The first server refuses by password, the second has no place for anyone.
  const struct { const char* password; int connections; } cases[] = {{"pw1", 4}, {"", 0}};
  for (const auto& c : cases)
  {
    server->SetIncomingPassword(c.password);
    ASSERT_EQ(server->InitializeServer(c.connections, kGamePort, false), 0);
    // Forced, because the second round would otherwise be given the first one's cached result.
    EXPECT_EQ(server->TestConnection(false, true), -1);
    Pump();
    EXPECT_EQ(server->TestConnection(false, false), 2) << c.password;
    EXPECT_EQ(server->GetConnectionTester()->GetPhase(), 0);
    EXPECT_EQ(server->GetConnectionCount(), 0) << "the tester never became a player";
    // Frees the game port, so that the next round can start a server on it again.
    server->Disconnect(0, true);
    Pump();
  }
}

TEST_F(NetworkServicesTest, TheNatTestOnLoopbackFindsNoNatAndACachedResultNeedsNoTraffic)
{
  EXPECT_EQ(server->TestConnection(true, false), -1);
  Pump();
  EXPECT_EQ(server->TestConnection(true, false), 2);
  // Cached: no tester peer is started for it.
  EXPECT_FALSE(server->GetConnectionTester()->GetPeer().IsActive());
  EXPECT_EQ(server->TestConnection(true, false), 2);
  EXPECT_FALSE(server->GetConnectionTester()->GetPeer().IsActive());
  EXPECT_EQ(server->TestConnection(true, true), -1) << "forced: a new test";
}

TEST_F(NetworkServicesTest, EveryTesterAnswerGivesItsResult)
{
  struct Case { std::vector<std::uint8_t> packet; int result; const char* error; };
  const Case cases[] = {
    {{kMsgNatTypeDetectionResult, 0}, 2, nullptr},
    {{kMsgNatTypeDetectionResult, 1}, 7, nullptr},
    {{kMsgNatTypeDetectionResult, 2}, 8, nullptr},
    {{kMsgNatTypeDetectionResult, 3}, 5, nullptr},
    {{kMsgNatTypeDetectionResult, 4}, 6, nullptr},
    {{kMsgNatTypeDetectionResult, 9}, -2, "Connection Tester returned invalid NAT type."},
    {{kMsgNatTypeDetectionResult}, -2, "Connection Tester returned invalid NAT type."},   // no code byte
    {{254}, 3, nullptr},
    {{kMsgConnectionAttemptFailed}, -2, nullptr},
    {{kMsgNoFreeIncomingConnections}, -2, "The connection tester is not accepting new connections, test finished."},
    {{kMsgConnectionLost}, -2, "Lost connection to connection tester."},
    {{kMsgConnectionBanned}, -2, nullptr},
  };
  for (const Case& c : cases)
  {
    // A failed test is kept for a minute even against a forced call, and the clock does not move
    // in this loop. Setting the address first is what lets a case follow one that ended in -2.
    server->SetConnectionTesterAddress(Loopback(kTesterPort));
    ASSERT_EQ(server->TestConnection(true, true), -1);
    LogCapture log;
    TransportPacket packet;
    packet.data = c.packet;
    packet.sender = Loopback(kTesterPort);
    // Handed straight to the tester without a pump, so the real service has no chance to answer
    // first.
    server->GetConnectionTester()->HandlePacket(packet);
    EXPECT_EQ(server->GetConnectionTester()->GetResult(), c.result) << int(c.packet[0]);
    EXPECT_EQ(server->GetConnectionTester()->GetPhase(), 0);
    if (c.error != nullptr)
    {
      EXPECT_EQ(log.Count(c.error), 1u) << c.error;
    }
  }
}

TEST_F(NetworkServicesTest, ATesterThatNeverAnswersTimesOutAndAFailedTestIsKeptForAMinute)
{
  // No tester listens on this port, so the connection itself fails.
  server->SetConnectionTesterAddress(Loopback(kTesterPort + 50));
  EXPECT_EQ(server->TestConnection(true, false), -1);
  Pump();
  EXPECT_EQ(server->TestConnection(true, false), -2) << "the connection failed";
  EXPECT_EQ(server->TestConnection(true, true), -2) << "forced within a minute of the failed attempt";
  // Just over a minute, after which a forced test may start again.
  g_Now += 61000;
  EXPECT_EQ(server->TestConnection(true, true), -1);
  LogCapture log;
  // The new test has not been updated yet when the clock jumps, so the first round already finds
  // it overdue.
  g_Now += 61000;
  Pump(1);
  EXPECT_EQ(log.Count("Timeout during connection test"), 1u);
}

// The proxy relay

TEST_F(NetworkServicesTest, AProxiedServerAndClientExchangeStateAndRemoteCalls)
{
  server->SetUseProxy(true);
  ASSERT_EQ(server->InitializeServer(4, kGamePort, false), 0);
  EXPECT_EQ(Take(), "") << "initialised only once the proxy answers";
  Pump();
  // A server behind the proxy has the number -2 instead of 0. Its own address is then the proxy's,
  // with the relay port in place of the game port.
  EXPECT_EQ(Take(), "Probe.ServerInitialized(-2)");
  EXPECT_EQ(server->GetPlayerIPAddress(-2), "127.0.0.1");
  EXPECT_EQ(server->GetPlayerPort(-2), server->GetRelayPort());
  EXPECT_NE(server->GetRelayPort(), 0);

  NetworkManager* client = Make();
  client->SetUseProxy(true);
  ASSERT_EQ(client->Connect("127.0.0.1", kGamePort, 0, ""), 0);
  EXPECT_EQ(client->GetServerAddress(), Loopback(kGamePort)) << "the real server behind the proxy";
  Pump();
  EXPECT_EQ(Take(), "Probe.PlayerConnected(1) Probe.ConnectedToServer");
  ASSERT_EQ(server->GetConnectedPlayers().size(), 1u);
  EXPECT_TRUE(server->GetConnectedPlayers()[0].relayed);
  // Connect first notes the real server; once accepted, the client's peer on the wire is the
  // proxy, and it sends there.
  EXPECT_EQ(client->GetServerAddress(), Loopback(kProxyPort));

  // Remote calls both ways, each run on behalf of its real sender.
  static std::vector<std::string> calls;
  calls.clear();
  auto handler = [](TransportRPCParameters& p) { calls.push_back(p.sender.ToString()); };
  server->GetPeer().RegisterRPC("Hello", handler);
  client->GetPeer().RegisterRPC("Hello", handler);
  const TransportAddress clientAddress = server->GetConnectedPlayers()[0].address;
  // 133 goes from client to server and needs no target, as the proxy knows the client's server.
  // 134 goes the other way and has to name the client.
  ASSERT_TRUE(client->GetPeer().CallProxiedRPC(133, nullptr, "Hello", nullptr, kPriorityHigh, kReliableOrdered, 0, Loopback(kProxyPort), nullptr));
  ASSERT_TRUE(server->GetPeer().CallProxiedRPC(134, &clientAddress, "Hello", nullptr, kPriorityHigh, kReliableOrdered, 0, Loopback(kProxyPort), nullptr));
  Pump();
  // The server sees the client's address as the sender, not the proxy's. The client sees the
  // proxy, which is its server's address.
  EXPECT_EQ(calls, (std::vector<std::string>{clientAddress.ToString(), Loopback(kProxyPort).ToString()}));

  // The client's state reaches the server as the client's, through the proxy.
  LogCapture log;
  server->SetDebugLevel(2);
  const std::uint8_t state[] = {127, 0x80, 0x05, 1, 2, 3};
  ASSERT_TRUE(client->GetPeer().Send(state, sizeof(state), kPriorityHigh, kReliableOrdered, 0, Loopback(kProxyPort), false));
  Pump();
  EXPECT_EQ(log.Count(("State update from client " + clientAddress.ToString() + ", through proxy").c_str()), 1u);

  client->Disconnect(0, true);
  Pump();
  EXPECT_EQ(Take(), "Probe.DisconnectedFromServer(Disconnected) Probe.PlayerDisconnected(1)");
  EXPECT_EQ(server->GetConnectionCount(), 0);
}

TEST_F(NetworkServicesTest, RelayMessagesFromAnyoneButTheConfiguredProxyAreRefused)
{
  server->SetUseProxy(true);
  ASSERT_EQ(server->InitializeServer(4, kGamePort, false), 0);
  Pump();
  Take();
  LogCapture log;
  // A spoofed 135 from a peer that is not the proxy: no player, and the proxy address stays.
  TransportPacket spoofed;
  spoofed.sender = Loopback(31000);
  spoofed.data = {135, 0x80, 0xFF, 0xFF, 0xFE, 0x10, 0x00, 131, 0, 0, 0, 1, 0, 0, 0, 1};
  server->HandlePacket(spoofed);
  // Long enough to be a proper answer with a relay port in its last two bytes, so only the sender
  // can be the reason for the refusal.
  spoofed.data = {136, 0, 0, 0, 1, 0x12, 0x34};
  server->HandlePacket(spoofed);
  EXPECT_EQ(server->GetConnectionCount(), 0);
  EXPECT_EQ(server->GetProxyAddress(), Loopback(kProxyPort));
  EXPECT_EQ(log.Count("refused: it is not the configured proxy server"), 2u);
  EXPECT_EQ(Take(), "");
  // From the proxy itself, cut short.
  TransportPacket shortOne;
  shortOne.sender = Loopback(kProxyPort);
  // Ends inside the address of the relayed client.
  shortOne.data = {135, 0x80, 0xFF};
  server->HandlePacket(shortOne);
  // The relay header is whole, but the timestamped message inside it breaks off before its own id.
  // The inner message needs a length check of its own.
  shortOne.data = {135, 0x80, 0xFF, 0xFF, 0xFE, 0x10, 0x00, 27, 0, 0};
  server->HandlePacket(shortOne);
  shortOne.data = {136, 0, 0};
  server->HandlePacket(shortOne);
  EXPECT_EQ(log.Count("Truncated relayed message"), 2u);
  EXPECT_EQ(log.Count("Truncated proxy answer"), 1u);
  EXPECT_EQ(Take(), "");
}

TEST_F(NetworkServicesTest, AClientThatNamesAServerTheProxyDoesNotKnowFailsToConnect)
{
  server->SetUseProxy(true);
  ASSERT_EQ(server->InitializeServer(4, kGamePort, false), 0);
  Pump();
  Take();
  NetworkManager* client = Make();
  client->SetUseProxy(true);
  LogCapture log;
  // The address of a host-list entry the proxy never saw the server from.
  ASSERT_EQ(client->Connect("10.77.0.1", 31000, 0, ""), 0);
  // The proxy itself is reachable, so Connect succeeded. The failure comes only when the proxy
  // closes the connection instead of relaying it.
  Pump();
  EXPECT_EQ(Take(), "Probe.FailedToConnect(ConnectionFailed)");
  EXPECT_EQ(log.Count("closed the connection before the server 10.77.0.1:31000 accepted it"), 1u);
  EXPECT_FALSE(client->IsClient());
}

// What a relayed client's connect puts on the wire: the password never, only its
// digest under the server's challenge, and the server accepts only the right one.
TEST_F(NetworkServicesTest, ARelayedClientsPasswordIsCheckedByItsServerAndNeverSent)
{
  // Static because the observer is a plain function pointer and its lambda cannot capture.
  static std::vector<std::vector<std::uint8_t>> sent;
  sent.clear();
  network.SetSendObserver([](const std::uint8_t* data, std::size_t size, void*) { sent.emplace_back(data, data + size); }, nullptr);
  server->SetUseProxy(true);
  server->SetIncomingPassword("opensesame");
  ASSERT_EQ(server->InitializeServer(4, kGamePort, false), 0);
  Pump();
  Take();
  // The right password goes first, so the wrong one is refused by a server that still has free
  // places.
  for (const char* password : {"opensesame", "wrong"})
  {
    NetworkManager* client = Make();
    client->SetUseProxy(true);
    ASSERT_EQ(client->Connect("127.0.0.1", kGamePort, 0, password), 0);
    Pump();
  }
  // Removed before the checks, so that sent no longer grows while it is being read.
  network.SetSendObserver(nullptr, nullptr);
  EXPECT_EQ(Take(), "Probe.PlayerConnected(1) Probe.ConnectedToServer Probe.FailedToConnect(InvalidPassword)");
  EXPECT_EQ(server->GetConnectionCount(), 1);
  const std::string needles[] = {"opensesame", "wrong"};
  // Looks for both passwords as plain bytes anywhere in each datagram, those of the proxy and the
  // server included. The end iterator means not found.
  for (const std::vector<std::uint8_t>& datagram : sent)
    for (const std::string& needle : needles)
      EXPECT_EQ(std::search(datagram.begin(), datagram.end(), needle.begin(), needle.end()), datagram.end()) << needle;
  // A second answer to one challenge, or one nobody asked for, admits no one.
  LogCapture log;
  TransportPacket answer;
  answer.sender = Loopback(kProxyPort);
  answer.data = {135, 0x80, 0xFF, 0xFF, 0xFE, 0x10, 0x00, 138};
  // Eight bytes up to the 138, then 32 zero bytes where the digest belongs. The sender is the real
  // proxy, so the answer must fail because no challenge is open for that client.
  answer.data.resize(8 + 32, 0);
  server->HandlePacket(answer);
  EXPECT_EQ(log.Count("Password answer from proxied client"), 1u);
  EXPECT_EQ(server->GetConnectionCount(), 1);
}

TEST_F(NetworkServicesTest, AProxyWithoutAFreeRelayPortInitialisesTheServerWithMinusOne)
{
  // Leaves the proxy no port to hand out. The server is still initialised, but with -1 instead of
  // the -2 of a relayed one, which is how a script can tell them apart.
  services->GetProxy().SetRelayPorts(0, 0);
  server->SetUseProxy(true);
  ASSERT_EQ(server->InitializeServer(4, kGamePort, false), 0);
  Pump();
  EXPECT_EQ(Take(), "Probe.ServerInitialized(-1)");
}
}

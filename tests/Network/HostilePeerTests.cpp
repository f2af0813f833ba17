// Hostile peers beside ordinary players, over ENet on 127.0.0.1 with the services in
// process: a peer behind the proxy that never gave the server's password, and a
// connected client that floods the server with what it may not do. Pumped with real
// time; every wait is bounded by a count and by real time, and ends as soon as what
// it waits for is there.
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Mono/ScriptBehaviourFixture.h"
#include "Network/NetworkTestSupport.h"
#include "Platform/Transport/ServiceMessages.h"
#include "Platform/Transport/TransportTable.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"
#include "Tools/NetworkServices/NetworkServices.h"

namespace
{
using Clock = std::chrono::steady_clock;

TransportAddress Loopback(std::uint16_t port)
{
  TransportAddress address;
  address.SetAddressText("127.0.0.1");
  address.port = port;
  return address;
}

NetworkViewID Scene(std::uint32_t number)
{
  NetworkViewID id;
  id.SetSceneID(number);
  return id;
}

class HostilePeerTest : public ScriptBehaviourTest
{
protected:
  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    server = Make();
    slot = std::make_unique<ScopedManagerSlot>(kNetworkManager, server);
  }
  void TearDown() override
  {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
      if (Object* object = FindObjectByInstanceID(*it))
        DestroyObjectImmediate(object);
    for (NetworkManager* manager : managers)
      DestroyObjectImmediate(manager);
    slot.reset();
    services.reset();
    ScriptBehaviourTest::TearDown();
  }
  NetworkManager* Make()
  {
    NetworkManager* manager = static_cast<NetworkManager*>(CreateObjectOfClass(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    managers.push_back(manager);
    return manager;
  }
  // The proxy alone, on a port of its own.
  std::uint16_t StartProxy()
  {
    for (int attempt = 0; attempt < 5 && services == nullptr; ++attempt)
    {
      const std::uint16_t port = std::uint16_t(30000 + (getpid() * 17 + attempt * 1013) % 20000);
      NetworkServicesOptions options;
      options.masterServerPort = options.facilitatorPort = options.connectionTesterPort = 0;
      options.proxyPort = port;
      auto started = std::make_unique<NetworkServices>();
      std::string error;
      if (started->Start(options, error))
      {
        services = std::move(started);
        return port;
      }
    }
    return 0;
  }
  // Views reach "the" network manager through its slot: each peer runs with its own there.
  void Use(NetworkManager* manager) { SetManagerInSlot(kNetworkManager, manager); }
  // One round of every peer; the raw peers' packets go to their handlers.
  void Round()
  {
    if (services != nullptr)
      services->Update();
    StepManagers(managers, server);
    for (auto& [peer, handler] : raw)
      while (auto packet = peer->Receive())
        if (handler)
          handler(*packet);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  // Rounds until done says so, within five seconds.
  bool PumpUntil(const std::function<bool()>& done)
  {
    const auto end = Clock::now() + std::chrono::seconds(5);
    for (int round = 0; round < 20000 && Clock::now() < end; ++round)
    {
      Round();
      if (done())
        return true;
    }
    return false;
  }
  void PumpFor(std::chrono::milliseconds time)
  {
    const auto end = Clock::now() + time;
    for (int round = 0; round < 20000 && Clock::now() < end; ++round)
      Round();
  }
  TransportPeer& Raw(std::function<void(const TransportPacket&)> handler = nullptr)
  {
    raw.emplace_back(std::make_unique<TransportPeer>(), std::move(handler));
    EXPECT_TRUE(raw.back().first->Startup(2, 0));
    return *raw.back().first;
  }
  GameObject* ViewObject(NetworkManager* peer, const char* name, const NetworkViewID& id)
  {
    Use(peer);
    GameObject* go = NewGameObject(name);
    objects.push_back(go->GetInstanceID());
    NetworkView* view = static_cast<NetworkView*>(AddComponentToGameObject(*go, ClassID::NetworkView, nullptr, nullptr));
    EXPECT_NE(view, nullptr);
    AddScriptTo(go, "RPCProbe");
    view->SetViewID(id);
    Use(server);
    return go;
  }
  MonoBehaviour* Script(GameObject* go)
  {
    for (int i = 0; i < go->GetComponentCount(); ++i)
      if (go->GetComponentClassIDAtIndex(i) == ClassID::MonoBehaviour)
        return static_cast<MonoBehaviour*>(go->GetComponentAtIndex(i));
    return nullptr;
  }
  void Ping(NetworkManager* peer, GameObject* go, int mode, int n)
  {
    Use(peer);
    CallScript(Script(go), "SendPing", {&mode, &n});
    Use(server);
  }

  // The scripts' trace so far (taking it empties the scripts' own).
  const std::string& Seen()
  {
    const std::string more = Take();
    if (!more.empty())
      seen += (seen.empty() ? "" : " ") + more;
    return seen;
  }

  std::string seen;
  std::unique_ptr<NetworkServices> services;
  std::vector<NetworkManager*> managers;
  NetworkManager* server = nullptr;
  std::unique_ptr<ScopedManagerSlot> slot;
  std::vector<std::pair<std::unique_ptr<TransportPeer>, std::function<void(const TransportPacket&)>>> raw;
  std::vector<int> objects;
};

// A server with a password behind the proxy, a player who gave it, and an intruder that
// names the server to the proxy, skips the challenge and asks the server to pass a call
// on to the player: the call goes nowhere, once logged; the player's own calls go on.
TEST_F(HostilePeerTest, BehindTheProxyAPeerWithoutThePasswordReachesNoPlayer)
{
  const std::uint16_t proxyPort = StartProxy();
  ASSERT_NE(proxyPort, 0) << "the proxy did not start";
  server->SetProxyAddress(Loopback(proxyPort));
  server->SetUseProxy(true);
  server->SetIncomingPassword("pw1");
  ASSERT_EQ(server->InitializeServer(4, 0, false), 0);
  ASSERT_TRUE(PumpUntil([this] { return server->GetRelayPort() != 0; }));
  const TransportAddress serverAddress = Loopback(std::uint16_t(server->GetLocalPort()));

  NetworkManager* player = Make();
  player->SetProxyAddress(Loopback(proxyPort));
  player->SetUseProxy(true);
  Use(player);
  ASSERT_EQ(player->Connect("127.0.0.1", serverAddress.port, 0, "pw1"), 0);
  Use(server);
  ASSERT_TRUE(PumpUntil([player] { return player->IsClient(); }));
  GameObject* host = ViewObject(server, "Host", Scene(1));
  GameObject* guest = ViewObject(player, "Guest", Scene(1));
  Take();
  seen.clear();

  bool attached = false;
  TransportPeer& intruder = Raw([&attached](const TransportPacket& p) { attached = attached || p.data[0] == kMsgConnectionRequestAccepted; });
  ASSERT_TRUE(intruder.Connect("127.0.0.1", proxyPort, nullptr, 0));
  ASSERT_TRUE(PumpUntil([&attached] { return attached; }));
  BitStream init;
  init.Write<std::uint8_t>(kMsgProxyClientInit);
  init.Write<std::int32_t>(1);
  WriteTransportAddress(serverAddress, init);
  init.Write0();   // no password
  init.Write0();   // no NAT
  init.Write<std::int32_t>(1);
  ASSERT_TRUE(intruder.Send(init, kPriorityHigh, kReliableOrdered, 0, Loopback(proxyPort), false));
  LogCapture log;
  for (int n : {666, 667})
  {
    BitStream call;
    WriteNetworkViewID(Scene(1), call);
    const std::uint8_t toOnePlayer = 3;
    call.WriteBits(&toOnePlayer, 3);
    call.Write1();   // for the server to pass on
    call.Write<std::int32_t>(1);
    call.Write<std::int32_t>(n);
    ASSERT_TRUE(intruder.CallProxiedRPC(kMsgProxyToServer, nullptr, "Ping", &call, kPriorityHigh, kReliableOrdered, 0, Loopback(proxyPort), nullptr));
  }
  // The intruder's calls reach the server before the player's: the proxy and the
  // server keep each one's order, and the player's is sent once the server refused them.
  PumpUntil([this, &log] { return log.Count("has not given the server's password") > 0 || Seen().find("Guest.Ping(666") != std::string::npos; });
  Ping(player, guest, 0, 5);
  ASSERT_TRUE(PumpUntil([this] { return Seen().find("Host.Ping(5 from 1)") != std::string::npos; }));
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(Seen(), "Host.Ping(5 from 1)") << "nothing from the intruder reached the player";
  EXPECT_EQ(log.Count("has not given the server's password"), 1u) << "logged once for the address";
  EXPECT_EQ(server->GetConnectionCount(), 1);
  Ping(server, host, 1, 6);
  ASSERT_TRUE(PumpUntil([this] { return Seen().find("Guest.Ping(6 from 0)") != std::string::npos; }));
}

// A connected client sends thousands of what it may not do while an ordinary client
// plays: the server writes the first few lines of each kind and a summary a second,
// and the ordinary client's calls still arrive.
TEST_F(HostilePeerTest, AFloodingClientGrowsTheServersLogByAFewLinesOfEachKind)
{
  ASSERT_EQ(server->InitializeServer(4, 0, false), 0);
  const TransportAddress serverAddress = Loopback(std::uint16_t(server->GetLocalPort()));
  NetworkManager* player = Make();
  Use(player);
  ASSERT_EQ(player->Connect("127.0.0.1", serverAddress.port, 0, ""), 0);
  Use(server);
  ASSERT_TRUE(PumpUntil([player] { return player->IsClient(); }));
  ViewObject(server, "Host", Scene(1));
  GameObject* guest = ViewObject(player, "Guest", Scene(1));
  // A script class with a call the server's view has not: its name is registered.
  GameObject* tallies = NewGameObject("Tallies");
  objects.push_back(tallies->GetInstanceID());
  AddScriptTo(tallies, "RPCTally");

  bool accepted = false, joined = false;
  TransportPeer& hostile = Raw([&](const TransportPacket& p) {
    accepted = accepted || p.data[0] == kMsgConnectionRequestAccepted;
    joined = joined || p.data[0] == 129;   // the server's init
  });
  ASSERT_TRUE(hostile.Connect("127.0.0.1", serverAddress.port, nullptr, 0));
  ASSERT_TRUE(PumpUntil([&accepted] { return accepted; }));
  const std::uint8_t clientInit[] = {131, 0, 0, 0, 1};   // the client's init, protocol 1
  ASSERT_TRUE(hostile.Send(clientInit, sizeof(clientInit), kPriorityHigh, kReliableOrdered, 0, serverAddress, false));
  ASSERT_TRUE(PumpUntil([&joined] { return joined; }));
  Take();
  seen.clear();

  LogCapture log;
  constexpr int kRounds = 400;
  int sent = 0;
  // A call for the server on a view, one int argument, under each name.
  const auto callServer = [&](const NetworkViewID& view, int argument, std::initializer_list<const char*> names) {
    BitStream call;
    WriteNetworkViewID(view, call);
    const std::uint8_t toServer = 0;
    call.WriteBits(&toServer, 3);
    call.Write<std::int32_t>(argument);
    for (const char* name : names)
      hostile.CallRPC(name, &call, kPriorityHigh, kReliableOrdered, 0, serverAddress, false, nullptr);
  };
  for (int round = 0; round < kRounds; ++round)
  {
    callServer(Scene(std::uint32_t(100 + round)), round, {"Ping", "NotAnRPC"});
    // To the server's view: arguments that do not match, a method its scripts lack.
    callServer(Scene(1), round, {"Table", "Tally"});
    BitStream destroy;
    WriteNetworkViewID(Scene(1), destroy);
    hostile.CallRPC("__RPCNetworkDestroy", &destroy, kPriorityHigh, kReliableOrdered, 0, serverAddress, false, nullptr);
    hostile.CallRPC("__RPCRequestViewIDBatch", nullptr, kPriorityHigh, kReliableOrdered, 0, serverAddress, false, nullptr);
    BitStream state;
    state.Write<std::uint8_t>(127);
    WriteNetworkViewID(Scene(1), state);
    state.Write<std::int32_t>(round);
    hostile.Send(state, kPriorityHigh, kReliableOrdered, 0, serverAddress, false);
    sent += 7;
    if (round % 20 == 0)
      Round();
  }
  // The ordinary player's call arrives among them.
  Ping(player, guest, 0, 7);
  ASSERT_TRUE(PumpUntil([this] { return Seen().find("Host.Ping(7 from 1)") != std::string::npos; }));
  ASSERT_TRUE(PumpUntil([&log] { return log.Count("were not logged") > 0; })) << "the summary within a second or so";
  EXPECT_EQ(Seen(), "Host.Ping(7 from 1)");
  EXPECT_EQ(server->GetConnectionCount(), 2) << "the server kept both";
  // Each kind (the view look-up's own line among them) a few times, a few summaries.
  const char* kinds[] = {"not found during lookup", "Could't invoke RPC function 'Ping'", "NotAnRPC is not registered", "Network.Destroy of view ID",
                         "State update for view ID", "parameters didn't match the function declaration. 'Table'", "function 'Tally' does not exist"};
  const std::size_t summaries = log.Count("were not logged");
  EXPECT_LE(summaries, 5u);
  for (const char* kind : kinds)
  {
    EXPECT_GE(log.Count(kind), 1u) << kind;
    // A summary quotes the first line it held back.
    EXPECT_LE(log.Count(kind), std::size_t(NetworkLogLimiter::kFirstOfEachKind) + summaries) << kind;
  }
  EXPECT_LT(log.Text().size(), 12288u) << sent << " packets:\n" << log.Text();
}
}

// Network views: the server's periodic state step for 100 Transform views to 8
// clients on the in-memory loopback, every view moving in position, against the
// same 800 messages built by hand (timestamp, id, view id and the three changed
// floats) and handed to the same peers; and the bytes on the wire per moving view
// beside the uncompressed state (position, rotation and scale: 40 bytes). And one
// client's flood of small buffered calls to a scripted view: the server's per-frame
// step over the first 10,000 calls against the same step over calls 390,001-400,000.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "BenchClassSetup.h"
#include "QuietStdout.h"
#include "ScriptingBenchSupport.h"
#include "Platform/Transport/LoopbackTransportHost.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

namespace
{
constexpr int kViews = 100;
constexpr int kClients = 8;
constexpr int kPort = 26900;
std::uint64_t g_Now = 1000;
std::uint64_t BenchClock() { return g_Now; }

struct Traffic
{
  std::size_t bytes = 0;
  int messages = 0;
};
void Count(const std::uint8_t* data, std::size_t size, void* user)
{
  if (size > 9 && data[0] == kMsgTimestamp && data[9] == 127)
  {
    static_cast<Traffic*>(user)->bytes += size;
    ++static_cast<Traffic*>(user)->messages;
  }
}

// A server and its clients on the loopback, the server's scene views in place.
class Game
{
public:
  explicit Game(int views = kViews, int clients = kClients)
  {
    EnsureBenchMessageSystem();
    m_Previous = SetTransportHostFactory(&m_Network);
    m_Server = Make();
    SetManagerInSlot(kNetworkManager, m_Server);
    m_Server->InitializeServer(clients, kPort, false);
    for (int i = 0; i < clients; ++i)
    {
      NetworkManager* client = Make();
      client->Connect("127.0.0.1", kPort, 0, "");
      m_Clients.push_back(client);
      Pump();
    }
    for (int i = 0; i < views; ++i)
    {
      GameObject* go = CreateGameObjectWithComponents(EngineString("Crate"), "Transform", "NetworkView", nullptr);
      NetworkViewID id;
      id.SetSceneID(std::uint32_t(i + 1));
      go->QueryComponent<NetworkView>()->SetViewID(id);
      m_Objects.push_back(go);
    }
    // The initial states go out once; the step measured sends updates only.
    g_Now += 100;
    m_Server->SendStateUpdates();
    Drain();
  }
  ~Game()
  {
    for (GameObject* go : m_Objects)
      DestroyObjectImmediate(go);
    SetManagerInSlot(kNetworkManager, nullptr);
    for (NetworkManager* client : m_Clients)
      DestroyObjectImmediate(client);
    DestroyObjectImmediate(m_Server);
    m_Network.SetSendObserver(nullptr, nullptr);
    SetTransportHostFactory(m_Previous);
  }
  void MoveAll(float t)
  {
    for (GameObject* go : m_Objects)
      go->QueryComponent<Transform>()->SetLocalPosition(Vector3f(t, 0.5f * t, -t));
  }
  // The clients' queues emptied without decoding (they have no views).
  void Drain()
  {
    for (NetworkManager* client : m_Clients)
      while (client->GetPeer().Receive() != nullptr)
      {
      }
  }
  NetworkManager& Server() { return *m_Server; }
  std::vector<NetworkManager*>& Clients() { return m_Clients; }
  void Observe(Traffic* traffic) { m_Network.SetSendObserver(traffic != nullptr ? &Count : nullptr, traffic); }

private:
  NetworkManager* Make()
  {
    NetworkManager* manager = static_cast<NetworkManager*>(CreateObjectOfClass(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->SetClock(&BenchClock);
    return manager;
  }
  void Pump()
  {
    for (int round = 0; round < 6; ++round)
    {
      m_Server->NetworkUpdate();
      for (NetworkManager* client : m_Clients)
        client->NetworkUpdate();
    }
  }

  LoopbackNetwork m_Network;
  const TransportHostFactory* m_Previous = nullptr;
  NetworkManager* m_Server = nullptr;
  std::vector<NetworkManager*> m_Clients;
  std::vector<GameObject*> m_Objects;
};

void BM_networkviews_ServerStateStep100Views8Clients(benchmark::State& state)
{
  Game game;
  Traffic traffic;
  float t = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    game.MoveAll(t += 0.25f);
    game.Observe(&traffic);
    state.ResumeTiming();
    game.Server().SendStateUpdates();
    state.PauseTiming();
    game.Observe(nullptr);
    game.Drain();
    state.ResumeTiming();
  }
  state.counters["wire_bytes_per_moving_view"] = traffic.messages > 0 ? double(traffic.bytes) / double(traffic.messages) : 0.0;
  state.counters["uncompressed_state_bytes"] = 40;
}
BENCHMARK(BM_networkviews_ServerStateStep100Views8Clients)->Unit(benchmark::kMicrosecond);

// The peer: the same update messages written by hand, one per view, sent to each client.
void BM_networkviews_ServerStateStep100Views8Clients_HandPacked(benchmark::State& state)
{
  Game game;
  std::vector<TransportAddress> clients;
  for (const ConnectedPlayer& record : game.Server().GetConnectedPlayers())
    clients.push_back(record.address);
  float t = 0;
  BitStream stream;
  for (auto _ : state)
  {
    t += 0.25f;
    for (int i = 0; i < kViews; ++i)
    {
      stream.Reset();
      stream.Write<std::uint8_t>(kMsgTimestamp);
      stream.Write<std::uint64_t>(g_Now);
      stream.Write<std::uint8_t>(127);
      NetworkViewID id;
      id.SetSceneID(std::uint32_t(i + 1));
      WriteNetworkViewID(id, stream);
      for (int bit = 0; bit < 10; ++bit)
      {
        stream.WriteBit(bit < 3);
        if (bit < 3)
          stream.Write<float>(t);
      }
      for (const TransportAddress& address : clients)
        game.Server().GetPeer().Send(stream, kPriorityHigh, kReliableOrdered, 0, address, false);
    }
    state.PauseTiming();
    game.Drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_networkviews_ServerStateStep100Views8Clients_HandPacked)->Unit(benchmark::kMicrosecond);

// One client calling a scripted view on the server with small buffered calls (a view
// id, the mode and one int: 4 bytes a call), as fast as it can. The buffer keeps the
// first calls up to the player's cap and refuses the rest; every call still reaches
// the script. Each frame's 10,000 calls wait in the server's queue and are handled by
// its per-frame network step.
constexpr int kCallsPerFrame = 10000;
constexpr int kFloodCalls = 400000;

class Flood
{
public:
  Flood()
  {
    EnsureBenchMessageSystem();
    MonoClass* klass = FindBenchTestScriptClass("RPCTally");
    if (klass == nullptr)
      return;
    m_Calls = gMono.mono_class_get_field_from_name(klass, "calls");
    m_Game = std::make_unique<Game>(0, 1);
    m_Script = CreateMonoScriptForClass(klass);
    m_Target = CreateGameObjectWithComponents(EngineString("Tally"), "Transform", "NetworkView", nullptr);
    m_Behaviour = static_cast<MonoBehaviour*>(CreateObjectOfClass(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Behaviour->SetScript(PPtr<MonoScript>(m_Script));
    m_Target->AddComponentInternal(m_Behaviour);
    NetworkViewID id;
    id.SetSceneID(1);
    m_Target->QueryComponent<NetworkView>()->SetViewID(id);
    WriteNetworkViewID(id, m_Call);
    const std::uint8_t mode = 4;   // buffered, to the server alone
    m_Call.WriteBits(&mode, 3);
    m_Call.Write<std::int32_t>(7);
  }
  ~Flood()
  {
    if (m_Target != nullptr)
      DestroyObjectImmediate(m_Target);
    m_Game.reset();
    if (m_Script != nullptr)
      DeleteObject(m_Script);
  }
  Flood(const Flood&) = delete;
  Flood& operator=(const Flood&) = delete;

  bool Ready() const { return m_Calls != nullptr && m_Behaviour->GetInstance() != nullptr; }
  // The client's next frame of calls, queued at the server.
  void Send(int calls)
  {
    NetworkManager* client = m_Game->Clients().front();
    for (int i = 0; i < calls; ++i)
      client->GetPeer().CallRPC("Tally", &m_Call, kPriorityHigh, kReliableOrdered, 0, client->GetServerAddress(), false, nullptr);
    m_Sent += calls;
  }
  void ServerFrame() { m_Game->Server().NetworkUpdate(); }
  // Frames of calls until `total` were sent and handled.
  void Run(int total)
  {
    while (m_Sent < total)
    {
      Send(std::min(kCallsPerFrame, total - m_Sent));
      ServerFrame();
    }
  }
  // Every call reached the script.
  bool AllCalled() const
  {
    std::int32_t calls = 0;
    gMono.mono_field_get_value(m_Behaviour->GetInstance(), m_Calls, &calls);
    return calls == m_Sent;
  }
  std::size_t Buffered() const { return m_Game->Server().GetBufferedRPCs().size(); }

private:
  std::unique_ptr<Game> m_Game;
  MonoScript* m_Script = nullptr;
  GameObject* m_Target = nullptr;
  MonoBehaviour* m_Behaviour = nullptr;
  MonoClassField* m_Calls = nullptr;
  BitStream m_Call;
  int m_Sent = 0;
};

// One frame of 10,000 calls after `before` calls of the same client; the counter is the
// time per call. A fresh client each repetition: the calls before cannot be repeated.
void TimeFloodFrame(benchmark::State& state, int before)
{
  std::unique_ptr<QuietStdout> quiet = std::make_unique<QuietStdout>();
  Flood flood;
  if (!flood.Ready())
  {
    state.SkipWithError("scripts did not load");
    return;
  }
  flood.Run(before);
  quiet.reset();
  for (auto _ : state)
  {
    state.PauseTiming();
    flood.Send(kCallsPerFrame);
    state.ResumeTiming();
    flood.ServerFrame();
  }
  if (!flood.AllCalled())
    state.SkipWithError("a call did not reach the script");
  state.counters["time_per_call"] = benchmark::Counter(kCallsPerFrame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["buffered"] = double(flood.Buffered());
}

void BM_networkviews_BufferedCallsFirst10kOf400k(benchmark::State& state) { TimeFloodFrame(state, 0); }
BENCHMARK(BM_networkviews_BufferedCallsFirst10kOf400k)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_networkviews_BufferedCallsLast10kOf400k(benchmark::State& state) { TimeFloodFrame(state, kFloodCalls - kCallsPerFrame); }
BENCHMARK(BM_networkviews_BufferedCallsLast10kOf400k)->Iterations(1)->Unit(benchmark::kMillisecond);
}

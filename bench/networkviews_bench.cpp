// Network views: the server's periodic state step for 100 Transform views to 8
// clients on the in-memory loopback, every view moving in position, against the
// same 800 messages built by hand (timestamp, id, view id and the three changed
// floats) and handed to the same peers; and the bytes on the wire per moving view
// beside the uncompressed state (position, rotation and scale: 40 bytes).
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include "BenchClassSetup.h"
#include "Platform/Transport/LoopbackTransportHost.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameObjects/AddComponent.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Graphics/Transform/Transform.h"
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

// A server and its clients on the loopback, the server's 100 scene views in place.
class Game
{
public:
  Game()
  {
    EnsureBenchMessageSystem();
    m_Previous = SetTransportHostFactory(&m_Network);
    m_Server = Make();
    SetManagerInSlot(kNetworkManager, m_Server);
    m_Server->InitializeServer(kClients, kPort, false);
    for (int i = 0; i < kClients; ++i)
    {
      NetworkManager* client = Make();
      client->Connect("127.0.0.1", kPort, 0, "");
      m_Clients.push_back(client);
      Pump();
    }
    for (int i = 0; i < kViews; ++i)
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
}

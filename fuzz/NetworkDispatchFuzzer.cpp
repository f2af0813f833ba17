// Any bytes as packets handed to the network manager's dispatch: a server with one
// connection that has not said hello yet, and a client waiting for its server's
// initialisation, both over the in-memory loopback on 127.0.0.1; the server relays
// through a proxy at the stranger's address.
// Input: packets of [target: bit 0 client, bit 1 a stranger's address][length][bytes].
#include "FuzzSupport.h"
#include "FuzzEngineObjects.h"
#include "Platform/Transport/LoopbackTransportHost.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
const std::uint8_t kHello[] = {131, 0, 0, 0, 1};
const std::uint8_t kServerInit[] = {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2};

void AddPacket(FuzzBytes& out, std::uint8_t target, const std::uint8_t* bytes, std::size_t size)
{
  out.push_back(target);
  out.push_back(std::uint8_t(size));
  out.insert(out.end(), bytes, bytes + size);
}

void WriteSeeds(FuzzSeeds& seeds)
{
  FuzzBytes handshake;
  AddPacket(handshake, 0, kHello, sizeof(kHello));
  AddPacket(handshake, 1, kServerInit, sizeof(kServerInit));
  seeds.Add(handshake);
  const std::uint8_t state[] = {27, 0, 0, 0, 0, 0, 0, 0, 5, 127, 0x41, 0x40};
  const std::uint8_t events[] = {19};
  FuzzBytes other;
  AddPacket(other, 0, state, sizeof(state));
  AddPacket(other, 1, state, sizeof(state));
  AddPacket(other, 3, kServerInit, sizeof(kServerInit));
  AddPacket(other, 0, events, sizeof(events));
  AddPacket(other, 1, events, sizeof(events));
  seeds.Add(other);
  const std::uint8_t relayedHello[] = {135, 0x80, 0xFF, 0xFF, 0xFE, 0x10, 0x00, 131, 0, 0, 0, 1, 0, 0, 0, 1};
  const std::uint8_t relayAnswer[] = {136, 0, 0, 0, 1, 0x9C, 0x44};
  const std::uint8_t punched[] = {74, 1};
  const std::uint8_t missing[] = {69, 0, 0, 0, 0, 0, 0, 0, 7};
  FuzzBytes relay;
  AddPacket(relay, 2, relayAnswer, sizeof(relayAnswer));
  AddPacket(relay, 2, relayedHello, sizeof(relayedHello));
  AddPacket(relay, 3, punched, sizeof(punched));
  AddPacket(relay, 1, missing, sizeof(missing));
  seeds.Add(relay);
}
}

ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  LoopbackNetwork network;
  const TransportHostFactory* previous = SetTransportHostFactory(&network);
  NetworkManager* server = static_cast<NetworkManager*>(MakeFuzzObject(149));
  NetworkManager* client = static_cast<NetworkManager*>(MakeFuzzObject(149));
  if (server != nullptr && client != nullptr)
  {
    TransportAddress stranger;
    stranger.SetAddressText("127.0.0.1");
    stranger.port = 9;
    server->SetProxyAddress(stranger);
    server->SetUseProxy(true);
    server->InitializeServer(4, 27000, false);
    client->Connect("127.0.0.1", 27000, 0, "");
    // Link, challenge, hello, acceptance: the client has sent its 131, which the
    // server has not read.
    client->NetworkUpdate();
    server->NetworkUpdate();
    client->NetworkUpdate();
    server->NetworkUpdate();
    client->NetworkUpdate();
    FuzzInput input(data, size);
    while (input.Remaining() > 0)
    {
      const std::uint8_t target = input.Byte();
      TransportPacket packet;
      packet.data = input.Take(input.Byte());
      NetworkManager* receiver = (target & 1) != 0 ? client : server;
      packet.sender = (target & 2) != 0 ? stranger : (receiver == client ? client->GetServerAddress() : client->GetOwnAddress());
      receiver->HandlePacket(packet);
    }
  }
  DeleteFuzzObject(client);
  DeleteFuzzObject(server);
  SetTransportHostFactory(previous);
  return 0;
}

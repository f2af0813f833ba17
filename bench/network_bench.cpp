// Networking: bit-stream writes and reads of mixed fields against a plain byte
// writer of the same bytes, and a reliable round trip on 127.0.0.1 through the
// transport peer against the same through bare ENet.
#include <benchmark/benchmark.h>
#include <cstring>
#include <enet/enet.h>
#include <vector>
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/TransportPeer.h"

namespace
{
// Each round has four fields of 1 + 4 + 4 + 2 = 11 bytes, so a pass writes and reads back 11000
// bytes of field data.
constexpr int kFields = 1000;

void BM_network_BitStreamMixedFields(benchmark::State& state)
{
  BitStream stream;
  for (auto _ : state)
  {
    // One stream serves all passes; the reset makes the reads below see this pass's fields and not
    // those of an earlier one.
    stream.Reset();
    for (int i = 0; i < kFields; ++i)
    {
      // The narrow fields wrap on purpose of size: i = 300 is written as 44 here. The plain peer
      // makes the same conversions, so both handle equal values.
      stream.Write<std::uint8_t>(std::uint8_t(i));
      stream.Write<std::int32_t>(i * 7);
      stream.Write<float>(float(i) * 0.5f);
      stream.Write<std::uint16_t>(std::uint16_t(i * 3));
    }
    // Adding up every field makes each read count towards a used result, so the compiler cannot
    // drop the decoding.
    std::int64_t sum = 0;
    for (int i = 0; i < kFields; ++i)
    {
      std::uint8_t a = 0;
      std::int32_t b = 0;
      float c = 0;
      std::uint16_t d = 0;
      stream.Read(a);
      stream.Read(b);
      stream.Read(c);
      stream.Read(d);
      sum += a + b + std::int64_t(c) + d;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kFields * 4);
}
BENCHMARK(BM_network_BitStreamMixedFields);

// Copies the value into bytes and appends them last to first, which is big-endian on a
// little-endian machine: the int 7 becomes 0, 0, 0, 7. T must be trivially copyable for the
// memcpy.
template<class T> void PutBigEndian(std::vector<std::uint8_t>& out, T value)
{
  std::uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out.push_back(bytes[sizeof(T) - 1 - i]);
}

// Undoes PutBigEndian and moves the caller's pointer past the value, so consecutive calls walk the
// buffer. There must be sizeof(T) bytes left at the pointer, and the types must follow the order
// of writing.
template<class T> T GetBigEndian(const std::uint8_t*& at)
{
  std::uint8_t bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[sizeof(T) - 1 - i] = at[i];
  at += sizeof(T);
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

void BM_network_BitStreamMixedFields_PlainPeer(benchmark::State& state)
{
  std::vector<std::uint8_t> out;
  for (auto _ : state)
  {
    // Clearing a vector keeps its capacity, so passes after the first append without allocating.
    out.clear();
    for (int i = 0; i < kFields; ++i)
    {
      PutBigEndian<std::uint8_t>(out, std::uint8_t(i));
      PutBigEndian<std::int32_t>(out, i * 7);
      PutBigEndian<float>(out, float(i) * 0.5f);
      PutBigEndian<std::uint16_t>(out, std::uint16_t(i * 3));
    }
    // Taken only after the last append, because a growing vector may move its storage.
    const std::uint8_t* at = out.data();
    std::int64_t sum = 0;
    for (int i = 0; i < kFields; ++i)
    {
      sum += GetBigEndian<std::uint8_t>(at);
      sum += GetBigEndian<std::int32_t>(at);
      sum += std::int64_t(GetBigEndian<float>(at));
      sum += GetBigEndian<std::uint16_t>(at);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kFields * 4);
}
BENCHMARK(BM_network_BitStreamMixedFields_PlainPeer);

// A bounded spin until the predicate holds; false when it never did.
template<class F> bool SpinUntil(F done)
{
  // The limit counts calls, not time. The predicates passed in do the work themselves by receiving
  // and answering packets, so each call also moves the exchange forward.
  for (int i = 0; i < 5000000; ++i)
    if (done())
      return true;
  return false;
}

void BM_network_TransportRoundTrip(benchmark::State& state)
{
  TransportPeer server, client;
  // Port 0 leaves the choice to the system; the port actually bound is asked for below and given
  // to the client.
  if (!server.Startup(4, 0) || !client.Startup(2, 0))
  {
    state.SkipWithError("no socket");
    return;
  }
  server.SetMaximumIncomingConnections(2);
  const std::uint16_t port = server.GetBoundPort();
  client.Connect("127.0.0.1", port, nullptr, 0);
  TransportAddress serverAddress, clientAddress;
  serverAddress.SetAddressText("127.0.0.1");
  serverAddress.port = port;
  bool connected = false, accepted = false;
  // Both ends run on this thread, so each round drains both queues. The flags only ever turn true,
  // and the server's message is also the source of clientAddress, needed for the echo.
  SpinUntil([&] {
    while (auto p = client.Receive())
      connected = connected || p->data[0] == kMsgConnectionRequestAccepted;
    while (auto p = server.Receive())
      if (p->data[0] == kMsgNewIncomingConnection)
      {
        accepted = true;
        clientAddress = p->sender;
      }
    return connected && accepted;
  });
  if (!connected || !accepted)
  {
    state.SkipWithError("no connection");
    return;
  }
  // The first byte is 200 and the other 31 are zero. That byte is how both ends tell the echo from
  // the transport's own messages.
  const std::uint8_t message[32] = {200};
  for (auto _ : state)
  {
    client.Send(message, sizeof(message), kPriorityHigh, kReliableOrdered, 0, serverAddress, false);
    bool back = false;
    // One spin covers the whole trip: the server returns what it got, and the client sees it in
    // the same or a later round.
    SpinUntil([&] {
      while (auto p = server.Receive())
        if (p->data[0] == 200)
          server.Send(p->data.data(), p->data.size(), kPriorityHigh, kReliableOrdered, 0, clientAddress, false);
      while (auto p = client.Receive())
        back = back || p->data[0] == 200;
      return back;
    });
  }
  client.Shutdown(0);
  server.Shutdown(0);
}
// Ranks by wall-clock time, since part of a round trip is spent waiting for packets and not
// computing.
BENCHMARK(BM_network_TransportRoundTrip)->UseRealTime();

void BM_network_TransportRoundTrip_EnetPeer(benchmark::State& state)
{
  enet_initialize();
  ENetAddress any{ENET_HOST_ANY, 0};
  // Four peers and ten channels, with zeros for unlimited bandwidth. The client host below has no
  // address and so only opens connections.
  ENetHost* server = enet_host_create(&any, 4, 10, 0, 0);
  ENetHost* client = enet_host_create(nullptr, 2, 10, 0, 0);
  if (server == nullptr || client == nullptr)
  {
    state.SkipWithError("no socket");
    return;
  }
  ENetAddress bound;
  // The host was bound to port 0, so the real port has to be read back from the socket before the
  // client can aim at it.
  enet_socket_get_address(server->socket, &bound);
  ENetAddress target;
  enet_address_set_host_ip(&target, "127.0.0.1");
  target.port = bound.port;
  // This only starts the handshake. The peer is ready once the client sees its connect event, and
  // toClient is known once the server sees its own.
  ENetPeer* toServer = enet_host_connect(client, &target, 10, 0);
  ENetPeer* toClient = nullptr;
  ENetEvent event;
  bool connected = false;
  SpinUntil([&] {
    // A timeout of 0 makes the service call return at once, so the two hosts can take turns on one
    // thread.
    while (enet_host_service(client, &event, 0) > 0)
      connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
    while (enet_host_service(server, &event, 0) > 0)
      if (event.type == ENET_EVENT_TYPE_CONNECT)
        toClient = event.peer;
    return connected && toClient != nullptr;
  });
  const std::uint8_t message[32] = {200};
  for (auto _ : state)
  {
    // A packet that was sent belongs to ENet and is not destroyed here, whereas a received one
    // belongs to the receiver.
    enet_peer_send(toServer, 1, enet_packet_create(message, sizeof(message), ENET_PACKET_FLAG_RELIABLE));
    // Sending only queues the packet; the flush puts it on the wire now instead of at the next
    // service call.
    enet_host_flush(client);
    bool back = false;
    SpinUntil([&] {
      while (enet_host_service(server, &event, 0) > 0)
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
        {
          // The reply is a new packet with its own copy of the data, so the received one can be
          // destroyed right after.
          enet_peer_send(toClient, 1, enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
          enet_packet_destroy(event.packet);
          enet_host_flush(server);
        }
      while (enet_host_service(client, &event, 0) > 0)
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
        {
          back = true;
          enet_packet_destroy(event.packet);
        }
      return back;
    });
  }
  // The hosts own sockets and have to be closed before the library itself is shut down.
  enet_host_destroy(client);
  enet_host_destroy(server);
  enet_deinitialize();
}
BENCHMARK(BM_network_TransportRoundTrip_EnetPeer)->UseRealTime();
}

// The network services on 127.0.0.1 over ENet: a host list of 1000 hosts asked of
// the master server, received and decoded into host records, against the same reply
// bytes sent through two transport peers; and an echo through the proxy relay (client
// to proxy to server and back) against the same echo sent directly.
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include "Platform/Transport/DatabaseMessages.h"
#include "Platform/Transport/TransportPeer.h"
#include "Runtime/Network/HostData.h"
#include "Tools/NetworkServices/MasterServerService.h"
#include "Tools/NetworkServices/ProxyService.h"

namespace
{
// Also serves as the per-address limit, the basis of the connection limit and the row count that
// the filled server must reach.
constexpr int kHosts = 1000;
const DatabaseProtocolVersion kVersion{{2, 0, 0}};

TransportAddress Local(std::uint16_t port)
{
  TransportAddress address;
  address.SetAddressText("127.0.0.1");
  address.port = port;
  return address;
}

// Spins the given update until done() or the count runs out.
template<class U, class D> bool SpinUntil(U&& update, D&& done)
{
  for (int round = 0; round < 5000000; ++round)
  {
    // The update comes before the test, so it runs at least once even when the condition already
    // holds.
    update();
    if (done())
      return true;
  }
  return false;
}

// Starts a connection and waits for the acceptance. The far side lives on the same thread, so a
// service must be passed for it to be updated, or nobody would answer. Other packets arriving
// meanwhile are discarded.
bool Connect(TransportPeer& peer, std::uint16_t port, NetworkService* service)
{
  bool accepted = false;
  peer.Connect("127.0.0.1", port, nullptr, 0);
  return SpinUntil([&] {
    if (service != nullptr)
      service->Update();
    while (auto packet = peer.Receive())
      accepted = accepted || packet->data[0] == kMsgConnectionRequestAccepted;
  }, [&] { return accepted; });
}

// The master server holding kHosts rows of one game type, each sent by its own peer,
// which stays connected (a host that leaves is taken off the list): a socket each.
struct FilledMasterServer
{
  // Members are destroyed in reverse order, so the hosts go away before the service they are
  // connected to.
  MasterServerService service;
  std::vector<std::unique_ptr<TransportPeer>> hosts;
  // Stays false on each early return of the constructor, so a partly filled server is never
  // measured.
  bool ready = false;
  FilledMasterServer()
  {
    // A thousand sockets can exceed the soft limit on open files. A process may raise that up to
    // its hard limit without privileges; if this fails, a later Startup or Connect shows it.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max)
    {
      files.rlim_cur = files.rlim_max;
      setrlimit(RLIMIT_NOFILE, &files);
    }
    // Every host here shares 127.0.0.1.
    service.SetAddressLimits(1, std::size_t(kHosts));
    // The 8 places beyond the hosts leave room for the player that connects after the filling.
    if (!service.Start(0, kHosts + 8))
      return;
    // One set of cells is reused for all hosts; each round overwrites the cells that it fills in.
    std::vector<DatabaseCellUpdate> cells = MakeHostCells();
    for (int i = 0; i < kHosts; ++i)
    {
      hosts.push_back(std::make_unique<TransportPeer>());
      TransportPeer& host = *hosts.back();
      if (!host.Startup(1, 0) || !Connect(host, service.GetPort(), &service))
        return;
      // Two text slots of 16 bytes each, zeroed every round so that nothing of a previous host
      // remains behind a shorter text. For i = 999 the first ends in 3 and 250 (999 / 250 and 999
      // % 250 + 1), which keeps it different for every host.
      char addresses[32] = {};
      std::snprintf(addresses, 16, "10.0.%d.%d", i / 250, i % 250 + 1);
      std::snprintf(addresses + 16, 16, "192.0.2.%d", i % 250 + 1);
      cells[kHostCellNat].cell.SetNumber(i % 2);
      cells[kHostCellGameName].cell.SetString("Host " + std::to_string(i));
      cells[kHostCellConnectedPlayers].cell.SetNumber(i % 8);
      cells[kHostCellPlayerLimit].cell.SetNumber(9);
      cells[kHostCellPasswordProtected].cell.SetNumber(0);
      // All 32 bytes are stored, zeros included, because the position of a slot and not a
      // separator marks the second address.
      cells[kHostCellIPAddress].cell.SetBinary(addresses, sizeof(addresses));
      // Only a value for the record, 26000 to 26999; the host's own socket uses whatever port the
      // system gave it.
      cells[kHostCellPort].cell.SetNumber(26000 + i);
      cells[kHostCellComment].cell.SetString("a courtyard game");
      DatabaseClient client;
      client.Attach(&host);
      client.UpdateRow(kVersion, "bench", false, 0, cells, Local(service.GetPort()));
      // Each row is answered before the next host connects, so the service never has a thousand
      // updates waiting at once.
      bool answered = false;
      SpinUntil([&] {
        service.Update();
        while (auto packet = host.Receive())
          answered = answered || packet->data[0] == 200;
      }, [&] { return answered; });
    }
    // Counts what the server really holds, so a row that was refused or never arrived leaves ready
    // false.
    ready = service.GetRowCount() == std::size_t(kHosts);
  }
};

void BM_networkservices_HostListOf1000(benchmark::State& state)
{
  // Filling happens before the loop and is not timed, but it is repeated whenever the library
  // calls this function again to settle the iteration count.
  FilledMasterServer master;
  TransportPeer player;
  if (!master.ready || !player.Startup(1, 0) || !Connect(player, master.service.GetPort(), &master.service))
  {
    state.SkipWithError("the master server could not be filled");
    return;
  }
  DatabaseClient client;
  client.Attach(&player);
  std::size_t records = 0;
  for (auto _ : state)
  {
    // The hosts answer their links' pings outside the measured time, so none times out.
    state.PauseTiming();
    for (auto& host : master.hosts)
      while (host->Receive()) {}
    state.ResumeTiming();
    client.QueryTable(kVersion, "bench", Local(master.service.GetPort()));
    // Starts empty in every iteration, because a non-empty list is what ends the spin below.
    std::vector<HostData> hosts;
    SpinUntil([&] {
      master.service.Update();
      while (auto packet = player.Receive())
      {
        if (packet->data[0] != kMsgDatabaseQueryReply)
          continue;
        // The first byte is the message id already tested above; the table begins behind it.
        BitStream stream(packet->data.data() + 1, packet->data.size() - 1);
        TransportTable table;
        table.Deserialize(stream);
        for (const TransportTableRow& row : table.GetRows())
        {
          HostData record;
          bool malformed = false;
          double size = 0;
          // Only rows that convert to a record are kept. The record is declared per row, so moving
          // it out leaves nothing behind for the next one.
          if (ConvertHostRow(row, "bench", record, malformed, size) == HostRowResult::kRecord)
            hosts.push_back(std::move(record));
        }
      }
    }, [&] { return !hosts.empty(); });
    records = hosts.size();
  }
  // Holds the count of the last iteration and reveals whether the full list was decoded.
  state.counters["hosts"] = double(records);
}
BENCHMARK(BM_networkservices_HostListOf1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same reply bytes from one transport peer to another.
void BM_networkservices_HostListOf1000_TransportPeer(benchmark::State& state)
{
  FilledMasterServer master;
  // Null both when filling failed and when the table is missing, so one test covers the two. The
  // pointer refers into master, which outlives its use.
  const TransportTable* table = master.ready ? master.service.FindTable("bench") : nullptr;
  TransportPeer server, client;
  if (table == nullptr || !server.Startup(2, 0) || !client.Startup(1, 0))
  {
    state.SkipWithError("the master server could not be filled");
    return;
  }
  server.SetMaximumIncomingConnections(1);
  // Has the layout that the host list benchmark decodes, an id byte and then the table. It is
  // built once, so the loop times the transfer without query, serializing or decoding.
  BitStream reply;
  reply.Write<std::uint8_t>(kMsgDatabaseQueryReply);
  table->Serialize(reply);
  client.Connect("127.0.0.1", server.GetBoundPort(), nullptr, 0);
  bool accepted = false;
  TransportAddress clientAddress;
  // The client's address is known only from the server's side of the handshake, so both ends have
  // to report before the first send.
  SpinUntil([&] {
    while (auto packet = server.Receive())
      if (packet->data[0] == kMsgNewIncomingConnection)
        clientAddress = packet->sender;
    while (auto packet = client.Receive())
      accepted = accepted || packet->data[0] == kMsgConnectionRequestAccepted;
  }, [&] { return accepted && clientAddress.IsAssigned(); });
  for (auto _ : state)
  {
    server.Send(reply, kPriorityHigh, kReliableOrdered, 0, clientAddress, false);
    bool received = false;
    SpinUntil([&] {
      server.Receive();
      while (auto packet = client.Receive())
        received = received || packet->data[0] == kMsgDatabaseQueryReply;
    }, [&] { return received; });
  }
  state.counters["bytes"] = double(reply.GetNumberOfBytesUsed());
}
BENCHMARK(BM_networkservices_HostListOf1000_TransportPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

// An echo between a server and a client: through the proxy (two hops each way) or direct.
void EchoRoundTrip(benchmark::State& state, bool proxied)
{
  ProxyService proxy;
  TransportPeer server, client;
  if (!proxy.Start(0) || !server.Startup(4, 0) || !client.Startup(2, 0))
  {
    state.SkipWithError("the peers could not start");
    return;
  }
  server.SetMaximumIncomingConnections(2);
  const TransportAddress proxyAddress = Local(proxy.GetPort());
  // Through the proxy the client always talks to the proxy's address; the direct branch replaces
  // this with the server's.
  TransportAddress target = proxyAddress;
  TransportAddress clientAtServer;
  if (proxied)
  {
    // The server connects to the proxy as a client would and registers first, because the client's
    // request below names a server that the proxy must already know.
    if (!Connect(server, proxy.GetPort(), &proxy))
      return state.SkipWithError("no proxy");
    // An id byte and the number 1 as four bytes, highest first, spelled out by hand.
    const std::uint8_t registration[] = {136, 0, 0, 0, 1};
    server.Send(registration, sizeof(registration), kPriorityHigh, kReliableOrdered, 0, proxyAddress, false);
    if (!Connect(client, proxy.GetPort(), &proxy))
      return state.SkipWithError("no proxy");
    BitStream init;
    init.Write<std::uint8_t>(132);
    init.Write<std::int32_t>(1);
    WriteTransportAddress(Local(server.GetBoundPort()), init);
    // These two single bits leave the next integer off a byte boundary, so this message has to be
    // built with a BitStream and not as a byte array.
    init.Write0();
    init.Write0();
    init.Write<std::int32_t>(1);
    // Waits until the proxy counts the server; only then is the client's request sent.
    SpinUntil([&] { proxy.Update(); while (server.Receive()) {} }, [&] { return proxy.GetServerCount() == 1; });
    client.Send(init, kPriorityHigh, kReliableOrdered, 0, proxyAddress, false);
    SpinUntil([&] {
      proxy.Update();
      while (client.Receive()) {}
      while (auto packet = server.Receive())
        if (packet->data[0] == 135 && packet->data.size() >= 7)
        {
          BitStream stream(packet->data.data() + 1, 6);
          ReadTransportAddress(clientAtServer, stream);
        }
    }, [&] { return clientAtServer.IsAssigned(); });
  }
  else
  {
    // Without the proxy the server's connection message supplies the address for the echo.
    target = Local(server.GetBoundPort());
    client.Connect("127.0.0.1", server.GetBoundPort(), nullptr, 0);
    bool accepted = false;
    SpinUntil([&] {
      while (auto packet = server.Receive())
        if (packet->data[0] == kMsgNewIncomingConnection)
          clientAtServer = packet->sender;
      while (auto packet = client.Receive())
        accepted = accepted || packet->data[0] == kMsgConnectionRequestAccepted;
    }, [&] { return accepted && clientAtServer.IsAssigned(); });
  }
  std::uint8_t message[32] = {200};
  for (auto _ : state)
  {
    client.Send(message, sizeof(message), kPriorityHigh, kReliableOrdered, 0, target, false);
    bool echoed = false;
    SpinUntil([&] {
      // The proxy shares this thread and forwards only when updated, so a proxied echo may take
      // several rounds of the spin.
      if (proxied)
        proxy.Update();
      while (auto packet = server.Receive())
      {
        // Swaps the 7-byte header for one of the same size: the 32-byte message arrives as 39
        // bytes and returns as 134, the six address bytes and the 32 bytes of payload.
        if (proxied && packet->data[0] == 135)
        {
          BitStream back;
          back.Write<std::uint8_t>(134);
          WriteTransportAddress(clientAtServer, back);
          back.WriteBytes(packet->data.data() + 7, packet->data.size() - 7);
          server.Send(back, kPriorityHigh, kReliableOrdered, 0, proxyAddress, false);
        }
        else if (!proxied && packet->data[0] == 200)
          server.Send(packet->data.data(), packet->data.size(), kPriorityHigh, kReliableOrdered, 0, clientAtServer, false);
      }
      // In both modes the reply counts only if it starts with 200, so through the proxy the client
      // must receive the bare payload without the 134 header.
      while (auto packet = client.Receive())
        echoed = echoed || packet->data[0] == 200;
    }, [&] { return echoed; });
  }
}

void BM_networkservices_ProxiedEcho(benchmark::State& state) { EchoRoundTrip(state, true); }
BENCHMARK(BM_networkservices_ProxiedEcho)->UseRealTime();
void BM_networkservices_ProxiedEcho_Direct(benchmark::State& state) { EchoRoundTrip(state, false); }
BENCHMARK(BM_networkservices_ProxiedEcho_Direct)->UseRealTime();
}

// Any packets from two peers to the services (master server, NAT facilitator,
// connection tester, proxy), in process over the loopback link: both peers connect to
// every service, then each record is sent and everything is pumped. Input: records of
// [flags][length][bytes]; flags bit 0 the sending peer, bits 1-2 the service, bit 3
// writes the other peer's GUID after the message id (the facilitator's target).
#include <algorithm>
#include <memory>
#include "FuzzSupport.h"
#include "Platform/Transport/DatabaseMessages.h"
#include "Platform/Transport/LoopbackTransportHost.h"
#include "Platform/Transport/NatProtocol.h"
#include "Platform/Transport/ServiceMessages.h"
#include "Tools/NetworkServices/NetworkServices.h"

namespace
{
// Runs the four network services against two peers whose packets come from the input. WriteSeeds
// builds sample conversations and AddRecord packs them in the layout the entry point decodes, so
// both sides must agree on the flag bits. A run starts the services, connects both peers to all
// four, then alternates between sending one record and pumping. Replies are drained and not
// checked, so beyond a failed start only a fault in the code that handles the packets ends a run
// early.
constexpr std::uint16_t kPeerPorts[2] = {26000, 26001};
// Nothing here advances this clock, so services and peers see no time pass and a replayed input
// meets the same times.
std::uint64_t g_Now = 100000;
std::uint64_t FuzzClock() { return g_Now; }

TransportAddress Loopback(std::uint16_t port)
{
  TransportAddress address;
  address.SetAddressText("127.0.0.1");
  address.port = port;
  return address;
}

// The array order gives bits 1-2 of the flags their meaning, and the mask keeps the index within
// its four entries.
std::uint16_t ServicePort(const NetworkServicesOptions& options, int service)
{
  const std::uint16_t ports[4] = {options.masterServerPort, options.facilitatorPort, options.connectionTesterPort, options.proxyPort};
  return ports[service & 3];
}

// The length field is one byte, so a longer stream is cut to 255 bytes. Peer 1, service 1 and
// otherGuid give 1 | 2 | 8 = 11, which the entry point splits again with 11 & 1, (11 >> 1) & 3 and
// 11 & 8.
void AddRecord(FuzzBytes& out, int peer, int service, bool otherGuid, const BitStream& stream)
{
  const std::size_t size = std::min<std::size_t>(stream.GetNumberOfBytesUsed(), 255);
  out.push_back(std::uint8_t(peer | service << 1 | (otherGuid ? 8 : 0)));
  out.push_back(std::uint8_t(size));
  out.insert(out.end(), stream.GetData(), stream.GetData() + size);
}

void WriteSeeds(FuzzSeeds& seeds)
{
  const DatabaseProtocolVersion version{};
  FuzzBytes master;
  BitStream update, query, removal;
  DatabaseCellUpdate name;
  name.column = "Name";
  name.type = kColumnString;
  name.cell.SetString("Game");
  WriteDatabaseRowUpdate(update, version, "Fuzz", false, 0, {name});
  WriteDatabaseQuery(query, version, "Fuzz");
  WriteDatabaseRowRemoval(removal, "Fuzz", 0xFFFFFFFFu);
  // The query sits between update and removal, so peer 1 asks before peer 0 takes its row back.
  AddRecord(master, 0, 0, false, update);
  AddRecord(master, 1, 0, false, query);
  AddRecord(master, 0, 0, false, removal);
  seeds.Add(master);

  FuzzBytes facilitator;
  BitStream punch;
  punch.Write<std::uint8_t>(kMsgNatPunchthroughRequest);
  // Only the message id is stored: the peers, and so their GUIDs, are made anew in each run, and
  // flag 8 has the entry point insert the current one.
  AddRecord(facilitator, 1, 1, true, punch);
  BitStream unknown;
  unknown.Write<std::uint8_t>(kMsgNatPunchthroughRequest);
  unknown.Write<std::uint64_t>(12345);
  AddRecord(facilitator, 0, 1, false, unknown);
  seeds.Add(facilitator);

  // Peer 0 registers first, then peer 1 names peer 0's address, and only then does a message go
  // each way.
  FuzzBytes proxy;
  BitStream registration;
  registration.Write<std::uint8_t>(kMsgProxyRegister);
  registration.Write<std::int32_t>(ProxyService::kProxyVersion);
  AddRecord(proxy, 0, 3, false, registration);
  BitStream init;
  init.Write<std::uint8_t>(kMsgProxyClientInit);
  init.Write<std::int32_t>(1);
  WriteTransportAddress(Loopback(kPeerPorts[0]), init);
  init.WriteBit(false);
  AddRecord(proxy, 1, 3, false, init);
  BitStream toServer;
  toServer.Write<std::uint8_t>(kMsgProxyToServer);
  toServer.Write<std::uint8_t>(kMsgFirstUserMessage);
  AddRecord(proxy, 1, 3, false, toServer);
  BitStream toClient;
  toClient.Write<std::uint8_t>(kMsgProxyToClient);
  WriteTransportAddress(Loopback(kPeerPorts[1]), toClient);
  toClient.Write<std::uint8_t>(kMsgFirstUserMessage);
  AddRecord(proxy, 0, 3, false, toClient);
  seeds.Add(proxy);
}
}

ENGINE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static LoopbackNetwork network;
  // Set before any service or peer exists. Those live in the inner block, so they are destroyed
  // before the previous factory is put back.
  const TransportHostFactory* previous = SetTransportHostFactory(&network);
  {
    NetworkServices services(&FuzzClock);
    NetworkServicesOptions options;
    std::string error;
    if (!services.Start(options, error))
      __builtin_trap();
    std::unique_ptr<TransportPeer> peers[2];
    for (int p = 0; p < 2; ++p)
    {
      peers[p] = std::make_unique<TransportPeer>(&FuzzClock);
      peers[p]->Startup(8, kPeerPorts[p]);
      for (int s = 0; s < 4; ++s)
        peers[p]->Connect("127.0.0.1", ServicePort(options, s), nullptr, 0);
    }
    auto pump = [&](int rounds) {
      for (int round = 0; round < rounds; ++round)
      {
        services.Update();
        for (auto& peer : peers)
          while (peer->Receive() != nullptr)
          {
          }
      }
    };
    // Gives the connection attempts rounds to proceed before the first record is sent.
    pump(4);
    FuzzInput input(data, size);
    while (input.Remaining() > 0)
    {
      const std::uint8_t flags = input.Byte();
      const std::size_t length = input.Byte();
      FuzzBytes bytes = input.Take(length);
      // An empty record must stop here, as bytes[0] would be out of range and bytes.size() - 1
      // would wrap around.
      if (bytes.empty())
        continue;
      const int from = flags & 1;
      if ((flags & 8) != 0)
      {
        // The GUID goes between the id and the rest, so a one-byte request grows to 1 + 8 = 9
        // bytes.
        const std::uint64_t guid = peers[1 - from]->GetMyGUID().g;
        BitStream withGuid;
        withGuid.Write<std::uint8_t>(bytes[0]);
        withGuid.Write<std::uint64_t>(guid);
        withGuid.WriteBytes(bytes.data() + 1, bytes.size() - 1);
        bytes.assign(withGuid.GetData(), withGuid.GetData() + withGuid.GetNumberOfBytesUsed());
      }
      peers[from]->Send(bytes.data(), bytes.size(), kPriorityHigh, kReliableOrdered, 0, Loopback(ServicePort(options, (flags >> 1) & 3)), false);
      pump(1);
    }
    pump(2);
    for (auto& peer : peers)
      peer->Shutdown(0);
    // Gives the services an update after both peers have shut down, before they are stopped
    // themselves.
    pump(1);
    services.Stop();
  }
  SetTransportHostFactory(previous);
  return 0;
}

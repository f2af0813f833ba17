// Connects that are never completed, and crowds behind one address, over ENet on the
// loopback: the flood runs beside an ordinary client, every wait is bounded by real
// time and by a count, and each ends as soon as what it waits for arrives.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <enet/enet.h>
#include <memory>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Platform/Transport/EnetTransportHost.h"
#include "Platform/Transport/TransportPeer.h"
#include "Tools/NetworkServices/NetworkServices.h"

namespace
{
using Clock = std::chrono::steady_clock;

// Connects written by hand on a socket of their own: they never acknowledge what the
// host answers, and echo its cookie only when told to.
class RawConnects
{
public:
  explicit RawConnects(const char* from)
  {
    m_Socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    m_Bound = m_Socket >= 0 && bind(m_Socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
  }
  ~RawConnects()
  {
    if (m_Socket >= 0)
      close(m_Socket);
  }
  bool Bound() const { return m_Bound; }

  // count connects with new ids; with echo, with the last cookie the host sent.
  void Send(std::uint16_t port, int count, bool echo)
  {
    Drain();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    for (int i = 0; i < count; ++i)
    {
      std::uint8_t datagram[2 + sizeof(ENetProtocolConnect)] = {};
      const std::uint16_t header = htons(ENET_PROTOCOL_MAXIMUM_PEER_ID);
      std::memcpy(datagram, &header, 2);
      ENetProtocolConnect connect{};
      connect.header.command = std::uint8_t(int(ENET_PROTOCOL_COMMAND_CONNECT) | int(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE));
      connect.header.channelID = 0xFF;
      connect.header.reliableSequenceNumber = htons(1);
      connect.outgoingPeerID = htons(std::uint16_t(m_Sent % 4000));
      connect.incomingSessionID = 0xFF;
      connect.outgoingSessionID = 0xFF;
      connect.mtu = htonl(1392);
      connect.windowSize = htonl(32768);
      connect.channelCount = htonl(10);
      connect.packetThrottleInterval = htonl(5000);
      connect.packetThrottleAcceleration = htonl(2);
      connect.packetThrottleDeceleration = htonl(2);
      connect.connectID = std::uint32_t(m_Random());
      connect.data = htonl(echo ? m_Cookie : 0);
      std::memcpy(datagram + 2, &connect, sizeof(connect));
      sendto(m_Socket, datagram, sizeof(datagram), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
      ++m_Sent;
    }
  }
  // The host's notices: the cookie kept, the refusals counted.
  void Drain()
  {
    std::uint8_t buffer[1500];
    ssize_t got = 0;
    const std::size_t marker = sizeof(EnetTransportHost::kNoticeMarker);
    while ((got = recv(m_Socket, buffer, sizeof(buffer), 0)) > 0)
    {
      if (std::size_t(got) <= marker || std::memcmp(buffer, EnetTransportHost::kNoticeMarker, marker) != 0)
        continue;
      if (buffer[marker] == EnetTransportHost::kNoticeCookie && std::size_t(got) >= marker + 5)
        m_Cookie = std::uint32_t(buffer[marker + 1]) << 24 | std::uint32_t(buffer[marker + 2]) << 16 | std::uint32_t(buffer[marker + 3]) << 8 | buffer[marker + 4];
      else if (buffer[marker] == EnetTransportHost::kNoticeBusy)
        ++m_Refused;
    }
  }
  int Sent() const { return m_Sent; }
  int Refused() const { return m_Refused; }

private:
  int m_Socket = -1;
  bool m_Bound = false;
  std::uint32_t m_Cookie = 0;
  int m_Sent = 0;
  int m_Refused = 0;
  std::minstd_rand m_Random{12345};
};

bool Accepted(TransportPeer& peer)
{
  bool accepted = false;
  while (auto packet = peer.Receive())
    accepted = accepted || (!packet->data.empty() && packet->data[0] == kMsgConnectionRequestAccepted);
  return accepted;
}

// A game serving 4 players (6 slots with the facilitator's and the proxy's), flooded
// from 127.0.0.1 with connects that never answer (as from forged addresses) and from
// another loopback address with connects that echo the cookie and then never complete.
// A client that answers only every 100 ms joins each of five times.
TEST(ConnectFlood, AnOrdinaryClientJoinsEveryTimeBesideConnectsThatAreNeverCompleted)
{
  TransportPeer server;
  ASSERT_TRUE(server.Startup(6, 0));
  server.SetMaximumIncomingConnections(4);
  const std::uint16_t port = server.GetBoundPort();
  RawConnects forged("127.0.0.1"), stalling("127.0.0.2");
  ASSERT_TRUE(forged.Bound());
  ASSERT_TRUE(stalling.Bound()) << "127.0.0.2 is a loopback address on Linux";
  stalling.Send(port, 1, false);

  int joined = 0;
  const auto end = Clock::now() + std::chrono::seconds(15);
  auto nextFlood = Clock::now();
  for (int attempt = 0; attempt < 5 && Clock::now() < end; ++attempt)
  {
    TransportPeer client;
    ASSERT_TRUE(client.Startup(2, 0));
    ASSERT_TRUE(client.Connect("127.0.0.1", port, nullptr, 0));
    const auto started = Clock::now();
    auto nextAnswer = started;
    bool accepted = false;
    for (int round = 0; round < 1000000 && !accepted && Clock::now() < end && Clock::now() - started < std::chrono::seconds(2); ++round)
    {
      if (Clock::now() >= nextFlood)
      {
        // 16 of each every 50 ms: 640 datagrams a second.
        forged.Send(port, 16, false);
        stalling.Send(port, 16, true);
        nextFlood += std::chrono::milliseconds(50);
      }
      while (server.Receive() != nullptr)
      {
      }
      if (Clock::now() >= nextAnswer)
      {
        accepted = Accepted(client);
        nextAnswer += std::chrono::milliseconds(100);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    joined += accepted ? 1 : 0;
    client.Shutdown(50);
  }
  EXPECT_EQ(joined, 5) << "each within two seconds";
  EXPECT_GE(forged.Sent() + stalling.Sent(), 640);
  stalling.Drain();
  EXPECT_GT(stalling.Refused(), 0) << "the stalling address was held to its share and told so";
  server.Shutdown(0);
}

// Everyone behind one address connects at once (a LAN party, a NAT, a restart of the
// services): all join the master server and the facilitator, and a game's server with
// room for fewer pending connects than the crowd, whose refused connects are told and
// try again.
TEST(ConnectFlood, AHundredClientsBehindOneAddressJoinAtOnce)
{
  std::unique_ptr<NetworkServices> services;
  std::uint16_t base = 0;
  for (int attempt = 0; attempt < 5 && services == nullptr; ++attempt)
  {
    base = std::uint16_t(30000 + (getpid() * 13 + attempt * 1009) % 20000);
    NetworkServicesOptions options;
    options.masterServerPort = base;
    options.facilitatorPort = std::uint16_t(base + 2);
    options.connectionTesterPort = 0;
    options.proxyPort = 0;
    auto started = std::make_unique<NetworkServices>();
    std::string error;
    if (started->Start(options, error))
      services = std::move(started);
  }
  ASSERT_NE(services, nullptr) << "the services did not start";
  TransportPeer game;
  ASSERT_TRUE(game.Startup(102, 0));
  game.SetMaximumIncomingConnections(100);

  const struct
  {
    const char* name;
    std::uint16_t port;
  } targets[] = {{"master server", base}, {"facilitator", std::uint16_t(base + 2)}, {"game server", game.GetBoundPort()}};
  for (const auto& target : targets)
  {
    SCOPED_TRACE(target.name);
    constexpr int kClients = 100;
    std::vector<std::unique_ptr<TransportPeer>> clients;
    for (int i = 0; i < kClients; ++i)
    {
      clients.push_back(std::make_unique<TransportPeer>());
      ASSERT_TRUE(clients.back()->Startup(2, 0));
      ASSERT_TRUE(clients.back()->Connect("127.0.0.1", target.port, nullptr, 0));
    }
    std::vector<bool> joined(kClients, false);
    int count = 0;
    const auto end = Clock::now() + std::chrono::seconds(4);
    for (int round = 0; round < 100000 && count < kClients && Clock::now() < end; ++round)
    {
      services->Update();
      while (game.Receive() != nullptr)
      {
      }
      for (int i = 0; i < kClients; ++i)
        if (!joined[std::size_t(i)] && Accepted(*clients[std::size_t(i)]))
        {
          joined[std::size_t(i)] = true;
          ++count;
        }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_EQ(count, kClients) << "within four seconds";
    for (auto& client : clients)
      client->Shutdown(0);
  }
  game.Shutdown(0);
}
}

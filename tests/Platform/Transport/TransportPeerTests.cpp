// Transport peers over the in-memory loopback (deterministic) and over ENet on
// 127.0.0.1: the own handshake with password, refusals, GUIDs, pings, timestamps,
// priorities and disconnections.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/Transport/LoopbackTransportHost.h"
#include "Platform/Transport/TransportPeer.h"

namespace
{
// Each peer is given a plain function as its clock, so the times live in globals. They move only
// when a test sets them, which makes time shifts exact.
std::uint64_t g_ServerClock = 0;
std::uint64_t g_ClientClock = 0;
std::uint64_t ServerClock() { return g_ServerClock; }
std::uint64_t ClientClock() { return g_ClientClock; }

// What one peer handed out, in order of arrival; packets and guids match by index. It keeps
// growing over several pumps, so tests assign a fresh one to look at later traffic alone.
struct Received
{
  std::vector<std::vector<std::uint8_t>> packets;
  std::vector<TransportGUID> guids;
  std::string Ids() const
  {
    std::string out;
    // Lists the first byte of each packet, its message id, separated by spaces, with -1 for an
    // empty packet. Packets starting with 14 and 16 give "14 16".
    for (const auto& p : packets)
      out += (out.empty() ? "" : " ") + std::to_string(p.empty() ? -1 : int(p[0]));
    return out;
  }
};

class LoopbackPeerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Peers started from here on run over the in-memory network. The earlier factory is put back
    // in TearDown, so tests outside this fixture are not affected.
    previous = SetTransportHostFactory(&network);
    g_ServerClock = 10000;
    g_ClientClock = 10000;
  }
  void TearDown() override { SetTransportHostFactory(previous); }

  // Every peer drains until none has anything (bounded).
  void Pump(std::vector<std::pair<TransportPeer*, Received*>> peers)
  {
    // Taking in a packet can make a peer answer another one, so a single pass is not enough for a
    // handshake. All 20 rounds run even when nothing is left.
    for (int round = 0; round < 20; ++round)
      for (auto& [peer, received] : peers)
        while (std::unique_ptr<TransportPacket> packet = peer->Receive())
        {
          received->packets.push_back(packet->data);
          received->guids.push_back(packet->guid);
        }
  }

  // The server on port, the client connected to it; the packets of the pump in s and c.
  void StartAndConnect(TransportPeer& server, TransportPeer& client, std::uint16_t port, Received& s, Received& c)
  {
    // A failed ASSERT leaves only this helper, not the calling test, so callers check the received
    // ids themselves.
    ASSERT_TRUE(server.Startup(4, port));
    server.SetMaximumIncomingConnections(2);
    ASSERT_TRUE(client.Startup(2, 0));
    ASSERT_TRUE(client.Connect("127.0.0.1", port, nullptr, 0));
    Pump({{&server, &s}, {&client, &c}});
  }
  static TransportAddress Local(std::uint16_t port)
  {
    TransportAddress address;
    address.SetAddressText("127.0.0.1");
    address.port = port;
    return address;
  }

  LoopbackNetwork network;
  const TransportHostFactory* previous = nullptr;
};

TEST_F(LoopbackPeerTest, AClientConnectsAndBothSidesLearnTheOthersGUID)
{
  TransportPeer server(&ServerClock), client(&ClientClock);
  Received s, c;
  StartAndConnect(server, client, 25000, s, c);
  // 17 tells the server of a new client and 14 tells the client it was accepted. Each packet
  // carries the other side's GUID, which is how the two learn them.
  EXPECT_EQ(s.Ids(), "17");
  EXPECT_EQ(c.Ids(), "14");
  ASSERT_EQ(c.guids.size(), 1u);
  EXPECT_EQ(c.guids[0], server.GetMyGUID());
  EXPECT_EQ(s.guids[0], client.GetMyGUID());
  EXPECT_NE(server.GetMyGUID(), client.GetMyGUID());
  EXPECT_EQ(server.NumberOfConnections(), 1);
  const TransportAddress serverAddress = Local(25000);
  EXPECT_TRUE(client.IsConnected(serverAddress));
  EXPECT_EQ(client.GetExternalID(kUnassignedTransportAddress), client.GetInternalID());
}

TEST_F(LoopbackPeerTest, PasswordsAndFullServersRefuseWithTheirIds)
{
  struct Case { const char* serverPassword; const char* clientPassword; int maxIncoming; const char* expected; };
  // A server without a password accepts whatever the client sends. With no incoming connections
  // allowed the answer is 18, even though Startup made room for four.
  const Case cases[] = {
    {"secret", "secret", 1, "14"},
    {"secret", "wrong", 1, "23"},
    {"secret", nullptr, 1, "23"},
    {nullptr, "anything", 1, "14"},
    {nullptr, nullptr, 0, "18"},
  };
  // The same with security on the server: the refusals come before any key.
  for (bool secure : {false, true})
  for (const Case& test : cases)
  {
    // Both peers are made anew for each case and destroyed at its end, which lets every case use
    // the same port.
    TransportPeer server(&ServerClock), client(&ClientClock);
    if (secure)
    {
      ASSERT_TRUE(server.InitializeSecurity());
    }
    ASSERT_TRUE(server.Startup(4, 25001));
    server.SetMaximumIncomingConnections(test.maxIncoming);
    if (test.serverPassword != nullptr)
      server.SetIncomingPassword(test.serverPassword, std::strlen(test.serverPassword));
    ASSERT_TRUE(client.Startup(2, 0));
    const std::size_t length = test.clientPassword != nullptr ? std::strlen(test.clientPassword) : 0;
    ASSERT_TRUE(client.Connect("127.0.0.1", 25001, test.clientPassword, length));
    Received s, c;
    Pump({{&server, &s}, {&client, &c}});
    EXPECT_EQ(c.Ids(), test.expected) << (test.clientPassword ? test.clientPassword : "(none)") << " secure " << secure;
    // Security on the server is not enough: a refused client has no connection that could be
    // secured.
    EXPECT_EQ(client.IsConnectionSecured(Local(25001)), secure && std::string(test.expected) == "14");
    // A refusal is settled inside the server's peer, so its caller receives no packet about it.
    EXPECT_EQ(s.Ids(), std::string(test.expected) == "14" ? "17" : "");
    EXPECT_EQ(server.NumberOfConnections(), std::string(test.expected) == "14" ? 1 : 0);
  }
}

TEST_F(LoopbackPeerTest, AConnectToNobodyFailsAndASecondConnectSaysAlreadyConnected)
{
  TransportPeer server(&ServerClock), client(&ClientClock);
  ASSERT_TRUE(client.Startup(2, 0));
  // Connect returns true although nobody listens on the port. The outcome comes later as a packet,
  // here 15, and the client can then try again without a new Startup.
  ASSERT_TRUE(client.Connect("127.0.0.1", 25002, nullptr, 0));
  Received c;
  Pump({{&client, &c}});
  EXPECT_EQ(c.Ids(), "15");

  ASSERT_TRUE(server.Startup(4, 25002));
  server.SetMaximumIncomingConnections(2);
  ASSERT_TRUE(client.Connect("127.0.0.1", 25002, nullptr, 0));
  Received s;
  c = Received();
  Pump({{&server, &s}, {&client, &c}});
  // Connecting once more is accepted by the call as well, but answered with 16, and the existing
  // connection stays the only one.
  ASSERT_TRUE(client.Connect("127.0.0.1", 25002, nullptr, 0));
  Pump({{&server, &s}, {&client, &c}});
  EXPECT_EQ(c.Ids(), "14 16");
  EXPECT_EQ(server.NumberOfConnections(), 1);
}

TEST_F(LoopbackPeerTest, AnUnconnectedPingIsAnsweredWithAPongCarryingTheSendTime)
{
  TransportPeer server(&ServerClock), client(&ClientClock);
  ASSERT_TRUE(server.Startup(4, 25003));
  ASSERT_TRUE(client.Startup(2, 0));
  // Eight different bytes, so the pong shows their order: id 28, then the client's send time with
  // the highest byte first.
  g_ClientClock = 0x0102030405060708ull;
  ASSERT_TRUE(client.Ping("127.0.0.1", 25003));
  Received s, c;
  Pump({{&server, &s}, {&client, &c}});
  // The server answers the ping by itself while receiving, without a connection and without
  // handing its caller a packet.
  EXPECT_EQ(s.Ids(), "");
  ASSERT_EQ(c.Ids(), "28");
  EXPECT_EQ(c.packets[0], (std::vector<std::uint8_t>{28, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(LoopbackPeerTest, TimestampsArriveShiftedIntoTheReceiversClock)
{
  TransportPeer server(&ServerClock), client(&ClientClock);
  g_ClientClock = 50000;   // the client's clock runs 40 s ahead of the server's
  Received s, c;
  StartAndConnect(server, client, 25004, s, c);
  ASSERT_EQ(c.Ids(), "14");
  BitStream message;
  message.Write<std::uint8_t>(kMsgTimestamp);
  // 250 ms past the client's own time. The server's clock is 40000 behind, so it must read 50250 -
  // 40000 = 10250, while the byte after the time arrives unchanged.
  message.Write<std::uint64_t>(50250);
  message.Write<std::uint8_t>(200);
  const TransportAddress serverAddress = Local(25004);
  ASSERT_TRUE(client.Send(message, kPriorityHigh, kReliableOrdered, 0, serverAddress, false));
  s = Received();
  Pump({{&server, &s}, {&client, &c}});
  ASSERT_EQ(s.Ids(), "27");
  BitStream got(s.packets[0].data(), s.packets[0].size());
  std::uint8_t id = 0, inner = 0;
  std::uint64_t time = 0;
  ASSERT_TRUE(got.Read(id) && got.Read(time) && got.Read(inner));
  EXPECT_EQ(time, 10250u);
  EXPECT_EQ(inner, 200);
}

TEST_F(LoopbackPeerTest, HigherPrioritiesLeaveFirstAndClosesNotifyTheOtherSide)
{
  TransportPeer server(&ServerClock), client(&ClientClock);
  Received s, c;
  StartAndConnect(server, client, 25005, s, c);
  const TransportAddress serverAddress = Local(25005);
  const std::uint8_t low[] = {200}, high[] = {201}, medium[] = {202};
  // All three are sent before anything is pumped, so they wait together and priority decides: 200,
  // 201, 202 go in and 201, 202, 200 come out. Pumping between the calls would let each leave on
  // its own. Being ordered on the same channel does not hold the more urgent ones back.
  ASSERT_TRUE(client.Send(low, 1, kPriorityLow, kReliableOrdered, 0, serverAddress, false));
  ASSERT_TRUE(client.Send(high, 1, kPriorityHigh, kReliableOrdered, 0, serverAddress, false));
  ASSERT_TRUE(client.Send(medium, 1, kPriorityMedium, kReliableOrdered, 0, serverAddress, false));
  // An unassigned address names no receiver, so the send is refused, and no fourth message shows
  // up below.
  EXPECT_FALSE(client.Send(high, 1, kPriorityHigh, kReliableOrdered, 0, kUnassignedTransportAddress, false));
  s = Received();
  Pump({{&server, &s}, {&client, &c}});
  EXPECT_EQ(s.Ids(), "201 202 200");
  client.Shutdown(0);
  s = Received();
  // Only the server is pumped, as the client is already shut down. It learns of the close through
  // 19 and no longer counts the connection.
  Pump({{&server, &s}});
  EXPECT_EQ(s.Ids(), "19");
  EXPECT_EQ(server.NumberOfConnections(), 0);
}

// Filled by RecordRPC. The call count adds up, while the other fields describe the latest call
// only.
struct RPCSeen
{
  int calls = 0;
  std::string bits;
  bool hasTimestamp = false;
  std::uint64_t timestamp = 0;
  TransportAddress sender;
};

void RecordRPC(TransportRPCParameters& parameters)
{
  // The pointer comes back from RegisterRPC's last argument, so it must point to an RPCSeen that
  // outlives every call.
  RPCSeen& seen = *static_cast<RPCSeen*>(parameters.userData);
  ++seen.calls;
  seen.bits.clear();
  // Reads each byte from its highest bit down, the order in which the bit stream wrote them, so
  // Write1, Write0, Write1 gives "101".
  for (std::size_t i = 0; i < parameters.numberOfBitsOfData; ++i)
    seen.bits += (parameters.input[i / 8] & (0x80u >> (i % 8))) != 0 ? '1' : '0';
  seen.hasTimestamp = parameters.hasTimestamp;
  seen.timestamp = parameters.timestamp;
  seen.sender = parameters.sender;
}

TEST_F(LoopbackPeerTest, RemoteProceduresRunByNameWithTheirBitsAndShiftedTimestamps)
{
  TransportPeer server(&ServerClock), client(&ClientClock);
  g_ClientClock = 11000;   // a second ahead of the server
  Received s, c;
  StartAndConnect(server, client, 25006, s, c);
  RPCSeen seen;
  server.RegisterRPC("Jump", &RecordRPC, &seen);
  const TransportAddress serverAddress = Local(25006);
  BitStream parameters;
  parameters.Write1();
  parameters.Write0();
  parameters.Write1();
  // The client runs 1000 ahead, so the handler must see 11500 - 1000 = 10500.
  const std::uint64_t at = 11500;
  ASSERT_TRUE(client.CallRPC("Jump", &parameters, kPriorityHigh, kReliableOrdered, 0, serverAddress, false, &at));
  // The sender can't know which names the other side has registered, so this call succeeds, and
  // the unknown name is reported only when the server handles the packet.
  ASSERT_TRUE(client.CallRPC("Fly", nullptr, kPriorityHigh, kReliableOrdered, 0, serverAddress, false, nullptr));
  s = Received();
  Pump({{&server, &s}, {&client, &c}});
  // With a timestamp the packet starts with 27 and the call follows it; without one it starts with
  // 11. HandleRPCPacket has to accept both forms.
  ASSERT_EQ(s.Ids(), "27 11");
  TransportPacket call;
  call.data = s.packets[0];
  call.sender = client.GetInternalID();
  // Receiving a call does not run it. The handler runs inside HandleRPCPacket, which returns an
  // empty string on success and otherwise the reason as text.
  EXPECT_EQ(server.HandleRPCPacket(call), "");
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.bits, "101");
  EXPECT_TRUE(seen.hasTimestamp);
  EXPECT_EQ(seen.timestamp, 10500u);
  call.data = s.packets[1];
  EXPECT_EQ(server.HandleRPCPacket(call), "Remote procedure call Fly is not registered");
  // A bit count past the packet's end is refused before any handler runs.
  call.data = s.packets[0];
  call.data.resize(call.data.size() - 1);
  call.data.back() = 0xFF;
  EXPECT_EQ(server.HandleRPCPacket(call), "Malformed remote procedure call");
  EXPECT_EQ(seen.calls, 1);
}

// A secured connection on a hostile wire: nothing readable, and a flipped byte, a
// replayed message is dropped (reported as 26)
// while the connection goes on.
struct Wire
{
  // Every datagram as it was sent, copied before any change and on all channels, so the handshake
  // is included.
  std::vector<std::vector<std::uint8_t>> seen;
  // Applies to one engine message only; HostileWire sets it back to kPass as it acts.
  enum { kPass, kFlip, kReplay } next = kPass;
};
Wire g_Wire;
int HostileWire(std::vector<std::uint8_t>& data, std::uint8_t channel, void*)
{
  g_Wire.seen.push_back(data);
  // Only engine messages (not the handshake's control channel) are touched.
  if (channel == 0 || g_Wire.next == Wire::kPass)
    return 1;
  const auto what = g_Wire.next;
  g_Wire.next = Wire::kPass;
  if (what == Wire::kFlip)
    data[data.size() / 2] ^= 0x01;
  // The result is the number of copies to deliver: one normally, two for a replay.
  return what == Wire::kReplay ? 2 : 1;
}

TEST_F(LoopbackPeerTest, ASecuredConnectionCarriesNothingReadableAndDropsWhatWasTamperedWith)
{
  g_Wire = Wire();
  // Installed before the peers start, so the handshake is recorded too.
  network.SetSendFilter(&HostileWire, nullptr);
  TransportPeer server(&ServerClock), client(&ClientClock);
  ASSERT_TRUE(server.InitializeSecurity());
  EXPECT_FALSE(client.IsSecurityOn()) << "the client is not configured";
  Received s, c;
  StartAndConnect(server, client, 25010, s, c);
  ASSERT_EQ(c.Ids(), "14");
  const std::string known = "the crown jewels are under the fountain";
  // Sends one id followed by the known text and pumps until it has been dealt with, so whatever
  // was set in next hits exactly this message. A failed ASSERT in here leaves only the lambda.
  auto send = [&](std::uint8_t id) {
    std::vector<std::uint8_t> message{id};
    message.insert(message.end(), known.begin(), known.end());
    ASSERT_TRUE(client.Send(message.data(), message.size(), kPriorityHigh, kReliableOrdered, 0, Local(25010), false));
    Pump({{&server, &s}, {&client, &c}});
  };
  send(150);
  ASSERT_EQ(s.Ids(), "17 150");
  // The text arrives whole after the id byte, which shows that the search below fails because the
  // wire data is unreadable and not because the message was lost.
  EXPECT_EQ(std::string(s.packets[1].begin() + 1, s.packets[1].end()), known);
  for (const std::vector<std::uint8_t>& datagram : g_Wire.seen)
    EXPECT_EQ(std::search(datagram.begin(), datagram.end(), known.begin(), known.end()), datagram.end());

  g_Wire.next = Wire::kFlip;
  send(151);
  g_Wire.next = Wire::kReplay;
  send(152);
  send(153);
  // 151 had a bit flipped and never arrives; a 26 stands in its place. 152 arrives once, and its
  // second copy gives the other 26. 153 then passes as usual.
  EXPECT_EQ(s.Ids(), "17 150 26 152 26 153") << "tampered and replayed copies dropped, the connection goes on";
  EXPECT_EQ(server.NumberOfConnections(), 1);
  EXPECT_TRUE(server.IsConnectionSecured(client.GetInternalID()));
  network.SetSendFilter(nullptr, nullptr);
}

TEST(EnetPeer, AServerAndAClientOnLocalhostCompleteTheHandshakeAndExchangeAMessage)
{
  // Plain, and with security on the server only: the client follows it.
  for (bool secure : {false, true})
  {
  TransportPeer server, client;
  if (secure)
  {
    ASSERT_TRUE(server.InitializeSecurity());
  }
  // Port 0 lets the system choose a free one, which GetBoundPort then reports for the client to
  // use.
  ASSERT_TRUE(server.Startup(4, 0));
  server.SetMaximumIncomingConnections(2);
  server.SetIncomingPassword("pw", 2);
  ASSERT_TRUE(client.Startup(2, 0));
  const std::uint16_t port = server.GetBoundPort();
  ASSERT_NE(port, 0);
  EXPECT_EQ(server.GetMaximumConnections(), 4);
  ASSERT_TRUE(client.Connect("127.0.0.1", port, "pw", 2));
  TransportAddress serverAddress;
  serverAddress.SetAddressText("127.0.0.1");
  serverAddress.port = port;
  std::string serverIds, clientIds;
  bool sent = false;
  // Bounded by a count and by real time; ends as soon as the message arrives.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int round = 0; round < 2000000 && serverIds.find("150") == std::string::npos && std::chrono::steady_clock::now() < until; ++round)
  {
    // Both peers do their work inside Receive, so the two are polled in turn in one thread until
    // the message is through.
    while (auto packet = server.Receive())
      serverIds += std::to_string(packet->data[0]) + " ";
    while (auto packet = client.Receive())
      clientIds += std::to_string(packet->data[0]) + " ";
    if (!sent && clientIds == "14 ")
    {
      const std::uint8_t message[] = {150, 1, 2, 3};
      // Sent only after 14 has arrived, since there is no connection to send on before that. The
      // result is stored in sent, so a refused send is tried again in the next round.
      sent = client.Send(message, sizeof(message), kPriorityHigh, kReliableOrdered, 3, serverAddress, false);
    }
  }
  EXPECT_EQ(clientIds, "14 ") << secure;
  EXPECT_EQ(serverIds, "17 150 ") << secure;
  EXPECT_EQ(client.IsConnectionSecured(serverAddress), secure);
  client.Shutdown(100);
  server.Shutdown(0);
  }
}
}

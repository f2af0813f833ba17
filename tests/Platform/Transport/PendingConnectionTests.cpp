// Incoming connects that are never completed: the guard's choices on a table of
// sweeps, and on 127.0.0.1 a flood of twice the slot count that an ordinary client
// gets past.
#include <algorithm>
#include <chrono>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/Transport/PendingConnectionGuard.h"
#include "Platform/Transport/TransportPeer.h"

namespace
{
struct Seen
{
  int slot;
  std::uint32_t address;
};

TEST(PendingConnectionGuard, DropsTheTimedOutThenTheOldestPastTheAddressAndSlotCaps)
{
  PendingConnectionGuard::Limits limits;
  limits.timeoutMs = 100;
  limits.perAddress = 2;
  limits.sharePercent = 50;   // of 8 slots: 4 pending at once
  const struct
  {
    std::uint32_t at;
    std::vector<Seen> pending;
    std::vector<int> dropped;
  } sweeps[] = {
      {0, {{0, 1}, {1, 1}}, {}},
      {10, {{0, 1}, {1, 1}, {2, 1}}, {1}},   // a third from address 1: one of the older two goes
      {20, {{2, 1}, {3, 2}, {4, 3}, {5, 4}}, {}},
      {30, {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}}, {2}},   // five pending of four: the oldest goes
      {125, {{3, 2}, {4, 3}, {5, 4}, {6, 5}}, {3, 4, 5}},   // waited 100 ms and more: timed out
      {126, {{6, 5}, {7, 6}}, {}},
      {231, {}, {}},   // completed or gone: forgotten, not dropped
      {232, {{6, 5}}, {}},   // a new connect in the same slot starts anew
      {331, {{6, 5}}, {}},
      {332, {{6, 5}}, {6}},
  };
  PendingConnectionGuard guard(limits);
  guard.SetSlotCount(8);
  for (const auto& sweep : sweeps)
  {
    SCOPED_TRACE(sweep.at);
    guard.BeginSweep(sweep.at);
    for (const Seen& seen : sweep.pending)
      guard.Pending(seen.slot, seen.address, 7);
    std::vector<int> dropped = guard.EndSweep();
    std::sort(dropped.begin(), dropped.end());
    EXPECT_EQ(dropped, sweep.dropped);
  }
}

TEST(PendingConnectionGuard, AnOrdinaryClientJoinsPastTwiceTheSlotCountOfConnectsNeverCompleted)
{
  constexpr int kSlots = 16;
  TransportPeer server, client;
  ASSERT_TRUE(server.Startup(kSlots, 0));
  server.SetMaximumIncomingConnections(kSlots);
  const std::uint16_t port = server.GetBoundPort();
  ASSERT_NE(port, 0);
  // The flood: ENet connects that are sent and never serviced again, so the server's
  // verifications are never acknowledged.
  ASSERT_EQ(enet_initialize(), 0);
  ENetHost* flood = enet_host_create(nullptr, 2 * kSlots, 10, 0, 0);
  ASSERT_NE(flood, nullptr);
  ENetAddress target;
  enet_address_set_host(&target, "127.0.0.1");
  target.port = port;
  for (int i = 0; i < 2 * kSlots; ++i)
    ASSERT_NE(enet_host_connect(flood, &target, 10, 0), nullptr);
  enet_host_flush(flood);
  // The server takes them in.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < settle)
    while (server.Receive() != nullptr)
    {
    }

  ASSERT_TRUE(client.Startup(2, 0));
  ASSERT_TRUE(client.Connect("127.0.0.1", port, nullptr, 0));
  std::string serverIds, clientIds;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (clientIds.find("14") == std::string::npos && std::chrono::steady_clock::now() < until)
  {
    while (auto packet = server.Receive())
      serverIds += std::to_string(packet->data[0]) + " ";
    while (auto packet = client.Receive())
      clientIds += std::to_string(packet->data[0]) + " ";
  }
  EXPECT_EQ(clientIds, "14 ") << "the client joined within a second";
  EXPECT_EQ(serverIds, "17 ");
  client.Shutdown(100);
  server.Shutdown(0);
  enet_host_destroy(flood);
  enet_deinitialize();
}
}

// Incoming connects that are never completed: the guard's choices on tables of
// admissions and sweeps, and on 127.0.0.1 a flood of twice the slot count that an
// ordinary client gets past.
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

TEST(PendingConnectionGuard, AdmitsWithinTheRoomSharedBetweenAddressesAndNeverForANewerOne)
{
  PendingConnectionGuard::Limits limits;
  limits.sharePercent = 50;   // of 24 slots: 12 pending at once
  PendingConnectionGuard guard(limits);
  guard.SetSlotCount(24);
  const struct
  {
    std::vector<std::uint32_t> pending;
    std::uint32_t address;
    bool admitted;
  } cases[] = {
      {{}, 1, true},
      {{1, 1, 1, 1, 1}, 1, true},   // alone: half the room
      {{1, 1, 1, 1, 1, 1}, 1, false},
      {{1, 1, 1, 1, 1, 1}, 2, true},   // a newcomer finds a share
      {{1, 1, 1, 1, 1, 1, 2, 2, 2, 2}, 2, false},   // two addresses: a third of the room each
      {{1, 1, 1, 1, 1, 1, 2, 2, 2, 2}, 3, true},
      {{1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 4, 5}, 6, false},   // the room is full: no one gives way
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12, true},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, false},   // many addresses: one each
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::PrintToString(c.pending) + " + " + std::to_string(c.address));
    EXPECT_EQ(guard.Admits(c.pending, c.address), c.admitted);
  }
}

TEST(PendingConnectionGuard, DropsOnlyTheConnectsPendingPastTheTimeOut)
{
  PendingConnectionGuard::Limits limits;
  limits.timeoutMs = 100;
  const struct
  {
    std::uint32_t at;
    std::vector<Seen> pending;
    std::vector<int> dropped;
  } sweeps[] = {
      {0, {{0, 1}, {1, 1}}, {}},
      {10, {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}}, {}},   // every slot pending: none goes early
      {100, {{0, 1}, {1, 1}, {2, 1}, {3, 2}}, {0, 1}},   // waited 100 ms: timed out
      {109, {{2, 1}, {3, 2}}, {}},
      {110, {{2, 1}}, {2}},
      {200, {}, {}},   // completed or gone: forgotten, not dropped
      {201, {{6, 5}}, {}},   // a new connect in a slot seen before starts anew
      {300, {{6, 5}}, {}},
      {301, {{6, 5}}, {6}},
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

// The services program as a game's makers run it: started on 127.0.0.1 over ENet, a
// host registered and listed through the master server, a server registered with the
// proxy. Bounded by a count and by real time; each wait ends as soon as its answer
// arrives.
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "Platform/Transport/DatabaseMessages.h"
#include "Platform/Transport/TransportPeer.h"

// Starts the real services executable as a child process and talks to it over real sockets with a
// bare transport peer. The child's standard output comes back through a pipe, and its ready line
// decides whether the chosen ports were usable; if not, another set of ports is tried. After that
// the test goes strictly step by step, because each request needs the answer to the one before it.
// The child is stopped and reaped by the destructor of the object that started it, also when an
// assertion ends the test early.
extern char** environ;

namespace
{
class ServicesProcess
{
public:
  // False when the program could not bind its ports or did not say it was ready.
  bool Start(std::uint16_t base)
  {
    int fds[2];
    if (pipe(fds) != 0)
      return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the write end of the pipe, so the ready line can be
    // read here.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The strings are kept in an array because argv only points into them until the spawn is done.
    const std::string ports[] = {std::to_string(base), std::to_string(base + 2), std::to_string(base + 4), std::to_string(base + 8)};
    const char* argv[] = {ZENTU_NETWORK_SERVICES_EXECUTABLE, "--master-server", ports[0].c_str(), "--facilitator", ports[1].c_str(),
                          "--connection-tester", ports[2].c_str(), "--proxy", ports[3].c_str(), nullptr};
    const int spawned = posix_spawn(&m_Pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its copy of the write end. While it stays open, read would not report
    // the end of the stream if the child exits without a word.
    close(fds[1]);
    if (spawned != 0)
    {
      close(fds[0]);
      // posix_spawn leaves the pid unspecified when it fails, so it is put back to the value the
      // destructor ignores.
      m_Pid = -1;
      return false;
    }
    std::string line;
    pollfd waiting{fds[0], POLLIN, 0};
    // The line may arrive in pieces. The five seconds count for each wait, and a child that exits
    // ends the loop through a read of 0.
    while (line.find('\n') == std::string::npos && poll(&waiting, 1, 5000) > 0)
    {
      char buffer[256];
      const ssize_t got = read(fds[0], buffer, sizeof(buffer));
      if (got <= 0)
        break;
      line.append(buffer, std::size_t(got));
    }
    close(fds[0]);
    return line.rfind("ready master-server " + ports[0], 0) == 0;
  }
  ~ServicesProcess()
  {
    // Also protects against kill with -1, which would signal every process the user may signal.
    if (m_Pid <= 0)
      return;
    kill(m_Pid, SIGTERM);
    int status = 0;
    // Reaps the child, so that no zombie is left and its ports are released before a next attempt.
    waitpid(m_Pid, &status, 0);
  }

private:
  pid_t m_Pid = -1;
};

// Receives until want returns true for a packet, within five seconds.
template<class F> bool ReceiveUntil(TransportPeer& peer, F&& want)
{
  // Packets that want turns down are consumed and lost, so waits must be made in the order the
  // answers come. Empty packets are skipped, which lets every want read data[0] unchecked.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int round = 0; round < 2000000 && std::chrono::steady_clock::now() < until; ++round)
    while (auto packet = peer.Receive())
      if (!packet->data.empty() && want(*packet))
        return true;
  return false;
}

TEST(NetworkServicesProgram, RegistersAHostListsItAndRelaysAServer)
{
  std::unique_ptr<ServicesProcess> services;
  std::uint16_t base = 0;
  for (int attempt = 0; attempt < 3 && services == nullptr; ++attempt)
  {
    // Derives the base from the process ID so that parallel runs seldom meet. It lies in 30000 to
    // 49999, so base + 8 still fits in sixteen bits. Process 1234 tries 30000 + 8638 = 38638
    // first, then 39635.
    base = std::uint16_t(30000 + (getpid() * 7 + attempt * 997) % 20000);
    auto started = std::make_unique<ServicesProcess>();
    if (started->Start(base))
      services = std::move(started);
  }
  ASSERT_NE(services, nullptr) << "the services program did not start";

  TransportPeer host;
  ASSERT_TRUE(host.Startup(4, 0));
  ASSERT_TRUE(host.Connect("127.0.0.1", base, nullptr, 0));
  TransportAddress master;
  master.SetAddressText("127.0.0.1");
  master.port = base;
  // Connect only starts the exchange; nothing can be sent to the master server before this
  // acceptance.
  ASSERT_TRUE(ReceiveUntil(host, [](const TransportPacket& p) { return p.data[0] == kMsgConnectionRequestAccepted; }));
  DatabaseClient client;
  client.Attach(&host);
  std::vector<DatabaseCellUpdate> cells(1);
  cells[0].column = "Game name";
  cells[0].type = kColumnString;
  cells[0].cell.SetString("Courtyard");
  const DatabaseProtocolVersion version{{2, 0, 0}};
  ASSERT_TRUE(client.UpdateRow(version, "zentu-test", false, 0, cells, master));
  // The row must have been stored before the table is queried, hence the wait for the answer.
  ASSERT_TRUE(ReceiveUntil(host, [](const TransportPacket& p) { return p.data[0] == 200; }));
  ASSERT_TRUE(client.QueryTable(version, "zentu-test", master));
  TransportTable table;
  ASSERT_TRUE(ReceiveUntil(host, [&table](const TransportPacket& p) {
    if (p.data[0] != kMsgDatabaseQueryReply)
      return false;
    // The table follows the one byte of message id.
    BitStream stream(p.data.data() + 1, p.data.size() - 1);
    return table.Deserialize(stream);
  }));
  ASSERT_EQ(table.GetRows().size(), 1u);
  // Only the game name was sent, yet it sits in the fifth cell: the server puts columns of its own
  // before it, and fills in the GUID of the sender next to it.
  EXPECT_EQ(table.GetRows()[0].cells[4].data, "Courtyard");
  EXPECT_EQ(table.GetRows()[0].cells[5].data, host.GetMyGUID().ToString());

  TransportAddress proxy = master;
  proxy.port = std::uint16_t(base + 8);
  ASSERT_TRUE(host.Connect("127.0.0.1", proxy.port, nullptr, 0));
  // The same peer now has two connections, so the acceptance is also matched by its sender.
  ASSERT_TRUE(ReceiveUntil(host, [&proxy](const TransportPacket& p) { return p.data[0] == kMsgConnectionRequestAccepted && p.sender == proxy; }));
  const std::uint8_t registration[] = {136, 0, 0, 0, 1};
  ASSERT_TRUE(host.Send(registration, sizeof(registration), kPriorityHigh, kReliableOrdered, 0, proxy, false));
  std::uint16_t relay = 0;
  ASSERT_TRUE(ReceiveUntil(host, [&relay](const TransportPacket& p) {
    if (p.data[0] != 136 || p.data.size() < 7)
      return false;
    // The port is in the last two of seven bytes, high byte first: 0x12, 0x34 would be 4660. The
    // size check above must come before this read.
    relay = std::uint16_t(p.data[5] << 8 | p.data[6]);
    return true;
  }));
  EXPECT_NE(relay, 0);
  host.Shutdown(100);
}
}

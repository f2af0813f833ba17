// NAT cases in network namespaces: a client behind a router namespace whose nft rules
// make a full-cone, a port-restricted or a symmetric NAT, the services in a "public"
// namespace, all over ENet in real time. The test makes the namespaces, links and
// rules itself; it needs root and nft, and skips with the reason otherwise. Sockets are
// made in their namespace by the calling thread (setns) and used from anywhere.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <unistd.h>
#include "Mono/ScriptBehaviourFixture.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkManager.h"
#include "Tools/NetworkServices/NetworkServices.h"

namespace
{
bool Shell(const std::string& command)
{
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A namespace entered by the calling thread for the scope, then left.
class InNamespace
{
public:
  explicit InNamespace(const std::string& name)
  {
    m_Home = open("/proc/self/ns/net", O_RDONLY);
    const int target = open(("/run/netns/" + name).c_str(), O_RDONLY);
    m_Entered = m_Home >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    if (target >= 0)
      close(target);
  }
  ~InNamespace()
  {
    if (m_Entered)
      setns(m_Home, CLONE_NEWNET);
    if (m_Home >= 0)
      close(m_Home);
  }
  bool Entered() const { return m_Entered; }

private:
  int m_Home = -1;
  bool m_Entered = false;
};

enum class NatKind { kFullCone, kPortRestricted, kSymmetric };

class NatNamespaceTest : public ScriptBehaviourTest
{
protected:
  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    if (geteuid() != 0)
      GTEST_SKIP() << "NAT namespaces need root";
    if (!Shell("command -v nft") || !Shell("command -v ip"))
      GTEST_SKIP() << "NAT namespaces need nft and ip";
    const std::string id = std::to_string(getpid());
    lan = "zlan" + id;
    router = "zrtr" + id;
    pub = "zpub" + id;
    const std::string a = "zl" + id, b = "zr" + id, c = "zp" + id, d = "zq" + id;
    const std::string steps[] = {
      "ip netns add " + lan, "ip netns add " + router, "ip netns add " + pub,
      "ip link add " + a + " netns " + lan + " type veth peer name " + b + " netns " + router,
      "ip link add " + c + " netns " + router + " type veth peer name " + d + " netns " + pub,
      "ip -n " + lan + " addr add 10.77.0.2/24 dev " + a, "ip -n " + router + " addr add 10.77.0.1/24 dev " + b,
      "ip -n " + router + " addr add 203.0.113.2/24 dev " + c, "ip -n " + pub + " addr add 203.0.113.1/24 dev " + d,
      "ip -n " + lan + " link set lo up", "ip -n " + router + " link set lo up", "ip -n " + pub + " link set lo up",
      "ip -n " + lan + " link set " + a + " up", "ip -n " + router + " link set " + b + " up",
      "ip -n " + router + " link set " + c + " up", "ip -n " + pub + " link set " + d + " up",
      "ip -n " + lan + " route add default via 10.77.0.1",
      "ip netns exec " + router + " sysctl -w net.ipv4.ip_forward=1",
      "ip netns exec " + router + " nft add table ip nat",
      "ip netns exec " + router + " nft 'add chain ip nat post { type nat hook postrouting priority 100 ; }'",
      "ip netns exec " + router + " nft 'add chain ip nat pre { type nat hook prerouting priority -100 ; }'",
    };
    for (const std::string& step : steps)
      if (!Shell(step))
      {
        made = true;
        GTEST_SKIP() << "could not make the namespaces: " << step;
      }
    made = true;
    publicLink = c;
  }
  void TearDown() override
  {
    for (NetworkManager* manager : managers)
      DestroyObjectImmediate(manager);
    managers.clear();
    services.reset();
    if (made)
      for (const std::string& name : {lan, router, pub})
        Shell("ip netns del " + name);
    ScriptBehaviourTest::TearDown();
  }
  bool MakeNat(NatKind kind)
  {
    const std::string nft = "ip netns exec " + router + " nft ";
    if (kind == NatKind::kSymmetric)
      return Shell(nft + "'add rule ip nat post oifname \"" + publicLink + "\" masquerade random'");
    if (!Shell(nft + "'add rule ip nat post oifname \"" + publicLink + "\" masquerade'"))
      return false;
    // A full cone: whatever arrives at the router's public address goes to the client.
    return kind != NatKind::kFullCone || Shell(nft + "'add rule ip nat pre iifname \"" + publicLink + "\" udp dport 1024-65535 dnat to 10.77.0.2'");
  }
  bool StartServices()
  {
    InNamespace in(pub);
    services = std::make_unique<NetworkServices>();
    NetworkServicesOptions options;
    options.masterServerPort = 0;
    options.proxyPort = 0;
    std::string error;
    return in.Entered() && services->Start(options, error);
  }
  NetworkManager* Make()
  {
    NetworkManager* manager = static_cast<NetworkManager*>(CreateObjectOfClass(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    TransportAddress address;
    address.SetAddressText("203.0.113.1");
    address.port = 50005;
    manager->SetFacilitatorAddress(address);
    address.port = 10737;
    manager->SetConnectionTesterAddress(address);
    managers.push_back(manager);
    return manager;
  }
  // Pumps everything until done() or five seconds of real time.
  template<class F> bool PumpUntil(F&& done)
  {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int round = 0; round < 5000000 && std::chrono::steady_clock::now() < until; ++round)
    {
      services->Update();
      for (NetworkManager* manager : managers)
        manager->NetworkUpdate();
      if (done())
        return true;
    }
    return false;
  }
  int NatTest(NatKind kind)
  {
    if (!MakeNat(kind) || !StartServices())
      return -100;
    NetworkManager* client = Make();
    int result = -1;
    {
      InNamespace in(lan);
      result = client->TestConnection(true, false);
    }
    PumpUntil([&] { return (result = client->TestConnection(true, false)) != -1; });
    return result;
  }

  std::string lan, router, pub, publicLink;
  bool made = false;
  std::unique_ptr<NetworkServices> services;
  std::vector<NetworkManager*> managers;
};

TEST_F(NatNamespaceTest, AFullConeIsFound)
{
  EXPECT_EQ(NatTest(NatKind::kFullCone), 7);
}

TEST_F(NatNamespaceTest, APortRestrictedNatIsFound)
{
  EXPECT_EQ(NatTest(NatKind::kPortRestricted), 5);
}

TEST_F(NatNamespaceTest, ASymmetricNatIsFound)
{
  EXPECT_EQ(NatTest(NatKind::kSymmetric), 6);
}

TEST_F(NatNamespaceTest, AClientBehindARestrictedNatReachesAPublicServerByItsGuid)
{
  ASSERT_TRUE(MakeNat(NatKind::kPortRestricted));
  ASSERT_TRUE(StartServices());
  NetworkManager* server = Make();
  NetworkManager* client = Make();
  {
    InNamespace in(pub);
    ASSERT_EQ(server->InitializeServer(4, 26500, true), 0);
  }
  // Known and connected both: a slow build can tell of the connection before it is made.
  TransportAddress serverAddress;
  serverAddress.SetAddressText("203.0.113.1");
  serverAddress.port = 26500;
  ASSERT_TRUE(PumpUntil([&] {
    return services->GetFacilitator().GetKnownPeerCount() == 1 && services->GetFacilitator().GetPeer().IsConnected(serverAddress);
  }));
  {
    InNamespace in(lan);
    ASSERT_EQ(client->ConnectToGuid(server->GetPeer().GetMyGUID(), 0, ""), 0);
  }
  EXPECT_TRUE(PumpUntil([&] { return client->IsClient() && server->GetConnectionCount() == 1; }));
  // The server sees the client at the router's public address.
  EXPECT_EQ(server->GetPlayerIPAddress(1), "203.0.113.2");
}
}

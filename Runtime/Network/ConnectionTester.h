#pragma once
// The client of the connection tester service: its own transport peer with the NAT
// type detection plug-in, a phase (0 idle, 1 NAT type test, 2 public address test),
// the result scripts poll (-2 error, -1 undetermined, 2 to 8 the outcomes) and the
// time the attempt started. The network manager owns it, polls it every frame and
// caches its result. Main thread only.

#include <cstdint>
#include <memory>
#include "Platform/Transport/NatTypeDetectionClient.h"
#include "Platform/Transport/TransportPeer.h"

class NetworkManager;

class ConnectionTester
{
public:
  static constexpr std::uint64_t kTimeoutMs = 60000;

  ConnectionTester(NetworkManager& manager, const TransportAddress& address, TransportClock clock);
  ~ConnectionTester();
  ConnectionTester(const ConnectionTester&) = delete;
  ConnectionTester& operator=(const ConnectionTester&) = delete;

  int RunTest(bool forceNATTest);
  int Update();
  void RequestTest();
  // The public address test reached the server: the test ends with 2.
  void FinishTest(int result);
  void SetAddress(const TransportAddress& address);
  const TransportAddress& GetAddress() const { return m_Address; }
  int GetResult() const { return m_Result; }
  int GetPhase() const { return m_Phase; }
  TransportPeer& GetPeer() { return *m_Peer; }
  // Handles one packet of the tester's peer as Update does (tests feed it).
  void HandlePacket(const TransportPacket& packet);

private:
  std::uint64_t Now() const;
  NetworkManager& m_Manager;
  int m_Result = -1;
  int m_Phase = 0;
  std::unique_ptr<TransportPeer> m_Peer;
  NatTypeDetectionClient m_Detection;
  TransportAddress m_Address;
  std::uint64_t m_StartTime = 0;
  TransportClock m_Clock;
};

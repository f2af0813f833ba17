/*
 * Asks a remote tester service what kind of NAT this machine is behind, or whether a server on a
 * public address can be reached from outside. RunTest opens the connection and sets the phase, 1
 * for the NAT test and 2 for the public address test. The caller then keeps calling Update, which
 * hands waiting packets to HandlePacket; once connected, RequestTest sends the request for that
 * phase. The result is -1 while undecided, -2 on failure and otherwise the outcome, and phase 0
 * means that no test is running.
 */
#include "Runtime/Network/ConnectionTester.h"
#include <chrono>
#include "Platform/Transport/NatProtocol.h"
#include "Platform/Transport/ServiceMessages.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

// The do-while form makes the macro a single statement, and text is built only when the debug
// level lets it be logged.
#define TesterLogInfo(text) do { if (m_Manager.GetDebugLevel() >= 1) LogString(text); } while (0)

ConnectionTester::ConnectionTester(NetworkManager& manager, const TransportAddress& address, TransportClock clock)
  : m_Manager(manager), m_Peer(std::make_unique<TransportPeer>(clock)), m_Address(address), m_Clock(clock)
{
  ResolveAddress(m_Address, nullptr, nullptr,
                 "Cannot resolve connection tester address, you must be connected to the internet before performing this or set the address to something accessible to you.");
  m_Peer->AttachPlugin(&m_Detection);
}

ConnectionTester::~ConnectionTester()
{
  // The plugin is a member of this object, so the peer must let go of it before both are
  // destroyed.
  m_Peer->DetachPlugin(&m_Detection);
  m_Peer->Shutdown(0);
}

std::uint64_t ConnectionTester::Now() const
{
  if (m_Clock != nullptr)
    return m_Clock();
  using namespace std::chrono;
  // A steady clock keeps changes of the system time from cutting a test short or stretching it.
  return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ConnectionTester::SetAddress(const TransportAddress& address)
{
  m_Address = address;
  // Undecided with phase 0 is the state from which RunTest starts afresh, so a test against the
  // old address is dropped.
  m_Result = -1;
  m_Phase = 0;
  m_Peer->Shutdown(200);
}

int ConnectionTester::RunTest(bool forceNATTest)
{
  const std::uint64_t now = Now();
  // After a failure, calls keep returning -2 until kTimeoutMs has passed since m_StartTime, which
  // holds back repeated attempts.
  if (m_Result == -2)
  {
    if (now - m_StartTime <= kTimeoutMs)
      return -2;
    m_Result = -1;
    m_StartTime = now;
  }
  // A test is under way, so polling through RunTest does not start a second one.
  if (m_Result == -1 && m_Phase > 0)
    return -1;
  if (!m_Peer->IsActive() && !m_Peer->Startup(2, 0))
  {
    ErrorString("Failed to initialize network connection before NAT test.");
    return -2;
  }
  m_StartTime = now;
  const std::string text = m_Address.ToString();
  if (!m_Manager.QueryPublicAddress() || forceNATTest)
  {
    if (!m_Peer->IsConnected(m_Address))
    {
      TesterLogInfo(FormatToString("Connecting to connection tester at %s", text.c_str()));
      if (!m_Peer->Connect(m_Address.ToString(false).c_str(), m_Address.port, nullptr, 0))
      {
        ErrorString("Failed to connect to connection tester during NAT test.");
        return -2;
      }
    }
    m_Phase = 1;
  }
  else
  {
    TesterLogInfo("Starting public address connection test.");
    // Only a server can be connected to from outside, so anything else gets result 4 at once,
    // without contacting the tester.
    if (!m_Manager.IsServer())
    {
      m_Result = 4;
      m_Phase = 0;
      m_Peer->Shutdown(200);
      return 4;
    }
    if (!m_Peer->Connect(m_Address.ToString(false).c_str(), m_Address.port, nullptr, 0))
    {
      ErrorString("Failed to connect the connection tester.");
      return -2;
    }
    m_Phase = 2;
  }
  m_Result = -1;
  return -1;
}

void ConnectionTester::FinishTest(int result)
{
  m_Result = result;
  m_Phase = 0;
  m_Peer->Shutdown(200);
}

int ConnectionTester::Update()
{
  // The limit covers the whole test, counted from RunTest, and not the silence since the last
  // packet.
  if (m_Phase > 0 && Now() - m_StartTime > kTimeoutMs)
  {
    LogString("Timeout during connection test");
    m_Phase = 0;
    return -2;
  }
  if (!m_Peer->IsActive() || m_Phase == 0)
    return m_Result;
  // The peer is checked again each round because HandlePacket may shut it down when a packet ends
  // the test.
  while (m_Peer->IsActive())
  {
    std::unique_ptr<TransportPacket> packet = m_Peer->Receive();
    if (packet == nullptr)
      break;
    HandlePacket(*packet);
  }
  return m_Result;
}

void ConnectionTester::HandlePacket(const TransportPacket& packet)
{
  if (packet.data.empty())
    return;
  const std::string text = m_Address.ToString();
  switch (packet.data[0])
  {
    case kMsgConnectionRequestAccepted:
      RequestTest();
      return;
    case kMsgConnectionAttemptFailed:
      TesterLogInfo(FormatToString("Failed to connect to connection tester at %s", text.c_str()));
      FinishTest(-2);
      return;
    case kMsgAlreadyConnected:
      TesterLogInfo("Already connected to connection tester, attempting to trigger new test.");
      RequestTest();
      return;
    case kMsgNoFreeIncomingConnections:
      ErrorString("The connection tester is not accepting new connections, test finished.");
      FinishTest(-2);
      return;
    case kMsgDisconnectionNotification:
      TesterLogInfo("Disconnected from connection tester.");
      FinishTest(-2);
      return;
    case kMsgConnectionLost:
      ErrorString("Lost connection to connection tester.");
      FinishTest(-2);
      return;
    case kMsgConnectionBanned:
      TesterLogInfo("The connection tester has banned this connection.");
      FinishTest(-2);
      return;
    case kMsgNatTypeDetectionResult:
    {
      // The code byte must be there: a bare id is not a NAT type.
      static const int kResults[] = {2, 7, 8, 5, 6};
      // A packet without the code byte gives -1, which falls outside the table and ends as -2. A
      // code of 1 gives result 7.
      const int code = packet.data.size() >= 2 ? packet.data[1] : -1;
      if (code >= 0 && code <= 4)
        m_Result = kResults[code];
      else
      {
        m_Result = -2;
        ErrorString("Connection Tester returned invalid NAT type.");
      }
      m_Phase = 0;
      m_Peer->Shutdown(200);
      return;
    }
    case kMsgTesterConnectBackFailed:
      FinishTest(3);
      return;
    case kMsgTesterConnectBackRefused:
      // A server that refused the tester by its password (or a full one) was reached.
      FinishTest(2);
      return;
    default:
      TesterLogInfo(FormatToString("Received invalid message type %d from connection tester at %s", int(packet.data[0]), text.c_str()));
      return;
  }
}

// Called once the tester is connected; the phase chosen in RunTest decides what is asked. The NAT
// answer arrives later as a kMsgNatTypeDetectionResult packet.
void ConnectionTester::RequestTest()
{
  if (m_Phase == 1)
  {
    TesterLogInfo("Starting NAT connection test.");
    m_Detection.DetectNATType(*m_Peer, m_Address);
    return;
  }
  // This is the port of the manager's own server, not that of the peer used for testing, because
  // the server is what the tester has to reach.
  const int port = m_Manager.GetLocalPort();
  BitStream request;
  request.Write<std::uint8_t>(kMsgTesterPublicAddressTest);
  request.Write<std::uint32_t>(std::uint32_t(port));
  m_Peer->Send(request, kPriorityHigh, kReliable, 0, m_Address, false);
  TesterLogInfo(FormatToString("Connection Tester requesting test on external IP and port %d", port));
}

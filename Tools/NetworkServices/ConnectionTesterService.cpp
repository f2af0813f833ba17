/*
 * Answers two kinds of request from connected clients: whether a server can be reached from
 * outside, and what kind of NAT the client is behind. Requests arrive in HandlePacket and leave an
 * entry in one of two lists; later packets, a datagram on the third port or a deadline passing in
 * Update settle the entry. The main peer carries requests and results, the second only sends
 * probes, and the third only listens for replies.
 */
#include "Tools/NetworkServices/ConnectionTesterService.h"
#include "Platform/Transport/NatProtocol.h"

class ConnectionTesterService::SecondPortListener : public TransportPlugin
{
public:
  explicit SecondPortListener(ConnectionTesterService& owner) : m_Owner(owner) {}
  void OnDatagram(TransportPeer&, const TransportAddress& from, const std::uint8_t* data, std::size_t size) override
  {
    BitStream stream(data, size);
    std::uint8_t kind = 0;
    std::uint64_t nonce = 0;
    // Datagrams of another kind, or too short to hold the nonce, are ignored.
    if (stream.Read(kind) && kind == kNatDatagramTypeReply && stream.Read(nonce))
      m_Owner.ReplyArrived(from, nonce);
  }

private:
  ConnectionTesterService& m_Owner;
};

ConnectionTesterService::ConnectionTesterService(TransportClock clock)
  : NetworkService(clock), m_Second(std::make_unique<TransportPeer>(clock)), m_Third(std::make_unique<TransportPeer>(clock)),
    m_Listener(std::make_unique<SecondPortListener>(*this))
{
  // Only the third peer gets the listener, since replies are expected on that port alone.
  m_Third->AttachPlugin(m_Listener.get());
}

ConnectionTesterService::~ConnectionTesterService()
{
  // The listener is declared after the peers and so destroyed before them; detaching it first
  // keeps the third peer from holding a dead pointer.
  m_Third->DetachPlugin(m_Listener.get());
}

bool ConnectionTesterService::Start(std::uint16_t port, int maxConnections)
{
  if (!NetworkService::Start(port, maxConnections))
    return false;
  // Port 0 is passed on as 0 to all three peers instead of becoming 1 and 2. If either extra port
  // fails, everything already started is shut down again.
  if (!m_Second->Startup(1, port == 0 ? 0 : std::uint16_t(port + 1)) || !m_Third->Startup(1, port == 0 ? 0 : std::uint16_t(port + 2)))
  {
    Stop();
    return false;
  }
  return true;
}

void ConnectionTesterService::Stop()
{
  m_Second->Shutdown(0);
  m_Third->Shutdown(0);
  NetworkService::Stop();
}

void ConnectionTesterService::Update()
{
  // Both extra peers are drained before any deadline is tested, so a reply that is already waiting
  // still counts.
  while (m_Second->Receive()) {}
  while (m_Third->Receive()) {}
  NetworkService::Update();
  const std::uint64_t now = m_Peer->GetTime();
  for (std::size_t i = 0; i < m_Detections.size(); ++i)
  {
    Detection& detection = m_Detections[i];
    if (now < detection.deadline)
      continue;
    // A detection begun at time 1000 asks for the third-port datagram at 1500 and, with no reply,
    // ends as symmetric at 2000, if Update runs at those moments.
    if (detection.step == 1)
    {
      // The probe from the second port did not get through: ask for a datagram to the third.
      detection.step = 3;
      detection.deadline = now + kStepMs;
      BitStream ask;
      ask.Write<std::uint8_t>(kMsgNatTypeSendProbe);
      // The bound port is sent, as it cannot be worked out from the main port when that was
      // started as 0.
      ask.Write<std::uint16_t>(GetThirdPort());
      SendTo(ask, detection.client);
    }
    else
    {
      const TransportAddress client = detection.client;
      Finish(client, kNatSymmetric);
      // Finish has erased an element of the list being walked, so the loop ends here; other
      // expired detections wait for the next Update.
      return;
    }
  }
}

void ConnectionTesterService::HandlePacket(const TransportPacket& packet)
{
  BitStream stream(packet.data.data(), packet.data.size());
  stream.IgnoreBytes(1);
  switch (packet.data[0])
  {
    case kMsgTesterPublicAddressTest:
    {
      std::uint32_t port = 0;
      // The port arrives as 32 bits, so the range is checked before it is narrowed to 16.
      if (!stream.Read(port) || port == 0 || port > 65535)
      {
        BitStream failed;
        failed.Write<std::uint8_t>(kMsgTesterConnectBackFailed);
        SendTo(failed, packet.sender);
        return;
      }
      // Only the asking address is ever connected to.
      TransportAddress target = packet.sender;
      target.port = std::uint16_t(port);
      target.systemIndex = 0xFFFF;
      // Entered before connecting, so the outcome can be matched to its asker. If Connect refuses
      // at once, the entry just added is the last one and is taken off again.
      m_ConnectBacks.emplace_back(target, packet.sender);
      if (!m_Peer->Connect(target.ToString(false).c_str(), target.port, nullptr, 0, 4, 500))
      {
        m_ConnectBacks.pop_back();
        BitStream failed;
        failed.Write<std::uint8_t>(kMsgTesterConnectBackFailed);
        SendTo(failed, packet.sender);
      }
      Note("Connecting back to " + target.ToString() + " for " + packet.sender.ToString());
      return;
    }
    case kMsgConnectionRequestAccepted:
    case kMsgConnectionAttemptFailed:
    case kMsgAlreadyConnected:
    case kMsgNoFreeIncomingConnections:
    case kMsgInvalidPassword:
    {
      // The outcome comes from the game server's address, which is looked up to find who asked. An
      // outcome matching no entry is ignored.
      for (std::size_t i = 0; i < m_ConnectBacks.size(); ++i)
        if (m_ConnectBacks[i].first == packet.sender)
        {
          const TransportAddress asker = m_ConnectBacks[i].second;
          m_ConnectBacks.erase(m_ConnectBacks.begin() + std::ptrdiff_t(i));
          if (packet.data[0] == kMsgConnectionRequestAccepted)
          {
            // The server saw the tester connect: that is its answer.
            m_Peer->CloseConnection(packet.sender, true);
            break;
          }
          // A refusal by password or for want of a slot came from the server, which was
          // reached; the server itself never hears of the tester then, so the asker is told.
          const bool reached = packet.data[0] == kMsgNoFreeIncomingConnections || packet.data[0] == kMsgInvalidPassword;
          BitStream answer;
          answer.Write<std::uint8_t>(reached ? kMsgTesterConnectBackRefused : kMsgTesterConnectBackFailed);
          SendTo(answer, asker);
          break;
        }
      return;
    }
    case kMsgNatTypeDetectionRequest:
      StartDetection(packet);
      return;
    case kMsgNatTypeProbeReceived:
    {
      std::uint8_t step = 0;
      if (stream.Read(step) && step == 1)
        Finish(packet.sender, kNatFullCone);
      return;
    }
    case kMsgDisconnectionNotification:
    case kMsgConnectionLost:
      for (std::size_t i = 0; i < m_Detections.size(); ++i)
        if (m_Detections[i].client == packet.sender)
        {
          // A client that has left must not get a result from a later deadline.
          m_Detections.erase(m_Detections.begin() + std::ptrdiff_t(i));
          break;
        }
      return;
    default:
      return;
  }
}

void ConnectionTesterService::StartDetection(const TransportPacket& packet)
{
  BitStream stream(packet.data.data(), packet.data.size());
  std::uint64_t nonce = 0;
  std::uint16_t boundPort = 0;
  std::uint8_t count = 0;
  // Each address takes 32 bits, so a count of 3 needs 96 unread bits. A malformed request is
  // dropped without an answer.
  if (!stream.IgnoreBytes(1) || !stream.Read(nonce) || !stream.Read(boundPort) || !stream.Read(count) ||
      stream.GetNumberOfUnreadBits() / 32 < count)
    return;
  bool sameAddress = false;
  for (std::uint8_t i = 0; i < count; ++i)
  {
    std::uint32_t word = 0;
    stream.Read(word);
    sameAddress = sameAddress || word == packet.sender.address;
  }
  for (std::size_t i = 0; i < m_Detections.size(); ++i)
    if (m_Detections[i].client == packet.sender)
      m_Detections.erase(m_Detections.begin() + std::ptrdiff_t(i));
  // Both must match: the right address with another port still means something translated the
  // connection on its way.
  if (sameAddress && boundPort == packet.sender.port)
  {
    Finish(packet.sender, kNatNone);
    return;
  }
  Detection detection;
  detection.client = packet.sender;
  detection.nonce = nonce;
  detection.step = 1;
  detection.deadline = m_Peer->GetTime() + kStepMs;
  m_Detections.push_back(detection);
  BitStream probe;
  probe.Write<std::uint8_t>(kNatDatagramTypeProbe);
  // The step number, which HandlePacket expects back as 1 when the client reports that the probe
  // arrived.
  probe.Write<std::uint8_t>(1);
  probe.Write<std::uint64_t>(nonce);
  m_Second->SendPluginDatagram(packet.sender, probe.GetData(), probe.GetNumberOfBytesUsed());
  Note("NAT type detection for " + packet.sender.ToString());
}

void ConnectionTesterService::ReplyArrived(const TransportAddress& from, std::uint64_t nonce)
{
  // The source port is left out of the match because it is what is being measured. Step 3 is
  // required, so a reply before the tester has asked for one changes nothing.
  for (const Detection& detection : m_Detections)
    if (detection.step == 3 && detection.nonce == nonce && detection.client.address == from.address)
    {
      const TransportAddress client = detection.client;
      // If the client is connected from port 40000, a reply from 40000 means port-restricted and
      // one from 40001 symmetric.
      Finish(client, from.port == client.port ? kNatPortRestricted : kNatSymmetric);
      return;
    }
}

// Sends the result even when no detection is listed, which the no-NAT answer relies on. The client
// is still used after the erase, so callers pass a copy and never a reference into m_Detections.
void ConnectionTesterService::Finish(const TransportAddress& client, std::uint8_t code)
{
  for (std::size_t i = 0; i < m_Detections.size(); ++i)
    if (m_Detections[i].client == client)
    {
      m_Detections.erase(m_Detections.begin() + std::ptrdiff_t(i));
      break;
    }
  BitStream result;
  result.Write<std::uint8_t>(kMsgNatTypeDetectionResult);
  result.Write<std::uint8_t>(code);
  SendTo(result, client);
  Note("NAT type of " + client.ToString() + ": " + std::to_string(code));
}

/*
 * Answers the tester's questions so that the tester can work out the NAT type; no type is decided
 * here. DetectNATType starts a run with a fresh nonce, OnDatagram reports probes that carry it,
 * and OnReceive sends the datagram the tester asks for. The run lasts until the tester's result
 * comes, and outside a run probes and requests have no effect.
 */
#include "Platform/Transport/NatTypeDetectionClient.h"
#include <random>
#include "Platform/Transport/HostAddresses.h"
#include "Platform/Transport/NatProtocol.h"

// A new call replaces the nonce, so late probes of an earlier run no longer match. The peer must
// already be connected to the tester, or the send returns false.
bool NatTypeDetectionClient::DetectNATType(TransportPeer& peer, const TransportAddress& tester)
{
  std::random_device device;
  m_Nonce = (std::uint64_t(device()) << 32) ^ device();
  m_Tester = tester;
  m_Running = true;
  BitStream request;
  request.Write<std::uint8_t>(kMsgNatTypeDetectionRequest);
  request.Write<std::uint64_t>(m_Nonce);
  request.Write<std::uint16_t>(peer.GetBoundPort());
  std::vector<std::uint32_t> words;
  for (const std::string& text : GetHostIPv4Addresses())
  {
    TransportAddress address;
    // At most 16 addresses are listed, which keeps the count within its single byte; text that
    // does not parse is left out.
    if (address.SetAddressText(text.c_str()) && words.size() < 16)
      words.push_back(address.address);
  }
  request.Write<std::uint8_t>(std::uint8_t(words.size()));
  for (std::uint32_t word : words)
    request.Write<std::uint32_t>(word);
  return peer.Send(request, kPriorityHigh, kReliableOrdered, 0, tester, false);
}

// The result ends the run but is not kept, so it still reaches the application. A probe request is
// kept even when it is ignored: no run, another sender or no port in it.
bool NatTypeDetectionClient::OnReceive(TransportPeer& peer, const TransportPacket& packet)
{
  if (packet.data.empty())
    return false;
  const std::uint8_t id = packet.data[0];
  if (id == kMsgNatTypeDetectionResult && packet.sender == m_Tester)
    m_Running = false;
  if (id != kMsgNatTypeSendProbe)
    return false;
  BitStream stream(packet.data.data(), packet.data.size());
  std::uint16_t port = 0;
  if (!m_Running || packet.sender != m_Tester || !stream.IgnoreBytes(1) || !stream.Read(port))
    return true;
  BitStream reply;
  reply.Write<std::uint8_t>(kNatDatagramTypeReply);
  reply.Write<std::uint64_t>(m_Nonce);
  // The same address as the tester's connection with just the port exchanged. The nonce in the
  // datagram lets the tester match it to this run.
  TransportAddress to = m_Tester;
  to.port = port;
  peer.SendPluginDatagram(to, reply.GetData(), reply.GetNumberOfBytesUsed());
  return true;
}

void NatTypeDetectionClient::OnDatagram(TransportPeer& peer, const TransportAddress&, const std::uint8_t* data, std::size_t size)
{
  BitStream stream(data, size);
  std::uint8_t kind = 0, step = 0;
  std::uint64_t nonce = 0;
  // The reads run left to right as step and nonce follow the kind byte, and a datagram that is too
  // short fails at the first missing field. Other plug-ins' datagrams pass here too and stop at
  // the kind.
  if (!m_Running || !stream.Read(kind) || kind != kNatDatagramTypeProbe || !stream.Read(step) || !stream.Read(nonce) || nonce != m_Nonce)
    return;
  BitStream report;
  report.Write<std::uint8_t>(kMsgNatTypeProbeReceived);
  report.Write<std::uint8_t>(step);
  peer.Send(report, kPriorityHigh, kReliableOrdered, 0, m_Tester, false);
}

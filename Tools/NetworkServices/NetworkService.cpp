/*
 * Gives the services their shared packet loop, sending and console output; a derived class
 * supplies HandlePacket.
 */
#include "Tools/NetworkServices/NetworkService.h"
#include <cstdio>

bool NetworkService::Start(std::uint16_t port, int maxConnections)
{
  if (!m_Peer->Startup(maxConnections, port))
    return false;
  m_Peer->SetMaximumIncomingConnections(maxConnections);
  return true;
}

void NetworkService::Update()
{
  while (std::unique_ptr<TransportPacket> packet = m_Peer->Receive())
    if (!packet->data.empty())
      HandlePacket(*packet);
}

bool NetworkService::SendTo(const BitStream& stream, const TransportAddress& target)
{
  // All answers share ordered channel 0, so a peer receives them in the order they were sent.
  return m_Peer->Send(stream, kPriorityHigh, kReliableOrdered, 0, target, false);
}

void NetworkService::Note(const std::string& text) const
{
  if (m_Verbose)
    std::fprintf(stdout, "%s\n", text.c_str());
}

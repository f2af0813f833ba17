/*
 * Chooses the link for new peers: the installed factory's, or ENet's when none is set. The factory
 * is not owned and must live while installed.
 */
#include "Platform/Transport/TransportHost.h"
#include <atomic>
#include "Platform/Transport/EnetTransportHost.h"

namespace
{
  constinit std::atomic<const TransportHostFactory*> g_HostFactory{nullptr};
}

const TransportHostFactory* SetTransportHostFactory(const TransportHostFactory* factory)
{
  return g_HostFactory.exchange(factory);
}

std::unique_ptr<TransportHost> CreateTransportHost()
{
  if (const TransportHostFactory* factory = g_HostFactory.load())
    return factory->CreateHost();
  return std::make_unique<EnetTransportHost>();
}

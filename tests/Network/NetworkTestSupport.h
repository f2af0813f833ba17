#pragma once
// Network managers on the in-memory loopback link, each with the test's clock; the
// link replaces the transport's factory while they live and they are destroyed together.
#include <vector>
#include "Platform/Transport/LoopbackTransportHost.h"
#include "Runtime/Application/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GameObjects/ObjectDestruction.h"
#include "Runtime/Network/NetworkManager.h"

class LoopbackManagers
{
public:
  explicit LoopbackManagers(TransportClock clock) : m_Clock(clock), m_Previous(SetTransportHostFactory(&network)) {}
  ~LoopbackManagers()
  {
    for (NetworkManager* manager : managers)
      DestroyObjectImmediate(manager);
    SetTransportHostFactory(m_Previous);
  }
  LoopbackManagers(const LoopbackManagers&) = delete;
  LoopbackManagers& operator=(const LoopbackManagers&) = delete;

  NetworkManager* Make()
  {
    NetworkManager* manager = static_cast<NetworkManager*>(CreateObjectOfClass(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->SetClock(m_Clock);
    managers.push_back(manager);
    return manager;
  }

  LoopbackNetwork network;
  std::vector<NetworkManager*> managers;

private:
  TransportClock m_Clock;
  const TransportHostFactory* m_Previous;
};

// One network step of every manager, each with itself in the slot (views reach "the"
// manager through it): the server's through the player loop's step, the others'
// directly. The server is left in the slot.
inline void StepManagers(const std::vector<NetworkManager*>& managers, NetworkManager* server)
{
  for (NetworkManager* manager : managers)
  {
    SetManagerInSlot(kNetworkManager, manager);
    if (manager == server)
      RunPlayerLoopStep(kStepNetworkUpdate);
    else
      manager->NetworkUpdate();
  }
  SetManagerInSlot(kNetworkManager, server);
}

#pragma once
// The one shape of a hook: a slot through which a lower layer reaches a service a
// higher layer installs (the persistent manager, the scripting host, the time
// manager, ...). The lower layer declares the service's interface and one slot,
// reached through its Set/Get pair; the higher layer installs an object that
// outlives the installation and installs null before it goes away. An empty slot
// means "no such service", a case every caller handles.
//
//   // Runtime/GameCode/GameTimeSource.cpp
//   constinit ServiceSlot<const GameTimeSource> g_TimeSource;
//   void SetGameTimeSource(const GameTimeSource* source) { g_TimeSource.Install(source); }
//
// A slot has no constructor to run, so it may be used during static
// initialisation. Installing and reading are atomic: any thread may read a slot;
// the service's own header says which threads may call it. Function-pointer hooks
// use a function type: ServiceSlot<bool()>.

#include <atomic>

template<class Service>
class ServiceSlot
{
public:
  constexpr ServiceSlot() = default;
  // A slot that starts with a built-in service (a default the tests may replace).
  constexpr explicit ServiceSlot(Service* initial) : m_Service{initial} {}
  ServiceSlot(const ServiceSlot&) = delete;
  ServiceSlot& operator=(const ServiceSlot&) = delete;

  // Null uninstalls. Returns what was installed before, so it can be put back.
  Service* Install(Service* service) { return m_Service.exchange(service, std::memory_order_acq_rel); }
  Service* Get() const { return m_Service.load(std::memory_order_acquire); }

private:
  std::atomic<Service*> m_Service{nullptr};
};

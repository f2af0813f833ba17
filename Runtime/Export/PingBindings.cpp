// The script class Ping: its native PingObject in the managed object's first field,
// run one at a time by the network manager's ping thread.
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/PingObject.h"

namespace
{
  PingObject*& NativeOf(MonoObject* self)
  {
    return *static_cast<PingObject**>(BoxedValueAddress(self));
  }

  // A destroyed ping has no time or address to read: the empty NullReferenceException
  // instead of a read through null.
  PingObject* PingOrRaise(MonoObject* self)
  {
    PingObject* ping = self != nullptr ? NativeOf(self) : nullptr;
    if (ping == nullptr)
      RaiseNullReferenceException();
    return ping;
  }

  void ConstructCall(MonoObject* self, MonoString* address)
  {
    PingObject* ping;
    {
      EngineString text = MonoStringToEngineString(address);
      ping = new PingObject(text);
    }
    NativeOf(self) = ping;
    if (NetworkManager* manager = GetNetworkManagerPtr())
      manager->QueuePing(ping);
  }

  void DestroyPingCall(MonoObject* self)
  {
    PingObject* ping = NativeOf(self);
    NativeOf(self) = nullptr;
    if (ping != nullptr)
      ping->Release();
  }

  bool GetIsDoneCall(MonoObject* self)
  {
    PingObject* ping = NativeOf(self);
    return ping != nullptr && ping->IsDone();
  }

  int GetTimeCall(MonoObject* self) { return PingOrRaise(self)->GetTime(); }

  MonoString* GetIPCall(MonoObject* self)
  {
    const EngineString ip = PingOrRaise(self)->GetIP();
    return CreateMonoStringFromEngineString(ip);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.Ping::.ctor", &ConstructCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Ping::DestroyPing", &DestroyPingCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Ping::get_isDone", &GetIsDoneCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Ping::get_time", &GetTimeCall);
REGISTER_INTERNAL_CALL("ZentuEngine.Ping::get_ip", &GetIPCall);

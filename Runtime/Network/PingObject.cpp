/*
 * Runs one blocking echo for a shared ping object, publishes the outcome through its locking
 * setters and then gives back the run's reference, which may delete the object.
 */
#include "Runtime/Network/PingObject.h"
#include <string>
#include "Platform/Transport/IcmpEcho.h"
#include "Runtime/Utilities/LogAssert.h"

void PingObject::Release()
{
  bool last = false;
  {
    Mutex::AutoLock lock(m_Lock);
    last = --m_References == 0;
  }
  // Deleting waits until the scope above has unlocked m_Lock, because the mutex is a member and is
  // destroyed with the object.
  if (last)
    delete this;
}

void Ping(PingObject* ping)
{
  ping->SetTime(-1);
  ping->SetIsDone(false);
  const EngineString ip = ping->GetIP();
  std::string error;
  const int time = SendIcmpEcho(ip.c_str(), 56, 1000, error);
  if (time >= 0)
  {
    ping->SetIsDone(true);
    ping->SetTime(time);
  }
  else if (error == "socket")
    ConsolePrintf("Ping: Error creating icmp handle\n");
  else
    ConsolePrintf("Ping: Error performing ICMP transmission. Possibly because of a timeout\n");
  ping->Release();
}

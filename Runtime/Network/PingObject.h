#pragma once
// The native object behind one script Ping: the target address, the reply time
// (-1 until a reply came) and whether one came, each behind the object's lock, since
// the network manager's ping thread writes them while scripts read them. Reference
// counted: the script's handle and a queued or running ping each hold one.

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/EngineString.h"

class PingObject
{
public:
  explicit PingObject(const EngineString& ip) : m_IP(ip) {}
  PingObject(const PingObject&) = delete;
  PingObject& operator=(const PingObject&) = delete;

  int GetTime() { Mutex::AutoLock lock(m_Lock); return m_Time; }
  void SetTime(int time) { Mutex::AutoLock lock(m_Lock); m_Time = time; }
  bool IsDone() { Mutex::AutoLock lock(m_Lock); return m_IsDone; }
  void SetIsDone(bool done) { Mutex::AutoLock lock(m_Lock); m_IsDone = done; }
  EngineString GetIP() { Mutex::AutoLock lock(m_Lock); return m_IP; }

  void Retain() { Mutex::AutoLock lock(m_Lock); ++m_References; }
  // The last release deletes the object.
  void Release();

private:
  ~PingObject() = default;
  Mutex m_Lock;
  int m_Time = -1;
  bool m_IsDone = false;
  EngineString m_IP;
  int m_References = 1;
};

// One echo to the object's address (1000 ms at most), then the run's reference is released.
void Ping(PingObject* ping);

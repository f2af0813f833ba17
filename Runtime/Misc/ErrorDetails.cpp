/*
 * Gathers error text in one process-wide string, guarded by a mutex; both LogErrorDetail overloads
 * end in the same locked append.
 */
#include "Runtime/Misc/ErrorDetails.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
  Mutex& DetailsMutex()
  {
    static Mutex* s_Mutex = ENGINE_NEW(Mutex, kMemPermanent);   // lives to process exit
    return *s_Mutex;
  }

  // Callers hold DetailsMutex while they use the returned reference.
  EngineString& Details()
  {
    static EngineString* s_Details = ENGINE_NEW(EngineString, kMemPermanent);
    return *s_Details;
  }
}

void LogErrorDetail(const EngineString& text)
{
  Mutex::AutoLock lock(DetailsMutex());
  EngineString& details = Details();
  details += text;
  if (details.empty() || details.back() != '\n')
    details += '\n';
}

void LogErrorDetail(const char* text)
{
  LogErrorDetail(MakeEngineString(text != nullptr ? text : ""));
}

EngineString GetErrorDetails()
{
  // The return value is copied before the lock is released.
  Mutex::AutoLock lock(DetailsMutex());
  return Details();
}

void ClearErrorDetails()
{
  Mutex::AutoLock lock(DetailsMutex());
  Details().clear();
}

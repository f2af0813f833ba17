#include "Runtime/Utilities/ErrorDetails.h"
#include <mutex>
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
  std::mutex& DetailsMutex()
  {
    static std::mutex* s_Mutex = ENGINE_NEW(std::mutex, kMemPermanent);   // lives to process exit
    return *s_Mutex;
  }

  EngineString& Details()
  {
    static EngineString* s_Details = ENGINE_NEW(EngineString, kMemPermanent);
    return *s_Details;
  }
}

void LogErrorDetail(const EngineString& text)
{
  std::lock_guard<std::mutex> lock(DetailsMutex());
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
  std::lock_guard<std::mutex> lock(DetailsMutex());
  return Details();
}

void ClearErrorDetails()
{
  std::lock_guard<std::mutex> lock(DetailsMutex());
  Details().clear();
}

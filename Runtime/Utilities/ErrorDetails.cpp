#include "Runtime/Utilities/ErrorDetails.h"

#include <mutex>

namespace
{
  std::mutex& DetailsLock()
  {
    static std::mutex* lock = new std::mutex();
    return *lock;
  }
  EngineString& Details()
  {
    static EngineString* details = new EngineString();
    return *details;
  }
}

void LogErrorDetail(const char* text)
{
  std::lock_guard<std::mutex> lock(DetailsLock());
  Details() += text != nullptr ? text : "";
  Details() += '\n';
}

EngineString GetErrorDetails()
{
  std::lock_guard<std::mutex> lock(DetailsLock());
  return Details();
}

void ClearErrorDetails()
{
  std::lock_guard<std::mutex> lock(DetailsLock());
  Details().clear();
}

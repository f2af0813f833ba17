#pragma once
// The tests' one log capture: collects the text of the log entries made while it
// is alive, through a log listener, so test failure output still reaches the
// console. The listener is installed by the outermost capture and removed with
// it, so a test that clears the listeners does not lose it for later tests;
// captures nest, the innermost one collecting.

#include <cstdarg>
#include <cstdio>
#include <string>
#include "Runtime/Utilities/LogAssert.h"

class LogCapture
{
public:
  LogCapture()
  {
    m_Previous = Active();
    if (m_Previous == nullptr)
      AddLogListener(&LogCapture::Listen);
    Active() = this;
  }
  ~LogCapture()
  {
    Active() = m_Previous;
    if (m_Previous == nullptr)
      RemoveLogListener(&LogCapture::Listen);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::string& Text() const { return m_Text; }
  size_t Count(const std::string& needle) const
  {
    size_t count = 0;
    for (size_t at = m_Text.find(needle); at != std::string::npos; at = m_Text.find(needle, at + needle.size()))
      ++count;
    return count;
  }

private:
  static LogCapture*& Active()
  {
    static LogCapture* active = nullptr;
    return active;
  }
  static void Listen(LogType, const char* format, va_list args)
  {
    LogCapture* capture = Active();
    if (capture == nullptr)
      return;
    char buffer[4096];
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    capture->m_Text += buffer;
    capture->m_Text += "\n";
  }

  std::string m_Text;
  LogCapture* m_Previous = nullptr;
};

#pragma once
// Sends standard output to /dev/null while it lives: device summaries printed while a
// benchmark sets up would land in the middle of the results.

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

class QuietStdout
{
public:
  QuietStdout()
  {
    std::fflush(stdout);
    m_Kept = dup(STDOUT_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0)
    {
      dup2(quiet, STDOUT_FILENO);
      close(quiet);
    }
  }
  ~QuietStdout()
  {
    std::fflush(stdout);
    if (m_Kept >= 0)
    {
      dup2(m_Kept, STDOUT_FILENO);
      close(m_Kept);
    }
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

private:
  int m_Kept = -1;
};

#pragma once
// One ICMP echo: an unprivileged ping socket where the system allows one, a raw
// socket otherwise.

#include <cstddef>
#include <string>

// The reply time in milliseconds, or -1 with error naming the step that failed
// ("socket", "send", "timeout").
int SendIcmpEcho(const char* address, std::size_t dataSize, int timeoutMs, std::string& error);

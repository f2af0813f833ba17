#pragma once
// Bounds what one remote sender can make the manager write: the first few lines of
// each kind of message a sender causes are written in full, the rest only counted, and
// at most once a second one summary line per sender gives the count. A kind is the
// line with its numbers and quoted parts left out, so calls naming a thousand missing
// views are one kind. The tables are bounded too. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/Transport/TransportTypes.h"

class NetworkLogLimiter
{
public:
  static constexpr int kFirstOfEachKind = 3;
  static constexpr std::size_t kKindsPerSender = 32;
  static constexpr std::size_t kSenders = 256;
  static constexpr std::uint64_t kSummaryIntervalMs = 1000;

  // True when the line is to be written now; false when it was counted instead.
  bool Allow(const TransportAddress& sender, const char* text, std::uint64_t nowMs);
  // The summary lines due now, once a second at most (none when nothing was held back).
  std::vector<std::string> TakeSummaries(std::uint64_t nowMs);
  void Clear();

  // The kind a line belongs to: digits and quoted parts replaced.
  static std::string KindOf(const char* text);

private:
  struct Kind
  {
    std::string key;
    int written = 0;
  };
  struct Sender
  {
    TransportAddress address;
    std::vector<Kind> kinds;
    int held = 0;
    std::string firstHeld;
    std::uint64_t lastSeenMs = 0;
  };
  Sender& SenderFor(const TransportAddress& address, std::uint64_t nowMs);
  std::vector<Sender> m_Senders;
  std::uint64_t m_LastSummaryMs = 0;
};

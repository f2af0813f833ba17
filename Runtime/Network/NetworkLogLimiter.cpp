/*
 * Gives a sender's lines a shared budget by kind. Allow finds the sender's entry, reduces the text
 * to a key with KindOf and either spends one of that kind's writes or adds to the sender's single
 * held count. TakeSummaries empties the held counts but leaves the kinds alone, so a kind that is
 * used up stays quiet until its sender is evicted or Clear runs.
 */
#include "Runtime/Network/NetworkLogLimiter.h"
#include <algorithm>
#include <cctype>
#include "Runtime/Utilities/FormatToString.h"

namespace
{
  constexpr std::size_t kLongestKey = 160;
}

// For example "Player 17 lost view '42'" becomes "Player # lost view ''". The key stops growing at
// kLongestKey, so long lines that differ only after that point share a kind.
std::string NetworkLogLimiter::KindOf(const char* text)
{
  std::string key;
  for (const char* p = text; *p != '\0' && key.size() < kLongestKey; ++p)
  {
    if (*p >= '0' && *p <= '9')
    {
      while (p[1] >= '0' && p[1] <= '9')
        ++p;
      key += '#';
    }
    // A quote opens after a space or a sign, not inside a word ("doesn't").
    else if ((*p == '\'' || *p == '"') && (p == text || !std::isalpha(static_cast<unsigned char>(p[-1]))))
    {
      const char quote = *p;
      while (p[1] != '\0' && p[1] != quote)
        ++p;
      if (p[1] == quote)
        ++p;
      key += "''";
    }
    else
      key += *p;
  }
  return key;
}

NetworkLogLimiter::Sender& NetworkLogLimiter::SenderFor(const TransportAddress& address, std::uint64_t nowMs)
{
  for (Sender& sender : m_Senders)
    if (sender.address == address)
      return sender;
  if (m_Senders.size() >= kSenders)
  {
    // The one heard from least recently gives way.
    auto oldest = std::min_element(m_Senders.begin(), m_Senders.end(), [](const Sender& a, const Sender& b) { return a.lastSeenMs < b.lastSeenMs; });
    // The evicted sender's held count goes with it, unreported.
    m_Senders.erase(oldest);
  }
  m_Senders.emplace_back();
  m_Senders.back().address = address;
  m_Senders.back().lastSeenMs = nowMs;
  return m_Senders.back();
}

bool NetworkLogLimiter::Allow(const TransportAddress& sender, const char* text, std::uint64_t nowMs)
{
  Sender& from = SenderFor(sender, nowMs);
  from.lastSeenMs = nowMs;
  const std::string key = KindOf(text);
  auto kind = std::find_if(from.kinds.begin(), from.kinds.end(), [&key](const Kind& k) { return k.key == key; });
  // Once a sender has 32 kinds, a new one is not recorded, so its lines are held from the first.
  if (kind == from.kinds.end() && from.kinds.size() < kKindsPerSender)
  {
    from.kinds.push_back(Kind{key, 0});
    kind = from.kinds.end() - 1;
  }
  if (kind != from.kinds.end() && kind->written < kFirstOfEachKind)
  {
    ++kind->written;
    return true;
  }
  if (from.held++ == 0)
    from.firstHeld = text;
  return false;
}

std::vector<std::string> NetworkLogLimiter::TakeSummaries(std::uint64_t nowMs)
{
  std::vector<std::string> lines;
  if (nowMs - m_LastSummaryMs < kSummaryIntervalMs)
    return lines;
  // The interval restarts even when no sender has anything held.
  m_LastSummaryMs = nowMs;
  for (Sender& sender : m_Senders)
  {
    if (sender.held == 0)
      continue;
    std::string first = sender.firstHeld.substr(0, kLongestKey);
    lines.push_back(FormatToString("%d more messages caused by %s were not logged (the first of them: %s)", sender.held,
                                   sender.address.ToString().c_str(), first.c_str()).c_str());
    sender.held = 0;
    sender.firstHeld.clear();
  }
  return lines;
}

void NetworkLogLimiter::Clear()
{
  m_Senders.clear();
}

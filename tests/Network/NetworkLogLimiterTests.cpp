// The bound on what one remote sender makes the manager write: kinds of lines, the
// first few of each, the summary a second, and the tables' own bounds.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Network/NetworkLogLimiter.h"

namespace
{
// Feeds the log limiter lines from made-up senders at times the test chooses, and checks what it
// lets through. A line is first reduced to its kind, each sender has its own count per kind, and
// what is held back surfaces later as a summary. The time is an argument of the calls, so their
// order and the values passed decide the results.
TransportAddress Sender(std::uint16_t port)
{
  TransportAddress address;
  address.SetAddressText("127.0.0.1");
  address.port = port;
  return address;
}

TEST(NetworkLogLimiter, LinesDifferingInNumbersOrQuotedPartsAreOneKind)
{
  // Only text outside quotes and digits tells kinds apart: the unquoted A and B differ, the quoted
  // Ping and Pong do not. A quote that is never closed runs to the end of the line.
  const struct
  {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Could't invoke RPC function 'Ping' because the networkView 'SceneID: 100' doesn't exist",
       "Could't invoke RPC function 'Pong' because the networkView 'SceneID: 7' doesn't exist", true},
      {"View ID SceneID: 100 Level Prefix: 0 not found", "View ID SceneID: 3 Level Prefix: 12 not found", true},
      {"Remote procedure call A is not registered", "Remote procedure call B is not registered", false},
      {"an 'unclosed quote", "an 'other unclosed quote", true},
      {"State update from 127.0.0.1:5000", "Network.Destroy from 127.0.0.1:5000", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NetworkLogLimiter::KindOf(c.a) == NetworkLogLimiter::KindOf(c.b), c.same) << c.a << " / " << c.b;
}

TEST(NetworkLogLimiter, TheFirstFewOfEachKindAreWrittenAndTheRestSummedUpOnceASecond)
{
  NetworkLogLimiter limiter;
  std::uint64_t now = 5000;
  int written = 0;
  for (int i = 0; i < 100; ++i)
  {
    written += limiter.Allow(Sender(1), ("Missing view " + std::to_string(i)).c_str(), now) ? 1 : 0;
    written += limiter.Allow(Sender(1), "Not registered", now) ? 1 : 0;
  }
  EXPECT_EQ(written, 2 * NetworkLogLimiter::kFirstOfEachKind);
  EXPECT_TRUE(limiter.Allow(Sender(2), "Not registered", now)) << "another sender has its own count";
  auto lines = limiter.TakeSummaries(now);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("194 more messages caused by 127.0.0.1:1 were not logged (the first of them: Missing view 3)"), std::string::npos) << lines[0];
  // The last summary was taken at now, so this line has to wait until now + 1000.
  limiter.Allow(Sender(1), "Not registered", now + 10);
  EXPECT_TRUE(limiter.TakeSummaries(now + 999).empty()) << "one a second";
  lines = limiter.TakeSummaries(now + 1000);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("1 more messages"), std::string::npos) << lines[0];
  EXPECT_TRUE(limiter.TakeSummaries(now + 3000).empty()) << "nothing held back, nothing said";

  // Past its kinds a sender's new kinds are only counted; past the senders the one
  // heard from least recently is forgotten.
  for (std::size_t k = 0; k < NetworkLogLimiter::kKindsPerSender; ++k)
    limiter.Allow(Sender(3), ("kind " + std::string(k + 1, 'x')).c_str(), now);
  // The kinds above differ in their number of letters, since digits would have folded them into
  // one.
  EXPECT_FALSE(limiter.Allow(Sender(3), "one kind too many", now));
  for (std::size_t s = 0; s < NetworkLogLimiter::kSenders; ++s)
    limiter.Allow(Sender(std::uint16_t(1000 + s)), "Not registered", now + 5000 + s);
  // Sender 3 was last heard at now, earlier than the newcomers, so they pushed it out together
  // with its full table of kinds.
  EXPECT_TRUE(limiter.Allow(Sender(3), "one kind too many", now + 9000)) << "forgotten, so heard anew";
}
}

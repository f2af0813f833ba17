// Network utilities: the public-address rule at its bounds, the local address
// list, look-ups and the default-host rule (127.0.0.1 and localhost only).
#include <cstring>
#include <gtest/gtest.h>
#include "Runtime/Network/NetworkUtility.h"
#include "Support/LogCapture.h"

namespace
{
// Gives the word that TransportAddress stores for a dotted text. The check is non-fatal, so a text
// that does not parse fails the calling test by name while its remaining cases still run.
std::uint32_t Word(const char* text)
{
  TransportAddress address;
  EXPECT_TRUE(address.SetAddressText(text)) << text;
  return address.address;
}

TEST(NetworkUtility, PrivateRangesExcludeTheirBoundsAndTheLoopbackIsNotPublic)
{
  struct Case { const char* address; bool isPublic; };
  const Case cases[] = {
    {"10.0.0.0", true}, {"10.0.0.1", false}, {"10.255.255.255", true},
    {"169.254.0.0", true}, {"169.254.3.4", false},
    {"172.16.0.1", false}, {"172.31.255.255", true}, {"172.32.0.1", true},
    {"192.168.1.1", false}, {"127.0.0.1", false}, {"127.0.0.2", true}, {"80.1.2.3", true},
  };
  for (const Case& test : cases)
    EXPECT_EQ(IsPublicIPv4(Word(test.address)), test.isPublic) << test.address;
}

TEST(NetworkUtility, TheLocalListLeavesOutTheLoopbackAndHoldsAtMostTen)
{
  char addresses[10][16];
  // With every byte set to 'x', an unused row can pass the zero check below only if the call
  // itself cleared it.
  std::memset(addresses, 'x', sizeof(addresses));
  const int count = GetLocalIPAddresses(addresses);
  ASSERT_GE(count, 0);
  ASSERT_LE(count, 10);
  for (int i = 0; i < count; ++i)
    EXPECT_STRNE(addresses[i], "127.0.0.1");
  for (int i = count; i < 10; ++i)
    EXPECT_EQ(addresses[i][0], 0);
  // Only this direction can be checked: a list with entries may hold nothing but private
  // addresses.
  if (count == 0)
  {
    EXPECT_FALSE(HavePublicAddress());
  }
}

TEST(NetworkUtility, LookupsAndTheDefaultHostRule)
{
  EngineString text;
  // The capture has to start before the look-up that prints. The two spaces in the expected line
  // enclose the empty host name.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(DNSLookup("", text));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("DNSLookup: Error looking up  (-1)"), std::string::npos) << "the console line carries the status";
  EXPECT_EQ(GetLocalIP("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(GetLocalIP(nullptr), "0.0.0.0");

  // An address already set is kept whatever the host name is.
  TransportAddress set;
  set.SetAddressText("127.0.0.9");
  set.port = 50005;
  ResolveAddress(set, "host.invalid", nullptr, "unused");
  EXPECT_EQ(set.ToString(), "127.0.0.9:50005");

  // A numeric host needs no resolver.
  TransportAddress numeric;
  numeric.address = 0;
  numeric.port = 10737;
  ResolveAddress(numeric, "127.0.0.1", nullptr, "unused");
  EXPECT_EQ(numeric.ToString(), "127.0.0.1:10737");

  // With address 0 and an empty host there is nothing to resolve, so the caller's message is
  // logged once and the address stays 0.
  LogCapture log;
  TransportAddress none;
  none.address = 0;
  none.port = 1;
  ResolveAddress(none, "", nullptr, "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.");
  EXPECT_EQ(none.address, 0u);
  EXPECT_EQ(log.Count("Cannot resolve proxy address"), 1u);
}

// The same rule through the machine's resolver, where it knows "localhost" (a root
// without /etc/hosts may not).
TEST(NetworkUtility, LookupsOfLocalhostThroughTheResolver)
{
  EngineString text;
  // The skip also leaves the test, so the ResolveAddress check below runs only where the resolver
  // knows the name.
  if (!DNSLookup("localhost", text))
    GTEST_SKIP() << "\"localhost\" does not resolve on this machine";
  EXPECT_EQ(text, "127.0.0.1");

  TransportAddress unset;
  unset.address = 0;
  unset.port = 10737;
  ResolveAddress(unset, "localhost", nullptr, "unused");
  EXPECT_EQ(unset.ToString(), "127.0.0.1:10737");
}
}

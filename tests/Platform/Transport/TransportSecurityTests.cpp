// The session of a secured connection on its own: both sides derive the same keys
// from the exchange, and a message opens once, on its channel, in the other
// direction only, within the replay window.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/Transport/TransportSecurity.h"

namespace
{
std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// Both ends of one exchange under the challenge.
void Exchange(TransportKeyPair& serverKeys, TransportKeyPair& clientKeys, TransportSession& server, TransportSession& client, std::uint64_t challenge)
{
  serverKeys.Generate();
  clientKeys.Generate();
  ASSERT_TRUE(server.Establish(serverKeys, clientKeys.publicKey, challenge, true));
  ASSERT_TRUE(client.Establish(clientKeys, serverKeys.publicKey, challenge, false));
}

TEST(TransportSession, AMessageOpensOnceOnItsChannelInTheOtherDirectionOnly)
{
  TransportKeyPair serverKeys, clientKeys;
  TransportSession server, client;
  Exchange(serverKeys, clientKeys, server, client, 77);
  const std::vector<std::uint8_t> text = Bytes("hello over the wire");
  std::vector<std::uint8_t> sealed, opened;
  client.Seal(3, text.data(), text.size(), sealed);
  EXPECT_EQ(sealed.size(), text.size() + 24);
  EXPECT_FALSE(client.Open(3, sealed.data(), sealed.size(), opened)) << "a side's own message";
  EXPECT_FALSE(server.Open(4, sealed.data(), sealed.size(), opened)) << "another channel";
  ASSERT_TRUE(server.Open(3, sealed.data(), sealed.size(), opened));
  EXPECT_EQ(opened, text);
  EXPECT_FALSE(server.Open(3, sealed.data(), sealed.size(), opened)) << "a replay";

  // Each byte flipped in turn, the counter, the text and the tag alike.
  std::vector<std::uint8_t> next;
  client.Seal(3, text.data(), text.size(), next);
  for (std::size_t i = 0; i < next.size(); ++i)
  {
    std::vector<std::uint8_t> bad = next;
    bad[i] ^= 0x80;
    EXPECT_FALSE(server.Open(3, bad.data(), bad.size(), opened)) << i;
  }
  EXPECT_TRUE(server.Open(3, next.data(), next.size(), opened)) << "the failures moved nothing";

  // Another challenge gives other keys.
  TransportSession elsewhere;
  ASSERT_TRUE(elsewhere.Establish(serverKeys, clientKeys.publicKey, 78, true));
  std::vector<std::uint8_t> third;
  client.Seal(3, text.data(), text.size(), third);
  EXPECT_FALSE(elsewhere.Open(3, third.data(), third.size(), opened));
  // A key that gives no secret (the zero point) establishes nothing.
  const std::uint8_t zero[kTransportPublicKeySize] = {};
  TransportSession weak;
  EXPECT_FALSE(weak.Establish(serverKeys, zero, 77, true));
  EXPECT_FALSE(weak.IsEstablished());
}

TEST(TransportSession, LateMessagesOpenWithinTheWindowAndNotBeyondIt)
{
  TransportKeyPair a, b;
  TransportSession receiver, sender;
  Exchange(b, a, receiver, sender, 5);
  std::vector<std::vector<std::uint8_t>> sealed(70);
  const std::uint8_t byte = 42;
  for (auto& message : sealed)
    sender.Seal(1, &byte, 1, message);
  std::vector<std::uint8_t> opened;
  // The newest first; then the ones inside the window of 64 still open, once each.
  ASSERT_TRUE(receiver.Open(1, sealed[69].data(), sealed[69].size(), opened));
  EXPECT_TRUE(receiver.Open(1, sealed[6].data(), sealed[6].size(), opened));
  EXPECT_FALSE(receiver.Open(1, sealed[6].data(), sealed[6].size(), opened));
  EXPECT_FALSE(receiver.Open(1, sealed[5].data(), sealed[5].size(), opened)) << "older than the window";
  EXPECT_TRUE(receiver.Open(1, sealed[40].data(), sealed[40].size(), opened));
}
}

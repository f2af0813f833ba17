#pragma once
// The transport's value types: addresses, peer identifiers, the message ids it
// generates and the send options.

#include <cstdint>
#include <string>

// An IPv4 address word in host order (127.0.0.1 is 0x7F000001), a port and the
// slot of the connection on this peer, which comparisons ignore.
struct TransportAddress
{
  std::uint32_t address = 0xFFFFFFFFu;
  std::uint16_t port = 0xFFFF;
  std::uint16_t systemIndex = 0xFFFF;

  bool operator==(const TransportAddress& o) const { return address == o.address && port == o.port; }
  bool operator!=(const TransportAddress& o) const { return !(*this == o); }
  bool IsAssigned() const { return !(address == 0xFFFFFFFFu && port == 0xFFFF); }
  // "a.b.c.d" with ":port" when withPort.
  std::string ToString(bool withPort = true) const;
  // Dotted IPv4 text; false (and nothing changed) for anything else.
  bool SetAddressText(const char* text);
};
inline constexpr TransportAddress kUnassignedTransportAddress{};

struct TransportGUID
{
  std::uint64_t g = ~std::uint64_t(0);
  std::uint16_t systemIndex = 0xFFFF;

  bool operator==(const TransportGUID& o) const { return g == o.g; }
  bool operator!=(const TransportGUID& o) const { return g != o.g; }
  std::string ToString() const;
};
inline constexpr TransportGUID kUnassignedTransportGUID{};

// The first byte of the packets the transport itself hands up.
enum TransportMessageID : std::uint8_t
{
  kMsgUnconnectedPing = 1,
  kMsgRPC = 11,
  kMsgConnectionRequestAccepted = 14,
  kMsgConnectionAttemptFailed = 15,
  kMsgAlreadyConnected = 16,
  kMsgNewIncomingConnection = 17,
  kMsgNoFreeIncomingConnections = 18,
  kMsgDisconnectionNotification = 19,
  kMsgConnectionLost = 20,
  kMsgRSAPublicKeyMismatch = 21,
  kMsgConnectionBanned = 22,
  kMsgInvalidPassword = 23,
  kMsgModifiedPacket = 26,
  kMsgTimestamp = 27,
  kMsgPong = 28,
  kMsgNatTargetNotConnected = 69,
  kMsgNatConnectionToTargetLost = 71,
  kMsgNatPunchthroughFailed = 73,
  kMsgNatPunchthroughSucceeded = 74,
  kMsgFirstUserMessage = 127
};

enum TransportPriority { kPriorityImmediate, kPriorityHigh, kPriorityMedium, kPriorityLow, kPriorityCount };

enum TransportReliability
{
  kUnreliable,
  kUnreliableSequenced,
  kReliable,
  kReliableOrdered,
  kReliableSequenced
};

// Ordering channels the engine may name (0..31); they share the link's channels.
inline constexpr int kTransportOrderingChannels = 32;

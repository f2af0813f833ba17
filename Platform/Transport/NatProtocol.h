#pragma once
// Our NAT protocol between peers, the facilitator and the connection tester.
//
// Punch-through: a client connected to the facilitator sends 64 (u64 target
// GUID); the facilitator answers 69 (target not connected, u64 GUID), or sends 65
// to both sides (u64 the other side's GUID, its address as the facilitator sees
// it, u8 1 to the side that asked); each side then sends punch datagrams (u64 its
// own GUID) to the other's address until one arrives from the other (answered by an
// acknowledgement) or the tries run out. 71 (u64 GUID) tells the asking side that
// the target left the facilitator before it could be told.
//
// NAT type detection: the client sends 66 to the tester (u64 nonce, u16 its bound
// port, u8 n, n local IPv4 words); the tester sends probe datagrams (u8 step, u64
// nonce) from its other port, which the client reports with 67 (u8 step); 68 (u16
// port) asks the client for a datagram (u64 nonce) to that port of the tester;
// 108 (u8 code) is the result: 0 none, 1 full cone, 2 address restricted, 3 port
// restricted, 4 symmetric.

#include <cstdint>

enum NatMessageID : std::uint8_t
{
  kMsgNatPunchthroughRequest = 64,
  kMsgNatConnectAt = 65,
  kMsgNatTypeDetectionRequest = 66,
  kMsgNatTypeProbeReceived = 67,
  kMsgNatTypeSendProbe = 68,
  kMsgNatTypeDetectionResult = 108
};

// The first byte of a plug-in datagram of these protocols.
enum NatDatagramKind : std::uint8_t
{
  kNatDatagramPunch = 'N',
  kNatDatagramPunchAck = 'n',
  kNatDatagramTypeProbe = 'D',
  kNatDatagramTypeReply = 'd'
};

enum NatTypeCode : std::uint8_t { kNatNone = 0, kNatFullCone = 1, kNatAddressRestricted = 2, kNatPortRestricted = 3, kNatSymmetric = 4 };

#pragma once
// A connection's security: an X25519 key exchange inside the peer's handshake (the
// server's key pair made at run time, the client's made for each connection, no key
// fixed anywhere) and every later message of the connection sealed with
// ChaCha20-Poly1305 under a key per direction. The nonce is a 64-bit counter sent in
// front of the message and the receiver keeps a window of the counters it took, so a
// tampered, replayed or misdirected (other channel) message fails to open.

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t kTransportPublicKeySize = 32;

struct TransportKeyPair
{
  std::uint8_t secret[32] = {};
  std::uint8_t publicKey[kTransportPublicKeySize] = {};
  // A random secret and its public key.
  void Generate();
};

class TransportSession
{
public:
  // The keys of both directions from own secret and the other side's public key,
  // bound to the handshake's challenge. False (nothing established) for a public key
  // that gives no secret (a low-order point).
  bool Establish(const TransportKeyPair& own, const std::uint8_t* otherPublic, std::uint64_t challenge, bool server);
  bool IsEstablished() const { return m_Established; }
  // [u64 counter][ciphertext][16-byte tag]; the channel is bound in as associated data.
  void Seal(std::uint8_t channel, const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);
  // False for anything that was not sealed by the other side for this channel, or
  // was taken before.
  bool Open(std::uint8_t channel, const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);

private:
  std::uint8_t m_SendKey[32] = {};
  std::uint8_t m_ReceiveKey[32] = {};
  std::uint64_t m_SendCounter = 0;
  std::uint64_t m_Highest = 0;
  std::uint64_t m_Window = 0;   // bit i: counter m_Highest - i was taken
  bool m_Established = false;
};

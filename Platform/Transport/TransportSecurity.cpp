/*
 * Turns an X25519 exchange into two directional keys and uses them to seal and open numbered
 * messages. Generate makes a key pair, and Establish mixes the shared secret with the challenge
 * and resets the counters; sealing and opening come after it. Seal then uses only the send key and
 * send counter, while Open uses the receive key, the highest counter taken and the window. Both
 * start the cipher through Begin, so the two ends build nonce and associated data alike.
 */
#include "Platform/Transport/TransportSecurity.h"
#include <cstring>
#include <nettle/chacha-poly1305.h>
#include <nettle/curve25519.h>
#include <nettle/sha2.h>
#include <random>

namespace
{
  constexpr std::size_t kCounterSize = 8;
  constexpr std::size_t kTagSize = CHACHA_POLY1305_DIGEST_SIZE;
  constexpr int kWindowBits = 64;

  // SHA-256 over label, challenge and shared secret, in that order. Only the label differs between
  // the two directions, so both ends must use the same text for the same direction.
  void DeriveKey(const char* label, std::uint64_t challenge, const std::uint8_t* shared, std::uint8_t key[32])
  {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, std::strlen(label), reinterpret_cast<const std::uint8_t*>(label));
    std::uint8_t word[8];
    // High byte first, so both machines hash the same bytes whatever their own byte order.
    for (int i = 0; i < 8; ++i)
      word[i] = std::uint8_t(challenge >> (56 - 8 * i));
    sha256_update(&context, sizeof(word), word);
    sha256_update(&context, CURVE25519_SIZE, shared);
    sha256_digest(&context, SHA256_DIGEST_SIZE, key);
  }

  // The cipher under key for the message of that counter, the channel taken in as
  // associated data.
  void Begin(chacha_poly1305_ctx& context, const std::uint8_t* key, std::uint64_t counter, std::uint8_t channel)
  {
    std::uint8_t nonce[CHACHA_POLY1305_NONCE_SIZE] = {};
    // The counter fills nonce bytes 4 to 11 and the first four stay zero. A counter must not be
    // used twice under one key.
    for (int i = 0; i < 8; ++i)
      nonce[4 + i] = std::uint8_t(counter >> (56 - 8 * i));
    chacha_poly1305_set_key(&context, key);
    chacha_poly1305_set_nonce(&context, nonce);
    // Associated data has to go in before any message bytes are encrypted or decrypted.
    chacha_poly1305_update(&context, 1, &channel);
  }
}

void TransportKeyPair::Generate()
{
  std::random_device device;
  for (std::size_t i = 0; i < sizeof(secret); i += 4)
  {
    const std::uint32_t word = device();
    std::memcpy(secret + i, &word, 4);
  }
  curve25519_mul_g(publicKey, secret);
}

bool TransportSession::Establish(const TransportKeyPair& own, const std::uint8_t* otherPublic, std::uint64_t challenge, bool server)
{
  std::uint8_t shared[CURVE25519_SIZE];
  curve25519_mul(shared, own.secret, otherPublic);
  // The OR is zero only when every byte is. Leaving here touches no member, so an earlier session
  // keeps its keys and counters.
  std::uint8_t any = 0;
  for (std::uint8_t byte : shared)
    any |= byte;
  if (any == 0)
    return false;
  // The labels swap with the role, which makes one side's send key the other side's receive key.
  DeriveKey(server ? "server to client" : "client to server", challenge, shared, m_SendKey);
  DeriveKey(server ? "client to server" : "server to client", challenge, shared, m_ReceiveKey);
  std::memset(shared, 0, sizeof(shared));
  m_SendCounter = 0;
  m_Highest = 0;
  m_Window = 0;
  m_Established = true;
  return true;
}

void TransportSession::Seal(std::uint8_t channel, const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out)
{
  // Counting starts at 1. Open refuses 0, the value m_Highest has while nothing was taken.
  const std::uint64_t counter = ++m_SendCounter;
  // A 5-byte message becomes 8 + 5 + 16 = 29 bytes. The resize may move the storage, so data must
  // not point into out.
  out.resize(kCounterSize + size + kTagSize);
  for (int i = 0; i < 8; ++i)
    out[std::size_t(i)] = std::uint8_t(counter >> (56 - 8 * i));
  chacha_poly1305_ctx context;
  Begin(context, m_SendKey, counter, channel);
  if (size > 0)
    chacha_poly1305_encrypt(&context, size, out.data() + kCounterSize, data);
  chacha_poly1305_digest(&context, kTagSize, out.data() + kCounterSize + size);
}

// Replays are refused before any decryption. With m_Highest at 100, counter 36 is too old
// (distance 64), while 37 is still judged by bit 63.
bool TransportSession::Open(std::uint8_t channel, const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out)
{
  if (!m_Established || size < kCounterSize + kTagSize)
    return false;
  std::uint64_t counter = 0;
  for (std::size_t i = 0; i < kCounterSize; ++i)
    counter = (counter << 8) | data[i];
  if (counter == 0)
    return false;
  // Older than the window, or inside it and taken already: a replay.
  if (counter <= m_Highest && (m_Highest - counter >= std::uint64_t(kWindowBits) || ((m_Window >> (m_Highest - counter)) & 1u) != 0))
    return false;
  const std::size_t length = size - kCounterSize - kTagSize;
  // Held back from the caller until the tag matches; a failed call leaves out as it was.
  std::vector<std::uint8_t> plain(length);
  chacha_poly1305_ctx context;
  Begin(context, m_ReceiveKey, counter, channel);
  if (length > 0)
    chacha_poly1305_decrypt(&context, length, plain.data(), data + kCounterSize);
  std::uint8_t tag[kTagSize];
  chacha_poly1305_digest(&context, kTagSize, tag);
  // Differences are gathered over the whole tag, so the loop does not stop at the first wrong
  // byte.
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < kTagSize; ++i)
    difference |= std::uint8_t(tag[i] ^ data[kCounterSize + length + i]);
  if (difference != 0)
    return false;
  // Only an authentic message moves the window.
  if (counter > m_Highest)
  {
    // From 10 to 13 the window shifts by 3, and the bit of counter 10 moves from 0 to 3. Shifting
    // a 64-bit value by 64 or more is undefined, hence the separate case.
    const std::uint64_t shift = counter - m_Highest;
    m_Window = shift >= std::uint64_t(kWindowBits) ? 0 : m_Window << shift;
    m_Window |= 1u;
    m_Highest = counter;
  }
  else
    m_Window |= std::uint64_t(1) << (m_Highest - counter);
  out = std::move(plain);
  return true;
}

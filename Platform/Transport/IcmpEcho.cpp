/*
 * Sends one ICMP echo request and waits for its reply, returning the round trip in milliseconds,
 * or -1 with a short reason in error. The call blocks for up to the time-out, and the socket is
 * closed on each way out once it has been opened.
 */
#include "Platform/Transport/IcmpEcho.h"
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
  // Internet checksum: big-endian 16-bit words are added, carries folded back in and the result
  // inverted. FF FF 00 02 sums to 0x10001, folds to 0x0002 and gives 0xFFFD. An odd last byte
  // counts as the high half of a word.
  std::uint16_t Checksum(const std::uint8_t* data, std::size_t size)
  {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
      sum += std::uint32_t(data[i]) << 8 | data[i + 1];
    if (size % 2 != 0)
      sum += std::uint32_t(data[size - 1]) << 8;
    while (sum >> 16)
      sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum);
  }
}

int SendIcmpEcho(const char* address, std::size_t dataSize, int timeoutMs, std::string& error)
{
  sockaddr_in target;
  std::memset(&target, 0, sizeof(target));
  target.sin_family = AF_INET;
  if (address == nullptr || inet_pton(AF_INET, address, &target.sin_addr) != 1)
  {
    error = "address";
    return -1;
  }
  bool raw = false;
  // The datagram kind of ICMP socket may need no privileges, so it is tried before the raw one.
  int s = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  if (s < 0)
  {
    s = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    raw = true;
  }
  if (s < 0)
  {
    error = "socket";
    return -1;
  }
  static constexpr std::uint16_t kIdentifier = 0x5A4E;
  const std::uint16_t sequence = std::uint16_t(std::chrono::steady_clock::now().time_since_epoch().count());
  std::vector<std::uint8_t> request(8 + dataSize, 'X');
  request[0] = 8;   // echo request
  request[1] = 0;
  // The checksum field must be zero while the sum over the message is taken.
  request[2] = request[3] = 0;
  request[4] = std::uint8_t(kIdentifier >> 8);
  request[5] = std::uint8_t(kIdentifier);
  request[6] = std::uint8_t(sequence >> 8);
  request[7] = std::uint8_t(sequence);
  const std::uint16_t sum = Checksum(request.data(), request.size());
  request[2] = std::uint8_t(sum >> 8);
  request[3] = std::uint8_t(sum);
  const auto start = std::chrono::steady_clock::now();
  if (sendto(s, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != ssize_t(request.size()))
  {
    close(s);
    error = "send";
    return -1;
  }
  std::uint8_t reply[1500];
  for (;;)
  {
    // The remaining time is worked out anew on each turn, so unrelated packets cannot prolong the
    // wait.
    const int elapsed = int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (elapsed >= timeoutMs)
      break;
    pollfd wait = {s, POLLIN, 0};
    if (poll(&wait, 1, timeoutMs - elapsed) <= 0)
      break;
    const ssize_t got = recv(s, reply, sizeof(reply), 0);
    if (got <= 0)
      continue;
    std::size_t at = 0;
    // The header length is counted in 32-bit words: 5 means 20 bytes.
    if (raw)
      at = std::size_t(reply[0] & 0x0F) * 4;   // the raw socket keeps the IP header
    // Type 0 is an echo reply; other ICMP messages are passed over.
    if (std::size_t(got) < at + 8 || reply[at] != 0)
      continue;
    // A ping socket rewrites the identifier; the sequence is ours either way.
    const std::uint16_t gotSequence = std::uint16_t(reply[at + 6] << 8 | reply[at + 7]);
    if (gotSequence != sequence)
      continue;
    close(s);
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  }
  close(s);
  error = "timeout";
  return -1;
}

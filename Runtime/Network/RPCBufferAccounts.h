#pragma once
// What each player holds in the server's RPC buffer (bytes and calls), kept as the
// buffer changes so that a call's check costs nothing however large the buffer is.

#include <cstddef>
#include <unordered_map>

class RPCBufferAccounts
{
public:
  RPCBufferAccounts(std::size_t maxBytes, std::size_t maxEntries) : m_MaxBytes(maxBytes), m_MaxEntries(maxEntries) {}

  // Whether one more call of that many bytes stays within the player's caps.
  bool Allows(int player, std::size_t bytes) const;
  void Add(int player, std::size_t bytes);
  void Remove(int player, std::size_t bytes);
  // True the first time a full player is refused; again once its calls were removed.
  bool FirstRefusal(int player);
  void Clear() { m_Held.clear(); }
  std::size_t BytesOf(int player) const;
  std::size_t EntriesOf(int player) const;

private:
  struct Held
  {
    std::size_t bytes = 0;
    std::size_t entries = 0;
    bool refusalSaid = false;
  };
  std::unordered_map<int, Held> m_Held;
  std::size_t m_MaxBytes;
  std::size_t m_MaxEntries;
};

#pragma once
// Incoming connects that were asked for but not yet completed hold a host's slots.
// The guard admits a new one only while there is room, sharing the room fairly
// between source addresses (an address that holds its share waits until one of its
// own completes or times out; an older pending connect is never dropped for a newer
// one), and drops one that stays pending past a short time. It only decides; the
// host refuses the connects and resets the slots it names.

#include <cstdint>
#include <vector>

class PendingConnectionGuard
{
public:
  struct Limits
  {
    std::uint32_t timeoutMs = 1000;
    // Of the host's slots, at most this share (in percent) pending at once.
    int sharePercent = 50;
  };

  PendingConnectionGuard() = default;
  explicit PendingConnectionGuard(Limits limits) : m_Limits(limits) {}
  void SetSlotCount(int slots);

  // Whether a new connect from address may wait beside those pending now (one source
  // address each). An address may hold the room divided by the number of addresses
  // pending, the new one and one more counted, so a newcomer always finds a share.
  bool Admits(const std::vector<std::uint32_t>& pending, std::uint32_t address) const;

  // One sweep: Begin, then Pending for every slot whose connection is pending, then End,
  // which gives the slots pending past the time-out (their records forgotten).
  void BeginSweep(std::uint32_t nowMs);
  void Pending(int slot, std::uint32_t address, std::uint32_t connectID);
  std::vector<int> EndSweep();

private:
  struct Record
  {
    bool active = false;
    bool seen = false;
    std::uint32_t address = 0;
    std::uint32_t connectID = 0;
    std::uint32_t since = 0;
  };
  Limits m_Limits;
  std::vector<Record> m_Slots;
  std::uint32_t m_Now = 0;
};

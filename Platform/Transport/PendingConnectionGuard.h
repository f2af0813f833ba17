#pragma once
// Incoming connections that were asked for but never completed hold a host's slots:
// the guard drops them after a short time, keeps each source address to a few at once
// and keeps room for completed ones, dropping the oldest pending first. It only
// decides; the host resets the slots it names.

#include <cstdint>
#include <vector>

class PendingConnectionGuard
{
public:
  struct Limits
  {
    std::uint32_t timeoutMs = 5000;
    int perAddress = 16;
    // Of the host's slots, at most this share (in percent) pending at once.
    int sharePercent = 50;
  };

  PendingConnectionGuard() = default;
  explicit PendingConnectionGuard(Limits limits) : m_Limits(limits) {}
  void SetSlotCount(int slots);

  // One sweep: Begin, then Pending for every slot whose connection is pending, then End,
  // which gives the slots to drop (their records forgotten).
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

/*
 * Decides which half-open connects may wait and which have waited too long. Admits is a
 * calculation on the list it is given, while the sweep keeps one record per slot: BeginSweep
 * clears the marks, Pending sets them, and EndSweep forgets unmarked slots and returns the overdue
 * ones. SetSlotCount must come first, as slots outside the count are ignored.
 */
#include "Platform/Transport/PendingConnectionGuard.h"
#include <algorithm>

void PendingConnectionGuard::SetSlotCount(int slots)
{
  m_Slots.assign(std::size_t(std::max(slots, 0)), Record());
}

// With 32 slots at 50 percent the room is 16. An address alone may hold 16 / 2 = 8; with one other
// address pending it is 16 / 3 = 5. Both figures are at least 1, so a host with a single slot
// still admits a connect.
bool PendingConnectionGuard::Admits(const std::vector<std::uint32_t>& pending, std::uint32_t address) const
{
  const int room = std::max(1, int(m_Slots.size()) * m_Limits.sharePercent / 100);
  if (int(pending.size()) >= room)
    return false;
  std::vector<std::uint32_t> others;
  int own = 0;
  for (std::uint32_t a : pending)
  {
    if (a == address)
      ++own;
    else if (std::find(others.begin(), others.end(), a) == others.end())
      others.push_back(a);
  }
  const int share = std::max(1, room / (int(others.size()) + 2));
  return own < share;
}

void PendingConnectionGuard::BeginSweep(std::uint32_t nowMs)
{
  m_Now = nowMs;
  for (Record& r : m_Slots)
    r.seen = false;
}

void PendingConnectionGuard::Pending(int slot, std::uint32_t address, std::uint32_t connectID)
{
  if (slot < 0 || std::size_t(slot) >= m_Slots.size())
    return;
  Record& r = m_Slots[std::size_t(slot)];
  // A slot reused by another connect starts its time anew.
  if (!r.active || r.connectID != connectID || r.address != address)
  {
    r.active = true;
    r.address = address;
    r.connectID = connectID;
    r.since = m_Now;
  }
  r.seen = true;
}

std::vector<int> PendingConnectionGuard::EndSweep()
{
  std::vector<int> drop;
  for (std::size_t i = 0; i < m_Slots.size(); ++i)
  {
    Record& r = m_Slots[i];
    if (!r.seen)
      r.active = false;
    // The unsigned difference stays right when the clock wraps: since 0xFFFFFF00 and now 0x300
    // give 0x400, which is 1024 ms.
    if (r.active && m_Now - r.since >= m_Limits.timeoutMs)
    {
      // Forgotten here, so a slot still pending at the next sweep gets a whole time-out again.
      r.active = false;
      drop.push_back(int(i));
    }
  }
  return drop;
}

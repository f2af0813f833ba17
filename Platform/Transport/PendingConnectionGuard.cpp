#include "Platform/Transport/PendingConnectionGuard.h"
#include <algorithm>
#include <unordered_map>

void PendingConnectionGuard::SetSlotCount(int slots)
{
  m_Slots.assign(std::size_t(std::max(slots, 0)), Record());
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
  std::vector<int> drop, live;
  for (std::size_t i = 0; i < m_Slots.size(); ++i)
  {
    Record& r = m_Slots[i];
    if (!r.seen)
      r.active = false;
    if (!r.active)
      continue;
    if (m_Now - r.since >= m_Limits.timeoutMs)
      drop.push_back(int(i));
    else
      live.push_back(int(i));
  }
  // The newest first: past a cap, the oldest go.
  std::stable_sort(live.begin(), live.end(), [this](int a, int b) {
    return std::int32_t(m_Slots[std::size_t(a)].since - m_Slots[std::size_t(b)].since) > 0;
  });
  const int cap = std::max(1, int(m_Slots.size()) * m_Limits.sharePercent / 100);
  std::unordered_map<std::uint32_t, int> perAddress;
  int kept = 0;
  for (int slot : live)
  {
    int& n = perAddress[m_Slots[std::size_t(slot)].address];
    if (n >= m_Limits.perAddress || kept >= cap)
    {
      drop.push_back(slot);
      continue;
    }
    ++n;
    ++kept;
  }
  for (int slot : drop)
    m_Slots[std::size_t(slot)].active = false;
  return drop;
}

/*
 * Keeps running totals of bytes and calls per player, with a map entry existing only while a
 * player has calls on account. Allows merely asks and changes nothing, so the caller has to report
 * each stored or dropped call through Add and Remove with the same byte count.
 */
#include "Runtime/Network/RPCBufferAccounts.h"

bool RPCBufferAccounts::Allows(int player, std::size_t bytes) const
{
  const auto it = m_Held.find(player);
  if (it == m_Held.end())
    return bytes <= m_MaxBytes && m_MaxEntries > 0;
  // Subtracting the held bytes from the cap avoids an overflowing sum, and the comparison before
  // it keeps the subtraction from wrapping. With a cap of 1000 and 900 held, 100 more bytes pass
  // and 101 do not.
  return it->second.entries < m_MaxEntries && it->second.bytes <= m_MaxBytes && bytes <= m_MaxBytes - it->second.bytes;
}

void RPCBufferAccounts::Add(int player, std::size_t bytes)
{
  Held& held = m_Held[player];
  held.bytes += bytes;
  ++held.entries;
}

void RPCBufferAccounts::Remove(int player, std::size_t bytes)
{
  const auto it = m_Held.find(player);
  if (it == m_Held.end())
    return;
  // Something was freed, so the next refusal is worth reporting again.
  it->second.refusalSaid = false;
  // Clamped at zero, since an unsigned total would otherwise wrap to a huge value.
  it->second.bytes -= bytes < it->second.bytes ? bytes : it->second.bytes;
  if (it->second.entries <= 1)
    m_Held.erase(it);
  else
    --it->second.entries;
}

std::size_t RPCBufferAccounts::BytesOf(int player) const
{
  const auto it = m_Held.find(player);
  return it != m_Held.end() ? it->second.bytes : 0;
}

std::size_t RPCBufferAccounts::EntriesOf(int player) const
{
  const auto it = m_Held.find(player);
  return it != m_Held.end() ? it->second.entries : 0;
}

bool RPCBufferAccounts::FirstRefusal(int player)
{
  const auto it = m_Held.find(player);
  if (it == m_Held.end())
    return true;
  const bool first = !it->second.refusalSaid;
  it->second.refusalSaid = true;
  return first;
}

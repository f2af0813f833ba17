/*
 * Keeps a copy of one shader stage's constant registers and sends the device only what was queued
 * since the last commit. A write stores values and queues a range, Commit sends the ranges and
 * marks their registers as held, and Invalidate forgets what the device holds but keeps the queue.
 */
#include "Runtime/GfxDevice/d3d/ShaderConstantCacheD3D9.h"
#include <cstring>
#include "Platform/Direct3D9/D3D9Interfaces.h"

void ShaderConstantCacheD3D9::SetMany(int first, const float* values, int count)
{
  if (first < 0 || count <= 0 || first + count > kRegisters)
    return;
  uint8_t all = 0xFF;
  for (int reg = first; reg < first + count; ++reg)
    all &= m_Flags[reg];
  if (all == kValid && count == 1 && memcmp(m_Values[first], values, 16) == 0)
    return;
  ++m_Stamp;
  memcpy(m_Values[first], values, size_t(count) * 16);
  // Registers already queued are read from m_Values at the commit, so storing is enough. If only
  // some are queued a whole range is added: with c4 queued, writing c4-c7 adds 4 to 8 beside 4 to
  // 5.
  if (all & kQueued)
    return;
  for (int reg = first; reg < first + count; ++reg)
    m_Flags[reg] = kValid | kQueued;
  if (m_RangeCount != 0 && m_Ranges[m_RangeCount - 1].end == first)
    m_Ranges[m_RangeCount - 1].end += count;
  else
    m_Ranges[m_RangeCount++] = Range{first, first + count};
}

void ShaderConstantCacheD3D9::Commit(IDirect3DDevice9* device, bool pixel)
{
  for (const Range& range : GetQueuedRanges())
  {
    if (device != nullptr)
    {
      if (pixel)
        device->SetPixelShaderConstantF(range.first, m_Values[range.first], range.end - range.first);
      else
        device->SetVertexShaderConstantF(range.first, m_Values[range.first], range.end - range.first);
    }
    for (int reg = range.first; reg < range.end; ++reg)
      m_Flags[reg] = kValid;
  }
  m_RangeCount = 0;
}

bool ShaderConstantCacheD3D9::Holds(int first, const float* values, int count) const
{
  if (first < 0 || count <= 0 || first + count > kRegisters)
    return false;
  // Asked per draw for c0-c7: the flags are compared eight at a time.
  int reg = first;
  const int end = first + count;
  for (; reg + 8 <= end; reg += 8)
  {
    // A held register's byte is 1, a queued one's 2 or 3 and an unknown one's 0, so any other
    // state spoils the match.
    uint64_t flags;
    memcpy(&flags, &m_Flags[reg], 8);
    if (flags != 0x0101010101010101ull * kValid)
      return false;
  }
  for (; reg < end; ++reg)
    if (m_Flags[reg] != kValid)
      return false;
  return memcmp(m_Values[first], values, size_t(count) * 16) == 0;
}

void ShaderConstantCacheD3D9::Invalidate()
{
  // A queued register goes out at the commit whatever the device held before.
  for (uint8_t& flags : m_Flags)
    flags &= kQueued;
  ++m_Stamp;
}

#pragma once
// One stage's shader constant registers c0-c255 as the device was told them:
// values written here are queued, neighbouring registers merge into one range,
// and each range is one SetVertexShaderConstantF / SetPixelShaderConstantF call.

#include <cstdint>
#include <cstring>
#include <span>
#include "Platform/Direct3D9/D3D9Interfaces.h"

class ShaderConstantCacheD3D9
{
public:
  enum { kRegisters = 256, kValid = 1, kQueued = 2 };
  struct Range
  {
    int first, end;
  };

  // A single unchanged register that the device holds already is not queued again;
  // several registers are always queued (they are not compared).
  // One register is the per-draw case (colours, c45): it stays inline.
  [[gnu::always_inline]] void SetValues(int first, const float* values, int count)
  {
    if (count == 1 && unsigned(first) < unsigned(kRegisters))
    {
      const uint8_t flags = m_Flags[first];
      if (flags == kValid && memcmp(m_Values[first], values, 16) == 0)
        return;
      ++m_Stamp;
      memcpy(m_Values[first], values, 16);
      if (!(flags & kQueued))
      {
        m_Flags[first] = kValid | kQueued;
        if (m_RangeCount != 0 && m_Ranges[m_RangeCount - 1].end == first)
          ++m_Ranges[m_RangeCount - 1].end;
        else
          m_Ranges[m_RangeCount++] = Range{first, first + 1};
      }
      return;
    }
    SetMany(first, values, count);
  }
  void CommitVertexConstants(IDirect3DDevice9* device)
  {
    if (m_RangeCount != 0)
      Commit(device, false);
  }
  // Per draw the colour's one register is the usual queue: sent inline.
  void CommitPixelConstants(IDirect3DDevice9* device);
  // The device holds exactly these values in these registers (nothing queued).
  bool Holds(int first, const float* values, int count) const;
  // Every register unknown again; the queued ranges stay and go out at the next commit.
  void Invalidate();

  std::span<const Range> GetQueuedRanges() const { return {m_Ranges, size_t(m_RangeCount)}; }
  const float* GetValues(int reg) const { return m_Values[reg]; }
  // Changes whenever a value is written or the registers are made unknown: equal
  // stamps mean the cache still holds (sent or queued) what it held before.
  uint32_t GetStamp() const { return m_Stamp; }

private:
  void SetMany(int first, const float* values, int count);
  void Commit(IDirect3DDevice9* device, bool pixel);

  uint8_t m_Flags[kRegisters] = {};
  float m_Values[kRegisters][4] = {};
  // A range is added only when it queues a register not queued yet, and queued
  // registers stay so until the commit (an invalidation too): one range a register
  // at most.
  Range m_Ranges[kRegisters];
  int m_RangeCount = 0;
  uint32_t m_Stamp = 0;
};

inline void ShaderConstantCacheD3D9::CommitPixelConstants(IDirect3DDevice9* device)
{
  if (m_RangeCount == 1 && device != nullptr && m_Ranges[0].end == m_Ranges[0].first + 1)
  {
    const int reg = m_Ranges[0].first;
    m_Flags[reg] = kValid;
    m_RangeCount = 0;
    device->SetPixelShaderConstantF(uint32_t(reg), m_Values[reg], 1);
  }
  else if (m_RangeCount != 0)
    Commit(device, true);
}
